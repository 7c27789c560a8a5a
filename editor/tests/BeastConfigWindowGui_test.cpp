// The lightmapper configuration window over the light builder's settings:
// it reads the configuration file when it opens, shows every setting in the
// row kind of its field, category by category, stores each edit into the
// settings at once, and saves them as the configuration file, saying so when
// that fails. A screenshot of every page.
#include "LightBuilder/BeastConfigWindow.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "LightBuilder/BeastSettings.h"
#include "LightBuilder/LightBuilder.h"
#include "formTable.h"
#include "mainWindowFixture.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace beast_config_window_gui_test {

using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

class CBeastConfigParts : public CBeastConfigWindow {
 public:
  using CBeastConfigWindow::CBeastConfigWindow;
  using CBeastConfigWindow::m_filePickerConfig;
  using CBeastConfigWindow::m_buttonSaveConfig;
  using CBeastConfigWindow::m_notebookSettings;
  using CBeastConfigWindow::m_propertyGridFrameSettings;
  using CBeastConfigWindow::m_propertyGridGISettings;
  using CBeastConfigWindow::m_propertyGridMiscSettings;
  using CBeastConfigWindow::m_propertyGridRenderSettings;
};

class BeastConfigWindowGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    for (CBeastConfigParts* window : mWindows) window->Destroy();
    mWindows.clear();
    StopWindows();
  }

  CBeastSettings& Settings() { return mLights.GetBeastSettings(); }

  CBeastConfigParts& Open() {
    mWindows.push_back(new CBeastConfigParts(nullptr, 6219));
    return *mWindows.back();
  }

  // Changes a row as the grid's editor does, with the change event.
  static bool Change(wxPropertyGrid* grid, const wxString& name, const wxVariant& value) {
    return grid->GetPropertyByName(name) != nullptr && grid->ChangePropertyValue(name, value);
  }
  static wxString Shown(wxPropertyGrid* grid, const wxString& name) {
    const wxPGProperty* row = grid->GetPropertyByName(name);
    return row != nullptr ? row->GetValueAsString() : wxString("<no row>");
  }

  void Save(CBeastConfigParts& window, const std::string& path) {
    window.m_filePickerConfig->SetPath(wxString::FromUTF8(path));
    std::unique_ptr<wxEvent> click =
        lanthorn::test::MakeEvent(wxEVT_COMMAND_BUTTON_CLICKED, window.m_buttonSaveConfig);
    window.m_buttonSaveConfig->GetEventHandler()->ProcessEvent(*click);
  }

  lanthorn::test::ScopedTempDir mDir{"lanthorn-beast-config"};
  lanthorn::test::ScopedWorkingDirectory mCwd{mDir.path()};
  CLightBuilder mLights;
  std::vector<CBeastConfigParts*> mWindows;
};

