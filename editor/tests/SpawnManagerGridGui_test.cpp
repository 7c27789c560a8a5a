// The spawn manager's grid on screen: the header rows and spawn column
// groups, wave rows and their labels, the wave commands (move, cut, copy,
// paste) and the clipboard across added and removed spawns; and the ids read
// back from object names.
#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "ToolWindows/SpawnManagerGrid.h"
#include "WxEx/EzGrid.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace spawn_manager_grid_test {

// Checks the wave grid first through its two text parsers, with tables of inputs, and then as a
// live grid in a frame. The grid tests address raw cells: rows 0 and 1 are headers, so wave w,
// counted from 0, sits in row w + 2. Spawn k starts at column 4k with template, delay, waypoint
// and a narrow spacer, and two extra columns follow the last spawn. Wave commands act on the row
// of the grid cursor, so the tests place the cursor before they cut, copy, paste, move or remove.
struct IdCase {
  const char* name;
  const char* text;
  int id;
};

class SpawnManagerIdFromText : public ::testing::TestWithParam<IdCase> {};

// An id counts only if digits come first and an underscore follows: "12_Enemy" gives 12, while a
// bare "12" gives -1. Since 0 is a valid id, -1 stands for no id, which is also what the "[none]"
// entry yields. A number too large for an int is refused, not cut down.
TEST_P(SpawnManagerIdFromText, ReadsLeadingIdBeforeUnderscore) {
  EXPECT_EQ(CSPM_WaveGrid::GetIdFromText(wxString::FromUTF8(GetParam().text)), GetParam().id)
      << GetParam().text;
}

