// The property-grid page on a display: a sample component with one property
// of every kind becomes rows of a wxPropertyGrid page, captured to
// screenshots/PropertyGridGui.png beside the test binary.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/utils.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/EditorProperties.h"
#include "SoundManager/SoundProperty.h"
#include "SpriteManager/SpriteFrameProperty.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "wxGuiTest.h"

namespace {

// A page that remembers the edits its change handler reports.
class CRecordingGrid : public CGridProperties {
 public:
  using CGridProperties::CGridProperties;
  // Keeps the pointer as it arrives, null included, so a test can tell an edit reported without a
  // property from no report at all. The pointers are only borrowed.
  void OnPropertyEdited(CBaseProperty* pProperty) override { m_edited.push_back(pProperty); }
  std::vector<CBaseProperty*> m_edited;
};

// Fixture that rebuilds settings, level manager, component and window for each test. The tests
// hand neither mSettings nor mLevel to a page, yet the rows depend on both: on the working
// directory and hidden-row setting of the one, and on the named lists of the other. Both must
// therefore exist before a row is built.
class PropertyGridGui : public WxGuiTest {
 protected:
  // The display check comes first, so a skipped test creates nothing. GoogleTest still calls
  // TearDown after a skip, which then meets a null frame and empty pointers.
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mSettings = std::make_unique<CEditorProperties>();
    // File rows build their InitialPath from this directory, so the "/work\models" expectations
    // below depend on it.
    mSettings->SetWorkingDirectory("/work");
    mLevel = std::make_unique<CLevelManager>();
    mComponent = std::make_unique<CPropertiesContainer>("Sample");
    mFrame = new wxFrame(nullptr, wxID_ANY, "PropertyGridGui", wxDefaultPosition, wxSize(520, 900));
    mManager = new wxPropertyGridManager(mFrame, wxID_ANY, wxDefaultPosition, mFrame->GetClientSize(),
                                         wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION);
  }
  // Runs in the reverse order of SetUp: the rows go before the component whose properties they
  // were built from, and the windows close before StopWindows.
  void TearDown() override {
    delete mFrame;  // the manager and its pages with it
    mComponent.reset();
    mLevel.reset();
    mSettings.reset();
    StopWindows();
  }

  // A page added to the manager, as the owner windows do before building rows.
  template <class Page = CGridProperties>
  Page* AddPage(CLevelObject* pObject = nullptr) {
    // The manager takes ownership of the page in AddPage, so the returned pointer is valid only
    // until the page is removed or the frame is deleted.
    Page* page = new Page(pObject);
    mManager->AddPage("Properties", wxNullBitmap, page);
    return page;
  }

  CBaseProperty* Make(const wxString& name, const wxString& type, const wxString& value,
                      const wxString& flags = "", const wxString& unit = "", const wxString& description = "",
                      const wxString& visible = "") {
    // A failed creation is recorded without stopping the test and null is returned. Callers that
    // need the property must check it, as the row loop does with ASSERT_NE.
    CBaseProperty* property = CreateProperty(name, type, value, flags, unit, description, visible);
    EXPECT_NE(property, nullptr) << name;
    if (property) mComponent->AddProperty(property);
    return property;
  }

  // A flags value is read before the flags text gives it its labels, so the
  // value is set once the labels exist.
  CBaseProperty* Layers() {
    CBaseProperty* layers = Make("Layers", "flags", "", "LABELS(A;B;C)");
    // The labels A, B, C stand for the bits 1, 2 and 4, so "A, C" gives 1 + 4 = 5, the number
    // expected of the Layers row.
    layers->SetValueString("A, C");
    return layers;
  }

  std::unique_ptr<CEditorProperties> mSettings;
  std::unique_ptr<CLevelManager> mLevel;
  std::unique_ptr<CPropertiesContainer> mComponent;
  // Stays null when SetUp skips, which makes the delete in TearDown a no-op.
  wxFrame* mFrame = nullptr;
  // Child window of mFrame and destroyed with it, so it is never deleted on its own.
  wxPropertyGridManager* mManager = nullptr;
};

// Joins numbered labels with semicolons and no trailing one: LabelsOf(3, "t") gives "t0;t1;t2". A
// count of 0 gives an empty string.
wxString LabelsOf(int count, const wxString& stem) {
  wxString labels;
  for (int i = 0; i < count; ++i) labels << (i ? ";" : "") << stem << i;
  return labels;
}

