// The property-grid page: rows built from typed properties, their refresh
// from the properties, and the grid's change events.
#include "Components/GridProperties.h"

#include <map>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/ScriptPropertyRow.h"
#include "SoundManager/SoundProperty.h"
#include "SpriteManager/SpriteFrameProperty.h"

namespace {

// Given to a wxStringProperty as its value, this text makes wxWidgets compose the row's text from
// its child rows, so it must keep exactly this spelling.
const wxString kComposed = "<composed>";
// Between a component's name and the run number in the names of its later
// rows.
const wxUniChar kComponentRunMark('#');
// Four letters, so a component index has to stay within 0 to 3 wherever VectorChildName falls back
// on them.
const char* const kVectorLetters[] = {"x", "y", "z", "w"};
// Enumerations longer than this share one choice list per distinct list.
constexpr size_t kMaxUnsharedChoices = 20;

// The properties keep their labels in a std::vector, while the wxWidgets rows and the list
// comparisons here work on wxArrayString.
wxArrayString ToArray(const std::vector<wxString>& texts) {
  wxArrayString array;
  array.reserve(texts.size());
  for (const wxString& text : texts) array.push_back(text);
  return array;
}

// Alpha is fixed at 255 and the colour's own alpha is dropped. CreateColorRow and RefreshColorRow
// show that alpha in a separate "Alpha" row.
wxColour ToColour(orvane::video::SColor colour) {
  return wxColour(colour.getRed(), colour.getGreen(), colour.getBlue(), 255);
}

// Selects choice `index` of an enumeration row; -1, the value of no choice,
// leaves the row without a selection.
void SelectChoice(wxPGProperty* row, int index) {
  // SetChoiceSelection needs the position of an existing choice, so a negative index has to go in
  // as a plain value instead.
  if (index < 0)
    row->SetValue(static_cast<long>(wxNOT_FOUND));
  else
    row->SetChoiceSelection(index);
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CGridProperties, wxPropertyGridPage)
  EVT_PG_CHANGED(wxID_ANY, CGridProperties::OnPropertyGridChanged)
  EVT_PG_RIGHT_CLICK(wxID_ANY, CGridProperties::OnPropertyGridRightClick)
  EVT_KEY_DOWN(CGridProperties::OnPropertyGridKeyDown)
wxEND_EVENT_TABLE()
// clang-format on

CGridProperties::CGridProperties(CLevelObject* pObject) : m_pObject(pObject) {}

// The page owns the choice lists that SharedChoices allocates with new, and they are released
// here.
CGridProperties::~CGridProperties() {
  // The steps this page recorded must not reach it once it is gone.
  ForgetUndoObject();
  // The rows built over these lists hold their own references.
  for (wxPGChoices* choices : m_EnumChoicesCache) delete choices;
  m_EnumChoicesCache.clear();
}

void CGridProperties::OnPropertyChanged(CBaseProperty*) {}

// At this level no property is found, whatever the two names are, so a caller has to be ready for
// null.
CBaseProperty* CGridProperties::FindBaseProperty(const wxString&, const wxString&) { return nullptr; }

// OnPropertyGridChanged calls this as its last step with the result of ApplyRowValue, which can be
// null, so an implementation must accept null.
void CGridProperties::OnPropertyEdited(CBaseProperty*) {}

// Builds the dotted name under which the grid finds a nested row: prefix "Move" and property
// "Speed" give "Move.Speed", and an empty prefix gives "Speed". The refresh methods look rows up
// by this name, so the prefix must be the one the row was created with.
wxString CGridProperties::FullName(CBaseProperty* pProperty, const wxString& prefix) {
  return prefix.empty() ? pProperty->GetName() : prefix + "." + pProperty->GetName();
}

// Names one component of a vector, both when its child row is created and when it is refreshed. If
// a label changes in between, the refresh looks for a name the grid does not have and leaves that
// child as it was.
wxString CGridProperties::VectorChildName(CBaseProperty* pProperty, unsigned index) {
  const std::vector<wxString>& labels = pProperty->GetLabels();
  // A label list may be shorter than the vector: with the single label "width", index 0 gives
  // "width" and index 1 falls back to "y".
  if (pProperty->HasPropertyFlags(PROPERTY_LABELS) && index < labels.size()) return labels[index];
  return kVectorLetters[index];
}

// A unit "m" with the description "Speed" gives "Unit : ( m )", a line break and then "Speed".
// Without a unit the text is the description alone.
wxString CGridProperties::HelpText(CBaseProperty* pProperty) {
  wxString help;
  const wxString& unit = pProperty->GetUnit();
  if (!unit.empty()) help << "Unit : ( " << unit << " ) \n ";
  help << pProperty->GetDescription();
  return help;
}

// Picks the row builder by the property's type, then applies what the rows have in common: help
// text and visibility. The builders place the row themselves, so it is already in the grid when it
// comes back. Null means that no row was made, either for a null property or for a type without a
// case here.
wxPGProperty* CGridProperties::CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) {
  if (!pProperty) return nullptr;
  wxPGProperty* row = nullptr;
  switch (pProperty->GetType()) {
    case PROPERTY_INT:
      row = CreateIntRow(pProperty, prefix);
      break;
    case PROPERTY_FLOAT:
      row = CreateFloatRow(pProperty, prefix);
      break;
    case PROPERTY_BOOL:
      row = CreateBoolRow(pProperty, prefix);
      break;
    case PROPERTY_ENUM:
      // An enumeration of frames gets the sprite frame row, which works with the value's index.
      // RefreshEnumRow tests the same flag and has to agree with this choice.
      row = pProperty->HasPropertyFlags(PROPERTY_FRAMES) ? CreateSpriteFrameRow(pProperty, prefix)
                                                         : CreateEnumRow(pProperty, prefix);
      break;
    case PROPERTY_FLAGS:
      row = CreateFlagsRow(pProperty, prefix);
      break;
    case PROPERTY_VECTOR2D:
      row = CreateVector2dRow(pProperty, prefix);
      break;
    case PROPERTY_VECTOR2DI:
      row = CreateVector2diRow(pProperty, prefix);
      break;
    case PROPERTY_VECTOR3D:
      row = CreateVector3dRow(pProperty, prefix);
      break;
    case PROPERTY_VECTOR4D:
      row = CreateVector4dRow(pProperty, prefix);
      break;
    case PROPERTY_QUATERNION:
      row = CreateQuaternionRow(pProperty, prefix);
      break;
    case PROPERTY_COLOR:
      row = CreateColorRow(pProperty, prefix);
      break;
    case PROPERTY_ARRAY:
      row = CreateArrayRow(pProperty, prefix);
      break;
    case PROPERTY_STRING:
      // The order decides when several traits hold: a file wins over a list, and a list over a
      // sound.
      if (pProperty->IsFile())
        row = CreateFileRow(pProperty, prefix);
      else if (pProperty->IsList())
        row = CreateStringListRow(pProperty, prefix);
      else if (pProperty->HasPropertyFlags(PROPERTY_SOUND))
        row = CreateSoundRow(pProperty, prefix);
      else
        row = CreateStringRow(pProperty, prefix);
      break;
    case PROPERTY_CURVE:
      row = CreateCurveRow(pProperty, prefix);
      break;
    case PROPERTY_SCRIPT:
      row = CreateScriptRow(pProperty, prefix);
      break;
    default:
      return nullptr;  // references: the derived grids build them
  }
  // The steps below change a row inside the grid, so they need one that exists.
  if (!row) return nullptr;

  SetPropertyHelpString(row, HelpText(pProperty));
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const bool viewHidden = settings && settings->IsViewHiddenProperties();
  // wxPG_RECURSE hides the child rows of vectors, colours and flags together with their parent.
  // Without the settings singleton, hidden properties stay hidden.
  if (!pProperty->IsVisible() && !viewHidden) HideProperty(row, true, wxPG_RECURSE);
  return row;
}

