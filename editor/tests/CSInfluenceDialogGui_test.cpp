// The coordinate-system influence dialog over the particle page's emitter:
// the keys it loads, new keys from a typed time or weight, weights and
// their complements, edits below the keys undone, "Edit all grids", moving,
// cloning and deleting, channels with more keys than rows, rounding on
// apply, the binary record, and the dialog opened from the page's button.
#include <clocale>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/timer.h>

#include "EffectsWindow/CSInfluenceDialogImpl.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "IO/MemoryStream.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/Animation/CPSAnim_CSInfluences.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

// Makes the dialog's controls public for the tests. Its m_buttonOk also serves the last test,
// which applies the member to a dialog that is not of this class.
class COpenInfluenceDialog : public cindel::CSInfluenceDialogImpl {
 public:
  using CSInfluenceDialogImpl::CSInfluenceDialogImpl;
  using CSInfluenceDialogImpl::m_buttonApply;
  using CSInfluenceDialogImpl::m_buttonClone;
  using CSInfluenceDialogImpl::m_buttonDelete;
  using CSInfluenceDialogImpl::m_buttonMoveDown;
  using CSInfluenceDialogImpl::m_buttonMoveUp;
  using CSInfluenceDialogImpl::m_buttonOk;
  using CSInfluenceDialogImpl::m_checkBoxEditAll;
  using CSInfluenceDialogImpl::m_choiceTransform;
  using CSInfluenceDialogImpl::m_gridPosition;
  using CSInfluenceDialogImpl::m_gridRotation;
  using CSInfluenceDialogImpl::m_gridScale;
};

class COpenInfluencePage : public PSPropertiesParticle {
 public:
  using PSPropertiesParticle::m_buttonCSInfluences;
  using PSPropertiesParticle::PSPropertiesParticle;
};

// One key as the track stores it: time runs from 0 to 1 where the grid shows 0 to 100, and only
// the local weight is kept, since the world weight shown is its complement. Equality allows 1e-5
// for float rounding; a NaN equals nothing, itself included.
struct SWeightKey {
  float time, local;
  bool operator==(const SWeightKey& other) const {
    return std::fabs(time - other.time) <= 1e-5f && std::fabs(local - other.local) <= 1e-5f;
  }
};
// googletest prints a key through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const SWeightKey& key) {
  return out << "{" << key.time << " " << key.local << "}";
}

// Reads a channel back as plain values to compare. An emitter without a track gives an empty list.
std::vector<SWeightKey> ChannelKeys(cindel::CEmitterInstance& emitter, int channel) {
  std::vector<SWeightKey> keys;
  const cindel::CPSAnim_CSInfluences* track = emitter.getCSInfluences();
  for (int32_t i = 0; track && i < track->getNumKeys(channel); ++i)
    keys.push_back({track->getKeyTime(channel, i), track->getLocalWeight(channel, i)});
  return keys;
}

// Replaces a channel's keys and needs a track, which SetUp asserts. The count is set first so that
// the indices written afterwards lie within the channel.
void SetChannel(cindel::CEmitterInstance& emitter, int channel, const std::vector<SWeightKey>& keys) {
  cindel::CPSAnim_CSInfluences* track = emitter.getCSInfluences();
  track->setNumKeys(channel, static_cast<int32_t>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    track->setKeyTime(channel, static_cast<int32_t>(i), keys[i].time);
    track->setLocalWeight(channel, static_cast<int32_t>(i), keys[i].local);
  }
}

using Cells = std::vector<std::string>;

class CSInfluenceDialogGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before any window is made.
    if (IsSkipped()) return;
    mEmitter = emitter_test_support::MakeEditorEmitter();
    ASSERT_NE(mEmitter->getCSInfluences(), nullptr);
    mPage = new COpenInfluencePage(TestFrame(wxSize(1200, 900)));
    mPage->SetEmitter(mEmitter);
  }
  void TearDown() override {
    // The dialog was built on mPage and goes before the base class takes its windows down.
    mDialog.reset();
    EffectsFormsGui::TearDown();
  }
  // Builds a fresh dialog that loads the track's current keys, so SetChannel has to come first.
  // The dialog is not shown here, hence the explicit InitDialog. A further call deletes the
  // previous dialog, and references to it end there.
  COpenInfluenceDialog& Open() {
    mDialog = std::make_unique<COpenInfluenceDialog>(mPage);
    mDialog->InitDialog();
    return *mDialog;
  }
  void Type(int row, int col, const wxString& text) {
    lanthorn::test::TypeIntoCell(mDialog->GetCurrentGrid(), row, col, text);
  }
  // Sends the event alone. wxWidgets sends none for SetValue or SetSelection, so tests set a check
  // box or choice first and then press it.
  void Press(wxWindow* control, wxEventType type = wxEVT_COMMAND_BUTTON_CLICKED) {
    lanthorn::test::SendCommand(control, type);
  }
  void Select(std::initializer_list<int> rows) {
    wxGrid* grid = mDialog->GetCurrentGrid();
    grid->ClearSelection();
    // The second argument adds the row to the selection; without it only the last row would stay
    // selected.
    for (int row : rows) grid->SelectRow(row, true);
  }
  // The cells are the time in percent, the local weight and the world weight, as the text shown.
  Cells Row(wxGrid* grid, int row) {
    Cells cells;
    for (int col = 0; col < 3; ++col) cells.push_back(grid->GetCellValue(row, col).utf8_string());
    return cells;
  }
  Cells Row(int row) { return Row(mDialog->GetCurrentGrid(), row); }

  cindel::CEmitterInstancePtr mEmitter;
  COpenInfluencePage* mPage = nullptr;
  std::unique_ptr<COpenInfluenceDialog> mDialog;
};

TEST_F(CSInfluenceDialogGui, OpensOnThePositionGridWithTheTracksKeys) {
  SetChannel(*mEmitter, 0, {{0, 0.25f}, {0.5f, 1}});
  SetChannel(*mEmitter, 1, {{0, 0.5f}});
  COpenInfluenceDialog& dialog = Open();
  EXPECT_EQ(dialog.GetCurrentGrid(), dialog.m_gridPosition);
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  EXPECT_EQ(Row(0), (Cells{"0", "0.25", "0.75"}));
  // Time 0.5 shows as 50, and local weight 1 leaves a world weight of 0.
  EXPECT_EQ(Row(1), (Cells{"50", "1", "0"}));
  EXPECT_EQ(Row(2), (Cells{"", "", ""}));
  // The hidden grids are loaded on opening too, each from its own channel.
  EXPECT_EQ(Row(dialog.m_gridRotation, 0), (Cells{"0", "0.5", "0.5"}));
  // The first key's time is locked at 0, while its weights can be edited.
  EXPECT_TRUE(dialog.m_gridPosition->IsReadOnly(0, 0));
  EXPECT_FALSE(dialog.m_gridPosition->IsReadOnly(0, 1));
  EXPECT_TRUE(dialog.m_gridScale->IsReadOnly(0, 0));
  EXPECT_FALSE(dialog.m_gridRotation->IsShown());
  // Choosing "Rotation" shows its grid and counts its keys.
  dialog.m_choiceTransform->SetSelection(1);
  Press(dialog.m_choiceTransform, wxEVT_COMMAND_CHOICE_SELECTED);
  EXPECT_EQ(dialog.GetCurrentGrid(), dialog.m_gridRotation);
  EXPECT_EQ(dialog.GetKeyCount(), 1);
  EXPECT_TRUE(dialog.m_gridRotation->IsShown() && dialog.m_gridRotation->IsEnabled());
  EXPECT_FALSE(dialog.m_gridPosition->IsShown());
  dialog.m_choiceTransform->SetSelection(0);
  Press(dialog.m_choiceTransform, wxEVT_COMMAND_CHOICE_SELECTED);
  SaveScreenshot(&dialog, "CSInfluenceDialogKeysGui.png");
}