// The cases carry their own names because test names may hold only letters, digits and
// underscores, which the texts do not respect.
INSTANTIATE_TEST_SUITE_P(Names, SpawnManagerIdFromText,
                         ::testing::Values(IdCase{"IdAndName", "12_Enemy", 12}, IdCase{"LeadingZeros", "007_a", 7},
                                           IdCase{"IdZero", "0_x", 0}, IdCase{"NoDigits", "x_1", -1},
                                           IdCase{"UnderscoreFirst", "_a", -1}, IdCase{"Empty", "", -1},
                                           IdCase{"None", "[none]", -1}, IdCase{"NoUnderscore", "12", -1},
                                           IdCase{"TooLarge", "99999999999_a", -1}),
                         [](const ::testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

struct NumberCase {
  const char* name;
  const char* text;
  int value;
};

class SpawnManagerNumberFromText : public ::testing::TestWithParam<NumberCase> {};

// The whole text has to be a number: "12abc" gives 0 and not 12, and a number out of range gives 0
// as well. A caller cannot tell a real 0 from text that could not be read.
TEST_P(SpawnManagerNumberFromText, ReadsDecimalOrZero) {
  EXPECT_EQ(CSPM_WaveGrid::GetNumberFromText(wxString::FromUTF8(GetParam().text)), GetParam().value)
      << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, SpawnManagerNumberFromText,
                         ::testing::Values(NumberCase{"Decimal", "15", 15}, NumberCase{"Negative", "-3", -3},
                                           NumberCase{"NotANumber", "x", 0}, NumberCase{"Empty", "", 0},
                                           NumberCase{"TrailingText", "12abc", 0},
                                           NumberCase{"Huge", "99999999999", 0}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

class SpawnManagerGridGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // The grid writes its column widths when it goes: into a file of the test.
    const std::string configFile = (mConfigFolder.path() / "grids.conf").string();
    // Set hands back the configuration that was in use, which is kept so TearDown can put it back.
    // The flag is needed besides the pointer, since the previous configuration may itself be null.
    mPreviousConfig = wxConfigBase::Set(new wxFileConfig("", "", configFile, "", wxCONFIG_USE_LOCAL_FILE));
    mConfigured = true;
    // The array is a temporary that lives to the end of the statement, which is enough because
    // wxArrayString copies the strings.
    const wxArrayString templates(2, std::array<wxString, 2>{"Orc", "Troll"}.data());
    const wxArrayString waypoints(1, std::array<wxString, 1>{"5_Waypoint"}.data());
    const wxArrayString groups(1, std::array<wxString, 1>{"9_Group"}.data());
    mFrame = new wxFrame(nullptr, wxID_ANY, "SpawnManagerGrid", wxPoint(0, 0), wxSize(1100, 300));
    // The grid sits in the frame as a child window, while the wave object around it belongs to the
    // test.
    mWindow = std::make_unique<CSPM_WaveGrid>(mFrame, templates, waypoints, groups);
    mGrid = mWindow->GetGrid();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(mGrid, 1, wxEXPAND);
    mFrame->SetSizer(sizer);
  }
  void TearDown() override {
    // The order matters. The wave object goes before the frame, and the test's configuration stays
    // in place until both are gone, so column widths are written to the temporary file. Set then
    // returns that configuration, which is deleted here. After a skipped SetUp the flag is false
    // and the configuration in use is left alone.
    mWindow.reset();
    delete mFrame;
    if (mConfigured) delete wxConfigBase::Set(mPreviousConfig);
    StopWindows();
  }

  // Three spawns and four waves, each wave's first delay set to its number.
  void FillThreeByFour() {
    mWindow->AddSpawnColumns("2_SpawnA");
    mWindow->AddSpawnColumns("3_SpawnB");
    mWindow->AddSpawnColumns("4_SpawnC");
    for (int w = 0; w < 4; ++w) {
      mWindow->AppendWave();
      mGrid->SetCellValue(w + 2, 1, wxString::Format("%d", w + 1));
    }
  }
  wxString FirstDelay(int wave) const { return mGrid->GetCellValue(wave + 2, 1); }

  // A member, so the folder outlives TearDown, where the configuration stored in it is still
  // written and deleted.
  lanthorn::test::ScopedTempDir mConfigFolder{"lanthorn-spawngrid"};
  bool mConfigured = false;
  wxConfigBase* mPreviousConfig = nullptr;
  wxFrame* mFrame = nullptr;
  std::unique_ptr<CSPM_WaveGrid> mWindow;
  EzGrid* mGrid = nullptr;
};

TEST_F(SpawnManagerGridGui, LaysOutSpawnColumnsHeadersAndWaveRows) {
  FillThreeByFour();
  ASSERT_EQ(mGrid->GetNumberRows(), 2 + 4);
  // Three spawns of four columns and the two extra ones make 14.
  ASSERT_EQ(mGrid->GetNumberCols(), 4 * 3 + 2);

  const int widths[] = {110, 60, 100, 10};
  const char* headers[] = {"Template", "Delay", "Run Waypoint"};
  const char* names[] = {"2_SpawnA", "3_SpawnB", "4_SpawnC"};
  for (int k = 0; k < 3; ++k) {
    int rows = 0, cols = 0;
    // The spawn's name is one merged cell over its three data columns; the spacer, the fourth
    // column, is not part of it.
    mGrid->GetCellSize(0, 4 * k, &rows, &cols);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 3) << "spawn " << k;
    EXPECT_EQ(mGrid->GetCellValue(0, 4 * k), names[k]);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(mGrid->GetColSize(4 * k + f), widths[f]) << k << "," << f;
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(mGrid->GetCellValue(1, 4 * k + f), headers[f]);
      EXPECT_TRUE(mGrid->IsReadOnly(1, 4 * k + f));
    }
    for (int r = 0; r < 6; ++r) {
      EXPECT_TRUE(mGrid->IsReadOnly(r, 4 * k + 3));
      EXPECT_EQ(mGrid->GetCellBackgroundColour(r, 4 * k + 3), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    }
    // The id is read from the start of the name, so "2_SpawnA" at index 0 gives 2.
    EXPECT_EQ(mWindow->GetSpawnId(k), k + 2);
  }
  int rows = 0, cols = 0;
  mGrid->GetCellSize(0, 12, &rows, &cols);
  EXPECT_EQ(cols, 2);
  EXPECT_EQ(mGrid->GetCellValue(0, 12), "Extra");
  EXPECT_EQ(mGrid->GetCellValue(1, 12), "EnemiesGroup");
  EXPECT_EQ(mGrid->GetCellValue(1, 13), "Enemies < than");
  EXPECT_EQ(mGrid->GetColSize(12), 140);
  EXPECT_EQ(mGrid->GetColSize(13), 100);
  EXPECT_EQ(mGrid->GetColLabelSize(), 0);
  EXPECT_EQ(mGrid->GetRowLabelSize(), 35);
  EXPECT_EQ(mGrid->GetRowLabelValue(0), "");
  EXPECT_EQ(mGrid->GetRowLabelValue(1), "");
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(mGrid->GetRowLabelValue(w + 2), wxString::Format("%d", w + 1));
    EXPECT_EQ(mGrid->GetCellValue(w + 2, 4), "[none]");
    EXPECT_EQ(mGrid->GetCellValue(w + 2, 6), "[none]");
    EXPECT_EQ(mGrid->GetCellValue(w + 2, 12), "[none]");
    EXPECT_EQ(mGrid->GetCellValue(w + 2, 13), "1");
  }
  // Only the first spawn's delays were set by the fill, so the second spawn still shows the
  // default.
  EXPECT_EQ(mGrid->GetCellValue(2, 5), "0");
  const wxArrayString templates = mWindow->GetTemplateList();
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[0], "[none]");
  EXPECT_EQ(templates[1], "Orc");
  EXPECT_EQ(templates[2], "Troll");
  // The result is the spawn's index and not a grid column: id 3 is the second spawn, index 1,
  // whose cells start at column 4.
  EXPECT_EQ(mWindow->FindSpawnColumn(3), 1);
  mGrid->SetCellValue(3, 4, "Troll");
  mGrid->SetCellValue(3, 6, "5_Waypoint");
  mGrid->SetCellValue(3, 12, "9_Group");
  mGrid->SetCellValue(3, 13, "x");
  EXPECT_EQ(mWindow->GetTemplateCell(1, 1), "Troll");
  // The wave index comes first, then the spawn. Wave 1 of spawn 0 has the delay 2 from the fill,
  // whereas the reverse reading would give 0.
  EXPECT_EQ(mWindow->GetDelay(1, 0), 2);
  EXPECT_EQ(mWindow->GetRunWaypointId(1, 1), 5);
  EXPECT_EQ(mWindow->GetRunWaypointId(1, 0), -1);
  EXPECT_EQ(mWindow->GetGroupId(1), 9);
  EXPECT_EQ(mWindow->GetLessThan(0), 1);
  // The "x" typed above is not a number and reads as 0, while the untouched wave before it keeps
  // its default of 1.
  EXPECT_EQ(mWindow->GetLessThan(1), 0);
  EXPECT_EQ(mWindow->FindSpawnColumn(7), -1);

  mFrame->Layout();
  SaveScreenshot(mFrame, "SpawnManagerGrid.png");
}

