// The animation-set and animation-tree pages on a frame of their own, driven
// with toolkit events: the set page's mesh, node tree, clips and preview,
// the preview's camera, the tree page's menus, node placement, sliders,
// property rows, node dialogs, graph checks, export and closing.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "Camera/EditorCamera.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Components/BaseProperty.h"
#include "MainWindow/AnimSetEditor.h"
#include "MainWindow/AnimSetEditorWindow.h"
#include "MainWindow/AnimTreeEditor.h"
#include "MainWindow/AnimTreeWindow.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/CustomSceneManager.h"
#include "animationEditorsModelFixture.h"
#include "childProcess.h"
#include "libraryEditorsFixture.h"
#include "mainWindowFixture.h"
#include "orvane/collada/CSceneNodeAnimatorBlender.h"
#include "orvane/core/orvaneMath.h"
#include "tbx/core/event.h"
#include "wxGuiTest.h"

namespace lanthorn::test::anim_editors {
namespace {

using ViewerNode = CGraphViewerWindow::Node;

std::vector<wxString> ListTexts(const wxListBox* list) {
  std::vector<wxString> texts;
  for (unsigned i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetString(i));
  return texts;
}

// The first node of that name at or below the node, depth first.
const orvane::scene::ISceneNode* FindSceneNode(const orvane::scene::ISceneNode* node, const char* name) {
  if (std::string(node->getName()) == name) return node;
  for (const orvane::scene::ISceneNode& child : node->getChildren())
    if (const orvane::scene::ISceneNode* found = FindSceneNode(&child, name)) return found;
  return nullptr;
}

uint64_t sClock = 0;
uint64_t TestClock() { return sClock; }

class AnimationPagesGui : public WithToolkit<CAnimationModelFixture> {
 protected:
  void SetUp() override {
    if (!CanShowWindows()) GTEST_SKIP() << "no display";
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
          ADD_FAILURE() << "wx assertion " << cond << " " << msg << " at " << file << ":" << line;
        });
    WriteAll(std::filesystem::current_path() / "AnimNodeTemplates.xml", kTemplates);
    m_hero = Write("anims/hero.bdae", ClipsDocument({"walk", "run"}));
    m_monster = Write("anims/monster.bdae", ClipsDocument({"idle", "jump", "wave"}));
    m_mesh = Write("meshes/hero-mesh.bdae", HierarchyDocument());
    m_frame = new wxFrame(nullptr, wxID_ANY, "AnimationPagesGui", wxDefaultPosition, wxSize(1100, 800));
  }
  void TearDown() override {
    MainWindow::SetFrameClock(nullptr);
    // A page owns the bar it lends the frame, as in the library editor.
    if (m_frame != nullptr) m_frame->SetMenuBar(nullptr);
    delete m_frame;
    wxSetDefaultAssertHandler();
  }

  CAnimTreeWindow* TreePage() {
    auto* page = new CAnimTreeWindow(m_frame, wxID_ANY, "Animation Tree Editor");
    m_frame->SetMenuBar(page->GetMenuBar());
    m_frame->Show();
    m_frame->Layout();
    return page;
  }
  void DeletePage(wxWindow* page) {
    m_frame->SetMenuBar(nullptr);
    delete page;
  }
  void Menu(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
  }
  static void Mouse(CGraphViewerWindow* viewer, wxEventType type, const wxPoint& at, bool left) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(left);
    event.SetEventObject(viewer);
    viewer->HandleWindowEvent(event);
  }
  static void Click(CGraphViewerWindow* viewer, const wxPoint& at) {
    Mouse(viewer, wxEVT_LEFT_DOWN, at, true);
    Mouse(viewer, wxEVT_LEFT_UP, at, false);
  }
  static void Drag(CGraphViewerWindow* viewer, const wxPoint& from, const wxPoint& to) {
    Mouse(viewer, wxEVT_LEFT_DOWN, from, true);
    Mouse(viewer, wxEVT_MOTION, (from + to) / 2, true);
    Mouse(viewer, wxEVT_MOTION, to, true);
    Mouse(viewer, wxEVT_LEFT_UP, to, false);
  }
  static void Key(CGraphViewerWindow* viewer, wxEventType type, int code) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetEventObject(viewer);
    viewer->HandleWindowEvent(event);
  }
  // A node of the "New" menu's command placed by a click.
  ViewerNode* Place(CAnimTreeWindow* page, int command, const wxPoint& at) {
    Menu(command);
    const size_t before = page->GetViewer()->GetNodes().size();
    Click(page->GetViewer(), at);
    return page->GetViewer()->GetNodes().size() > before ? page->GetViewer()->GetNodes().back() : nullptr;
  }
  static void Link(CAnimTreeWindow* page, ViewerNode* from, ViewerNode* to, int slot) {
    Drag(page->GetViewer(), from->GetOutputPort(), to->GetInputPort(slot));
  }
  // The labels of a row's children, in order.
  static std::vector<std::string> ChildLabels(wxPGProperty* row) {
    std::vector<std::string> labels;
    for (unsigned i = 0; i < row->GetChildCount(); ++i) labels.push_back(row->Item(i)->GetLabel().utf8_string());
    return labels;
  }
  // A row's edit as the grid reports it.
  static void Edit(wxPropertyGrid* grid, wxPGProperty* row, const wxVariant& value) {
    row->SetValue(value);
    wxPropertyGridEvent changed(wxEVT_PG_CHANGED, grid->GetId());
    changed.SetPropertyGrid(grid);
    changed.SetProperty(row);
    grid->GetEventHandler()->ProcessEvent(changed);
  }
  static void Choose(wxListBox* list, int item, wxEventType type = wxEVT_LISTBOX) {
    list->SetSelection(item);
    wxCommandEvent chosen(type, list->GetId());
    chosen.SetInt(item);
    chosen.SetString(list->GetString(static_cast<unsigned>(item)));
    chosen.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(chosen);
  }
  static void Press(wxWindow* dialog, int id) {
    wxCommandEvent pressed(wxEVT_BUTTON, id);
    pressed.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(pressed);
  }
  static SAnimNodeParam* Param(std::vector<SAnimNodeParam>& params, const char* name) {
    for (SAnimNodeParam& param : params)
      if (param.name == name) return &param;
    return nullptr;
  }

  wxFrame* m_frame = nullptr;
  std::string m_hero;
  std::string m_monster;
  std::string m_mesh;
};

// ---------------------------------------------------------------- preview

