// The layout tools of the main window's Tools menu on a display: the model
// layout window turning a layout model's markers into level objects, the
// scene layout window with its template list and messages, and the removal
// of an object from the level as the layout tools do it.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LightBuilder/BakeMaterialData.h"
#include "LightBuilder/CustomSceneNodeUD.h"
#include "LightBuilder/LightBuilder.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/ModelLayoutWindow.h"
#include "MainWindow/SceneLayoutWindow.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "ScriptEditor/ScriptExplorerTree.h"
#include "ScriptEditor/ScriptWindow.h"
#include "bdaeWriter.h"
#include "commonExtend/LODMeshSceneNodeBuilder.h"
#include "mainWindowFixture.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CMaterial.h"
#include "renderDeviceWindow.h"
#include "wxGuiTest.h"

namespace layouttools_gui_test {

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;
using orvane::core::quaternion;
using orvane::core::vector3df;

// Writes small models into a temporary folder, lets the layout tools work on them through menu
// commands and button presses, and compares the resulting level objects with the marker table.
// LayoutModel turns that table into a file, Start saves it with the meshes its markers name, and
// Analyzed feeds it to the model layout window. Start comes first in each test, because it brings
// up the main window, sets the working directory and registers the templates. The scene layout and
// removal tests share this setup but place their own objects with AddObject. Controls are found by
// type and label in the window tree, so a renamed button breaks the lookup.
struct SMarker {
  // Different for each marker, while names may repeat: "dock_a1" and "dock_a2" are both named
  // "DockPoint_A".
  const char* id;
  const char* name;
  vector3df position;
  quaternion rotation;  // as stored in the file: x, y, z, w
};

// The layout model: "layout" holding the markers below, side by side. The
// four kept markers' rotations take the four branches of the matrix to
// quaternion conversion: the identity (positive trace), then half turns
// about X, Y and Z (the largest diagonal element first, second, third).
const SMarker kMarkers[] = {
    {"crate_large", "StaticObject_Crate_Large", {1, 2, 3}, {0, 0, 0, 1}},
    {"pivotal", "StaticObject_PIVOTAL", {4, 5, 6}, {1, 0, 0, 0}},
    {"barrel_pivot", "StaticObject_Barrel_PIVOT", {0, 0, 0}, {0, 0, 0, 1}},
    {"crate", "staticobject_crate", {7, 8, 9}, {0, 1, 0, 0}},
    {"dock_a1", "DockPoint_A", {10, 0, 0}, {0, 0, 1, 0}},
    {"dock_a2", "DockPoint_A", {20, 0, 0}, {0, 0, 0, 1}},
    {"other", "Other_Thing", {0, 0, 0}, {0, 0, 0, 1}},
};

std::string LayoutModel() {
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "scene", 1);
  doc.node(top, "layout", "layout");
  const uint32_t count = sizeof kMarkers / sizeof kMarkers[0];
  // Reserves the child nodes as one block. Marker i is then written at i times the node size, so
  // the count has to be known before the first is filled.
  const bdae::Place first = doc.children(top, count);
  for (uint32_t i = 0; i < count; ++i) {
    const bdae::Place at = first.at(i * format::kNodeSize);
    doc.node(at, kMarkers[i].id, kMarkers[i].name);
    bdae::NodeTransform transform;
    transform.position[0] = kMarkers[i].position.X;
    transform.position[1] = kMarkers[i].position.Y;
    transform.position[2] = kMarkers[i].position.Z;
    transform.rotation[0] = kMarkers[i].rotation.X;
    transform.rotation[1] = kMarkers[i].rotation.Y;
    transform.rotation[2] = kMarkers[i].rotation.Z;
    transform.rotation[3] = kMarkers[i].rotation.W;
    bdae::SetNodeTransform(doc, at, transform);
  }
  // Refers by id to the visual scene written above as "scene"; the two spellings have to agree.
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// A model with one node "ship" holding two tagged nodes; with a hull, the
// ship also holds the geometry "hull" of two buffers bound to the materials
// "paint" and "deck" of the bake effect "MTL_BEAST_CLASSIC".
std::string ShipModel(bool hull = false) {
  bdae::DocumentWriter doc;
  if (hull) {
    bdae::EffectDescription effect;
    // The parameter type follows from the name: one containing "Sampler", in this exact spelling,
    // becomes a 2D sampler and the others become floats.
    for (const char* name : SBeastClassicMaterialWrapper::kNames) {
      bdae::NewParamDescription parameter;
      parameter.name = name;
      parameter.type = std::string(name).find("Sampler") != std::string::npos ? bdae::kSampler2D : bdae::kFloat;
      effect.newParams.push_back(parameter);
    }
    bdae::PassDescription pass;
    pass.vertex.source = "DefaultVS.glsl";
    pass.fragment.source = "DefaultFS.glsl";
    effect.techniques = {{"Lightmapped", {pass}, 0}};
    bdae::Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), kBeastClassicRenderer, effect);
    const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
    const char* names[] = {"paint", "deck"};
    // Each material names its effect as "#" followed by the id under which the effect was written
    // above, so both places use the same constant.
    for (uint32_t m = 0; m < 2; ++m)
      bdae::Material(doc, materials.at(m * format::kMaterialSize), names[m], 0, {}, 255, "",
                     std::string("#") + kBeastClassicRenderer);
    doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "hull", "hull",
                 bdae::TwoBufferQuadMeshChunk(doc));
  }
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "scene", 1);
  doc.node(top, "ship", "ship");
  // Without the hull the ship holds no geometry at all, which suits the tests that only need
  // nodes. With it, the two bound materials serve the two buffers in order, 0 for "paint" and 1
  // for "deck".
  if (hull)
    doc.instance(doc.instances(top, 1), bdae::kGeometry,
                 bdae::GeometryInstance(doc, "#hull", {bdae::BoundMaterial(0), bdae::BoundMaterial(1)}));
  const bdae::Place tags = doc.children(top, 2);
  doc.node(tags, "tag_a", "tag_a");
  doc.node(tags.at(format::kNodeSize), "tag_b", "tag_b");
  bdae::NodeTransform side;
  // Moves "tag_b" 3 along X and leaves "tag_a" where it is, so the objects placed at the two tags
  // can be told apart by position.
  side.position[0] = 3;
  bdae::SetNodeTransform(doc, tags.at(format::kNodeSize), side);
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// Searches depth first: a child is tested before its own descendants, and the first hit wins.
// Without a predicate any control of the type, or of a type derived from it, is accepted. The
// result is null when nothing fits.
template <typename T>
T* FindControl(wxWindow* parent, const std::function<bool(T*)>& match = nullptr) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child); found != nullptr && (!match || match(found))) return found;
    if (T* deeper = FindControl<T>(child, match)) return deeper;
  }
  return nullptr;
}

