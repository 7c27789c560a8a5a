// The timeline control: its rows, the "Tracks" column's renderer, the context
// menu and the routing of keys and mouse events to the "Events" column.
#include "AnimationTracks/AnimationTracksViewCtrl.h"

#include <algorithm>
#include <array>

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "AnimationTracks/AnimationTracksModel.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "GameObjects/EnumDefinition.h"

namespace {

// The mouse events of the rows area that go to the "Events" column.
std::array<wxEventTypeTag<wxMouseEvent>, 6> RowsMouseEvents() {
  // The constructor binds and the destructor unbinds from this one list, so the two cannot drift
  // apart.
  return {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION, wxEVT_LEAVE_WINDOW};
}

}  // namespace

CAnimationTracksTextRenderer::CAnimationTracksTextRenderer(CAnimationTracksViewCtrl* control)
    : wxDataViewCustomRenderer("string", wxDATAVIEW_CELL_ACTIVATABLE), m_control(control) {}

// A variant of another type leaves the cell blank instead of keeping the text of the row drawn
// before, since one renderer serves every row of the column.
bool CAnimationTracksTextRenderer::SetValue(const wxVariant& value) {
  m_text = value.GetType() == "string" ? value.GetString() : wxString();
  return true;
}

bool CAnimationTracksTextRenderer::GetValue(wxVariant& value) const {
  value = m_text;
  return true;
}

wxSize CAnimationTracksTextRenderer::GetSize() const {
  // The width follows the column as the user resizes it; wxDefaultCoord leaves the height open.
  return wxSize(m_control != nullptr ? m_control->GetColumnZeroWidth() : 0, wxDefaultCoord);
}

// The name is the only link from the cell to the model: it is looked up again at each paint, and a
// name the model does not know, such as that of the header row, leaves type at -1 and is drawn
// plain.
bool CAnimationTracksTextRenderer::Render(wxRect cell, wxDC* dc, int state) {
  (void)state;
  if (dc == nullptr || m_control == nullptr || m_control->GetModel() == nullptr) return true;
  int type = -1;
  int parent = -1;
  int subType = -1;
  m_control->GetModel()->FindTrackByName(m_text, type, parent, subType);
  const wxFont previous = dc->GetFont();
  // A sub-track carries the type of its parent, so the type alone is not enough: subType below 0
  // singles out the parent track itself for bold.
  if (type >= 0 && subType < 0 && m_control->IsParentTrackType(type)) dc->SetFont(previous.Bold());
  const int textHeight = dc->GetTextExtent(m_text).y;
  // Centres the text vertically: in a cell 20 pixels high, text 14 high starts 3 pixels below the
  // top.
  dc->DrawText(m_text, cell.x, cell.y + (cell.height - textHeight) / 2);
  // The device context is shared with the cells painted next, so the bold font must not stay in
  // it.
  dc->SetFont(previous);
  return true;
}

