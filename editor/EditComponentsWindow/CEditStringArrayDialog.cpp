// The string-list dialogs of the components editor.
#include "EditComponentsWindow/CEditStringArrayDialog.h"

#include <utility>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "Forms/wxEditComment.h"
#include "GameObjects/GameObjectsManager.h"
#include "platform/dialogs.h"

namespace {

// The comment box with its text field reachable.
class CStringArrayCommentBox : public wxEditComment {
 public:
  using wxEditComment::wxEditComment;
  wxTextCtrl* GetText() const { return m_textCtrlComment; }
};

}  // namespace

CEditStringArrayDialog::CEditStringArrayDialog(wxWindow* parent)
    : CEditStringArrayDlg(parent, wxID_ANY, "Edit List", wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {}

// wxNOT_FOUND is -1, so callers must test the result before casting it to an unsigned index.
int CEditStringArrayDialog::Selection() const { return m_listBoxItems->GetSelection(); }

// Returns an empty string when nothing is selected. Callers that compare the entry with it
// therefore treat "no selection" like a selected empty text.
wxString CEditStringArrayDialog::SelectedText() const {
  const int selection = Selection();
  return selection == wxNOT_FOUND ? wxString() : m_listBoxItems->GetString(selection);
}

// The list box and m_strings are filled in the same order, because every other method uses one
// index for both.
void CEditStringArrayDialog::SetStrings(const wxArrayString& strings) {
  // These buttons start disabled; OnIdle works out their real state from the entry and the
  // selection as soon as the dialog is idle.
  for (wxButton* button : {m_buttonAdd, m_buttonUpdate, m_buttonDelete, m_buttonUp, m_buttonDown})
    button->Disable();
  m_buttonEdit->Hide();
  m_listBoxItems->Clear();
  // ChangeValue, unlike SetValue, sends no text event, so filling the entry from code does not run
  // OnTextChanged.
  m_comboBoxValue->ChangeValue(wxString());
  if (!strings.empty()) m_listBoxItems->Append(strings);
  for (const wxString& text : strings) {
    m_strings.Add(text);
    CountName(text, 1);
  }
}

// Any positive change adds one and any other takes one away, whatever its size. Taking away a name
// that has no count does nothing.
void CEditStringArrayDialog::CountName(const wxString& text, int change) {
  const wxString folded = text.Lower();
  if (change > 0) {
    ++m_foldedCounts[folded];
    return;
  }
  const auto found = m_foldedCounts.find(folded);
  // An entry that reaches zero is erased, because AddString takes the mere presence of a key to
  // mean that a scan is needed.
  if (found != m_foldedCounts.end() && --found->second == 0) m_foldedCounts.erase(found);
}

// The index must lie inside m_strings. Changing "Run" to "RUN" drops the count of "run" to zero,
// erases it and then creates it again at one.
void CEditStringArrayDialog::SetWorkingItem(size_t index, const wxString& text) {
  wxString& item = m_strings[index];
  if (item == text) return;
  // The old text has to be uncounted before the assignment below, since item refers to the stored
  // string itself.
  CountName(item, -1);
  CountName(text, 1);
  item = text;
}

void CEditStringArrayDialog::GetStrings(wxArrayString& out) const { out = m_strings; }

// Example: with "walk" in the list, "Walk" folds to a known name, the scan finds no exact match
// but remembers "walk", and the user is asked. After Yes both are listed and the count of "walk"
// is 2.
bool CEditStringArrayDialog::AddString(const wxString& text, int position) {
  // Folding to lower case matches exactly the items that equal the text
  // with or without case, so a text whose folded form is unknown needs no
  // scan; otherwise one pass over names of the text's length finds the
  // exact and the first near-identical item.
  wxString folded = text.Lower();
  const wxString* nearIdentical = nullptr;
  const size_t length = text.length();
  const size_t scanned = m_foldedCounts.count(folded) != 0 ? m_strings.size() : 0;
  for (size_t index = 0; index < scanned; ++index) {
    const wxString& item = m_strings[index];
    if (item.length() != length) continue;
    if (item == text) {
      platform::dialogs::MessageBoxRequest request;
      request.caption = "Error";
      request.text = "Duplicate name found!";
      request.icon = platform::dialogs::Icon::Error;
      platform::dialogs::ShowMessageBox(request);
      return false;
    }
    // The first near match does not end the loop, because an exact match may follow it, and that
    // one must be refused without a question.
    if (nearIdentical == nullptr && item.IsSameAs(text, false)) nearIdentical = &item;
  }
  // nearIdentical points into m_strings, so it has to be used before the list grows further down.
  if (nearIdentical != nullptr) {
    platform::dialogs::MessageBoxRequest request;
    request.caption = "New name";
    request.text = ("Near identical name found: " + *nearIdentical + " Add anyway?").utf8_string();
    request.icon = platform::dialogs::Icon::Question;
    request.buttons = platform::dialogs::Buttons::YesNo;
    request.defaultAnswer = platform::dialogs::Answer::No;
    if (platform::dialogs::ShowMessageBox(request) != platform::dialogs::Answer::Yes) return false;
  }
  if (position == -1) {
    m_listBoxItems->Append(text);
    m_strings.Add(text);
  } else {
    // Both insertions put the text before the item now at position, which keeps the two lists
    // aligned.
    m_listBoxItems->Insert(text, static_cast<unsigned>(position));
    m_strings.Insert(text, static_cast<size_t>(position));
  }
  ++m_foldedCounts[std::move(folded)];
  // Emptying the entry redraws it, so an entry that is already empty is left
  // alone; its length is read without copying its text.
  if (m_comboBoxValue->GetLastPosition() > 0) m_comboBoxValue->ChangeValue(wxString());
  return true;
}

// A refused text stays in the entry, ready to be altered, since AddString empties the entry only
// after adding.
void CEditStringArrayDialog::OnAdd(wxCommandEvent&) {
  const wxString entry = m_comboBoxValue->GetValue();
  if (!entry.empty()) AddString(entry, -1);
}

// The new text takes the selected item's place and pushes it down: with a, b, c and b selected, x
// gives a, x, b, c.
void CEditStringArrayDialog::OnInsert(wxCommandEvent&) {
  const wxString entry = m_comboBoxValue->GetValue();
  const int selection = Selection();
  if (selection != wxNOT_FOUND && !entry.empty()) AddString(entry, selection);
}

void CEditStringArrayDialog::OnUpdate(wxCommandEvent&) {
  const int selection = Selection();
  if (selection == wxNOT_FOUND) return;
  const wxString entry = m_comboBoxValue->GetValue();
  m_listBoxItems->SetString(static_cast<unsigned>(selection), entry);
  SetWorkingItem(static_cast<size_t>(selection), entry);
  m_buttonAdd->Disable();
}

// The selection stays at the same index, so the following item becomes selected. Deleting the last
// of three (index 2) leaves size 2 and selects index 1; deleting the only item takes the selection
// from 0 to -1, which means none.
void CEditStringArrayDialog::OnDelete(wxCommandEvent&) {
  int selection = Selection();
  if (selection == wxNOT_FOUND) return;
  m_listBoxItems->Delete(static_cast<unsigned>(selection));
  // The name is uncounted while it is still in the list; after RemoveAt the index would belong to
  // another item.
  CountName(m_strings[static_cast<size_t>(selection)], -1);
  m_strings.RemoveAt(static_cast<size_t>(selection));
  if (selection == static_cast<int>(m_strings.size())) --selection;
  if (selection >= 0)
    m_listBoxItems->SetSelection(selection);
  else
    m_listBoxItems->SetSelection(wxNOT_FOUND);
  m_comboBoxValue->ChangeValue(SelectedText());
}

// Works on copies because each slot is overwritten in turn. The folded counts need no change, as
// the same names remain in the list.
void CEditStringArrayDialog::SwapItems(int first, int second) {
  const wxString a = m_strings[static_cast<size_t>(first)];
  const wxString b = m_strings[static_cast<size_t>(second)];
  m_strings[static_cast<size_t>(first)] = b;
  m_strings[static_cast<size_t>(second)] = a;
  m_listBoxItems->SetString(static_cast<unsigned>(first), b);
  m_listBoxItems->SetString(static_cast<unsigned>(second), a);
}

void CEditStringArrayDialog::OnUp(wxCommandEvent&) {
  const int selection = Selection();
  // Covers both no selection (-1) and the top item (0).
  if (selection < 1) return;
  SwapItems(selection - 1, selection);
  // The selection follows the moved item, so repeated clicks carry it further.
  m_listBoxItems->SetSelection(selection - 1);
  m_comboBoxValue->ChangeValue(wxString());
}

void CEditStringArrayDialog::OnDown(wxCommandEvent&) {
  const int selection = Selection();
  // With three items, index 2 gives 3 >= 3 and the last item stays where it is.
  if (selection == wxNOT_FOUND || selection + 1 >= static_cast<int>(m_listBoxItems->GetCount())) return;
  SwapItems(selection, selection + 1);
  m_listBoxItems->SetSelection(selection + 1);
  m_comboBoxValue->ChangeValue(wxString());
}

void CEditStringArrayDialog::OnListSelected(wxCommandEvent&) {
  m_comboBoxValue->ChangeValue(SelectedText());
  m_buttonAdd->Disable();
}

void CEditStringArrayDialog::OnTextChanged(wxCommandEvent&) {
  const wxString entry = m_comboBoxValue->GetValue();
  if (!entry.empty()) m_buttonAdd->Enable();
  m_buttonUpdate->Enable(entry != SelectedText());
  const int selection = Selection();
  // Brings the list up to date after the comment variant changed an item.
  if (selection != wxNOT_FOUND && static_cast<size_t>(selection) < m_strings.size())
    SetWorkingItem(static_cast<size_t>(selection), m_listBoxItems->GetString(static_cast<unsigned>(selection)));
}

// Derives the button states afresh from the entry and the selection, so the handlers need not keep
// them exact.
void CEditStringArrayDialog::OnIdle(wxIdleEvent& event) {
  const wxString entry = m_comboBoxValue->GetValue();
  const int selection = Selection();
  const bool selected = selection != wxNOT_FOUND;
  const wxString selectedText = SelectedText();
  // Without a selection selectedText is empty, so any non-empty entry can be added.
  m_buttonAdd->Enable(!entry.empty() && entry != selectedText);
  m_buttonInsert->Enable(selected && !entry.empty());
  m_buttonUpdate->Enable(selected && !entry.empty() && entry != selectedText);
  m_buttonDelete->Enable(selected);
  m_buttonUp->Enable(selection >= 1);
  m_buttonDown->Enable(selected && selection + 1 < static_cast<int>(m_listBoxItems->GetCount()));
  // "Edit" is hidden in the plain list and therefore stays disabled there.
  m_buttonEdit->Enable(m_buttonEdit->IsShown() && selected);
  event.Skip();
}

void CEditStringArrayDialog::OnEdit(wxCommandEvent&) {}

// The base version hides "Edit", so it must run before the button is shown. Layout then makes room
// for the button.
void CEditEnumListDialog::SetStrings(const wxArrayString& strings) {
  CEditStringArrayDialog::SetStrings(strings);
  m_buttonEdit->Show();
  Layout();
}

// The enum is looked up by name. One without a definition opens with an empty list, and its
// definition is created only after OK, so Cancel leaves the library as it was.
void CEditEnumListDialog::OnEdit(wxCommandEvent&) {
  const wxString name = SelectedText();
  if (name.empty()) return;
  auto* values = new CEditStringArrayDialog(this);
  values->SetTitle("Edit Enum: " + name);
  const wxRect rect = GetRect();
  values->Move(rect.x + rect.width, rect.y);
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  CEnumDefinition* definition = objects != nullptr ? objects->FindEnum(name) : nullptr;
  wxArrayString strings;
  if (definition != nullptr)
    for (const wxString& value : definition->GetValues()) strings.Add(value);
  values->SetStrings(strings);
  if (values->ShowModal() == wxID_OK && objects != nullptr) {
    if (definition == nullptr) {
      definition = new CEnumDefinition(name);
      objects->AddEnum(definition);
    }
    wxArrayString result;
    values->GetStrings(result);
    // The accepted list replaces the old values as a whole, which also carries over deletions and
    // the new order.
    definition->ClearValues();
    for (const wxString& value : result) definition->AddValue(value);
  }
  // Needed after OK and Cancel alike, because ending a modal dialog only hides it.
  values->Destroy();
}

void CEditCommentsListDialog::SetStrings(const wxArrayString& strings) {
  CEditStringArrayDialog::SetStrings(strings);
  m_buttonEdit->Show();
  Layout();
}

void CEditCommentsListDialog::OnEdit(wxCommandEvent&) {
  const int selection = Selection();
  if (selection == wxNOT_FOUND) return;
  // This box lives on the stack and goes away with the function, so it needs no Destroy.
  CStringArrayCommentBox box(this, wxID_ANY, "Edit text", wxDefaultPosition, wxSize(600, 300),
                             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  box.GetText()->SetValue(m_listBoxItems->GetString(static_cast<unsigned>(selection)));
  if (box.ShowModal() != wxID_OK) return;
  m_listBoxItems->SetString(static_cast<unsigned>(selection), box.GetText()->GetValue());
  // SetString above changes only the list box. This direct call makes OnTextChanged copy the
  // selected item into m_strings, without which GetStrings would still return the old comment.
  wxCommandEvent changed(wxEVT_TEXT, m_comboBoxValue->GetId());
  OnTextChanged(changed);
}