// The label has to match exactly. A missing button gives null, which Press reports as a failure.
wxButton* ButtonOf(wxWindow* window, const char* label) {
  return FindControl<wxButton>(window, [label](wxButton* button) { return button->GetLabel() == label; });
}

// A button pressed the way its click reaches the window.
void Press(wxButton* button) {
  // The assertion leaves only this helper, so the calling test goes on after a missing button.
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  // The handler runs inside this call, so its effects can be checked as soon as Press returns.
  button->ProcessWindowEvent(click);
}

struct SLayoutEngineDevice : lanthorn::test::SStagedEngineDevice {
  SLayoutEngineDevice() : SStagedEngineDevice("lanthorn-layout-tools") {}
};

// The device is the first base, so it exists before the window fixture is built and outlives it.
class LayoutToolsGui : private SLayoutEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  // The window with its viewports, the layout model and the templates
  // "StaticObject" (batched by prefix) and "DockPoint" (light baking), both
  // with a mesh file property.
  bool Start(bool withSolution = false) {
    if (!ShowWindowWithViewports()) return false;
    // Opening a solution empties the library: first.
    if (withSolution) OpenEmptySolution();
    // The markers' meshes are named without a folder: found in the working
    // directory (the fixture returns to its own afterwards).
    std::filesystem::current_path(mDir.path());
    mModelFile = (mDir.path() / "layout.bdae").string();
    EXPECT_TRUE(bdae::WriteFile(mModelFile, LayoutModel()));
    // These names are the marker names after the first underscore plus ".bdae":
    // "StaticObject_Crate_Large" asks for "Crate_Large.bdae". No "crate.bdae" is written, since
    // the marker "staticobject_crate" ends up without a template.
    for (const char* mesh : {"Crate_Large.bdae", "PIVOTAL.bdae"})
      EXPECT_TRUE(bdae::WriteFile((mDir.path() / mesh).string(), ShipModel()));
    // The docks' model has a hull of bake materials.
    EXPECT_TRUE(bdae::WriteFile((mDir.path() / "A.bdae").string(), ShipModel(true)));
    // Registered with an empty mesh. The layout gives each placed object's template the mesh named
    // by its marker.
    AddMeshTemplate("StaticObject", "", "");
    AddMeshTemplate("DockPoint", "BEAST_OBJECT", "");
    return true;
  }
  // Returns the template so that callers can add further properties, as the removal tests do with
  // their script property.
  CGameObjectTemplate* AddMeshTemplate(const char* name, const char* flags, const std::string& mesh) {
    CGameObjectTemplate* tmpl = AddTemplate(name, flags, lanthorn::test::PARTS_TRANSFORM);
    tmpl->AddProperty(Make("Mesh", "string", mesh.c_str(), "SYNC_MESHFILE"));
    return tmpl;
  }
  // An object of the template under the root, its mesh loaded, shown in the
  // level object tree.
  CLevelObject* AddObject(const char* templateName) {
    CLevelObject* object = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate(templateName));
    object->LoadMesh(false);
    ObjectsExplorerTree* tree = mLevel.GetObjectsExplorer();
    // The tests find, select and delete objects through the tree, so an object made here gets its
    // items at once. An object made by a bare CreateObject call does not pass through this step.
    if (tree) tree->AddObjectItems(object, tree->GetRootItem(), wxString(), wxString());
    return object;
  }

  // Sends the menu command and then looks among the main window's direct children. If several
  // tools of the type are open, the last child wins. Null means the command opened none, which one
  // of the scene layout tests expects.
  template <typename T>
  T* OpenTool(int menuId) {
    wxCommandEvent choose(wxEVT_MENU, menuId);
    choose.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(choose);
    T* found = nullptr;
    for (wxWindow* child : mWindow->GetChildren())
      if (auto* tool = dynamic_cast<T*>(child)) found = tool;
    return found;
  }

  // The model layout window on the layout model, analysed through a click
  // on "Analyze".
  ModelLayoutWindow* Analyzed() {
    auto* tool = OpenTool<ModelLayoutWindow>(6055);
    if (tool == nullptr) {
      ADD_FAILURE() << "no model layout window";
      return nullptr;
    }
    // The click below is aimed at a place in the window, so the window has to be on screen first.
    EXPECT_TRUE(PumpUntil([tool] { return tool->IsShownOnScreen(); }));
    FindControl<wxFilePickerCtrl>(tool)->SetPath(wxString::FromUTF8(mModelFile));
    wxButton* analyze = ButtonOf(tool, "Analyze");
    ClickWindowAt(analyze, wxPoint(analyze->GetSize().x / 2, analyze->GetSize().y / 2));
    // The click is handled while events are pumped, so the groups are waited for. If they never
    // come the expectation fails, but the tool is still returned.
    EXPECT_TRUE(PumpUntil([tool] { return !tool->GetGroups().empty(); }));
    return tool;
  }

  // The object's mesh and LOD nodes with a bake material, and those with
  // lightmap-resolution measurements.
  static std::vector<orvane::scene::ISceneNode*> MeshNodesOf(CLevelObject* object, bool measured) {
    // Walks the same nodes in the same order for both questions, mesh nodes first and LOD nodes
    // after them. The two result lists can therefore be compared directly, and they are equal only
    // if the same nodes carry both kinds of data.
    std::vector<orvane::scene::ISceneNode*> found;
    if (!object->GetSceneNode()) return found;
    std::vector<orvane::scene::ISceneNodePtr> nodes;
    object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_MESH, nodes);
    object->GetSceneNode()->collectNodesOfType(orvane::scene::ESNT_LOD_MESH, nodes);
    for (const orvane::scene::ISceneNodePtr& node : nodes) {
      bool bake = false;
      // One buffer with bake data is enough to count the node. A node without a mesh is left out
      // of the bake list.
      if (orvane::scene::IMesh* mesh = orvane::scene::getNodeMesh(node.get()))
        for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
          bake = bake || vrel::SMaterialUserData::Of(mesh->getMaterial(b).get()) != nullptr;
      // The measured list does not look at the bake flag, so a measurement on a node without bake
      // material would show up as a difference between the lists.
      if (measured ? SCustomSceneNodeUD::Of(node.get()) != nullptr : bake) found.push_back(node.get());
    }
    return found;
  }
  static std::vector<orvane::scene::ISceneNode*> BakeMeshNodes(CLevelObject* object) {
    return MeshNodesOf(object, false);
  }
  static std::vector<orvane::scene::ISceneNode*> MeasuredNodes(CLevelObject* object) {
    return MeshNodesOf(object, true);
  }

  // Looks only at the root's direct children. Each press of "Layout" adds one such group, so the
  // size of the list counts the presses.
  std::vector<CLevelObject*> LayoutGroups() const {
    std::vector<CLevelObject*> groups;
    for (CLevelObject* child : mLevel.GetRoot()->GetChildren())
      if (child->GetObjectName() == "Layout") groups.push_back(child);
    return groups;
  }

  // Filled by Start. Besides feeding the analysis it is the mesh of the "Model" template, so Apply
  // has level objects to match with the analysed file.
  std::string mModelFile;
};

