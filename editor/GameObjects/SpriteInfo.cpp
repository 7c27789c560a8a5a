// The sprite information reader: a line-based sprite description with a
// MODULES block followed by FRAME and ANIM blocks; only the names are read.
#include "GameObjects/SpriteInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/EditorFileSystem.h"
#include "SpriteManager/SpriteManager.h"
#include "tbx/io/paths.h"

namespace {

const char kNoneLabel[] = "None (-1)";
// Every read takes at most this many characters; a longer line is read as
// several lines, as the files were always read.
constexpr int kLineCharacters = 255;

wxString FromFileText(const std::string& text) {
  wxString result = wxString::FromUTF8(text);
  // A description saved in a legacy code page is not UTF-8; its bytes are
  // kept one character each rather than dropped.
  if (result.empty() && !text.empty()) result = wxString::From8BitData(text.data(), text.size());
  return result;
}

// Comment cut, blanks trimmed at both ends.
std::string CleanLine(const char* raw) {
  std::string line(raw);
  const size_t comment = line.find("//");
  if (comment != std::string::npos) line.erase(comment);
  const size_t last = line.find_last_not_of(" \t\n\r");
  if (last == std::string::npos) return std::string();
  line.erase(last + 1);
  return line.substr(line.find_first_not_of(" \t\r\n"));
}

// The first word of a counted line: the text before its first blank or tab,
// and only when it has one.
bool SplitFirstWord(const std::string& line, std::string& word, std::string& rest) {
  const size_t blank = line.find_first_of(" \t");
  if (blank == std::string::npos) return false;
  word = line.substr(0, blank);
  rest = line.substr(blank);
  return true;
}

// The text between the last two double quotes, when there are two.
bool LastQuoted(const std::string& text, std::string& name) {
  const size_t close = text.rfind('"');
  if (close == std::string::npos || close == 0) return false;
  const size_t open = text.rfind('"', close - 1);
  if (open == std::string::npos) return false;
  name = text.substr(open + 1, close - open - 1);
  return true;
}

wxString DefaultName(const char* prefix, size_t index) {
  return wxString::Format("%s_%d", prefix, int(index));
}

std::FILE* OpenSpriteFile(const wxString& fileName) {
  std::string path = fileName.utf8_string();
  tbx::NormalizeSeparators(path);
  if (std::FILE* file = std::fopen(path.c_str(), "r")) return file;
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    std::string fallback = (settings->GetWorkingDirectory() + "\\" + fileName).utf8_string();
    tbx::NormalizeSeparators(fallback);
    if (std::FILE* file = std::fopen(fallback.c_str(), "r")) return file;
  }
  // Last the solution's content folders, where the sprite manager finds the
  // sprite and its texture through the engine file system.
  CEditorFileSystem* files = GetEditorFileSystem();
  const std::string name = fileName.utf8_string();
  if (files == nullptr || name.empty() || !files->existFile(name.c_str())) return nullptr;
  return std::fopen(files->getAbsolutePath(name.c_str()).c_str(), "r");
}

void ReadNames(std::FILE* file, SSpriteInfoNames& names) {
  enum { kBeforeModules, kModules, kFramesAndAnims } section = kBeforeModules;
  char buffer[kLineCharacters + 1];
  while (std::fgets(buffer, sizeof(buffer), file)) {
    const std::string line = CleanLine(buffer);
    if (line.empty()) continue;
    std::string word, rest, name;
    switch (section) {
      case kBeforeModules:
        if (line == "MODULES") section = kModules;
        break;
      case kModules:
        if (line == "}") {
          section = kFramesAndAnims;
        } else if (SplitFirstWord(line, word, rest) && word == "MD") {
          // A name only counts when the line ends with it; it may be empty.
          if (line.back() == '"' && LastQuoted(line, name))
            names.modules.push_back(FromFileText(name));
          else
            names.modules.push_back(DefaultName("MODULE", names.modules.size()));
        }
        break;
      case kFramesAndAnims:
        if (!SplitFirstWord(line, word, rest)) break;
        if (word != "FRAME" && word != "ANIM") break;
        {
          std::vector<wxString>& list = word == "FRAME" ? names.frames : names.anims;
          if (LastQuoted(rest, name) && !name.empty())
            list.push_back(FromFileText(name));
          else
            list.push_back(DefaultName(word.c_str(), list.size()));
        }
        break;
    }
  }
}

}  // namespace

void ResetFramesLabels(CBaseProperty* pEnumProperty) {
  if (!pEnumProperty) return;
  pEnumProperty->ClearLabels();
  pEnumProperty->AddLabel(kNoneLabel);
}

bool ReadBSpriteInfo(const wxString& fileName, SSpriteInfoNames& names) {
  std::FILE* file = OpenSpriteFile(fileName);
  if (!file) return false;
  ReadNames(file, names);
  std::fclose(file);
  return true;
}

void LoadBSpriteInfo(CBaseProperty* pSpriteProperty, const std::vector<CBaseProperty*>& properties,
                     CLevelObject* pObject) {
  if (!pSpriteProperty) return;
  std::vector<CBaseProperty*> receivers;
  for (CBaseProperty* property : properties) {
    if (property && property->IsEnum() && property->HasPropertyFlags(PROPERTY_FRAMES) &&
        property->GetFramesParameter() == pSpriteProperty->GetName())
      receivers.push_back(property);
  }
  for (CBaseProperty* receiver : receivers) ResetFramesLabels(receiver);
  // The object's inspectors hear of the reset, and again of the new labels.
  auto announce = [&receivers, pObject] {
    CSelectionManager* selection = CSelectionManager::GetSingleton();
    if (pObject == nullptr || selection == nullptr) return;
    for (CBaseProperty* receiver : receivers) selection->NotifyPropertyChanged(pObject, receiver, pObject);
  };
  announce();

  wxString fileName;
  pSpriteProperty->GetValueString(fileName);
  SSpriteInfoNames names;
  if (!ReadBSpriteInfo(fileName, names)) {
    // An object's sprite that is nowhere to be found is named in the console:
    // its frame lists stay empty.
    if (pObject && !fileName.empty()) {
      const std::string name = fileName.utf8_string();
      EditorLogWarning(CSpriteManager::MissingFileMessage(name, name, pObject));
    }
    return;
  }

  for (CBaseProperty* receiver : receivers) {
    for (const wxString& name : names.modules) receiver->AddLabel(name);
    for (const wxString& name : names.frames) receiver->AddLabel(name);
    for (const wxString& name : names.anims) receiver->AddLabel(name);
  }
  if (CSpriteManager* sprites = CSpriteManager::GetSingleton())
    sprites->SetTextSprites(!fileName.Contains(".bsprite"));
  // The level object finds the sprite's file in the last label when it loads it.
  for (CBaseProperty* receiver : receivers) receiver->AddLabel(fileName);
  announce();
}

void LoadBSpriteInfo(CBaseProperty* pSpriteProperty, CGameObjectTemplate* pTemplate, CLevelObject* pObject) {
  if (!pTemplate) return;
  LoadBSpriteInfo(pSpriteProperty, pTemplate->GetProperties(), pObject);
}
