// "id_config.xml": the user's block of object ids. The editor only reads it,
// and cannot start without a usable range.
#include <string>

#include <tinyxml.h>

#include "MainWindow/EditorProperties.h"
#include "MainWindow/SettingsXml.h"

bool CEditorProperties::LoadIdConfig() {
  TiXmlDocument document;
  const std::string path = settings_xml::ToFileText(m_applicationDirectory) + "/id_config.xml";
  if (!settings_xml::LoadDocument(document, path)) return false;
  LoadIdTree(&document);
  return m_configuredIdMin < m_configuredIdMax;
}

void CEditorProperties::LoadIdTree(TiXmlNode* node) {
  if (TiXmlElement* element = node->ToElement()) {
    if (!LoadIdElement(element)) return;
  }
  for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
    LoadIdTree(child);
}

bool CEditorProperties::LoadIdElement(TiXmlElement* element) {
  const std::string name = element->Value();
  // A bound without "value" becomes 0; the last element of a name wins.
  if (name == "min_id") {
    m_configuredIdMin = settings_xml::ParseInt(element->Attribute("value"));
    m_idRangeMin = m_configuredIdMin;
  } else if (name == "max_id") {
    m_configuredIdMax = settings_xml::ParseInt(element->Attribute("value"));
    m_idRangeMax = m_configuredIdMax;
  }
  return true;
}
