// The model layout window: analysis of a layout model's markers, creation of
// their level objects and removal of the model's own object.
#include "MainWindow/ModelLayoutWindow.h"

#include <cctype>
#include <set>

#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/PropertyGridBinder.h"
#include "LightBuilder/LightBuilder.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "Orvane/CustomColladaFactory.h"
#include "Utils/Utils.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/ISceneNode.h"

namespace {

// An empty prefix matches any text. The casts to unsigned char matter because std::tolower is
// undefined for negative char values, which bytes of UTF-8 names can be.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Depth first, each node before its children, the start node included.
void CollectLayoutMarkers(orvane::scene::ISceneNode& node, const std::set<std::string>& prefixes,
                          std::vector<orvane::scene::ISceneNode*>& out) {
  const std::string name = node.getName() ? node.getName() : "";
  for (const std::string& prefix : prefixes)
    if (StartsWithIgnoringCase(name, prefix)) {
      out.push_back(&node);
      // One match is enough: prefixes differing only in case, such as "a_" and "A_", would
      // otherwise list the node twice.
      break;
    }
  // Children are searched even below a matching node, so nested markers are found too.
  for (orvane::scene::ISceneNode& child : node.getChildren()) CollectLayoutMarkers(child, prefixes, out);
}

}  // namespace

ModelLayoutWindow::ModelLayoutWindow(wxWindow* parent)
    : ModelLayout(parent, wxID_ANY, "Model Layout"), m_pBinder(new CPropertyGridBinder(m_propertyGridPlacers)) {
  m_propertyGridPlacers->Bind(wxEVT_PG_CHANGED, &ModelLayoutWindow::OnGridChanged, this);
}

ModelLayoutWindow::~ModelLayoutWindow() {
  // Must come before the binder is deleted, because ClearGroups still calls it.
  ClearGroups();
  delete m_pBinder;
}

void ModelLayoutWindow::OnGridChanged(wxPropertyGridEvent& event) { m_pBinder->OnPropertyChanged(event); }

void ModelLayoutWindow::ClearGroups() {
  // The grid goes first: its check boxes were bound to the visible flags inside the groups that
  // are deleted next.
  m_pBinder->ClearGrid();
  for (auto& entry : m_groups) delete entry.second;
  m_groups.clear();
}

ModelLayoutWindow::SPlacerGroup* ModelLayoutWindow::GetGroup(const std::string& prefix, const std::string& markerName) {
  // A reference to the map slot: a missing key is inserted as null, and the assignment below then
  // fills the map itself. The map owns the group until ClearGroups deletes it.
  SPlacerGroup*& group = m_groups[{prefix, markerName}];
  if (group == nullptr) group = new SPlacerGroup;
  return group;
}

void ModelLayoutWindow::AddNode(orvane::scene::ISceneNode* node) {
  if (node == nullptr) return;
  const std::string name = node->getName() ? node->getName() : "";
  // A name that is just "PIVOT" passes this test but is dropped below for having no underscore.
  if (name.size() > 5) {
    std::string last = name.substr(name.size() - 5);
    for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (last == "PIVOT") return;
  }
  // The first underscore splits the name, so "StaticObject_wall_01" gives the prefix
  // "StaticObject" and the marker name "wall_01".
  const size_t split = name.find('_');
  if (split == std::string::npos) return;
  const std::string prefix = name.substr(0, split);
  const std::string markerName = name.substr(split + 1);
  // A row needs a label: a marker without a name has nothing to show.
  if (prefix.empty() || markerName.empty()) return;
  m_pBinder->AddGroup(wxString::FromUTF8(prefix));
  SPlacerGroup* group = GetGroup(prefix, markerName);
  // Markers with the same prefix and name share one group and so one flag. Its address stays valid
  // while the map grows, since each group is allocated on its own.
  m_pBinder->AddBool(wxString::FromUTF8(markerName), &group->visible);
  // The counted reference keeps the node alive after OnAnalyzeClick has released the scene root.
  group->nodes.emplace_back(node);
}