// Puts the row at the top level for an empty prefix, otherwise under the row of that name, which
// must already be on the page. The grid owns the row from then on.
wxPGProperty* CGridProperties::PlaceRow(wxPGProperty* pRow, const wxString& prefix) {
  if (prefix.empty()) return Append(pRow);
  // When the parent is the row held in m_placing, it is used directly and the lookup by name is
  // avoided. The name pointer is followed whenever the row is set, so the two must be set together
  // and the name must stay alive as long.
  if (m_placing.row != nullptr && *m_placing.name == prefix) return AppendIn(m_placing.row, pRow);
  return AppendIn(prefix, pRow);
}

// Offers "[none]" and the templates that the property's labels allow, where the label "*" allows
// every template. Without a manager "[none]" is the whole list.
wxPGProperty* CGridProperties::CreateTemplateChoiceRow(CBaseProperty* pProperty, const wxString& prefix) {
  wxPGChoices choices;
  choices.Add("[none]", -1);
  const wxString current = pProperty->AsTemplate()->GetTemplateName();
  // This is the value of a choice, not its position in the list; -1 belongs to "[none]".
  long selected = -1;
  if (const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton()) {
    int index = 0;
    for (const auto& [name, tmpl] : manager->GetTemplates()) {
      for (const wxString& label : pProperty->GetLabels())
        if (label == "*" || label == name) {
          choices.Add(name, index);
          if (name == current && selected == -1) selected = index;
        }
      // Templates that are left out are counted too, so a choice's value is the template's place
      // among all templates. With templates A, B and C and the one label "C", the choices are
      // "[none]" with -1 and "C" with 2, although "C" stands second in the list.
      ++index;
    }
  }
  return PlaceRow(new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, choices, selected), prefix);
}

