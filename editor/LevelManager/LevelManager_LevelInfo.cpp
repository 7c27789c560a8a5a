// The level information file (".lvi"): one user's view of a level beside the
// level file, written on every Save and Save As and read after an
// interactive load: the check and expansion states of the game-objects tree
// and of the level's objects, the four level windows with their cameras, the
// maximised window and the grid switch, and the object count.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// Written and compared as text. On loading, a different version is only logged and the file is
// still applied.
constexpr char kLevelInfoVersion[] = "1.0";
// Well above the nesting a level can have (the loader stops at 200 object
// levels, two elements each here); the document itself is refused deeper.
constexpr int kLevelInfoMaxDepth = 600;

// Null both when there are no services yet and when they are no MainWindow, since dynamic_cast
// passes null through. Callers then skip the window part.
MainWindow* LevelInfoMainWindow() { return dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance()); }

GameObjectsTree* LevelInfoTemplateTree() {
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  return objects != nullptr ? objects->GetGameObjTree() : nullptr;
}

const char* LevelInfoFlag(bool value) { return value ? "true" : "false"; }

// Only the exact lower-case text LevelInfoFlag writes counts as true; an absent attribute, "True"
// or "1" is false.
bool IsLevelInfoTrue(const char* value) { return value != nullptr && std::strcmp(value, "true") == 0; }

bool IsLevelInfoTrue(const TiXmlElement* element, const char* name) {
  return IsLevelInfoTrue(element->Attribute(name));
}

std::string LevelInfoVector(const orvane::core::vector3df& value) {
  return tbx::FormatF(value.X, 6) + ", " + tbx::FormatF(value.Y, 6) + ", " + tbx::FormatF(value.Z, 6);
}

// LoadCameraState uses this to keep infinities and NaN from a damaged file away from the camera.
bool IsFiniteVector(const orvane::core::vector3df& value) {
  return std::isfinite(value.X) && std::isfinite(value.Y) && std::isfinite(value.Z);
}

}  // namespace

// The file's text laid out as TinyXML prints a document (four blanks a
// level, an element without children closed by " />", texts escaped by
// TinyXML), written straight from the trees: a level of many objects builds
// no document of a node and five attribute nodes an object on the way.
class CLevelInfoText {
 public:
  explicit CLevelInfoText(size_t expected) {
    m_text.reserve(expected);
    m_text = "<?xml version=\"1.0\" ?>\n";
  }

  // The start tag stays unfinished so that attributes can follow; they must be written before the
  // next Open or Close. Opening "level" and then "version" yields "<level>", a line break, four
  // blanks and "<version". The name is kept as a pointer until Close, so it must live that long,
  // as the literals used here do.
  void Open(const char* name) {
    EndStartTag();
    m_text.append(4 * m_open.size(), ' ');
    m_text += '<';
    m_text += name;
    m_open.push_back(name);
    m_startTagOpen = true;
  }

  // If the start tag is still unfinished, the element got no child and closes in place. Otherwise
  // the end tag is indented by one less than the stack size, because the element's own name is
  // still on it. Needs an open element.
  void Close() {
    if (m_startTagOpen) {
      m_text += " />\n";
      m_startTagOpen = false;
    } else {
      m_text.append(4 * (m_open.size() - 1), ' ');
      m_text += "</";
      m_text += m_open.back();
      m_text += ">\n";
    }
    m_open.pop_back();
  }

