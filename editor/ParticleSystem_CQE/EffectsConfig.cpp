// The effects editor's settings in "config.xml" and "eff_config.xml".
#include "ParticleSystem_CQE/EffectsConfig.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>

#include "MainWindow/SettingsXml.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "platform/files.h"
#include "tbx/core/numberFormat.h"

namespace {

const char kEffectsConfigFileName[] = "eff_config.xml";

// True (and the number) when the attribute is present and starts with a
// decimal number in the C locale.
bool ReadEffectsConfigNumber(const TiXmlElement* element, const char* name, double& value) {
  // The value is written only on success, so callers keep what they had when the attribute is
  // missing or unreadable. Text after the number is ignored: "12px" reads as 12. An end that has
  // not moved means no number was found, and infinities and NaN are refused.
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  const char* end = text;
  const double number = tbx::ParseDouble(text, &end);
  if (end == text || !std::isfinite(number)) return false;
  value = number;
  return true;
}

// True (and the integer) when the attribute is present and starts with a
// decimal integer that fits an int.
bool ReadEffectsConfigInteger(const TiXmlElement* element, const char* name, int& value) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  // ERANGE catches what overflows a long; the int limits matter where long is wider than int, as
  // with "3000000000". Text such as "12.7" reads as 12.
  if (end == text || errno == ERANGE || number > INT_MAX || number < INT_MIN) return false;
  value = static_cast<int>(number);
  return true;
}

// A switch is on for any text but exactly "0".
void ReadEffectsConfigSwitch(const TiXmlElement* element, bool& value) {
  // A missing attribute keeps the present value. Empty text, "false" and "00" all switch on, since
  // only the exact text "0" is off.
  if (const char* text = element->Attribute("value")) value = std::strcmp(text, "0") != 0;
}

// The path when the attribute is present and, with keepOnEmpty, not empty.
void ReadEffectsConfigPath(const TiXmlElement* element, wxString& value, bool keepOnEmpty) {
  const char* text = element->Attribute("path");
  if (text == nullptr || (keepOnEmpty && *text == '\0')) return;
  value = settings_xml::FromFileText(text);
}

wxString DefaultGameEmulator(const wxString& currentDirectory) {
  return currentDirectory + "/Game/Debug/game_debug";
}

}  // namespace

// Members are initialised in the order the class declares them. The working directory is declared
// before the game emulator and the settings folder, which are both built from it; moving it below
// them would make them read an unconstructed string.
CEffectsConfig::CEffectsConfig()
    : m_majorVersion(2),
      m_minorVersion(21),
      m_unit(50.0f),
      m_workingDirectory(settings_xml::FromFileText(platform::files::GetCurrentDirectory().c_str())),
      m_gameEmulator(DefaultGameEmulator(m_workingDirectory)),
      m_windowPosition(wxDefaultPosition),
      m_windowSize(1024, 768),
      m_backgroundColour(80, 80, 80, 255),
      m_showGrid(true),
      m_hasLoop(false),
      m_envLoopAnim(true),
      m_envVisible(true),
      m_settingsFolder(m_workingDirectory) {}

// Loading lays the stored values over the present ones: a setting the tree does not mention keeps
// its value and is not reset to the default. The settings folder is fixed at construction, so
// reading another working directory does not change which file is used.
void CEffectsConfig::Load(TiXmlNode* node) {
  if (node != nullptr) {
    ReadTree(node);
    return;
  }
  TiXmlDocument document;
  if (settings_xml::LoadDocument(document,
                                 settings_xml::ToFileText(m_settingsFolder) + "/" + kEffectsConfigFileName))
    ReadTree(&document);
}