// The label is what the user sees, while the name is the key for lookups. They differ for the
// later runs of a component, which share a label but need distinct names.
wxPGProperty* CGridProperties::AppendComposedRow(const wxString& label, const wxString& name) {
  return Append(new wxStringProperty(label, name, kComposed));
}

wxPGProperty* CGridProperties::AppendComposedRowIn(const wxString& label, const wxString& parentName) {
  return AppendIn(parentName, new wxStringProperty(label, wxPG_LABEL, kComposed));
}

// Groups neighbouring properties of one component under a common parent row. The input order is
// kept, so a component that comes back later gets another row: components A, A, B, A give the rows
// "A", "B" and "A#2", the last one labelled "A" as well.
void CGridProperties::AppendComponentRuns(const std::vector<CBaseProperty*>& properties) {
  std::map<wxString, int> runs;
  wxString component;
  wxString row;
  for (CBaseProperty* property : properties) {
    // A change of component name starts a new run. Properties without a component get an empty row
    // name, and PlaceRow then puts them at the top level.
    if (property->GetComponentName() != component) {
      component = property->GetComponentName();
      row = component;
      if (!component.empty()) {
        const int run = ++runs[component];
        if (run > 1) row << kComponentRunMark << run;
        AppendComposedRow(component, row);
      }
    }
    // Remembered so that ComponentRowName can later give the same prefix for a refresh; the
    // component's name alone would lead to the first run's row.
    m_componentRows[property] = row;
    CreateGridProperty(property, row);
  }
}

// A property that AppendComponentRuns did not lay out has no entry and is taken to sit under its
// plain component name.
wxString CGridProperties::ComponentRowName(CBaseProperty* pProperty) const {
  const auto found = m_componentRows.find(pProperty);
  return found != m_componentRows.end() ? found->second : pProperty->GetComponentName();
}

// Leads from a row name back to the template's property. The name is tried as it stands first,
// because a component's own name may contain the mark; then the run number is cut off.
CBaseProperty* CGridProperties::FindComponentProperty(const CGameObjectTemplate* pTemplate,
                                                      const wxString& name,
                                                      const wxString& componentRowName) {
  if (!pTemplate) return nullptr;
  if (CBaseProperty* property = pTemplate->FindProperty(name, componentRowName)) return property;
  // The search runs from the end, so just the last mark counts: in "Move#2" it is found at 4, and
  // Left(4) gives "Move".
  const int mark = componentRowName.Find(kComponentRunMark, true);
  return mark == wxNOT_FOUND ? nullptr : pTemplate->FindProperty(name, componentRowName.Left(mark));
}

wxPGProperty* CGridProperties::CreateIntRow(CBaseProperty* pProperty, const wxString& prefix) {
  const long value = pProperty->AsInt()->GetValue();
  return PlaceRow(new wxIntProperty(pProperty->GetName(), wxPG_LABEL, value), prefix);
}

wxPGProperty* CGridProperties::CreateFloatRow(CBaseProperty* pProperty, const wxString& prefix) {
  return PlaceRow(new wxFloatProperty(pProperty->GetName(), wxPG_LABEL, pProperty->AsFloat()->GetValue()),
                  prefix);
}

wxPGProperty* CGridProperties::CreateBoolRow(CBaseProperty* pProperty, const wxString& prefix) {
  const bool value = pProperty->AsBool()->GetValue();
  wxPGProperty* row = PlaceRow(new wxBoolProperty(pProperty->GetName(), wxPG_LABEL, value), prefix);
  SetPropertyAttribute(row, wxPG_BOOL_USE_CHECKBOX, true);
  SetPropertyValue(row, value);
  return row;
}

// Collects the entries a list property offers at this moment. Without an object they are the
// property's own labels; with one, GetListChoices works on them using the object's template.
wxArrayString CGridProperties::ListEntries(CBaseProperty* pProperty) {
  // A copy, since the labels themselves may be replaced below.
  std::vector<wxString> entries = pProperty->GetLabels();
  if (m_pObject) {
    pProperty->GetListChoices(entries, m_pObject->GetTemplate(), nullptr);
    // Here the call also changes the property: an object list with the type parameter "ALL" keeps
    // the collected entries as its labels. A reference to the labels taken earlier then shows the
    // new content.
    if (pProperty->IsObjectList() && pProperty->GetTypeParameter() == "ALL") pProperty->SetLabels(entries);
  }
  return ToArray(entries);
}

