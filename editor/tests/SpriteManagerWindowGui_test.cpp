// The sprite selection window on a display, opened over the running main
// window with its render device: the three pages filled from a sprite file
// and filtered as the user types, the preview drawn over its grid, the
// choice written back into the sprite-frame row of a property grid, and the
// main window's frame step rendering the window until it closes.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "LogManager/LogManager.h"
#include "MainWindow/MainWindow.h"
#include "SpriteManager/SpriteFrameProperty.h"
#include "SpriteManager/SpriteManager.h"
#include "SpriteManager/SpriteManagerWindow.h"
#include "canvasPixel.h"
#include "mainWindowFixture.h"
#include "renderDeviceWindow.h"
#include "spriteTestSupport.h"
#include "wxGuiTest.h"

namespace sprite_window_gui_test {

namespace fs = std::filesystem;

struct SSpriteWindowEngineDevice : lanthorn::test::SStagedEngineDevice {
  SSpriteWindowEngineDevice() : SStagedEngineDevice("lanthorn-sprite-window") {}
};

// The names of the shared sprite fixture's three modules, three frames and
// one animation, after entry 0.
const char* const kModuleNames[] = {"bow", "Bat", "arrow"};
const char* const kFrameNames[] = {"stand", "Blink", "run[2]"};
const char* const kAnimNames[] = {"walk"};

class SpriteWindowGui : private SSpriteWindowEngineDevice, public lanthorn::test::MainWindowFixture {
 protected:
  ~SpriteWindowGui() override {
    for (const wxWeakRef<CSpriteManagerWindow>& window : mOpened)
      if (window) delete window.get();
    if (mGridFrame) delete mGridFrame.get();
  }

  // The main window with its device, and the fixture sprite with a texture
  // of four coloured quarters beside it.
  bool Start() {
    if (!ShowWindowWithViewports()) return false;
    mSpriteFile = (mDir.path() / "hero.bsprite").string();
    sprite_test::ThreeFrameSprite().Write(mSpriteFile);
    sprite_test::WriteTgaPixels(mDir.path() / "hero.tga", 32, 16, [](int x, int y) {
      if (y < 8)
        return x < 16 ? orvane::video::SColor(255, 255, 0, 0) : orvane::video::SColor(255, 0, 0, 255);
      return orvane::video::SColor(255, 255, 255, 0);
    });
    return true;
  }

  wxArrayString Choices() const {
    wxArrayString choices;
    choices.Add("none");
    for (const char* name : kModuleNames) choices.Add(name);
    for (const char* name : kFrameNames) choices.Add(name);
    for (const char* name : kAnimNames) choices.Add(name);
    choices.Add(wxString::FromUTF8(mSpriteFile));
    return choices;
  }

  CSpriteManagerWindow* Open(const wxArrayString& choices, wxWindow* parent = nullptr) {
    auto* window = new CSpriteManagerWindow(parent ? parent : mWindow, wxID_ANY, "Frame", choices);
    mOpened.emplace_back(window);
    window->Show();
    EXPECT_TRUE(PumpUntil([&] { return window->GetCanvas()->IsShownOnScreen(); }));
    return window;
  }

  // What each row of the page's list shows.
  static std::vector<std::string> Rows(const CSpriteManagerWindow* window, int page) {
    std::vector<std::string> rows;
    const SpriteListCtrl* list = window->GetList(page);
    for (long i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i).utf8_string());
    return rows;
  }

  // Types the text into the search control as a user does, the control's
  // old text replaced.
  void Search(CSpriteManagerWindow* window, const wxString& text) { window->GetSearchCtrl()->SetValue(text); }

