// The size-animation dialog over the particle page's emitter in a frame
// under openbox: the keys it opens on, typed cells, the key operations,
// Apply, Cancel and the anchor, and the keys kept through the binary effects
// file.
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/grid.h>

#include "EffectsWindow/PSPropertiesParticle.h"
#include "EffectsWindow/SizeAnimDialogImpl.h"
#include "IO/MemoryStream.h"
#include "ParticlesSystem/Animation/CPSAnim_Size.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

// Publishes the dialog's controls and takes over its constructor. The last test also uses these
// names to reach the controls of a dialog that is not of this class.
class CSizeDialogUnderTest : public SizeAnimDialogImpl {
 public:
  using SizeAnimDialogImpl::m_buttonApply;
  using SizeAnimDialogImpl::m_buttonCancel;
  using SizeAnimDialogImpl::m_buttonCloneKey;
  using SizeAnimDialogImpl::m_buttonDeleteKey;
  using SizeAnimDialogImpl::m_buttonMoveDown;
  using SizeAnimDialogImpl::m_buttonMoveUp;
  using SizeAnimDialogImpl::m_buttonOk;
  using SizeAnimDialogImpl::m_choiceAnchor;
  using SizeAnimDialogImpl::m_grid;
  using SizeAnimDialogImpl::SizeAnimDialogImpl;
};

// One key as the track stores it: the time is a fraction, where the grid shows a percentage, so
// 0.2 is the cell "20". Equality allows 1e-5 per value because times go through text and a change
// of scale on their way from the grid.
struct SSizeKey {
  float time, width, height;
  bool operator==(const SSizeKey& other) const {
    return std::fabs(time - other.time) <= 1e-5f && std::fabs(width - other.width) <= 1e-5f &&
           std::fabs(height - other.height) <= 1e-5f;
  }
};
// Lets a failed comparison print the keys' values instead of their raw bytes.
std::ostream& operator<<(std::ostream& out, const SSizeKey& key) {
  return out << "{" << key.time << " " << key.width << " " << key.height << "}";
}

// An emitter without a size track gives an empty list, so tests that care about the difference ask
// getSizeAnim() themselves.
std::vector<SSizeKey> SizeKeys(const cindel::CEmitterInstance& emitter) {
  std::vector<SSizeKey> keys;
  const cindel::CPSAnim_Size* track = emitter.getSizeAnim();
  if (track == nullptr) return keys;
  for (int32_t i = 0; i < track->getNumKeyFrames(); ++i) {
    SSizeKey key{};
    track->getKeyFrame(i, key.time, key.width, key.height);
    keys.push_back(key);
  }
  return keys;
}

void SetSizeTrack(cindel::CEmitterInstance& emitter, const std::vector<SSizeKey>& keys) {
  // Reuses the track if there is one, so a test can replace the keys several times. The count is
  // set before the keys, since each key is written to an index that must already exist.
  cindel::CPSAnim_Size* track = emitter.getSizeAnim() ? emitter.getSizeAnim() : emitter.createSizeAnim();
  track->setNumKeyFrames(static_cast<int32_t>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i)
    track->setKeyFrame(static_cast<int32_t>(i), keys[i].time, keys[i].width, keys[i].height);
}

using SizeCells = std::vector<std::string>;