// Builds the same element for both destinations; only the root's name and the XML declaration
// differ, and ReadElement accepts either name. With a parent, each call appends another element
// without looking for an earlier one, so the caller should pass a parent that has none yet.
bool CEffectsConfig::Save(TiXmlNode* parent) {
  TiXmlDocument document;
  if (parent == nullptr) document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* root = new TiXmlElement(parent != nullptr ? "EffectsConfig" : "Config");
  // The version written is this object's own, not the one of a file loaded before.
  root->SetAttribute("version",
                     (std::to_string(m_majorVersion) + "." + std::to_string(m_minorVersion)).c_str());

  // Each element is linked to the root before it is filled. The root owns it from then on, so the
  // returned pointer is only borrowed.
  auto add = [root](const char* name) {
    TiXmlElement* element = new TiXmlElement(name);
    root->LinkEndChild(element);
    return element;
  };
  settings_xml::WriteText(add("WorkingDirectory"), "path", m_workingDirectory);
  settings_xml::WriteText(add("EffectsDirectory"), "path", m_effectsDirectory);
  settings_xml::WriteText(add("MaterialsDirectory"), "path", m_materialsDirectory);
  settings_xml::WriteText(add("TexturesDirectory"), "path", m_texturesDirectory);
  settings_xml::WriteText(add("LastEffectsFile"), "path", m_lastEffectsFile);
  settings_xml::WriteColour(add("BGColor"), "value", m_backgroundColour);
  settings_xml::WriteText(add("BGImage"), "value", m_backgroundImage);
  settings_xml::WriteFlag(add("ShowGrid"), "value", m_showGrid);
  settings_xml::WriteFlag(add("HasLoop"), "value", m_hasLoop);
  settings_xml::WriteText(add("EnvMeshFile"), "value", m_envMeshFile);
  settings_xml::WriteText(add("EnvAnimFile"), "value", m_envAnimFile);
  settings_xml::WriteText(add("EnvPlayAnim"), "value", m_envPlayAnim);
  settings_xml::WriteFlag(add("EnvLoopAnim"), "value", m_envLoopAnim);
  settings_xml::WriteText(add("EnvLinkNode"), "value", m_envLinkNode);
  settings_xml::WriteFlag(add("EnvVisible"), "value", m_envVisible);
  settings_xml::WriteText(add("GameEmulator"), "path", m_gameEmulator);
  settings_xml::WriteDecimal(add("Unit"), "value", m_unit);
  settings_xml::WriteText(add("EditorPerspectiveString"), "value", m_editorPerspective);
  // Position and size share one element, unlike the other settings, which have an element each.
  TiXmlElement* window = add("MainWindow");
  settings_xml::WriteInt(window, "posX", m_windowPosition.x);
  settings_xml::WriteInt(window, "posY", m_windowPosition.y);
  settings_xml::WriteInt(window, "width", m_windowSize.x);
  settings_xml::WriteInt(window, "height", m_windowSize.y);

  if (parent != nullptr) {
    // The parent takes ownership of the root. Nothing is written to disk here, so true means only
    // that the element was appended; storing the tree is left to the caller.
    parent->LinkEndChild(root);
    return true;
  }
  // The local document takes ownership of the root and frees the whole tree when the function
  // returns, after the file has been saved.
  document.LinkEndChild(root);
  return settings_xml::SaveDocument(
      document, settings_xml::ToFileText(m_settingsFolder) + "/" + kEffectsConfigFileName);
}

// Walks depth first, each element before its children. Documents, comments and text are not
// elements, so they skip the reading and only their children are visited. Settings are matched by
// name at any depth, and when a name occurs twice the later one in the document wins.
void CEffectsConfig::ReadTree(TiXmlNode* node) {
  TiXmlElement* element = node->ToElement();
  if (element != nullptr && !ReadElement(element)) return;
  for (TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) ReadTree(child);
}