void ModelLayoutWindow::OnAnalyzeClick(wxCommandEvent&) {
  const wxString path = m_filePickerModel->GetPath();
  if (path.empty() || m_listBoxPlacerPrefix->GetCount() == 0) return;
  const boost::intrusive_ptr<orvane::collada::CRootSceneNode> root = LoadColladaScene(SystemFilePath(path).c_str());
  if (!root) return;
  // World transforms are brought up to date while the tree is complete; OnLayoutClick reads them
  // from the nodes later.
  root->refreshAbsoluteTransformation(true);
  std::set<std::string> prefixes;
  // The added underscore makes the whole template name match: "Static_" does not accept
  // "StaticObject_wall". The set drops repeated list entries.
  for (unsigned i = 0; i < m_listBoxPlacerPrefix->GetCount(); ++i)
    prefixes.insert(m_listBoxPlacerPrefix->GetString(i).utf8_string() + "_");
  std::vector<orvane::scene::ISceneNode*> markers;
  CollectLayoutMarkers(*root, prefixes, markers);
  // The old groups are dropped only once the new model has loaded, so a failed load leaves grid
  // and groups as they were. The raw marker pointers stay valid here because root still holds the
  // scene.
  ClearGroups();
  for (orvane::scene::ISceneNode* marker : markers) AddNode(marker);
  Refresh(true);
  // Set only after a successful analysis, so OnApplyClick looks for the model whose markers are
  // listed, not for whatever the file picker shows by then.
  m_modelPath = path;
}

void ModelLayoutWindow::OnLayoutClick(wxCommandEvent&) {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  // Ids past the user's range are reported once for the whole layout.
  CLevelManager::CIdRun idRun(*level);
  CLevelObject* root = level->CreateRoot();
  // The group is created before any marker is looked at, so it appears even when no box is ticked.
  CLevelObject* group = level->CreateObject(root);
  group->SetObjectName("Layout", false, false);
  // The map's order decides the order of creation: by prefix, then by marker name, and within a
  // group in scene order.
  for (const auto& [key, placers] : m_groups) {
    if (!placers->visible) continue;
    const wxString prefix = wxString::FromUTF8(key.first);
    const wxString markerName = wxString::FromUTF8(key.second);
    for (const boost::intrusive_ptr<orvane::scene::ISceneNode>& node : placers->nodes) {
      const orvane::core::matrix4& world = node->getAbsoluteTransformation();
      const orvane::core::vector3df position = world.getTranslation();
      const orvane::core::quaternion rotation(world);
      auto* created = new CLevelObject(markerName, prefix);
      const int id = level->GenerateObjectId();
      created->SetId(id);
      // The lookup comes before this object is registered, so a hit means another object holds the
      // id. The new one is then deleted before it joins the group, and the marker is skipped.
      if (level->GetObjectById(id) != nullptr) {
        delete created;
        continue;
      }
      group->AddChild(created);
      level->RegisterObjectId(created);
      // The mesh name has to be in the template before LoadMesh runs below; the marker "wall_01"
      // asks for "wall_01.bdae".
      if (CGameObjectTemplate* tmpl = created->GetTemplate()) tmpl->SetSyncMeshFile(markerName + ".bdae");
      // An object without a template has nothing to record the move in:
      // it is placed all the same.
      const bool record = created->GetTemplate() != nullptr;
      created->SetPosition(position, true, record);
      created->SetRotation(rotation, true, record);
      created->LoadMesh(false);
      if (key.first == "StaticObject") created->SetBatched(true);
      if (created->GetTemplate() != nullptr && created->GetTemplate()->IsBeastObject())
        if (CLightBuilder* lights = CLightBuilder::GetSingleton()) {
          lights->SetupObjectMaterials(created);
          lights->RegisterObject(created);
        }
    }
  }
  // The explorer gets the group once, after the loop, when its children are all in place.
  if (ObjectsExplorerTree* tree = level->GetObjectsExplorer())
    tree->AddObjectItems(group, tree->GetRootItem(), wxString(), wxString());
}

void ModelLayoutWindow::OnApplyClick(wxCommandEvent&) {
  if (m_modelPath.empty()) return;
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  std::vector<CLevelObject*> found;
  // Exactly one match is required: with none or several, it is unclear which object stands for the
  // layout model, and the level stays unchanged.
  if (level->FindObjectsByMeshFile(m_modelPath, found) != 1) return;
  level->RemoveObjectFromLevel(found.front());
  Refresh(true);
}