// Each test gets a fresh emitter shown by a particle page, and opens the dialog over that page.
// The dialog reads the emitter as it opens, so a track has to be set before Open().
class SizeAnimDialogImplGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    // A skip in the base class's SetUp returns only from that function, so it has to be asked
    // about here before any window is made.
    if (IsSkipped()) return;
    mEmitter = emitter_test_support::MakeEditorEmitter();
    // Width and height differ, so a dialog that swapped them would be noticed.
    mEmitter->setParticleWidth(2.5f);
    mEmitter->setParticleHeight(4.f);
    // The frame is the page's parent and deletes it, which is why mPage is a plain pointer that is
    // not deleted here.
    mPage = new PSPropertiesParticle(TestFrame(wxSize(1200, 900)));
    mPage->SetEmitter(mEmitter);
  }
  void TearDown() override {
    // The dialog is a child of the page but owned by the unique_ptr. It has to go before the frame
    // does, or the parent would delete it first and the pointer a second time.
    mDialog.reset();
    EffectsFormsGui::TearDown();
  }
  CSizeDialogUnderTest& Open() {
    // Opening again replaces the dialog of an earlier call, so references to that one must no
    // longer be used.
    mDialog = std::make_unique<CSizeDialogUnderTest>(mPage);
    // Sends the initialisation event that a dialog normally gets when it is shown; these tests
    // work on it without showing it modally.
    mDialog->InitDialog();
    return *mDialog;
  }
  // Typed as the grid's editor reports it: the new text in the cell, the
  // change with the cell's previous text.
  void Type(int row, int col, const wxString& text) {
    wxGrid* grid = mDialog->m_grid;
    // Read before the cell is overwritten: SetCellValue raises no event, so the test sends the
    // change itself, and that event carries the old text. The dialog needs it to undo an entry
    // that is no number.
    const wxString before = grid->GetCellValue(row, col);
    grid->SetCellValue(row, col, text);
    wxGridEvent changed(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, row, col);
    changed.SetString(before);
    grid->GetEventHandler()->ProcessEvent(changed);
  }
  void Press(wxWindow* button) { lanthorn::test::SendCommand(button); }
  void Select(int row) {
    // The cursor and the selection go to the same row, so it makes no difference which of them an
    // operation goes by.
    mDialog->m_grid->SetGridCursor(row, 0);
    mDialog->m_grid->SelectRow(row);
  }
  SizeCells Row(int row) {
    SizeCells cells;
    for (int col = 0; col < 3; ++col) cells.push_back(mDialog->m_grid->GetCellValue(row, col).utf8_string());
    return cells;
  }

  cindel::CEmitterInstancePtr mEmitter;
  PSPropertiesParticle* mPage = nullptr;
  std::unique_ptr<CSizeDialogUnderTest> mDialog;
};

TEST_F(SizeAnimDialogImplGui, WithoutAnAnimationOpensOnTheParticleSizeThatApplyStores) {
  CSizeDialogUnderTest& dialog = Open();
  // With no track the dialog offers two start keys, both at time 0 and with the particle's size
  // 2.5 by 4.
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  EXPECT_EQ(Row(0), (SizeCells{"0", "2.500000", "4.000000"}));
  EXPECT_EQ(Row(1), (SizeCells{"0", "2.500000", "4.000000"}));
  EXPECT_EQ(Row(2), (SizeCells{"", "", ""}));
  // The first key is wholly fixed, and of the second only the time may be edited.
  for (int col = 0; col < 3; ++col) EXPECT_TRUE(dialog.m_grid->IsReadOnly(0, col));
  EXPECT_FALSE(dialog.m_grid->IsReadOnly(1, 0));
  EXPECT_TRUE(dialog.m_grid->IsReadOnly(1, 1));
  EXPECT_TRUE(dialog.m_grid->IsReadOnly(1, 2));
  // The cursor waits on the first empty row, where a new key would be typed.
  EXPECT_EQ(dialog.m_grid->GetGridCursorRow(), 2);
  EXPECT_EQ(dialog.m_choiceAnchor->GetSelection(), 0);
  // Opening the dialog creates nothing; the track appears only with Apply.
  EXPECT_EQ(mEmitter->getSizeAnim(), nullptr);
  Press(dialog.m_buttonApply);
  EXPECT_EQ(SizeKeys(*mEmitter), (std::vector<SSizeKey>{{0, 2.5f, 4.f}, {0, 2.5f, 4.f}}));
}

