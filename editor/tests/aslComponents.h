// The components library of the animation-selector tests and benchmarks: a
// state-set configuration naming every key, the state-set component "ASel"
// (states with a name, a template, animations with effect and slow-motion
// tracks, triggers; the dummies), and helpers that size its nested arrays and
// set their element values.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/Templates/GameObjectTemplate.h"

namespace lanthorn::test::asl {

// The configuration keys and what they name; "StateTemplateName" only in
// template mode. Keys can be left out or name something else.
using AslKeyNames = std::vector<std::pair<std::string, std::string>>;
inline AslKeyNames AslDefaultKeys() {
  return {{"StateSet", "ASel"},
          {"StatesArray", "States"},
          {"StateName", "Name"},
          {"EnumStateTemplates", "StateTemplates"},
          {"EnumTrackTemplates", "TrackTypes"},
          {"Animations", "Anims"},
          {"Animation", "Clip"},
          {"AnimationSpeed", "Speed"},
          {"TracksPrefix", "Tracks"},
          {"TrackName", "TrackName"},
          {"TrackType", "TrackType"},
          {"TrackEvents", "Events"},
          {"TrackEventStart", "Start"},
          {"TrackEventEnd", "End"},
          {"Triggers", "Triggers"},
          {"TriggerEvent", "Event"},
          {"TriggerParam", "Param"},
          {"TriggerNextState", "Next"},
          {"Dummies", "Dummies"},
          {"DummyName", "DummyName"},
          {"DummyColor", "DummyColor"}};
}
inline std::string AslComponents(bool templateMode, const std::vector<std::string>& leftOut = {},
                                 const AslKeyNames& renamed = {}) {
  AslKeyNames keys = AslDefaultKeys();
  if (templateMode) keys.emplace_back("StateTemplateName", "Template");
  std::string text = "<root><config>\n";
  for (auto [key, name] : keys) {
    if (std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end()) continue;
    for (const auto& [other, otherName] : renamed)
      if (other == key) name = otherName;
    text += " <stateset id=\"" + key + "\" name=\"" + name + "\"/>\n";
  }
  text += R"xml(</config>
<enums>
 <enum name="StateTemplates"><enumvalue value="Idle"/><enumvalue value="Walk"/><enumvalue value="Attack"/></enum>
 <enum name="TrackTypes"><enumvalue value="Effect"/><enumvalue value="Sound"/><enumvalue value="SlowMotion"/></enum>
</enums>
<components>
 <component name="ASel">
  <property type="array" name="States" value="0">
   <property type="string" name="Name" value="State"/>
   <property type="enum" name="Template" value="Idle" flags="USE_ENUM(StateTemplates)"/>
   <property type="array" name="Anims" value="0">
    <property type="string" name="Clip" value=""/>
    <property type="float" name="Speed" value="1"/>
    <property type="array" name="Tracks_Effect" value="0">
     <property type="string" name="TrackName" value=""/>
     <property type="enum" name="TrackType" value="Effect" flags="USE_ENUM(TrackTypes)"/>
     <property type="array" name="Events" value="0">
      <property type="int" name="Start" value="0"/>
      <property type="int" name="End" value="0"/>
      <property type="string" name="Effect" value=""/>
     </property>
    </property>
    <property type="array" name="Tracks_SlowMotion" value="0" flags="SINGULARITY">
     <property type="string" name="TrackName" value=""/>
     <property type="enum" name="TrackType" value="SlowMotion" flags="USE_ENUM(TrackTypes)"/>
     <property type="array" name="Events" value="0">
      <property type="float" name="Start" value="0"/>
      <property type="int" name="End" value="0"/>
      <property type="float" name="Factor" value="0.5"/>
     </property>
    </property>
   </property>
   <property type="array" name="Triggers" value="0">
    <property type="string" name="Event" value="Hit"/>
    <property type="int" name="Param" value="0"/>
    <property type="string" name="Next" value=""/>
   </property>
  </property>
  <property type="array" name="Dummies" value="0">
   <property type="string" name="DummyName" value=""/>
   <property type="color" name="DummyColor" value="255, 0, 0, 255"/>
  </property>
 </component>
</components></root>)xml";
  return text;
}

// The array with its size set (null when the property is none).
inline CArrayProperty* Sized(CBaseProperty* property, int size) {
  CArrayProperty* array = property ? property->AsArrayProperty() : nullptr;
  if (array) array->SetValueString(wxString::Format("%d", size));
  return array;
}
inline CBaseProperty* Prop(CArrayProperty* array, int index, const char* name) {
  CPropertiesContainer* element = array ? array->GetElement(index) : nullptr;
  return element ? element->FindProperty(name) : nullptr;
}
inline CArrayProperty* Sub(CArrayProperty* array, int index, const char* name, int size) {
  return Sized(Prop(array, index, name), size);
}
// False when element index has no such property.
inline bool Put(CArrayProperty* array, int index, const char* name, const wxString& value) {
  CBaseProperty* property = Prop(array, index, name);
  return property != nullptr && property->SetValueString(value);
}
inline wxString Text(CArrayProperty* array, int index, const char* name) {
  wxString out;
  if (CBaseProperty* property = Prop(array, index, name)) property->GetValueString(out);
  return out;
}

// The states of a template, named in order; every state gets one animation
// of the clip "idle" at the speed 1 and one trigger.
inline CArrayProperty* PutStates(CGameObjectTemplate* tmpl, const std::vector<wxString>& names) {
  CArrayProperty* states = Sized(tmpl->FindProperty("States", "ASel"), static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    const int at = static_cast<int>(i);
    Put(states, at, "Name", names[i]);
    CArrayProperty* anims = Sub(states, at, "Anims", 1);
    Put(anims, 0, "Clip", "idle");
    Sub(states, at, "Triggers", 1);
  }
  return states;
}

}  // namespace lanthorn::test::asl
