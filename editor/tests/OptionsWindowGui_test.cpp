// The options dialog over settings made by the test: the controls show the
// settings, integer and number fields store what they read (and refuse what
// they must), the handlers store and apply, the "Selection" page's rows, the
// effects preview environment, settings a hand-edited file could hold, and a
// screenshot of every page.
#include "MainWindow/OptionsWindow.h"

#include <climits>
#include <limits>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "LevelManager/Animation/IAnimatedObject.h"
#include "Orvane/SceneNodes/WireframeBox.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "Utils/Utils.h"
#include "emitterTestSupport.h"
#include "formTable.h"
#include "levelObjectFixture.h"
#include "optionsDialogParts.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace options_window_gui_test {

using lanthorn::test::ChooseOption;
using lanthorn::test::PickOptionPath;
using lanthorn::test::TickOption;

// The dialog with its protected parts in reach, a preview scene of the
// test's own and the mesh "loaded" from any path. The load the constructor
// itself makes runs before these overrides exist: it uses the real loader.
class CTestOptions : public lanthorn::test::COptionsParts<COptionsWindow> {
 public:
  explicit CTestOptions(wxWindow* parent) : COptionsParts(parent, 6215, "not the title") {}

  orvane::scene::CSceneManager* previewScene = nullptr;
  orvane::scene::ISceneNodePtr meshToLoad;
  std::vector<std::pair<int, int>> displayTypes;

  orvane::scene::CSceneManager* GetEffectsEditorScene() const override { return previewScene; }
  orvane::scene::ISceneNodePtr LoadMeshScene(const wxString& path) override {
    (void)path;
    return meshToLoad;
  }
  void SetDisplayType(int kind, int choice) override { displayTypes.emplace_back(kind, choice); }

};

// The level singletons, with the library and the selection in reach.
struct SOptionsWorld : lanthorn::test::SLevelWorld {
  using LevelObjectFixture::AddTemplate;
  using LevelObjectFixture::mSelection;
};

// Counts the selection's change notices.
struct CSelectionNotices : CLevelObjectInspector {
  void OnSelectionChanged() override { ++count; }
  int count = 0;
};

class OptionsWindowGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mParent = new wxFrame(nullptr, wxID_ANY, "options parent");
  }
  void TearDown() override {
    mDialog.reset();
    if (mParent) mParent->Destroy();
    StopWindows();
  }

  CEditorProperties& Settings() { return mWorld.mSettings; }
  CEffectsConfig& Effects() { return *mWorld.mSettings.GetEffectsConfig(); }

  CTestOptions& Make() {
    mDialog = std::make_unique<CTestOptions>(mParent);
    mDialog->previewScene = mScene.get();
    return *mDialog;
  }

  // Runs a control's handler as the control itself does when used.
  static void Send(wxWindow* control, wxEventType type) {
    std::unique_ptr<wxEvent> event = lanthorn::test::MakeEvent(type, control);
    control->GetEventHandler()->ProcessEvent(*event);
  }
  // A preview mesh: "Root" holding "Bone1", which holds an unnamed node.
  static orvane::scene::ISceneNodePtr MakeMesh() {
    orvane::scene::ISceneNodePtr root(new orvane::scene::CEmptySceneNode());
    root->setName("Root");
    orvane::scene::ISceneNodePtr bone(new orvane::scene::CEmptySceneNode());
    bone->setName("Bone1");
    root->addChild(bone.get());
    orvane::scene::ISceneNodePtr unnamed(new orvane::scene::CEmptySceneNode());
    bone->addChild(unnamed.get());
    return root;
  }

  // A project effect of the preview scene with emitters under its root.
  CPSEffect* AddEffect(const char* name, int emitters) {
    auto* effect = new CPSEffect(wxString(name));
    mEffectsManager.Effects.push_back(effect);
    for (int i = 0; i < emitters; ++i) {
      cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
      mScene->getRootSceneNode()->addChild(emitter.get());
      effect->AddEmitter(emitter);
    }
    return effect;
  }

  SOptionsWorld mWorld;
  orvane::scene::CSceneManagerPtr mScene{new orvane::scene::CSceneManager()};
  CEffectsManagerCQE mEffectsManager{mScene};
  wxFrame* mParent = nullptr;
  std::unique_ptr<CTestOptions> mDialog;
};

