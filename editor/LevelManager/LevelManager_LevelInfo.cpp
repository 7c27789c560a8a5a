// The level information file (".lvi"): one user's view of a level beside the
// level file, written on every Save and Save As and read after an
// interactive load: the check and expansion states of the game-objects tree
// and of the level's objects, the four level windows with their cameras, the
// maximised window and the grid switch, and the object count.
#include <cmath>
#include <string>

#include <tinyxml.h>

#include "Camera/EditorCamera.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MainWindowServices.h"
#include "MainWindow/SettingsXml.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Solution/Solution.h"
#include "Utils/Utils.h"
#include "WxEx/wxFourWaySplitter.h"
#include "platform/files.h"
#include "tbx/core/numberFormat.h"

namespace {

constexpr char kLevelInfoVersion[] = "1.0";
// Well above the nesting a level can have (the loader stops at 200 object
// levels, two elements each here); the document itself is refused deeper.
constexpr int kLevelInfoMaxDepth = 600;

MainWindow* LevelInfoMainWindow() { return dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance()); }

GameObjectsTree* LevelInfoTemplateTree() {
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  return objects != nullptr ? objects->GetGameObjTree() : nullptr;
}

TiXmlElement* AddLevelInfoElement(TiXmlNode* parent, const char* name) {
  return static_cast<TiXmlElement*>(parent->LinkEndChild(new TiXmlElement(name)));
}

const char* LevelInfoFlag(bool value) { return value ? "true" : "false"; }

bool IsLevelInfoTrue(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr && std::string(value) == "true";
}

std::string LevelInfoVector(const orvane::core::vector3df& value) {
  return tbx::FormatF(value.X, 6) + ", " + tbx::FormatF(value.Y, 6) + ", " + tbx::FormatF(value.Z, 6);
}

bool IsFiniteVector(const orvane::core::vector3df& value) {
  return std::isfinite(value.X) && std::isfinite(value.Y) && std::isfinite(value.Z);
}

void AddCameraProperty(TiXmlElement* camera, const char* name, const std::string& value) {
  TiXmlElement* property = AddLevelInfoElement(camera, "property");
  property->SetAttribute("name", name);
  property->SetAttribute("value", value.c_str());
}

}  // namespace

bool CLevelManager::SaveLevelInfo() {
  std::string folder;
  wxString name;
  GetLevelInfoFileName(name);
  if (!LevelSideFolder(folder)) {
    EditorLogError("SAVE INFO : CANNOT CREATE FILE!!!");
    return false;
  }
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  TiXmlElement* level = AddLevelInfoElement(&document, "level");
  AddLevelInfoElement(level, "version")->SetAttribute("value", kLevelInfoVersion);
  wxString solutionPath;
  if (const CSolution* solution = CSolution::GetSingleton())
    if (const CSolutionFile* file = solution->GetSolutionFile()) solutionPath = file->GetRelativePath();
  AddLevelInfoElement(level, "solution")->SetAttribute("name", settings_xml::ToFileText(solutionPath).c_str());

  if (const GameObjectsTree* tree = LevelInfoTemplateTree()) {
    TiXmlElement* templates = AddLevelInfoElement(level, "templates");
    const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
    templates->SetAttribute("count", static_cast<int>(objects->GetTemplates().size()));
    if (tree->GetRootItem().IsOk()) SaveTemplateTreeStates(templates, *tree, tree->GetRootItem());
  }

  TiXmlElement* objects = AddLevelInfoElement(level, "objects");
  objects->SetAttribute("count", static_cast<int>(m_objectsById.size()));
  SaveObjectTreeStates(objects, m_pRoot);

  SaveLevelWindows(AddLevelInfoElement(level, "levelwindows"));
  AddLevelInfoElement(level, "levelstate")->SetAttribute("value", "opened");

  if (!settings_xml::SaveDocument(document, LevelSidePath(folder, name))) {
    EditorLogError("SAVE INFO : CANNOT CREATE FILE!!!");
    return false;
  }
  return true;
}