// The categories of each page in order, with their rows.
TEST_F(BeastConfigWindowGui, PagesHoldTheCategoriesInOrderWithTheirRows) {
  CBeastConfigParts& w = Open();
  EXPECT_EQ(w.GetTitle(), "Beast Configation");
  EXPECT_EQ(w.GetId(), 6219);
  const struct {
    wxPropertyGrid* grid;
    std::vector<std::pair<const char*, unsigned>> categories;
  } pages[] = {
      {w.m_propertyGridFrameSettings, {{"Frame Settings", 7}}},
      {w.m_propertyGridRenderSettings, {{"Render Settings", 7}, {"Classic Material", 10}, {"Anti-Alising Settings", 9}}},
      {w.m_propertyGridGISettings, {{"GI Settings", 15}, {"Final Gather Settings", 29}, {"Path Tracer Settings", 15}}},
      {w.m_propertyGridMiscSettings, {{"Texture Bake Settings", 3}, {"VertexBakeSettings", 10}}},
  };
  for (const auto& page : pages) {
    const wxPGProperty* root = page.grid->GetRoot();
    ASSERT_EQ(root->GetChildCount(), page.categories.size());
    for (unsigned i = 0; i < page.categories.size(); ++i) {
      SCOPED_TRACE(page.categories[i].first);
      EXPECT_EQ(root->Item(i)->GetName(), page.categories[i].first);
      EXPECT_EQ(root->Item(i)->GetChildCount(), page.categories[i].second);
    }
  }
  // The first and last rows of the long categories, and the six rows of
  // the file's ADSSettings after MaxSamples.
  const struct {
    wxPropertyGrid* grid;
    const char* category;
    unsigned index;
    const char* row;
  } rows[] = {
      {w.m_propertyGridGISettings, "Final Gather Settings", 0, "fgRays"},
      {w.m_propertyGridGISettings, "Final Gather Settings", 28, "fgDisableMinRadius"},
      {w.m_propertyGridGISettings, "Path Tracer Settings", 0, "ptAccuracy"},
      {w.m_propertyGridGISettings, "Path Tracer Settings", 14, "ptDefaultColor"},
      {w.m_propertyGridMiscSettings, "VertexBakeSettings", 3, "MaxSamples"},
      {w.m_propertyGridMiscSettings, "VertexBakeSettings", 4, "useSSE"},
      {w.m_propertyGridMiscSettings, "VertexBakeSettings", 9, "gridDensity"},
      {w.m_propertyGridRenderSettings, "Anti-Alising Settings", 8, "filterSize"},
  };
  for (const auto& r : rows) {
    const wxPGProperty* category = r.grid->GetPropertyByName(r.category);
    ASSERT_NE(category, nullptr) << r.category;
    ASSERT_LT(r.index, category->GetChildCount());
    EXPECT_EQ(category->Item(r.index)->GetLabel(), r.row);
  }
  // 7 + 26 + 59 + 13 setting rows.
  size_t bound = 0;
  for (const auto& page : pages)
    for (wxPropertyGridIterator it = page.grid->GetIterator(wxPG_ITERATE_DEFAULT); !it.AtEnd(); ++it)
      if (it.GetProperty()->GetParent() != page.grid->GetRoot() && it.GetProperty()->GetLabel() != "x" &&
          it.GetProperty()->GetLabel() != "y")
        ++bound;
  EXPECT_EQ(bound, 105u);
}