  // A value that needs no escaping: a number or a flag.
  void Plain(const char* name, std::string_view value) {
    m_text += ' ';
    m_text += name;
    m_text += "=\"";
    m_text += value;
    m_text += '"';
  }
  void Plain(const char* name, int value) {
    // The longest int, -2147483648, takes 11 characters, so the conversion can't run out of room.
    // to_chars adds no terminating null, which is why the length is passed on.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Plain(name, std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  void Flag(const char* name, bool value) { Plain(name, LevelInfoFlag(value)); }

  // Any text; TinyXML quotes a value holding a double quote in single ones.
  void Text(const char* name, const char* value) {
    // The value must not be null, as a string is built from it.
    const std::string raw = value;
    // EncodeString appends to its output, so the text of the previous call has to go first. The
    // buffer is a member so that its storage is reused from one attribute to the next.
    m_escaped.clear();
    TiXmlBase::EncodeString(raw, &m_escaped);
    const char quote = raw.find('"') == std::string::npos ? '"' : '\'';
    m_text += ' ';
    m_text += name;
    m_text += '=';
    m_text += quote;
    m_text += m_escaped;
    m_text += quote;
  }

  // The whole text; every element opened is closed.
  const std::string& Finish() {
    while (!m_open.empty()) Close();
    // The reference points into this object and is good only while the object lives and nothing
    // more is written.
    return m_text;
  }

 private:
  // Called when a child is opened: it finishes the parent's start tag, which from then on needs a
  // full end tag.
  void EndStartTag() {
    if (!m_startTagOpen) return;
    m_text += ">\n";
    m_startTagOpen = false;
  }

  std::string m_text;
  std::string m_escaped;
  std::vector<const char*> m_open;
  // True from Open until the element's first child or its Close; this is what tells Close which of
  // the two endings to write.
  bool m_startTagOpen = false;
};

namespace {

// The attribute texts of one object element (null where absent).
struct SObjectStateTexts {
  // The pointers lead into the parsed document and own nothing, so they must not be used once it
  // is gone.
  const char* id = nullptr;
  const char* visible = nullptr;
  const char* frozen = nullptr;
  const char* expanded = nullptr;
  const char* expandedScript = nullptr;

  void Take(const char* name, const char* value) {
    // The first letter picks the one name the attribute can be.
    const char** slot = nullptr;
    switch (name[0]) {
      case 'i':
        if (std::strcmp(name, "id") == 0) slot = &id;
        break;
      case 'v':
        if (std::strcmp(name, "visiblechecked") == 0) slot = &visible;
        break;
      case 'f':
        if (std::strcmp(name, "freezechecked") == 0) slot = &frozen;
        break;
      case 'e':
        if (std::strcmp(name, "expanded") == 0)
          slot = &expanded;
        else if (std::strcmp(name, "expandedscript") == 0)
          slot = &expandedScript;
        break;
      default:
        break;
    }
    // A later attribute of the same name is dropped, and so is one with an unknown name, for which
    // slot is still null.
    if (slot != nullptr && *slot == nullptr) *slot = value;
  }
};

void AddCameraProperty(CLevelInfoText& text, const char* name, const std::string& value) {
  text.Open("property");
  text.Text("name", name);
  text.Text("value", value.c_str());
  text.Close();
}

}  // namespace

// Builds the whole text in memory and hands it to ReplaceFile in one call at the end, so a level
// without a side folder is given up before any work is done. Both failures log the same message
// and return false.
bool CLevelManager::SaveLevelInfo() {
  std::string folder;
  wxString name;
  GetLevelInfoFileName(name);
  if (!LevelSideFolder(folder)) {
    EditorLogError("SAVE INFO : CANNOT CREATE FILE!!!");
    return false;
  }
  // An object takes some 170 bytes, more when nested deeper.
  CLevelInfoText text(4096 + 192 * m_objectsById.size());
  text.Open("level");
  text.Open("version");
  text.Plain("value", kLevelInfoVersion);
  text.Close();
  // Stays empty without a solution or solution file; the element is written all the same.
  // LoadLevelInfo doesn't read it back.
  wxString solutionPath;
  if (const CSolution* solution = CSolution::GetSingleton())
    if (const CSolutionFile* file = solution->GetSolutionFile()) solutionPath = file->GetRelativePath();
  text.Open("solution");
  text.Text("name", settings_xml::ToFileText(solutionPath).c_str());
  text.Close();

  // Without a tree the element is left out entirely, and LoadLevelInfo then logs it as missing.
  // The manager can be used unchecked inside, because the tree was reached through it.
  if (const GameObjectsTree* tree = LevelInfoTemplateTree()) {
    text.Open("templates");
    const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
    text.Plain("count", static_cast<int>(objects->GetTemplates().size()));
    if (tree->GetRootItem().IsOk()) SaveTemplateTreeStates(text, *tree, tree->GetRootItem());
    text.Close();
  }

  text.Open("objects");
  // Counts every object in the map, including those SaveObjectTreeStates leaves out, so it can
  // exceed the number of elements that follow. Loading doesn't depend on it.
  text.Plain("count", static_cast<int>(m_objectsById.size()));
  SaveObjectTreeStates(text, m_pRoot);
  text.Close();

  text.Open("levelwindows");
  SaveLevelWindows(text);
  text.Close();
  text.Open("levelstate");
  text.Plain("value", "opened");
  text.Close();

  const std::string& bytes = text.Finish();
  if (!platform::files::ReplaceFile(LevelSidePath(folder, name), bytes.data(), bytes.size())) {
    EditorLogError("SAVE INFO : CANNOT CREATE FILE!!!");
    return false;
  }
  return true;
}

// Writes the children of the item, not the item itself, so the call with the root produces no
// element for the root. Each level of the recursion has its own cookie, as the walk over its
// siblings needs.
void CLevelManager::SaveTemplateTreeStates(CLevelInfoText& text, const GameObjectsTree& tree,
                                           const wxTreeItemId& item) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
    const bool group = tree.ItemHasChildren(child);
    text.Open(group ? "group" : "object");
    text.Text("name", settings_xml::ToFileText(tree.GetItemText(child)).c_str());
    const CGameObjectsTreeItemData* data = tree.Data(child);
    int state = tree.GetItemState(child);
    // A negative state means the item has none to show. The check kept in the item's data stands
    // in for it, and 1 is used for an item without data.
    if (state < 0) state = data != nullptr ? data->GetCheck() : 1;
    text.Plain("visiblestate", state);
    if (data != nullptr) text.Flag("expanded", data->IsExpanded());
    if (group) SaveTemplateTreeStates(text, tree, child);
    text.Close();
  }
}

