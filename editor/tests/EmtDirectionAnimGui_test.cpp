// The direction-animation dialog over the particle page's emitter: the keys
// it opens with and their text, edited cells rewritten shortest, times held
// between their neighbours, keys counted down to the first empty time on
// apply, moving, cloning and deleting, bad input, the binary record, and
// the dialog opened from the emitter page's button through the display.
#include <clocale>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/timer.h>

#include "EffectsWindow/EmtDirectionAnimImpl.h"
#include "EffectsWindow/PSPropertiesEmitter.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "IO/MemoryStream.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/Animation/CPSAnim_Dir.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

// Drives the direction-animation dialog through cell edits and button events, then checks the
// grid's text or the keys in the emitter's track. The fixture gives an emitter to the particle
// page, and the dialog, built over the emitter page, finds it from there. DirectionKeys and
// SetDirectionTrack reach the track directly, so expected values do not pass through the dialog. A
// test that needs keys of its own stores them before Open, which fills the grid; Apply or Ok
// carries the edits back.
class COpenDirectionDialog : public EmtDirectionAnimImpl {
 public:
  using EmtDirectionAnimImpl::EmtDirectionAnimImpl;
  using EmtDirectionAnimImpl::m_buttonApply;
  using EmtDirectionAnimImpl::m_buttonCloneKey;
  using EmtDirectionAnimImpl::m_buttonDeleteKey;
  using EmtDirectionAnimImpl::m_buttonMoveDown;
  using EmtDirectionAnimImpl::m_buttonMoveUp;
  using EmtDirectionAnimImpl::m_buttonOk;
  using EmtDirectionAnimImpl::m_grid;
};

class COpenEmitterPage : public PSPropertiesEmitter {
 public:
  using PSPropertiesEmitter::m_buttonDirectionAnimation;
  using PSPropertiesEmitter::PSPropertiesEmitter;
};

// Time is a fraction of the track here, while the grid shows it in percent: a typed 60 is stored
// as 0.6.
struct SDirectionKey {
  float time, x, y, z;
  // The tolerance absorbs float rounding from the step between percent and fraction. A NaN in any
  // field compares unequal, because NaN <= 1e-5 is false.
  bool operator==(const SDirectionKey& other) const {
    return std::fabs(time - other.time) <= 1e-5f && std::fabs(x - other.x) <= 1e-5f &&
           std::fabs(y - other.y) <= 1e-5f && std::fabs(z - other.z) <= 1e-5f;
  }
};
// GoogleTest finds this by argument-dependent lookup and prints keys as numbers when a comparison
// fails; it must stay in the namespace of SDirectionKey.
std::ostream& operator<<(std::ostream& out, const SDirectionKey& key) {
  return out << "{" << key.time << " " << key.x << " " << key.y << " " << key.z << "}";
}

std::vector<SDirectionKey> DirectionKeys(const cindel::CEmitterInstance& emitter) {
  std::vector<SDirectionKey> keys;
  const cindel::CPSAnim_Dir* track = emitter.getDirAnim();
  // An emitter without a track and one with an empty track both give an empty list.
  if (track == nullptr) return keys;
  for (int32_t i = 0; i < track->getNumKeyFrames(); ++i) {
    SDirectionKey key{};
    track->getKeyFrame(i, key.time, key.x, key.y, key.z);
    keys.push_back(key);
  }
  return keys;
}

void SetDirectionTrack(cindel::CEmitterInstance& emitter, const std::vector<SDirectionKey>& keys) {
  cindel::CPSAnim_Dir* track = emitter.getDirAnim() ? emitter.getDirAnim() : emitter.createDirAnim();
  // The count goes first, so that each index written below lies inside the track.
  track->setNumKeyFrames(static_cast<int32_t>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i)
    track->setKeyFrame(static_cast<int32_t>(i), keys[i].time, keys[i].x, keys[i].y, keys[i].z);
}

using Cells = std::vector<std::string>;

class EmtDirectionAnimGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    // A skip in the base SetUp returns from that function only; without this check the pages would
    // be built although the test is skipped.
    if (IsSkipped()) return;
    mEmitter = emitter_test_support::MakeEditorEmitter();
    // Three different values show swapped components, and all are exact in binary, so their
    // six-decimal text is exact too.
    mEmitter->setDirection(orvane::core::vector3df(0.25f, -1.5f, 3));
    mParticles = new PSPropertiesParticle(TestFrame(wxSize(1200, 900)));
    mParticles->SetEmitter(mEmitter);
    mPage = new COpenEmitterPage(mFrame);
    mParticles->Hide();
  }
  void TearDown() override {
    // The dialog was built over mPage, so it goes before the base class takes its windows down.
    mDialog.reset();
    EffectsFormsGui::TearDown();
  }
  COpenDirectionDialog& Open() {
    // The new dialog is built before the assignment destroys the previous one, so a second Open
    // has two alive for a moment.
    mDialog = std::make_unique<COpenDirectionDialog>(mPage);
    // Open does not show the dialog, so it starts by hand the initialisation that wxWidgets runs
    // on Show.
    mDialog->InitDialog();
    return *mDialog;
  }
  void Type(int row, int col, const wxString& text) {
    lanthorn::test::TypeIntoCell(mDialog->m_grid, row, col, text);
  }
  void Press(wxButton* button) { lanthorn::test::SendCommand(button); }
  void Select(int row) {
    mDialog->m_grid->SetGridCursor(row, 0);
    // SelectRow without its second argument replaces the earlier selection, leaving just this row
    // selected.
    mDialog->m_grid->SelectRow(row);
  }
  Cells Row(int row) {
    Cells cells;
    for (int col = 0; col < 4; ++col) cells.push_back(mDialog->m_grid->GetCellValue(row, col).utf8_string());
    return cells;
  }

  cindel::CEmitterInstancePtr mEmitter;
  PSPropertiesParticle* mParticles = nullptr;
  COpenEmitterPage* mPage = nullptr;
  std::unique_ptr<COpenDirectionDialog> mDialog;
};

TEST_F(EmtDirectionAnimGui, WithoutKeysOpensOnTheEmittersDirectionThatOkStores) {
  COpenDirectionDialog& dialog = Open();
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  EXPECT_EQ(Row(0), (Cells{"0", "0.250000", "-1.500000", "3.000000"}));
  EXPECT_EQ(Row(1), (Cells{"0", "0.250000", "-1.500000", "3.000000"}));
  // The first key is locked whole; the second lets its time be edited but not its z, as both start
  // from the emitter's direction.
  for (int col = 0; col < 4; ++col) EXPECT_TRUE(dialog.m_grid->IsReadOnly(0, col));
  EXPECT_FALSE(dialog.m_grid->IsReadOnly(1, 0));
  EXPECT_TRUE(dialog.m_grid->IsReadOnly(1, 3));
  EXPECT_EQ(dialog.m_grid->GetGridCursorRow(), 2);
  Press(dialog.m_buttonOk);
  // Ok stores the two start keys even though no cell was edited and the emitter had no track
  // before.
  EXPECT_EQ(DirectionKeys(*mEmitter),
            (std::vector<SDirectionKey>{{0, 0.25f, -1.5f, 3}, {0, 0.25f, -1.5f, 3}}));
}