class ModelLayoutWindowGui : public LayoutToolsGui {};

TEST_F(ModelLayoutWindowGui, AnalyzeFilesTheMarkersOfThePlacerPrefixesByTemplateAndName) {
  if (!Start()) return;
  ModelLayoutWindow* tool = Analyzed();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetTitle(), "Model Layout");
  EXPECT_EQ(tool->GetModelPath().utf8_string(), mModelFile);

  // Byte order of (prefix, marker): "DockPoint" < "StaticObject" <
  // "staticobject". The PIVOT marker is ignored, "PIVOTAL" is not;
  // "staticobject_crate" keeps its own spelling; the name splits at its
  // first underscore.
  std::vector<std::pair<std::string, size_t>> groups;
  // The key is the pair of prefix and name, joined here with "|" only to make the comparison
  // readable.
  for (const auto& [key, group] : tool->GetGroups()) {
    groups.emplace_back(key.first + "|" + key.second, group->nodes.size());
    EXPECT_TRUE(group->visible);
  }
  // Seven markers give four groups with five nodes: the PIVOT marker and "Other_Thing" drop out,
  // and the two "DockPoint_A" nodes share one group.
  EXPECT_EQ(groups, (std::vector<std::pair<std::string, size_t>>{{"DockPoint|A", 2},
                                                                 {"StaticObject|Crate_Large", 1},
                                                                 {"StaticObject|PIVOTAL", 1},
                                                                 {"staticobject|crate", 1}}));

  // One row per prefix reading "<composed>", one check box per node.
  wxPropertyGrid* grid = FindControl<wxPropertyGrid>(tool);
  ASSERT_NE(grid, nullptr);
  std::vector<std::string> rows;
  wxPGProperty* top = grid->GetRoot();
  // Flattens the grid into lines, a prefix as it stands and its check boxes indented by two
  // spaces, so one comparison covers order, nesting and values.
  for (unsigned i = 0; i < top->GetChildCount(); ++i) {
    const wxPGProperty* prefix = top->Item(i);
    rows.push_back(prefix->GetLabel().utf8_string());
    for (unsigned j = 0; j < prefix->GetChildCount(); ++j)
      rows.push_back("  " + prefix->Item(j)->GetLabel().utf8_string() + "=" +
                     prefix->Item(j)->GetValueAsString().utf8_string());
  }
  // The grid does not follow the byte order of the groups: "DockPoint" comes last here though its
  // group is first. The group "A" holds two nodes and so gives two rows.
  EXPECT_EQ(rows, (std::vector<std::string>{"StaticObject", "  Crate_Large=True", "  PIVOTAL=True", "staticobject",
                                            "  crate=True", "DockPoint", "  A=True", "  A=True"}));
  SaveScreenshot(tool, "ModelLayoutWindowGui.png");
}