TEST_F(AnimationPagesGui, PreviewCameraLooksAtTheOriginFromTheStoredPlace) {
  auto* preview = new CAnimPreview(m_frame, 5, wxDefaultPosition, wxSize(300, 300), 0, "GOL Editor");
  preview->CreateControlCanvas();
  preview->Init(0);
  CEditorCamera* camera = preview->GetCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->getPosition(), orvane::core::vector3df(0.0f, 8.0f, 4.0f));
  EXPECT_EQ(camera->getTarget(), orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(camera->getFOV(), 50.0 * orvane::core::DEGTORAD64, 1e-6);
  EXPECT_EQ(camera->GetControlScheme(), 5u);
  EXPECT_EQ(camera->GetNavigationStyle(), CEditorCamera::kSchemeNavigation);
  EXPECT_TRUE(camera->isDebugObject());
  EXPECT_EQ(camera->GetMode(), 0);
  EXPECT_EQ(preview->GetCameraProperties(), m_settings.GetCameraProperties(2));
  EXPECT_EQ(camera->getParent(), preview->GetSceneManager()->getRootSceneNode());
  m_settings.SetGOLEditorCameraPosX(1.0f);
  m_settings.SetGOLEditorCameraPosY(2.0f);
  m_settings.SetGOLEditorCameraPosZ(3.0f);
  preview->PlaceCamera();
  EXPECT_EQ(camera->getPosition(), orvane::core::vector3df(1.0f, 2.0f, 3.0f));

  // The mouse reaches the camera once it is the scene's active one.
  preview->GetSceneManager()->setActiveCamera(nullptr);
  tbx::MouseEvent press(tbx::IET_MOUSE_BTN_DOWN);
  press.mButton = 0;
  preview->OnCanvasMouseEvent(press);
  EXPECT_EQ(preview->GetSceneManager()->getActiveCamera().get(), camera);
  EXPECT_TRUE(camera->IsMouseButtonDown(0));

  // Names depth first; a mesh that does not load shows nothing.
  EXPECT_TRUE(preview->GetNodeNames().empty());
  preview->LoadMesh(m_mesh.c_str());
  ASSERT_NE(preview->GetShownNode(), nullptr);
  std::vector<std::string> names = preview->GetNodeNames();
  names.erase(names.begin());  // the file's root
  EXPECT_EQ(names, (std::vector<std::string>{"hero", "body", "arm", "leg", "head"}));
  preview->LoadMesh(PathOf("nothing.bdae").c_str());
  EXPECT_EQ(preview->GetShownNode(), nullptr);
  EXPECT_TRUE(preview->GetNodeNames().empty());
  preview->LoadMesh(m_hero.c_str());
  preview->LoadMesh("");
  EXPECT_EQ(preview->GetShownNode(), nullptr);
}

// ---------------------------------------------------------------- set page

TEST_F(AnimationPagesGui, SetPageShowsTheObjectsMeshTreeAndClipsAndPlaysAChosenClip) {
  auto* page = new CAnimSetEditorWindow(m_frame, wxID_ANY, "Animation Set Editor");
  m_frame->Show();
  EXPECT_EQ(page->GetTitle(), "Animation Set Editor");
  wxMenuBar* bar = page->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 2u);
  EXPECT_EQ(bar->GetMenuLabelText(0), "Animations");
  EXPECT_EQ(bar->GetMenuLabelText(1), "Mesh");

  CLevelObject* object = ObjectWithFiles("Hero", m_hero.c_str(), m_mesh.c_str());
  page->SetLevelObject(object);
  EXPECT_EQ(page->GetLevelObject(), object);
  EXPECT_NE(page->GetPreview()->GetShownNode(), nullptr);
  wxTreeCtrl* tree = page->GetNodeTree();
  const wxTreeItemId root = tree->GetRootItem();
  EXPECT_EQ(tree->GetItemText(root), "hero");
  EXPECT_EQ(tree->GetCount(), 5u);
  wxTreeItemIdValue cookie;
  const wxTreeItemId body = tree->GetFirstChild(root, cookie);
  EXPECT_EQ(tree->GetItemText(body), "body");
  EXPECT_TRUE(tree->IsExpanded(root));
  EXPECT_TRUE(tree->IsExpanded(body));
  EXPECT_EQ(tree->GetItemText(tree->GetNextChild(root, cookie)), "head");
  EXPECT_EQ(Texts(ListTexts(page->GetClipList())),
            (std::vector<std::string>{"walk(hero.bdae)", "run(hero.bdae)"}));

  // A chosen clip plays on the shown mesh; a clip without animator changes
  // nothing.
  Choose(page->GetClipList(), 1);
  orvane::scene::ISceneNode* shown = page->GetPreview()->GetShownNode();
  ASSERT_EQ(shown->getAnimators().size(), 1u);
  orvane::scene::ISceneNodeAnimator* playing = shown->getAnimators().front().get();
  EXPECT_EQ(Playing(playing), std::make_pair(0, 1));
  page->GetClipList()->Append("gone(hero.bdae)");
  Choose(page->GetClipList(), 2);
  EXPECT_EQ(shown->getAnimators().front().get(), playing);

  // No object: no mesh and an empty tree; the clips stay.
  page->SetLevelObject(nullptr);
  EXPECT_EQ(page->GetPreview()->GetShownNode(), nullptr);
  EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "");
  EXPECT_EQ(tree->GetCount(), 1u);
  EXPECT_EQ(page->GetClipList()->GetCount(), 2u);

  ScriptedDialogs dialogs;
  // One mesh picked twice shows its hierarchy once.
  dialogs.paths = {m_mesh, m_mesh, ""};
  Menu(page->GetPickMeshCommand());
  Menu(page->GetPickMeshCommand());
  EXPECT_EQ(tree->GetCount(), 5u);
  // Cancelled: nothing changes.
  Menu(page->GetPickMeshCommand());
  EXPECT_EQ(tree->GetCount(), 5u);
  EXPECT_EQ(dialogs.files.back().filter, "*.bdae");
  EXPECT_EQ(dialogs.files.back().title, "Choose a file");

  // Several files at once, every one in the order chosen; one twice lists
  // its clips twice.
  dialogs.pathLists = {{m_monster, m_hero}};
  Menu(page->GetAddCommand());
  EXPECT_TRUE(dialogs.files.back().multiple);
  EXPECT_EQ(Texts(ListTexts(page->GetClipList())),
            (std::vector<std::string>{"walk(hero.bdae)", "run(hero.bdae)", "idle(monster.bdae)",
                                      "jump(monster.bdae)", "wave(monster.bdae)", "walk(hero.bdae)",
                                      "run(hero.bdae)"}));
  // Export writes nothing and asks nothing.
  const size_t asked = dialogs.files.size();
  Menu(page->GetExportCommand());
  EXPECT_EQ(dialogs.files.size(), asked);
  SaveScreenshot(m_frame, "AnimationPagesGui_SetPage.png");
}

TEST_F(AnimationPagesGui, SetPageStepAnimatesByTheFrameClockFromZero) {
  auto* page = new CAnimSetEditorWindow(m_frame, wxID_ANY, "Animation Set Editor");
  m_frame->Show();
  MainWindow::SetFrameClock(&TestClock);
  sClock = 5000;
  page->Update();
  EXPECT_EQ(page->GetPreview()->GetAnimatedMs(), 0u);
  sClock = 5030;
  page->Update();
  EXPECT_EQ(page->GetPreview()->GetAnimatedMs(), 30u);
}

// ---------------------------------------------------------------- tree page