TEST_F(OptionsWindowGui, EveryControlShowsItsSetting) {
  CEditorProperties& s = Settings();
  s.SetBoxWireframe(true);
  s.SetCollisionWireframe(false);
  s.SetSelectBoundingBox(true);
  s.SetGridHideSmallCells(true);
  s.SetGridShowFull(false);
  s.SetRandomScaleOffset(15);
  s.SetRandomRotateOffset(30);
  s.SetSnapCollisionOffset(4);
  s.SetGridSize(200);
  s.SetGridCellSize(3);
  s.SetGridGroupSize(10);
  s.SetAutolinkWaypoints(false);
  s.SetShowAllLinks(true);
  s.SetShowVisibleLinks(true);
  s.SetShowWpLineWithDepthTest(true);
  s.SetWpLineWithWidth(2.5f);
  s.SetDisableMipmaps(true);
  s.SetDisableFog(true);
  s.SetCenterOnDblClickWndw(false);
  s.SetCenterOnDblClickTree(false);
  s.SetBackupOnSave(false);
  s.SetAllowForceLevelLoad(true);
  s.SetAutoSave(true);
  s.SetAutoSaveInterval(120);
  s.SetUsePvx(true);
  s.SetViewHiddenProperties(false);
  s.SetViewSelectionProjection(false);
  s.SetCollisionDisplayType("Wireframe");
  s.SetGeometryDisplayType("Overlay");
  s.SetNavmeshDisplayType("Normal");
  s.SetSystemUnits(4);
  s.SetSystemUnitsScale(2.5f);
  s.SetGridUnits(3);
  s.SetMinCenterCameraDistance(7.25f);
  s.SetGOLMinCenterCameraDistance(4.5f);
  s.SetEditorCameraPosX(1.0f);
  s.SetEditorCameraPosY(-2.0f);
  s.SetEditorCameraPosZ(3.5f);
  s.SetGOLEditorCameraPosX(4.0f);
  s.SetGOLEditorCameraPosY(5.0f);
  s.SetGOLEditorCameraPosZ(6.0f);
  s.SetEditorBGColor(wxColour(10, 20, 30));
  s.SetGolBGColor(wxColour(40, 50, 60));
  s.SetHideSmallObjects(true);
  s.SetHideSmallObjectsSize(12.9f);
  Effects().SetEnvLoopAnim(true);
  Effects().SetEnvVisible(false);
  Effects().SetBackgroundColour(wxColour(70, 80, 90));
  Effects().SetEnvLinkNode("Bone1");
  IWireframeBox::SetShowWireframe(false);

  CTestOptions& d = Make();
  EXPECT_EQ(d.GetTitle(), "Options");
  EXPECT_EQ(d.GetId(), 6215);
  EXPECT_TRUE(IWireframeBox::IsShowWireframe());
  const std::vector<std::pair<wxCheckBox*, bool>> boxes = {
      {d.m_checkBoxShowTriggerWireframe, true},     {d.m_checkBoxShowCollisionsWireframe, false},
      {d.m_checkBoxBoundingBoxPivot, true},         {d.m_checkBoxHideUnitSubdivisions, true},
      {d.m_checkBoxShowFullGrid, false},            {d.m_checkBoxAutoLinkWaypoints, false},
      {d.m_checkBoxShowAllLinks, true},             {d.m_checkBoxShowPath, true},
      {d.m_checkBoxShowLinksOverGeometry, true},    {d.m_checkBoxDisableMipmaps, true},
      {d.m_checkBoxDisableFog, true},               {d.m_checkBoxCenterOnMainWindow, false},
      {d.m_checkBoxCenterOnObjectTree, false},      {d.m_checkBoxBackupOnSave, false},
      {d.m_checkBoxAllowForceLoad, true},           {d.m_checkBoxAutosave, true},
      {d.m_checkBoxUsePvx, true},                   {d.m_checkBoxViewHiddenProperties, false},
      {d.m_checkBoxViewSelectionProjection, false}, {d.m_checkBoxHideSmallObjects, true},
      {d.m_checkBoxLoopAnim, true},                 {d.m_checkBoxVisible, false}};
  for (const auto& [box, value] : boxes) EXPECT_EQ(box->GetValue(), value) << box->GetLabel();
  const std::vector<std::pair<wxTextCtrl*, const char*>> fields = {
      {d.m_textCtrlRandomScale, "15"},
      {d.m_textCtrlRandomRotate, "30"},
      {d.m_textCtrlSnapCollision, "4"},
      {d.m_textCtrlGridSize, "200"},
      {d.m_textCtrlUnitSize, "3"},
      {d.m_textCtrlUnitSubdivisions, "10"},
      {d.m_textCtrlAutosaveInterval, "120"},
      {d.m_textCtrlLinksLineWidth, "2.500000"},
      {d.m_textCtrlSystemUnitsScale, "2.500000"},
      {d.m_textCtrlAutocenterDistance, "7.250000"},
      {d.m_textCtrlGolAutocenterDistance, "4.500000"},
      {d.m_textCtrlCameraX, "1.000000"},
      {d.m_textCtrlCameraY, "-2.000000"},
      {d.m_textCtrlCameraZ, "3.500000"},
      {d.m_textCtrlGolCameraX, "4.000000"},
      {d.m_textCtrlGolCameraY, "5.000000"},
      {d.m_textCtrlGolCameraZ, "6.000000"}};
  for (const auto& [field, text] : fields) EXPECT_EQ(field->GetValue(), text);
  EXPECT_TRUE(d.m_textCtrlAutosaveInterval->IsEnabled());
  EXPECT_EQ(d.m_comboBoxCollisionDisplay->GetValue(), "Wireframe");
  EXPECT_EQ(d.m_comboBoxGeometryDisplay->GetValue(), "Overlay");
  EXPECT_EQ(d.m_comboBoxNavmeshDisplay->GetValue(), "Normal");
  EXPECT_EQ(d.m_choiceSystemUnits->GetSelection(), 4);
  EXPECT_EQ(d.m_choiceUnitSize->GetSelection(), 3);
  EXPECT_EQ(d.m_staticTextAutocenterUnit->GetLabel(), GetUnitName(4));
  EXPECT_EQ(d.m_colourPickerBackground->GetColour(), wxColour(10, 20, 30));
  EXPECT_EQ(d.m_colourPickerGolBackground->GetColour(), wxColour(40, 50, 60));
  EXPECT_EQ(d.m_colourPickerEffectsBackground->GetColour(), wxColour(70, 80, 90));
  // A stored 12.9 truncated.
  EXPECT_EQ(d.m_sliderSmallObjectsSize->GetValue(), 12);
  // Loading the (absent) mesh empties the link node.
  EXPECT_EQ(Effects().GetEnvLinkNode(), "");
  // Read back as shown: the stored values are those of the fields.
  EXPECT_FLOAT_EQ(s.GetWpLineWithWidth(), 2.5f);
  EXPECT_EQ(s.GetGridSize(), 200);
  EXPECT_EQ(s.GetAutoSaveInterval(), 120);
  EXPECT_FLOAT_EQ(s.GetHideSmallObjectsSize(), 12.9f);
}

