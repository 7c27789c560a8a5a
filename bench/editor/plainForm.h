// A built form's controls and sizers read once (classes, labels, values,
// styles, sizer items) and made again by plain code without any connect
// table: the yardstick the form benchmarks time the editor's forms against.
#pragma once

#include <vector>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"

namespace lanthorn::bench {

// The two structs need each other: an item keeps a vector of pages, which may be declared while
// SPlainPage is incomplete, and a page holds an item by value. So the page is defined second.
struct SPlainPage;

// One item of a built form's sizer tree, as the plain function makes it again.
struct SPlainItem {
  enum Kind {
    kWindow,
    kBoxSizer,
    kStaticBoxSizer,
    kGridSizer,
    kFlexGridSizer,
    kButtonSizer,
    kSpacer
  } kind = kWindow;
  // Empty for sizers and spacers. For a window it picks the branch in BuildPlainWindow, so a class
  // not listed there is not made.
  wxString className;
  wxString label;
  long style = 0;
  wxWindowID id = wxID_ANY;
  wxArrayString strings;  // choices, radio and list entries
  int value = 0, minimum = 0, maximum = 0, dimension = 0;
  wxColour colour;
  wxSize size;
  int orientation = 0, columns = 0;
  int flexibleDirection = 0, growMode = 0;  // a flexible grid's
  int scrollRate = 0;                       // a scrolled window's, both ways
  wxSize minSize = wxDefaultSize;
  // A vector because a struct cannot hold itself by value; it has no entry or just one.
  std::vector<SPlainItem> ownSizer;  // a window's own sizer tree, if any
  std::vector<wxWindowID> buttons;
  // How the parent sizer holds this item. CaptureSizer sets them on each child after capturing it;
  // the root item keeps the zeros.
  int proportion = 0, flags = 0, border = 0;
  bool hidden = false;
  std::vector<SPlainItem> children;
  std::vector<SPlainPage> pages;  // a notebook's
  int selectedPage = -1;
};

// A pair would need the item complete inside its own definition.
struct SPlainPage {
  wxString caption;
  SPlainItem sizer;  // its panel's
};

inline SPlainItem CaptureSizer(wxSizer* sizer);

// Reads the general properties first and then what each kind of control adds. The order matters
// for label: a text control's value and a picker's path overwrite what GetLabel returned, as
// BuildPlainWindow passes label as the starting value or path.
inline SPlainItem CaptureWindow(wxWindow* window) {
  SPlainItem item;
  item.className = window->GetClassInfo()->GetClassName();
  item.label = window->GetLabel();
  item.style = window->GetWindowStyleFlag();
  // Negative ids are ones the toolkit hands out itself, so the copy asks for a new one with
  // wxID_ANY. Ids such as wxID_OK are positive and are kept.
  item.id = window->GetId() < 0 ? wxID_ANY : window->GetId();
  // IsShown is about the window's own flag, not its parents', so a control on an unselected page
  // does not count as hidden.
  item.hidden = !window->IsShown();
  if (auto* choice = dynamic_cast<wxItemContainerImmutable*>(window))
    for (unsigned i = 0; i < choice->GetCount(); ++i) item.strings.Add(choice->GetString(i));
  // Only the count the style fixes is kept, because the constructor works out the other. Six
  // entries set in 2 columns store 2, not the 3 rows.
  if (auto* radio = dynamic_cast<wxRadioBox*>(window))
    item.dimension =
        static_cast<int>(radio->HasFlag(wxRA_SPECIFY_COLS) ? radio->GetColumnCount() : radio->GetRowCount());
  if (auto* text = dynamic_cast<wxTextCtrl*>(window)) item.label = text->GetValue();
  if (auto* slider = dynamic_cast<wxSlider*>(window)) {
    item.value = slider->GetValue();
    item.minimum = slider->GetMin();
    item.maximum = slider->GetMax();
  }
  if (auto* picker = dynamic_cast<wxColourPickerCtrl*>(window)) item.colour = picker->GetColour();
  if (auto* picker = dynamic_cast<wxFileDirPickerCtrlBase*>(window)) item.label = picker->GetPath();
  item.minSize = window->GetMinSize();
  if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(window)) {
    int x = 0, y = 0;
    scrolled->GetScrollPixelsPerUnit(&x, &y);
    item.scrollRate = x;
  }
  // Plain containers only: a picker's or a notebook's own sizer is its own
  // business, made again with it.
  if ((item.className == "wxPanel" || item.className == "wxScrolledWindow") && window->GetSizer())
    item.ownSizer.push_back(CaptureSizer(window->GetSizer()));
  // Pages must have a sizer of their own, since CaptureSizer uses its argument without a null
  // test. Only that sizer is kept, and the page window is made again as a wxPanel.
  if (auto* notebook = dynamic_cast<wxAuiNotebook*>(window)) {
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
      item.pages.push_back({notebook->GetPageText(i), CaptureSizer(notebook->GetPage(i)->GetSizer())});
    item.selectedPage = notebook->GetSelection();
  }
  if (auto* notebook = dynamic_cast<wxNotebook*>(window)) {
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
      item.pages.push_back({notebook->GetPageText(i), CaptureSizer(notebook->GetPage(i)->GetSizer())});
    item.selectedPage = notebook->GetSelection();
  }
  return item;
}