TEST_F(AnimationPagesGui, TreePageMenusOfferTheTemplatesAndStateNodes) {
  m_objects.AddEnum("StateTypes", {"Walk", "Run"}, 0);
  CAnimTreeWindow* page = TreePage();
  EXPECT_EQ(page->GetTitle(), "Animation Tree Editor");
  wxMenuBar* bar = page->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 2u);
  EXPECT_EQ(bar->GetMenuLabelText(0), "File");
  EXPECT_EQ(bar->GetMenuLabelText(1), "New");
  std::vector<std::string> file;
  for (size_t i = 0; i < page->GetFileMenu()->GetMenuItemCount(); ++i)
    file.push_back(page->GetFileMenu()->FindItemByPosition(i)->GetItemLabelText().utf8_string());
  EXPECT_EQ(file, (std::vector<std::string>{"New", "Import", "Export", "Select Mesh"}));
  wxMenu* newMenu = page->GetNewMenu();
  ASSERT_EQ(newMenu->GetMenuItemCount(), 7u);
  const char* labels[] = {"State", "Clip", "Result", "Blend", "Additive", "Tracks"};
  for (int id = 0; id < 6; ++id) {
    EXPECT_EQ(newMenu->FindItemByPosition(static_cast<size_t>(id))->GetId(), id);
    EXPECT_EQ(newMenu->FindItemByPosition(static_cast<size_t>(id))->GetItemLabelText(), labels[id]);
  }
  const wxMenuItem* stateItem = newMenu->FindItemByPosition(6);
  ASSERT_TRUE(stateItem->IsSubMenu());
  EXPECT_EQ(stateItem->GetItemLabelText(), "State Nodes");
  wxMenu* states = stateItem->GetSubMenu();
  ASSERT_EQ(states->GetMenuItemCount(), 2u);
  EXPECT_EQ(states->FindItemByPosition(0)->GetId(), 7);
  EXPECT_EQ(states->FindItemByPosition(0)->GetItemLabelText(), "Walk");
  EXPECT_EQ(states->FindItemByPosition(1)->GetId(), 8);
  // A state item places a state node.
  ViewerNode* state = Place(page, 8, wxPoint(100, 100));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->title, "Blend by Run");
  EXPECT_EQ(state->inputs, (std::vector<wxString>{"Run", "Not Run"}));

  // Without a template 0 there are no state nodes to offer.
  DeletePage(page);
  WriteAll(std::filesystem::current_path() / "AnimNodeTemplates.xml",
           R"(<t><Node id="1"><Name>Mix</Name><Type>Blend</Type></Node></t>)");
  page = TreePage();
  ASSERT_EQ(page->GetNewMenu()->GetMenuItemCount(), 1u);
  EXPECT_EQ(page->GetNewMenu()->FindItemByPosition(0)->GetId(), 1);
}

TEST_F(AnimationPagesGui, ShiftClicksPlaceNodesUntilShiftIsLetGo) {
  CAnimTreeWindow* page = TreePage();
  CGraphViewerWindow* viewer = page->GetViewer();
  // "New" in the "File" menu arms nothing.
  Menu(page->GetFileNewCommand());
  EXPECT_EQ(page->GetArmedCommand(), -1);
  Menu(3);
  EXPECT_EQ(page->GetArmedCommand(), 3);
  Key(viewer, wxEVT_KEY_DOWN, WXK_SHIFT);
  for (const wxPoint at : {wxPoint(40, 40), wxPoint(240, 40), wxPoint(440, 40)}) Click(viewer, at);
  ASSERT_EQ(viewer->GetNodes().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const ViewerNode* node = viewer->GetNodes()[i];
    EXPECT_EQ(node->title, "NewBlendNode");
    EXPECT_EQ(wxPoint(node->x, node->y), wxPoint(40 + 200 * static_cast<int>(i), 40));
    EXPECT_EQ(node->inputs, (std::vector<wxString>{"A", "B", "C"}));
    EXPECT_EQ(node->output, "Out");
    EXPECT_NE(dynamic_cast<CGraphViewerWindow::Slider*>(node->widget), nullptr);
    ASSERT_NE(page->GetModelNode(viewer->GetNodes()[i]), nullptr);
  }
  EXPECT_TRUE(page->IsRepeatingPlacement());
  Key(viewer, wxEVT_KEY_UP, WXK_SHIFT);
  Click(viewer, wxPoint(40, 300));
  EXPECT_EQ(viewer->GetNodes().size(), 3u);
  EXPECT_EQ(page->GetArmedCommand(), -1);
  // A right press disarms.
  Menu(1);
  Mouse(viewer, wxEVT_RIGHT_DOWN, wxPoint(40, 300), false);
  EXPECT_EQ(page->GetArmedCommand(), -1);
  Click(viewer, wxPoint(40, 300));
  EXPECT_EQ(viewer->GetNodes().size(), 3u);

  // What each kind gets: sliders for blends and states, dialogs for clip
  // leaves and track blends, nothing for additive blends.
  const struct {
    int command;
    bool slider;
    bool dialog;
  } kinds[] = {{0, true, false}, {1, false, true}, {4, false, false}, {5, false, true}, {2, false, false}};
  int x = 40;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.command);
    ViewerNode* node = Place(page, kind.command, wxPoint(x, 400));
    x += 150;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->widget != nullptr, kind.slider);
    EXPECT_EQ(static_cast<bool>(node->activate), kind.dialog);
  }
  // Placed where the press lands in the graph, also when it is scrolled.
  viewer->Scroll(20, 20);
  ViewerNode* scrolled = Place(page, 3, wxPoint(30, 30));
  ASSERT_NE(scrolled, nullptr);
  EXPECT_EQ(wxPoint(scrolled->x, scrolled->y), viewer->CalcUnscrolledPosition(wxPoint(30, 30)));
}