  // A row clicked (or double-clicked) on the page's list.
  void ClickRow(CSpriteManagerWindow* window, int page, long row, bool twice = false) {
    window->GetNotebook()->SetSelection(static_cast<size_t>(page));
    SpriteListCtrl* list = window->GetList(page);
    ASSERT_TRUE(PumpUntil([&] { return list->IsShownOnScreen(); }));
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(row, rect));
    ClickWindowAt(list, wxPoint(rect.x + 10, rect.y + rect.height / 2), twice);
  }

  // Log lines about the sprite (the main window logs others of its own).
  int SpriteMessages() const {
    int count = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_text.StartsWith("Sprite ") || entry->m_text.StartsWith("Couldn't load sprite")) ++count;
    return count;
  }

  // The row's button pressed through the row itself: its new window.
  wxWeakRef<CSpriteManagerWindow> OpenFromRow(wxSpriteFrameProperty* row, wxPropertyGrid* grid) {
    EXPECT_TRUE(row->OnButtonClick(grid));
    wxWeakRef<CSpriteManagerWindow> window(row->GetWindow());
    mOpened.emplace_back(window.get());
    return window;
  }
  // A row clicked, and the window's selection seen to become the choice.
  void ChooseRow(const wxWeakRef<CSpriteManagerWindow>& window, int page, long row, int choice) {
    ClickRow(window.get(), page, row);
    EXPECT_TRUE(PumpUntil([&] { return window && window->GetSelection() == choice; }));
  }

  bool Closed(const wxWeakRef<CSpriteManagerWindow>& window) {
    return PumpUntil([&] { return !window; });
  }

  // A frame with a property grid holding one sprite-frame row of the
  // choices, valued 2.
  wxSpriteFrameProperty* MakeGridRow(wxPropertyGrid*& grid) {
    mGridFrame = new wxFrame(mWindow, wxID_ANY, "Properties", wxDefaultPosition, wxSize(360, 200));
    grid = new wxPropertyGrid(mGridFrame, wxID_ANY, wxDefaultPosition, wxSize(360, 200));
    auto* row = new wxSpriteFrameProperty("Frame", wxPG_LABEL, 2);
    row->SetChoices(Choices());
    grid->Append(row);
    mGridFrame->Show();
    EXPECT_TRUE(PumpUntil([&] { return grid->IsShownOnScreen(); }));
    return row;
  }

  std::string mSpriteFile;
  CSpriteManager mSprites;
  std::vector<wxWeakRef<CSpriteManagerWindow>> mOpened;
  wxWeakRef<wxFrame> mGridFrame;
};

TEST_F(SpriteWindowGui, OpensWithEveryEntryListedAndEachPageShown) {
  if (!Start()) return;
  CSpriteManagerWindow* window = Open(Choices());
  EXPECT_EQ(window->GetTitle(), "Sprite selection");
  EXPECT_EQ(window->GetSize(), wxSize(899, 445));
  ASSERT_EQ(window->GetNotebook()->GetPageCount(), 3u);
  const char* const pageNames[] = {"Modules", "Frames", "Anims"};
  for (size_t page = 0; page < 3; ++page)
    EXPECT_EQ(window->GetNotebook()->GetPageText(page), pageNames[page]);
  EXPECT_EQ(window->GetColourPicker()->GetColour(), wxColour(192, 192, 192, 255));
  EXPECT_EQ(window->GetSearchCtrl()->GetName(), "searchCtrl");
  EXPECT_EQ(window->GetOKButton()->GetLabel(), "OK");
  ASSERT_NE(window->GetSprite(), nullptr);
  EXPECT_TRUE(window->GetSprite()->HasTextures());
  EXPECT_EQ(SpriteMessages(), 0) << Entries();

  // The Modules page starts with entry 0.
  EXPECT_EQ(Rows(window, 0), (std::vector<std::string>{"none", "bow", "Bat", "arrow"}));
  EXPECT_EQ(window->GetPageIndices(0), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Rows(window, 1), (std::vector<std::string>{"stand", "Blink", "run[2]"}));
  EXPECT_EQ(window->GetPageIndices(1), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(Rows(window, 2), (std::vector<std::string>{"walk"}));
  EXPECT_EQ(window->GetPageIndices(2), (std::vector<int>{7}));

  // Each page with a row chosen: module "bow" (16 x 8), frame "Blink" (the
  // two placed modules), animation "walk" (nothing previewed).
  const char* const shots[] = {"SpriteWindowGui.ModulesPage.png", "SpriteWindowGui.FramesPage.png",
                               "SpriteWindowGui.AnimsPage.png"};
  const long rows[] = {1, 1, 0};
  const int selections[] = {1, 5, 7};
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    ClickRow(window, page, rows[page]);
    ASSERT_TRUE(PumpUntil([&] { return window->GetSelection() == selections[page]; }));
    EXPECT_EQ(window->GetSelectionLabel(), Rows(window, page)[static_cast<size_t>(rows[page])]);
    window->RenderCanvas();
    SaveScreenshot(window, shots[page]);
  }
}

