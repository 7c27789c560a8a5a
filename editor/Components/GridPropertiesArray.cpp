// Array rows of the property-grid page: one composed row per element holding
// the rows of the element's properties, their refresh from the array's
// pending changes, and the element menu with its five commands.
#include <wx/menu.h>
#include <wx/propgrid/props.h>
#include <wx/wupdlock.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/GridProperties.h"
#include "Components/PropertiesContainer.h"
#include "LogManager/LogManager.h"

namespace {

// A new element row is built under this name, so that its children get
// unique names while another row may still bear the element's label.
const wxString kInsertName = "_Insert_4351329_";
// The value of a row that shows its children's values.
const wxString kComposedValue = "<composed>";

// Stands for arrays whose element rows are shown but disabled. Only the element rows are tested
// against it, so the count row keeps the state its creation gave it.
bool IsLocked(CBaseProperty* pArray) { return pArray->IsReadOnly() || pArray->IsGlobal(); }

}  // namespace

// The array's own row is an integer row holding the count, so its variant type is "long";
// ApplyArrayRow recognises the count row by that type.
wxPGProperty* CGridProperties::CreateArrayRow(CBaseProperty* pProperty, const wxString& prefix) {
  CArrayProperty* array = pProperty->AsArrayProperty();
  wxPGProperty* row = PlaceRow(new wxIntProperty(pProperty->GetName(), wxPG_LABEL, array->GetSize()), prefix);
  const wxString name = FullName(pProperty, prefix);
  // In a template editor the definition's rows sit directly under the array row, with no element
  // level between: "Points.X" rather than "Points.P_1.X".
  if (IsTemplateEditor() && pProperty->GetElementTemplate()) {
    for (CBaseProperty* element : pProperty->GetElementTemplate()->GetProperties())
      CreateGridProperty(element, name);
    return row;
  }
  for (int i = 0; i < array->GetSize(); ++i) AppendArrayElementRow(pProperty, i, name);
  return row;
}

// The element's rows are placed under "array.label": for an array row "Points" whose first label
// is "P", index 0 gives the row "P_1" and the prefix "Points.P_1" for its children. An index
// without an element still gets its row, only without children.
wxPGProperty* CGridProperties::AppendArrayElementRow(CBaseProperty* pProperty, int index,
                                                     const wxString& arrayName) {
  const wxString label = GetArrayElementLabel(pProperty, index);
  // The row composes its value from its children once they are all in:
  // composed from the start, it would compose it again with each child.
  wxPGProperty* row = AppendIn(arrayName, new wxStringProperty(label, wxPG_LABEL, wxEmptyString));
  if (!row) return nullptr;
  if (CPropertiesContainer* element = pProperty->AsArrayProperty()->GetElement(index)) {
    const wxString rowName = arrayName + "." + label;
    // The row of an enclosing element comes back however the loop ends.
    struct SRestore {
      SPlacingRow& placing;
      // A copy, while `placing` is a reference to the member. A child that is itself an array
      // comes back into this method and overwrites m_placing, so the outer row must be saved by
      // value.
      const SPlacingRow outer;
      ~SRestore() { placing = outer; }
    } restore{m_placing, m_placing};
    // m_placing keeps a pointer to the local rowName. `restore` is declared after rowName and
    // therefore destroyed before it, so the pointer never outlives the text.
    m_placing = {row, &rowName};
    for (CBaseProperty* child : element->GetProperties()) CreateGridProperty(child, rowName);
  }
  row->SetValue(wxVariant(kComposedValue));
  // Disabled once its rows exist, so that they are disabled with it.
  if (IsLocked(pProperty)) EnableProperty(row, false);
  return row;
}