TEST_F(ModelLayoutWindowGui, LayoutCreatesTheTickedMarkersAtTheirWorldTransforms) {
  if (!Start()) return;
  ModelLayoutWindow* tool = Analyzed();
  ASSERT_NE(tool, nullptr);
  Press(ButtonOf(tool, "Layout"));

  const std::vector<CLevelObject*> groups = LayoutGroups();
  ASSERT_EQ(groups.size(), 1u);
  // What one placed object should look like. A lower-case "staticobject" matches no template, so
  // its object has an empty template name, no template and no batching.
  struct Expected {
    const char* name;
    const char* templateName;
    vector3df position;
    quaternion rotation;
    bool batched;
    bool hasTemplate;
  };
  // Map order; the rotations conjugated by the conversion.
  const Expected expected[] = {
      {"A", "DockPoint", {10, 0, 0}, {0, 0, -1, 0}, false, true},
      {"A", "DockPoint", {20, 0, 0}, {0, 0, 0, 1}, false, true},
      {"Crate_Large", "StaticObject", {1, 2, 3}, {0, 0, 0, 1}, true, true},
      {"PIVOTAL", "StaticObject", {4, 5, 6}, {-1, 0, 0, 0}, true, true},
      {"crate", "", {7, 8, 9}, {0, -1, 0, 0}, false, false},
  };
  // Has to be fatal, because the loop below steps through the expected table without checking its
  // end.
  ASSERT_EQ(groups[0]->GetChildren().size(), std::size(expected));
  size_t i = 0;
  std::vector<int> dockIds;
  for (CLevelObject* object : groups[0]->GetChildren()) {
    const Expected& e = expected[i++];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(object->GetObjectName(), e.name);
    EXPECT_EQ(object->GetTemplateName(), e.templateName);
    EXPECT_EQ(object->GetPosition(), e.position);
    // Kept in the template as angles and read back when the mesh loads:
    // equal up to float rounding.
    const quaternion rotation = object->GetRotation();
    // Compared component by component, so the sign counts as well, although a quaternion and its
    // negative describe the same rotation. Conjugation negates X, Y and Z: the stored {1, 0, 0, 0}
    // is expected as {-1, 0, 0, 0}.
    EXPECT_NEAR(rotation.X, e.rotation.X, 1e-5f);
    EXPECT_NEAR(rotation.Y, e.rotation.Y, 1e-5f);
    EXPECT_NEAR(rotation.Z, e.rotation.Z, 1e-5f);
    EXPECT_NEAR(rotation.W, e.rotation.W, 1e-5f);
    EXPECT_EQ(object->IsBatched(), e.batched);
    // The object has to be registered in the level under its own id, not merely hang below the
    // group.
    EXPECT_EQ(mLevel.GetObjectById(object->GetId()), object);
    ASSERT_EQ(object->GetTemplate() != nullptr, e.hasTemplate);
    if (e.hasTemplate) {
      wxString mesh;
      EXPECT_TRUE(object->GetTemplate()->GetSyncMeshFile(mesh));
      EXPECT_EQ(mesh, wxString(e.name) + ".bdae");
    }
    // One side is made a string so that the text is compared and not two pointers.
    if (e.templateName == std::string("DockPoint")) {
      dockIds.push_back(object->GetId());
      // Each of the dock's bake mesh nodes carries its lightmap resolution.
      EXPECT_FALSE(BakeMeshNodes(object).empty());
      // The check above rules out empty lists, which would be equal without any node having been
      // measured.
      EXPECT_EQ(MeasuredNodes(object), BakeMeshNodes(object));
    }
  }
  // The light-baking template's objects reach the light builder: each
  // buffer of a placed dock has a bake material of its own.
  std::vector<orvane::video::CMaterial*> bakeMaterials;
  // The list of materials spans both docks, so a material shared between the two is caught as well
  // as one shared inside a dock.
  for (int id : dockIds) {
    SCOPED_TRACE(id);
    CLevelObject* dock = mLevel.GetObjectById(id);
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(dock->GetSceneNode(), nullptr);
    std::vector<orvane::scene::IMeshPtr> meshes;
    comext::collectMeshes(dock->GetSceneNode(), meshes);
    // Counts over all meshes of the dock, while the buffer index starts again at 0 for each mesh.
    size_t buffers = 0;
    for (const orvane::scene::IMeshPtr& mesh : meshes)
      for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i, ++buffers) {
        const orvane::video::CMaterialPtr material = mesh->getMaterial(i);
        ASSERT_TRUE(material);
        // The name comes from the buffer's index within its mesh, "mb_0" and "mb_1". Both docks
        // use the same names, so only the pointers can show that the materials are separate.
        EXPECT_EQ(std::string(material->getName()), "mb_" + std::to_string(i));
        EXPECT_NE(vrel::SMaterialUserData::Of(material.get()), nullptr);
        // Looked up before it is added, so a count of 0 means this material has not been met
        // before.
        EXPECT_EQ(std::count(bakeMaterials.begin(), bakeMaterials.end(), material.get()), 0);
        bakeMaterials.push_back(material.get());
      }
    // The hull has two buffers. The total also proves that the inner checks really ran.
    EXPECT_EQ(buffers, 2u);
  }
  // The group is shown in the level object tree.
  ObjectsExplorerTree* tree = mLevel.GetObjectsExplorer();
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->FindItemByObject(tree->GetRootItem(), groups[0]).IsOk());
  SaveScreenshot(mWindow, "ModelLayoutPlacementGui.png");
}

