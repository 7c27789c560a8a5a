// The editor's grid control on screen: rows and labels sized to the label
// font, the fixed best size, the column widths left in the configuration,
// editing that starts with one click and hands the click to editors that ask
// for it, the end of selecting after a click on a selected cell of the first
// column; and the drop-down-looking cell renderer drawn into a bitmap.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "Utils/EditorConfig.h"
#include "WxEx/EzGrid.h"
#include "formTable.h"
#include "testSupport.h"
#include "wxGuiTest.h"

namespace {

using ezgrid::wxGridCellChoiceRenderer;
using lanthorn::test::PumpUntil;

class EzGridGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // Grids write their column widths when they go: into a file of the test.
    mConfigured = true;
    mPreviousConfig = wxConfigBase::Set(new wxFileConfig(
        "", "", (mConfigFolder.path() / "grids.conf").string(), "", wxCONFIG_USE_LOCAL_FILE));
    mFrame = std::make_unique<wxFrame>(nullptr, wxID_ANY, "EzGridGui", wxPoint(0, 0), wxSize(600, 400));
    mGrid = new EzGrid(mFrame.get(), wxID_ANY);
    mGrid->CreateGrid(4, 3);
  }
  void TearDown() override {
    mFrame.reset();
    if (mConfigured) delete wxConfigBase::Set(mPreviousConfig);
    StopWindows();
  }

  // The grid on screen with its cells laid out.
  bool OnScreen() {
    mFrame->Show();
    return PumpUntil([&] { return mGrid->GetGridWindow()->IsShownOnScreen(); });
  }
  // A left click through the display on the middle of a cell, or on a
  // point of the grid window.
  wxPoint CellCentre(int row, int col) const {
    const wxRect rect = mGrid->CellToRect(row, col);
    return mGrid->GetGridWindow()->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
  }
  void Click(const wxPoint& screen) { Click(mGrid->GetGridWindow(), screen); }
  void Click(wxWindow* window, const wxPoint& screen) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(screen);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == screen; }));
    int releases = 0;
    auto seen = [&](wxMouseEvent& event) {
      ++releases;
      event.Skip();
    };
    window->Bind(wxEVT_LEFT_UP, seen);
    mouse.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return releases > 0; }));
    window->Unbind(wxEVT_LEFT_UP, seen);
  }

  lanthorn::test::ScopedTempDir mConfigFolder{"lanthorn-ezgrid"};
  bool mConfigured = false;
  wxConfigBase* mPreviousConfig = nullptr;
  std::unique_ptr<wxFrame> mFrame;
  EzGrid* mGrid = nullptr;
};

TEST_F(EzGridGui, RowsAndColumnLabelsFitTheLabelFont) {
  const wxFont font = mGrid->GetLabelFont();
  int width = 0;
  int height = 0;
  mGrid->GetTextExtent("W", &width, &height, nullptr, nullptr, &font);
  ASSERT_GT(height, 0);
  EXPECT_EQ(mGrid->GetColLabelSize(), height + 6);
  EXPECT_EQ(mGrid->GetDefaultRowSize(), height + 4);
  for (int row = 0; row < mGrid->GetNumberRows(); ++row) EXPECT_EQ(mGrid->GetRowSize(row), height + 4) << row;
}

TEST_F(EzGridGui, BestSizeIsAlways100By80) {
  auto* empty = new EzGrid(mFrame.get(), wxID_ANY);
  auto* large = new EzGrid(mFrame.get(), wxID_ANY);
  large->CreateGrid(50, 10);
  for (int col = 0; col < 10; ++col) large->SetColSize(col, 200);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (EzGrid* grid : {mGrid, empty, large}) {
    EXPECT_EQ(grid->GetBestSize(), wxSize(100, 80));
    sizer->Add(grid, 0, 0, 0);
  }
  mFrame->SetSizer(sizer);
  mFrame->Layout();
  for (EzGrid* grid : {mGrid, empty, large}) EXPECT_EQ(grid->GetSize(), wxSize(100, 80));
}

// The widths of the columns reach the application's configuration when the
// grid goes; a grid without columns writes nothing.
TEST_F(EzGridGui, LeavesItsColumnWidthsInTheConfiguration) {
  struct SCase {
    const char* name;
    std::vector<int> widths;
  } cases[] = {{"three columns", {80, 120, 40}}, {"no columns", {}}};
  const std::filesystem::path& folder = mConfigFolder.path();
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* config = new wxFileConfig("", "", (folder / (std::string(c.name) + ".conf")).string(), "",
                                    wxCONFIG_USE_LOCAL_FILE);
    wxConfigBase* previous = wxConfigBase::Set(config);
    auto* grid = new EzGrid(mFrame.get(), wxID_ANY);
    if (!c.widths.empty()) grid->CreateGrid(2, static_cast<int>(c.widths.size()));
    for (size_t i = 0; i < c.widths.size(); ++i) grid->SetColSize(static_cast<int>(i), c.widths[i]);
    delete grid;
    EXPECT_EQ(config->GetNumberOfEntries(), c.widths.size());
    for (size_t i = 0; i < c.widths.size(); ++i) {
      long width = -1;
      EXPECT_TRUE(config->Read(wxString::Format("column%d", static_cast<int>(i)), &width));
      EXPECT_EQ(width, c.widths[i]);
    }
    delete wxConfigBase::Set(previous);
  }
}