// `index` is the element in the array and `position` the slot among the rows; they differ while a
// move is replayed, when the array already has its new order but the rows do not. The label is
// taken from the index.
wxPGProperty* CGridProperties::InsertArrayElementRow(CBaseProperty* pProperty, wxPGProperty* pArrayRow,
                                                     int index, int position, const wxString& arrayName) {
  wxPGProperty* row =
      Insert(pArrayRow, position, new wxStringProperty(kInsertName, wxPG_LABEL, "<composed>"));
  if (!row) return nullptr;
  if (CPropertiesContainer* element = pProperty->AsArrayProperty()->GetElement(index))
    for (CBaseProperty* child : element->GetProperties())
      CreateGridProperty(child, arrayName + "." + kInsertName);
  if (IsLocked(pProperty)) EnableProperty(row, false);
  const wxString label = GetArrayElementLabel(pProperty, index);
  // A child's full name is composed from its parents' names, so renaming this row also moves its
  // children from the temporary prefix to the final one. Name and label are separate in the grid
  // and both have to change.
  SetPropertyName(row, label);
  SetPropertyLabel(row, label);
  return row;
}

// Works in four steps: the count is shown, the recorded changes are replayed on the rows, the
// number of rows and their labels are evened out if needed, and the values of the elements'
// properties are refreshed. The last step finds rows by label, so it has to follow the others.
void CGridProperties::RefreshArrayRow(const wxString& name, CBaseProperty* pProperty) {
  CArrayProperty* array = pProperty->AsArrayProperty();
  // The grid measures all its rows after each change of a shown page: once
  // at the end is enough.
  wxWindowUpdateLocker frozen;
  if (wxPropertyGrid* grid = GetGrid(); grid && grid->GetState() == this) frozen.Lock(grid);
  if (wxPGProperty* row = GetPropertyByName(name)) {
    row->SetValue(static_cast<long>(array->GetSize()), nullptr, wxPG_SETVAL_REFRESH_EDITOR);
    bool onlyInsertions = true;
    bool outOfStep = false;
    const std::vector<SArrayChange> changes = array->GetChanges();
    for (const SArrayChange& change : changes) {
      // Logged when a change follows a removal or a move in the same batch; the change is still
      // applied. Several insertions in a row do not log.
      if (!onlyInsertions) EditorLogError("More than one array changes!");
      const int i = change.index;
      const int children = static_cast<int>(row->GetChildCount());
      // The range each kind needs before rows are touched. With 3 element rows a removal takes 0
      // to 2, an insertion 0 to 3 (3 appends), a move up 1 to 2 and a move down 0 to 1.
      const bool fits = change.kind == SArrayChange::REMOVED    ? i >= 0 && i < children
                        : change.kind == SArrayChange::INSERTED ? i >= 0 && i <= children
                        : change.kind == SArrayChange::MOVED_UP ? i >= 1 && i < children
                                                                : i >= 0 && i + 1 < children;
      // The range test relies on the four kinds being consecutive enumerators. Any other kind
      // skips the check and ends in the empty default case.
      if (change.kind >= SArrayChange::REMOVED && change.kind <= SArrayChange::MOVED_DOWN && !fits) {
        EditorLogError(wxString::Format("The rows of %s are out of step with its change at %d.", name, i));
        // The change is dropped, but the flag forces the evening-out below, even if removals or
        // moves were replayed too.
        outOfStep = true;
        continue;
      }
      switch (change.kind) {
        case SArrayChange::REMOVED:
          DeleteProperty(row->Item(i));
          onlyInsertions = false;
          break;
        case SArrayChange::INSERTED:
          InsertArrayElementRow(pProperty, row, i, i, name);
          break;
        case SArrayChange::MOVED_UP:
          // The moved element's own row stays; its neighbour is rebuilt on the other side. With
          // rows A B C and i = 2 the array is already A C B: B is inserted at 3 (A B C B), the old
          // B at 1 is deleted (A C B), and the row now at 1 takes the label of index 1.
          InsertArrayElementRow(pProperty, row, i, i + 1, name);
          DeleteProperty(row->Item(i - 1));
          if (!pProperty->IsArrayLabels()) {
            const wxString label = GetArrayElementLabel(pProperty, i - 1);
            SetPropertyName(row->Item(i - 1), label);
            SetPropertyLabel(row->Item(i - 1), label);
          }
          onlyInsertions = false;
          break;
        case SArrayChange::MOVED_DOWN:
          // The mirror of the move up. With rows A B C and i = 0 the array is already B A C: B is
          // inserted at 0 (B A B C), and the old B, pushed to 2, is deleted (B A C). A now stands
          // at 1 and is relabelled there.
          InsertArrayElementRow(pProperty, row, i, i, name);
          DeleteProperty(row->Item(i + 2));
          if (!pProperty->IsArrayLabels()) {
            const wxString label = GetArrayElementLabel(pProperty, i + 1);
            SetPropertyName(row->Item(i + 1), label);
            SetPropertyLabel(row->Item(i + 1), label);
          }
          onlyInsertions = false;
          break;
        default:
          break;
      }
    }
    // Replayed changes must not be applied again by the next refresh.
    array->ClearChanges();
    // Also taken when no change was recorded, as after a new count was typed. Going from 5 rows to
    // 3 deletes rows 4 and 3, from the end so that the others keep their positions; going from 3
    // to 5 appends elements 3 and 4.
    if (onlyInsertions || outOfStep) {
      const int count = array->GetSize();
      int children = static_cast<int>(row->GetChildCount());
      for (; children > count; --children) DeleteProperty(row->Item(children - 1));
      for (; children < count; ++children) AppendArrayElementRow(pProperty, children, name);
      // The second bound is needed because an element row that could not be appended leaves fewer
      // rows than elements.
      for (int j = 0; j < count && j < static_cast<int>(row->GetChildCount()); ++j) {
        wxPGProperty* child = row->Item(j);
        const wxString label = GetArrayElementLabel(pProperty, j);
        // Rows behind an insertion still carry their old numbers: an insertion at 1 into rows 1 2
        // 3 gives 1 2 2 3, of which only the last two are renamed, to 3 and 4.
        if (child->GetBaseName() == label) continue;
        SetPropertyName(child, label);
        SetPropertyLabel(child, label);
      }
    }
  }
  if (!pProperty->GetElementTemplate()) return;
  for (int k = 0; k < array->GetElementCount(); ++k) {
    const wxString prefix = name + "." + GetArrayElementLabel(pProperty, k);
    for (CBaseProperty* child : array->GetElement(k)->GetProperties()) RefreshGridProperty(child, prefix);
  }
}