TEST_F(ModelLayoutWindowGui, AnUntickedGroupCreatesNothing) {
  if (!Start()) return;
  ModelLayoutWindow* tool = Analyzed();
  ASSERT_NE(tool, nullptr);
  // Both check boxes of "A" are bound to the one group flag: either unticks it.
  wxPropertyGrid* grid = FindControl<wxPropertyGrid>(tool);
  wxPGProperty* dock = grid->GetPropertyByName("DockPoint");
  ASSERT_NE(dock, nullptr);
  ASSERT_EQ(dock->GetChildCount(), 2u);
  // Changes the value as an editor would, which also sends the change event; the window learns of
  // the unticked box through it. Setting the value silently would not notify it.
  grid->ChangePropertyValue(dock->Item(1), false);
  // "DockPoint" sorts before the other prefixes, so the first group is the one just unticked.
  EXPECT_FALSE(tool->GetGroups().begin()->second->visible);
  Press(ButtonOf(tool, "Layout"));
  std::vector<std::string> names;
  for (CLevelObject* object : LayoutGroups().at(0)->GetChildren()) names.push_back(object->GetObjectName().utf8_string());
  EXPECT_EQ(names, (std::vector<std::string>{"Crate_Large", "PIVOTAL", "crate"}));
  // Only the docks' model has bake materials, so without docks no object may carry lightmap
  // measurements.
  for (CLevelObject* object : LayoutGroups().at(0)->GetChildren()) EXPECT_TRUE(MeasuredNodes(object).empty());
}