void CLevelManager::SaveObjectTreeStates(CLevelInfoText& text, const CLevelObject* object) const {
  if (object == nullptr) return;
  // A root template is DONT_SAVE so that the root is no object of the level
  // file; its children are saved all the same, and so are their states.
  const CGameObjectTemplate* copy = object->GetTemplate();
  // Returns before the children are reached, so everything below such an object is left out as
  // well.
  if (!object->IsRoot() && copy != nullptr && copy->IsDontSave()) return;
  if (object->IsRoot()) {
    for (const CLevelObject* child : object->GetChildren()) SaveObjectTreeStates(text, child);
    return;
  }
  const bool group = object->IsGroup();
  text.Open(group ? "group" : "object");
  text.Plain("id", object->GetId());
  text.Flag("visiblechecked", object->IsUserVisible());
  text.Flag("freezechecked", object->IsUserFrozen());
  text.Flag("expanded", object->IsExpanded());
  text.Flag("expandedscript", object->IsExpandedInScripts());
  // A group holds its children directly, while another object wraps them in a "children" element,
  // written even when empty. LoadObjectTreeStates accepts both forms, and the wrapper is why one
  // object level can take two levels of elements.
  if (group) {
    for (const CLevelObject* child : object->GetChildren()) SaveObjectTreeStates(text, child);
  } else if (object->AllowsChildren()) {
    text.Open("children");
    for (const CLevelObject* child : object->GetChildren()) SaveObjectTreeStates(text, child);
    text.Close();
  }
  text.Close();
}

// The index in the main window becomes the "number" by which LoadLevelWindows finds the window
// again, so the order of the four must stay as it is. Without a main window the enclosing element
// stays empty.
void CLevelManager::SaveLevelWindows(CLevelInfoText& text) const {
  const MainWindow* main = LevelInfoMainWindow();
  if (main == nullptr) return;
  const wxFourWaySplitter* splitter = main->GetSplitter();
  for (int i = 0; i < 4; ++i) {
    const CLevelWindow* window = main->GetLevelWindow(i);
    if (window == nullptr) continue;
    text.Open("window");
    text.Plain("number", i);
    if (CEditorCamera* camera = window->GetCamera()) SaveCameraState(text, camera);
    const bool maximized = splitter != nullptr && splitter->GetExpanded() == i;
    text.Open("maximized");
    text.Flag("value", maximized);
    text.Close();
    const CLevelCanvas* canvas = window->GetCanvas();
    text.Open("showgrid");
    text.Flag("value", canvas != nullptr && canvas->GetShowGrid());
    text.Close();
    text.Close();
  }
}

void CLevelManager::SaveCameraState(CLevelInfoText& text, CEditorCamera* camera) const {
  text.Open("camera");
  // Brings the absolute position up to date before it is read below; otherwise a camera moved
  // since its last update could be saved at its old place.
  camera->refreshAbsoluteTransformation();
  // LoadCameraState applies the properties in file order, so Mode stands first: the mode is in
  // effect before the view values and the position are set.
  AddCameraProperty(text, "Mode", std::to_string(camera->GetMode()));
  AddCameraProperty(text, "Fov", tbx::FormatF(camera->getFOV(), 6));
  AddCameraProperty(text, "Mag", tbx::FormatF(camera->GetMagnification(), 6));
  AddCameraProperty(text, "Position", LevelInfoVector(camera->getAbsolutePosition()));
  AddCameraProperty(text, "Target", LevelInfoVector(camera->getTarget()));
  text.Close();
}