// Builds the two columns and the event routing but no rows: the type names come from
// InitTrackTypes, the parent flags from SetParentTrackType, and the rows from Rebuild, in that
// order. Each renderer belongs to its column and each column to the control, so the two renderer
// pointers are kept for access and never deleted here.
CAnimationTracksViewCtrl::CAnimationTracksViewCtrl(CAnimationTracksModel* model, wxWindow* parent)
    : wxDataViewListCtrl(parent, kId, wxDefaultPosition, wxDefaultSize,
                         wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_VARIABLE_LINE_HEIGHT),
      m_eventsRenderer(nullptr),
      m_namesRenderer(nullptr),
      m_model(model) {
  m_namesRenderer = new CAnimationTracksTextRenderer(this);
  AppendColumn(new wxDataViewColumn("Tracks", m_namesRenderer, 0, 100, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE));
  GetColumn(0)->SetWidth(100);
  SetIndent(0);
  m_eventsRenderer = new CAnimationTracksColumnRenderer(this);
  AppendColumn(new wxDataViewColumn("Events", m_eventsRenderer, 1, 300, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE));

  Bind(wxEVT_SIZE, &CAnimationTracksViewCtrl::OnSize, this);
  Bind(wxEVT_MOUSEWHEEL, &CAnimationTracksViewCtrl::OnMouse, this);
  // The rows are drawn by a child window, and mouse and key events do not travel from a child to
  // its parent, so the handlers are bound on that window itself.
  wxWindow* rows = GetMainWindow();
  for (const auto& type : RowsMouseEvents()) rows->Bind(type, &CAnimationTracksViewCtrl::OnMouse, this);
  rows->Bind(wxEVT_CHAR, &CAnimationTracksViewCtrl::OnChar, this);
  Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &CAnimationTracksViewCtrl::OnContextMenu, this, kId);
  Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &CAnimationTracksViewCtrl::OnActivate, this, kId);
  Bind(wxEVT_DATAVIEW_ITEM_START_EDITING, &CAnimationTracksViewCtrl::OnActivate, this, kId);
  Bind(wxEVT_DATAVIEW_ITEM_EDITING_STARTED, &CAnimationTracksViewCtrl::OnActivate, this, kId);
  Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CAnimationTracksViewCtrl::OnSelectionChanged, this, kId);
  // A menu id is its base plus the index of the type, and the handler subtracts the base again:
  // type 3 is sent as kAddTrackId + 3. The menu lists at most kMaxMenuTypes types so that its ids
  // stay inside the bound range.
  Bind(wxEVT_MENU, &CAnimationTracksViewCtrl::OnAddTrack, this, kAddTrackId, kAddTrackId + kMaxMenuTypes);
  Bind(wxEVT_MENU, &CAnimationTracksViewCtrl::OnAddSubTrack, this, kAddSubTrackId, kAddSubTrackId + kMaxMenuTypes);
  Bind(wxEVT_MENU, &CAnimationTracksViewCtrl::OnDeleteTrack, this, kDeleteTrackId);
  Bind(wxEVT_MENU, &CAnimationTracksViewCtrl::OnDeleteTrackEvents, this, kDeleteTrackEventsId);
  Bind(wxEVT_MENU, &CAnimationTracksViewCtrl::OnDeleteSelectedEvent, this, kDeleteSelectedEventId);
}

// The rows window is destroyed by the base class, after the members of this class are gone, so its
// handlers are taken off first.
CAnimationTracksViewCtrl::~CAnimationTracksViewCtrl() {
  wxWindow* rows = GetMainWindow();
  for (const auto& type : RowsMouseEvents()) rows->Unbind(type, &CAnimationTracksViewCtrl::OnMouse, this);
  rows->Unbind(wxEVT_CHAR, &CAnimationTracksViewCtrl::OnChar, this);
  // The list holds bare pointers to the records: its items go before the records are deleted.
  DeleteAllItems();
  ClearRowData();
  m_parentTypes.clear();
}

// Fills m_trackTypeNames and m_parentTypes in step, so that one index serves both and equals the
// type number used with the model. It appends to what is there, so it is meant to run once.
void CAnimationTracksViewCtrl::InitTrackTypes() {
  if (m_model == nullptr) return;
  for (const wxString& value : m_model->GetTrackTypes().GetValues()) {
    m_trackTypeNames.Add(value);
    m_parentTypes.push_back(false);
  }
  if (const CEnumDefinition* subTypes = m_model->GetSubTrackTypes()) {
    for (const wxString& value : subTypes->GetValues()) m_subTrackTypeNames.Add(value);
  }
}

// Needs the names from InitTrackTypes; before that, or for an unknown name, it marks nothing.
void CAnimationTracksViewCtrl::SetParentTrackType(const wxString& name) {
  for (size_t i = 0; i < m_trackTypeNames.size() && i < m_parentTypes.size(); ++i) {
    if (m_trackTypeNames[i] == name) m_parentTypes[i] = true;
  }
}

// Any int may be passed, including the -1 of an empty selection, which answers false.
bool CAnimationTracksViewCtrl::IsParentTrackType(int type) const {
  return type >= 0 && static_cast<size_t>(type) < m_parentTypes.size() && m_parentTypes[static_cast<size_t>(type)];
}

// The record is owned by m_rowData; the list and the callers only borrow the pointer, which is
// valid until ClearRowData.
TTrackData* CAnimationTracksViewCtrl::CreateRowData(const wxString& name) {
  TTrackData* data = new TTrackData(name);
  m_rowData.push_back(data);
  return data;
}

void CAnimationTracksViewCtrl::ClearRowData() {
  for (TTrackData* data : m_rowData) delete data;
  m_rowData.clear();
}

// One value per column in column order: the name for "Tracks", the record as void* for "Events".
// GetRowData relies on the second.
wxVector<wxVariant> CAnimationTracksViewCtrl::RowValues(const wxString& name) {
  wxVector<wxVariant> values;
  values.push_back(wxVariant(name));
  values.push_back(wxVariant(static_cast<void*>(CreateRowData(name))));
  return values;
}