TEST_F(SizeAnimDialogImplGui, TypedCellsAreHeldBetweenTheirNeighboursAndAtZero) {
  SetSizeTrack(*mEmitter, {{0, 1, 1}, {0.2f, 2, 2}, {0.4f, 3, 3}, {0.8f, 4, 4}});
  const struct {
    int row, col;
    const char* typed;
    const char* shown;
  } cases[] = {
      {3, 0, "150", "100"},  // the last key's time
      {2, 0, "5", "20"},     // held at the key above
      {2, 0, "50", "50"},     {2, 1, "-3", "0"},
      {2, 2, "1.25", "1.25"}, {2, 2, "abc", "3.000000"},  // a text that is no number: the previous text back
      {1, 0, "-10", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.row) + "," + std::to_string(c.col));
    // A new dialog for each case. Nothing is applied in this loop, so each one starts from the
    // same four keys, which the check of row 2 confirms.
    Open();
    EXPECT_EQ(Row(2), (SizeCells{"40", "3.000000", "3.000000"}));
    Type(c.row, c.col, c.typed);
    EXPECT_EQ(mDialog->m_grid->GetCellValue(c.row, c.col), c.shown);
  }
  // 5 typed between keys at 20 and 40 stores 20.
  SetSizeTrack(*mEmitter, {{0, 1, 1}, {0.2f, 2, 2}, {0.3f, 3, 3}, {0.4f, 4, 4}});
  Open();
  // The cell's text is corrected to 20 first, and Apply turns that into 0.2.
  Type(2, 0, "5");
  Press(mDialog->m_buttonApply);
  EXPECT_EQ(SizeKeys(*mEmitter)[2], (SSizeKey{0.2f, 3, 3}));
}

TEST_F(SizeAnimDialogImplGui, KeysAreTheRowsAboveTheFirstEmptyTime) {
  SetSizeTrack(*mEmitter, {{0, 1, 1}, {0.1f, 2, 2}, {0.2f, 3, 3}, {0.3f, 4, 4}, {0.4f, 5, 5}});
  CSizeDialogUnderTest& dialog = Open();
  // Row 5 stays empty, so the key typed into row 6 lies below the gap. Counting stops at row 5,
  // and Apply stores the five keys above it.
  Type(6, 0, "90");
  Type(6, 1, "9");
  Press(dialog.m_buttonApply);
  EXPECT_EQ(dialog.GetKeyCount(), 5);
  EXPECT_EQ(SizeKeys(*mEmitter).size(), 5u);
  SaveScreenshot(&dialog, "SizeAnimDialogKeysGui.png", false);
}

TEST_F(SizeAnimDialogImplGui, RowOperationsFollowTheTable) {
  SetSizeTrack(*mEmitter, {{0, 1, 10}, {0.2f, 2, 20}, {0.5f, 3, 30}, {0.9f, 4, 40}});
  CSizeDialogUnderTest& dialog = Open();
  const SizeCells row0 = Row(0), row1 = Row(1), row2 = Row(2), row3 = Row(3);
  struct SCase {
    const char* name;
    int row;
    wxButton* button;
  };
  // Rows 0 and 1 are fixed, row 2 cannot move up, row 0 is not cloned.
  const SCase still[] = {{"up 2", 2, dialog.m_buttonMoveUp},        {"up 1", 1, dialog.m_buttonMoveUp},
                         {"down 1", 1, dialog.m_buttonMoveDown},    {"down last", 3, dialog.m_buttonMoveDown},
                         {"delete 1", 1, dialog.m_buttonDeleteKey}, {"delete 0", 0, dialog.m_buttonDeleteKey},
                         {"clone 0", 0, dialog.m_buttonCloneKey}};
  // The cases share one dialog: none of them may change the table, so the rows read at the start
  // serve for all.
  for (const SCase& c : still) {
    SCOPED_TRACE(c.name);
    Select(c.row);
    Press(c.button);
    EXPECT_EQ(Row(0), row0);
    EXPECT_EQ(Row(1), row1);
    EXPECT_EQ(Row(2), row2);
    EXPECT_EQ(Row(3), row3);
    EXPECT_EQ(dialog.GetKeyCount(), 4);
  }
  // Move up swaps sizes only; times stay.
  Select(3);
  Press(dialog.m_buttonMoveUp);
  EXPECT_EQ(Row(2), (SizeCells{"50", "4.000000", "40.000000"}));
  EXPECT_EQ(Row(3), (SizeCells{"90", "3.000000", "30.000000"}));
  // A list with the single entry 2, not the entries 1 and 2: the selection moved along with the
  // key. That is why Move down can be pressed next without selecting again, and it undoes the
  // move.
  EXPECT_EQ(dialog.m_grid->GetSelectedRows(), wxArrayInt(1, 2));
  Press(dialog.m_buttonMoveDown);
  EXPECT_EQ(Row(3), (SizeCells{"90", "4.000000", "40.000000"}));
  // Clone duplicates the row below it; delete closes the gap.
  Select(2);
  Press(dialog.m_buttonCloneKey);
  EXPECT_EQ(dialog.GetKeyCount(), 5);
  // The copy has the same time too, 50, and the key at 90 moves down to row 4.
  EXPECT_EQ(Row(3), Row(2));
  EXPECT_EQ(Row(4), (SizeCells{"90", "4.000000", "40.000000"}));
  Select(3);
  Press(dialog.m_buttonDeleteKey);
  EXPECT_EQ(dialog.GetKeyCount(), 4);
  EXPECT_EQ(Row(4), (SizeCells{"", "", ""}));
  // The selection stays at row 3, which now holds the key that moved up.
  EXPECT_EQ(dialog.m_grid->GetSelectedRows(), wxArrayInt(1, 3));
}