// Initialising the table creates all the properties, in order, before the first row is built. The
// loop then checks class, name and lookup of each row, and the later expectations read values back
// through the page by dotted child names.
TEST_F(PropertyGridGui, BuildsOneRowPerKindOfASampleComponent) {
  CGridProperties* page = AddPage();
  struct Row {
    CBaseProperty* property;
    const char* rowClass;  // null: the page builds no row
  } rows[] = {
      {Make("Count", "int", "3", "", "cm", "How many"), "wxIntProperty"},
      {Make("Speed", "float", "1.5"), "wxFloatProperty"},
      {Make("Enabled", "bool", "true"), "wxBoolProperty"},
      {Make("Mode", "enum", "b", "ENUM(a;b;c)"), "wxEnumProperty"},
      {Make("Frame", "enum", "f1", "ENUM(f0;f1), FRAMES(sprite)"), "wxSpriteFrameProperty"},
      {Layers(), "wxFlagsProperty"},
      {Make("Offset", "vector2d", "1, 2", "LABELS(u)"), "wxStringProperty"},
      {Make("Cell", "vector2di", "4, 5"), "wxStringProperty"},
      {Make("Position", "vector3d", "1, 2, 3"), "wxStringProperty"},
      {Make("Plane", "vector4d", "1, 2, 3, 4"), "wxStringProperty"},
      {Make("Rotation", "quaternion", "0, 0, 0, 1"), "wxStringProperty"},
      {Make("Tint", "color", "10, 20, 30, 40", "LABELS(r;g)"), "wxStringProperty"},
      {Make("Items", "array", "0"), "wxIntProperty"},
      {Make("Mesh", "string", "models\\crate.bdae", "FILE(*.bdae)"), "wxFileProperty"},
      {Make("Choice", "string", "y", "LIST, ENUM(x;y)"), "wxEnumProperty"},
      {Make("Sound", "string", "bang", "SOUND"), "wxSoundProperty"},
      {Make("Title", "string", "crate"), "wxStringProperty"},
      {Make("Fade", "curve", ""), "wxStringProperty"},
      {Make("OnHit", "script", ""), "wxScriptProperty"},
      {Make("Target", "object", "-1"), nullptr},
      {Make("Kind", "template", "-1"), nullptr},
  };
  for (const Row& row : rows) {
    ASSERT_NE(row.property, nullptr);
    // The empty prefix puts the row at the top level, so its lookup name is the bare property
    // name.
    wxPGProperty* built = page->CreateGridProperty(row.property, "");
    if (!row.rowClass) {
      EXPECT_EQ(built, nullptr) << row.property->GetName();
      continue;
    }
    // Has to be fatal, because the next lines dereference the row.
    ASSERT_NE(built, nullptr) << row.property->GetName();
    // wxWidgets' run-time class information names the most derived class, so a row of a subclass
    // would not pass for its base. Wrapping the expected name in wxString compares text instead of
    // pointers.
    EXPECT_EQ(built->GetClassInfo()->GetClassName(), wxString(row.rowClass)) << row.property->GetName();
    EXPECT_EQ(built->GetName(), row.property->GetName());
    EXPECT_EQ(page->GetPropertyByName(row.property->GetName()), built);
  }

  EXPECT_EQ(page->GetPropertyValueAsInt("Count"), 3);
  EXPECT_DOUBLE_EQ(page->GetPropertyValueAsDouble("Speed"), 1.5);
  EXPECT_TRUE(page->GetPropertyValueAsBool("Enabled"));
  EXPECT_EQ(page->GetPropertyByName("Mode")->GetChoiceSelection(), 1);
  EXPECT_EQ(page->GetPropertyValueAsInt("Frame"), 1);
  EXPECT_EQ(wxDynamicCast(page->GetPropertyByName("Frame"), wxSpriteFrameProperty)->GetChoices().size(), 2u);
  EXPECT_EQ(page->GetPropertyValueAsLong("Layers"), 5);
  EXPECT_EQ(page->GetPropertyValueAsInt("Items"), 0);
  EXPECT_EQ(page->GetPropertyValueAsString("Sound"), "bang");
  EXPECT_EQ(page->GetPropertyValueAsString("Title"), "crate");
  EXPECT_EQ(page->GetPropertyByName("Choice")->GetChoiceSelection(), 1);

  // Vector children are x, y, z, w, named after the labels as far as they go.
  EXPECT_DOUBLE_EQ(page->GetPropertyValueAsDouble("Offset.u"), 1.0);
  EXPECT_DOUBLE_EQ(page->GetPropertyValueAsDouble("Offset.y"), 2.0);
  // LABELS(u) covers only the first of the two components: child 0 is named u and child 1 falls
  // back to y, so no child is called x.
  EXPECT_EQ(page->GetPropertyByName("Offset.x"), nullptr);
  EXPECT_EQ(page->GetPropertyValueAsInt("Cell.x"), 4);
  EXPECT_EQ(page->GetPropertyValueAsInt("Cell.y"), 5);
  const char* axes[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(page->GetPropertyValueAsDouble(wxString("Position.") + axes[i]), i + 1.0);
  EXPECT_EQ(page->GetPropertyByName("Position")->GetChildCount(), 3u);
  EXPECT_DOUBLE_EQ(page->GetPropertyValueAsDouble("Plane.w"), 4.0);
  EXPECT_DOUBLE_EQ(page->GetPropertyValueAsDouble("Rotation.w"), 1.0);

  // A colour keeps its two children whatever its labels.
  wxVariant colour = page->GetPropertyValue("Tint.Color");
  wxColour tint;
  tint << colour;
  // The three-argument wxColour is opaque, so this also shows that the 40 of "10, 20, 30, 40" is
  // not in the Color child. It sits in Alpha, checked next.
  EXPECT_EQ(tint, wxColour(10, 20, 30));
  EXPECT_EQ(page->GetPropertyValueAsInt("Tint.Alpha"), 40);
  EXPECT_EQ(page->GetPropertyByName("Tint")->GetChildCount(), 2u);
  EXPECT_NE(page->GetPropertyByName("Fade.Color"), nullptr);
  EXPECT_TRUE(page->GetPropertyValueAsBool("Fade.Visible"));

  // File rows: the filter, the dialog's title and the folder of the value
  // under the working directory.
  wxPGProperty* mesh = page->GetPropertyByName("Mesh");
  EXPECT_EQ(mesh->GetAttribute("Wildcard").GetString(), "*.bdae");
  EXPECT_EQ(mesh->GetAttribute("DialogTitle").GetString(), "Set");
  // The folder of "models\crate.bdae" is "models", and it is joined to the working directory with
  // a backslash even though that directory is written with a forward slash.
  EXPECT_EQ(mesh->GetAttribute("InitialPath").GetString(), "/work\\models");

  // Help texts: the unit first, when there is one.
  EXPECT_EQ(page->GetPropertyHelpString("Count"), "Unit : ( cm ) \n How many");
  EXPECT_EQ(page->GetPropertyHelpString("Speed"), "");

  // The description box shows the help of the selected row.
  mManager->SelectProperty("Count");
  // Taken last, after the selection, so that the picture includes the filled description box.
  SaveScreenshot(mFrame, "PropertyGridGui.png");
}

TEST_F(PropertyGridGui, HelpTextHasTheUnitOnlyWhenThereIsOne) {
  CGridProperties* page = AddPage();
  page->CreateGridProperty(Make("Plain", "int", "1", "", "", "Just a number"), "");
  page->CreateGridProperty(Make("Length", "float", "1", "", "m", "Distance"), "");
  EXPECT_EQ(page->GetPropertyHelpString("Plain"), "Just a number");
  EXPECT_EQ(page->GetPropertyHelpString("Length"), "Unit : ( m ) \n Distance");
}

TEST_F(PropertyGridGui, HiddenPropertiesShowOnlyWithTheSetting) {
  for (bool viewHidden : {false, true}) {
    SCOPED_TRACE(viewHidden);
    // Set before the rows are built, since the flag is checked straight after creation without a
    // refresh.
    mSettings->SetViewHiddenProperties(viewHidden);
    CGridProperties* page = AddPage();
    page->CreateGridProperty(Make("Secret", "vector3d", "1, 2, 3", "", "", "", "false"), "");
    page->CreateGridProperty(Make("Open", "int", "1", "", "", "", "true"), "");
    EXPECT_EQ(page->GetPropertyByName("Secret")->HasFlag(wxPG_PROP_HIDDEN) != 0, !viewHidden);
    // The children carry the hidden flag too, not just the parent row.
    EXPECT_EQ(page->GetPropertyByName("Secret.z")->HasFlag(wxPG_PROP_HIDDEN) != 0, !viewHidden);
    EXPECT_FALSE(page->GetPropertyByName("Open")->HasFlag(wxPG_PROP_HIDDEN));
    // Leaves the manager empty, so the next round's page is again at index 0 and gets its own
    // Secret and Open rows.
    mManager->RemovePage(0);
  }
}

TEST_F(PropertyGridGui, LargeEnumerationsShareOneChoiceList) {
  CGridProperties* page = AddPage();
  // The two sizes sit on either side of the limit: lists of 20 labels stay separate for each row,
  // lists of 21 are shared.
  const wxString twenty = "ENUM(" + LabelsOf(20, "t") + ")";
  const wxString big = "ENUM(" + LabelsOf(21, "e") + ")";
  wxString other = LabelsOf(21, "e");
  // Changes only the last label, as "e20" occurs once in e0 to e20. The list keeps its length of
  // 21, so sharing must depend on the labels themselves and not on their number.
  other.Replace("e20", "other");
  wxPGProperty* small1 = page->CreateGridProperty(Make("S1", "enum", "t0", twenty), "");
  wxPGProperty* small2 = page->CreateGridProperty(Make("S2", "enum", "t0", twenty), "");
  wxPGProperty* big1 = page->CreateGridProperty(Make("B1", "enum", "e3", big), "");
  wxPGProperty* big2 = page->CreateGridProperty(Make("B2", "enum", "e4", big), "");
  wxPGProperty* odd = page->CreateGridProperty(Make("B3", "enum", "e0", "ENUM(" + other + ")"), "");

  // GetId identifies the choice data behind a row, so equal ids mean one shared list and not
  // merely equal contents.
  EXPECT_NE(small1->GetChoices().GetId(), small2->GetChoices().GetId());
  EXPECT_EQ(big1->GetChoices().GetId(), big2->GetChoices().GetId());
  EXPECT_NE(big1->GetChoices().GetId(), odd->GetChoices().GetId());
  // One entry for the list of B1 and B2 and one for that of B3; the lists of 20 add none.
  EXPECT_EQ(page->GetEnumChoicesCacheSize(), 2u);
  // Sharing the list must not share the selection: e3 and e4 keep their own indices, 3 and 4.
  EXPECT_EQ(big1->GetChoiceSelection(), 3);
  EXPECT_EQ(big2->GetChoiceSelection(), 4);
  EXPECT_EQ(big1->GetChoices().GetCount(), 21u);
}

TEST_F(PropertyGridGui, ListChoicesSelectTheValueOrFallBack) {
  // GetEnumValues gives access to the stored list itself, so these lines fill what the L2 row
  // looks up. They must run before that row is created.
  mLevel->GetEnumValues("walk") = wxArrayString{};
  mLevel->GetEnumValues("walk").Add("step");
  mLevel->GetEnumValues("walk").Add("stride");
  CGridProperties* page = AddPage();
  // A text that matches no choice selects choice 0.
  wxPGProperty* unknown = page->CreateGridProperty(Make("L1", "string", "zzz", "LIST, ENUM(x;y)"), "");
  EXPECT_EQ(unknown->GetChoiceSelection(), 0);
  // Two entries starting with "anim_labels" name one of the level's lists.
  wxPGProperty* anim =
      page->CreateGridProperty(Make("L2", "string", "stride", "LIST, ENUM(anim_labels;walk)"), "");
  // Fatal, because GetLabel(0) below needs a filled list.
  ASSERT_EQ(anim->GetChoices().GetCount(), 2u);
  EXPECT_EQ(anim->GetChoices().GetLabel(0), "step");
  EXPECT_EQ(anim->GetChoiceSelection(), 1);
  wxPGProperty* three =
      page->CreateGridProperty(Make("L3", "string", "walk", "LIST, ENUM(anim_labels;walk;run)"), "");
  // With a third entry the level's list is not used: anim_labels, walk and run are plain choices,
  // and "walk" is at index 1.
  EXPECT_EQ(three->GetChoices().GetCount(), 3u);
  EXPECT_EQ(three->GetChoiceSelection(), 1);
}

TEST_F(PropertyGridGui, EnumerationWithoutItsValueShowsNoSelection) {
  CGridProperties* page = AddPage();
  CBaseProperty* mode = Make("Mode", "enum", "a", "ENUM(a;b)");
  // The value "a" was valid when the property was made; replacing the labels before the row is
  // built leaves it without a match. Unlike a LIST text, which falls back to choice 0, an enum
  // then shows -1.
  mode->SetLabels({"c", "d"});
  EXPECT_EQ(page->CreateGridProperty(mode, "")->GetChoiceSelection(), -1);
}

TEST_F(PropertyGridGui, RowsUnderAPrefixAndTheirRefresh) {
  CGridProperties* page = AddPage();
  // The parent row must exist first, as the rows below are created under its name and found as
  // "Sample.Position.z" and the like.
  ASSERT_NE(page->AppendComposedRow("Sample"), nullptr);
  CBaseProperty* position = Make("Position", "vector3d", "1, 2, 3");
  CBaseProperty* tint = Make("Tint", "color", "1, 2, 3, 4");
  CBaseProperty* title = Make("Title", "string", "crate");
  CBaseProperty* mesh = Make("Mesh", "string", "a.bdae", "FILE(*.bdae)");
  for (CBaseProperty* property : {position, tint, title, mesh}) page->CreateGridProperty(property, "Sample");
  ASSERT_NE(page->GetPropertyByName("Sample.Position.z"), nullptr);

  position->SetValueString("7, 8, 9");
  tint->SetValueString("255, 0, 0, 128");
  title->SetValueString("barrel");
  mesh->SetValueString("models\\b.bdae");
  // Copies the new property values into the existing rows, down to the children of the vector and
  // the colour.
  for (CBaseProperty* property : {position, tint, title, mesh}) page->RefreshGridProperty(property, "Sample");

  EXPECT_DOUBLE_EQ(page->GetPropertyValueAsDouble("Sample.Position.z"), 9.0);
  wxColour colour;
  colour << page->GetPropertyValue("Sample.Tint.Color");
  EXPECT_EQ(colour, wxColour(255, 0, 0));
  EXPECT_EQ(page->GetPropertyValueAsInt("Sample.Tint.Alpha"), 128);
  EXPECT_EQ(page->GetPropertyValueAsString("Sample.Title"), "barrel");
  // The first value, "a.bdae", had no folder, so this passes only if the refresh works out
  // InitialPath again along with the value.
  EXPECT_EQ(page->GetPropertyByName("Sample.Mesh")->GetAttribute("InitialPath").GetString(), "/work\\models");
  // A property without a row is left alone.
  page->RefreshGridProperty(Make("Missing", "int", "1"), "Sample");
  // The refresh does not create the absent row either.
  EXPECT_EQ(page->GetPropertyByName("Sample.Missing"), nullptr);
}

TEST_F(PropertyGridGui, ChangeEventWithoutAPropertyStillReportsTheEdit) {
  // The handler is called directly with hand-made events, so no user input is needed.
  CRecordingGrid* page = AddPage<CRecordingGrid>();
  wxPGProperty* row = page->CreateGridProperty(Make("Count", "int", "1"), "");
  wxPropertyGridEvent empty(wxEVT_PG_CHANGED);
  page->OnPropertyGridChanged(empty);
  // An event that carries no row reports nothing, whereas the next one, with a row, is reported
  // even though its property is null.
  EXPECT_TRUE(page->m_edited.empty());
  wxPropertyGridEvent changed(wxEVT_PG_CHANGED);
  changed.SetProperty(row);
  page->OnPropertyGridChanged(changed);
  // The plain page finds no property behind any row.
  ASSERT_EQ(page->m_edited.size(), 1u);
  EXPECT_EQ(page->m_edited[0], nullptr);
}

TEST_F(PropertyGridGui, EnumerationsOfAnObjectIndexThroughTheObject) {
  CLevelObject object;
  // The only page here that is given a level object; all the others get null. The enumeration must
  // still resolve its index, although the property is added to mComponent and not to this object.
  CGridProperties* page = AddPage(&object);
  CBaseProperty* mode = Make("Mode", "enum", "b", "ENUM(a;b;c)");
  page->CreateGridProperty(mode, "");
  mode->SetValueString("c");
  page->RefreshGridProperty(mode, "");
  // "c" is the third label of a, b, c, hence index 2; the row was built at "b", index 1, so the
  // refresh must have moved it.
  EXPECT_EQ(page->GetPropertyByName("Mode")->GetChoiceSelection(), 2);
}

}  // namespace