// The editor's own store keeps them in its configuration folder.
TEST_F(EzGridGui, TheEditorsConfigurationFileKeepsTheWidths) {
  lanthorn::test::ScopedTempDir folder("lanthorn-ezgrid-config");
  const std::string path = GetEditorConfigPath(folder.path().string());
  EXPECT_EQ(path, folder.path().string() + "/hollenby/lanthorn.conf");
  wxConfigBase* config = CreateEditorConfig(folder.path().string());
  ASSERT_NE(config, nullptr);
  wxConfigBase* previous = wxConfigBase::Set(config);
  auto* grid = new EzGrid(mFrame.get(), wxID_ANY);
  grid->CreateGrid(1, 2);
  grid->SetColSize(0, 80);
  grid->SetColSize(1, 120);
  delete grid;
  delete wxConfigBase::Set(previous);
  const std::string text = lanthorn::test::ReadAll(path);
  EXPECT_NE(text.find("column0=80"), std::string::npos) << text;
  EXPECT_NE(text.find("column1=120"), std::string::npos) << text;
  EXPECT_EQ(CreateEditorConfig(""), nullptr);
}

// One click on a cell that is not current makes it current and opens its
// editor when the button is released; an editor whose client data is a
// wxPoint gets the click in screen coordinates.
TEST_F(EzGridGui, OneClickEditsTheCellAndHandsTheClickToItsEditor) {
  wxPoint handed(-7, -7);
  auto* asking = new wxGridCellTextEditor();
  asking->SetClientData(&handed);
  mGrid->SetCellEditor(2, 1, asking);
  ASSERT_TRUE(OnScreen());

  struct SCase {
    const char* name;
    int row, col;
    bool handsTheClick;
  } cases[] = {{"editor with a wxPoint", 2, 1, true}, {"editor without client data", 3, 2, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    mGrid->DisableCellEditControl();
    mGrid->SetGridCursor(0, 0);
    handed = wxPoint(-7, -7);
    const wxPoint at = CellCentre(c.row, c.col);
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == at; }));
    int presses = 0;
    auto pressed = [&](wxMouseEvent& event) {
      ++presses;
      event.Skip();
    };
    mGrid->GetGridWindow()->Bind(wxEVT_LEFT_DOWN, pressed);
    mouse.MouseDown();
    EXPECT_TRUE(PumpUntil([&] { return presses > 0; }));
    mGrid->GetGridWindow()->Unbind(wxEVT_LEFT_DOWN, pressed);
    // Current on the press, edited on the release.
    EXPECT_EQ(mGrid->GetGridCursorRow(), c.row);
    EXPECT_EQ(mGrid->GetGridCursorCol(), c.col);
    EXPECT_FALSE(mGrid->IsCellEditControlShown());
    EXPECT_EQ(handed, c.handsTheClick ? at : wxPoint(-7, -7));
    mouse.MouseUp();
    EXPECT_TRUE(PumpUntil([&] { return mGrid->IsCellEditControlShown(); }));
    EXPECT_EQ(mGrid->GetGridCursorRow(), c.row);
    EXPECT_EQ(mGrid->GetGridCursorCol(), c.col);
  }
  SaveScreenshot(mFrame.get(), "EzGridEditingGui.png");
}

// Outside the cells, and for an event without a cell, nothing happens.
TEST_F(EzGridGui, ClicksOutsideTheCellsChangeNothing) {
  ASSERT_TRUE(OnScreen());
  mGrid->SetGridCursor(1, 1);
  const wxSize window = mGrid->GetGridWindow()->GetClientSize();
  ASSERT_GT(window.y, mGrid->CellToRect(3, 0).GetBottom() + 10);
  Click(mGrid->GetGridWindow()->ClientToScreen(wxPoint(window.x - 5, window.y - 5)));
  EXPECT_EQ(mGrid->GetGridCursorRow(), 1);
  EXPECT_EQ(mGrid->GetGridCursorCol(), 1);
  EXPECT_FALSE(mGrid->IsCellEditControlShown());

  wxGridEvent nowhere(mGrid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, mGrid, -1, -1);
  mGrid->GetEventHandler()->ProcessEvent(nowhere);
  EXPECT_EQ(mGrid->GetGridCursorRow(), 1);
}