TEST_F(ModelLayoutWindowGui, LayoutBeforeAnyAnalysisGivesAnEmptyGroupEachPress) {
  if (!Start()) return;
  auto* tool = OpenTool<ModelLayoutWindow>(6055);
  ASSERT_NE(tool, nullptr);
  Press(ButtonOf(tool, "Layout"));
  Press(ButtonOf(tool, "Layout"));
  const std::vector<CLevelObject*> groups = LayoutGroups();
  // A second press does not reuse the first group, even though that one is empty.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_TRUE(groups[0]->GetChildren().empty());
  EXPECT_TRUE(groups[1]->GetChildren().empty());
  EXPECT_NE(groups[0]->GetId(), groups[1]->GetId());
  // Apply without an analysis does nothing either.
  const size_t objects = mLevel.GetObjects().size();
  // The count is taken after both layouts, so the two empty groups are already part of it.
  Press(ButtonOf(tool, "Apply"));
  EXPECT_EQ(mLevel.GetObjects().size(), objects);
}

TEST_F(ModelLayoutWindowGui, AddNodeIgnoresNamesWithoutUnderscoreAndFilesLongOnes) {
  if (!Start()) return;
  auto* tool = OpenTool<ModelLayoutWindow>(6055);
  ASSERT_NE(tool, nullptr);
  // Long enough to show a name that was cut off; the last check compares it at full length.
  const std::string longMarker(987, 'x');
  struct Case {
    std::string name;
    bool filed;
  };
  // Only the long name is filed. The first two have no underscore, "StaticObject_" has nothing
  // behind it, and "_PIVOT" and "A_pivot" are dropped as well.
  const Case cases[] = {
      {"StaticObject", false},
      {"PIVOT", false},
      {"_PIVOT", false},
      {"StaticObject_" + longMarker, true},
      {"A_pivot", false},
      {"StaticObject_", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    // Empties the groups first, so that each count of 0 or 1 belongs to the current name alone.
    tool->ClearGroups();
    orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, nullptr));
    node->setName(c.name.c_str());
    tool->AddNode(node.get());
    EXPECT_EQ(tool->GetGroups().size(), c.filed ? 1u : 0u);
  }
  tool->ClearGroups();
  orvane::scene::ISceneNodePtr node(new orvane::scene::CEmptySceneNode(-1, nullptr));
  node->setName(("StaticObject_" + longMarker).c_str());
  tool->AddNode(node.get());
  EXPECT_EQ(tool->GetGroups().begin()->first.second, longMarker);
}

TEST_F(ModelLayoutWindowGui, ApplyRemovesTheModelsObjectOnlyWhenItIsTheOnlyOne) {
  if (!Start()) return;
  // The template's mesh is the very file that is analysed, which is how Apply connects level
  // objects with the model.
  AddMeshTemplate("Model", "", mModelFile);
  CLevelObject* first = AddObject("Model");
  CLevelObject* second = AddObject("Model");
  ASSERT_NE(first->GetSceneNode(), nullptr);
  // Kept as numbers because the objects are removed later on; from then on only a lookup by id is
  // possible.
  const int firstId = first->GetId(), secondId = second->GetId();
  ModelLayoutWindow* tool = Analyzed();
  ASSERT_NE(tool, nullptr);

  // With two objects of the model in the level, Apply leaves both in place.
  Press(ButtonOf(tool, "Apply"));
  EXPECT_EQ(mLevel.GetObjectById(firstId), first);
  EXPECT_EQ(mLevel.GetObjectById(secondId), second);

  ObjectsExplorerTree* tree = mLevel.GetObjectsExplorer();
  tree->SelectItem(tree->FindItemByObject(tree->GetRootItem(), second));
  tree->DeleteSelection();
  // Makes sure that exactly one object of the model is left before the second Apply, which then
  // removes it from the level and from the tree.
  ASSERT_EQ(mLevel.GetObjectById(secondId), nullptr);
  Press(ButtonOf(tool, "Apply"));
  EXPECT_EQ(mLevel.GetObjectById(firstId), nullptr);
  EXPECT_FALSE(tree->FindItemById(tree->GetRootItem(), firstId).IsOk());
}

class SceneLayoutWindowGui : public LayoutToolsGui {};

