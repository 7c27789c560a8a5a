// Checks of a built form against its tables: the sizer tree, item by item in
// depth-first order (what each item is, which member it is, and the
// proportion, flags and border it was added with), and the connect table,
// by sending each row's event to its source and seeing which handler of a
// recording window ran.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/anybutton.h>
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/grid.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "Forms/FormBase.h"

namespace lanthorn::test {

// Runs the toolkit's events until the condition holds; false once the
// milliseconds have passed.
template <typename Condition>
bool PumpUntil(Condition done, int milliseconds = 10000) {
  const wxLongLong deadline = wxGetLocalTimeMillis() + milliseconds;
  while (!done()) {
    if (wxGetLocalTimeMillis() > deadline) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  return true;
}

// One row of a form's control tree as its description gives it. `what` is
// "box V" or "box H" for a box sizer, "static V <label>" for a static-box
// sizer, "spacer" for a spacer, and otherwise the control's class with its
// label, if it has one, in double quotes. Flags are the description's: the
// check drops what FormSizerFlags drops for the sizer the item lies in.
struct SFormItem {
  int depth;
  std::string what;
  wxWindow* member;  // the form's member for a control row; null otherwise
  int proportion;
  int flags;
  int border;
};

inline std::string DescribeWindow(wxWindow* window) {
  std::string text = wxString(window->GetClassInfo()->GetClassName()).utf8_string();
  wxString label;
  if (dynamic_cast<wxAnyButton*>(window) || dynamic_cast<wxCheckBox*>(window) ||
      dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxRadioBox*>(window))
    label = window->GetLabel();
  if (!label.empty()) text += " \"" + label.utf8_string() + "\"";
  return text;
}

inline std::string DescribeSizer(wxSizer* sizer) {
  if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer))
    return std::string("static ") + (box->GetOrientation() == wxVERTICAL ? "V " : "H ") +
           box->GetStaticBox()->GetLabel().utf8_string();
  if (auto* box = dynamic_cast<wxBoxSizer*>(sizer))
    return std::string("box ") + (box->GetOrientation() == wxVERTICAL ? "V" : "H");
  return "sizer";
}

struct SBuiltItem {
  int depth;
  std::string what;
  wxWindow* window;
  wxSizer* parent;
  wxSizerItem* item;
};

inline void WalkSizer(wxSizer* sizer, int depth, std::vector<SBuiltItem>& items) {
  for (wxSizerItem* item : sizer->GetChildren()) {
    if (item->IsWindow()) {
      items.push_back({depth, DescribeWindow(item->GetWindow()), item->GetWindow(), sizer, item});
    } else if (item->IsSizer()) {
      items.push_back({depth, DescribeSizer(item->GetSizer()), nullptr, sizer, item});
      WalkSizer(item->GetSizer(), depth + 1, items);
    } else {
      items.push_back({depth, "spacer", nullptr, sizer, item});
    }
  }
}

// The expected tree with the items of a standard button sizer inserted
// where the built tree has them: their own layout is the toolkit's.
inline std::vector<SFormItem> WithButtonRows(wxWindow* form, std::vector<SFormItem> expected,
                                             const wxSizer* buttons) {
  std::vector<SBuiltItem> built;
  WalkSizer(form->GetSizer(), 0, built);
  for (size_t i = 0; i < built.size(); ++i)
    if (built[i].parent == buttons)
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(std::min(i, expected.size())),
                      SFormItem{built[i].depth, built[i].what, built[i].window, built[i].item->GetProportion(),
                                built[i].item->GetFlag(), built[i].item->GetBorder()});
  return expected;
}

// The form's top sizer is `top` ("box V" and so on) and holds `expected`.
inline void ExpectControlTree(wxWindow* form, const std::string& top,
                              const std::vector<SFormItem>& expected) {
  wxSizer* sizer = form->GetSizer();
  ASSERT_NE(sizer, nullptr);
  EXPECT_EQ(DescribeSizer(sizer), top);
  std::vector<SBuiltItem> built;
  WalkSizer(sizer, 0, built);
  ASSERT_EQ(built.size(), expected.size());
  for (size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i) + ": " + expected[i].what);
    EXPECT_EQ(built[i].depth, expected[i].depth);
    EXPECT_EQ(built[i].what, expected[i].what);
    if (expected[i].member) {
      EXPECT_EQ(built[i].window, expected[i].member);
      // Controls in the form's own sizers are the form's children.
      EXPECT_EQ(built[i].window->GetParent(), form);
    }
    EXPECT_EQ(built[i].item->GetProportion(), expected[i].proportion);
    EXPECT_EQ(built[i].item->GetFlag(), FormSizerFlags(built[i].parent, expected[i].flags));
    EXPECT_EQ(built[i].item->GetBorder(), expected[i].border);
  }
}

