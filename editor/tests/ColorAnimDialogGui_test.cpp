// The colour-animation dialog over the particle page's emitter: the keys it
// opens with, typing channels and times, the colour picker, moving,
// cloning and deleting keys, what "Ok" and "Apply" store in the emitter's
// colour track (and read back from its binary record), bad input, a German
// locale, and the dialog opened from the page's button and edited through
// the display.
#include <clocale>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/grid.h>
#include <wx/timer.h>

#include "EffectsWindow/ColorAnimDialogImpl.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "IO/MemoryStream.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/Animation/CPSAnim_Color.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

class COpenColourDialog : public ColorAnimDialogImpl {
 public:
  using ColorAnimDialogImpl::ColorAnimDialogImpl;
  using ColorAnimDialogImpl::m_buttonApply;
  using ColorAnimDialogImpl::m_buttonCloneKey;
  using ColorAnimDialogImpl::m_buttonDeleteKey;
  using ColorAnimDialogImpl::m_buttonMoveDown;
  using ColorAnimDialogImpl::m_buttonMoveUp;
  using ColorAnimDialogImpl::m_buttonOk;
  using ColorAnimDialogImpl::m_colourPicker;
  using ColorAnimDialogImpl::m_grid;
};

class COpenParticlePage : public PSPropertiesParticle {
 public:
  using PSPropertiesParticle::m_buttonColorAnimation;
  using PSPropertiesParticle::PSPropertiesParticle;
};

// One key as the track holds it: time 0..1, channels 0..255.
struct SKey {
  float time, red, green, blue, alpha;
  bool operator==(const SKey& other) const {
    const float mine[] = {time, red, green, blue, alpha};
    const float theirs[] = {other.time, other.red, other.green, other.blue, other.alpha};
    for (int i = 0; i < 5; ++i)
      if (std::fabs(mine[i] - theirs[i]) > 1e-5f) return false;
    return true;
  }
};
std::ostream& operator<<(std::ostream& out, const SKey& key) {
  return out << "{" << key.time << " r" << key.red << " g" << key.green << " b" << key.blue << " a"
             << key.alpha << "}";
}

std::vector<SKey> TrackKeys(const cindel::CEmitterInstance& emitter) {
  std::vector<SKey> keys;
  const cindel::CPSAnim_Color* track = emitter.getColorAnim();
  if (track == nullptr) return keys;
  for (int32_t i = 0; i < track->getNumKeyFrames(); ++i) {
    SKey key{};
    track->getKeyFrame(i, key.time, key.red, key.green, key.blue, key.alpha);
    keys.push_back(key);
  }
  return keys;
}

void SetTrack(cindel::CEmitterInstance& emitter, const std::vector<SKey>& keys) {
  cindel::CPSAnim_Color* track = emitter.getColorAnim() ? emitter.getColorAnim() : emitter.createColorAnim();
  track->setNumKeyFrames(static_cast<int32_t>(keys.size()));
  for (size_t i = 0; i < keys.size(); ++i)
    track->setKeyFrame(static_cast<int32_t>(i), keys[i].time, keys[i].red, keys[i].green, keys[i].blue,
                       keys[i].alpha);
}

class ColorAnimDialogGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    if (IsSkipped()) return;
    mEmitter = emitter_test_support::MakeEditorEmitter();
    mEmitter->setMinStartColor(orvane::video::SColor(200, 10, 20, 30));
    mPage = new COpenParticlePage(TestFrame(wxSize(1200, 900)));
    mPage->SetEmitter(mEmitter);
  }
  void TearDown() override {
    mDialog.reset();
    EffectsFormsGui::TearDown();
  }

  // The dialog over the page, initialised as ShowModal does.
  COpenColourDialog& Open() {
    mDialog = std::make_unique<COpenColourDialog>(mPage);
    mDialog->InitDialog();
    return *mDialog;
  }
  void Type(int row, int col, const wxString& text) {
    lanthorn::test::TypeIntoCell(mDialog->m_grid, row, col, text);
  }
  void Press(wxButton* button) { lanthorn::test::SendCommand(button); }
  void Select(int row) {
    mDialog->m_grid->SetGridCursor(row, 0);
    mDialog->m_grid->SelectRow(row);
  }
  void Pick(const wxColour& colour) {
    wxColourPickerEvent picked(mDialog->m_colourPicker, mDialog->m_colourPicker->GetId(), colour);
    mDialog->m_colourPicker->GetEventHandler()->ProcessEvent(picked);
  }
  std::vector<std::string> Row(int row) {
    std::vector<std::string> cells;
    for (int col = 0; col < 5; ++col) cells.push_back(mDialog->m_grid->GetCellValue(row, col).utf8_string());
    return cells;
  }

  cindel::CEmitterInstancePtr mEmitter;
  COpenParticlePage* mPage = nullptr;
  std::unique_ptr<COpenColourDialog> mDialog;
};