TEST_F(OptionsWindowGui, SecondsFieldIsEnabledOnlyWithAutosave) {
  for (const bool autosave : {true, false}) {
    SCOPED_TRACE(autosave);
    Settings().SetAutoSave(autosave);
    CTestOptions& d = Make();
    EXPECT_EQ(d.m_textCtrlAutosaveInterval->IsEnabled(), autosave);
    TickOption(d.m_checkBoxAutosave, !autosave);
    EXPECT_EQ(Settings().IsAutoSave(), !autosave);
    EXPECT_EQ(d.m_textCtrlAutosaveInterval->IsEnabled(), !autosave);
  }
}

// What typing a text in an integer field does, starting from a stored 42.
struct SIntCase {
  const char* label;
  const char* typed;
  int stored;         // the setting afterwards
  const char* shown;  // the field afterwards
};

class OptionsWindowIntGui : public OptionsWindowGui, public testing::WithParamInterface<SIntCase> {};

TEST_P(OptionsWindowIntGui, FieldStoresOrPutsTheStoredValueBack) {
  const SIntCase& c = GetParam();
  CEditorProperties& s = Settings();
  CTestOptions& d = Make();
  const std::vector<std::pair<wxTextCtrl*, int& (CEditorProperties::*)()>> fields = {
      {d.m_textCtrlRandomScale, &CEditorProperties::GetRandomScaleOffset},
      {d.m_textCtrlRandomRotate, &CEditorProperties::GetRandomRotateOffset},
      {d.m_textCtrlSnapCollision, &CEditorProperties::GetSnapCollisionOffset},
      {d.m_textCtrlAutosaveInterval, &CEditorProperties::GetAutoSaveInterval},
      {d.m_textCtrlGridSize, &CEditorProperties::GetGridSize},
      {d.m_textCtrlUnitSize, &CEditorProperties::GetGridCellSize},
      {d.m_textCtrlUnitSubdivisions, &CEditorProperties::GetGridGroupSize}};
  for (const auto& [field, setting] : fields) {
    SCOPED_TRACE(field->GetId());
    field->SetValue("42");
    ASSERT_EQ((s.*setting)(), 42);
    field->SetValue(wxString::FromUTF8(c.typed));
    EXPECT_EQ((s.*setting)(), c.stored);
    EXPECT_EQ(field->GetValue(), c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OptionsWindowIntGui,
    testing::Values(SIntCase{"Zero", "0", 42, "42"}, SIntCase{"TrailingLetter", "12a", 42, "42"},
                    SIntCase{"LeadingZeros", "007", 7, "007"}, SIntCase{"DigitAfterLetter", "12a3", 12, "12a3"},
                    SIntCase{"Negative", "-5", 42, "42"}, SIntCase{"PastInt", "99999999999", 42, "42"},
                    SIntCase{"Largest", "2147483647", INT_MAX, "2147483647"},
                    SIntCase{"PastLargest", "2147483648", 42, "42"},
                    // Left for the user to type on; nothing stored.
                    SIntCase{"Empty", "", 42, ""}, SIntCase{"NoNumber", "abc", 42, "abc"}),
    [](const testing::TestParamInfo<SIntCase>& info) { return std::string(info.param.label); });

TEST_F(OptionsWindowGui, StoredIntegerOutsideTheRangeIsBroughtToTheNearestBoundOnce) {
  Settings().SetGridSize(0);
  Settings().SetRandomScaleOffset(-7);
  Settings().SetAutoSaveInterval(INT_MIN);
  CTestOptions& d = Make();
  EXPECT_EQ(Settings().GetGridSize(), 1);
  EXPECT_EQ(d.m_textCtrlGridSize->GetValue(), "1");
  EXPECT_EQ(Settings().GetRandomScaleOffset(), 1);
  EXPECT_EQ(d.m_textCtrlRandomScale->GetValue(), "1");
  EXPECT_EQ(Settings().GetAutoSaveInterval(), 1);
}

struct SNumberCase {
  const char* label;
  const char* typed;
  float stored;
};

class OptionsWindowNumberGui : public OptionsWindowGui, public testing::WithParamInterface<SNumberCase> {};

TEST_P(OptionsWindowNumberGui, FieldStoresTheLeadingNumberOrZero) {
  const SNumberCase& c = GetParam();
  CEditorProperties& s = Settings();
  CTestOptions& d = Make();
  const std::vector<std::pair<wxTextCtrl*, float (CEditorProperties::*)() const>> fields = {
      {d.m_textCtrlLinksLineWidth, &CEditorProperties::GetWpLineWithWidth},
      {d.m_textCtrlAutocenterDistance, &CEditorProperties::GetMinCenterCameraDistance},
      {d.m_textCtrlGolAutocenterDistance, &CEditorProperties::GetGOLMinCenterCameraDistance},
      {d.m_textCtrlCameraX, &CEditorProperties::GetEditorCameraPosX},
      {d.m_textCtrlGolCameraZ, &CEditorProperties::GetGOLEditorCameraPosZ},
      {d.m_textCtrlSystemUnitsScale, &CEditorProperties::GetSystemUnitsScale}};
  for (const auto& [field, setting] : fields) {
    field->SetValue("9");
    field->SetValue(wxString::FromUTF8(c.typed));
    EXPECT_FLOAT_EQ((s.*setting)(), c.stored) << field->GetName();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OptionsWindowNumberGui,
    testing::Values(SNumberCase{"Decimal", "2.5", 2.5f}, SNumberCase{"LeadingPart", "3x", 3.0f},
                    SNumberCase{"Negative", "-1.25", -1.25f}, SNumberCase{"NotANumber", "abc", 0.0f},
                    SNumberCase{"Empty", "", 0.0f}, SNumberCase{"Nan", "nan", 0.0f},
                    SNumberCase{"Infinity", "inf", 0.0f}, SNumberCase{"PastFloat", "1e300", 0.0f}),
    [](const testing::TestParamInfo<SNumberCase>& info) { return std::string(info.param.label); });

TEST_F(OptionsWindowGui, DisplayTypeChoicesStoreTheTextAndHandKindAndIndexToTheLevel) {
  CTestOptions& d = Make();
  struct SDisplayCase {
    wxComboBox* combo;
    int index;
    int kind;
    wxString (CEditorProperties::*stored)() const;
    const char* text;
  };
  const SDisplayCase cases[] = {
      {d.m_comboBoxCollisionDisplay, 1, 1, &CEditorProperties::GetCollisionDisplayType, "Wireframe"},
      {d.m_comboBoxGeometryDisplay, 2, 0, &CEditorProperties::GetGeometryDisplayType, "Overlay"},
      {d.m_comboBoxNavmeshDisplay, 1, 2, &CEditorProperties::GetNavmeshDisplayType, "Wireframe"},
      {d.m_comboBoxCollisionDisplay, 0, 1, &CEditorProperties::GetCollisionDisplayType, "Normal"}};
  for (const SDisplayCase& c : cases) {
    SCOPED_TRACE(c.text);
    d.displayTypes.clear();
    c.combo->SetSelection(c.index);
    Send(c.combo, wxEVT_COMMAND_COMBOBOX_SELECTED);
    EXPECT_EQ((Settings().*c.stored)(), c.text);
    ASSERT_EQ(d.displayTypes.size(), 1u);
    EXPECT_EQ(d.displayTypes[0], std::make_pair(c.kind, c.index));
  }
}

TEST_F(OptionsWindowGui, CheckBoxesStoreAndApplyTheirSetting) {
  CTestOptions& d = Make();
  struct SBoxCase {
    wxCheckBox* box;
    bool (CEditorProperties::*stored)() const;
  };
  const SBoxCase cases[] = {{d.m_checkBoxShowTriggerWireframe, &CEditorProperties::IsBoxWireframe},
                            {d.m_checkBoxShowCollisionsWireframe, &CEditorProperties::IsCollisionWireframe},
                            {d.m_checkBoxBoundingBoxPivot, &CEditorProperties::IsSelectBoundingBox},
                            {d.m_checkBoxAutoLinkWaypoints, &CEditorProperties::IsAutolinkWaypoints},
                            {d.m_checkBoxShowAllLinks, &CEditorProperties::IsShowAllLinks},
                            {d.m_checkBoxShowPath, &CEditorProperties::IsShowVisibleLinks},
                            {d.m_checkBoxShowLinksOverGeometry, &CEditorProperties::IsShowWpLineWithDepthTest},
                            {d.m_checkBoxDisableMipmaps, &CEditorProperties::IsDisableMipmaps},
                            {d.m_checkBoxUsePvx, &CEditorProperties::IsUsePvx},
                            {d.m_checkBoxDisableFog, &CEditorProperties::IsDisableFog},
                            {d.m_checkBoxCenterOnMainWindow, &CEditorProperties::IsCenterOnDblClickWndw},
                            {d.m_checkBoxCenterOnObjectTree, &CEditorProperties::IsCenterOnDblClickTree},
                            {d.m_checkBoxBackupOnSave, &CEditorProperties::IsBackupOnSave},
                            {d.m_checkBoxAllowForceLoad, &CEditorProperties::IsAllowForceLevelLoad},
                            {d.m_checkBoxAutosave, &CEditorProperties::IsAutoSave},
                            {d.m_checkBoxViewHiddenProperties, &CEditorProperties::IsViewHiddenProperties},
                            {d.m_checkBoxViewSelectionProjection, &CEditorProperties::IsViewSelectionProjection},
                            {d.m_checkBoxHideSmallObjects, &CEditorProperties::IsHideSmallObjects},
                            {d.m_checkBoxHideUnitSubdivisions, &CEditorProperties::IsGridHideSmallCells},
                            {d.m_checkBoxShowFullGrid, &CEditorProperties::IsGridShowFull}};
  for (const SBoxCase& c : cases)
    for (const bool value : {true, false, true}) {
      TickOption(c.box, value);
      EXPECT_EQ((Settings().*c.stored)(), value) << c.box->GetLabel();
    }
  // The process-wide wireframe switch follows its box.
  TickOption(d.m_checkBoxShowTriggerWireframe, false);
  EXPECT_FALSE(IWireframeBox::IsShowWireframe());
  TickOption(d.m_checkBoxShowTriggerWireframe, true);
  EXPECT_TRUE(IWireframeBox::IsShowWireframe());

  // "Show Path" has the drawn links rebuilt.
  mWorld.mLevel.SetLinkDisplayDirty(false);
  TickOption(d.m_checkBoxShowPath, false);
  EXPECT_TRUE(mWorld.mLevel.IsLinkDisplayDirty());

  // The pivot box has the selection's centre recomputed.
  CSelectionNotices notices;
  mWorld.mSelection.AddInspector(&notices);
  TickOption(d.m_checkBoxBoundingBoxPivot, false);
  EXPECT_EQ(notices.count, 1);
  mWorld.mSelection.RemoveInspector(&notices);
}

TEST_F(OptionsWindowGui, SliderStoresItsPositionAndUnitsFollowTheirChoices) {
  CTestOptions& d = Make();
  d.m_sliderSmallObjectsSize->SetValue(37);
  Send(d.m_sliderSmallObjectsSize, wxEVT_SCROLL_THUMBTRACK);
  EXPECT_EQ(Settings().GetHideSmallObjectsSize(), 37.0f);

  ChooseOption(d.m_choiceSystemUnits, 4);
  EXPECT_EQ(Settings().GetSystemUnits(), 4);
  EXPECT_EQ(d.m_staticTextAutocenterUnit->GetLabel(), GetUnitName(4));
  ChooseOption(d.m_choiceUnitSize, 2);
  EXPECT_EQ(Settings().GetGridUnits(), 2);

  d.m_colourPickerBackground->SetColour(wxColour(1, 2, 3));
  wxColourPickerEvent colour(d.m_colourPickerBackground, d.m_colourPickerBackground->GetId(), wxColour(1, 2, 3));
  d.m_colourPickerBackground->GetEventHandler()->ProcessEvent(colour);
  EXPECT_EQ(Settings().GetEditorBGColor(), wxColour(1, 2, 3));
  wxColourPickerEvent gol(d.m_colourPickerGolBackground, d.m_colourPickerGolBackground->GetId(), wxColour(4, 5, 6));
  d.m_colourPickerGolBackground->GetEventHandler()->ProcessEvent(gol);
  EXPECT_EQ(Settings().GetColour(), wxColour(4, 5, 6));
  wxColourPickerEvent effects(d.m_colourPickerEffectsBackground, d.m_colourPickerEffectsBackground->GetId(),
                              wxColour(7, 8, 9));
  d.m_colourPickerEffectsBackground->GetEventHandler()->ProcessEvent(effects);
  EXPECT_EQ(Effects().GetBackgroundColour(), wxColour(7, 8, 9));
}

TEST_F(OptionsWindowGui, SelectionRowsListNoneAndTheTemplatesByName) {
  mWorld.AddTemplate("Zebra", "", lanthorn::test::PARTS_NONE);
  mWorld.AddTemplate("Apple", "", lanthorn::test::PARTS_NONE);
  mWorld.AddTemplate("Mango", "", lanthorn::test::PARTS_NONE);
  Settings().SetSelectionMapEntry(0, "[none]");
  Settings().SetSelectionMapEntry(1, "mango");  // ignoring case
  Settings().SetSelectionMapEntry(2, "Removed");
  CTestOptions& d = Make();
  ASSERT_EQ(d.m_sizerSelection->GetItemCount(), 20u);
  for (int row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    wxSizerItem* label = d.m_sizerSelection->GetItem(static_cast<size_t>(2 * row));
    wxSizerItem* choiceItem = d.m_sizerSelection->GetItem(static_cast<size_t>(2 * row + 1));
    auto* text = dynamic_cast<wxStaticText*>(label->GetWindow());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), wxString::Format("Selection: - %d ", row));
    EXPECT_EQ(label->GetBorder(), 0);
    auto* choice = dynamic_cast<wxChoice*>(choiceItem->GetWindow());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetId(), 6222 + row);
    EXPECT_EQ(choiceItem->GetBorder(), 5);
    EXPECT_EQ(choiceItem->GetFlag(), FormSizerFlags(d.m_sizerSelection, wxALL | wxEXPAND));
    // Built with the templates only, nothing chosen.
    ASSERT_EQ(choice->GetCount(), 3u);
    EXPECT_EQ(choice->GetString(0), "Apple");
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
  }

  d.RefreshSelectionMap();
  const char* listed[] = {"[none]", "Apple", "Mango", "Zebra"};
  for (int row = 0; row < 10; ++row) {
    auto* choice = dynamic_cast<wxChoice*>(d.FindWindow(6222 + row));
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->GetCount(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(choice->GetString(i), listed[i]);
  }
  EXPECT_EQ(dynamic_cast<wxChoice*>(d.FindWindow(6222))->GetSelection(), 0);
  EXPECT_EQ(dynamic_cast<wxChoice*>(d.FindWindow(6223))->GetStringSelection(), "Mango");
  EXPECT_EQ(dynamic_cast<wxChoice*>(d.FindWindow(6224))->GetSelection(), wxNOT_FOUND);
  // An unset slot has the empty text, which no entry has.
  EXPECT_EQ(dynamic_cast<wxChoice*>(d.FindWindow(6231))->GetSelection(), wxNOT_FOUND);

  // Choosing stores the text the quick templates read.
  ChooseOption(dynamic_cast<wxChoice*>(d.FindWindow(6225)), 3);
  EXPECT_EQ(Settings().GetSelectionMapEntry(3), "Zebra");
  ChooseOption(dynamic_cast<wxChoice*>(d.FindWindow(6223)), 0);
  EXPECT_EQ(Settings().GetSelectionMapEntry(1), "[none]");
}

TEST_F(OptionsWindowGui, PreviewMeshListsItsNamedNodesAndHoldsTheEmitters) {
  Effects().SetEnvLinkNode("Old");
  CPSEffect* effect = AddEffect("fire", 2);
  CTestOptions& d = Make();
  d.meshToLoad = MakeMesh();
  PickOptionPath(d.m_filePickerMesh, "/data/env/mesh.bdae");
  ASSERT_EQ(d.GetEnvMesh(), d.meshToLoad);
  EXPECT_EQ(Effects().GetEnvMeshFile(), "/data/env/mesh.bdae");
  EXPECT_EQ(d.GetEnvMesh()->getParent(), mScene->getRootSceneNode());
  EXPECT_TRUE(d.GetEnvMesh()->isVisible());
  ASSERT_EQ(d.m_choiceLinkNode->GetCount(), 3u);
  EXPECT_EQ(d.m_choiceLinkNode->GetString(0), "");
  EXPECT_EQ(d.m_choiceLinkNode->GetString(1), "Root");
  EXPECT_EQ(d.m_choiceLinkNode->GetString(2), "Bone1");
  EXPECT_EQ(Effects().GetEnvLinkNode(), "");

  // A node name: every emitter goes under that node of the mesh.
  ChooseOption(d.m_choiceLinkNode, 2);
  orvane::scene::ISceneNode* bone = d.FindEnvLinkNode();
  ASSERT_NE(bone, nullptr);
  EXPECT_STREQ(bone->getName(), "Bone1");
  for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters()) EXPECT_EQ(emitter->getParent(), bone);
  EXPECT_EQ(Effects().GetEnvLinkNode(), "Bone1");
  // The empty entry: back under the preview scene's root.
  ChooseOption(d.m_choiceLinkNode, 0);
  for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
    EXPECT_EQ(emitter->getParent(), mScene->getRootSceneNode());
  EXPECT_EQ(Effects().GetEnvLinkNode(), "");

  // "Visible" shows and hides the mesh.
  TickOption(d.m_checkBoxVisible, false);
  EXPECT_FALSE(d.GetEnvMesh()->isVisible());
  EXPECT_FALSE(Effects().IsEnvVisible());
  TickOption(d.m_checkBoxVisible, true);
  EXPECT_TRUE(d.GetEnvMesh()->isVisible());

  // The mesh's "Clear" drops it and its paths, and brings the emitters home.
  ChooseOption(d.m_choiceLinkNode, 1);
  orvane::scene::ISceneNodePtr mesh = d.GetEnvMesh();
  Effects().SetEnvAnimFile("kept.bdae");
  Send(d.m_buttonClearMesh, wxEVT_COMMAND_BUTTON_CLICKED);
  EXPECT_FALSE(d.GetEnvMesh());
  EXPECT_EQ(mesh->getParent(), nullptr);
  EXPECT_TRUE(d.m_filePickerMesh->GetPath().empty());
  EXPECT_TRUE(d.m_filePickerAnim->GetPath().empty());
  EXPECT_EQ(Effects().GetEnvMeshFile(), "");
  EXPECT_EQ(Effects().GetEnvLinkNode(), "");
  EXPECT_EQ(Effects().GetEnvAnimFile(), "kept.bdae");
  EXPECT_EQ(d.m_choiceLinkNode->GetCount(), 0u);
  for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters())
    EXPECT_EQ(emitter->getParent(), mScene->getRootSceneNode());
}