// The tests go from derived to base class: the button sizer and the static box sizer are also box
// sizers, and a flexible grid is also a grid, so asking for the base first would lose what is
// special to them. The last branch casts without a check, so whatever reaches it must be a
// wxBoxSizer or derive from it.
inline SPlainItem CaptureSizer(wxSizer* sizer) {
  SPlainItem item;
  if (auto* buttons = dynamic_cast<wxStdDialogButtonSizer*>(sizer)) {
    item.kind = SPlainItem::kButtonSizer;
    // Only the ids are kept, and the sizer's children are not walked: Realize adds the buttons and
    // the gaps between them again. The affirmative or the cancel button may be missing, and a
    // missing one is passed over.
    for (wxButton* button : {buttons->GetAffirmativeButton(), buttons->GetCancelButton()})
      if (button) item.buttons.push_back(button->GetId());
    return item;
  }
  if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer)) {
    item.kind = SPlainItem::kStaticBoxSizer;
    item.label = box->GetStaticBox()->GetLabel();
    item.orientation = box->GetOrientation();
  } else if (auto* flex = dynamic_cast<wxFlexGridSizer*>(sizer)) {
    item.kind = SPlainItem::kFlexGridSizer;
    item.columns = flex->GetCols();
    item.flexibleDirection = flex->GetFlexibleDirection();
    item.growMode = flex->GetNonFlexibleGrowMode();
  } else if (auto* grid = dynamic_cast<wxGridSizer*>(sizer)) {
    item.kind = SPlainItem::kGridSizer;
    item.columns = grid->GetCols();
  } else {
    item.kind = SPlainItem::kBoxSizer;
    item.orientation = static_cast<wxBoxSizer*>(sizer)->GetOrientation();
  }
  for (wxSizerItem* child : sizer->GetChildren()) {
    SPlainItem captured = child->IsWindow()  ? CaptureWindow(child->GetWindow())
                          : child->IsSizer() ? CaptureSizer(child->GetSizer())
                                             : SPlainItem{};
    if (child->IsSpacer()) {
      captured.kind = SPlainItem::kSpacer;
      captured.size = child->GetSize();
    }
    captured.proportion = child->GetProportion();
    captured.flags = child->GetFlag();
    captured.border = child->GetBorder();
    item.children.push_back(std::move(captured));
  }
  return item;
}

inline wxSizer* BuildPlainSizer(wxWindow* parent, const SPlainItem& item);

// The classes the plain code met but cannot make (their items are left out).
inline std::vector<wxString>& UnmadePlainClasses() {
  // One list for the whole program, never cleared here, so a class that cannot be made is added
  // again on each build.
  static std::vector<wxString> classes;
  return classes;
}