// Keys filling the grid: a clone appends the row the last key moves into.
TEST_F(SizeAnimDialogImplGui, CloningWhenTheKeysFillTheGridAppendsARow) {
  // Opened only to learn how many rows the grid starts with; the keys are then made to match that
  // number.
  Open();
  const int rows = mDialog->m_grid->GetNumberRows();
  std::vector<SSizeKey> keys;
  // Times rise by one hundredth, and sizes differ from key to key, so a row that ended up in the
  // wrong place would show.
  for (int i = 0; i < rows; ++i) keys.push_back({i / 100.f, float(i), float(i)});
  SetSizeTrack(*mEmitter, keys);
  // The second dialog reads the new track, and its last row is now a key with no empty row after
  // it.
  CSizeDialogUnderTest& dialog = Open();
  ASSERT_EQ(dialog.GetKeyCount(), rows);
  Select(rows - 1);
  Press(dialog.m_buttonCloneKey);
  EXPECT_EQ(dialog.GetKeyCount(), rows + 1);
  EXPECT_EQ(Row(rows), Row(rows - 1));
  // One row for the clone and at least one more, so that there is still an empty row below the
  // last key.
  EXPECT_GE(dialog.m_grid->GetNumberRows(), rows + 2);
  Press(dialog.m_buttonApply);
  EXPECT_EQ(SizeKeys(*mEmitter).size(), static_cast<size_t>(rows + 1));
}

TEST_F(SizeAnimDialogImplGui, TheAnchorIsWrittenAtOnceAndCancelDropsTheGrid) {
  SetSizeTrack(*mEmitter, {{0, 1, 1}, {0.5f, 2, 2}});
  mEmitter->setAnchorBottomMiddle(true);
  CSizeDialogUnderTest& dialog = Open();
  // Bottom middle is the choice's second item; the first item clears it.
  EXPECT_EQ(dialog.m_choiceAnchor->GetSelection(), 1);
  dialog.m_choiceAnchor->SetSelection(0);
  // The choice's event alone changes the emitter, with no Apply, unlike the keys in the grid.
  lanthorn::test::SendCommand(dialog.m_choiceAnchor, wxEVT_CHOICE);
  EXPECT_FALSE(mEmitter->getAnchorBottomMiddle());
  // Adds a time in the first empty row and then changes an existing one. Cancel must keep both
  // from the emitter.
  Type(2, 0, "80");
  Type(1, 0, "30");
  Press(dialog.m_buttonCancel);
  EXPECT_EQ(SizeKeys(*mEmitter), (std::vector<SSizeKey>{{0, 1, 1}, {0.5f, 2, 2}}));
}