// Each section is applied on its own: a missing one is logged and the next is still read. A
// missing folder or file is no error and returns silently, while a file that can't be parsed, or
// has no "level" element, changes nothing.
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
    // The loader stores each item's expansion in the item's data, so RestoreExpansion has to come
    // after it to bring that to the tree; the checks are refreshed last, from the loaded states.
    LoadTemplateTreeStates(templates->FirstChildElement(), *tree, 0);
    tree->RestoreExpansion(tree->GetRootItem());
    tree->RefreshChecks(tree->GetRootItem());
  }

  const TiXmlElement* objects = level->FirstChildElement("objects");
  if (objects == nullptr) {
    EditorLogError("LOAD LVI FILE: CANNOT FIND 'OBJECTS' TAG!!!");
  } else {
    // The file lists the objects in tree order, mostly by rising id: each
    // look-up starts by trying the object after the one found last.
    ObjectMap::const_iterator last = m_objectsById.end();
    LoadObjectTreeStates(objects->FirstChildElement(), 0, last);
  }

  const TiXmlElement* windows = level->FirstChildElement("levelwindows");
  if (windows == nullptr)
    EditorLogError("LOAD LVI FILE: CANNOT FIND 'LEVELWINDOWS' TAG!!!");
  else
    LoadLevelWindows(windows);
}

void CLevelManager::LoadTemplateTreeStates(const TiXmlElement* first, GameObjectsTree& tree, int depth) {
  // Gives up only this branch: the calling levels go on with their next element.
  if (depth > kLevelInfoMaxDepth) {
    EditorLogError("LOAD LVI FILE: TEMPLATES NESTED TOO DEEP - Ignoring the rest!!!");
    return;
  }
  for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
    const std::string tag = element->Value();
    // An unknown tag ends this list of siblings without a message.
    if (tag != "object" && tag != "group") return;
    // A template that is gone (or renamed) is skipped: the states of the
    // templates after it still apply.
    const char* name = element->Attribute("name");
    // The search starts at the root each time, so a template is found by its name even if it now
    // sits in another group than the file says.
    const wxTreeItemId item = name != nullptr
                                  ? tree.FindItem(tree.GetRootItem(), settings_xml::FromFileText(name))
                                  : wxTreeItemId();
    if (item.IsOk()) {
      int state = 0;
      if (element->Attribute("visiblestate") != nullptr) {
        // Both a text that is no number and a number outside 0 to 2 are refused, and the item
        // keeps its present state.
        if (ReadInfoInt(element, "visiblestate", state) && state >= 0 && state <= 2)
          tree.SetCheckState(item, state);
        else
          EditorLogError(wxString("LOAD LVI FILE: WRONG 'visiblestate' VALUE FOR THE TEMPLATE '") +
                         settings_xml::FromFileText(name) + "' - Ignored!!!");
      }
      if (element->Attribute("expanded") != nullptr)
        if (CGameObjectsTreeItemData* data = tree.Data(item)) data->SetExpanded(IsLevelInfoTrue(element, "expanded"));
    }
    // The nested entries are read even when the group itself wasn't found, since they are looked
    // up on their own.
    if (tag == "group") LoadTemplateTreeStates(element->FirstChildElement(), tree, depth + 1);
  }
}

