// The scene layout window and its object excretion map file.
#include "MainWindow/SceneLayoutWindow.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "Solution/Solution.h"
#include "Utils/Utils.h"
#include "orvane/scene/ISceneNode.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

void SceneLayoutErrorBox(wxWindow* owner, const char* text) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Error";
  request.text = text;
  request.icon = platform::dialogs::Icon::Error;
  request.buttons = platform::dialogs::Buttons::Ok;
  request.owner = owner;
  platform::dialogs::ShowMessageBox(request);
}

// The whole attribute text as a decimal int; false for anything else
// (absent, empty, signs of more, trailing text, out of range).
bool ReadExcretionId(const pugi::xml_node& node, const char* name, int& value) {
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return false;
  const char* text = attribute.value();
  const char* end = text + std::char_traits<char>::length(text);
  // std::from_chars takes no leading space and no plus sign: "7" and "-7" are read, "+7" and " 7"
  // are refused. For "7x" the result is false although 7 has already been stored, so a caller must
  // not use value after a false.
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && stop != text;
}

void LogSkippedExcretionEntry(const wxString& path, const wxString& what) {
  EditorLogWarning("Object excretion map " + path + ": " + what + " skipped.");
}

// A group the map may delete: an existing group object directly under the
// root (never the root itself).
CLevelObject* ExcretionGroupObject(CLevelManager* level, int id) {
  CLevelObject* group = level->GetObjectById(id);
  // The null goes on to RemoveExcretion, which then removes nothing: a GroupID that names an
  // ordinary object or a nested group costs the level no object.
  if (group == nullptr || group == level->GetRoot() || group->GetParent() != level->GetRoot() || !group->IsGroup())
    return nullptr;
  return group;
}

// Removes the excretion when it is a child of the group; anything else the
// id names stays, with a log line.
void RemoveExcretion(CLevelManager* level, const wxString& path, CLevelObject* group, int id) {
  CLevelObject* object = level->GetObjectById(id);
  // An id that no longer names an object is passed over without a log line, as there is nothing
  // left to remove.
  if (object == nullptr) return;
  if (group == nullptr || object->GetParent() != group) {
    LogSkippedExcretionEntry(path, wxString::Format("ExcretionID %d outside its group", id));
    return;
  }
  level->RemoveObjectFromLevel(object);
}

// Every ExcretionID of the object element.
void RemoveExcretionsOf(CLevelManager* level, const wxString& path, CLevelObject* group, const pugi::xml_node& source) {
  for (const pugi::xml_node& excretion : source.children()) {
    if (excretion.type() != pugi::node_element) continue;
    int id = 0;
    if (!ReadExcretionId(excretion, "ExcretionID", id)) {
      LogSkippedExcretionEntry(path, "an excretion without a valid ExcretionID");
      continue;
    }
    RemoveExcretion(level, path, group, id);
  }
}

// Appends the nodes whose name begins with the tag, parents before children. Case counts: "lamp"
// takes "lamp" and "lamp_02" but not "Lamp" or "oldlamp". The search goes on below a match, so a
// tagged node under another tagged node is a second entry; a node without a name is not taken, but
// its children are still searched.
void CollectTaggedNodes(orvane::scene::ISceneNode& node, std::string_view tag,
                        std::vector<orvane::scene::ISceneNode*>& out) {
  const char* name = node.getName();
  if (name != nullptr && std::string_view(name).substr(0, tag.size()) == tag) out.push_back(&node);
  for (orvane::scene::ISceneNode& child : node.getChildren()) CollectTaggedNodes(child, tag, out);
}

// The node's world transform as it stands now, its ancestors brought up to
// date first (no frame may have run since the object moved).
void RefreshWorldTransform(orvane::scene::ISceneNode& node) {
  std::vector<orvane::scene::ISceneNode*> chain;
  for (orvane::scene::ISceneNode* at = &node; at != nullptr; at = at->getParent()) chain.push_back(at);
  // The chain was gathered from the node upwards and is walked backwards, so each parent is
  // refreshed before the child whose world transform builds on it. The other order would compute
  // the node from an outdated parent.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->refreshAbsoluteTransformation(false);
}

}  // namespace