// Looks for a cached list with the same labels in the same order and adds one if there is none.
// Choice values are positions, so equal labels mean equal lists. The vector holds pointers, so a
// returned reference stays valid when the cache grows, until the page is destroyed.
wxPGChoices& CGridProperties::SharedChoices(const wxArrayString& entries) {
  for (wxPGChoices* cached : m_EnumChoicesCache) {
    if (cached->GetCount() != entries.size()) continue;
    bool same = true;
    for (unsigned i = 0; same && i < entries.size(); ++i) same = cached->GetLabel(i) == entries[i];
    if (same) return *cached;
  }
  wxPGChoices* choices = new wxPGChoices();
  for (unsigned i = 0; i < entries.size(); ++i) choices->Add(entries[i], static_cast<int>(i));
  m_EnumChoicesCache.push_back(choices);
  return *choices;
}

wxPGProperty* CGridProperties::CreateEnumRow(CBaseProperty* pProperty, const wxString& prefix) {
  const wxArrayString entries = ListEntries(pProperty);
  // The index is taken in the entries just collected, because the choices are numbered by them. A
  // value that is not among them gives wxNOT_FOUND, and SelectChoice then leaves the row without a
  // selection.
  const int selection = entries.Index(pProperty->AsEnum()->GetValue());
  wxEnumProperty* row;
  // A list of 20 entries still gets its own choices; from 21 on it is shared.
  if (entries.size() > kMaxUnsharedChoices) {
    // Built over the shared data: the row holds a reference, not a copy.
    row = new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, SharedChoices(entries));
  } else {
    wxPGChoices choices;
    for (unsigned i = 0; i < entries.size(); ++i) choices.Add(entries[i], static_cast<int>(i));
    row = new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, choices);
  }
  PlaceRow(row, prefix);
  SelectChoice(row, selection);
  return row;
}

wxPGProperty* CGridProperties::CreateSpriteFrameRow(CBaseProperty* pProperty, const wxString& prefix) {
  wxSpriteFrameProperty* row =
      new wxSpriteFrameProperty(pProperty->GetName(), wxPG_LABEL, pProperty->AsEnum()->GetValueIndex());
  row->SetChoices(ToArray(pProperty->GetLabels()));
  return PlaceRow(row, prefix);
}

wxPGProperty* CGridProperties::CreateFlagsRow(CBaseProperty* pProperty, const wxString& prefix) {
  const std::vector<wxString>& labels = pProperty->GetLabels();
  wxArrayInt values;
  // Each label stands for the bit at its position: three labels get the values 1, 2 and 4, and a
  // mask of 5 ticks the first and the third.
  for (size_t i = 0; i < labels.size(); ++i) values.push_back(static_cast<int>(1u << (i % 32)));
  wxPGProperty* row = PlaceRow(new wxFlagsProperty(pProperty->GetName(), wxPG_LABEL, ToArray(labels), values,
                                                   pProperty->AsFlags()->GetMask()),
                               prefix);
  // The flags are child rows of their own, so the checkbox attribute has to reach them through
  // wxPG_RECURSE.
  SetPropertyAttribute(row, wxPG_BOOL_USE_CHECKBOX, true, wxPG_RECURSE);
  return row;
}

wxPGProperty* CGridProperties::CreateStringRow(CBaseProperty* pProperty, const wxString& prefix) {
  return PlaceRow(new wxStringProperty(pProperty->GetName(), wxPG_LABEL, pProperty->AsString()->GetValue()),
                  prefix);
}

wxPGProperty* CGridProperties::CreateStringListRow(CBaseProperty* pProperty, const wxString& prefix) {
  wxArrayString entries = ListEntries(pProperty);
  // Two entries of which the first is "anim_labels" are not choices but a request: the second one
  // is the name whose values the level supplies. Without a level the list is empty. RefreshListRow
  // repeats this step and has to stay in line with it.
  if (entries.size() == 2 && entries[0] == "anim_labels") {
    CLevelManager* level = CLevelManager::GetSingleton();
    entries = level ? level->GetEnumValues(entries[1]) : wxArrayString();
  }
  const wxString& text = pProperty->AsString()->GetValue();
  // A text that is not among the entries shows the first entry; if it occurs more than once, the
  // last occurrence is selected.
  int selection = 0;
  wxPGChoices choices;
  for (unsigned i = 0; i < entries.size(); ++i) {
    choices.Add(entries[i], static_cast<int>(i));
    if (entries[i] == text) selection = static_cast<int>(i);
  }
  wxEnumProperty* row = new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, choices);
  PlaceRow(row, prefix);
  // An empty list has no choice 0 to select.
  if (!entries.empty()) row->SetChoiceSelection(selection);
  return row;
}