// ---- Element rows and their menu ----

CPropertiesContainer* CGridProperties::GetArrayElement(wxPGProperty* pRow) {
  return pRow ? GetArrayElementByName(pRow->GetName()) : nullptr;
}

// Reads the name from its end as rest, array and element label. "Path.Points.P_2" gives the label
// "P_2", the array "Points" and the component "Path"; "Points.P_2" searches with an empty
// component name.
CPropertiesContainer* CGridProperties::GetArrayElementByName(const wxString& fullName) {
  const int dot = fullName.Find('.', true);
  if (dot == wxNOT_FOUND) return nullptr;
  const wxString prefix = fullName.Left(dot);
  const wxString label = fullName.Mid(dot + 1);
  if (prefix.empty() || label.empty()) return nullptr;

  const int arrayDot = prefix.Find('.', true);
  const wxString rest = arrayDot == wxNOT_FOUND ? wxString() : prefix.Left(arrayDot);
  const wxString arrayName = arrayDot == wxNOT_FOUND ? prefix : prefix.Mid(arrayDot + 1);
  CBaseProperty* property = nullptr;
  if (rest.empty()) {
    property = FindBaseProperty(arrayName, wxString());
  } else {
    property = FindBaseProperty(arrayName, rest.AfterLast('.'));
    if (!property) {
      // For a nested array the rest names an outer element: in "Path.Points.P_2.Keys.3" it is
      // "Path.Points.P_2", and "Keys" is looked up among that element's properties. Each recursion
      // drops two parts of the name, so it ends.
      if (CPropertiesContainer* outer = GetArrayElementByName(rest)) {
        for (CBaseProperty* candidate : outer->GetProperties())
          if (candidate->GetName() == arrayName) {
            property = candidate;
            break;
          }
      }
    }
  }
  if (!property || !property->IsArrayProperty()) return nullptr;
  CArrayProperty* array = property->AsArrayProperty();
  const int index = ArrayElementIndex(property, label);
  // A label is only parsed, not checked against the array: "P_9" gives 8 however few elements
  // there are.
  if (index < 0 || index >= array->GetElementCount()) return nullptr;
  return array->GetElement(index);
}