SceneLayoutWindow::SceneLayoutWindow(wxWindow* parent) : SceneLayout(parent, wxID_ANY, "Scene Layout") {
  // The empty first entry stands for "no template". It is the one selected at the start and
  // OnApplyClick refuses it, so a template has to be chosen before anything is created.
  m_comboBoxTemplate->Append(wxString());
  if (const CGameObjectsManager* library = CGameObjectsManager::GetSingleton())
    for (const auto& entry : library->GetTemplates()) m_comboBoxTemplate->Append(entry.first);
  m_comboBoxTemplate->SetSelection(0);
}

void SceneLayoutWindow::OnApplyClick(wxCommandEvent&) {
  const wxString tag = m_textCtrlNodeTag->GetValue();
  if (tag.empty()) {
    SceneLayoutErrorBox(this, "Input Node Tag. Please");
    return;
  }
  // A combo box may have no selected entry, and wxNOT_FOUND is no index GetString can take. It
  // becomes the empty name, which the next test refuses.
  const int selected = m_comboBoxTemplate->GetSelection();
  const wxString templateName = selected == wxNOT_FOUND ? wxString() : m_comboBoxTemplate->GetString(selected);
  if (templateName.empty()) {
    SceneLayoutErrorBox(this, "Select a Object Template. First");
    return;
  }
  ApplyLayout(tag, templateName);
}

// A level "L01" gives "scene\L01_Excretion.xml" resolved by the solution file, or the bare
// "L01_Excretion.xml" when the solution has no export path. Loading and saving must use the same
// path, so ApplyLayout asks for it once.
wxString SceneLayoutWindow::GetExcretionMapPath(const CLevelManager& level, const CSolutionFile& solution) {
  const wxString name = level.GetLevelName() + "_Excretion.xml";
  if (solution.GetExportLvcPath().empty()) return name;
  return solution.GetFullPathOf("scene\\" + name);
}

// One run: LoadExcretionMap removes what the file marks as outdated and fills the map with the
// sources already handled, ExcreteObjects creates objects for the remaining ones under a new
// group, and SaveExcretionMap writes old and new entries together. The load has to come first,
// since the map decides which sources are skipped. Without a level or a solution file nothing is
// changed.
void SceneLayoutWindow::ApplyLayout(const wxString& tag, const wxString& templateName) {
  CLevelManager* level = CLevelManager::GetSingleton();
  const CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* file = solution ? solution->GetSolutionFile() : nullptr;
  if (level == nullptr || file == nullptr) return;
  std::printf("Process Apply %s & %s in the Whole Scene. Please wait...\n", tag.utf8_str().data(),
              templateName.utf8_str().data());
  std::fflush(stdout);
  const wxString path = GetExcretionMapPath(*level, *file);
  ObjectExcretionMap map;
  // The result is not needed: on a level's first run there is no file, the map stays empty and
  // every object with tagged nodes is a new source.
  LoadExcretionMap(level, path, map);

  CLevelObject* root = level->CreateRoot();
  CLevelObject* group = level->CreateObject(root);
  group->SetObjectName(tag + "Group", false, false);
  {
    // Ids past the user's range are reported once for the whole scene.
    CLevelManager::CIdRun idRun(*level);
    ExcreteObjects(level, group, root, tag, templateName, map);
  }
  // A group that received no object is taken out again. Otherwise the tree gets its items here,
  // once the group has all its children.
  if (group->GetChildren().empty()) {
    level->DeleteObject(group);
  } else if (ObjectsExplorerTree* tree = level->GetObjectsExplorer()) {
    tree->AddObjectItems(group, tree->GetRootItem(), wxString(), wxString());
  }
  // Written even when no node matched, because the load may have dropped groups or sources that
  // must leave the file as well.
  SaveExcretionMap(level, path, map);
  std::printf("Process Apply %s & %s in the Whole Scene Finished\n", tag.utf8_str().data(),
              templateName.utf8_str().data());
  std::fflush(stdout);
}