// The stored link node outlives a reload of a mesh that still has that node
// (the window loads the stored mesh when made and again once the effects
// editor has its scene): the choice shows it and the emitters hang under it.
TEST_F(OptionsWindowGui, AReloadedMeshKeepsTheStoredLinkNode) {
  CPSEffect* effect = AddEffect("fire", 2);
  CTestOptions& d = Make();
  d.meshToLoad = MakeMesh();
  PickOptionPath(d.m_filePickerMesh, "/data/env/mesh.bdae");
  Effects().SetEnvLinkNode("Bone1");
  d.meshToLoad = MakeMesh();
  d.LoadEnvMesh();
  EXPECT_EQ(Effects().GetEnvLinkNode(), "Bone1");
  EXPECT_EQ(d.m_choiceLinkNode->GetStringSelection(), "Bone1");
  orvane::scene::ISceneNode* bone = d.FindEnvLinkNode();
  ASSERT_NE(bone, nullptr);
  for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters()) EXPECT_EQ(emitter->getParent(), bone);
}

TEST_F(OptionsWindowGui, MeshScaleTakesAWholeNumberOnLeavingTheField) {
  CTestOptions& d = Make();
  // Without a mesh nothing happens.
  d.m_textCtrlMeshScale->ChangeValue("2");
  Send(d.m_textCtrlMeshScale, wxEVT_KILL_FOCUS);
  d.meshToLoad = MakeMesh();
  PickOptionPath(d.m_filePickerMesh, "/data/env/mesh.bdae");
  ASSERT_TRUE(d.GetEnvMesh());
  const std::vector<std::pair<const char*, float>> cases = {
      {"2", 2.0f}, {"2x", 1.0f}, {"0.5", 0.5f}, {"", 1.0f}, {"nan", 1.0f}, {"1e300", 1.0f}};
  for (const auto& [text, scale] : cases) {
    SCOPED_TRACE(text);
    d.GetEnvMesh()->setScale(orvane::core::vector3df(7.0f, 7.0f, 7.0f));
    d.m_textCtrlMeshScale->ChangeValue(text);
    Send(d.m_textCtrlMeshScale, wxEVT_KILL_FOCUS);
    const orvane::core::vector3df& got = d.GetEnvMesh()->getScale();
    EXPECT_EQ(got.X, scale);
    EXPECT_EQ(got.Y, scale);
    EXPECT_EQ(got.Z, scale);
  }
}