// last is shared by the whole recursion and holds the place of the latest look-up, so the map must
// not gain or lose objects while this runs.
void CLevelManager::LoadObjectTreeStates(const TiXmlElement* first, int depth, ObjectMap::const_iterator& last) {
  if (depth > kLevelInfoMaxDepth) {
    EditorLogError("LOAD OBJINFO : OBJECTS NESTED TOO DEEP - Ignoring the rest!!!");
    return;
  }
  for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
    const char* tag = element->Value();
    if (std::strcmp(tag, "children") == 0) {
      LoadObjectTreeStates(element->FirstChildElement(), depth + 1, last);
      // SaveObjectTreeStates writes the wrapper as an object's only child element, so nothing is
      // expected after it.
      return;
    }
    if (std::strcmp(tag, "group") != 0 && std::strcmp(tag, "object") != 0) {
      EditorLogError("LOAD OBJINFO : WRONG TAG FOUND - expected 'group' or 'object'!!!");
      return;
    }
    // One pass over the attributes instead of a look-up by name each; the
    // first of a name counts, as for a look-up.
    SObjectStateTexts texts;
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next())
      texts.Take(attribute->Name(), attribute->Value());
    if (texts.id == nullptr) {
      EditorLogError("LOAD OBJINFO : No ID Found!");
      return;
    }
    int id = 0;
    if (!ParseInfoInt(texts.id, id)) {
      EditorLogError(wxString("LOAD OBJINFO : WRONG ID '") + settings_xml::FromFileText(texts.id) + "'!!!");
      // A missing or unreadable id ends this list of siblings, unlike an id that is well formed
      // but no longer in the level, which is merely passed over.
      return;
    }
    // The defaults differ: without its attribute an object is visible, but neither frozen nor
    // expanded.
    const bool visible = texts.visible == nullptr || IsLevelInfoTrue(texts.visible);
    const bool frozen = IsLevelInfoTrue(texts.frozen);
    // The end can't be advanced, hence the test. With ids 3, 7 and 9 in the map and last at 3, a
    // file entry 7 is met by the step alone; an entry 9 finds 7 there and falls back to a search.
    // A failed search leaves last at the end, so the next entry is searched for too.
    if (last != m_objectsById.end()) ++last;
    if (last == m_objectsById.end() || last->first != id) last = m_objectsById.find(id);
    if (CLevelObject* object = last != m_objectsById.end() ? last->second : nullptr;
        object != nullptr && !object->IsRoot()) {
      // The object's states are set before its children are visited, so each child's own entry is
      // applied after its parent's.
      object->SetExpanded(IsLevelInfoTrue(texts.expanded));
      object->SetExpandedInScripts(IsLevelInfoTrue(texts.expandedScript));
      object->SetVisible(visible, true);
      object->SetFrozen(frozen);
    }
    // The children apply by their own ids, also below an object that is gone.
    LoadObjectTreeStates(element->FirstChildElement(), depth + 1, last);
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
    // Only the numbers 0 to 3 name a window. A bad one costs just this window, and the loop goes
    // on with the next.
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
        // The splitter is called only for a window marked as maximised; a false value changes
        // nothing but the window's bitmap. Were several marked, the last in the file would stay
        // expanded.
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
  // Runs once after all the windows, when their cameras have their final values, and also when the
  // list was cut short by an unknown tag.
  if (CMainWindowServices* services = CMainWindowServices::GetInstance()) services->UpdateFovControl();
}

// Applies each property by itself: a refused value is logged and the others still count. A
// property without a name or with an unknown one is passed over silently, and an element that is
// no "property" ends the loop.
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
      // The range test keeps a mode the camera doesn't know from reaching the window or the
      // camera.
      if (!ReadInfoInt(property, "value", mode) || mode < 0 || mode >= CEditorCamera::kModeCount) {
        refuse();
        continue;
      }
      window->SetCameraType(mode);
      camera->SetMode(mode);
      camera->ApplyMode();
    } else if (name == "Fov" || name == "Mag") {
      const double number = settings_xml::ParseDecimal(valueText);
      // The checks use the value after narrowing, because that is what the camera gets: 1e40
      // becomes infinite as a float and 1e-50 becomes 0, and both are refused.
      const float single = static_cast<float>(number);
      if (valueText == nullptr || !std::isfinite(single) || single <= 0.0f) {
        refuse();
        continue;
      }
      if (name == "Fov") {
        camera->setFOV(single);
        // The value is read back from the camera, so what is saved is what the camera holds after
        // setFOV and not the raw number from the file.
        camera->SaveFovy(camera->getFOV());
      } else {
        camera->setOrthoHalfHeight(single);
      }
    } else if (name == "Position" || name == "Target") {
      orvane::core::vector3df vector;
      // Text that doesn't parse and text that parses to a value that isn't finite are refused
      // alike, before either the camera or its saved copy is touched.
      if (!ParseVector3(vector, value) || !IsFiniteVector(vector)) {
        refuse();
        continue;
      }
      if (name == "Position") {
        // The camera and its saved position must be set together, or a later return to the saved
        // one would bring back the old place; the target below is handled the same way.
        camera->setPosition(vector);
        camera->SavePosition(vector);
      } else {
        camera->setTarget(vector);
        camera->SaveTarget(vector);
      }
    }
  }
}