void CAnimationTracksViewCtrl::AppendRow(const wxString& name) { AppendItem(RowValues(name)); }

void CAnimationTracksViewCtrl::InsertRowAt(int position, const wxString& name) {
  // A position past the end appends: with 5 rows, position 9 becomes 5.
  InsertItem(static_cast<unsigned>(std::clamp(position, 0, GetItemCount())), RowValues(name));
}

// Lays out the header as row 0, then the tracks type by type, each parent track followed at once
// by its sub-tracks. Row r of the model is therefore row r + 1 of the list, which the add and
// delete handlers count on.
void CAnimationTracksViewCtrl::Rebuild() {
  DeleteAllItems();
  ClearRowData();
  AppendRow("Timeline");
  if (m_model != nullptr) {
    for (int i = 0; i < static_cast<int>(m_trackTypeNames.size()); ++i) {
      // Sub-tracks are left out of this count because the inner loops append them under their
      // parent.
      const int count = m_model->GetTrackCount(i, false);
      for (int j = 0; j < count; ++j) {
        wxString name;
        m_model->GetTrackName(j, i, name);
        AppendRow(name);
        if (!IsParentTrackType(i)) continue;
        for (int k = 0; k < static_cast<int>(m_subTrackTypeNames.size()); ++k) {
          // The sub-track list is found through the owners of its first
          // element's events: a list without that chain cannot be shown.
          const CArrayProperty* events = m_model->GetTrackEvents(0, i, j, k);
          // Climbs from the events of sub-track 0 to the element that holds them, then to the
          // array that holds the element. An empty list has no sub-track 0, so it ends in the skip
          // below and adds no rows.
          const CPropertiesContainer* first = events != nullptr ? events->GetOwner() : nullptr;
          CBaseProperty* owner = first != nullptr ? first->GetOwner() : nullptr;
          const CArrayProperty* list = owner != nullptr ? owner->AsArrayProperty() : nullptr;
          if (list == nullptr) continue;
          for (int l = 0; l < list->GetElementCount(); ++l) {
            wxString subName;
            m_model->GetSubTrackName(l, subName, list);
            AppendRow(subName);
          }
        }
      }
    }
  }
  m_eventsRenderer->FitZoom();
  UpdateLayout();
}

// The control and the events renderer each keep their own pointer to the model, so both must be
// cleared together.
void CAnimationTracksViewCtrl::ForgetModel() {
  m_model = nullptr;
  if (m_eventsRenderer != nullptr) m_eventsRenderer->ForgetModel();
}

// Fits the "Events" column to the width the renderer asks for, plus 10 pixels: a content width of
// 500 gives a column of 510. It runs after a rebuild, a resize and a wheel turn the renderer acted
// on.
void CAnimationTracksViewCtrl::UpdateLayout() {
  if (m_model != nullptr) m_model->SetUpdateDelay(kUpdateDelay);
  const int width = m_eventsRenderer->GetContentWidth();
  m_eventsRenderer->SetContentWidth(width);
  wxDataViewColumn* column = GetColumn(1);
  if (column != nullptr) {
    // The toolkit's list takes a column's new width at once.
    column->SetWidth(width + 10);
  }
  Refresh();
}

// Reads the record pointer back from the store's second column. The answer is null for an invalid
// item, a row out of range or a value that is not a pointer, and callers must test for it.
TTrackData* CAnimationTracksViewCtrl::GetRowData(const wxDataViewItem& item) const {
  if (!item.IsOk()) return nullptr;
  const int row = ItemToRow(item);
  if (row < 0 || row >= GetItemCount()) return nullptr;
  wxVariant value;
  GetStore()->GetValueByRow(value, static_cast<unsigned>(row), 1);
  if (value.GetType() != "void*") return nullptr;
  return static_cast<TTrackData*>(value.GetVoidPtr());
}

int CAnimationTracksViewCtrl::GetColumnZeroWidth() const {
  const wxDataViewColumn* column = GetColumnCount() > 0 ? GetColumn(0) : nullptr;
  return column != nullptr ? column->GetWidth() : 0;
}

int CAnimationTracksViewCtrl::GetHorizontalScrollPosition() const {
  return HasScrollbar(wxHORIZONTAL) ? GetScrollPos(wxHORIZONTAL) : 0;
}

// The range is the whole scrollable extent and the thumb the part in view, so the difference is
// the furthest scroll position: 1000 - 300 = 700.
int CAnimationTracksViewCtrl::GetHorizontalScrollSpan() const {
  if (!HasScrollbar(wxHORIZONTAL)) return 0;
  return GetScrollRange(wxHORIZONTAL) - GetScrollThumb(wxHORIZONTAL);
}