// A handler of a recording window: notes its name in `calls` and lets the
// event go on, as the form's own does.
#define RECORD_FORM_HANDLER(calls, handler, Event) \
  void handler(Event& event) override {            \
    calls.push_back(#handler);                     \
    event.Skip();                                  \
  }

// One row of a connect table: the event sent to the source's handler and
// the name of the form handler that must run for it, once.
struct SConnectRow {
  wxWindow* source;
  wxEventType type;
  std::string handler;
};

// An event of the class the type is raised with.
inline std::unique_ptr<wxEvent> MakeEvent(wxEventType type, wxWindow* source) {
  std::unique_ptr<wxEvent> event;
  if (type == wxEVT_SCROLL_TOP || type == wxEVT_SCROLL_BOTTOM || type == wxEVT_SCROLL_LINEUP ||
      type == wxEVT_SCROLL_LINEDOWN || type == wxEVT_SCROLL_PAGEUP || type == wxEVT_SCROLL_PAGEDOWN ||
      type == wxEVT_SCROLL_THUMBTRACK || type == wxEVT_SCROLL_THUMBRELEASE || type == wxEVT_SCROLL_CHANGED)
    event = std::make_unique<wxScrollEvent>(type, source->GetId());
  else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_DOWN ||
           type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP ||
           type == wxEVT_MOTION || type == wxEVT_LEFT_DCLICK || type == wxEVT_MIDDLE_DCLICK ||
           type == wxEVT_RIGHT_DCLICK || type == wxEVT_LEAVE_WINDOW || type == wxEVT_ENTER_WINDOW ||
           type == wxEVT_MOUSEWHEEL)
    event = std::make_unique<wxMouseEvent>(type);
  else if (type == wxEVT_ERASE_BACKGROUND)
    event = std::make_unique<wxEraseEvent>(source->GetId());
  else if (type == wxEVT_KEY_DOWN)
    event = std::make_unique<wxKeyEvent>(type);
  else if (type == wxEVT_CLOSE_WINDOW)
    event = std::make_unique<wxCloseEvent>(type, source->GetId());
  else if (type == wxEVT_SIZE)
    event = std::make_unique<wxSizeEvent>(source->GetSize(), source->GetId());
  else if (type == wxEVT_INIT_DIALOG)
    event = std::make_unique<wxInitDialogEvent>(source->GetId());
  else if (type == wxEVT_COMMAND_COLOURPICKER_CHANGED)
    event = std::make_unique<wxColourPickerEvent>(source, source->GetId(), *wxBLACK);
  else if (type == wxEVT_COMMAND_FILEPICKER_CHANGED || type == wxEVT_COMMAND_DIRPICKER_CHANGED)
    event = std::make_unique<wxFileDirPickerEvent>(type, source, source->GetId(), wxString());
  else if (type == wxEVT_KILL_FOCUS)
    event = std::make_unique<wxFocusEvent>(type, source->GetId());
  else if (type == wxEVT_COMMAND_AUINOTEBOOK_PAGE_CHANGED)
    event = std::make_unique<wxAuiNotebookEvent>(type, source->GetId());
  else if (type == wxEVT_UPDATE_UI)
    event = std::make_unique<wxUpdateUIEvent>(source->GetId());
  else if (type == wxEVT_GRID_CELL_LEFT_DCLICK || type == wxEVT_GRID_CELL_RIGHT_DCLICK ||
           type == wxEVT_GRID_CELL_CHANGED || type == wxEVT_GRID_SELECT_CELL)
    event = std::make_unique<wxGridEvent>(source->GetId(), type, source, 0, 0);
  else
    event = std::make_unique<wxCommandEvent>(type, source->GetId());
  event->SetEventObject(source);
  event->SetId(source->GetId());
  return event;
}

// Sends every row's event in turn; each must call the row's handler once
// more than before (the toolkit may add size events of its own meanwhile).
inline void ExpectConnectTable(const std::vector<SConnectRow>& rows, const std::vector<std::string>& calls) {
  for (const SConnectRow& row : rows) {
    SCOPED_TRACE(row.handler);
    const auto before = std::count(calls.begin(), calls.end(), row.handler);
    std::unique_ptr<wxEvent> event = MakeEvent(row.type, row.source);
    row.source->GetEventHandler()->ProcessEvent(*event);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), row.handler), before + 1);
  }
}

}  // namespace lanthorn::test
