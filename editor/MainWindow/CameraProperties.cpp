// Camera settings records and their bounded values.
#include "MainWindow/CameraProperties.h"

#include <algorithm>

#include <tinyxml.h>

#include "MainWindow/SettingsXml.h"

LimitedValueFloat::LimitedValueFloat(float min, float max, float value)
    : m_min(min), m_max(max), m_value(value) {}

void LimitedValueFloat::Set(float value, float min, float max) {
  m_min = min;
  m_max = max;
  m_value = std::clamp(value, std::min(m_min, m_max), m_max);
}

void LimitedValueFloat::SetValue(float value) { m_value = std::clamp(value, std::min(m_min, m_max), m_max); }

void LimitedValueFloat::SetMin(float min) {
  m_min = std::min(min, m_max);
  m_value = std::clamp(m_value, m_min, m_max);
}

void LimitedValueFloat::SetMax(float max) {
  m_max = std::max(max, m_min);
  m_value = std::clamp(m_value, m_min, m_max);
}

void LimitedValueFloat::Save(TiXmlElement* parent) const {
  TiXmlElement* element = new TiXmlElement(m_name.c_str());
  settings_xml::WriteDecimal(element, "min", m_min);
  settings_xml::WriteDecimal(element, "max", m_max);
  settings_xml::WriteDecimal(element, "value", m_value);
  settings_xml::WriteInt(element, "logarithmicScale", m_logarithmicScale ? 1 : 0);
  parent->LinkEndChild(element);
}

bool LimitedValueFloat::Load(TiXmlNode* node) {
  TiXmlElement* element = node->ToElement();
  if (element == nullptr || m_name != element->Value()) return true;
  m_min = static_cast<float>(settings_xml::ParseDecimal(element->Attribute("min")));
  m_max = static_cast<float>(settings_xml::ParseDecimal(element->Attribute("max")));
  m_value = static_cast<float>(settings_xml::ParseDecimal(element->Attribute("value")));
  m_logarithmicScale = settings_xml::ParseInt(element->Attribute("logarithmicScale")) == 1;
  return false;
}

CCameraProperties::CCameraProperties(const std::string& name) : m_name(name) {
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
  if (scheme < 0 || scheme > 6) return;
  m_scheme = scheme;
}

void CCameraProperties::Save(TiXmlElement* parent) const {
  TiXmlElement* element = new TiXmlElement(m_name.c_str());
  settings_xml::WriteInt(element, "scheme", m_scheme);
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
  if (const char* scheme = element->Attribute("scheme")) SetScheme(settings_xml::ParseInt(scheme));
  LimitedValueFloat* values[] = {
      &m_fov, &m_farClip, &m_zNear, &m_panSensitivity, &m_zoomSensitivity, &m_rotateSensitivity};
  for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    for (LimitedValueFloat* value : values) {
      if (!value->Load(child)) break;
    }
  }
  return false;
}