// Without a configuration file: the defaults in the row kind of each field,
// the picker naming "BeastSettings.xml"; a screenshot of every page.
TEST_F(BeastConfigWindowGui, WithoutAFileTheDefaultsShowInTheirKinds) {
  CBeastConfigParts& w = Open();
  EXPECT_EQ(w.m_filePickerConfig->GetPath(), "BeastSettings.xml");
  const struct {
    wxPropertyGrid* grid;
    const char* name;
    const char* kind;
    const char* shown;
  } rows[] = {
      {w.m_propertyGridFrameSettings, "Frame Settings.errorPrint", "wxBoolProperty", "True"},
      {w.m_propertyGridRenderSettings, "Render Settings.bias", "wxFloatProperty", "0.005"},
      {w.m_propertyGridRenderSettings, "Classic Material.maxShadowRays", "wxUIntProperty", "4294967295"},
      {w.m_propertyGridRenderSettings, "Classic Material.maxRayDepth", "wxUIntProperty", "6"},
      {w.m_propertyGridRenderSettings, "Anti-Alising Settings.minSampleRate", "wxIntProperty", "-2"},
      {w.m_propertyGridRenderSettings, "Anti-Alising Settings.filter", "wxEnumProperty", "Box"},
      {w.m_propertyGridRenderSettings, "Anti-Alising Settings.filterSize.x", "wxFloatProperty", "1"},
      {w.m_propertyGridRenderSettings, "Anti-Alising Settings.filterSize.y", "wxFloatProperty", "1"},
      {w.m_propertyGridGISettings, "GI Settings.enableGI", "wxBoolProperty", "True"},
      {w.m_propertyGridGISettings, "GI Settings.secondaryIntegrator", "wxEnumProperty", "pathtracer"},
      {w.m_propertyGridGISettings, "Final Gather Settings.fgRays", "wxUIntProperty", "300"},
      {w.m_propertyGridGISettings, "Path Tracer Settings.ptDefaultColor", "wxColourProperty", nullptr},
      {w.m_propertyGridMiscSettings, "VertexBakeSettings.Type", "wxEnumProperty", "TriangleSubdiv"},
      {w.m_propertyGridMiscSettings, "VertexBakeSettings.instancingThreshold", "wxUIntProperty", "500"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const wxPGProperty* row = r.grid->GetPropertyByName(r.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetClassInfo()->GetClassName(), wxString(r.kind));
    if (r.shown != nullptr) {
      EXPECT_EQ(row->GetValueAsString(), r.shown);
    }
  }
  // The colour row holds red 255, green 0, blue 0 (its text is the colour's
  // name).
  wxColour colour;
  colour << w.m_propertyGridGISettings->GetPropertyByName("Path Tracer Settings.ptDefaultColor")->GetValue();
  EXPECT_EQ(colour, wxColour(255, 0, 0));
  // Check boxes, and a choice per enumeration with its words for 0 to n - 1.
  EXPECT_EQ(w.m_propertyGridFrameSettings->GetPropertyByName("Frame Settings.errorPrint")
                ->GetAttribute(wxPG_BOOL_USE_CHECKBOX)
                .GetLong(),
            1);
  const struct {
    wxPropertyGrid* grid;
    const char* name;
    const CBeastSettings::SWordTable& words;
  } choices[] = {
      {w.m_propertyGridRenderSettings, "Anti-Alising Settings.filter", CBeastSettings::kAAFilterWords},
      {w.m_propertyGridGISettings, "GI Settings.primaryIntegrator", CBeastSettings::kIntegratorWords},
      {w.m_propertyGridGISettings, "GI Settings.clampMaterials", CBeastSettings::kClampMaterialsWords},
      {w.m_propertyGridGISettings, "Final Gather Settings.fgUseCache", CBeastSettings::kFGCacheWords},
      {w.m_propertyGridGISettings, "Path Tracer Settings.ptFilterType", CBeastSettings::kPTFilterWords},
      {w.m_propertyGridMiscSettings, "VertexBakeSettings.Type", CBeastSettings::kVertexBakeTypeWords},
      {w.m_propertyGridMiscSettings, "VertexBakeSettings.useInstancing", CBeastSettings::kInstancingWords},
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.name);
    const wxPGProperty* row = c.grid->GetPropertyByName(c.name);
    ASSERT_NE(row, nullptr);
    const wxPGChoices& entries = row->GetChoices();
    ASSERT_EQ(entries.GetCount(), c.words.words.size());
    for (unsigned i = 0; i < entries.GetCount(); ++i) {
      EXPECT_EQ(entries.GetLabel(i), c.words.words[i]);
      EXPECT_EQ(entries.GetValue(i), static_cast<int>(i));
    }
  }

  wxPropertyGrid* grids[] = {w.m_propertyGridFrameSettings, w.m_propertyGridRenderSettings,
                             w.m_propertyGridGISettings, w.m_propertyGridMiscSettings};
  for (size_t i = 0; i < 4; ++i) {
    grids[i]->ExpandAll();
    w.m_notebookSettings->SetSelection(i);
    SaveScreenshot(&w, "BeastConfigWindowGui_" + std::to_string(i) + ".png");
    // Every label is readable left of the values.
    for (wxPropertyGridIterator it = grids[i]->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
      EXPECT_LT(grids[i]->GetTextExtent(it.GetProperty()->GetLabel()).x, grids[i]->GetSplitterPosition())
          << it.GetProperty()->GetLabel();
  }
}

// An edit reaches the light builder's record at once, through its own grid.
TEST_F(BeastConfigWindowGui, EditsReachTheRecordAtOnce) {
  CBeastConfigParts& w = Open();
  CBeastSettings& s = Settings();
  wxVariant colour;
  colour << wxColour(10, 20, 30);
  s.ptDefaultColor.setAlpha(77);
  EXPECT_TRUE(Change(w.m_propertyGridFrameSettings, "Frame Settings.infoPrint", wxVariant(false)));
  EXPECT_FALSE(s.infoPrint);
  EXPECT_TRUE(Change(w.m_propertyGridGISettings, "GI Settings.enableGI", wxVariant(false)));
  EXPECT_FALSE(s.enableGI);
  EXPECT_TRUE(Change(w.m_propertyGridRenderSettings, "Classic Material.maxShadowRays", wxVariant(4000000000L)));
  EXPECT_EQ(s.maxShadowRays, 4000000000u);
  EXPECT_TRUE(Change(w.m_propertyGridRenderSettings, "Anti-Alising Settings.minSampleRate", wxVariant(-3L)));
  EXPECT_EQ(s.minSampleRate, -3);
  EXPECT_TRUE(Change(w.m_propertyGridRenderSettings, "Anti-Alising Settings.filter", wxVariant(5L)));
  EXPECT_EQ(s.filter, CBeastSettings::EAF_MITCHELL);
  EXPECT_TRUE(Change(w.m_propertyGridRenderSettings, "Anti-Alising Settings.filterSize.y", wxVariant(2.5)));
  EXPECT_EQ(s.filterSize.Y, 2.5f);
  EXPECT_EQ(s.filterSize.X, 1.0f);
  EXPECT_TRUE(Change(w.m_propertyGridGISettings, "Path Tracer Settings.ptDefaultColor", colour));
  EXPECT_EQ(s.ptDefaultColor, orvane::video::SColor(77, 10, 20, 30));
  EXPECT_TRUE(Change(w.m_propertyGridMiscSettings, "VertexBakeSettings.gridDensity", wxVariant(7L)));
  EXPECT_EQ(s.gridDensity, 7u);
  EXPECT_TRUE(Change(w.m_propertyGridGISettings, "GI Settings.diffuseBoost", wxVariant(0.25)));
  EXPECT_EQ(s.diffuseBoost, 0.25f);

  // A second window edits the same record.
  CBeastConfigParts& other = Open();
  EXPECT_EQ(Shown(other.m_propertyGridGISettings, "GI Settings.enableGI"), "False");
  EXPECT_TRUE(Change(other.m_propertyGridGISettings, "GI Settings.enableGI", wxVariant(true)));
  EXPECT_TRUE(s.enableGI);
}

// A window opened beside another shows that one's edits, not yet saved; a
// save writes the file and makes it the configuration that the next window,
// opened when no other is, reads.
TEST_F(BeastConfigWindowGui, NewWindowsReadTheFileAndSavingMakesItTheConfiguration) {
  CBeastSettings defaults;
  defaults.maxRayDepth = 9;
  ASSERT_TRUE(defaults.Save(std::string("BeastSettings.xml")));
  CBeastConfigParts& first = Open();
  EXPECT_EQ(Settings().maxRayDepth, 9u);
  EXPECT_EQ(Shown(first.m_propertyGridRenderSettings, "Classic Material.maxRayDepth"), "9");
  EXPECT_TRUE(Change(first.m_propertyGridGISettings, "GI Settings.enableGI", wxVariant(false)));
  CBeastConfigParts& second = Open();
  EXPECT_FALSE(Settings().enableGI);
  EXPECT_EQ(Shown(second.m_propertyGridGISettings, "GI Settings.enableGI"), "False");
  EXPECT_EQ(Shown(second.m_propertyGridRenderSettings, "Classic Material.maxRayDepth"), "9");

  std::filesystem::create_directory("cfg");
  EXPECT_TRUE(Change(second.m_propertyGridGISettings, "GI Settings.enableGI", wxVariant(false)));
  Save(second, "cfg/night.xml");
  EXPECT_EQ(Settings().fileName, "cfg/night.xml");
  const std::string bytes = ReadAll("cfg/night.xml");
  EXPECT_EQ(bytes.rfind("<ILConfig>\r\n", 0), 0u);
  EXPECT_TRUE(bytes.ends_with("</ILConfig>\r\n"));
  EXPECT_NE(bytes.find("\r\n\t\t<maxRayDepth>9</maxRayDepth>\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n\t\t<enableGI>false</enableGI>\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n\t\t<maxShadowRays>4294967295</maxShadowRays>\r\n"), std::string::npos);
  // The first file is as it was.
  EXPECT_NE(ReadAll("BeastSettings.xml").find("<enableGI>true</enableGI>"), std::string::npos);

  // Once both are closed, the next window reads the saved file, not the
  // record.
  for (CBeastConfigParts* window : mWindows) window->Destroy();
  mWindows.clear();
  Settings().enableGI = true;
  CBeastConfigParts& third = Open();
  EXPECT_EQ(third.m_filePickerConfig->GetPath(), "cfg/night.xml");
  EXPECT_FALSE(Settings().enableGI);
  EXPECT_EQ(Shown(third.m_propertyGridGISettings, "GI Settings.enableGI"), "False");
}

// A save that cannot write says so, naming the path, writes nothing and
// keeps the configuration the settings name.
TEST_F(BeastConfigWindowGui, AFailedSaveSaysSoAndKeepsTheOldFile) {
  lanthorn::test::ScriptedDialogs dialogs;
  dialogs.answer = platform::dialogs::Answer::Ok;
  WriteAll("BeastSettings.xml", "<ILConfig>\r\n</ILConfig>\r\n");
  std::filesystem::create_directory("folder");
  CBeastConfigParts& w = Open();
  const std::string before = Settings().fileName;
  const std::string paths[] = {"missing/night.xml", "folder", ""};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    dialogs.boxes.clear();
    Save(w, path);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, platform::dialogs::Icon::Error);
    EXPECT_NE(dialogs.boxes[0].text.find("\"" + path + "\""), std::string::npos) << dialogs.boxes[0].text;
    EXPECT_EQ(Settings().fileName, before);
  }
  EXPECT_FALSE(std::filesystem::exists("missing"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_TRUE(std::filesystem::is_empty("folder"));
  EXPECT_EQ(ReadAll("BeastSettings.xml"), "<ILConfig>\r\n</ILConfig>\r\n");
}

// A broken configuration file: what could be read shows, the rest keeps its
// value; a file name that names a folder opens the window too.
TEST_F(BeastConfigWindowGui, ABrokenFileShowsWhatCouldBeRead) {
  WriteAll("BeastSettings.xml", "<ILConfig>\r\n\t<RenderSettings>\r\n\t\t<maxRayDepth>9</maxRayDepth>\r\n\t\t<bias>");
  CBeastConfigParts& w = Open();
  EXPECT_EQ(Settings().maxRayDepth, 9u);
  EXPECT_EQ(Shown(w.m_propertyGridRenderSettings, "Classic Material.maxRayDepth"), "9");
  EXPECT_EQ(Shown(w.m_propertyGridRenderSettings, "Classic Material.maxShadowRays"), "4294967295");

  std::filesystem::create_directory("folder");
  Settings().fileName = "folder";
  CBeastConfigParts& second = Open();
  EXPECT_EQ(Shown(second.m_propertyGridRenderSettings, "Classic Material.maxRayDepth"), "9");
}

// The main window's "&Beast configuration..." command while a configuration
// window is open: the open one comes forward with its edits, no second
// window reads the file over them.
class BeastConfigFromTheMainWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  void Choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
  }
  // The configuration windows the main window holds, in creation order.
  std::vector<CBeastConfigWindow*> ConfigWindows() const {
    std::vector<CBeastConfigWindow*> found;
    for (wxWindow* child : mWindow->GetChildren())
      if (auto* window = dynamic_cast<CBeastConfigWindow*>(child))
        if (!wxTheApp->IsScheduledForDestruction(window)) found.push_back(window);
    return found;
  }
  // The grid under `window` that has the row, and the row.
  static std::pair<wxPropertyGrid*, wxPGProperty*> Row(wxWindow* window, const wxString& name) {
    if (auto* grid = dynamic_cast<wxPropertyGrid*>(window))
      if (wxPGProperty* row = grid->GetPropertyByName(name)) return {grid, row};
    for (wxWindow* child : window->GetChildren())
      if (auto found = Row(child, name); found.second != nullptr) return found;
    return {nullptr, nullptr};
  }
  // A row changed as the grid's editor changes it, with the change event.
  static bool Change(wxWindow* window, const wxString& name, const wxVariant& value) {
    const auto [grid, row] = Row(window, name);
    return grid != nullptr && grid->ChangePropertyValue(row, value);
  }
  static wxString Shown(wxWindow* window, const wxString& name) {
    const wxPGProperty* row = Row(window, name).second;
    return row != nullptr ? row->GetValueAsString() : wxString("<no row>");
  }

  lanthorn::test::ScopedWorkingDirectory mConfigCwd{mDir.path()};
};