TEST_F(AnimationPagesGui, SlidersRowsAndDialogsEditTheSelectedNode) {
  CAnimTreeWindow* page = TreePage();
  CGraphViewerWindow* viewer = page->GetViewer();
  CAnimSetEditor sets;
  sets.AddAnimationFile(m_hero);
  sets.AddAnimationFile(m_monster);
  CLevelObject* object = ObjectWithFiles("Hero", nullptr, m_mesh.c_str());
  page->ShowObjectMesh(object);
  EXPECT_EQ(page->GetLevelObject(), object);

  // A blend of three slots, its slider at a quarter.
  ViewerNode* blend = Place(page, 3, wxPoint(40, 40));
  CAnimTreeNode* model = page->GetModelNode(blend);
  model->inputParams[2].back().value = "0.333";
  page->OnSliderChanged(model, 0.25f);
  EXPECT_EQ(model->inputParams[0].back().value, "0.25");
  EXPECT_EQ(model->inputParams[1].back().value, "0.75");
  EXPECT_EQ(model->inputParams[2].back().value, "0.33");

  // The grid: "Name", then the node's parameters, then one "Input Name" per
  // slot with the slot's parameters.
  Click(viewer, wxPoint(blend->x + 5, blend->y + 5));
  ASSERT_EQ(page->GetSelectedNode(), blend);
  wxPropertyGrid* grid = page->GetPropertyGrid();
  wxPGProperty* name = grid->GetPropertyByName("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetValueAsString(), "NewBlendNode");
  EXPECT_EQ(ChildLabels(name), (std::vector<std::string>{"Input Name", "Input Name", "Input Name"}));
  EXPECT_EQ(name->Item(1)->GetValueAsString(), "B");
  EXPECT_EQ(ChildLabels(name->Item(1)), std::vector<std::string>{"Weight"});
  EXPECT_DOUBLE_EQ(name->Item(1)->Item(0)->GetValue().GetDouble(), 0.75);
  // The name row renames the node and its box.
  Edit(grid, name, wxVariant("Mixer"));
  EXPECT_EQ(model->name, "Mixer");
  EXPECT_EQ(blend->title, "Mixer");
  // A slot's weight row.
  Edit(grid, grid->GetPropertyByName("Name")->Item(2)->Item(0), wxVariant(0.5));
  EXPECT_EQ(AnimParamNumber(model->inputParams[2].back().value), 0.5f);

  // A track blend's third "Input Name" relabels slot 2 only.
  ViewerNode* tracks = Place(page, 5, wxPoint(300, 40));
  CAnimTreeNode* tracksModel = page->GetModelNode(tracks);
  Click(viewer, wxPoint(tracks->x + 5, tracks->y + 5));
  name = grid->GetPropertyByName("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(ChildLabels(name), (std::vector<std::string>{"WeightTable", "Input Name", "Input Name", "Input Name"}));
  EXPECT_EQ(ChildLabels(name->Item(3)), std::vector<std::string>{"Mask"});
  Edit(grid, name->Item(3), wxVariant("Legs"));
  EXPECT_EQ(tracks->inputs, (std::vector<wxString>{"A", "B", "Legs"}));
  EXPECT_EQ(Texts(tracksModel->inputNames), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(tracksModel->params[0].value, "");

  // The track dialog: a weight per track of the previewed mesh.
  Mouse(viewer, wxEVT_LEFT_DCLICK, wxPoint(tracks->x + 5, tracks->y + 5), true);
  ASSERT_EQ(page->GetDialogs().size(), 1u);
  auto* trackDialog = dynamic_cast<CAnimTreeWindow::TrackBlenderSelectDialog*>(page->GetDialogs()[0]);
  ASSERT_NE(trackDialog, nullptr);
  EXPECT_EQ(trackDialog->GetTitle(), "Select Animation Source");
  wxListBox* trackList = trackDialog->GetTrackList();
  const wxArrayString trackNames = trackList->GetStrings();
  EXPECT_NE(trackNames.Index("arm"), wxNOT_FOUND);
  EXPECT_EQ(trackDialog->GetWeightText()->GetValue(), "0.0");
  // Typed before a track is chosen: goes nowhere.
  trackDialog->GetWeightText()->SetValue("0.7");
  Choose(trackList, trackNames.Index("arm"));
  trackDialog->GetWeightText()->SetValue("0.5");
  Choose(trackList, trackNames.Index("leg"));
  trackDialog->GetWeightText()->SetValue("1");
  Press(trackDialog, wxID_OK);
  EXPECT_EQ(tracksModel->params[0].value, "arm:0.5; leg:1; ");
  EXPECT_TRUE(page->GetDialogs().empty());

  // The clip dialog: a source without a clip keeps the clip; "Ok" with both
  // writes "clip(file)"; another source clears the clip chosen.
  ViewerNode* clip = Place(page, 1, wxPoint(40, 300));
  CAnimTreeNode* clipModel = page->GetModelNode(clip);
  page->OnEditInputNode(clipModel);
  auto* input = dynamic_cast<CAnimTreeWindow::InputSelectDialog*>(page->GetDialogs().back());
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(Texts(ListTexts(input->GetSourceList())), (std::vector<std::string>{"hero.bdae", "monster.bdae"}));
  EXPECT_EQ(input->GetClipList()->GetCount(), 0u);
  Choose(input->GetSourceList(), 0);
  Press(input, wxID_OK);
  EXPECT_EQ(Param(clipModel->params, "Source")->value, "hero.bdae");
  EXPECT_EQ(Param(clipModel->params, "Clip")->value, "");

  page->OnEditInputNode(clipModel);
  input = dynamic_cast<CAnimTreeWindow::InputSelectDialog*>(page->GetDialogs().back());
  Choose(input->GetSourceList(), 0);
  EXPECT_EQ(Texts(ListTexts(input->GetClipList())), (std::vector<std::string>{"walk", "run"}));
  Choose(input->GetClipList(), 0);
  Press(input, wxID_OK);
  EXPECT_EQ(Param(clipModel->params, "Clip")->value, "walk(hero.bdae)");

  page->OnEditInputNode(clipModel);
  input = dynamic_cast<CAnimTreeWindow::InputSelectDialog*>(page->GetDialogs().back());
  Choose(input->GetSourceList(), 0);
  Choose(input->GetClipList(), 1);
  Choose(input->GetSourceList(), 1);
  EXPECT_EQ(input->GetClipList()->GetCount(), 3u);
  Press(input, wxID_OK);
  EXPECT_EQ(Param(clipModel->params, "Source")->value, "monster.bdae");
  EXPECT_EQ(Param(clipModel->params, "Clip")->value, "walk(hero.bdae)");
  // A double click on a clip applies it.
  page->OnEditInputNode(clipModel);
  input = dynamic_cast<CAnimTreeWindow::InputSelectDialog*>(page->GetDialogs().back());
  Choose(input->GetSourceList(), 1);
  Choose(input->GetClipList(), 2, wxEVT_LISTBOX_DCLICK);
  EXPECT_EQ(Param(clipModel->params, "Clip")->value, "wave(monster.bdae)");
  EXPECT_TRUE(page->GetDialogs().empty());
  // A node deleted with its dialog open takes the dialog with it.
  page->OnEditInputNode(clipModel);
  ASSERT_EQ(page->GetDialogs().size(), 1u);
  Click(viewer, wxPoint(clip->x + 5, clip->y + 5));
  Key(viewer, wxEVT_KEY_DOWN, WXK_DELETE);
  EXPECT_TRUE(page->GetDialogs().empty());
  EXPECT_EQ(page->GetViewerNode(clipModel), nullptr);
  SaveScreenshot(m_frame, "AnimationPagesGui_TreePage.png");
}

TEST_F(AnimationPagesGui, RowsKeepTheirParametersWhereAParameterHasNoRow) {
  WriteAll(std::filesystem::current_path() / "AnimNodeTemplates.xml",
           R"(<t><Node id="0"><Name>Mix</Name><Input><Name>A</Name></Input>
                <InputProperty type="weird">Odd</InputProperty><InputProperty type="float">Speed</InputProperty>
                <Output>Out</Output><Type>Blend</Type></Node></t>)");
  CAnimTreeWindow* page = TreePage();
  ViewerNode* mix = Place(page, 0, wxPoint(40, 40));
  CAnimTreeNode* model = page->GetModelNode(mix);
  ASSERT_EQ(model->inputParams[0].size(), 3u);
  // Text in a number row shows and is not read as a number.
  model->inputParams[0][1].value = "fast";
  Click(page->GetViewer(), wxPoint(mix->x + 5, mix->y + 5));
  wxPGProperty* slot = page->GetPropertyGrid()->GetPropertyByName("Name")->Item(0);
  EXPECT_EQ(ChildLabels(slot), (std::vector<std::string>{"Speed", "Weight"}));
  Edit(page->GetPropertyGrid(), slot->Item(0), wxVariant(2.5));
  EXPECT_EQ(model->inputParams[0][0].value, "");
  EXPECT_EQ(AnimParamNumber(model->inputParams[0][1].value), 2.5f);
  EXPECT_EQ(model->inputParams[0][2].value, "1.0");
}

TEST_F(AnimationPagesGui, LinksFeedTheModelUnlessTheyLoopOrShareAnOutput) {
  CAnimTreeWindow* page = TreePage();
  CGraphViewerWindow* viewer = page->GetViewer();
  ViewerNode* a = Place(page, 3, wxPoint(40, 40));
  ViewerNode* b = Place(page, 3, wxPoint(300, 40));
  ViewerNode* c = Place(page, 3, wxPoint(40, 250));
  CAnimTreeNode* ma = page->GetModelNode(a);
  CAnimTreeNode* mb = page->GetModelNode(b);
  CAnimTreeNode* mc = page->GetModelNode(c);
  Link(page, a, b, 0);
  ASSERT_EQ(viewer->GetEdges().size(), 1u);
  EXPECT_EQ(mb->inputs, std::vector<CAnimTreeNode*>{ma});
  EXPECT_EQ(ma->consumer, mb);
  // B back into A: a loop.
  Link(page, b, a, 0);
  EXPECT_EQ(viewer->GetEdges().size(), 1u);
  EXPECT_TRUE(ma->inputs.empty());
  // A second link from A's output.
  Link(page, a, b, 1);
  EXPECT_EQ(viewer->GetEdges().size(), 1u);
  EXPECT_EQ(mb->inputs, std::vector<CAnimTreeNode*>{ma});
  // C takes A's place on B's input: A no longer feeds B.
  Link(page, c, b, 0);
  ASSERT_EQ(viewer->GetEdges().size(), 1u);
  EXPECT_EQ(mb->inputs, std::vector<CAnimTreeNode*>{mc});
  EXPECT_EQ(ma->consumer, nullptr);
  // Deleted with the key: out of the model too.
  Click(viewer, wxPoint(c->x + 5, c->y + 5));
  Key(viewer, wxEVT_KEY_DOWN, WXK_DELETE);
  EXPECT_TRUE(mb->inputs.empty());
  EXPECT_EQ(page->GetViewerNode(mc), nullptr);
  EXPECT_EQ(viewer->GetNodes().size(), 2u);
  EXPECT_EQ(page->GetPropertyGrid()->GetPropertyByName("Name"), nullptr);
}

TEST_F(AnimationPagesGui, TheValidatorFindsEveryCycle) {
  // X feeds A, A feeds B, B would feed A: examined from X, A and B leave the
  // set before B's link back is seen.
  ViewerNode x, a, b;
  x.output = a.output = b.output = "o";
  a.inputs = {"i", "j"};
  b.inputs = {"i"};
  CGraphViewerWindow::Edge xa{.first = &x, .firstPort = -1, .second = &a, .secondPort = 0};
  CGraphViewerWindow::Edge ab{.first = &a, .firstPort = -1, .second = &b, .secondPort = 0};
  CGraphViewerWindow::Edge ba{.first = &a, .firstPort = 1, .second = &b, .secondPort = -1};
  EXPECT_TRUE(CAnimTreeWindow::ValidateGraph({&x, &a, &b}, {&xa, &ab}));
  EXPECT_FALSE(CAnimTreeWindow::ValidateGraph({&x, &a, &b}, {&xa, &ab, &ba}));
  EXPECT_FALSE(CAnimTreeWindow::ValidateGraph({&b, &a, &x}, {&ba, &xa, &ab}));
  // Two links from one output.
  CGraphViewerWindow::Edge xb{.first = &x, .firstPort = -1, .second = &b, .secondPort = 0};
  EXPECT_FALSE(CAnimTreeWindow::ValidateGraph({&x, &a, &b}, {&xa, &xb}));
}

TEST_F(AnimationPagesGui, EveryChangeRebuildsThePreviewsAnimator) {
  CAnimTreeWindow* page = TreePage();
  CAnimSetEditor sets;
  sets.AddAnimationFile(m_hero);
  page->ShowObjectMesh(ObjectWithFiles("Hero", nullptr, m_mesh.c_str()));
  orvane::scene::ISceneNode* shown = page->GetPreview()->GetShownNode();
  ASSERT_NE(shown, nullptr);
  ViewerNode* out = Place(page, 2, wxPoint(500, 40));
  ViewerNode* blend = Place(page, 3, wxPoint(250, 40));
  ViewerNode* clip = Place(page, 1, wxPoint(40, 40));
  EXPECT_TRUE(shown->getAnimators().empty());
  Link(page, blend, out, 0);
  Link(page, clip, blend, 0);
  CAnimTreeNode* clipModel = page->GetModelNode(clip);
  Param(clipModel->params, "Source")->value = "hero.bdae";
  Param(clipModel->params, "Clip")->value = "run(hero.bdae)";
  // The slider rebuilds.
  page->OnSliderChanged(page->GetModelNode(blend), 0.5f);
  ASSERT_EQ(shown->getAnimators().size(), 1u);
  auto* blender = dynamic_cast<orvane::collada::CSceneNodeAnimatorBlender*>(shown->getAnimators().front().get());
  ASSERT_NE(blender, nullptr);
  ASSERT_EQ(blender->getAnimatorCount(), 1);
  EXPECT_FLOAT_EQ(blender->getWeight(0), 0.5f);
  EXPECT_EQ(Playing(blender->getAnimator(0)), std::make_pair(0, 1));
  // A placement rebuilds too.
  const orvane::scene::ISceneNodeAnimator* before = shown->getAnimators().front().get();
  Place(page, 4, wxPoint(40, 300));
  EXPECT_NE(shown->getAnimators().front().get(), before);
}

TEST_F(AnimationPagesGui, ExportImportAndClose) {
  CAnimTreeWindow* page = TreePage();
  Place(page, 2, wxPoint(40, 40));
  ScriptedDialogs dialogs;
  const std::string path = PathOf("graph.xml");
  dialogs.paths = {path, ""};
  Menu(page->GetExportCommand());
  ASSERT_EQ(dialogs.files.size(), 1u);
  EXPECT_TRUE(dialogs.files[0].save);
  EXPECT_EQ(dialogs.files[0].title, "Choose a file");
  EXPECT_NE(ReadAll(path).find("<animation_graph name=\"TestGraph\">"), std::string::npos);
  // Cancelled: nothing written.
  std::filesystem::remove(path);
  Menu(page->GetExportCommand());
  EXPECT_FALSE(std::filesystem::exists(path));
  // Import does nothing.
  Menu(page->GetImportCommand());
  EXPECT_EQ(dialogs.files.size(), 2u);
  EXPECT_EQ(page->GetViewer()->GetNodes().size(), 1u);
  // A mesh chosen for the preview; one that does not load shows nothing.
  dialogs.paths = {m_mesh, PathOf("nothing.bdae")};
  Menu(page->GetSelectMeshCommand());
  EXPECT_NE(page->GetPreview()->GetShownNode(), nullptr);
  Menu(page->GetSelectMeshCommand());
  EXPECT_EQ(page->GetPreview()->GetShownNode(), nullptr);
  // Closing hides the page.
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, page->GetId());
  close.SetEventObject(page);
  page->GetEventHandler()->ProcessEvent(close);
  EXPECT_FALSE(page->IsShown());
}

TEST_F(AnimationPagesGui, AGraphOfFiveHundredNodesAndBadFiles) {
  CAnimTreeWindow* page = TreePage();
  CGraphViewerWindow* viewer = page->GetViewer();
  CAnimSetEditor sets;
  const std::string notes = PathOf("notes.bdae");
  WriteAll(notes, "no animation");
  sets.AddAnimationFile(notes);
  sets.AddAnimationFile(m_hero);
  page->ShowObjectMesh(ObjectWithFiles("Broken", nullptr, notes.c_str()));
  EXPECT_EQ(page->GetPreview()->GetShownNode(), nullptr);
  Menu(3);
  Key(viewer, wxEVT_KEY_DOWN, WXK_SHIFT);
  for (int i = 0; i < 500; ++i) Click(viewer, wxPoint(20 + (i % 25) * 120, 20 + (i / 25) * 100));
  Key(viewer, wxEVT_KEY_UP, WXK_SHIFT);
  ASSERT_EQ(viewer->GetNodes().size(), 500u);
  const std::vector<ViewerNode*> nodes = viewer->GetNodes();
  for (size_t i = 0; i + 1 < nodes.size(); i += 2) Link(page, nodes[i], nodes[i + 1], 0);
  EXPECT_EQ(viewer->GetEdges().size(), 250u);
  // A loop back through the chain is refused.
  Link(page, nodes[1], nodes[0], 1);
  EXPECT_EQ(viewer->GetEdges().size(), 250u);
  Click(viewer, wxPoint(nodes[0]->x + 5, nodes[0]->y + 5));
  Key(viewer, wxEVT_KEY_DOWN, WXK_DELETE);
  EXPECT_EQ(viewer->GetNodes().size(), 499u);
  EXPECT_TRUE(page->GetModelNode(nodes[1])->inputs.empty());
}

// ---------------------------------------------------------------- the running editor

namespace fs = std::filesystem;

// What the display shows of a window's client area where it lies on the
// screen, read with ImageMagick's import (the toolkit's own screen reads go
// stale once made in a process).
wxImage AnimationPagesOnScreen(wxWindow* window, const std::filesystem::path& folder) {
  const wxRect client(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
  const wxRect shown = client.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
  if (shown.IsEmpty()) return wxImage();
  const std::filesystem::path file = folder / "preview.png";
  const std::string crop = std::to_string(shown.width) + "x" + std::to_string(shown.height) + "+" +
                           std::to_string(shown.x) + "+" + std::to_string(shown.y);
  lanthorn::test::ChildProcess grab("/usr/bin/import",
                                    {"-silent", "-window", "root", "-crop", crop, "+repage", file.string()}, folder, {});
  if (grab.Wait(std::chrono::seconds(20)) != 0) return wxImage();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  return wxImage(file.string(), wxBITMAP_TYPE_PNG);
}

bool AnimationPagesSamePicture(const wxImage& a, const wxImage& b) {
  return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
         std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The mouse events the viewer received last, seen before its handlers run.
struct SAnimationPagesViewerInput : wxEventFilter {
  explicit SAnimationPagesViewerInput(wxWindow* watched) : viewer(watched) { wxEvtHandler::AddFilter(this); }
  ~SAnimationPagesViewerInput() override { wxEvtHandler::RemoveFilter(this); }
  SAnimationPagesViewerInput(const SAnimationPagesViewerInput&) = delete;
  SAnimationPagesViewerInput& operator=(const SAnimationPagesViewerInput&) = delete;
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventObject() != viewer) return Event_Skip;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) seen = static_cast<wxMouseEvent&>(event).GetPosition();
    downs += type == wxEVT_LEFT_DOWN;
    ups += type == wxEVT_LEFT_UP;
    keys += type == wxEVT_KEY_UP;
    return Event_Skip;
  }
  wxWindow* viewer;
  wxPoint seen{-1, -1};
  int downs = 0;
  int ups = 0;
  int keys = 0;
};

// The library editor of the running main window over the harbour sample, on
// a template "Hero" whose mesh is the sample's skinned guard and whose
// animation file holds the clips "walk" and "run" that lift its arm.
class AnimationPagesEndToEndGui : public CLibraryEditorsFixture {
 protected:
  void SetUp() override {
    CLibraryEditorsFixture::SetUp();
    if (mWindow == nullptr || HasFatalFailure()) return;
    // The library previews' stored camera place, far enough out to show the
    // whole guard with its arm.
    mSettings.SetGOLCameraPos(orvane::core::vector3df(400.0f, 400.0f, 300.0f));
    fs::create_directories(mDir.path() / "anims");
    mClips = (mDir.path() / "anims" / "hero.bdae").string();
    ASSERT_TRUE(bdae::WriteFile(mClips, ClipsDocument({"walk", "run"})));
    auto* tmpl = new CGameObjectTemplate("Hero", "");
    tmpl->SetId(901);
    const auto add = [tmpl](const char* name, const char* type, const wxString& value, const char* flags) {
      tmpl->AddProperty(CreateProperty(name, type, value, flags, "", "", ""));
    };
    add("Position", "vector3d", "0, 0, 0", "SYNC_POSITION");
    add("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION");
    add("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE");
    add("Mesh", "string",
        wxString::FromUTF8((Sample() / "content" / "common" / "meshes" / "guard_skinned.bdae").string()),
        "SYNC_MESHFILE");
    add("AnimFile", "string", wxString::FromUTF8(mClips), "SYNC_ANIMFILE");
    mObjects.AddTemplate(tmpl);
    if (GameObjectsTree* tree = mObjects.GetGameObjTree()) tree->AddTemplateItem(tree->GetRootItem(), *tmpl);
  }

  // The library editor opened with its tool, the template picked with a
  // click in its tree.
  CMultiWindow* OpenOnHero() {
    CMultiWindow* frame = OpenLibraryEditorWith(6078);
    if (frame == nullptr) return nullptr;
    // The window manager gives the new frame the focus before it takes clicks.
    frame->Raise();
    EXPECT_TRUE(PumpUntil([&] { return frame->IsActive(); }));
    // It opens on the page it was closed on.
    if (frame->GetNotebook()->GetSelection() != CMultiWindow::kGolPage) ClickTab(frame, CMultiWindow::kGolPage);
    GOLTree* tree = frame->GetGolPage()->GetTree();
    EXPECT_TRUE(PumpUntil([&] { return tree->IsShownOnScreen(); }));
    const wxTreeItemId item = tree->FindItem(tree->GetRootItem(), "Hero");
    EXPECT_TRUE(item.IsOk());
    if (!item.IsOk()) return nullptr;
    ClickWindowAt(tree, TreeIconPoint(tree, item));
    EXPECT_TRUE(PumpUntil([&] {
      CLevelObject* preview = frame->GetGolPage()->GetPreviewObject();
      return preview != nullptr && preview->GetTemplate() != nullptr && preview->GetTemplate()->GetName() == "Hero";
    }));
    return frame;
  }
  // A click on the page's tab, through the display.
  void ClickTab(CMultiWindow* frame, int page) {
    wxAuiNotebook* notebook = frame->GetNotebook();
    wxAuiTabCtrl* tabs = nullptr;
    int index = -1;
    ASSERT_TRUE(notebook->FindTab(notebook->GetPage(static_cast<size_t>(page)), &tabs, &index));
    ASSERT_TRUE(PumpUntil([&] { return tabs->IsShownOnScreen() && tabs->GetPage(index).rect.width > 0; }));
    const wxRect tab = tabs->GetPage(index).rect;
    ClickWindowAt(tabs, tab.GetPosition() + wxPoint(tab.width / 2, tab.height / 2));
    ASSERT_TRUE(PumpUntil([&] { return notebook->GetSelection() == page; }));
  }
  // The pointer at a point of the graph (virtual coordinates), done once the
  // viewer has seen it there.
  bool MoveTo(CGraphViewerWindow* viewer, SAnimationPagesViewerInput& seen, const wxPoint& graph) {
    const wxPoint client = viewer->CalcScrolledPosition(graph);
    const wxPoint target = viewer->ClientToScreen(client);
    wxUIActionSimulator input;
    if (wxGetMousePosition() == target) input.MouseMove(target + wxPoint(1, 0));
    input.MouseMove(target);
    return PumpUntil([&] { return wxGetMousePosition() == target && seen.seen == client; });
  }
  void DragOnGraph(CGraphViewerWindow* viewer, SAnimationPagesViewerInput& seen, const wxPoint& from,
                   const wxPoint& to) {
    ASSERT_TRUE(MoveTo(viewer, seen, from));
    const int ups = seen.ups;
    wxUIActionSimulator input;
    input.MouseDown();
    ASSERT_TRUE(MoveTo(viewer, seen, (from + to) / 2));
    ASSERT_TRUE(MoveTo(viewer, seen, to));
    input.MouseUp();
    ASSERT_TRUE(PumpUntil([&] { return seen.ups > ups; }));
  }

  // The editor's frame steps, one a round of the toolkit's events, as the
  // application's idle time runs them, until the condition holds.
  bool FramesUntil(const std::function<bool()>& done) {
    return PumpUntil([&] {
      mWindow->UpdateFrame();
      return done();
    });
  }

  std::string mClips;
};

TEST_F(AnimationPagesEndToEndGui, TheSetPagePlaysAClipAndTheTreePageBuildsAGraphWithTheMouse) {
  if (mWindow == nullptr || HasFatalFailure()) return;
  ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::No;
  CMultiWindow* frame = OpenOnHero();
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(HasFatalFailure());

  // "Animation Sets": the guard in the preview, its node tree, the clips.
  ASSERT_NO_FATAL_FAILURE(ClickTab(frame, CMultiWindow::kAnimSetPage));
  CAnimSetEditorWindow* sets = frame->GetAnimSetPage();
  EXPECT_EQ(frame->GetMenuBar(), sets->GetMenuBar());
  orvane::scene::ISceneNode* guard = sets->GetPreview()->GetShownNode();
  ASSERT_NE(guard, nullptr) << Entries();
  wxTreeCtrl* nodes = sets->GetNodeTree();
  // The mesh's first root node; the skeleton is a root of its own.
  EXPECT_EQ(nodes->GetItemText(nodes->GetRootItem()), "guard_skinned");
  EXPECT_EQ(Texts(ListTexts(sets->GetClipList())), (std::vector<std::string>{"walk(hero.bdae)", "run(hero.bdae)"}));

  // A double click on "run" plays it: the preview's picture changes from
  // one frame to the next.
  wxListBox* clips = sets->GetClipList();
  ASSERT_TRUE(PumpUntil([&] { return clips->IsShownOnScreen(); }));
  wxPoint onRun(-1, -1);
  for (int y = 0; y < clips->GetClientSize().y && onRun.y < 0; ++y)
    if (clips->HitTest(wxPoint(10, y)) == 1) onRun = wxPoint(10, y + 3);
  ASSERT_GE(onRun.y, 0) << "no row of the second clip";
  ClickWindowAt(clips, onRun, true);
  ASSERT_TRUE(PumpUntil([&] { return guard->getAnimators().size() == 1; }));
  EXPECT_EQ(Playing(guard->getAnimators().front().get()), std::make_pair(0, 1));
  CAnimPreview* preview = sets->GetPreview();
  const fs::path pictures = mDir.path() / "pictures";
  fs::create_directories(pictures);
  // Two pictures a tenth of a second of play apart, until they differ.
  bool changed = false;
  for (int round = 0; round < 20 && !changed; ++round) {
    const wxImage before = AnimationPagesOnScreen(preview, pictures);
    ASSERT_TRUE(before.IsOk());
    const uint64_t animated = preview->GetAnimatedMs();
    ASSERT_TRUE(FramesUntil([&] { return preview->GetAnimatedMs() > animated + 100; }));
    changed = !AnimationPagesSamePicture(before, AnimationPagesOnScreen(preview, pictures));
  }
  EXPECT_TRUE(changed) << "the preview's picture stayed as it was";
  SaveScreenshot(frame, "AnimationPagesEndToEndGui_SetPage.png");

  // "Animation Tree": three blends placed with Shift held.
  ASSERT_NO_FATAL_FAILURE(ClickTab(frame, CMultiWindow::kAnimTreePage));
  CAnimTreeWindow* tree = frame->GetAnimTreePage();
  EXPECT_EQ(frame->GetMenuBar(), tree->GetMenuBar());
  EXPECT_NE(tree->GetPreview()->GetShownNode(), nullptr);
  CGraphViewerWindow* viewer = tree->GetViewer();
  ASSERT_TRUE(PumpUntil([&] { return viewer->IsShownOnScreen(); }));
  const int blendCommand = tree->GetNewMenu()->FindItem("Blend");
  ASSERT_EQ(blendCommand, 3);
  wxCommandEvent chosen(wxEVT_MENU, blendCommand);
  chosen.SetEventObject(frame);
  frame->ProcessWindowEvent(chosen);
  ASSERT_NO_FATAL_FAILURE(FocusOn(viewer));
  SAnimationPagesViewerInput seen(viewer);
  wxUIActionSimulator input;
  input.KeyDown(WXK_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return viewer->IsShiftDown(); }));
  const wxPoint places[3] = {wxPoint(20, 30), wxPoint(200, 60), wxPoint(380, 30)};
  for (const wxPoint& at : places) {
    ASSERT_TRUE(MoveTo(viewer, seen, at));
    const int ups = seen.ups;
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return seen.ups > ups; }));
  }
  input.KeyUp(WXK_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return !viewer->IsShiftDown(); }));
  ASSERT_EQ(viewer->GetNodes().size(), 3u);
  ViewerNode* first = viewer->GetNodes()[0];
  ViewerNode* middle = viewer->GetNodes()[1];
  ViewerNode* last = viewer->GetNodes()[2];
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(viewer->GetNodes()[i]->title, "NewBlendNode");
    EXPECT_EQ(wxPoint(viewer->GetNodes()[i]->x, viewer->GetNodes()[i]->y), places[i]);
  }

  // Linked output to input with drags: first feeds middle, middle feeds last.
  ASSERT_NO_FATAL_FAILURE(DragOnGraph(viewer, seen, first->GetOutputPort(), middle->GetInputPort(0)));
  ASSERT_NO_FATAL_FAILURE(DragOnGraph(viewer, seen, middle->GetOutputPort(), last->GetInputPort(1)));
  ASSERT_EQ(viewer->GetEdges().size(), 2u);
  CAnimTreeNode* firstModel = tree->GetModelNode(first);
  CAnimTreeNode* middleModel = tree->GetModelNode(middle);
  CAnimTreeNode* lastModel = tree->GetModelNode(last);
  EXPECT_EQ(middleModel->inputs, std::vector<CAnimTreeNode*>{firstModel});
  EXPECT_EQ(lastModel->inputs, std::vector<CAnimTreeNode*>{middleModel});
  EXPECT_EQ(firstModel->consumer, middleModel);

  // The middle node's slider dragged from its left end to about a quarter:
  // its first slot's weight follows.
  auto* slider = dynamic_cast<CGraphViewerWindow::Slider*>(middle->widget);
  ASSERT_NE(slider, nullptr);
  const wxPoint grip(slider->x + 2, slider->y + slider->height / 2);
  const int travel = slider->width - static_cast<int>(slider->handleWidth);
  ASSERT_NO_FATAL_FAILURE(DragOnGraph(viewer, seen, grip, grip + wxPoint(travel / 4, 0)));
  EXPECT_NEAR(slider->value, 0.25f, 0.03f);
  EXPECT_NEAR(AnimParamNumber(middleModel->inputParams[0].back().value), slider->value, 0.01f);
  EXPECT_NEAR(AnimParamNumber(middleModel->inputParams[1].back().value), 1.0f - slider->value, 0.01f);

  // The picture: three linked nodes, the middle one selected with its edge
  // highlighted, each with its slider.
  ASSERT_TRUE(MoveTo(viewer, seen, wxPoint(middle->x + 5, middle->y + 5)));
  input.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return tree->GetSelectedNode() == middle; }));
  EXPECT_TRUE(viewer->GetEdges()[1]->highlighted);
  EXPECT_NE(tree->GetPropertyGrid()->GetPropertyByName("Name"), nullptr);
  // A few frames of the page's preview.
  const uint64_t treeAnimated = tree->GetPreview()->GetAnimatedMs();
  EXPECT_TRUE(FramesUntil([&] { return tree->GetPreview()->GetAnimatedMs() > treeAnimated + 100; }));
  SaveScreenshot(frame, "AnimationPagesEndToEndGui_TreePage.png");

  // The level saved while the page is open.
  std::string level = ReadAll(Level());
  WriteAll(Level(), "not yet saved");
  Command(MainWindow::ID_SAVE_LEVEL);
  level = ReadAll(Level());
  EXPECT_NE(level.find("<object"), std::string::npos) << level.substr(0, 200);

  // Exported through "File" > "Export".
  const fs::path exported = mDir.path() / "hero-graph.xml";
  dialogs.paths = {exported.string()};
  wxCommandEvent exporting(wxEVT_MENU, tree->GetExportCommand());
  exporting.SetEventObject(frame);
  frame->ProcessWindowEvent(exporting);
  const std::string graph = ReadAll(exported);
  EXPECT_NE(graph.find("<animation_graph name=\"TestGraph\">"), std::string::npos) << graph;
  EXPECT_NE(graph.find("walk"), std::string::npos) << graph;

  // Delete removes the selected node and its edges, in the model too.
  ASSERT_NO_FATAL_FAILURE(FocusOn(viewer));
  const int keys = seen.keys;
  input.Char(WXK_DELETE);
  ASSERT_TRUE(PumpUntil([&] { return seen.keys > keys && viewer->GetNodes().size() == 2; }));
  EXPECT_TRUE(viewer->GetEdges().empty());
  EXPECT_EQ(firstModel->consumer, nullptr);
  EXPECT_TRUE(lastModel->inputs.empty());
  EXPECT_EQ(tree->GetPropertyGrid()->GetPropertyByName("Name"), nullptr);

  // Closed and opened again: both pages work afresh on the template.
  ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
  frame = OpenOnHero();
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NO_FATAL_FAILURE(ClickTab(frame, CMultiWindow::kAnimSetPage));
  EXPECT_NE(frame->GetAnimSetPage()->GetPreview()->GetShownNode(), nullptr);
  EXPECT_EQ(frame->GetAnimSetPage()->GetClipList()->GetCount(), 2u);
  ASSERT_NO_FATAL_FAILURE(ClickTab(frame, CMultiWindow::kAnimTreePage));
  EXPECT_TRUE(frame->GetAnimTreePage()->GetViewer()->GetNodes().empty());
  EXPECT_NE(frame->GetAnimTreePage()->GetPreview()->GetShownNode(), nullptr);
  SaveScreenshot(frame, "AnimationPagesEndToEndGui_Reopened.png");
  ASSERT_NO_FATAL_FAILURE(CloseLibraryEditor(frame));
  EXPECT_EQ(ErrorEntries(), "");
}