// Makes one window as a child of parent, which owns it, and returns null for a class without a
// branch. The steps after the branches apply to every class made: own sizer, minimum size, hiding.
inline wxWindow* BuildPlainWindow(wxWindow* parent, const SPlainItem& item) {
  const wxString& c = item.className;
  const wxPoint pos = wxDefaultPosition;
  const wxSize size = wxDefaultSize;
  wxWindow* made = nullptr;
  if (c == "wxButton") {
    made = new wxButton(parent, item.id, item.label, pos, size, item.style);
  } else if (c == "wxStaticText") {
    auto* text = new wxStaticText(parent, wxID_ANY, item.label, pos, size, item.style);
    text->Wrap(-1);
    made = text;
  } else if (c == "wxTextCtrl") {
    made = new wxTextCtrl(parent, item.id, item.label, pos, size, item.style);
  } else if (c == "wxCheckBox") {
    made = new wxCheckBox(parent, wxID_ANY, item.label, pos, size, item.style);
  } else if (c == "wxChoice") {
    made = new wxChoice(parent, wxID_ANY, pos, size, item.strings, item.style);
  } else if (c == "wxComboBox") {
    made = new wxComboBox(parent, wxID_ANY, wxEmptyString, pos, size, item.strings, item.style);
  } else if (c == "wxListBox") {
    made = new wxListBox(parent, item.id, pos, size, item.strings, item.style);
  } else if (c == "wxRadioBox") {
    made = new wxRadioBox(parent, wxID_ANY, item.label, pos, size, item.strings, item.dimension, item.style);
  } else if (c == "wxStaticLine") {
    made = new wxStaticLine(parent, wxID_ANY, pos, size, item.style);
  } else if (c == "wxSlider") {
    made = new wxSlider(parent, wxID_ANY, item.value, item.minimum, item.maximum, pos, size, item.style);
  } else if (c == "wxColourPickerCtrl") {
    made = new wxColourPickerCtrl(parent, wxID_ANY, item.colour, pos, size, item.style);
  } else if (c == "wxFilePickerCtrl") {
    made = new wxFilePickerCtrl(parent, wxID_ANY, item.label, "Select a file", "*.*", pos, size, item.style);
  } else if (c == "wxDirPickerCtrl") {
    made = new wxDirPickerCtrl(parent, wxID_ANY, item.label, "Select a folder", pos, size, item.style);
  } else if (c == "wxScrolledWindow") {
    auto* scrolled = new wxScrolledWindow(parent, item.id, pos, size, item.style);
    if (item.scrollRate > 0) scrolled->SetScrollRate(item.scrollRate, item.scrollRate);
    made = scrolled;
  } else if (c == "wxPanel") {
    made = new wxPanel(parent, item.id, pos, size, item.style);
  } else if (c == "wxAuiNotebook") {
    auto* notebook = new wxAuiNotebook(parent, wxID_ANY, pos, size, item.style);
    for (size_t i = 0; i < item.pages.size(); ++i) {
      auto* page = new wxPanel(notebook, wxID_ANY, pos, size, wxTAB_TRAVERSAL);
      page->SetSizer(BuildPlainSizer(page, item.pages[i].sizer));
      notebook->AddPage(page, item.pages[i].caption, static_cast<int>(i) == item.selectedPage);
    }
    made = notebook;
  } else if (c == "wxPropertyGrid") {
    made = new wxPropertyGrid(parent, wxID_ANY, pos, size, item.style);
  } else if (c == "CEditComponentsPropertiesGridManager") {
    made = new CEditComponentsPropertiesGridManager(parent, wxID_ANY, pos, size, wxPG_SPLITTER_AUTO_CENTER);
  } else if (c == "wxNotebook") {
    auto* notebook = new wxNotebook(parent, wxID_ANY, pos, size, 0);
    for (size_t i = 0; i < item.pages.size(); ++i) {
      auto* page = new wxPanel(notebook, wxID_ANY, pos, size, wxTAB_TRAVERSAL);
      wxSizer* sizer = BuildPlainSizer(page, item.pages[i].sizer);
      page->SetSizer(sizer);
      page->Layout();
      sizer->Fit(page);
      notebook->AddPage(page, item.pages[i].caption, static_cast<int>(i) == item.selectedPage);
    }
    made = notebook;
  }
  if (made == nullptr) UnmadePlainClasses().push_back(c);
  // The window itself is the parent here, as a sizer must manage the children of the window it is
  // set on. Fit shrinks or grows the window to the sizer's smallest size, so it needs the finished
  // sizer.
  if (made && !item.ownSizer.empty()) {
    wxSizer* own = BuildPlainSizer(made, item.ownSizer.front());
    made->SetSizer(own);
    made->Layout();
    own->Fit(made);
  }
  // wxDefaultSize, both sides -1, means no minimum was set. One set side is enough to differ: (-1,
  // 650) is applied.
  if (made && item.minSize != wxDefaultSize) made->SetMinSize(item.minSize);
  if (made && item.hidden) made->Hide();
  return made;
}

// Returns a sizer not yet attached, so the caller must set it on a window or add it to another
// sizer. Windows in nested sizers all get the same parent, since sizers are not windows.
inline wxSizer* BuildPlainSizer(wxWindow* parent, const SPlainItem& item) {
  wxSizer* sizer = nullptr;
  switch (item.kind) {
    case SPlainItem::kButtonSizer: {
      auto* buttons = new wxStdDialogButtonSizer();
      for (wxWindowID id : item.buttons) buttons->AddButton(new wxButton(parent, id, wxEmptyString));
      buttons->Realize();
      return buttons;
    }
    case SPlainItem::kStaticBoxSizer:
      sizer = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, item.label), item.orientation);
      break;
    case SPlainItem::kGridSizer:
      // 0 rows lets the count follow the items: 30 items in 3 columns make 10 rows.
      sizer = new wxGridSizer(0, item.columns, 0, 0);
      break;
    case SPlainItem::kFlexGridSizer: {
      auto* flex = new wxFlexGridSizer(0, item.columns, 0, 0);
      flex->SetFlexibleDirection(item.flexibleDirection);
      flex->SetNonFlexibleGrowMode(static_cast<wxFlexSizerGrowMode>(item.growMode));
      sizer = flex;
      break;
    }
    default:
      sizer = new wxBoxSizer(item.orientation);
      break;
  }
  for (const SPlainItem& child : item.children) {
    if (child.kind == SPlainItem::kSpacer)
      sizer->Add(child.size.x, child.size.y, child.proportion, child.flags, child.border);
    else if (child.kind == SPlainItem::kWindow) {
      // A window that could not be made adds nothing, not even an empty cell, so in a grid the
      // items after it move up by one.
      if (wxWindow* made = BuildPlainWindow(parent, child))
        sizer->Add(made, child.proportion, child.flags, child.border);
    } else
      sizer->Add(BuildPlainSizer(parent, child), child.proportion, child.flags, child.border);
  }
  return sizer;
}

}  // namespace lanthorn::bench