void CAnimationTracksViewCtrl::OnSize(wxSizeEvent& event) {
  UpdateLayout();
  // Skipping passes the event on to the list, which still has to arrange its own windows.
  event.Skip();
}

// Not skipping the event ends it here, so activation and the start of editing have no further
// effect in other handlers.
void CAnimationTracksViewCtrl::OnActivate(wxDataViewEvent& event) { (void)event; }

// Requires a model; both callers test for it. An item without a record clears the selection. For a
// name the model does not find, such as the header's, keepOnMiss decides: a selection change keeps
// the current track, while the context menu clears it.
void CAnimationTracksViewCtrl::SelectRowTrack(const wxDataViewItem& item, bool keepOnMiss) {
  const TTrackData* data = GetRowData(item);
  if (data != nullptr)
    m_model->SelectTrackByName(data->name, keepOnMiss);
  else
    m_model->SetSelectedTrack(-1, -1, -1, -1);
}

void CAnimationTracksViewCtrl::OnSelectionChanged(wxDataViewEvent& event) {
  if (m_model != nullptr) SelectRowTrack(event.GetItem(), true);
  event.Skip();
}

// Reads the model's selection, so the row must be selected beforehand. The caller owns the
// returned menu; the submenu belongs to it once appended.
wxMenu* CAnimationTracksViewCtrl::BuildContextMenu() {
  const int type = m_model->GetSelectedTrackType();
  const int subType = m_model->GetSelectedSubTrackType();
  const bool parentType = type >= 0 && IsParentTrackType(type);
  wxMenu* menu = new wxMenu;
  wxMenu* submenu = new wxMenu;
  // With a parent track or one of its sub-tracks selected, the menu offers sub-tracks instead of
  // tracks.
  if (parentType) {
    const int count = std::min(static_cast<int>(m_subTrackTypeNames.size()), kMaxMenuTypes);
    for (int i = 0; i < count; ++i) submenu->Append(kAddSubTrackId + i, m_subTrackTypeNames[static_cast<size_t>(i)]);
    menu->AppendSubMenu(submenu, "&Add subtrack");
  } else {
    const int count = std::min(static_cast<int>(m_trackTypeNames.size()), kMaxMenuTypes);
    for (int i = 0; i < count; ++i) {
      // Skipping a type does not shift the ids: with type 1 a parent type, types 0 and 2 get
      // kAddTrackId and kAddTrackId + 2.
      if (IsParentTrackType(i)) continue;
      submenu->Append(kAddTrackId + i, m_trackTypeNames[static_cast<size_t>(i)]);
      if (!m_model->CanAddTrack(i)) submenu->Enable(kAddTrackId + i, false);
    }
    menu->AppendSubMenu(submenu, "&Add track");
  }
  menu->AppendSeparator();
  menu->Append(kDeleteTrackId, "&Delete track");
  menu->Append(kDeleteTrackEventsId, "Delete all track &events");
  menu->Append(kDeleteSelectedEventId, "Delete &selected event");
  // Nothing can be deleted without a selected row or on a parent track itself; a sub-track, whose
  // subType is 0 or more, keeps all three entries enabled.
  if (m_model->GetSelectedTrackRow() < 0 || (subType < 0 && parentType)) {
    for (int id : {kDeleteTrackId, kDeleteTrackEventsId, kDeleteSelectedEventId}) menu->Enable(id, false);
  }
  return menu;
}

void CAnimationTracksViewCtrl::OnContextMenu(wxDataViewEvent& event) {
  // The "Events" column edits events with the right button. The toolkit's
  // list gives the event no value: the column under the pointer tells.
  if (event.GetValue().GetType() == "void*" || m_model == nullptr) return;
  wxDataViewItem item;
  wxDataViewColumn* column = nullptr;
  HitTest(ScreenToClient(wxGetMousePosition()), item, column);
  if (column != nullptr && column->GetModelColumn() == 1) {
    // The toolkit's list keeps the right press to itself and reports only
    // this: it is the press that makes an event.
    PressAtPointer(wxEVT_RIGHT_DOWN);
    return;
  }
  SelectRowTrack(event.GetItem(), false);
  wxMenu* menu = BuildContextMenu();
  // PopupMenu returns only when the menu has been dismissed, so the menu can be deleted right
  // after it.
  PopupMenu(menu);
  delete menu;
}