TEST_F(SceneLayoutWindowGui, WithoutASolutionTheMenuShowsWorkInProgress) {
  // Set up before the command is sent, so the message box is recorded and answered instead of
  // waiting for a user.
  lanthorn::test::ScriptedDialogs dialogs;
  if (!Start()) return;
  EXPECT_EQ(OpenTool<SceneLayoutWindow>(6054), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "V.R.E.L");
  EXPECT_EQ(dialogs.boxes[0].text, "Work in progress");
}

TEST_F(SceneLayoutWindowGui, ListsTheTemplatesAndAsksForTagAndTemplate) {
  lanthorn::test::ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::Ok;
  if (!Start(true)) return;
  // Added out of alphabetical order on purpose of the check below: "Zeppelin" comes before "Buoy"
  // here, but the list has to show them sorted behind an empty first entry.
  AddMeshTemplate("Zeppelin", "", "");
  AddMeshTemplate("Buoy", "", "");
  auto* tool = OpenTool<SceneLayoutWindow>(6054);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetTitle(), "Scene Layout");
  wxComboBox* templates = FindControl<wxComboBox>(tool);
  ASSERT_NE(templates, nullptr);
  std::vector<std::string> entries;
  for (unsigned i = 0; i < templates->GetCount(); ++i) entries.push_back(templates->GetString(i).utf8_string());
  EXPECT_EQ(entries, (std::vector<std::string>{"", "Buoy", "DockPoint", "StaticObject", "Zeppelin"}));
  EXPECT_EQ(templates->GetSelection(), 0);
  templates->SetSelection(1);
  SaveScreenshot(tool, "SceneLayoutWindowGui.png");

  // A combo box may hold a text control of its own, which the search could meet first. Leaving out
  // children of the combo box yields the tag field.
  wxTextCtrl* tag = FindControl<wxTextCtrl>(tool, [templates](wxTextCtrl* text) { return text->GetParent() != templates; });
  ASSERT_NE(tag, nullptr);
  struct Case {
    const char* tag;
    int selection;
    const char* message;
  };
  // An empty tag is reported even though a template is chosen. For the template, both the empty
  // entry at index 0 and no selection at all count as not chosen.
  const Case cases[] = {
      {"", 1, "Input Node Tag. Please"},
      {"tag_", 0, "Select a Object Template. First"},
      {"tag_", wxNOT_FOUND, "Select a Object Template. First"},
  };
  const size_t objects = mLevel.GetObjects().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared for every case, so that exactly one message has to come from this press.
    dialogs.boxes.clear();
    tag->SetValue(c.tag);
    templates->SetSelection(c.selection);
    Press(ButtonOf(tool, "Apply"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, c.message);
    EXPECT_EQ(mLevel.GetObjects().size(), objects);
  }
}

TEST_F(SceneLayoutWindowGui, ApplyShowsTheNewGroupInTheObjectTree) {
  lanthorn::test::ScriptedDialogs dialogs;
  if (!Start(true)) return;
  const std::string ship = (mDir.path() / "ship.bdae").string();
  ASSERT_TRUE(bdae::WriteFile(ship, ShipModel()));
  AddMeshTemplate("Ship", "", ship);
  // The level's file name gives the report its name: "dock.lv" leads to "dock_Excretion.xml" at
  // the end of this test.
  mLevel.SetLevelPath(wxString::FromUTF8((mDir.path() / "dock.lv").string()));
  CLevelObject* source = AddObject("Ship");
  ASSERT_NE(source->GetSceneNode(), nullptr);
  auto* tool = OpenTool<SceneLayoutWindow>(6054);
  ASSERT_NE(tool, nullptr);
  wxComboBox* templates = FindControl<wxComboBox>(tool);
  FindControl<wxTextCtrl>(tool, [templates](wxTextCtrl* text) { return text->GetParent() != templates; })
      ->SetValue("tag_");
  // Chosen by name, since its index shifts with the templates in the sorted list.
  templates->SetSelection(templates->FindString("StaticObject"));
  Press(ButtonOf(tool, "Apply"));
  EXPECT_TRUE(dialogs.boxes.empty());
  // New children are appended, so the last child of the root is the group and not the source
  // object.
  CLevelObject* group = mLevel.GetRoot()->GetChildren().back();
  // The group is named after the tag as typed plus "Group", hence "tag_" gives "tag_Group".
  EXPECT_EQ(group->GetObjectName(), "tag_Group");
  ASSERT_EQ(group->GetChildren().size(), 2u);
  // The last child stands at "tag_b", which ShipModel moved 3 along X.
  EXPECT_EQ(group->GetChildren().back()->GetPosition(), vector3df(3, 0, 0));
  ObjectsExplorerTree* tree = mLevel.GetObjectsExplorer();
  EXPECT_TRUE(tree->FindItemByObject(tree->GetRootItem(), group).IsOk());
  // A relative path: the file is looked for in the working directory, which Start set to the
  // temporary folder.
  EXPECT_TRUE(std::filesystem::exists("dock_Excretion.xml"));
}

