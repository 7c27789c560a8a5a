// A components library with a state-set configuration, the state-set
// component "States" (effect and slow-motion tracks per animation; effect
// events name their effect and how they stop with the animation) and the
// cinematic component "Cine", and helpers that size the nested arrays of a
// template and set their element values. Shared by the tests and benchmarks.
#pragma once

#include <wx/string.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"

namespace lanthorn::test {

inline const char* const kEventComponents = R"(<root>
<config>
 <stateset id="StateSet" name="States"/>
 <stateset id="StatesArray" name="states"/>
 <stateset id="Animations" name="anims"/>
 <stateset id="Animation" name="clip"/>
 <stateset id="TracksPrefix" name="ss"/>
 <stateset id="TrackEvents" name="events"/>
 <stateset id="TrackEventStart" name="start"/>
 <stateset id="TrackEventEnd" name="end"/>
 <cinematic id="Cinematic" name="Cine"/>
 <cinematic id="TracksPrefix" name="cin"/>
 <cinematic id="TrackEvents" name="events"/>
</config>
<components>
 <component name="States">
  <property type="array" name="states" value="0">
   <property type="array" name="anims" value="0">
    <property type="string" name="clip" value=""/>
    <property type="array" name="ss_Effect" value="0">
     <property type="array" name="events" value="0">
      <property type="int" name="start" value="0"/>
      <property type="int" name="end" value="0"/>
      <property type="string" name="Effect" value=""/>
      <property type="bool" name="StopWithAnim" value="true"/>
      <property type="int" name="StopWithAnimDelay" value="0"/>
     </property>
    </property>
    <property type="array" name="ss_SlowMotion" value="0">
     <property type="array" name="events" value="0">
      <property type="int" name="start" value="0"/>
      <property type="int" name="end" value="0"/>
      <property type="float" name="StartFactor" value="1"/>
      <property type="float" name="Factor" value="1"/>
     </property>
    </property>
   </property>
  </property>
 </component>
 <component name="Cine">
  <property type="array" name="cin_AnimatedObject" value="0">
   <property type="array" name="cin_Effect" value="0">
    <property type="array" name="events" value="0">
     <property type="int" name="start" value="0"/>
     <property type="int" name="end" value="0"/>
     <property type="string" name="Effect" value=""/>
    </property>
   </property>
   <property type="array" name="ss_SlowMotion" value="0">
    <property type="array" name="events" value="0">
     <property type="int" name="start" value="0"/>
     <property type="int" name="end" value="0"/>
    </property>
   </property>
  </property>
 </component>
</components>
</root>)";

// The array property with its size set (null when it is none).
inline CArrayProperty* Resized(CBaseProperty* property, int size) {
  CArrayProperty* array = property ? property->AsArrayProperty() : nullptr;
  if (array) array->SetValueString(wxString::Format(wxT("%d"), size));
  return array;
}

// The array named `name` of element `index`, sized.
inline CArrayProperty* ElementArray(CArrayProperty* array, int index, const char* name, int size) {
  CPropertiesContainer* element = array ? array->GetElement(index) : nullptr;
  return Resized(element ? element->FindProperty(name) : nullptr, size);
}

// False when element `index` has no such property.
inline bool SetValue(CArrayProperty* array, int index, const char* name, const wxString& value) {
  CPropertiesContainer* element = array ? array->GetElement(index) : nullptr;
  CBaseProperty* property = element ? element->FindProperty(name) : nullptr;
  return property && property->SetValueString(value);
}

}  // namespace lanthorn::test