// Keys applied here are what the binary effects record keeps.
TEST_F(SizeAnimDialogImplGui, AppliedKeysSurviveTheBinaryRecord) {
  CSizeDialogUnderTest& dialog = Open();
  // Row 1 is typed first because each time is held at the one above it: 60 then stands below 25.
  // Row 1 keeps the size 2.5 by 4, since only its time can be edited.
  Type(1, 0, "25");
  Type(2, 0, "60");
  Type(2, 1, "7.5");
  Type(2, 2, "0.5");
  Press(dialog.m_buttonApply);
  const std::vector<SSizeKey> applied = {{0, 2.5f, 4.f}, {0.25f, 2.5f, 4.f}, {0.6f, 7.5f, 0.5f}};
  ASSERT_EQ(SizeKeys(*mEmitter), applied);
  CMemoryStream out(1024);
  // The record's strings go into a table, which has to be opened before the emitter is written and
  // closed after it. The reader has to load that table before it reads the emitter.
  out.BeginStringTable(false);
  mEmitter->serialize(out);
  out.EndStringTable();
  CMemoryStream in(static_cast<int>(out.GetSize()));
  in.Write(out.GetBuffer(), static_cast<int>(out.GetSize()));
  // Writing leaves the position at the end of the stream, so it is set back before reading.
  in.Seek(0);
  ASSERT_TRUE(in.ReadStringTable());
  // A new emitter without a track, so any keys found in it must come from the record.
  const cindel::CEmitterInstancePtr read = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(read->deserialize(in));
  // The record keeps every time; the two start keys' sizes go as zeros
  // (particles start from the emitter's particle size), the others whole.
  std::vector<SSizeKey> expected = applied;
  for (int i = 0; i < 2; ++i) expected[i] = {applied[i].time, 0, 0};
  EXPECT_EQ(SizeKeys(*read), expected);
}

// Through the display: the particle page's button opens the dialog; a typed
// key and "Apply" store it.
TEST_F(SizeAnimDialogImplGui, TheParticlePageOpensTheDialog) {
  ASSERT_NO_FATAL_FAILURE(ShowInFrame(mPage));
  wxButton* sizeButton = nullptr;
  // A std::function, because the lambda has to call itself to reach buttons nested in sizers'
  // panels and other child windows.
  std::function<void(wxWindow*)> find = [&](wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
      // GetLabel keeps the "&" that marks the shortcut letter, so the text compared needs it too.
      if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == "&Size animation") sizeButton = b;
      find(child);
    }
  };
  find(mPage);
  ASSERT_NE(sizeButton, nullptr);
  // The click does not return while the modal dialog is open, so the work on it is done in the
  // callback, which must end by closing it.
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<SizeAnimDialogImpl>(sizeButton, [](SizeAnimDialogImpl* opened) {
    // The page made a dialog of its own class, no CSizeDialogUnderTest: its
    // controls are reached through the members CSizeDialogUnderTest names.
    wxGrid* grid = opened->*&CSizeDialogUnderTest::m_grid;
    // SetCellValue raises no change event, so Apply has to take these texts from the cells
    // themselves. Row 2 is the first free row under the two start keys.
    grid->SetCellValue(2, 0, "70");
    grid->SetCellValue(2, 1, "3");
    grid->SetCellValue(2, 2, "6");
    SaveScreenshot(opened, "SizeAnimDialogOpenGui.png", false);
    lanthorn::test::SendCommand(opened->*&CSizeDialogUnderTest::m_buttonApply);
    lanthorn::test::SendCommand(opened->*&CSizeDialogUnderTest::m_buttonOk);
  }));
  // The two start keys come from the particle's size, and the typed 70 is stored as 0.7.
  EXPECT_EQ(SizeKeys(*mEmitter), (std::vector<SSizeKey>{{0, 2.5f, 4.f}, {0, 2.5f, 4.f}, {0.7f, 3.f, 6.f}}));
}

}  // namespace