void CLevelManager::SaveTemplateTreeStates(TiXmlElement* parent, const GameObjectsTree& tree,
                                           const wxTreeItemId& item) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
    const bool group = tree.ItemHasChildren(child);
    TiXmlElement* element = AddLevelInfoElement(parent, group ? "group" : "object");
    element->SetAttribute("name", settings_xml::ToFileText(tree.GetItemText(child)).c_str());
    const CGameObjectsTreeItemData* data = tree.Data(child);
    int state = tree.GetItemState(child);
    if (state < 0) state = data != nullptr ? data->GetCheck() : 1;
    element->SetAttribute("visiblestate", state);
    if (data != nullptr) element->SetAttribute("expanded", LevelInfoFlag(data->IsExpanded()));
    if (group) SaveTemplateTreeStates(element, tree, child);
  }
}

void CLevelManager::SaveObjectTreeStates(TiXmlElement* parent, const CLevelObject* object) const {
  if (object == nullptr) return;
  // A root template is DONT_SAVE so that the root is no object of the level
  // file; its children are saved all the same, and so are their states.
  const CGameObjectTemplate* copy = object->GetTemplate();
  if (!object->IsRoot() && copy != nullptr && copy->IsDontSave()) return;
  TiXmlElement* into = parent;
  if (!object->IsRoot()) {
    TiXmlElement* element = AddLevelInfoElement(parent, object->IsGroup() ? "group" : "object");
    element->SetAttribute("id", object->GetId());
    element->SetAttribute("visiblechecked", LevelInfoFlag(object->IsUserVisible()));
    element->SetAttribute("freezechecked", LevelInfoFlag(object->IsUserFrozen()));
    element->SetAttribute("expanded", LevelInfoFlag(object->IsExpanded()));
    element->SetAttribute("expandedscript", LevelInfoFlag(object->IsExpandedInScripts()));
    into = element;
    if (!object->IsGroup()) {
      if (!object->AllowsChildren()) return;
      into = AddLevelInfoElement(element, "children");
    }
  }
  for (const CLevelObject* child : object->GetChildren()) SaveObjectTreeStates(into, child);
}

void CLevelManager::SaveLevelWindows(TiXmlElement* levelWindows) const {
  const MainWindow* main = LevelInfoMainWindow();
  if (main == nullptr) return;
  const wxFourWaySplitter* splitter = main->GetSplitter();
  for (int i = 0; i < 4; ++i) {
    const CLevelWindow* window = main->GetLevelWindow(i);
    if (window == nullptr) continue;
    TiXmlElement* element = AddLevelInfoElement(levelWindows, "window");
    element->SetAttribute("number", i);
    if (CEditorCamera* camera = window->GetCamera()) SaveCameraState(element, camera);
    const bool maximized = splitter != nullptr && splitter->GetExpanded() == i;
    AddLevelInfoElement(element, "maximized")->SetAttribute("value", LevelInfoFlag(maximized));
    const CLevelCanvas* canvas = window->GetCanvas();
    AddLevelInfoElement(element, "showgrid")
        ->SetAttribute("value", LevelInfoFlag(canvas != nullptr && canvas->GetShowGrid()));
  }
}

void CLevelManager::SaveCameraState(TiXmlElement* window, CEditorCamera* camera) const {
  TiXmlElement* element = AddLevelInfoElement(window, "camera");
  camera->refreshAbsoluteTransformation();
  AddCameraProperty(element, "Mode", std::to_string(camera->GetMode()));
  AddCameraProperty(element, "Fov", tbx::FormatF(camera->getFOV(), 6));
  AddCameraProperty(element, "Mag", tbx::FormatF(camera->GetMagnification(), 6));
  AddCameraProperty(element, "Position", LevelInfoVector(camera->getAbsolutePosition()));
  AddCameraProperty(element, "Target", LevelInfoVector(camera->getTarget()));
}