using Cells = std::vector<std::string>;

TEST_F(ColorAnimDialogGui, WithoutKeysOpensOnTwoMinimumColourKeysThatOkStores) {
  COpenColourDialog& dialog = Open();
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  EXPECT_EQ(Row(0), (Cells{"0", "200", "10", "20", "30"}));
  EXPECT_EQ(Row(1), (Cells{"0", "200", "10", "20", "30"}));
  EXPECT_EQ(Row(2), (Cells{"", "", "", "", ""}));
  for (int col = 0; col < 5; ++col) EXPECT_TRUE(dialog.m_grid->IsReadOnly(0, col));
  EXPECT_FALSE(dialog.m_grid->IsReadOnly(1, 0));
  for (int col = 1; col < 5; ++col) EXPECT_TRUE(dialog.m_grid->IsReadOnly(1, col));
  EXPECT_EQ(dialog.m_grid->GetGridCursorRow(), 2);
  EXPECT_EQ(dialog.m_colourPicker->GetColour(), wxColour(255, 255, 255, 255));
  EXPECT_EQ(TrackKeys(*mEmitter).size(), 0u);
  Press(dialog.m_buttonOk);
  EXPECT_EQ(TrackKeys(*mEmitter), (std::vector<SKey>{{0, 10, 20, 30, 200}, {0, 10, 20, 30, 200}}));
}

TEST_F(ColorAnimDialogGui, OpensOnTheTracksKeys) {
  SetTrack(*mEmitter, {{0, 1, 2, 3, 4}, {0.254f, 100.9f, 50, 25, 255}, {1, 255, 255, 255, 0}});
  COpenColourDialog& dialog = Open();
  EXPECT_EQ(dialog.GetKeyCount(), 3);
  EXPECT_EQ(Row(0), (Cells{"0", "4", "1", "2", "3"}));
  EXPECT_EQ(Row(1), (Cells{"25", "255", "100", "50", "25"}));
  EXPECT_EQ(Row(2), (Cells{"100", "0", "255", "255", "255"}));
  EXPECT_EQ(dialog.m_grid->GetNumberRows(), 10);
  SaveScreenshot(&dialog, "ColorAnimDialogKeysGui.png");
}

