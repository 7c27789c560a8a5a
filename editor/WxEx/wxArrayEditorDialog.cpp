// The string-list editor dialog: its layout, the switch between its two
// groups of buttons, and the edits that go through the item operations.
#include "WxEx/wxArrayEditorDialog.h"

#include <utility>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

#include "Forms/FormBase.h"

namespace {

// Edits a list of strings that a derived class keeps and a list box shows. Create builds the
// controls and fills the list box through GetItemCount and GetItem, so the value has to be set
// before it runs. The button handlers change the derived class's items first, then repeat the
// change in the list box, which keeps row i and item i the same string. OnIdle follows the
// keyboard focus and enables either the text field's buttons or the list's. The class at the end
// stores the items in a wxArrayString.
enum {
  kArrayEditorTextId = 21,
  kArrayEditorAddId = 22,
  kArrayEditorRemoveId = 23,
  kArrayEditorListId = 24,
  kArrayEditorUpId = 25,
  kArrayEditorDownId = 26,
  kArrayEditorUpdateId = 27,
};

}  // namespace

wxIMPLEMENT_ABSTRACT_CLASS(wxArrayEditorDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(wxArrayEditorDialog, wxDialog)
  EVT_IDLE(wxArrayEditorDialog::OnIdle)
  EVT_LISTBOX(kArrayEditorListId, wxArrayEditorDialog::OnListBoxClick)
  EVT_TEXT_ENTER(kArrayEditorTextId, wxArrayEditorDialog::OnAddClick)
  EVT_BUTTON(kArrayEditorAddId, wxArrayEditorDialog::OnAddClick)
  EVT_BUTTON(kArrayEditorRemoveId, wxArrayEditorDialog::OnRemoveClick)
  EVT_BUTTON(kArrayEditorUpId, wxArrayEditorDialog::OnUpClick)
  EVT_BUTTON(kArrayEditorDownId, wxArrayEditorDialog::OnDownClick)
  EVT_BUTTON(kArrayEditorUpdateId, wxArrayEditorDialog::OnUpdateClick)
wxEND_EVENT_TABLE()
// clang-format on

wxArrayEditorDialog::wxArrayEditorDialog()
    : m_textValue(nullptr),
      m_listStrings(nullptr),
      m_buttonAdd(nullptr),
      m_buttonUpdate(nullptr),
      m_buttonRemove(nullptr),
      m_buttonUp(nullptr),
      m_buttonDown(nullptr),
      m_modified(false),
      m_listMode(true) {}

bool wxArrayEditorDialog::Create(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                                 const wxPoint& pos, const wxSize& size) {
  const bool created = wxDialog::Create(parent, 1, caption, pos, size, style, "dialog");
  // Set before the controls are made, so that they inherit the parent's font.
  if (parent) SetFont(parent->GetFont());
  const int spacing = 4;
  m_modified = false;
  m_listMode = true;

  // The items are added with the flags the toolkit accepts (FormAdd drops
  // the alignments a box sizer ignores).
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  if (!message.empty())
    FormAdd(sizerTop, new wxStaticText(this, -1, message, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
            wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL | wxALL, spacing);

  auto* sizerText = new wxBoxSizer(wxHORIZONTAL);
  m_textValue = new wxTextCtrl(this, kArrayEditorTextId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
  // The text field stores its own clone of the validator, so the object GetTextValidator returned
  // is owned here and deleted. An override must therefore return a new heap object, or null for no
  // validation.
  if (wxValidator* validator = GetTextValidator()) {
    m_textValue->SetValidator(*validator);
    delete validator;
  }
  FormAdd(sizerText, m_textValue, 1, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL | wxALL, spacing);
  m_buttonAdd = new wxButton(this, kArrayEditorAddId, wxGetTranslation("Add"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "button");
  FormAdd(sizerText, m_buttonAdd, 0, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, spacing);
  FormAdd(sizerTop, sizerText, 0, wxEXPAND, spacing);

  FormAdd(sizerTop,
          new wxStaticLine(this, -1, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
          wxEXPAND | wxBOTTOM | wxLEFT | wxRIGHT, spacing);

  auto* sizerList = new wxBoxSizer(wxHORIZONTAL);
  m_listStrings = new wxListBox(this, kArrayEditorListId, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, "listBox");
  // Read once, here: a later SetDialogValue changes the items but not these rows.
  for (size_t i = 0; i < GetItemCount(); ++i) m_listStrings->Append(GetItem(i));
  FormAdd(sizerList, m_listStrings, 1, wxEXPAND | wxRIGHT, spacing);
  auto* sizerListButtons = new wxBoxSizer(wxVERTICAL);
  auto addListButton = [&](int id, const char* label) {
    auto* button = new wxButton(this, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    FormAdd(sizerListButtons, button, 0, wxALIGN_CENTER | wxTOP, spacing);
    return button;
  };
  m_buttonUpdate = addListButton(kArrayEditorUpdateId, "Update");
  m_buttonRemove = addListButton(kArrayEditorRemoveId, "Remove");
  m_buttonUp = addListButton(kArrayEditorUpId, "Up");
  m_buttonDown = addListButton(kArrayEditorDownId, "Down");
  FormAdd(sizerList, sizerListButtons, 0, 0, spacing);
  FormAdd(sizerTop, sizerList, 1, wxLEFT | wxRIGHT | wxEXPAND, spacing);

  FormAdd(sizerTop,
          new wxStaticLine(this, -1, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
          wxEXPAND | wxTOP | wxLEFT | wxRIGHT, spacing);

  auto* sizerButtons = new wxBoxSizer(wxHORIZONTAL);
  for (const auto& [id, label] : {std::pair<int, const char*>{wxID_OK, "Ok"}, {wxID_CANCEL, "Cancel"}})
    FormAdd(sizerButtons,
            new wxButton(this, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "button"),
            0, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL | wxALL, spacing);
  FormAdd(sizerTop, sizerButtons, 0, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL, 0);

  // With the focus in the text field and m_listMode still true, the next idle event switches to
  // text mode and disables Remove, Up and Down.
  m_textValue->SetFocus();
  SetSizer(sizerTop, true);
  // SetSizeHints also fits the dialog to its minimum size, so the wanted size has to be set after
  // it.
  sizerTop->SetSizeHints(this);
  SetSize(size == wxDefaultSize ? wxSize(275, 360) : size);
  return created;
}

// A derived class has to override this and GetDialogValue; the versions here raise a debug
// assertion, and the getter then returns a null variant.
void wxArrayEditorDialog::SetDialogValue(const wxVariant&) {
  wxFAIL_MSG("re-implement this member function in derived class");
}

wxVariant wxArrayEditorDialog::GetDialogValue() const {
  wxFAIL_MSG("re-implement this member function in derived class");
  return wxVariant();
}

wxValidator* wxArrayEditorDialog::GetTextValidator() const { return nullptr; }

// Returns a row that exists in both the list box and the items, else wxNOT_FOUND, so that handlers
// can use it as an index into either. With 3 rows but 2 items, a selection of 2 is refused.
int wxArrayEditorDialog::GetValidSelection() const {
  const int selection = m_listStrings->GetSelection();
  if (selection == wxNOT_FOUND || selection < 0) return wxNOT_FOUND;
  const auto index = static_cast<size_t>(selection);
  if (index >= m_listStrings->GetCount() || index >= GetItemCount()) return wxNOT_FOUND;
  return selection;
}

// Switches modes only when the focus calls for the other one, so repeated idle events do not keep
// calling Enable.
void wxArrayEditorDialog::OnIdle(wxIdleEvent& event) {
  const wxWindow* focus = wxWindow::FindFocus();
  // Focus on Add or Update keeps text mode; otherwise moving from the field to one of them would
  // disable it before its click arrived. Without a selected row there is nothing for the list
  // buttons to act on, so the mode stays too.
  if (!m_listMode && focus != m_textValue && focus != m_buttonAdd && focus != m_buttonUpdate &&
      m_listStrings->GetSelection() != wxNOT_FOUND) {
    m_buttonAdd->Enable(false);
    m_buttonUpdate->Enable(false);
    m_buttonRemove->Enable(true);
    m_buttonUp->Enable(true);
    m_buttonDown->Enable(true);
    m_listMode = true;
  } else if (m_listMode && focus == m_textValue) {
    m_buttonAdd->Enable(true);
    // Evaluated on entering text mode: Update needs a selected row to overwrite.
    m_buttonUpdate->Enable(!m_listStrings->IsEmpty() && m_listStrings->GetSelection() != wxNOT_FOUND);
    m_buttonRemove->Enable(false);
    m_buttonUp->Enable(false);
    m_buttonDown->Enable(false);
    m_listMode = false;
  }
  event.Skip();
}

// Also runs when Enter is pressed in the text field. The index -1 asks InsertItem to append,
// matching Append on the list box; if it refuses, the row is not added and the text stays for
// correction.
void wxArrayEditorDialog::OnAddClick(wxCommandEvent&) {
  const wxString text = m_textValue->GetValue();
  if (text.empty() || !InsertItem(text, -1)) return;
  m_listStrings->Append(text);
  m_modified = true;
  m_textValue->Clear();
}

void wxArrayEditorDialog::OnUpdateClick(wxCommandEvent&) {
  const int selection = GetValidSelection();
  if (selection == wxNOT_FOUND) return;
  const wxString text = m_textValue->GetValue();
  // A derived class may refuse the text by returning false, which leaves the row and m_modified as
  // they were.
  if (!SetItem(static_cast<size_t>(selection), text)) return;
  m_listStrings->SetString(static_cast<unsigned>(selection), text);
  m_modified = true;
}

void wxArrayEditorDialog::OnRemoveClick(wxCommandEvent&) {
  const int selection = GetValidSelection();
  if (selection == wxNOT_FOUND) return;
  // The selection was checked against both counts, so the same index is valid for both removals.
  RemoveItem(static_cast<size_t>(selection));
  m_listStrings->Delete(static_cast<unsigned>(selection));
  m_modified = true;
}

void wxArrayEditorDialog::OnUpClick(wxCommandEvent&) {
  const int selection = GetValidSelection();
  if (selection == wxNOT_FOUND || selection < 1) return;
  const auto s = static_cast<unsigned>(selection);
  // With row 2 selected, items 1 and 2 trade places, both rows are reread from the items, and the
  // selection follows the moved string to row 1. Row 0 has returned above.
  SwapItems(s - 1, s);
  m_listStrings->SetString(s - 1, GetItem(s - 1));
  m_listStrings->SetString(s, GetItem(s));
  m_listStrings->SetSelection(selection - 1);
  m_modified = true;
}

void wxArrayEditorDialog::OnDownClick(wxCommandEvent&) {
  const int selection = GetValidSelection();
  // The wxNOT_FOUND test must come first: -1 cast to unsigned plus 1 wraps to 0, which would pass
  // as below a non-zero count. With 3 rows, row 2 stops here because 2 + 1 >= 3.
  if (selection == wxNOT_FOUND || static_cast<unsigned>(selection) + 1 >= m_listStrings->GetCount() ||
      static_cast<size_t>(selection) + 1 >= GetItemCount())
    return;
  const auto s = static_cast<unsigned>(selection);
  SwapItems(s, s + 1);
  m_listStrings->SetString(s + 1, GetItem(s + 1));
  m_listStrings->SetString(s, GetItem(s));
  m_listStrings->SetSelection(selection + 1);
  m_modified = true;
}

// Copies the clicked row into the text field, where it can be changed and written back with
// Update.
void wxArrayEditorDialog::OnListBoxClick(wxCommandEvent&) {
  const int selection = m_listStrings->GetSelection();
  if (selection == wxNOT_FOUND) return;
  // SetValue, not ChangeValue: the field sends its text-changed event.
  m_textValue->SetValue(m_listStrings->GetString(static_cast<unsigned>(selection)));
}

// Run-time creation by class name uses the default constructor, so the value and the window follow
// in separate steps: SetDialogValue, then Create.
wxIMPLEMENT_DYNAMIC_CLASS(wxArrayStringEditorDialog, wxArrayEditorDialog);

void wxArrayStringEditorDialog::SetDialogValue(const wxVariant& value) { m_array = value.GetArrayString(); }

// Edits go into m_array as they are made and Cancel does not undo them, so a caller has to check
// how the dialog ended before using this value.
wxVariant wxArrayStringEditorDialog::GetDialogValue() const { return wxVariant(m_array, wxEmptyString); }

wxString wxArrayStringEditorDialog::GetItem(size_t index) const { return m_array[index]; }

size_t wxArrayStringEditorDialog::GetItemCount() const { return m_array.GetCount(); }

// A negative index appends; otherwise the text goes in before the item at that index, and an index
// equal to the count also appends. This class accepts every string, duplicates included.
bool wxArrayStringEditorDialog::InsertItem(const wxString& text, int index) {
  if (index < 0)
    m_array.Add(text);
  else
    m_array.Insert(text, static_cast<size_t>(index));
  return true;
}

bool wxArrayStringEditorDialog::SetItem(size_t index, const wxString& text) {
  m_array[index] = text;
  return true;
}

// Like GetItem and SetItem, this does no range check of its own and relies on the caller passing
// an index below GetItemCount.
void wxArrayStringEditorDialog::RemoveItem(size_t index) { m_array.RemoveAt(index); }

void wxArrayStringEditorDialog::SwapItems(size_t first, size_t second) {
  const wxString kept = m_array[first];
  m_array[first] = m_array[second];
  m_array[second] = kept;
}