void CLevelManager::LoadLevelInfo() {
  std::string folder;
  if (!LevelSideFolder(folder)) return;
  wxString name;
  GetLevelInfoFileName(name);
  const std::string path = LevelSidePath(folder, name);
  if (!platform::files::Exists(path)) return;
  TiXmlDocument document;
  if (!settings_xml::LoadDocument(document, path)) {
    EditorLogError("LOAD LVI FILE: " + name + " IS NOT A WELL-FORMED INFORMATION FILE - Ignored!!!");
    return;
  }
  const TiXmlElement* level = document.FirstChildElement("level");
  if (level == nullptr) {
    EditorLogError("LOAD LVI FILE: CANNOT FIND 'LEVEL' TAG!!!");
    return;
  }
  const TiXmlElement* version = level->FirstChildElement("version");
  if (version == nullptr) {
    EditorLogError("LOAD LVI FILE: CANNOT FIND 'VERSION' TAG!!!");
  } else {
    const char* value = version->Attribute("value");
    if (value == nullptr || std::string(value) != kLevelInfoVersion)
      EditorLogError("LOAD LVI FILE: FILE VERSION MISMATCH!!!");
  }

  GameObjectsTree* tree = LevelInfoTemplateTree();
  const TiXmlElement* templates = level->FirstChildElement("templates");
  if (templates == nullptr) {
    EditorLogError("LOAD LVI FILE: CANNOT FIND 'TEMPLATES' TAG!!!");
    if (tree != nullptr && tree->GetRootItem().IsOk()) tree->RefreshChecks(tree->GetRootItem());
  } else if (tree != nullptr && tree->GetRootItem().IsOk()) {
    LoadTemplateTreeStates(templates->FirstChildElement(), *tree, 0);
    tree->RestoreExpansion(tree->GetRootItem());
    tree->RefreshChecks(tree->GetRootItem());
  }

  const TiXmlElement* objects = level->FirstChildElement("objects");
  if (objects == nullptr)
    EditorLogError("LOAD LVI FILE: CANNOT FIND 'OBJECTS' TAG!!!");
  else
    LoadObjectTreeStates(objects->FirstChildElement(), 0);

  const TiXmlElement* windows = level->FirstChildElement("levelwindows");
  if (windows == nullptr)
    EditorLogError("LOAD LVI FILE: CANNOT FIND 'LEVELWINDOWS' TAG!!!");
  else
    LoadLevelWindows(windows);
}

void CLevelManager::LoadTemplateTreeStates(const TiXmlElement* first, GameObjectsTree& tree, int depth) {
  if (depth > kLevelInfoMaxDepth) {
    EditorLogError("LOAD LVI FILE: TEMPLATES NESTED TOO DEEP - Ignoring the rest!!!");
    return;
  }
  for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
    const std::string tag = element->Value();
    if (tag != "object" && tag != "group") return;
    // A template that is gone (or renamed) is skipped: the states of the
    // templates after it still apply.
    const char* name = element->Attribute("name");
    const wxTreeItemId item = name != nullptr
                                  ? tree.FindItem(tree.GetRootItem(), settings_xml::FromFileText(name))
                                  : wxTreeItemId();
    if (item.IsOk()) {
      int state = 0;
      if (element->Attribute("visiblestate") != nullptr) {
        if (ReadInfoInt(element, "visiblestate", state) && state >= 0 && state <= 2)
          tree.SetCheckState(item, state);
        else
          EditorLogError(wxString("LOAD LVI FILE: WRONG 'visiblestate' VALUE FOR THE TEMPLATE '") +
                         settings_xml::FromFileText(name) + "' - Ignored!!!");
      }
      if (element->Attribute("expanded") != nullptr)
        if (CGameObjectsTreeItemData* data = tree.Data(item)) data->SetExpanded(IsLevelInfoTrue(element, "expanded"));
    }
    if (tag == "group") LoadTemplateTreeStates(element->FirstChildElement(), tree, depth + 1);
  }
}

void CLevelManager::LoadObjectTreeStates(const TiXmlElement* first, int depth) {
  if (depth > kLevelInfoMaxDepth) {
    EditorLogError("LOAD OBJINFO : OBJECTS NESTED TOO DEEP - Ignoring the rest!!!");
    return;
  }
  for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
    const std::string tag = element->Value();
    if (tag == "children") {
      LoadObjectTreeStates(element->FirstChildElement(), depth + 1);
      return;
    }
    if (tag != "group" && tag != "object") {
      EditorLogError("LOAD OBJINFO : WRONG TAG FOUND - expected 'group' or 'object'!!!");
      return;
    }
    if (element->Attribute("id") == nullptr) {
      EditorLogError("LOAD OBJINFO : No ID Found!");
      return;
    }
    int id = 0;
    if (!ReadInfoInt(element, "id", id)) {
      EditorLogError(wxString("LOAD OBJINFO : WRONG ID '") + settings_xml::FromFileText(element->Attribute("id")) +
                     "'!!!");
      return;
    }
    const bool visible = element->Attribute("visiblechecked") == nullptr || IsLevelInfoTrue(element, "visiblechecked");
    const bool frozen = IsLevelInfoTrue(element, "freezechecked");
    if (CLevelObject* object = GetObjectById(id); object != nullptr && !object->IsRoot()) {
      object->SetExpanded(IsLevelInfoTrue(element, "expanded"));
      object->SetExpandedInScripts(IsLevelInfoTrue(element, "expandedscript"));
      object->SetVisible(visible, true);
      object->SetFrozen(frozen);
    }
    // The children apply by their own ids, also below an object that is gone.
    LoadObjectTreeStates(element->FirstChildElement(), depth + 1);
  }
}