// A channel typed into the free row makes a key: time "100" and "255" in
// the other channels; the typed value is read as an integer and held in
// 0..255.
TEST_F(ColorAnimDialogGui, AChannelTypedIntoTheFreeRowMakesAKey) {
  const struct {
    int col;
    const char* typed;
    Cells row;
  } cases[] = {
      {2, "300", {"100", "255", "255", "255", "255"}},
      {2, "-5", {"100", "255", "0", "255", "255"}},
      {3, "12.7", {"100", "255", "255", "12", "255"}},
      {1, "64", {"100", "64", "255", "255", "255"}},
      {4, "text", {"100", "255", "255", "255", "0"}},
      {4, "nan", {"100", "255", "255", "255", "0"}},
      {2, "99999999999999999999999", {"100", "255", "255", "255", "255"}},
      {3, "", {"100", "255", "255", "0", "255"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Open();
    Type(2, c.col, c.typed);
    EXPECT_EQ(mDialog->GetKeyCount(), 3);
    EXPECT_EQ(Row(2), c.row);
  }
}

// A typed time is held between the keys above and below it (0 and 100 at
// the ends); an emptied time takes the previous key's.
TEST_F(ColorAnimDialogGui, ATypedTimeIsHeldBetweenItsNeighbours) {
  SetTrack(*mEmitter, {{0, 0, 0, 0, 255}, {0.2f, 0, 0, 0, 255}, {0.5f, 0, 0, 0, 255}, {0.8f, 0, 0, 0, 255}});
  const struct {
    int row;
    const char* typed;
    const char* shown;
  } cases[] = {
      {1, "-10", "0"}, {1, "35", "35"},   {1, "60", "50"}, {2, "10", "20"},
      {2, "90", "80"}, {3, "150", "100"}, {3, "", "50"},   {2, "33.9", "33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.typed);
    Open();
    Type(c.row, 0, c.typed);
    EXPECT_EQ(Row(c.row)[0], c.shown);
    EXPECT_EQ(mDialog->GetKeyCount(), 4);
  }
}

TEST_F(ColorAnimDialogGui, ThePickerColoursOnlyKeysPastTheFixedOnes) {
  COpenColourDialog& dialog = Open();
  for (int row : {0, 1}) {
    dialog.m_grid->SetGridCursor(row, 2);
    Pick(*wxRED);
    EXPECT_EQ(Row(row), (Cells{"0", "200", "10", "20", "30"}));
  }
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  // On the free row: a key with the row's time and alpha, 0 when empty.
  dialog.m_grid->SetGridCursor(2, 0);
  Pick(wxColour(40, 50, 60));
  EXPECT_EQ(Row(2), (Cells{"0", "0", "40", "50", "60"}));
  EXPECT_EQ(dialog.GetKeyCount(), 3);
  dialog.m_grid->SetCellValue(3, 0, "70");
  dialog.m_grid->SetCellValue(3, 1, "128");
  dialog.m_grid->SetGridCursor(3, 0);
  Pick(wxColour(1, 2, 3));
  EXPECT_EQ(Row(3), (Cells{"70", "128", "1", "2", "3"}));
  EXPECT_EQ(dialog.GetKeyCount(), 4);
  // Selecting a key shows its colour; a free row leaves the picker.
  dialog.m_grid->SetGridCursor(2, 1);
  EXPECT_EQ(dialog.m_colourPicker->GetColour(), wxColour(40, 50, 60, 0));
  dialog.m_grid->SetGridCursor(6, 1);
  EXPECT_EQ(dialog.m_colourPicker->GetColour(), wxColour(40, 50, 60, 0));
}

TEST_F(ColorAnimDialogGui, MovesExchangeColoursAndKeepTimes) {
  SetTrack(*mEmitter, {{0, 0, 0, 0, 255}, {0.1f, 1, 1, 1, 255}, {0.4f, 2, 2, 2, 255}, {0.9f, 3, 3, 3, 255}});
  COpenColourDialog& dialog = Open();
  const Cells row1 = Row(1), row2 = Row(2), row3 = Row(3);
  Select(2);
  Press(dialog.m_buttonMoveUp);  // key 2 cannot pass the fixed keys
  Select(1);
  Press(dialog.m_buttonMoveDown);  // nor can key 1 move
  EXPECT_EQ(Row(1), row1);
  EXPECT_EQ(Row(2), row2);
  Select(2);
  Press(dialog.m_buttonMoveDown);
  EXPECT_EQ(Row(2), (Cells{"40", "255", "3", "3", "3"}));
  EXPECT_EQ(Row(3), (Cells{"90", "255", "2", "2", "2"}));
  EXPECT_TRUE(dialog.m_grid->IsInSelection(3, 0));
  Press(dialog.m_buttonMoveUp);
  EXPECT_EQ(Row(2), row2);
  EXPECT_EQ(Row(3), row3);
}

TEST_F(ColorAnimDialogGui, DeleteAndCloneLeaveTheFixedKeys) {
  SetTrack(*mEmitter, {{0, 0, 0, 0, 255}, {0.1f, 1, 1, 1, 255}, {0.5f, 200, 200, 200, 255}});
  COpenColourDialog& dialog = Open();
  for (int row : {0, 1}) {
    Select(row);
    Press(dialog.m_buttonDeleteKey);
  }
  Select(0);
  Press(dialog.m_buttonCloneKey);
  EXPECT_EQ(dialog.GetKeyCount(), 3);
  // Deleting the last key leaves its row empty and white.
  Select(2);
  Press(dialog.m_buttonDeleteKey);
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  EXPECT_EQ(Row(2), (Cells{"", "", "", "", ""}));
  EXPECT_EQ(dialog.m_grid->GetCellBackgroundColour(2, 3), wxColour(255, 255, 255));
  // Cloning key 1 inserts an editable copy as row 2.
  Select(1);
  Press(dialog.m_buttonCloneKey);
  EXPECT_EQ(dialog.GetKeyCount(), 3);
  EXPECT_EQ(Row(2), Row(1));
  EXPECT_FALSE(dialog.m_grid->IsReadOnly(2, 2));
  Press(dialog.m_buttonOk);
  EXPECT_EQ(TrackKeys(*mEmitter),
            (std::vector<SKey>{{0, 0, 0, 0, 255}, {0.1f, 1, 1, 1, 255}, {0.1f, 1, 1, 1, 255}}));
}

// A channel cell's text is black on light rows and white on dark ones; the
// alpha cell shows the colour laid over white.
TEST_F(ColorAnimDialogGui, RowsArePaintedInTheirColour) {
  COpenColourDialog& dialog = Open();
  const struct {
    wxColour colour;
    wxColour text;
    wxColour alphaCell;
  } cases[] = {
      {wxColour(200, 200, 200, 255), *wxBLACK, wxColour(200, 200, 200)},
      {wxColour(20, 20, 20, 255), *wxWHITE, wxColour(20, 20, 20)},
      {wxColour(255, 0, 0, 255), *wxWHITE, wxColour(255, 0, 0)},  // lightness exactly 0.5
      {wxColour(0, 0, 0, 0), *wxWHITE, wxColour(255, 255, 255)},
  };
  for (const auto& c : cases) {
    dialog.SetRowColour(4, c.colour);
    for (int col = 2; col <= 4; ++col) {
      EXPECT_EQ(dialog.m_grid->GetCellBackgroundColour(4, col),
                wxColour(c.colour.Red(), c.colour.Green(), c.colour.Blue()));
      EXPECT_EQ(dialog.m_grid->GetCellTextColour(4, col), c.text);
    }
    EXPECT_EQ(dialog.m_grid->GetCellBackgroundColour(4, 1), c.alphaCell);
  }
}

// Keys filling the grid keep a free row below them, so that cloning and
// deleting with every row selected stay inside the grid; 200 keys load,
// apply and read back whole.
TEST_F(ColorAnimDialogGui, AFreeRowStaysBelowTheKeys) {
  std::vector<SKey> keys;
  for (int i = 0; i < 200; ++i) keys.push_back({i / 199.0f, float(i % 256), 0, 0, 255});
  SetTrack(*mEmitter, keys);
  COpenColourDialog& dialog = Open();
  EXPECT_EQ(dialog.m_grid->GetNumberRows(), 201);
  Press(dialog.m_buttonApply);
  const std::vector<SKey> applied = TrackKeys(*mEmitter);
  ASSERT_EQ(applied.size(), 200u);
  for (size_t i = 0; i < 200; ++i) {
    EXPECT_NEAR(applied[i].time, std::floor(keys[i].time * 100 + 0.5f) / 100, 1e-6) << i;
    EXPECT_EQ(applied[i].red, keys[i].red) << i;
  }
  dialog.m_grid->SelectAll();
  Press(dialog.m_buttonCloneKey);
  EXPECT_GT(dialog.m_grid->GetNumberRows(), dialog.GetKeyCount());
  dialog.m_grid->SelectAll();
  Press(dialog.m_buttonDeleteKey);
  EXPECT_EQ(dialog.GetKeyCount(), 2);

  // Typing into the grid's last row keeps a free row below too.
  SetTrack(*mEmitter, {});
  Open();
  for (int row = 2; row < 10; ++row) Type(row, 2, "9");
  EXPECT_EQ(mDialog->GetKeyCount(), 10);
  EXPECT_EQ(mDialog->m_grid->GetNumberRows(), 11);
  Select(9);
  Press(mDialog->m_buttonCloneKey);
  EXPECT_EQ(mDialog->GetKeyCount(), 11);
  EXPECT_EQ(mDialog->m_grid->GetNumberRows(), 12);
}

// An edit typed further down than the row for the next key is undone.
TEST_F(ColorAnimDialogGui, AnEditBelowTheNextKeysRowIsUndone) {
  COpenColourDialog& dialog = Open();
  Type(4, 2, "77");
  EXPECT_EQ(dialog.GetKeyCount(), 2);
  EXPECT_EQ(Row(4), (Cells{"", "", "", "", ""}));
  EXPECT_EQ(Row(2), (Cells{"", "", "", "", ""}));
}

// Without an emitter on the page, "Apply" and "Ok" change nothing.
TEST_F(ColorAnimDialogGui, ApplyWithoutAnEmitterChangesNothing) {
  SetTrack(*mEmitter, {{0, 5, 5, 5, 255}, {1, 6, 6, 6, 255}});
  COpenColourDialog& dialog = Open();
  Type(2, 2, "100");
  mPage->SetEmitter(nullptr);
  Press(dialog.m_buttonApply);
  Press(dialog.m_buttonOk);
  EXPECT_EQ(TrackKeys(*mEmitter), (std::vector<SKey>{{0, 5, 5, 5, 255}, {1, 6, 6, 6, 255}}));
}

// Under a German locale the cells are still read with a point.
TEST_F(ColorAnimDialogGui, NumbersKeepThePointUnderAGermanLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  COpenColourDialog& dialog = Open();
  Type(1, 0, "12.5");
  Type(2, 2, "10");
  dialog.m_grid->SetCellValue(2, 0, "62.5");
  Press(dialog.m_buttonApply);
  std::setlocale(LC_ALL, before.c_str());
  const std::vector<SKey> keys = TrackKeys(*mEmitter);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_FLOAT_EQ(keys[1].time, 0.12f);
  EXPECT_FLOAT_EQ(keys[2].time, 0.625f);
  EXPECT_EQ(Row(1)[0], "12");
}

// Keys applied by the dialog come back equal from the emitter's binary
// record.
TEST_F(ColorAnimDialogGui, AppliedKeysReadBackFromTheBinaryRecord) {
  CEffectsManagerCQE manager;
  Open();
  Type(2, 2, "128");
  Type(2, 0, "40");
  Type(3, 1, "17");
  Press(mDialog->m_buttonApply);
  const std::vector<SKey> applied = TrackKeys(*mEmitter);
  ASSERT_EQ(applied.size(), 4u);
  CMemoryStream out(1024);
  out.BeginStringTable(false);
  mEmitter->serialize(out);
  out.EndStringTable();
  CMemoryStream in(static_cast<int>(out.GetSize()));
  in.Write(out.GetBuffer(), static_cast<int>(out.GetSize()));
  in.Seek(0);
  ASSERT_TRUE(in.ReadStringTable());
  cindel::CEmitterInstancePtr read = emitter_test_support::MakeEditorEmitter();
  ASSERT_TRUE(read->deserialize(in));
  // The record keeps every time; the two start keys' colours go as zeros
  // (particles start from the emitter's start colours), the others whole.
  std::vector<SKey> expected = applied;
  for (int i = 0; i < 2; ++i) expected[i] = {applied[i].time, 0, 0, 0, 0};
  EXPECT_EQ(TrackKeys(*read), expected);
}

// Through the display: the page's button opens the dialog modally; a value
// typed into the free row's red cell and "Ok" store a third key.
TEST_F(ColorAnimDialogGui, ThePageOpensTheDialogAndOkStoresTypedKeys) {
  ShowInFrame(mPage);
  SaveScreenshot(mFrame, "PSPropertiesParticleGui.png");
  bool typed = false;
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<ColorAnimDialogImpl>(
      mPage->m_buttonColorAnimation, [&typed](ColorAnimDialogImpl* dialog) {
        // The page made a dialog of its own class, no COpenColourDialog: its
        // controls are reached through the members COpenColourDialog names.
        wxGrid* grid = dialog->*&COpenColourDialog::m_grid;
        // The toolkit initialises a dialog again on every Show: the
        // screenshot comes before the edit.
        SaveScreenshot(dialog, "ColorAnimDialogOpenGui.png", false);
        grid->SetFocus();
        grid->SetGridCursor(2, 2);
        grid->MakeCellVisible(2, 2);
        wxUIActionSimulator input;
        input.Text("77");
        input.Char(WXK_RETURN);
        typed = lanthorn::test::PumpUntil([&] { return dialog->GetKeyCount() == 3; });
        // "Ok" through the display ends the dialog.
        EXPECT_TRUE(lanthorn::test::ClickAt(dialog->*&COpenColourDialog::m_buttonOk));
      }));
  EXPECT_TRUE(typed);
  const std::vector<SKey> keys = TrackKeys(*mEmitter);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[2], (SKey{1.0f, 77, 255, 255, 255}));
}

}  // namespace