TEST_F(SpriteWindowGui, PreviewShowsTheModuleCentredOverTheGreenGrid) {
  if (!Start()) return;
  CSpriteManagerWindow* window = Open(Choices());
  ClickRow(window, 0, 1);
  ASSERT_TRUE(PumpUntil([&] { return window->GetSelection() == 1; }));
  window->GetCanvas()->RequestDraw();
  window->RenderCanvas();
  const lanthorn::test::CanvasImage image(window->GetCanvas());
  const wxSize size = window->GetCanvas()->GetClientSize();
  const int left = (size.x - 16) / 2, top = (size.y - 8) / 2;
  using Rgb = lanthorn::test::Rgb;
  // Module 0 is the top-left 16 x 8 of the sheet: red; the grid's centre
  // lines are green; the background is the picker's grey.
  EXPECT_EQ(image.At(left + 3, top + 3), (Rgb{255, 0, 0}));
  EXPECT_EQ(image.At(left + 12, top + 5), (Rgb{255, 0, 0}));
  EXPECT_EQ(image.At(size.x / 2 + 20, 5), (Rgb{0, 255, 0}));
  EXPECT_EQ(image.At(3, size.y / 2 + 20), (Rgb{0, 255, 0}));
  EXPECT_EQ(image.At(size.x / 2 + 10, size.y / 2 + 30), (Rgb{192, 192, 192}));
  SaveScreenshot(window, "SpriteWindowGui.ModulePreview.png");
}