// Gives the folder in which the file dialog opens. With the working directory "C:\Game" and the
// value "Maps\Old\a.map", the last backslash is at 8 and the result is "C:\Game\Maps\Old".
wxString CGridProperties::InitialPath(CBaseProperty* pProperty) const {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const wxString working = settings ? settings->GetWorkingDirectory() : wxString();
  const wxString& text = pProperty->AsString()->GetValue();
  const int slash = text.Find('\\', true);
  return working + "\\" + (slash == wxNOT_FOUND ? text : text.Left(slash));
}

wxPGProperty* CGridProperties::CreateFileRow(CBaseProperty* pProperty, const wxString& prefix) {
  wxPGProperty* row = PlaceRow(
      new wxFileProperty(pProperty->GetName(), wxPG_LABEL, pProperty->AsString()->GetValue()), prefix);
  const wxString& filter = pProperty->GetFileFilter();
  // Without a filter the attribute is left unset, so the row keeps the wxWidgets default.
  if (!filter.empty()) SetPropertyAttribute(row, wxPG_FILE_WILDCARD, filter);
  SetPropertyAttribute(row, wxPG_FILE_INITIAL_PATH, InitialPath(pProperty));
  SetPropertyAttribute(row, wxPG_DIALOG_TITLE, "Set");
  return row;
}

wxPGProperty* CGridProperties::CreateSoundRow(CBaseProperty* pProperty, const wxString& prefix) {
  return PlaceRow(new wxSoundProperty(pProperty->GetName(), wxPG_LABEL, pProperty->AsString()->GetValue()),
                  prefix);
}

// Builds a parent row with one float child per component. The array must hold at least count
// values, and count may not exceed 4 unless labels cover the rest. Name and label of a child are
// the same text, which the refresh methods rebuild with VectorChildName.
wxPGProperty* CGridProperties::CreateVectorRow(CBaseProperty* pProperty, const wxString& prefix,
                                               const float* values, unsigned count) {
  wxPGProperty* row = PlaceRow(new wxStringProperty(pProperty->GetName(), wxPG_LABEL, kComposed), prefix);
  for (unsigned i = 0; i < count; ++i) {
    const wxString name = VectorChildName(pProperty, i);
    AppendIn(row, new wxFloatProperty(name, name, values[i]));
  }
  return row;
}

wxPGProperty* CGridProperties::CreateVector2dRow(CBaseProperty* pProperty, const wxString& prefix) {
  const auto& v = pProperty->AsVector2d()->GetValue();
  const float values[] = {v.X, v.Y};
  return CreateVectorRow(pProperty, prefix, values, 2);
}

wxPGProperty* CGridProperties::CreateVector2diRow(CBaseProperty* pProperty, const wxString& prefix) {
  const auto& v = pProperty->AsVector2di()->GetValue();
  wxPGProperty* row = PlaceRow(new wxStringProperty(pProperty->GetName(), wxPG_LABEL, kComposed), prefix);
  // The components are integers and get integer rows, so this does not go through CreateVectorRow,
  // which takes floats.
  const long values[] = {v.X, v.Y};
  for (unsigned i = 0; i < 2; ++i) {
    const wxString name = VectorChildName(pProperty, i);
    AppendIn(row, new wxIntProperty(name, name, values[i]));
  }
  return row;
}

wxPGProperty* CGridProperties::CreateVector3dRow(CBaseProperty* pProperty, const wxString& prefix) {
  const auto& v = pProperty->AsVector3d()->GetValue();
  const float values[] = {v.X, v.Y, v.Z};
  return CreateVectorRow(pProperty, prefix, values, 3);
}

wxPGProperty* CGridProperties::CreateVector4dRow(CBaseProperty* pProperty, const wxString& prefix) {
  const auto& v = pProperty->AsVector4d()->GetValue();
  const float values[] = {v.X, v.Y, v.Z, v.W};
  return CreateVectorRow(pProperty, prefix, values, 4);
}

wxPGProperty* CGridProperties::CreateQuaternionRow(CBaseProperty* pProperty, const wxString& prefix) {
  const auto& q = pProperty->AsQuaternion()->GetValue();
  const float values[] = {q.X, q.Y, q.Z, q.W};
  return CreateVectorRow(pProperty, prefix, values, 4);
}

