// The components library of the cinematic tests and benchmarks: the
// cinematic configuration (every role named), the track types
// AnimatedObject, Camera and Effect, the sub-track types Position, Rotation
// and Scale and the component "Cinematic" laid out as the sample's is; and
// helpers that size and fill the cinematic's arrays.
#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <wx/string.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "orvane/core/vector3d.h"

namespace lanthorn::test {

// The configuration roles; the `config` element's role entries are made from
// this list so that a test can leave one out.
struct SCinematicRole {
  // Written to the id attribute. This is also the text a test puts in leaveOut to drop the role.
  const char* id;
  // What the library calls the thing that plays the role, so it has to agree with the XML built
  // below: TrackEventStart stands for the property Start, KeyFramePosition for KeyPosition, and
  // EnumTrackTemplates for the enum TrackTemplates.
  const char* name;
};
inline const std::vector<SCinematicRole>& CinematicRoles() {
  // Built on the first call and shared by later ones, so the returned reference stays valid
  // between calls. The role elements are written in this order.
  static const std::vector<SCinematicRole> roles = {
      {"Cinematic", "Cinematic"},
      {"EnumTrackTemplates", "TrackTemplates"},
      {"EnumSubTrackTemplates", "SubTrackTemplates"},
      {"TracksPrefix", "Tracks"},
      {"TrackEvents", "TrackEvents"},
      {"TrackName", "TrackName"},
      {"TrackType", "TrackType"},
      {"ReferenceId", "ReferenceId"},
      {"TrackEventStart", "Start"},
      {"TrackEventEnd", "End"},
      {"AnimationName", "AnimationName"},
      {"AnimationSpeed", "AnimationSpeed"},
      {"AnimationOffset", "AnimationOffset"},
      {"KeyFramePosition", "KeyPosition"},
      {"KeyFrameRotation", "KeyRotation"},
      {"KeyFrameScale", "KeyScale"},
      {"CameraPosition", "CameraPosition"},
      {"CameraTarget", "CameraTarget"},
      {"TrajectoryType", "TrajectoryType"},
      {"CinematicSpeed", "Speed"},
      {"CinematicLength", "Length"},
  };
  return roles;
}

// The enumerations and the component; `trackTypes` and `speedType` let a test
// change what the component holds.
inline std::string CinematicComponentsXml(const std::vector<std::string>& leaveOut = {},
                                          const char* trackTypes = "AnimatedObject;Camera;Effect",
                                          const char* speedType = "float") {
  std::string xml = "<root><config>\n";
  // leaveOut is matched against the id and not the name: "TrackEventStart" drops the start role,
  // while "Start" equals no id and drops nothing. An entry without a match is passed over
  // silently.
  for (const SCinematicRole& role : CinematicRoles()) {
    bool skip = false;
    for (const std::string& left : leaveOut) skip = skip || left == role.id;
    if (!skip) xml += std::string(" <cinematic id=\"") + role.id + "\" name=\"" + role.name + "\"/>\n";
  }
  xml += "</config>\n<enums>\n <enum name=\"TrackTemplates\">";
  // Only the enumeration follows trackTypes. The three top-level Tracks_ arrays further down are
  // fixed, so a test can name a type that has no array, or leave out one that has. The text is
  // pasted in unescaped and must be valid inside an XML attribute.
  std::string types = trackTypes;
  // Splits at the semicolons. For the default text the first piece ends at 14, the second runs
  // from 15 to 21, and the third starts at 22, where find returns npos and min turns that into the
  // size, 28. The next start is 29, which ends the loop. An empty text gives an enum without
  // values; a doubled semicolon gives an empty value, but a trailing one does not.
  for (size_t start = 0; start < types.size();) {
    const size_t end = std::min(types.find(';', start), types.size());
    xml += "<enumvalue value=\"" + types.substr(start, end - start) + "\"/>";
    start = end + 1;
  }
  // The raw strings need the xml delimiter because the text itself contains a parenthesis followed
  // by a quote, in the USE_ENUM flags, which would end a plain raw string early. The literal is
  // cut in two only to let speedType in as the type of Speed.
  xml += R"xml(</enum>
 <enum name="SubTrackTemplates"><enumvalue value="Position"/><enumvalue value="Rotation"/><enumvalue value="Scale"/></enum>
 <enum name="TrajectoryTypes"><enumvalue value="Linear"/><enumvalue value="Curve"/><enumvalue value="Cubic"/></enum>
</enums>
<components>
 <component name="Base">
  <property type="vector3d" name="Position" value="0, 0, 0" flags="SYNC_POSITION"/>
  <property type="vector3d" name="Rotation" value="0, 0, 0" flags="SYNC_ROTATION"/>
  <property type="vector3d" name="Scale" value="1, 1, 1" flags="SYNC_SCALE"/>
 </component>
 <component name="Cinematic">
  <property type=")xml" +
         std::string(speedType) + R"xml(" name="Speed" value="1"/>
  <property type="int" name="Length" value="5000"/>
  <property type="array" name="Tracks_AnimatedObject" value="0">
   <property type="string" name="TrackName" value=""/>
   <property type="int" name="ReferenceId" value="-1"/>
   <property type="array" name="TrackEvents" value="0">
    <property type="int" name="Start" value="0"/>
    <property type="int" name="End" value="0"/>
    <property type="string" name="AnimationName" value=""/>
    <property type="float" name="AnimationSpeed" value="1"/>
    <property type="int" name="AnimationOffset" value="0"/>
   </property>
   <property type="array" name="Tracks_Position" value="0">
    <property type="string" name="TrackName" value=""/>
    <property type="array" name="TrackEvents" value="0">
     <property type="int" name="Start" value="0"/>
     <property type="int" name="End" value="0"/>
     <property type="vector3d" name="KeyPosition" value="0, 0, 0"/>
    </property>
   </property>
   <property type="array" name="Tracks_Rotation" value="0">
    <property type="string" name="TrackName" value=""/>
    <property type="array" name="TrackEvents" value="0">
     <property type="int" name="Start" value="0"/>
     <property type="int" name="End" value="0"/>
     <property type="vector3d" name="KeyRotation" value="0, 0, 0"/>
    </property>
   </property>
   <property type="array" name="Tracks_Scale" value="0">
    <property type="string" name="TrackName" value=""/>
    <property type="array" name="TrackEvents" value="0">
     <property type="int" name="Start" value="0"/>
     <property type="int" name="End" value="0"/>
     <property type="vector3d" name="KeyScale" value="1, 1, 1"/>
    </property>
   </property>
  </property>
  <property type="array" name="Tracks_Camera" value="0">
   <property type="string" name="TrackName" value=""/>
   <property type="enum" name="TrajectoryType" value="Linear" flags="USE_ENUM(TrajectoryTypes)"/>
   <property type="array" name="TrackEvents" value="0">
    <property type="int" name="Start" value="0"/>
    <property type="int" name="End" value="0"/>
    <property type="vector3d" name="CameraPosition" value="0, -500, 200"/>
    <property type="vector3d" name="CameraTarget" value="0, 0, 0"/>
   </property>
  </property>
  <property type="array" name="Tracks_Effect" value="0" flags="SINGULARITY">
   <property type="string" name="TrackName" value=""/>
   <property type="array" name="TrackEvents" value="0">
    <property type="int" name="Start" value="0"/>
    <property type="int" name="End" value="0"/>
    <property type="string" name="Effect" value=""/>
   </property>
  </property>
 </component>
</components></root>)xml";
  return xml;
}