TEST_F(OptionsWindowGui, UnreadableAnimationIsLoggedAndClearEmptiesBothLists) {
  CTestOptions& d = Make();
  d.meshToLoad = MakeMesh();
  PickOptionPath(d.m_filePickerMesh, "/data/env/mesh.bdae");
  const lanthorn::test::ScopedTempDir temp("lanthorn-options-anim");
  const std::string path = (temp.path() / "broken.bdae").string();
  lanthorn::test::WriteAll(temp.path() / "broken.bdae", "not a database");
  PickOptionPath(d.m_filePickerAnim, path);
  EXPECT_TRUE(mWorld.Logged(SLogEntry::KIND_ERROR,
                            wxString::FromUTF8("Animation loading: Cannot load animation from \"" + path + "\"")))
      << mWorld.Entries();
  EXPECT_EQ(d.GetEnvAnimation(), nullptr);
  ASSERT_EQ(d.m_choiceAnimation->GetCount(), 1u);
  EXPECT_EQ(d.m_choiceAnimation->GetString(0), "");
  EXPECT_EQ(Effects().GetEnvAnimFile(), wxString::FromUTF8(path));

  // The animation's "Clear" empties both lists and its picker; the mesh stays.
  ASSERT_EQ(d.m_choiceLinkNode->GetCount(), 3u);
  Send(d.m_buttonClearAnim, wxEVT_COMMAND_BUTTON_CLICKED);
  EXPECT_EQ(d.m_choiceAnimation->GetCount(), 0u);
  EXPECT_EQ(d.m_choiceLinkNode->GetCount(), 0u);
  EXPECT_TRUE(d.m_filePickerAnim->GetPath().empty());
  EXPECT_TRUE(d.GetEnvMesh());
  EXPECT_EQ(Effects().GetEnvAnimFile(), wxString::FromUTF8(path));
}