wxPGProperty* CGridProperties::CreateColorRow(CBaseProperty* pProperty, const wxString& prefix) {
  const orvane::video::SColor colour = pProperty->AsColor()->GetValue();
  wxPGProperty* row = PlaceRow(new wxStringProperty(pProperty->GetName(), wxPG_LABEL, kComposed), prefix);
  // RefreshColorRow finds these two children by the fixed names "Color" and "Alpha", so a renamed
  // child would no longer be refreshed.
  AppendIn(row, new wxColourProperty("Color", "Color", ToColour(colour)));
  AppendIn(row, new wxIntProperty("Alpha", "Alpha", static_cast<long>(colour.getAlpha())));
  return row;
}

wxPGProperty* CGridProperties::CreateCurveRow(CBaseProperty* pProperty, const wxString& prefix) {
  wxPGProperty* row = PlaceRow(new wxStringProperty(pProperty->GetName(), wxPG_LABEL, kComposed), prefix);
  AppendIn(row, new wxColourProperty("Color", "Color", ToColour(pProperty->AsCurveProperty()->GetColour())));
  wxPGProperty* visible = AppendIn(row, new wxBoolProperty("Visible", "Visible", pProperty->IsVisible()));
  SetPropertyAttribute(visible, wxPG_BOOL_USE_CHECKBOX, true);
  return row;
}

// Serves both the refresh and the user's own change: the dialog's start folder is derived from the
// value, so the two have to be updated together. Null arguments and properties that are not
// strings are ignored.
void CGridProperties::UpdateFileRow(wxPGProperty* pRow, CBaseProperty* pProperty) {
  if (!pRow || !pProperty || !pProperty->IsString()) return;
  SetPropertyAttribute(pRow, wxPG_FILE_INITIAL_PATH, InitialPath(pProperty));
  pRow->SetValueFromString(pProperty->AsString()->GetValue(), wxPG_PROGRAMMATIC_VALUE);
}

// Copies a property's current value into its existing row. Rows are not created here, and the
// helpers skip a name the grid does not have. For a property in a component's later run the prefix
// is the marked row name, as in "Move#2.Speed".
void CGridProperties::RefreshGridProperty(CBaseProperty* pProperty, const wxString& prefix) {
  if (!pProperty) return;
  const wxString name = FullName(pProperty, prefix);
  if (pProperty->IsInt())
    RefreshIntRow(name, pProperty);
  else if (pProperty->IsFloat())
    RefreshFloatRow(name, pProperty);
  else if (pProperty->IsBool())
    RefreshBoolRow(name, pProperty);
  else if (pProperty->IsEnum())
    RefreshEnumRow(name, pProperty);
  else if (pProperty->IsFlags())
    RefreshFlagsRow(name, pProperty);
  else if (pProperty->IsVector2d())
    RefreshVector2dRow(name, pProperty);
  else if (pProperty->IsVector2di())
    RefreshVector2diRow(name, pProperty);
  else if (pProperty->IsVector3d())
    RefreshVector3dRow(name, pProperty);
  else if (pProperty->IsVector4d())
    RefreshVector4dRow(name, pProperty);
  else if (pProperty->IsQuaternion())
    RefreshQuaternionRow(name, pProperty);
  else if (pProperty->IsColor())
    RefreshColorRow(name, pProperty);
  else if (pProperty->IsScript())
    RefreshScriptRow(name, pProperty);
  else if (pProperty->IsString()) {
    // Sounds are not told apart here: one that is neither a list nor a file is refreshed as plain
    // text.
    if (pProperty->IsList())
      RefreshListRow(name, pProperty);
    else if (pProperty->IsFile())
      RefreshFileRow(name, pProperty);
    else
      RefreshStringRow(name, pProperty);
  } else if (pProperty->IsArrayProperty())
    RefreshArrayRow(name, pProperty);
  else if (pProperty->IsObject())
    RefreshObjectRow(name, pProperty);
  else if (pProperty->IsTemplate())
    RefreshTemplateRow(name, pProperty);
}

namespace {

// Setting the value on the row itself sends no change event, so a refresh does not come back
// through OnPropertyGridChanged. The flag also updates an open editor, which would otherwise go on
// showing the old value.
void SetRowValue(wxPGProperty* row, const wxVariant& value) {
  row->SetValue(value, nullptr, wxPG_SETVAL_REFRESH_EDITOR);
}

}  // namespace

void CGridProperties::RefreshIntRow(const wxString& name, CBaseProperty* pProperty) {
  if (wxPGProperty* row = GetPropertyByName(name))
    SetRowValue(row, static_cast<long>(pProperty->AsInt()->GetValue()));
}