TEST_F(SpriteWindowGui, SearchFiltersEveryPageAndCancelRestoresThem) {
  if (!Start()) return;
  CSpriteManagerWindow* window = Open(Choices());
  struct Case {
    const char* search;
    std::vector<std::string> modules, frames, anims;
    bool expression;
  };
  const Case cases[] = {
      {"", {"none", "bow", "Bat", "arrow"}, {"stand", "Blink", "run[2]"}, {"walk"}, false},
      // A valid expression matches in any letter case.
      {"^B", {"bow", "Bat"}, {"Blink"}, {}, true},
      {"^b", {"bow", "Bat"}, {"Blink"}, {}, true},
      {"a.*", {"Bat", "arrow"}, {"stand"}, {"walk"}, true},
      // An invalid one matches literally.
      {"[", {}, {"run[2]"}, {}, false},
      {"n[", {}, {"run[2]"}, {}, false},
      {"zzz", {}, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    Search(window, c.search);
    EXPECT_EQ(window->GetFilter(), c.search);
    EXPECT_EQ(window->HasFilterExpression(), c.expression);
    EXPECT_EQ(Rows(window, 0), c.modules);
    EXPECT_EQ(Rows(window, 1), c.frames);
    EXPECT_EQ(Rows(window, 2), c.anims);
  }
  EXPECT_EQ(SpriteMessages(), 0) << Entries();

  Search(window, "^B");
  SaveScreenshot(window, "SpriteWindowGui.Filtered.png");
  wxCommandEvent cancel(wxEVT_SEARCHCTRL_CANCEL_BTN, window->GetSearchCtrl()->GetId());
  cancel.SetEventObject(window->GetSearchCtrl());
  window->GetSearchCtrl()->ProcessWindowEvent(cancel);
  EXPECT_EQ(window->GetFilter(), "");
  EXPECT_EQ(window->GetSearchCtrl()->GetValue(), "");
  EXPECT_FALSE(window->HasFilterExpression());
  EXPECT_EQ(Rows(window, 0), (std::vector<std::string>{"none", "bow", "Bat", "arrow"}));
  EXPECT_EQ(Rows(window, 1), (std::vector<std::string>{"stand", "Blink", "run[2]"}));
  EXPECT_EQ(Rows(window, 2), (std::vector<std::string>{"walk"}));
}

// The highlighted row follows the chosen entry through filtering: none while
// the entry is hidden, its new row once shown again.
TEST_F(SpriteWindowGui, TheHighlightedRowStaysTheChosenEntryWhileFiltering) {
  if (!Start()) return;
  CSpriteManagerWindow* window = Open(Choices());
  ClickRow(window, 0, 1);
  ASSERT_TRUE(PumpUntil([&] { return window->GetSelection() == 1; }));
  const auto highlighted = [&] {
    std::vector<long> rows;
    const SpriteListCtrl* list = window->GetList(0);
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
      rows.push_back(row);
    return rows;
  };
  struct Case {
    const char* search;
    std::vector<std::string> rows;
    std::vector<long> highlighted;
  };
  const Case cases[] = {
      {"a", {"Bat", "arrow"}, {}},
      {"o", {"none", "bow", "arrow"}, {1}},
      {"w$", {"bow", "arrow"}, {0}},
      {"", {"none", "bow", "Bat", "arrow"}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    Search(window, c.search);
    EXPECT_EQ(Rows(window, 0), c.rows);
    EXPECT_EQ(highlighted(), c.highlighted);
    EXPECT_EQ(window->GetSelection(), 1);
  }
}

// A window counts itself a user of the sprite's textures while it is open
// and gives that back when it closes.
TEST_F(SpriteWindowGui, AClosedWindowGivesBackItsTextureUser) {
  if (!Start()) return;
  wxWeakRef<CSpriteManagerWindow> first(Open(Choices()));
  CSprite* sprite = first->GetSprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetTextureUsers(), 1);
  wxWeakRef<CSpriteManagerWindow> second(Open(Choices()));
  EXPECT_EQ(sprite->GetTextureUsers(), 2);
  first->Close();
  ASSERT_TRUE(Closed(first));
  EXPECT_EQ(sprite->GetTextureUsers(), 1);
  EXPECT_TRUE(sprite->HasTextures());
  second->Close();
  ASSERT_TRUE(Closed(second));
  EXPECT_EQ(sprite->GetTextureUsers(), 0);
  EXPECT_FALSE(sprite->HasTextures());
}

TEST_F(SpriteWindowGui, HugeAndPathologicalSearchesEndWithAnAnswer) {
  if (!Start()) return;
  CSpriteManagerWindow* window = Open(Choices());
  const std::string huge(100000, 'a');
  // Over "none", "bow", "Bat", "arrow": backtracking-heavy expressions give
  // what they match in any case, broken ones match literally (nothing here).
  struct Case {
    const char* search;
    std::vector<std::string> modules;
  };
  const Case cases[] = {
      {"(a*)*b", {"bow", "Bat"}},   {"(a|aa)+$", {}}, {"((((((((((x))))))))))*y", {}},
      {"\\", {}},                  {"(", {}},        {"a{1000}{1000}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    Search(window, c.search);
    EXPECT_EQ(Rows(window, 0), c.modules);
  }
  Search(window, wxString::FromUTF8(huge));
  EXPECT_TRUE(Rows(window, 0).empty());
  Search(window, "");
  EXPECT_EQ(Rows(window, 0).size(), 4u);
}

TEST_F(SpriteWindowGui, LettersTypedInAListGoToTheSearchField) {
  if (!Start()) return;
  CSpriteManagerWindow* window = Open(Choices());
  ClickRow(window, 0, 0);
  FocusOn(window->GetList(0));
  wxUIActionSimulator keys;
  keys.Char('b');
  keys.Char('a');
  ASSERT_TRUE(PumpUntil([&] { return window->GetSearchCtrl()->GetValue() == "ba"; }));
  EXPECT_EQ(Rows(window, 0), (std::vector<std::string>{"Bat"}));
  keys.Char('t', wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return window->GetSearchCtrl()->GetValue() == "baT"; }))
      << window->GetSearchCtrl()->GetValue();
  EXPECT_EQ(Rows(window, 0), (std::vector<std::string>{"Bat"}));
}