void CAnimationTracksViewCtrl::OnAddTrack(wxCommandEvent& event) {
  wxString name;
  const int row = m_model->AddTrack(event.GetId() - kAddTrackId, name);
  if (row < 0) return;
  // The model counts rows without the header: a new track at its row 3 goes to list row 4.
  InsertRowAt(row + 1, name);
  Refresh();
}

void CAnimationTracksViewCtrl::OnAddSubTrack(wxCommandEvent& event) {
  wxString name;
  // The parent answers -1 when none is selected; it is raised to 0 so that a valid index is
  // passed.
  const int row = m_model->AddSubTrack(m_model->GetSelectedTrackType(), std::max(m_model->GetSelectedParentTrack(), 0),
                                       event.GetId() - kAddSubTrackId, name);
  if (row < 0) return;
  InsertRowAt(row + 1, name);
  Refresh();
}

void CAnimationTracksViewCtrl::OnDeleteTrack(wxCommandEvent& event) {
  (void)event;
  // A parent with no sub-track type is a parent track, which the model must never be asked to
  // delete.
  if (m_model->GetSelectedParentTrack() >= 0 && m_model->GetSelectedSubTrackType() < 0) return;
  // Taken before the deletion, while the selection still designates the track. No selection gives
  // -1 + 1 = 0, the header row, which the next test protects.
  const int row = m_model->GetSelectedTrackRow() + 1;
  if (row < 1) return;
  m_model->DeleteSelectedTrack();
  UnselectAll();
  // Only the list row goes; its record stays in m_rowData until the next ClearRowData.
  if (row < GetItemCount()) DeleteItem(static_cast<unsigned>(row));
  Refresh();
}

void CAnimationTracksViewCtrl::OnDeleteTrackEvents(wxCommandEvent& event) {
  (void)event;
  if (m_model->GetSelectedTrackRow() < 0) return;
  m_model->DeleteSelectedTrackEvents();
  Refresh();
}

void CAnimationTracksViewCtrl::OnDeleteSelectedEvent(wxCommandEvent& event) {
  (void)event;
  if (m_model->GetSelectedTrackRow() < 0) return;
  m_model->DeleteSelectedEvent();
  Refresh();
}

void CAnimationTracksViewCtrl::OnChar(wxKeyEvent& event) {
  // Every key of the rows area ends here: none but Delete acts.
  const int key = event.GetKeyCode();
  // Keys can still arrive after ForgetModel, hence the test of the model before its selection is
  // read.
  if ((key == kKeyDelete || key == kKeyNumpadDelete) && m_model != nullptr && m_model->GetSelectedTrackRow() >= 0) {
    m_model->DeleteSelectedEvent();
    Refresh();
  }
}

// Stands in for a press that the toolkit did not deliver: it is built at the pointer's current
// position, in the same client coordinates that OnMouse passes on, with the button flag matching
// the event type.
void CAnimationTracksViewCtrl::PressAtPointer(wxEventType type) {
  wxMouseEvent press(type);
  press.SetPosition(ScreenToClient(wxGetMousePosition()));
  press.m_leftDown = type == wxEVT_LEFT_DOWN;
  press.m_rightDown = type == wxEVT_RIGHT_DOWN;
  press.SetEventObject(this);
  if (m_eventsRenderer->OnMouseEvent(press)) Refresh();
}

void CAnimationTracksViewCtrl::OnMouse(wxMouseEvent& event) {
  if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
    // The layout is redone only when the renderer reports that it used the wheel; the event is
    // skipped in either case.
    if (m_eventsRenderer->OnWheel(event)) UpdateLayout();
    event.Skip();
    return;
  }
  // The toolkit reports the rows area's mouse events relative to the rows
  // themselves, below the column headers; hit tests and the cell x work in
  // the control's client coordinates. The offset between the two is taken
  // where the pointer rests: at a button event, or at the first event.
  if (!m_rowsOffsetKnown || event.ButtonDown() || event.ButtonUp()) {
    // With the pointer at (150, 80) in the control and the event at (150, 55), the offset is (0,
    // 25); a later motion at (160, 60) is then passed on as (160, 85).
    m_rowsOffset = ScreenToClient(wxGetMousePosition()) - event.GetPosition();
    m_rowsOffsetKnown = true;
  }
  // The position is changed in a copy, because the skipped original goes on to the toolkit, which
  // expects its own coordinates.
  wxMouseEvent client(event);
  client.SetPosition(event.GetPosition() + m_rowsOffset);
  if (m_eventsRenderer->OnMouseEvent(client)) Refresh();
  event.Skip();
}
