// Camera settings records, their bounded values and the slider mapping.
#include "MainWindow/CameraProperties.h"

#include <cmath>
#include <utility>

#include <tinyxml.h>
#include <wx/slider.h>

#include "LogManager/LogManager.h"
#include "MainWindow/SettingsXml.h"

namespace {

// The upper bound is tested first, so with lo > hi a value above hi is hi.
float Clamp(float value, float lo, float hi) {
  if (value > hi) return hi;
  if (value < lo) return lo;
  // A NaN fails both tests and comes back unchanged, so the bounds alone do not keep it out.
  return value;
}

// The stand-in for a zero minimum on a logarithmic scale.
float LogarithmicMinimum(float min, float max) {
  if (min != 0.0f) return min;
  // With a minimum of 0, a maximum of 0.5 gives 0.0005 and a maximum of 100 gives 0.0001. A
  // negative minimum was returned as it is, which sends the callers to the linear mapping.
  return max < 1.0f ? max / 1000.0f : 0.0001f;
}

}  // namespace

LimitedValueFloat::LimitedValueFloat(float min, float max, float value) : Model<SClampedVal>({min, max, value}) {}

// The value comes first here, while the constructor takes it last. Set(5, 10, 3) raises the
// maximum to 10 and stores 10 in all three fields.
void LimitedValueFloat::Set(float value, float min, float max) {
  m_value.min = min;
  m_value.max = std::max(max, min);
  m_value.value = Clamp(value, m_value.min, m_value.max);
  // One notification after all three fields are settled, so no view is told of a half-updated
  // range.
  Changed();
}

void LimitedValueFloat::SetValue(float value) {
  m_value.value = Clamp(value, m_value.min, m_value.max);
  Changed();
}

void LimitedValueFloat::SetMin(float min) {
  // The bound gives way, not its opposite: SetMin(200) on 0 to 180 stores 180, and the clamp then
  // lifts the value to 180 as well.
  m_value.min = std::min(min, m_value.max);
  m_value.value = Clamp(m_value.value, m_value.min, m_value.max);
  Changed();
}

void LimitedValueFloat::SetMax(float max) {
  m_value.max = std::max(max, m_value.min);
  m_value.value = Clamp(m_value.value, m_value.min, m_value.max);
  Changed();
}

void LimitedValueFloat::SetLogarithmicScale(bool on) {
  m_logarithmicScale = on;
  Changed();
}

void LimitedValueFloat::Save(TiXmlElement* parent) const {
  TiXmlElement* element = new TiXmlElement(m_name.c_str());
  settings_xml::WriteDecimal(element, "min", m_value.min);
  settings_xml::WriteDecimal(element, "max", m_value.max);
  settings_xml::WriteDecimal(element, "value", m_value.value);
  settings_xml::WriteInt(element, "logarithmicScale", m_logarithmicScale ? 1 : 0);
  // LinkEndChild hands the element to the parent, which deletes it, so it must not be freed here.
  parent->LinkEndChild(element);
}

bool LimitedValueFloat::Load(TiXmlNode* node) {
  TiXmlElement* element = node->ToElement();
  if (element == nullptr || m_name != element->Value()) return true;
  // A missing attribute reads as 0.
  auto read = [&](const char* attribute, float& field) {
    const float number = static_cast<float>(settings_xml::ParseDecimal(element->Attribute(attribute)));
    // The check is made on the narrowed float, the type that is stored. It matters because Clamp
    // would let a NaN through.
    if (std::isfinite(number)) {
      field = number;
      return;
    }
    EditorLogWarning(wxString::Format("Camera setting %s: %s is not a finite number; %f is kept.", m_name.c_str(),
                                      attribute, static_cast<double>(field)));
  };
  read("min", m_value.min);
  read("max", m_value.max);
  read("value", m_value.value);
  // The swap must precede the clamp: bounds read as 10 and 2 with value 5 become 2 to 10 and keep
  // the 5, whereas clamping first would give 2.
  if (m_value.min > m_value.max) std::swap(m_value.min, m_value.max);
  m_value.value = Clamp(m_value.value, m_value.min, m_value.max);
  m_logarithmicScale = settings_xml::ParseInt(element->Attribute("logarithmicScale")) == 1;
  return false;
}

int ValueToSliderPosition(float value, float min, float max, int first, int last, bool logarithmic) {
  const float span = static_cast<float>(last - first);
  const float range = max - min;
  // The negated comparisons also catch a NaN range, and they keep the divisions below from
  // dividing by zero.
  if (!(span > 0.0f) || !(range > 0.0f)) return first;
  const float m = LogarithmicMinimum(min, max);
  if (logarithmic && m > 0.0f) {
    // A value without a logarithm shows at the first position.
    if (!(value > 0.0f)) return first;
    const float logMin = std::log10(m);
    // On a slider from 0 to 100, the value 10 in 1 to 100 lands at 1 * 100 / 2 = 50. The cast
    // drops the fraction.
    return first + static_cast<int>((std::log10(value) - logMin) * span / (std::log10(max) - logMin));
  }
  return first + static_cast<int>((value - min) * span / range);
}