wxMenu* CGridProperties::CreateArrayElementMenu(wxPGProperty* pRow) {
  if (!GetArrayElement(pRow)) return nullptr;
  wxMenu* menu = new wxMenu();
  menu->Append(kIdMoveUp, "Move &Up", wxEmptyString, wxITEM_NORMAL);
  menu->Append(kIdMoveDown, "Move D&own", wxEmptyString, wxITEM_NORMAL);
  menu->AppendSeparator();
  menu->Append(kIdClone, "&Clone", wxEmptyString, wxITEM_NORMAL);
  menu->Append(kIdInsert, "&Insert", wxEmptyString, wxITEM_NORMAL);
  menu->AppendSeparator();
  menu->Append(kIdDelete, "&Delete", wxEmptyString, wxITEM_NORMAL);
  if (wxPGProperty* parent = pRow->GetParent()) {
    const int position = static_cast<int>(pRow->GetIndexInParent());
    const int last = static_cast<int>(parent->GetChildCount()) - 1;
    if (position == 0)
      menu->Enable(kIdMoveUp, false);
    else if (position >= last)
      menu->Enable(kIdMoveDown, false);
  }
  return menu;
}

// The menu's commands act on the grid's selected row, not on pRow. PopupMenu returns once the menu
// is dismissed, so the menu can be deleted right after it.
void CGridProperties::ShowArrayElementMenu(wxPGProperty* pRow) {
  wxMenu* menu = CreateArrayElementMenu(pRow);
  if (!menu) return;
  if (m_manager) m_manager->PopupMenu(menu);
  delete menu;
}

void CGridProperties::OnPropertyGridRightClick(wxPropertyGridEvent& event) {
  ShowArrayElementMenu(event.GetProperty());
  event.Skip();
}

void CGridProperties::OnPropertyGridKeyDown(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (code == 'C' || code == 'c') return;
  event.Skip();
}

void CGridProperties::RunElementCommand(void (*operation)(CArrayProperty& array, int index)) {
  // Qualified because the page inherits a GetSelection from both of its property-grid bases.
  wxPGProperty* selected = wxPropertyGridPageState::GetSelection();
  if (!selected || !GetArrayElement(selected)) return;
  wxPGProperty* arrayRow = selected->GetParent();
  if (!arrayRow || arrayRow->IsRoot()) return;
  CBaseProperty* property = GetBaseProperty(arrayRow);
  if (!property || !property->IsArrayProperty()) return;
  // The index is the row's position, read before the refresh changes the rows. A removal deletes
  // the selected row during that refresh, so `selected` must not be used afterwards.
  operation(*property->AsArrayProperty(), static_cast<int>(selected->GetIndexInParent()));
  // Also after a refused operation: the rows are brought in line either way.
  OnPropertyChanged(property);
  RefreshArrayRow(arrayRow->GetName(), property);
}

void CGridProperties::OnMoveElementUp() {
  RunElementCommand([](CArrayProperty& array, int index) { array.MoveElementUp(index); });
}

void CGridProperties::OnMoveElementDown() {
  RunElementCommand([](CArrayProperty& array, int index) { array.MoveElementDown(index); });
}

void CGridProperties::OnCloneElement() {
  RunElementCommand([](CArrayProperty& array, int index) { array.CloneElement(index); });
}

void CGridProperties::OnInsertElement() {
  RunElementCommand([](CArrayProperty& array, int index) { array.InsertElement(index); });
}

void CGridProperties::OnDeleteElement() {
  RunElementCommand([](CArrayProperty& array, int index) { array.RemoveElement(index); });
}