// The cast is needed because wxFloatProperty keeps its value as a double.
void CGridProperties::RefreshFloatRow(const wxString& name, CBaseProperty* pProperty) {
  if (wxPGProperty* row = GetPropertyByName(name))
    SetRowValue(row, static_cast<double>(pProperty->AsFloat()->GetValue()));
}

void CGridProperties::RefreshBoolRow(const wxString& name, CBaseProperty* pProperty) {
  if (wxPGProperty* row = GetPropertyByName(name)) SetRowValue(row, pProperty->AsBool()->GetValue());
}

void CGridProperties::RefreshEnumRow(const wxString& name, CBaseProperty* pProperty) {
  wxPGProperty* row = GetPropertyByName(name);
  if (!row) return;
  CEnumProperty* enumeration = pProperty->AsEnum();
  if (pProperty->HasPropertyFlags(PROPERTY_FRAMES)) {
    // Asked of the row itself: wxDynamicCast casts down before it checks.
    if (row->IsKindOf(wxCLASSINFO(wxSpriteFrameProperty)))
      static_cast<wxSpriteFrameProperty*>(row)->SetChoices(ToArray(pProperty->GetLabels()));
  }
  // Without an object only the property's own list can give the index.
  const int index = m_pObject ? m_pObject->GetEnumValueIndex(enumeration) : enumeration->GetValueIndex();
  // An index of -1 leaves the enumeration without a selection.
  SetRowValue(row, static_cast<long>(index));
  // Comes last because it replaces the choices and then selects by position in the new list, which
  // overrides the index set above.
  if (pProperty->IsList()) RefreshListRow(name, pProperty);
}

void CGridProperties::RefreshFlagsRow(const wxString& name, CBaseProperty* pProperty) {
  if (wxPGProperty* row = GetPropertyByName(name))
    SetRowValue(row, static_cast<long>(pProperty->AsFlags()->GetMask()));
}

// The value sits in the child rows, not in the parent, so each child is looked up and set by
// itself, and a missing one does not stop the other.
void CGridProperties::RefreshVector2dRow(const wxString& name, CBaseProperty* pProperty) {
  const auto& v = pProperty->AsVector2d()->GetValue();
  const float values[] = {v.X, v.Y};
  for (unsigned i = 0; i < 2; ++i)
    if (wxPGProperty* row = GetPropertyByName(name + "." + VectorChildName(pProperty, i)))
      SetRowValue(row, static_cast<double>(values[i]));
}

void CGridProperties::RefreshVector2diRow(const wxString& name, CBaseProperty* pProperty) {
  const auto& v = pProperty->AsVector2di()->GetValue();
  const long values[] = {v.X, v.Y};
  for (unsigned i = 0; i < 2; ++i)
    if (wxPGProperty* row = GetPropertyByName(name + "." + VectorChildName(pProperty, i)))
      SetRowValue(row, values[i]);
}

void CGridProperties::RefreshVector3dRow(const wxString& name, CBaseProperty* pProperty) {
  const auto& v = pProperty->AsVector3d()->GetValue();
  const float values[] = {v.X, v.Y, v.Z};
  for (unsigned i = 0; i < 3; ++i)
    if (wxPGProperty* row = GetPropertyByName(name + "." + VectorChildName(pProperty, i)))
      SetRowValue(row, static_cast<double>(values[i]));
}

void CGridProperties::RefreshVector4dRow(const wxString& name, CBaseProperty* pProperty) {
  const auto& v = pProperty->AsVector4d()->GetValue();
  const float values[] = {v.X, v.Y, v.Z, v.W};
  for (unsigned i = 0; i < 4; ++i)
    if (wxPGProperty* row = GetPropertyByName(name + "." + VectorChildName(pProperty, i)))
      SetRowValue(row, static_cast<double>(values[i]));
}

void CGridProperties::RefreshQuaternionRow(const wxString&, CBaseProperty*) {}

void CGridProperties::RefreshColorRow(const wxString& name, CBaseProperty* pProperty) {
  const orvane::video::SColor colour = pProperty->AsColor()->GetValue();
  // The colour goes in as text: its name if wxWidgets knows one, otherwise the form rgb(12, 34,
  // 56).
  if (wxPGProperty* row = GetPropertyByName(name + ".Color"))
    row->SetValueFromString(ToColour(colour).GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX),
                            wxPG_PROGRAMMATIC_VALUE);
  if (wxPGProperty* row = GetPropertyByName(name + ".Alpha"))
    SetRowValue(row, static_cast<long>(colour.getAlpha()));
}