TEST_F(OptionsWindowGui, BackgroundImageClearEmptiesPickerSettingAndTexture) {
  CTestOptions& d = Make();
  PickOptionPath(d.m_filePickerBackgroundImage, "/no/such/picture.tga");
  EXPECT_EQ(Effects().GetBackgroundImage(), "/no/such/picture.tga");
  EXPECT_FALSE(d.GetBackgroundTexture());
  Send(d.m_buttonClearBackgroundImage, wxEVT_COMMAND_BUTTON_CLICKED);
  EXPECT_TRUE(d.m_filePickerBackgroundImage->GetPath().empty());
  EXPECT_EQ(Effects().GetBackgroundImage(), "");
  EXPECT_FALSE(d.GetBackgroundTexture());
}

TEST_F(OptionsWindowGui, SettingsAHandEditedFileCouldHoldOpenTheDialogWithFiniteValues) {
  const lanthorn::test::ScopedTempDir temp("lanthorn-options-bad");
  lanthorn::test::WriteAll(temp.path() / "notascene.bdae", "plain text, not a scene");
  const float nan = std::nanf("");
  const float huge = std::numeric_limits<float>::infinity();
  CEditorProperties& s = Settings();
  s.SetGridSize(INT_MIN);
  s.SetGridCellSize(-1);
  s.SetGridGroupSize(0);
  s.SetAutoSaveInterval(-100);
  s.SetWpLineWithWidth(nan);
  s.SetMinCenterCameraDistance(huge);
  s.SetGOLMinCenterCameraDistance(-huge);
  s.SetEditorCameraPosX(nan);
  s.SetEditorCameraPosY(huge);
  s.SetGOLEditorCameraPosZ(nan);
  s.SetSystemUnitsScale(nan);
  s.SetHideSmallObjectsSize(nan);
  s.SetGridUnits(99);
  s.SetSystemUnits(-3);
  Effects().SetEnvMeshFile(wxString::FromUTF8((temp.path() / "notascene.bdae").string()));
  Effects().SetBackgroundImage(wxString::FromUTF8((temp.path() / "missing.tga").string()));

  auto dialog = std::make_unique<CTestOptions>(mParent);
  CTestOptions& d = *dialog;
  EXPECT_EQ(s.GetGridSize(), 1);
  EXPECT_EQ(s.GetGridCellSize(), 1);
  EXPECT_EQ(s.GetGridGroupSize(), 1);
  EXPECT_EQ(s.GetAutoSaveInterval(), 1);
  for (const float value : {s.GetWpLineWithWidth(), s.GetMinCenterCameraDistance(), s.GetGOLMinCenterCameraDistance(),
                            s.GetEditorCameraPosX(), s.GetEditorCameraPosY(), s.GetEditorCameraPosZ(),
                            s.GetGOLEditorCameraPosX(), s.GetGOLEditorCameraPosY(), s.GetGOLEditorCameraPosZ(),
                            s.GetSystemUnitsScale()})
    EXPECT_TRUE(std::isfinite(value)) << value;
  EXPECT_EQ(d.m_sliderSmallObjectsSize->GetValue(), 0);
  // Unknown units select nothing.
  EXPECT_EQ(d.m_choiceUnitSize->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(d.m_choiceSystemUnits->GetSelection(), wxNOT_FOUND);
  // The mesh that is no scene is not held (no factory is needed to say so).
  EXPECT_FALSE(d.GetEnvMesh());
  EXPECT_EQ(d.m_choiceLinkNode->GetCount(), 0u);
  d.LoadEnvBGImage();
  EXPECT_FALSE(d.GetBackgroundTexture());
}

TEST_F(OptionsWindowGui, ScreenshotOfEveryPageFilledFromSettings) {
  mWorld.AddTemplate("Barrel", "", lanthorn::test::PARTS_NONE);
  mWorld.AddTemplate("Crate", "", lanthorn::test::PARTS_NONE);
  Settings().SetSelectionMapEntry(0, "Crate");
  Settings().SetRandomScaleOffset(15);
  Settings().SetGridSize(200);
  Settings().SetEditorCameraPosX(12.5f);
  Settings().SetHideSmallObjectsSize(37.0f);
  Settings().SetEditorBGColor(wxColour(40, 90, 160));
  Settings().SetSystemUnits(4);
  Effects().SetBackgroundColour(wxColour(200, 120, 40));
  CTestOptions& d = Make();
  d.RefreshSelectionMap();
  d.meshToLoad = MakeMesh();
  PickOptionPath(d.m_filePickerMesh, "/data/env/mesh.bdae");
  const char* files[] = {"OptionsWindowGui_General.png", "OptionsWindowGui_Camera.png",
                         "OptionsWindowGui_GolCamera.png", "OptionsWindowGui_Units.png",
                         "OptionsWindowGui_Selection.png", "OptionsWindowGui_Environment.png"};
  d.Show();
  for (size_t page = 0; page < 6; ++page) {
    d.m_notebook->SetSelection(page);
    SaveScreenshot(&d, files[page]);
  }
}

}  // namespace options_window_gui_test