// False tells ReadTree to leave out everything below this element. Unknown names return true, so
// settings nested inside them are still reached.
bool CEffectsConfig::ReadElement(TiXmlElement* element) {
  const std::string name = element->Value();
  if (name == "Config" || name == "EffectsConfig") {
    // A root marked "1.9" has major version 1, below 2, and its whole subtree is skipped; "2.21"
    // and "3.0" are read. A missing or unreadable version does not stop the reading.
    double version = 0.0;
    if (ReadEffectsConfigNumber(element, "version", version)) {
      const int fileMajor = settings_xml::TruncateToInt(version);
      const int fileMinor = settings_xml::TruncateToInt(version * 10.0) % 10;
      // Only a file of an older major version is skipped.
      if ((fileMajor != m_majorVersion || fileMinor > m_minorVersion) && fileMajor < m_majorVersion)
        return false;
    }
  } else if (name == "WorkingDirectory") {
    // With false, an empty path in the file clears the setting.
    ReadEffectsConfigPath(element, m_workingDirectory, false);
  } else if (name == "EffectsDirectory") {
    ReadEffectsConfigPath(element, m_effectsDirectory, false);
  } else if (name == "MaterialsDirectory") {
    ReadEffectsConfigPath(element, m_materialsDirectory, false);
  } else if (name == "GameEmulator") {
    ReadEffectsConfigPath(element, m_gameEmulator, false);
  } else if (name == "TexturesDirectory") {
    // With true, an empty path keeps the present value, so for these two settings a stored empty
    // path cannot clear one already set.
    ReadEffectsConfigPath(element, m_texturesDirectory, true);
  } else if (name == "LastEffectsFile") {
    ReadEffectsConfigPath(element, m_lastEffectsFile, true);
  } else if (name == "BGColor") {
    // A text that names no colour keeps the colour there is.
    if (const char* text = element->Attribute("value")) {
      const wxColour colour = settings_xml::ColourFromText(settings_xml::FromFileText(text));
      if (colour.IsOk()) m_backgroundColour = colour;
    }
  } else if (name == "BGImage") {
    settings_xml::ReadText(element, "value", m_backgroundImage);
  } else if (name == "EnvMeshFile") {
    settings_xml::ReadText(element, "value", m_envMeshFile);
  } else if (name == "EnvAnimFile") {
    settings_xml::ReadText(element, "value", m_envAnimFile);
  } else if (name == "EnvPlayAnim") {
    settings_xml::ReadText(element, "value", m_envPlayAnim);
  } else if (name == "EnvLinkNode") {
    settings_xml::ReadText(element, "value", m_envLinkNode);
  } else if (name == "EditorPerspectiveString") {
    settings_xml::ReadText(element, "value", m_editorPerspective);
  } else if (name == "ShowGrid") {
    ReadEffectsConfigSwitch(element, m_showGrid);
  } else if (name == "HasLoop") {
    ReadEffectsConfigSwitch(element, m_hasLoop);
  } else if (name == "EnvLoopAnim") {
    ReadEffectsConfigSwitch(element, m_envLoopAnim);
  } else if (name == "EnvVisible") {
    ReadEffectsConfigSwitch(element, m_envVisible);
  } else if (name == "Unit") {
    // The number is read as a double and checked before the cast, because converting a value
    // outside float's range is undefined. "1e300" leaves the unit as it was; zero and negative
    // numbers are accepted.
    double unit = 0.0;
    // A number beyond float's range is no unit either.
    if (ReadEffectsConfigNumber(element, "value", unit) && std::fabs(unit) <= FLT_MAX)
      m_unit = static_cast<float>(unit);
  } else if (name == "MainWindow") {
    // Each pair is taken whole or not at all: with posX present but posY missing or malformed, the
    // old position stays. The size is judged separately, so one pair can change without the other.
    int x = 0;
    int y = 0;
    if (ReadEffectsConfigInteger(element, "posX", x) && ReadEffectsConfigInteger(element, "posY", y))
      m_windowPosition = wxPoint(x, y);
    int width = 0;
    int height = 0;
    if (ReadEffectsConfigInteger(element, "width", width) &&
        ReadEffectsConfigInteger(element, "height", height))
      m_windowSize = wxSize(width, height);
  } else if (name == "ZUp" || name == "ExportCm") {
    // These two flags live in the effects manager, not in this object, and are dropped when no
    // manager exists. They are parsed as integers, unlike the switches above: "yes" changes
    // nothing, and "00" means off.
    int value = 0;
    CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
    if (manager != nullptr && ReadEffectsConfigInteger(element, "value", value))
      (name == "ZUp" ? manager->ZUp : manager->ExportCm) = value != 0;
  }
  return true;
}