TEST_F(EmtDirectionAnimGui, EditedCellsAreRewrittenShortestAndTimesHeld) {
  // Rows 0 to 2 open at 0, 30 and 70 percent. Row 1 is held between 0 and 70, so 80 becomes 70 and
  // -3 becomes 0. Row 2 is held between 30 and 100, so 10 becomes 30, 140 becomes 100, and empty
  // text, counting as 0, ends at 30.
  SetDirectionTrack(*mEmitter, {{0, 0, 0, 1}, {0.3f, 1, 0, 0}, {0.7f, 0, 1, 0}});
  const struct {
    int row, col;
    const char* typed;
    const char* shown;
  } cases[] = {
      {2, 1, "1.500000", "1.5"}, {2, 2, "-0.25", "-0.25"}, {2, 3, "abc", "0"}, {2, 3, "nan", "0"},
      {2, 3, "1e30", "1e+030"},  {1, 0, "50", "50"},       {1, 0, "80", "70"}, {2, 0, "10", "30"},
      {2, 0, "140", "100"},      {2, 0, "", "30"},         {1, 0, "-3", "0"},  {2, 0, "45.5", "45.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.row) + "," + std::to_string(c.col));
    // No case applies its edit, so reopening reads the unchanged track and the cases do not affect
    // each other.
    Open();
    EXPECT_EQ(Row(2), (Cells{"70", "0.000000", "1.000000", "0.000000"}));
    Type(c.row, c.col, c.typed);
    EXPECT_EQ(mDialog->m_grid->GetCellValue(c.row, c.col), c.shown);
    EXPECT_EQ(mDialog->GetKeyCount(), 3);
  }
}

// A time typed right below the keys makes a key at the next apply, empty
// components counting 0; a row below an empty time row is no key.
TEST_F(EmtDirectionAnimGui, KeysAreTheRowsDownToTheFirstEmptyTime) {
  COpenDirectionDialog& dialog = Open();
  Type(2, 0, "60");
  Type(4, 0, "90");
  Type(4, 1, "7");
  // Typing alone does not change the count; the new row is counted on Apply.
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  Press(dialog.m_buttonApply);
  EXPECT_EQ(dialog.GetKeyCount(), 3);
  EXPECT_EQ(DirectionKeys(*mEmitter),
            (std::vector<SDirectionKey>{{0, 0.25f, -1.5f, 3}, {0, 0.25f, -1.5f, 3}, {0.6f, 0, 0, 0}}));
  SaveScreenshot(&dialog, "EmtDirectionAnimDialogKeysGui.png");
}

TEST_F(EmtDirectionAnimGui, MovesDeletesAndClones) {
  SetDirectionTrack(*mEmitter, {{0, 0, 0, 1}, {0.2f, 1, 0, 0}, {0.5f, 0, 1, 0}, {0.9f, 0, 0, 2}});
  COpenDirectionDialog& dialog = Open();
  const Cells row1 = Row(1), row2 = Row(2), row3 = Row(3);
  // The two start keys hold their places: row 2 cannot move up over row 1, row 1 cannot move down,
  // neither start key can be deleted, and row 0 cannot be cloned. After all these presses the grid
  // is as it was.
  Select(2);
  Press(dialog.m_buttonMoveUp);
  Select(1);
  Press(dialog.m_buttonMoveDown);
  for (int row : {0, 1}) {
    Select(row);
    Press(dialog.m_buttonDeleteKey);
  }
  Select(0);
  Press(dialog.m_buttonCloneKey);
  EXPECT_EQ(Row(1), row1);
  EXPECT_EQ(Row(2), row2);
  EXPECT_EQ(dialog.GetKeyCount(), 4);
  Select(3);
  Press(dialog.m_buttonMoveUp);
  // A move swaps the directions and leaves the times in place, so the times stay in ascending
  // order.
  EXPECT_EQ(Row(2), (Cells{"50", "0.000000", "0.000000", "2.000000"}));
  EXPECT_EQ(Row(3), (Cells{"90", "0.000000", "1.000000", "0.000000"}));
  Select(3);
  Press(dialog.m_buttonDeleteKey);
  EXPECT_EQ(dialog.GetKeyCount(), 3);
  EXPECT_EQ(Row(3), (Cells{"", "", "", ""}));
  Select(2);
  Press(dialog.m_buttonCloneKey);
  // The clone lands right below its source with the same time, 50; equal neighbouring times are
  // allowed.
  EXPECT_EQ(Row(3), Row(2));
  EXPECT_EQ(dialog.GetKeyCount(), 4);
  // Keys filling the grid keep a free row for the next clone.
  dialog.m_grid->SelectAll();
  for (int i = 0; i < 4; ++i) {
    dialog.m_grid->SelectAll();
    Press(dialog.m_buttonCloneKey);
  }
  EXPECT_GT(dialog.m_grid->GetNumberRows(), dialog.GetKeyCount());
  dialog.m_grid->SelectAll();
  Press(dialog.m_buttonDeleteKey);
  // Deleting with everything selected still leaves the two start keys.
  EXPECT_EQ(dialog.GetKeyCount(), 2);
}

TEST_F(EmtDirectionAnimGui, ApplyWithoutAnEmitterChangesNothingAndTheRecordReadsBack) {
  CEffectsManagerCQE manager;
  COpenDirectionDialog& dialog = Open();
  Type(2, 0, "40");
  Type(2, 1, "0.125");
  Type(3, 0, "100");
  Type(3, 3, "-2");
  // With no emitter on the page Apply stores nothing, but the typed rows stay in the grid, so the
  // second Apply below can store them.
  mParticles->SetEmitter(nullptr);
  Press(dialog.m_buttonApply);
  EXPECT_TRUE(DirectionKeys(*mEmitter).empty());
  mParticles->SetEmitter(mEmitter);
  Press(dialog.m_buttonApply);
  const std::vector<SDirectionKey> applied = DirectionKeys(*mEmitter);
  ASSERT_EQ(applied.size(), 4u);
  EXPECT_EQ(applied[3], (SDirectionKey{1, 0, 0, -2}));
  CMemoryStream out(1024);
  out.BeginStringTable(false);
  mEmitter->serialize(out);
  out.EndStringTable();
  CMemoryStream in(static_cast<int>(out.GetSize()));
  in.Write(out.GetBuffer(), static_cast<int>(out.GetSize()));
  // Write leaves the position at the end of the data; reading has to start from the string table
  // at the front.
  in.Seek(0);
  ASSERT_TRUE(in.ReadStringTable());
  cindel::CEmitterInstancePtr read = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(read->deserialize(in));
  // The record keeps every time; the two start keys' directions go as
  // zeros (particles start from the emitter's direction), the others whole.
  std::vector<SDirectionKey> expected = applied;
  for (int i = 0; i < 2; ++i) expected[i] = {applied[i].time, 0, 0, 0};
  EXPECT_EQ(DirectionKeys(*read), expected);
}

TEST_F(EmtDirectionAnimGui, NumbersKeepThePointUnderAGermanLocale) {
  // The string returned by setlocale may be overwritten by the next call, so it is copied before
  // the locale changes.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  SetDirectionTrack(*mEmitter, {{0, 0.5f, 0, 1}, {1, 1, 0, 0}});
  Open();
  // Read while the German locale is active, where C formatting would give "0,500000". The checks
  // wait until the old locale is back, so a failing ASSERT cannot leave the process in German.
  const Cells first = Row(0);
  Type(2, 0, "100");
  // Under a decimal comma, C parsing would stop at the point and read 2.
  Type(2, 2, "2.75");
  Press(mDialog->m_buttonApply);
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(first, (Cells{"0", "0.500000", "0.000000", "1.000000"}));
  EXPECT_EQ(Row(2)[2], "2.75");
  const std::vector<SDirectionKey> keys = DirectionKeys(*mEmitter);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_FLOAT_EQ(keys[2].y, 2.75f);
}

// Through the display: the emitter page's button opens the dialog over the
// particle page's emitter; "Ok" stores the keys.
TEST_F(EmtDirectionAnimGui, TheEmitterPageOpensTheDialog) {
  ShowInFrame(mPage);
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<EmtDirectionAnimImpl>(
      mPage->m_buttonDirectionAnimation, [](EmtDirectionAnimImpl* dialog) {
        // The page made a dialog of its own class, no COpenDirectionDialog: its
        // controls are reached through the members COpenDirectionDialog names.
        // The toolkit initialises a dialog again on every Show: the
        // screenshot comes before the edit.
        SaveScreenshot(dialog, "EmtDirectionAnimDialogOpenGui.png", false);
        (dialog->*&COpenDirectionDialog::m_grid)->SetCellValue(2, 0, "100");
        // The member pointer's type names the base class that declares the button, so it applies
        // to this dialog without a cast. Row 2's time of 100 makes the third key.
        lanthorn::test::SendCommand(dialog->*&COpenDirectionDialog::m_buttonOk);
      }));
  EXPECT_EQ(DirectionKeys(*mEmitter).size(), 3u);
}

}  // namespace