void CGridProperties::RefreshScriptRow(const wxString& name, CBaseProperty* pProperty) {
  // The cast of a null pointer gives null, so this one test covers a missing row as well as a row
  // of another kind.
  if (auto* row = dynamic_cast<wxScriptProperty*>(GetPropertyByName(name))) {
    row->SetValue(wxScriptProperty::FunctionNames(pProperty->AsScript()));
    row->SetScriptProperty(pProperty->AsScript());
    row->SetObject(m_pObject);
  }
}

wxPGProperty* CGridProperties::CreateScriptRow(CBaseProperty* pProperty, const wxString& prefix) {
  CScriptProperty* script = pProperty->AsScript();
  auto* row = new wxScriptProperty(pProperty->GetName(), wxPG_LABEL, wxScriptProperty::FunctionNames(script));
  row->SetScriptProperty(script);
  row->SetObject(m_pObject);
  return PlaceRow(row, prefix);
}

// Rebuilds the choices of a list row, for enumerations and strings alike, because the entries can
// change with the object. The two differ when the value is not among the entries: an enumeration
// loses its selection, a string shows the first entry.
void CGridProperties::RefreshListRow(const wxString& name, CBaseProperty* pProperty) {
  wxPGProperty* row = GetPropertyByName(name);
  if (!row) return;
  wxArrayString entries = ListEntries(pProperty);
  int selection;
  if (pProperty->IsEnum()) {
    selection = entries.Index(pProperty->AsEnum()->GetValue());
  } else {
    if (entries.size() == 2 && entries[0] == "anim_labels") {
      CLevelManager* level = CLevelManager::GetSingleton();
      entries = level ? level->GetEnumValues(entries[1]) : wxArrayString();
    }
    const wxString& text = pProperty->AsString()->GetValue();
    selection = 0;
    for (unsigned i = 0; i < entries.size(); ++i)
      if (entries[i] == text) selection = static_cast<int>(i);
  }
  // A new list is built instead of changing the row's own, which may share its data with other
  // rows through SharedChoices.
  wxPGChoices choices;
  for (unsigned i = 0; i < entries.size(); ++i) choices.Add(entries[i], static_cast<int>(i));
  row->SetChoices(choices);
  // A missing enumeration value clears the selection even when the list is empty. A string with an
  // empty list is left alone, since its default of 0 has no choice behind it.
  if (selection == wxNOT_FOUND || !entries.empty()) SelectChoice(row, selection);
}

void CGridProperties::RefreshFileRow(const wxString& name, CBaseProperty* pProperty) {
  if (wxPGProperty* row = GetPropertyByName(name)) UpdateFileRow(row, pProperty);
}

void CGridProperties::RefreshStringRow(const wxString& name, CBaseProperty* pProperty) {
  if (wxPGProperty* row = GetPropertyByName(name))
    row->SetValueFromString(pProperty->AsString()->GetValue(), wxPG_PROGRAMMATIC_VALUE);
}

void CGridProperties::RefreshObjectRow(const wxString& name, CBaseProperty* pProperty) {
  if (wxPGProperty* row = GetPropertyByName(name))
    SetRowValue(row, static_cast<long>(pProperty->AsObject()->GetValue()));
}

void CGridProperties::RefreshTemplateRow(const wxString& name, CBaseProperty* pProperty) {
  wxPGProperty* row = GetPropertyByName(name);
  if (!row) return;
  // By the entry's value: given the name as text, the enumeration would keep
  // a template its entries leave out as a text value. Such a template shows
  // as no template.
  long value = -1;
  // The -1 used when the name has no entry is the value CreateTemplateChoiceRow gives to "[none]".
  if (!TemplateChoiceValue(row, pProperty->AsTemplate()->GetTemplateName(), value)) value = -1;
  SetRowValue(row, value);
}

// Takes a change made by the user from the row to the property, then updates what depends on it.
// ApplyRowValue may return null, and the steps before the final call are then skipped.
void CGridProperties::OnPropertyGridChanged(wxPropertyGridEvent& event) {
  wxPGProperty* row = event.GetProperty();
  if (!row) return;
  CBaseProperty* property = ApplyRowValue(row);
  // The new value may lie in another folder, so the start folder of the file dialog is worked out
  // again.
  if (property && property->IsFile()) UpdateFileRow(row, property);
  if (property && property->HasPropertyFlags(PROPERTY_LINK_SELECTION) && property->IsObject()) {
    if (CLevelManager* level = CLevelManager::GetSingleton()) level->RefreshLinks(nullptr);
  }
  OnPropertyEdited(property);
}