void SceneLayoutWindow::CollectExcretionSources(const CLevelObject* group, CLevelObject* object,
                                                const std::string& tag, const ObjectExcretionMap& map,
                                                std::vector<SExcretionSource>& out) {
  // The group holds this run's objects: they are never sources.
  if (object == nullptr || object == group) return;
  const int objectId = object->GetId();
  // The map holds ids but no tags, so an object recorded under any group is skipped whatever tag
  // this run uses. The return also ends the walk below that object.
  for (const auto& entry : map)
    if (entry.second.count(objectId) != 0) return;
  orvane::scene::ISceneNode* node = object->GetSceneNode();
  if (object->GetTemplate() != nullptr && node != nullptr) {
    SExcretionSource source{object, {}};
    CollectTaggedNodes(*node, tag, source.nodes);
    if (!source.nodes.empty()) out.push_back(std::move(source));
  }
  for (CLevelObject* child : object->GetChildren()) CollectExcretionSources(group, child, tag, map, out);
}

void SceneLayoutWindow::ExcreteObjects(CLevelManager* level, CLevelObject* group, CLevelObject* object,
                                       const wxString& tag, const wxString& templateName, ObjectExcretionMap& map) {
  if (object == nullptr) return;
  // Creating objects never changes what the walk finds (they go into the
  // group, which it skips), so the walk runs first.
  std::vector<SExcretionSource> sources;
  CollectExcretionSources(group, object, tag.utf8_string(), map, sources);
  // References into a std::map stay valid while other keys are added, so groupEntry and made can
  // be held through the loops.
  std::map<int, std::vector<int>>& groupEntry = map[group->GetId()];
  for (const SExcretionSource& source : sources) {
    std::vector<int>& made = groupEntry[source.source->GetId()];
    made.clear();
    for (orvane::scene::ISceneNode* node : source.nodes) {
      RefreshWorldTransform(*node);
      const orvane::core::vector3df position = node->getAbsolutePosition();
      auto* created = new CLevelObject(tag, templateName);
      // A generated id may already be taken, so ids are drawn until one is free. It is set before
      // RegisterObjectId, which is handed only the object.
      int id = level->GenerateObjectId();
      while (level->GetObjectById(id) != nullptr) id = level->GenerateObjectId();
      created->SetId(id);
      group->AddChild(created);
      level->RegisterObjectId(created);
      created->SetPosition(position, true, true);
      created->LoadMesh(false);
      made.push_back(id);
    }
  }
}