// The array property with its size set (null when it is none).
inline CArrayProperty* Sized(CBaseProperty* property, int size) {
  CArrayProperty* array = property ? property->AsArrayProperty() : nullptr;
  // An array's value text is its element count, as in the value="0" of the arrays above. The
  // result of the call is not passed on, so a caller that depends on the size has to check it on
  // the array.
  if (array) array->SetValueString(wxString::Format(wxT("%d"), size));
  return array;
}

// The array named `name` in element `index`, sized (size < 0: as it is).
inline CArrayProperty* Inner(CArrayProperty* array, int index, const char* name, int size = -1) {
  // Each step passes null along, so calls can be nested: Inner(Inner(tracks, 0, "Tracks_Position",
  // 1), 0, "TrackEvents", 2) gives the first track one position track with two events, or null if
  // a step finds nothing.
  CPropertiesContainer* element = array ? array->GetElement(index) : nullptr;
  CBaseProperty* property = element ? element->FindPropertyByName(name) : nullptr;
  // Zero is a real size and sets the array to it; only a negative size leaves the array untouched.
  if (size < 0) return property ? property->AsArrayProperty() : nullptr;
  return Sized(property, size);
}

// False when element `index` has no such property or refused the text.
inline bool Put(CArrayProperty* array, int index, const char* name, const wxString& value) {
  CPropertiesContainer* element = array ? array->GetElement(index) : nullptr;
  CBaseProperty* property = element ? element->FindPropertyByName(name) : nullptr;
  // The value goes in as text whatever the property's type, so a vector is written like "0, -500,
  // 200".
  return property && property->SetValueString(value);
}

// Gives an empty text when the element or the property is missing, which looks the same as a
// property whose value is empty. Use Put or Inner where the difference matters.
inline wxString Text(CArrayProperty* array, int index, const char* name) {
  CPropertiesContainer* element = array ? array->GetElement(index) : nullptr;
  CBaseProperty* property = element ? element->FindPropertyByName(name) : nullptr;
  wxString text;
  if (property) property->GetValueString(text);
  return text;
}

// The value of a 3D vector property of element `index`; NaN without one.
inline orvane::core::vector3df Vector(CArrayProperty* array, int index, const char* name) {
  CPropertiesContainer* element = array ? array->GetElement(index) : nullptr;
  CBaseProperty* property = element ? element->FindPropertyByName(name) : nullptr;
  // Zero is the default of KeyPosition and KeyRotation, so it could pass for a real value. NaN is
  // unequal even to itself and cannot.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The type is asked before the conversion, so a property of another type also gives NaN.
  return property && property->IsVector3d() ? property->AsVector3d()->GetValue() : orvane::core::vector3df(nan, nan, nan);
}

}  // namespace lanthorn::test