// The clip chosen plays round and round on the mesh shown: "run" is the
// file's second half second, over which the arm rises from 160 to 190.
TEST_F(AnimationPagesGui, AChosenClipPlaysRoundAndRoundOnTheMesh) {
  auto* page = new CAnimSetEditorWindow(m_frame, wxID_ANY, "Animation Set Editor");
  m_frame->Show();
  const std::string guard = (std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() /
                             "samples" / "content" / "common" / "meshes" / "guard_skinned.bdae")
                                .string();
  page->SetLevelObject(ObjectWithFiles("Hero", m_hero.c_str(), guard.c_str()));
  ASSERT_NE(page->GetPreview()->GetShownNode(), nullptr);
  Choose(page->GetClipList(), 1);
  const orvane::scene::ISceneNode* arm = FindSceneNode(page->GetPreview()->GetShownNode(), "guard_arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_FLOAT_EQ(arm->getPosition().Z, 160.0f);
  for (const float z : {166.0f, 172.0f, 178.0f, 184.0f, 160.0f, 166.0f}) {
    page->GetPreview()->Animate(100);
    EXPECT_NEAR(arm->getPosition().Z, z, 1e-3f);
  }
  // Another clip starts from its own beginning.
  Choose(page->GetClipList(), 0);
  EXPECT_FLOAT_EQ(arm->getPosition().Z, 130.0f);
  page->GetPreview()->Animate(250);
  EXPECT_NEAR(arm->getPosition().Z, 145.0f, 1e-3f);
}

}  // namespace
}  // namespace lanthorn::test::anim_editors