// Fills the map and applies the file's flags to the level. GroupID 40 with flag "U", holding
// object 7 with flag "U" and excretions 41 and 42, gives map[40][7] = {41, 42}. False means that
// no map was read; a faulty entry is only logged and skipped.
bool SceneLayoutWindow::LoadExcretionMap(CLevelManager* level, const wxString& path, ObjectExcretionMap& map) {
  // A folder standing at the map's path holds no map; the XML reader would
  // take its size for an endless file and ask for memory to match.
  const std::string file = SystemFilePath(path);
  if (platform::files::IsDirectory(file)) return false;
  pugi::xml_document document;
  if (!document.load_file(file.c_str(), pugi::parse_default, pugi::encoding_utf8)) return false;
  const pugi::xml_node root = document.child("ObjectExcretionMap");
  if (!root) return false;
  for (const pugi::xml_node& groupNode : root.children()) {
    if (groupNode.type() != pugi::node_element) continue;
    int groupId = 0;
    if (std::string_view(groupNode.name()) != "ObjectExcretion" || !ReadExcretionId(groupNode, "GroupID", groupId)) {
      LogSkippedExcretionEntry(path, wxString("an element <") + groupNode.name() + "> without a valid GroupID");
      continue;
    }
    CLevelObject* groupObject = ExcretionGroupObject(level, groupId);
    // A missing GroupFlag reads as empty text and so counts as not "U". Such a group never enters
    // the map, which leaves its sources free to be collected again in this run.
    if (std::string_view(groupNode.attribute("GroupFlag").value()) != "U") {
      for (const pugi::xml_node& source : groupNode.children())
        if (source.type() == pugi::node_element) RemoveExcretionsOf(level, path, groupObject, source);
      // The group goes after its excretions, because RemoveExcretion compares their parent with
      // it. A GroupID that names no object at all is passed over silently.
      if (groupObject) level->RemoveObjectFromLevel(groupObject);
      else if (level->GetObjectById(groupId)) LogSkippedExcretionEntry(path, wxString::Format("GroupID %d", groupId));
      continue;
    }
    // The entry is kept even when the group object is gone from the level, so its sources still
    // count as handled. A GroupID met twice keeps only the later element's sources.
    std::map<int, std::vector<int>>& sources = map[groupId];
    sources.clear();
    for (const pugi::xml_node& source : groupNode.children()) {
      if (source.type() != pugi::node_element) continue;
      int sourceId = 0;
      if (!ReadExcretionId(source, "ObjectID", sourceId)) {
        LogSkippedExcretionEntry(path, "an object without a valid ObjectID");
        continue;
      }
      // Leaving the object out of the map makes it a possible source again: its old excretions go
      // now, and ExcreteObjects creates new ones if it still has tagged nodes.
      if (std::string_view(source.attribute("ObjectFlag").value()) != "U") {
        RemoveExcretionsOf(level, path, groupObject, source);
        continue;
      }
      std::vector<int>& made = sources[sourceId];
      made.clear();
      for (const pugi::xml_node& excretion : source.children()) {
        if (excretion.type() != pugi::node_element) continue;
        int id = 0;
        if (ReadExcretionId(excretion, "ExcretionID", id))
          made.push_back(id);
        else
          LogSkippedExcretionEntry(path, "an excretion without a valid ExcretionID");
      }
    }
    // No source is left, so the group goes too. The variable sources refers into the erased entry
    // and must not be used after the erase.
    if (sources.empty()) {
      map.erase(groupId);
      if (groupObject) level->RemoveObjectFromLevel(groupObject);
    }
  }
  return true;
}

bool SceneLayoutWindow::SaveExcretionMap(CLevelManager*, const wxString& path, const ObjectExcretionMap& map) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("ObjectExcretionMap");
  for (const auto& [groupId, sources] : map) {
    // Starts as an empty handle and becomes an element at the first source that has ids, so a
    // group without any leaves no element in the file.
    pugi::xml_node groupNode;
    for (const auto& [sourceId, made] : sources) {
      if (made.empty()) continue;
      if (!groupNode) {
        groupNode = root.append_child("ObjectExcretion");
        groupNode.append_attribute("GroupID") = groupId;
        groupNode.append_attribute("GroupFlag") = "U";
      }
      pugi::xml_node source = groupNode.append_child("Object");
      source.append_attribute("ObjectID") = sourceId;
      source.append_attribute("ObjectFlag") = "U";
      for (int id : made) source.append_child("Excretion").append_attribute("ExcretionID") = id;
    }
  }
  // The whole text is built in memory first, so the file is only touched once the document is
  // complete.
  std::ostringstream text;
  document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
  const std::string bytes = text.str();
  const std::string file = SystemFilePath(path);
  // A path without a slash has no folder to create, and a slash at position 0 means the root
  // folder. A folder that cannot be created shows up as a failure of ReplaceFile below.
  const size_t slash = file.rfind('/');
  if (slash != std::string::npos && slash > 0 && !platform::files::IsDirectory(file.substr(0, slash)))
    platform::files::MakeDirectories(file.substr(0, slash));
  if (!platform::files::ReplaceFile(file, bytes.data(), bytes.size())) {
    EditorLogError("The object excretion map " + path + " could not be written (" +
                   wxString::FromUTF8(platform::files::GetErrorText(platform::files::GetLastErrorCode())) +
                   "); the next Apply will not know the objects made now.");
    return false;
  }
  return true;
}