// A click in the first column on a selected cell ends selecting for good;
// elsewhere the grid goes on selecting.
TEST_F(EzGridGui, AClickInColumnZeroOnASelectedCellEndsSelecting) {
  struct SCase {
    const char* name;
    int col;
    bool onSelected;
    bool selectsAfter;
  } cases[] = {{"column 0, selected", 0, true, false},
               {"column 1, selected", 1, true, true},
               {"column 0, not selected", 0, false, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new grid for each case: the one before may have ended selecting.
    delete mGrid;
    mGrid = new EzGrid(mFrame.get(), wxID_ANY);
    mGrid->CreateGrid(4, 3);
    mFrame->SendSizeEvent();
    ASSERT_TRUE(OnScreen());
    mGrid->SelectRow(c.onSelected ? 1 : 3);
    ASSERT_EQ(mGrid->IsInSelection(1, c.col), c.onSelected);
    Click(CellCentre(1, c.col));
    mGrid->DisableCellEditControl();
    mGrid->SelectRow(2);
    EXPECT_EQ(mGrid->IsInSelection(2, 0), c.selectsAfter);
    mGrid->SelectAll();
    EXPECT_EQ(mGrid->IsSelection(), c.selectsAfter);
    // The user's select-all, a click on the corner label, as well.
    mGrid->ClearSelection();
    wxWindow* corner = mGrid->GetGridCornerLabelWindow();
    Click(corner,
          corner->ClientToScreen(wxPoint(corner->GetClientSize().x / 2, corner->GetClientSize().y / 2)));
    EXPECT_EQ(mGrid->IsSelection(), c.selectsAfter);
    if (!c.selectsAfter) SaveScreenshot(mFrame.get(), "EzGridNoSelectionGui.png");
  }
}

// ---------------------------------------------------------------------------
// The choice renderer

struct SRgb {
  int r, g, b;
  bool operator==(const SRgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SRgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}
SRgb RgbOf(const wxColour& c) { return {c.Red(), c.Green(), c.Blue()}; }

const wxColour kOutside(0, 0, 255);     // the bitmap around the cell
const wxColour kCellBack(255, 255, 0);  // the cell's background

// A cell drawn at (5, 5) into a 70 x 50 bitmap filled with kOutside.
class CDrawnCell {
 public:
  CDrawnCell(EzGrid& grid, wxGridCellRenderer& renderer, int row, const wxRect& rect) : mImage() {
    wxBitmap bitmap(70, 50, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(wxBrush(kOutside));
      dc.Clear();
      wxGridCellAttrPtr attr = grid.GetOrCreateCellAttrPtr(row, 0);
      renderer.Draw(grid, *attr, dc, rect, row, 0, false);
    }
    mImage = bitmap.ConvertToImage();
  }
  SRgb At(int x, int y) const { return {mImage.GetRed(x, y), mImage.GetGreen(x, y), mImage.GetBlue(x, y)}; }
  int CountInRow(int y, int fromX, int toX, const SRgb& colour) const {
    int count = 0;
    for (int x = fromX; x <= toX; ++x) count += At(x, y) == colour;
    return count;
  }
  const wxImage& Image() const { return mImage; }

 private:
  wxImage mImage;
};

class ChoiceRendererGui : public EzGridGui {
 protected:
  void SetUp() override {
    EzGridGui::SetUp();
    if (IsSkipped()) return;
    mGrid->SetDefaultCellBackgroundColour(kCellBack);
    for (int row = 0; row < 4; ++row) {
      mGrid->SetCellValue(row, 0, "HHHH");
      mGrid->SetCellAlignment(row, 0, wxALIGN_LEFT, wxALIGN_CENTRE);
    }
    // Row 1 spans two rows.
    mGrid->SetCellSize(1, 0, 2, 1);
  }
  wxGridCellChoiceRenderer mRenderer;
};

TEST_F(ChoiceRendererGui, ATinyCellDrawsNoButton) {
  // One pixel high: the background alone.
  const CDrawnCell line(*mGrid, mRenderer, 0, wxRect(5, 5, 50, 1));
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x) {
      const bool inCell = y == 5 && x >= 5 && x < 55;
      ASSERT_EQ(line.At(x, y), RgbOf(inCell ? kCellBack : kOutside)) << x << "," << y;
    }

  // Five pixels high: background and text, but the button (3 pixels high)
  // is left out.
  const CDrawnCell low(*mGrid, mRenderer, 0, wxRect(5, 5, 50, 5));
  for (int y = 5; y < 10; ++y)
    for (int x = 55 - 17; x < 55; ++x) ASSERT_EQ(low.At(x, y), RgbOf(kCellBack)) << x << "," << y;
  int textPixels = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 5; x < 55 - 17; ++x) {
      const SRgb c = low.At(x, y);
      textPixels += !(c == RgbOf(kCellBack)) && !(c == RgbOf(kOutside));
    }
  EXPECT_GT(textPixels, 0);
}