TEST_F(SpriteWindowGui, TheRowButtonOpensAWindowThatWritesTheChoiceOnOK) {
  if (!Start()) return;
  wxPropertyGrid* grid = nullptr;
  wxSpriteFrameProperty* row = MakeGridRow(grid);
  EXPECT_EQ(row->GetValueAsString(), "Bat");
  wxVariant changed;
  grid->Bind(wxEVT_PG_CHANGED, [&](wxPropertyGridEvent& event) { changed = event.GetValue(); });
  ASSERT_TRUE(grid->SelectProperty(row, true));
  wxWindow* button = grid->GetEditorControlSecondary();
  ASSERT_NE(button, nullptr);
  ClickWindowAt(button, wxPoint(button->GetClientSize().x / 2, button->GetClientSize().y / 2));
  ASSERT_TRUE(PumpUntil([&] { return row->GetWindow() != nullptr; }));
  wxWeakRef<CSpriteManagerWindow> window(row->GetWindow());
  mOpened.emplace_back(window.get());
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetParent(), grid);
  EXPECT_EQ(window->GetOwner(), row);
  EXPECT_EQ(row->GetValueSeen(), 2);

  // "run[2]", the third frame.
  ChooseRow(window, 1, 2, 6);
  ClickWindowAt(window->GetOKButton(), wxPoint(5, 5));
  ASSERT_TRUE(Closed(window));
  EXPECT_EQ(row->GetValue().GetLong(), 6);
  EXPECT_EQ(row->GetValueAsString(), "run[2]");

  // The next event of the row's editor reports the written value as the
  // grid's change.
  wxWindow* editor = grid->GetEditorControl();
  ASSERT_NE(editor, nullptr);
  wxCommandEvent typed(wxEVT_TEXT, editor->GetId());
  typed.SetEventObject(editor);
  editor->ProcessWindowEvent(typed);
  EXPECT_EQ(row->GetValueSeen(), 6);
  ASSERT_FALSE(changed.IsNull());
  EXPECT_EQ(changed.GetLong(), 6);
}

TEST_F(SpriteWindowGui, DoubleClickWritesTheChoiceAndEscapeLeavesTheRowAlone) {
  if (!Start()) return;
  wxPropertyGrid* grid = nullptr;
  wxSpriteFrameProperty* row = MakeGridRow(grid);

  wxWeakRef<CSpriteManagerWindow> escaped = OpenFromRow(row, grid);
  ChooseRow(escaped, 0, 3, 3);
  FocusOn(escaped->GetList(0));
  wxUIActionSimulator().Char(WXK_ESCAPE);
  ASSERT_TRUE(Closed(escaped));
  EXPECT_EQ(row->GetValue().GetLong(), 2);

  // "OK" with nothing chosen leaves the row's value as it was.
  wxWeakRef<CSpriteManagerWindow> unchosen = OpenFromRow(row, grid);
  EXPECT_EQ(unchosen->GetSelection(), -1);
  ClickWindowAt(unchosen->GetOKButton(), wxPoint(5, 5));
  ASSERT_TRUE(Closed(unchosen));
  EXPECT_EQ(row->GetValue().GetLong(), 2);

  wxWeakRef<CSpriteManagerWindow> picked = OpenFromRow(row, grid);
  ClickRow(picked.get(), 0, 3, true);
  ASSERT_TRUE(Closed(picked));
  EXPECT_EQ(row->GetValue().GetLong(), 3);
  EXPECT_EQ(row->GetValueAsString(), "arrow");
}

TEST_F(SpriteWindowGui, AWindowWhoseRowIsGoneAppliesNothing) {
  if (!Start()) return;
  wxPropertyGrid* grid = nullptr;
  wxSpriteFrameProperty* row = MakeGridRow(grid);
  wxWeakRef<CSpriteManagerWindow> window = OpenFromRow(row, grid);
  ChooseRow(window, 0, 1, 1);
  grid->Clear();
  EXPECT_EQ(window->GetOwner(), nullptr);
  ClickWindowAt(window->GetOKButton(), wxPoint(5, 5));
  EXPECT_TRUE(Closed(window));
}