TEST_F(BeastConfigFromTheMainWindowGui, ASecondOpeningShowsTheFirstWindowsUnsavedEdits) {
  if (!MakeWindow()) return;
  CBeastSettings stored;
  stored.maxRayDepth = 9;
  ASSERT_TRUE(stored.Save(std::string("BeastSettings.xml")));
  mWindow->Show();
  Choose(6050);  // "&Beast configuration..."
  ASSERT_EQ(ConfigWindows().size(), 1u);
  CBeastConfigWindow* first = ConfigWindows()[0];
  ASSERT_TRUE(PumpUntil([first] { return first->IsShownOnScreen(); }));
  CBeastSettings& settings = mLights.GetBeastSettings();
  EXPECT_EQ(settings.maxRayDepth, 9u);
  ASSERT_TRUE(Change(first, "GI Settings.enableGI", wxVariant(false)));
  ASSERT_TRUE(Change(first, "Classic Material.maxRayDepth", wxVariant(4L)));
  ASSERT_FALSE(settings.enableGI);

  Choose(6050);
  const std::vector<CBeastConfigWindow*> open = ConfigWindows();
  ASSERT_FALSE(open.empty());
  // Whichever window shows, it shows the edits, and the record keeps them.
  for (CBeastConfigWindow* window : open) {
    EXPECT_EQ(Shown(window, "GI Settings.enableGI"), "False");
    EXPECT_EQ(Shown(window, "Classic Material.maxRayDepth"), "4");
  }
  EXPECT_FALSE(settings.enableGI);
  EXPECT_EQ(settings.maxRayDepth, 4u);
  SaveScreenshot(open.back(), "BeastConfigWindowGui_SecondOpening.png");

  // Saved, the edits are the file's.
  auto* save = dynamic_cast<wxButton*>(wxWindow::FindWindowByLabel("Save Config File", open.back()));
  ASSERT_NE(save, nullptr);
  std::unique_ptr<wxEvent> click = lanthorn::test::MakeEvent(wxEVT_COMMAND_BUTTON_CLICKED, save);
  save->GetEventHandler()->ProcessEvent(*click);
  const std::string file = ReadAll("BeastSettings.xml");
  EXPECT_NE(file.find("<enableGI>false</enableGI>"), std::string::npos);
  EXPECT_NE(file.find("<maxRayDepth>4</maxRayDepth>"), std::string::npos);
}

}  // namespace beast_config_window_gui_test