// Inverse of ValueToSliderPosition up to the fraction lost there: linearly, 8.7 in 0 to 100 on a
// slider from 0 to 100 becomes position 8 and reads back as about 8.
float SliderPositionToValue(int position, float min, float max, int first, int last, bool logarithmic) {
  const float span = static_cast<float>(last - first);
  const float range = max - min;
  if (!(span > 0.0f) || !(range > 0.0f)) return min;
  const float m = LogarithmicMinimum(min, max);
  const float offset = static_cast<float>(position - first);
  if (logarithmic && m > 0.0f) {
    const float logMin = std::log10(m);
    return std::pow(10.0f, logMin + offset * (std::log10(max) - logMin) / span);
  }
  return min + offset * range / span;
}

float SliderToLimitedValue(const LimitedValueFloat& value, const wxSlider& slider) {
  return SliderPositionToValue(slider.GetValue(), value.GetMin(), value.GetMax(), slider.GetMin(), slider.GetMax(),
                               value.IsLogarithmic());
}

void ValueToSlider(const SClampedVal& value, wxSlider& slider, bool logarithmic) {
  const int position =
      ValueToSliderPosition(value.value, value.min, value.max, slider.GetMin(), slider.GetMax(), logarithmic);
  // A slider already there is left alone: setting it goes through the
  // toolkit's signals even when nothing moves.
  if (slider.GetValue() != position) slider.SetValue(position);
}

float SliderToValue(const SClampedVal& value, const wxSlider& slider, bool logarithmic) {
  // Only the record's bounds are used; its stored value plays no part and is not updated.
  return SliderPositionToValue(slider.GetValue(), value.min, value.max, slider.GetMin(), slider.GetMax(),
                               logarithmic);
}

CCameraProperties::CCameraProperties(const std::string& name) : m_name(name) {
  // These names are the element names that Save writes and Load matches, so changing one leaves
  // values saved under the old name unread.
  m_fov.SetName("FOV");
  m_zNear.SetName("ZNear");
  m_farClip.SetName("FarClip");
  m_panSensitivity.SetName("PanSensitivity");
  m_zoomSensitivity.SetName("ZoomSensitivity");
  m_rotateSensitivity.SetName("RotateSensitivity");
  SetScheme(6);
  m_fov.Set(90.0f, 0.0f, 180.0f);
  m_farClip.Set(10000.0f, 0.0f, 10000.0f);
  // A zero-width range: the clamp makes the near plane 1.
  m_zNear.Set(100.0f, 1.0f, 1.0f);
  m_panSensitivity.Set(8.0f, 0.0f, 100.0f);
  m_zoomSensitivity.Set(50.0f, 0.0f, 100.0f);
  m_rotateSensitivity.Set(10.0f, 1.0f, 100.0f);
}

void CCameraProperties::SetScheme(int scheme) {
  // Load also relies on this test: a scheme of 7 in the file leaves the current one in place.
  if (scheme < 0 || scheme >= kSchemeCount) return;
  m_scheme.GetSetter()(scheme);
}

void CCameraProperties::Save(TiXmlElement* parent) const {
  TiXmlElement* element = new TiXmlElement(m_name.c_str());
  settings_xml::WriteInt(element, "scheme", m_scheme.Get());
  m_fov.Save(element);
  m_farClip.Save(element);
  m_zNear.Save(element);
  m_panSensitivity.Save(element);
  m_zoomSensitivity.Save(element);
  m_rotateSensitivity.Save(element);
  parent->LinkEndChild(element);
}

bool CCameraProperties::Load(TiXmlNode* node) {
  TiXmlElement* element = node->ToElement();
  if (element == nullptr || m_name != element->Value()) return true;
  // A missing attribute keeps the current scheme. Unlike the six values below, the scheme notifies
  // its views when loaded.
  if (const char* scheme = element->Attribute("scheme")) SetScheme(settings_xml::ParseInt(scheme));
  LimitedValueFloat* values[] = {
      &m_fov, &m_farClip, &m_zNear, &m_panSensitivity, &m_zoomSensitivity, &m_rotateSensitivity};
  for (TiXmlElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    for (LimitedValueFloat* value : values) {
      // Load answers false once a value has taken the child, which ends the search. The order of
      // children is therefore free, unknown ones are passed over, and of two with the same name
      // the later one is applied last.
      if (!value->Load(child)) break;
    }
  }
  return false;
}