class ObjectRemovalGui : public LayoutToolsGui {};

TEST_F(ObjectRemovalGui, RemovalLeavesTheTreeUnfilteredWithNothingSelectedAndTheScriptWindowEmpty) {
  if (!Start()) return;
  AddMeshTemplate("Model", "", mModelFile)->AddProperty(Make("Events", "script", "", ""));
  CLevelObject* kept = AddObject("Model");
  CLevelObject* doomed = AddObject("Model");
  const int doomedId = doomed->GetId();
  ObjectsExplorerTree* tree = mLevel.GetObjectsExplorer();
  // Both objects get a script function, so that the removed object's absence from the script
  // explorer is measured against one that is still listed.
  for (CLevelObject* object : {kept, doomed})
    object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT)->AsScript()->AddFunction("OnHit", "x = 1");
  // From here to the removal the test builds up everything the removal has to undo: a selection,
  // an open script and an active filter.
  mSelection.Select(doomed);
  mWindow->OpenScriptWindow(doomed, doomed->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT));
  ASSERT_NE(mWindow->GetScriptWindow(), nullptr);
  ASSERT_EQ(mWindow->GetScriptWindow()->GetObject(), doomed);
  tree->SetFilter("no such name");
  // Without this check the later expectation of an inactive filter could hold although none was
  // ever set.
  ASSERT_TRUE(tree->IsFilterActive());

  // From here on the removed object is known only by its saved id; its pointer is not used again.
  mLevel.RemoveObjectFromLevel(doomed);
  EXPECT_FALSE(tree->IsFilterActive());
  EXPECT_EQ(mSelection.GetSelectionCount(), 0);
  wxArrayTreeItemIds selected;
  EXPECT_EQ(tree->GetSelections(selected), 0u);
  EXPECT_EQ(mLevel.GetObjectById(doomedId), nullptr);
  EXPECT_FALSE(tree->FindItemById(tree->GetRootItem(), doomedId).IsOk());
  EXPECT_TRUE(tree->FindItemByObject(tree->GetRootItem(), kept).IsOk());
  EXPECT_EQ(mWindow->GetScriptWindow()->GetObject(), nullptr);
  // The script explorer lists the kept object alone.
  ScriptExplorerTree* explorer = mWindow->GetScriptWindow()->GetExplorer();
  EXPECT_FALSE(explorer->FindItemById(explorer->GetRootItem(), doomedId).IsOk());
  EXPECT_TRUE(explorer->FindItemByObject(explorer->GetRootItem(), kept).IsOk());
}

// Removing a group removes its children too: none of them stays in the
// script window's history, where Back would open a freed object.
TEST_F(ObjectRemovalGui, RemovingAGroupDropsItsChildrenFromTheScriptHistory) {
  if (!Start()) return;
  AddMeshTemplate("Model", "", mModelFile)->AddProperty(Make("Events", "script", "", ""));
  CLevelObject* kept = AddObject("Model");
  CLevelObject* group = AddObject("Model");
  // Made directly below the group, so removing the group is the only thing that can take it out of
  // the level.
  CLevelObject* child = mLevel.CreateObject(group, mObjects.FindTemplate("Model"));
  for (CLevelObject* object : {kept, child})
    object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT)->AsScript()->AddFunction("OnHit", "x = 1");
  const auto script = [](CLevelObject* object) { return object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT); };
  mWindow->OpenScriptWindow(child, script(child));
  // Opening a second object moves the first into the back history, which puts the child where the
  // test needs it.
  mWindow->OpenScriptWindow(kept, script(kept));
  CScriptWindow* window = mWindow->GetScriptWindow();
  ASSERT_NE(window, nullptr);
  // Compares pointers without following them, so it may still be called after the child has been
  // freed. Both directions of the history are searched.
  const auto holdsChild = [&] {
    for (const SScriptHistoryEntry& entry : window->GetBackHistory())
      if (entry.object == child) return true;
    for (const SScriptHistoryEntry& entry : window->GetForwardHistory())
      if (entry.object == child) return true;
    return false;
  };
  // Shows that the child was in the history before the removal; otherwise the last check would
  // prove nothing.
  ASSERT_TRUE(holdsChild());

  mLevel.RemoveObjectFromLevel(group);
  EXPECT_FALSE(holdsChild());
}

}  // namespace layouttools_gui_test