void CLevelManager::LoadLevelWindows(const TiXmlElement* levelWindows) {
  MainWindow* main = LevelInfoMainWindow();
  if (main == nullptr) return;
  wxFourWaySplitter* splitter = main->GetSplitter();
  for (const TiXmlElement* element = levelWindows->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    if (std::string(element->Value()) != "window") break;
    int number = -1;
    if (!ReadInfoInt(element, "number", number) || number < 0 || number > 3) {
      const char* text = element->Attribute("number");
      EditorLogError(wxString("LOAD LVI FILE: WRONG WINDOW NUMBER '") +
                     (text != nullptr ? settings_xml::FromFileText(text) : wxString()) + "' - Ignoring the window!!!");
      continue;
    }
    CLevelWindow* window = main->GetLevelWindow(number);
    if (window == nullptr) continue;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      const std::string tag = child->Value();
      if (tag == "camera") {
        LoadCameraState(child, window);
      } else if (tag == "maximized") {
        const bool maximized = IsLevelInfoTrue(child, "value");
        if (maximized && splitter != nullptr) splitter->SetExpanded(number);
        window->SetMaximizeBitmap(maximized);
      } else if (tag == "showgrid") {
        if (CLevelCanvas* canvas = window->GetCanvas()) canvas->SetShowGrid(IsLevelInfoTrue(child, "value"));
        window->SyncGridTool();
      } else {
        EditorLogError(wxString::Format("LOAD LVI FILE: WRONG TAG FOUND - Ignoring the '%s' tag!!!",
                                        settings_xml::FromFileText(child->Value())));
      }
    }
  }
  if (CMainWindowServices* services = CMainWindowServices::GetInstance()) services->UpdateFovControl();
}

void CLevelManager::LoadCameraState(const TiXmlElement* cameraElement, CLevelWindow* window) {
  CEditorCamera* camera = window->GetCamera();
  if (camera == nullptr) return;
  for (const TiXmlElement* property = cameraElement->FirstChildElement(); property != nullptr;
       property = property->NextSiblingElement()) {
    if (std::string(property->Value()) != "property") break;
    const char* nameText = property->Attribute("name");
    const char* valueText = property->Attribute("value");
    if (nameText == nullptr) continue;
    const std::string name = nameText;
    const wxString value = valueText != nullptr ? settings_xml::FromFileText(valueText) : wxString();
    const auto refuse = [&] {
      EditorLogError("LOAD LVI FILE: WRONG CAMERA VALUE '" + value + "' FOR '" + wxString::FromUTF8(name) +
                     "' - Ignored!!!");
    };
    if (name == "Mode") {
      int mode = -1;
      if (!ReadInfoInt(property, "value", mode) || mode < 0 || mode >= CEditorCamera::kModeCount) {
        refuse();
        continue;
      }
      window->SetCameraType(mode);
      camera->SetMode(mode);
      camera->ApplyMode();
    } else if (name == "Fov" || name == "Mag") {
      const double number = settings_xml::ParseDecimal(valueText);
      const float single = static_cast<float>(number);
      if (valueText == nullptr || !std::isfinite(single) || single <= 0.0f) {
        refuse();
        continue;
      }
      if (name == "Fov") {
        camera->setFOV(single);
        camera->SaveFovy(camera->getFOV());
      } else {
        camera->setOrthoHalfHeight(single);
      }
    } else if (name == "Position" || name == "Target") {
      orvane::core::vector3df vector;
      if (!ParseVector3(vector, value) || !IsFiniteVector(vector)) {
        refuse();
        continue;
      }
      if (name == "Position") {
        camera->setPosition(vector);
        camera->SavePosition(vector);
      } else {
        camera->setTarget(vector);
        camera->SaveTarget(vector);
      }
    }
  }
}