// What typing into a cell gives, on an emitter whose position channel has
// one key at time 0 with local weight 1.
TEST_F(CSInfluenceDialogGui, TypingMakesKeysAndComplements) {
  // The expected cells are those of row 1, whichever row was typed into. Row 1 is the free row
  // just below the only key. A weight typed there gets time 100, a time typed there gets local
  // weight 0, and a world weight of 0.1 gives a local one of 0.9. Text that is no number stays in
  // its cell but counts as 0, so its complement is 1. Row 2 lies beyond the free row, so its text
  // is removed and no key is made.
  const struct {
    const char* name;
    int row, col;
    const char* typed;
    int keys;
    Cells row1;
  } cases[] = {
      {"time in the free row", 1, 0, "40", 2, {"40", "0", "1"}},
      {"local weight in the free row", 1, 1, "0.25", 2, {"100", "0.25", "0.75"}},
      {"world weight in the free row", 1, 2, "0.1", 2, {"100", "0.9", "0.1"}},
      {"local weight above 1", 1, 1, "1.5", 2, {"100", "1.5", "0"}},
      {"text as a weight", 1, 1, "abc", 2, {"100", "abc", "1"}},
      {"nan as a weight", 1, 1, "nan", 2, {"100", "nan", "1"}},
      {"huge time", 1, 0, "1e40", 2, {"100", "0", "1"}},
      {"two rows below the keys", 2, 1, "0.5", 1, {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from a single key and a new dialog, so no typed row carries over.
    SetChannel(*mEmitter, 0, {{0, 1}});
    Open();
    Type(c.row, c.col, c.typed);
    EXPECT_EQ(mDialog->GetKeyCount(), c.keys);
    EXPECT_EQ(Row(1), c.row1);
    EXPECT_EQ(Row(2), (Cells{"", "", ""}));
    // "Edit all grids" is ticked: the other grids follow.
    EXPECT_EQ(Row(mDialog->m_gridScale, 1), c.row1);
  }
  // 1.5 is stored as 1 on apply.
  SetChannel(*mEmitter, 0, {{0, 1}});
  Open();
  Type(1, 1, "1.5");
  Press(mDialog->m_buttonApply);
  EXPECT_EQ(ChannelKeys(*mEmitter, 0), (std::vector<SWeightKey>{{0, 1}, {1, 1}}));
}

TEST_F(CSInfluenceDialogGui, TimesAreHeldBetweenNeighboursAndRoundedOnApply) {
  for (int channel = 0; channel < 3; ++channel)
    SetChannel(*mEmitter, channel, {{0, 1}, {0.2f, 0.5f}, {0.6f, 0}});
  COpenInfluenceDialog& dialog = Open();
  // Row 1 lies between keys at 0 and 60, so 70 is held at 60 and -4 at 0.
  Type(1, 0, "70");
  EXPECT_EQ(Row(1)[0], "60");
  Type(1, 0, "-4");
  EXPECT_EQ(Row(1)[0], "0");
  Type(1, 0, "33.4");
  Type(2, 0, "33.5");
  EXPECT_EQ(Row(2)[0], "33.5");
  Press(dialog.m_buttonApply);
  const std::vector<SWeightKey> keys = ChannelKeys(*mEmitter, 0);
  ASSERT_EQ(keys.size(), 3u);
  // Apply rounds to whole percents: 33.4 becomes 0.33 and 33.5 becomes 0.34, although the cell
  // still showed 33.5 before.
  EXPECT_FLOAT_EQ(keys[1].time, 0.33f);
  EXPECT_FLOAT_EQ(keys[2].time, 0.34f);
  // With every grid edited alike, the three channels receive the same keys.
  EXPECT_EQ(ChannelKeys(*mEmitter, 1), keys);
  EXPECT_EQ(ChannelKeys(*mEmitter, 2), keys);
}

TEST_F(CSInfluenceDialogGui, MovesClonesAndDeletesShowInAllGrids) {
  SetChannel(*mEmitter, 0, {{0, 0.1f}, {0.3f, 0.2f}, {0.7f, 0.3f}});
  COpenInfluenceDialog& dialog = Open();
  // Ticking the box copies the visible grid at once.
  dialog.m_checkBoxEditAll->SetValue(false);
  Press(dialog.m_checkBoxEditAll, wxEVT_COMMAND_CHECKBOX_CLICKED);
  // Only channel 0 was set, so the rotation grid still holds its own keys: neither opening the
  // dialog nor clearing the box copies anything.
  EXPECT_NE(Row(dialog.m_gridRotation, 2), Row(2));
  dialog.m_checkBoxEditAll->SetValue(true);
  Press(dialog.m_checkBoxEditAll, wxEVT_COMMAND_CHECKBOX_CLICKED);
  for (wxGrid* grid : {dialog.m_gridRotation, dialog.m_gridScale}) EXPECT_EQ(Row(grid, 2), Row(2));

  // Moving exchanges the weights of two rows and leaves the times in place, so the keys stay in
  // time order. Weight 0.3 goes from time 70 to 30, 0.2 takes its place, and the selection follows
  // the moved key.
  Select({2});
  Press(dialog.m_buttonMoveUp);
  EXPECT_EQ(Row(1), (Cells{"30", "0.3", "0.7"}));
  EXPECT_EQ(Row(2), (Cells{"70", "0.2", "0.8"}));
  EXPECT_TRUE(dialog.GetCurrentGrid()->IsInSelection(1, 0));
  Select({0});
  Press(dialog.m_buttonMoveDown);
  EXPECT_EQ(Row(0), (Cells{"0", "0.3", "0.7"}));
  EXPECT_EQ(Row(1), (Cells{"30", "0.1", "0.9"}));
  for (wxGrid* grid : {dialog.m_gridRotation, dialog.m_gridScale}) EXPECT_EQ(Row(grid, 1), Row(1));
  // Cloning row 0 inserts a copy with the same time.
  Select({0});
  Press(dialog.m_buttonClone);
  EXPECT_EQ(dialog.GetKeyCount(), 4);
  EXPECT_EQ(Row(1), Row(0));
  EXPECT_EQ(Row(dialog.m_gridScale, 3), Row(3));
  // Delete on row 0 removes nothing there while the other rows go.
  Select({0, 2});
  Press(dialog.m_buttonDelete);
  EXPECT_EQ(dialog.GetKeyCount(), 3);
  EXPECT_EQ(Row(0), (Cells{"0", "0.3", "0.7"}));
  Select({1, 2});
  Press(dialog.m_buttonDelete);
  EXPECT_EQ(dialog.GetKeyCount(), 1);
  // With row 0 alone selected the count stays at 1, so a channel keeps at least one key.
  Select({0});
  Press(dialog.m_buttonDelete);
  EXPECT_EQ(dialog.GetKeyCount(), 1);
  EXPECT_EQ(Row(dialog.m_gridRotation, 1), (Cells{"", "", ""}));
}

// A full grid grows on clone, and channels with more keys than rows load,
// copy and apply whole.
TEST_F(CSInfluenceDialogGui, GridsGrowToHoldEveryKey) {
  std::vector<SWeightKey> many;
  // Nine keys with times 0 to 0.8 and weights 0 to 1, in the channel behind the third choice.
  for (int i = 0; i < 9; ++i) many.push_back({i / 10.0f, i / 8.0f});
  SetChannel(*mEmitter, 2, many);
  COpenInfluenceDialog& dialog = Open();
  dialog.m_choiceTransform->SetSelection(2);
  Press(dialog.m_choiceTransform, wxEVT_COMMAND_CHOICE_SELECTED);
  EXPECT_EQ(dialog.GetKeyCount(), 9);
  // Cloning with everything selected copies each of the nine keys, giving 18, and the position
  // grid has to grow along with the visible one.
  dialog.GetCurrentGrid()->SelectAll();
  Press(dialog.m_buttonClone);
  EXPECT_EQ(dialog.GetKeyCount(), 18);
  EXPECT_GE(dialog.m_gridPosition->GetNumberRows(), 18);
  Press(dialog.m_buttonOk);
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_EQ(ChannelKeys(*mEmitter, channel).size(), 18u) << channel;
  // The dialog object is still alive after "Ok", as the fixture owns it. Deleting all rows spares
  // row 0, hence one key.
  dialog.GetCurrentGrid()->SelectAll();
  Press(dialog.m_buttonDelete);
  EXPECT_EQ(dialog.GetKeyCount(), 1);
}

TEST_F(CSInfluenceDialogGui, ApplyWithoutAnEmitterChangesNothingAndTheRecordReadsBack) {
  CEffectsManagerCQE manager;
  SetChannel(*mEmitter, 0, {{0, 1}});
  SetChannel(*mEmitter, 1, {{0, 1}});
  SetChannel(*mEmitter, 2, {{0, 1}});
  COpenInfluenceDialog& dialog = Open();
  Type(1, 0, "25");
  Type(1, 1, "0.75");
  // The edits stay in the grid while the page has no emitter. The same dialog stores them once the
  // emitter is back, so the emitter is looked up when applying, not remembered from opening.
  mPage->SetEmitter(nullptr);
  Press(dialog.m_buttonApply);
  EXPECT_EQ(ChannelKeys(*mEmitter, 0).size(), 1u);
  mPage->SetEmitter(mEmitter);
  Press(dialog.m_buttonApply);
  ASSERT_EQ(ChannelKeys(*mEmitter, 0), (std::vector<SWeightKey>{{0, 1}, {0.25f, 0.75f}}));
  CMemoryStream out(1024);
  // The string table has to enclose the serialising, and the reading side takes the table in
  // before it deserialises.
  out.BeginStringTable(false);
  mEmitter->serialize(out);
  out.EndStringTable();
  CMemoryStream in(static_cast<int>(out.GetSize()));
  in.Write(out.GetBuffer(), static_cast<int>(out.GetSize()));
  // Writing leaves the position at the end, so the stream is rewound before reading.
  in.Seek(0);
  ASSERT_TRUE(in.ReadStringTable());
  // A separate emitter starts with keys of its own, so equal channels show that the record
  // replaced them.
  cindel::CEmitterInstancePtr read = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(read->deserialize(in));
  for (int channel = 0; channel < 3; ++channel)
    EXPECT_EQ(ChannelKeys(*read, channel), ChannelKeys(*mEmitter, channel)) << channel;
}

TEST_F(CSInfluenceDialogGui, NumbersKeepThePointUnderAGermanLocale) {
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  SetChannel(*mEmitter, 0, {{0, 0.5f}});
  Open();
  // The cells are read while the German locale is active, and the old locale is put back before
  // the comparisons. German writes a decimal comma, so a conversion that followed the locale would
  // stop at the point and read 0.125 as 0.
  const Cells first = Row(0);
  Type(1, 1, "0.125");
  const Cells typed = Row(1);
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(first, (Cells{"0", "0.5", "0.5"}));
  EXPECT_EQ(typed, (Cells{"100", "0.125", "0.875"}));
}

// Through the display: the page's button opens the dialog; "Ok" stores.
TEST_F(CSInfluenceDialogGui, ThePageOpensTheDialog) {
  SetChannel(*mEmitter, 0, {{0, 1}});
  ShowInFrame(mPage);
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<cindel::CSInfluenceDialogImpl>(
      mPage->m_buttonCSInfluences, [](cindel::CSInfluenceDialogImpl* dialog) {
        // The toolkit initialises a dialog again on every Show: the
        // screenshot comes before the edit. The page's dialog is no
        // COpenInfluenceDialog: its button is reached through the member.
        SaveScreenshot(dialog, "CSInfluenceDialogOpenGui.png", false);
        lanthorn::test::TypeIntoCell(dialog->GetCurrentGrid(), 1, 0, "50");
        // A member pointer taken through a using-declaration has the type of the class that
        // declares the member, so it applies to the page's plain dialog as well.
        lanthorn::test::SendCommand(dialog->*(&COpenInfluenceDialog::m_buttonOk));
      }));
  // Typing 50 in the free row makes a key at 0.5 with the default local weight 0.
  EXPECT_EQ(ChannelKeys(*mEmitter, 0), (std::vector<SWeightKey>{{0, 1}, {0.5f, 0}}));
}

}  // namespace