TEST_F(SpawnManagerGridGui, CutThenPasteAboveMovesTheWaveAndEmptiesTheClipboard) {
  FillThreeByFour();
  mGrid->SetGridCursor(5, 0);  // wave 4
  mWindow->CutWave();
  EXPECT_EQ(mWindow->GetWaveCount(), 3);
  mGrid->SetGridCursor(2, 0);
  // False pastes above the cursor's row and true below it. Wave 4 therefore lands on top, giving
  // 4, 1, 2, 3. A cut wave can be pasted once, after which the clipboard is empty; a copied one
  // stays.
  mWindow->PasteWave(false);
  ASSERT_EQ(mWindow->GetWaveCount(), 4);
  EXPECT_EQ(FirstDelay(0), "4");
  EXPECT_EQ(FirstDelay(1), "1");
  EXPECT_TRUE(mWindow->GetClipboard().IsEmpty());
}

TEST_F(SpawnManagerGridGui, CopyThenPasteTwiceMakesTwoCopies) {
  FillThreeByFour();
  mGrid->SetGridCursor(3, 0);  // wave 2
  mWindow->CopySelectedWave();
  mWindow->PasteWave(true);
  mWindow->PasteWave(true);
  ASSERT_EQ(mWindow->GetWaveCount(), 6);
  const char* expected[] = {"1", "2", "2", "2", "3", "4"};
  for (int w = 0; w < 6; ++w) EXPECT_EQ(FirstDelay(w), expected[w]) << w;
  EXPECT_FALSE(mWindow->GetClipboard().IsEmpty());
}

TEST_F(SpawnManagerGridGui, MovesWavesButNotPastTheEnds) {
  FillThreeByFour();
  mGrid->SetGridCursor(2, 0);
  // The cursor is on the first wave, just under the headers, so nothing moves and the header rows
  // keep their place.
  mWindow->MoveWaveUp();
  EXPECT_EQ(FirstDelay(0), "1");
  EXPECT_EQ(mGrid->GetGridCursorRow(), 2);
  mGrid->SetGridCursor(5, 0);
  mWindow->MoveWaveDown();
  EXPECT_EQ(FirstDelay(3), "4");
  // A successful move takes the cursor along, from row 5 to row 4, so the next command acts on the
  // same wave and moves it back.
  mWindow->MoveWaveUp();
  EXPECT_EQ(FirstDelay(2), "4");
  EXPECT_EQ(FirstDelay(3), "3");
  EXPECT_EQ(mGrid->GetGridCursorRow(), 4);
  mWindow->MoveWaveDown();
  EXPECT_EQ(FirstDelay(2), "3");
  EXPECT_EQ(FirstDelay(3), "4");
  EXPECT_EQ(mGrid->GetGridCursorRow(), 5);
  mWindow->RemoveSelectedWave();
  EXPECT_EQ(mWindow->GetWaveCount(), 3);
  // Removing the last wave leaves rows 2 to 4, so the cursor steps back to the new last row.
  EXPECT_EQ(mGrid->GetGridCursorRow(), 4);
}