struct SButtonCase {
  const char* name;
  int row;  // 0: one row; 1: spans two rows
  int cellHeight;
  int buttonHeight;
};

TEST_F(ChoiceRendererGui, TheButtonAndItsArrowSitAtTheRightEdge) {
  const SButtonCase cases[] = {{"one row", 0, 20, 18}, {"two rows", 1, 30, 17}};
  const SRgb dark = RgbOf(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  ASSERT_FALSE(dark == RgbOf(kCellBack));
  for (const SButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wxRect cell(5, 5, 50, c.cellHeight);
    const CDrawnCell drawn(*mGrid, mRenderer, c.row, cell);
    const wxRect button(cell.x + cell.width - 17, cell.y + 1, 17, c.buttonHeight);
    // The row above the button and the rows below it are the cell's.
    EXPECT_EQ(drawn.At(button.x + 8, cell.y), RgbOf(kCellBack));
    for (int y = button.GetBottom() + 1; y <= cell.GetBottom(); ++y)
      EXPECT_EQ(drawn.At(button.x + 8, y), RgbOf(kCellBack)) << y;
    EXPECT_EQ(drawn.At(button.x - 1, button.y + 8), RgbOf(kCellBack));
    // The face along the top and down the left edge.
    const SRgb face = RgbOf(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(drawn.At(button.x + 8, button.y), face);
    EXPECT_EQ(drawn.At(button.x, button.y + 8), face);
    // The frame's dark bottom and right lines.
    EXPECT_EQ(drawn.CountInRow(button.GetBottom(), button.x, button.GetRight(), dark), 17);
    for (int y = button.y; y <= button.GetBottom(); ++y) EXPECT_EQ(drawn.At(button.GetRight(), y), dark) << y;
    // The arrow: a triangle 7 wide and 4 high, its corner centred.
    const wxPoint corner(button.x + (17 - 7) / 2, button.y + (button.height - 4) / 2);
    const int widths[] = {0, 7, 5, 3, 1, 0};
    for (int i = 0; i < 6; ++i) {
      const int y = corner.y - 1 + i;
      EXPECT_EQ(drawn.CountInRow(y, button.x + 2, button.GetRight() - 2, dark), widths[i]) << y;
    }
    EXPECT_EQ(drawn.At(corner.x, corner.y), dark);
    EXPECT_EQ(drawn.At(corner.x + 6, corner.y), dark);
    EXPECT_EQ(drawn.At(corner.x + 3, corner.y + 3), dark);
  }
}

TEST_F(ChoiceRendererGui, BestSizeLeavesTheButtonOut) {
  wxBitmap bitmap(10, 10, 24);
  wxMemoryDC dc(bitmap);
  wxGridCellAttrPtr attr = mGrid->GetOrCreateCellAttrPtr(0, 0);
  mGrid->SetCellValue(0, 0, "Bounding Box");
  wxGridCellStringRenderer plain;
  EXPECT_EQ(mRenderer.GetBestSize(*mGrid, *attr, dc, 0, 0), plain.GetBestSize(*mGrid, *attr, dc, 0, 0));
  std::unique_ptr<wxGridCellRenderer> clone(mRenderer.Clone());
  EXPECT_NE(dynamic_cast<wxGridCellChoiceRenderer*>(clone.get()), nullptr);
  clone.release()->DecRef();
}

// The grid as the spawn manager builds it: choice cells holding texts.
TEST_F(ChoiceRendererGui, AGridOfChoiceCellsOnScreen) {
  mGrid->SetCellSize(1, 0, 1, 1);
  const wxString choices[] = {"Pivot", "Bounding Box", "Mesh Face"};
  for (int row = 0; row < 4; ++row) {
    mGrid->SetCellValue(row, 0, "Wave " + std::to_string(row + 1));
    mGrid->SetCellEditor(row, 1, new wxGridCellChoiceEditor(3, choices));
    mGrid->SetCellRenderer(row, 1, new wxGridCellChoiceRenderer());
    mGrid->SetCellValue(row, 1, choices[row % 3]);
  }
  mGrid->SetColSize(1, 160);
  mGrid->SetDefaultCellBackgroundColour(*wxWHITE);
  ASSERT_TRUE(OnScreen());
  SaveScreenshot(mFrame.get(), "EzGridChoiceCellsGui.png");
}

}  // namespace