TEST_F(SpriteWindowGui, OutOfSyncAndUnloadableSpritesAreReportedAndTheWindowOpens) {
  if (!Start()) return;
  // A stale list one animation short: the error, and no row past the list.
  wxArrayString shorter = Choices();
  shorter.RemoveAt(7);
  CSpriteManagerWindow* stale = Open(shorter);
  const wxString file = wxString::FromUTF8(mSpriteFile);
  EXPECT_TRUE(Logged(
      SLogEntry::KIND_ERROR,
      "Sprite " + file +
          " is out of sync with the .bsprite. Close the editor, rebuild the sprites by running makeData "
          "and try again."))
      << Entries();
  EXPECT_TRUE(stale->IsShown());
  EXPECT_EQ(Rows(stale, 0), (std::vector<std::string>{"none", "bow", "Bat", "arrow"}));
  EXPECT_EQ(Rows(stale, 1), (std::vector<std::string>{"stand", "Blink", "run[2]"}));
  EXPECT_EQ(Rows(stale, 2), std::vector<std::string>{});
  // A list far shorter than the sprite.
  wxArrayString tiny;
  tiny.Add("none");
  tiny.Add(file);
  CSpriteManagerWindow* small = Open(tiny);
  EXPECT_EQ(Rows(small, 0), std::vector<std::string>{"none"});
  EXPECT_EQ(Rows(small, 1), std::vector<std::string>{});
  // A longer list: the sprite's counts, never the file name as a row.
  wxArrayString longer = Choices();
  longer.Insert("extra", 8);
  CSpriteManagerWindow* grown = Open(longer);
  EXPECT_EQ(Rows(grown, 2), (std::vector<std::string>{"walk"}));

  const wxString missing = wxString::FromUTF8((mDir.path() / "gone.bsprite").string());
  wxArrayString unloadable;
  unloadable.Add("none");
  unloadable.Add(missing);
  CSpriteManagerWindow* empty = Open(unloadable);
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING,
                     "Couldn't load sprite " + missing + " - rebuild the sprites by running makeData"))
      << Entries();
  EXPECT_TRUE(empty->IsShown());
  EXPECT_EQ(empty->GetSprite(), nullptr);
  for (int page = 0; page < 3; ++page) EXPECT_TRUE(Rows(empty, page).empty());
  SaveScreenshot(empty, "SpriteWindowGui.Unloadable.png");

  // Each window's lists stay its own while others are open.
  EXPECT_EQ(Rows(small, 0), std::vector<std::string>{"none"});
  EXPECT_EQ(Rows(stale, 2), std::vector<std::string>{});
  EXPECT_EQ(Rows(grown, 2), (std::vector<std::string>{"walk"}));
}

TEST_F(SpriteWindowGui, TheFrameStepRendersTheRegisteredWindowUntilItCloses) {
  if (!Start()) return;
  wxWeakRef<CSpriteManagerWindow> first(Open(Choices()));
  EXPECT_EQ(mWindow->GetSpriteWindow(), first.get());
  wxWeakRef<CSpriteManagerWindow> second(Open(Choices()));
  EXPECT_EQ(mWindow->GetSpriteWindow(), second.get());

  second->GetCanvas()->RequestDraw();
  mWindow->UpdateFrame();
  EXPECT_FALSE(second->GetCanvas()->IsDrawPending());

  // The first window going does not make the main window forget the second.
  first->Close();
  ASSERT_TRUE(Closed(first));
  EXPECT_EQ(mWindow->GetSpriteWindow(), second.get());
  second->Close();
  ASSERT_TRUE(Closed(second));
  EXPECT_EQ(mWindow->GetSpriteWindow(), nullptr);
  mWindow->UpdateFrame();
}

}  // namespace sprite_window_gui_test
