// The effects editor's settings in "config.xml" and "eff_config.xml".
#include "ParticleSystem_CQE/EffectsConfig.h"

#include <cstring>

#include <tinyxml.h>

#include "MainWindow/SettingsXml.h"
#include "platform/files.h"

namespace {

const char kFileName[] = "eff_config.xml";

void ReadLooseFlag(const TiXmlElement* element, bool& value) {
  if (const char* text = element->Attribute("value")) value = std::strcmp(text, "0") != 0;
}

}  // namespace

CEffectsConfig::CEffectsConfig()
    : m_majorVersion(2),
      m_minorVersion(21),
      m_BGColor(80, 80, 80, 255),
      m_envLoopAnim(true),
      m_envVisible(true),
      m_settingsFolder(settings_xml::FromFileText(platform::files::GetCurrentDirectory().c_str())) {}

void CEffectsConfig::Load(TiXmlNode* node) {
  if (node != nullptr) {
    ReadTree(node);
    return;
  }
  TiXmlDocument document;
  if (settings_xml::LoadDocument(document, settings_xml::ToFileText(m_settingsFolder) + "/" + kFileName))
    ReadTree(&document);
}

bool CEffectsConfig::Save(TiXmlNode* parent) {
  TiXmlDocument document;
  if (parent == nullptr) document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* root = new TiXmlElement(parent != nullptr ? "EffectsConfig" : "Config");
  root->SetAttribute("version",
                     (std::to_string(m_majorVersion) + "." + std::to_string(m_minorVersion)).c_str());

  auto add = [root](const char* name) {
    TiXmlElement* element = new TiXmlElement(name);
    root->LinkEndChild(element);
    return element;
  };
  settings_xml::WriteColour(add("BGColor"), "value", m_BGColor);
  settings_xml::WriteText(add("BGImage"), "value", m_BGImage);
  settings_xml::WriteText(add("EnvMeshFile"), "value", m_envMeshFile);
  settings_xml::WriteText(add("EnvAnimFile"), "value", m_envAnimFile);
  settings_xml::WriteText(add("EnvPlayAnim"), "value", m_envPlayAnim);
  settings_xml::WriteFlag(add("EnvLoopAnim"), "value", m_envLoopAnim);
  settings_xml::WriteText(add("EnvLinkNode"), "value", m_envLinkNode);
  settings_xml::WriteFlag(add("EnvVisible"), "value", m_envVisible);

  if (parent != nullptr) {
    parent->LinkEndChild(root);
    return true;
  }
  document.LinkEndChild(root);
  return settings_xml::SaveDocument(document, settings_xml::ToFileText(m_settingsFolder) + "/" + kFileName);
}

void CEffectsConfig::ReadTree(TiXmlNode* node) {
  TiXmlElement* element = node->ToElement();
  if (element != nullptr && !ReadElement(element)) return;
  for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) ReadTree(child);
}

bool CEffectsConfig::ReadElement(TiXmlElement* element) {
  const std::string name = element->Value();
  if (name == "Config" || name == "EffectsConfig") {
    // Only a file of an older major version is skipped.
    if (const char* version = element->Attribute("version")) {
      const int fileMajor = settings_xml::TruncateToInt(settings_xml::ParseDecimal(version));
      if (fileMajor < m_majorVersion) return false;
    }
  } else if (name == "BGColor") {
    settings_xml::ReadColour(element, "value", m_BGColor);
  } else if (name == "BGImage") {
    settings_xml::ReadText(element, "value", m_BGImage);
  } else if (name == "EnvMeshFile") {
    settings_xml::ReadText(element, "value", m_envMeshFile);
  } else if (name == "EnvAnimFile") {
    settings_xml::ReadText(element, "value", m_envAnimFile);
  } else if (name == "EnvPlayAnim") {
    settings_xml::ReadText(element, "value", m_envPlayAnim);
  } else if (name == "EnvLinkNode") {
    settings_xml::ReadText(element, "value", m_envLinkNode);
  } else if (name == "EnvLoopAnim") {
    ReadLooseFlag(element, m_envLoopAnim);
  } else if (name == "EnvVisible") {
    ReadLooseFlag(element, m_envVisible);
  }
  return true;
}