TEST_F(SpawnManagerGridGui, ClipboardFollowsAddedAndRemovedSpawns) {
  FillThreeByFour();
  mGrid->SetCellValue(3, 4, "Troll");   // wave 2, spawn B
  mGrid->SetCellValue(3, 8, "Orc");     // wave 2, spawn C
  mGrid->SetGridCursor(3, 0);
  mWindow->CopySelectedWave();
  // The copied wave is adjusted along with the grid. Adding D appends default cells to it and
  // removing A drops its first group, so pasting gives Troll for B at column 0, Orc for C at
  // column 4 and defaults for D at column 8. Without this, the cells would land under the wrong
  // spawns.
  mWindow->AddSpawnColumns("6_SpawnD");
  mWindow->RemoveSpawnColumns(0);
  ASSERT_EQ(mWindow->GetSpawnCount(), 3);
  mGrid->SetGridCursor(2, 0);
  mWindow->PasteWave(false);
  EXPECT_EQ(mGrid->GetCellValue(2, 0), "Troll");
  EXPECT_EQ(mGrid->GetCellValue(2, 4), "Orc");
  EXPECT_EQ(mGrid->GetCellValue(2, 8), "[none]");
  EXPECT_EQ(mGrid->GetCellValue(2, 9), "0");
  EXPECT_EQ(mGrid->GetCellValue(2, 10), "[none]");
  EXPECT_EQ(mGrid->GetCellValue(0, 8), "6_SpawnD");
}

TEST_F(SpawnManagerGridGui, PasteWithEmptyClipboardDoesNothing) {
  FillThreeByFour();
  mGrid->SetGridCursor(3, 0);
  mWindow->PasteWave(false);
  EXPECT_EQ(mWindow->GetWaveCount(), 4);
}

TEST_F(SpawnManagerGridGui, WaveMenuOffersPasteOnlyWithAFilledClipboard) {
  FillThreeByFour();
  // The caller owns the menu it gets. A second one is built after the copy, so the paste entries
  // are compared between a menu made before and one made after the clipboard was filled.
  std::unique_ptr<wxMenu> empty(mWindow->CreateWaveMenu());
  EXPECT_EQ(empty->GetLabelText(CSPM_WaveGrid::kDeleteWaveId), "Delete Wave");
  EXPECT_TRUE(empty->IsEnabled(CSPM_WaveGrid::kCutWaveId));
  EXPECT_FALSE(empty->IsEnabled(CSPM_WaveGrid::kPasteAboveId));
  EXPECT_FALSE(empty->IsEnabled(CSPM_WaveGrid::kPasteBelowId));
  mGrid->SetGridCursor(2, 0);
  mWindow->CopySelectedWave();
  std::unique_ptr<wxMenu> filled(mWindow->CreateWaveMenu());
  EXPECT_TRUE(filled->IsEnabled(CSPM_WaveGrid::kPasteAboveId));
  EXPECT_TRUE(filled->IsEnabled(CSPM_WaveGrid::kPasteBelowId));
}

// A and B stand side by side on purpose: once A is removed, B moves to index 0, and a loop that
// simply went on to the next index would miss it.
TEST_F(SpawnManagerGridGui, RefreshDropsNeighbouringDeletedSpawnsAndAddsNewChildrenAtTheRight) {
  FillThreeByFour();
  mGrid->SetCellValue(2, 8, "Orc");  // wave 1, spawn C
  // Spawns A (id 2) and B (id 3) are gone; C stays; 7 is new; 8 is a group.
  const std::vector<SSPM_SpawnChild> children = {
      {4, "4_SpawnC", false}, {7, "7_SpawnE", false}, {8, "8_Group", true}};
  // The function tells whether an object still exists, and the list names the present children. Id
  // 8 exists but is marked as a group, so it gets no columns, which leaves C and the new 7.
  mWindow->RefreshSpawns([](int id) { return id == 4 || id == 7 || id == 8; }, children);
  ASSERT_EQ(mWindow->GetSpawnCount(), 2);
  EXPECT_EQ(mGrid->GetNumberCols(), 4 * 2 + 2);
  EXPECT_EQ(mGrid->GetCellValue(0, 0), "4_SpawnC");
  EXPECT_EQ(mGrid->GetCellValue(0, 4), "7_SpawnE");
  // Wave 1's template for C moves with its spawn, from column 8 to column 0, so a refresh keeps
  // what was entered for the spawns that remain.
  EXPECT_EQ(mGrid->GetCellValue(2, 0), "Orc");
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(mGrid->GetCellValue(w + 2, 4), "[none]");
    EXPECT_EQ(mGrid->GetCellValue(w + 2, 5), "0");
    EXPECT_EQ(mGrid->GetCellValue(w + 2, 6), "[none]");
  }
  EXPECT_EQ(mGrid->GetCellValue(0, 8), "Extra");
}

}  // namespace spawn_manager_grid_test
