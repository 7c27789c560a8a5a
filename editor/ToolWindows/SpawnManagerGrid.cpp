// The spawn manager's grid: header rows, spawn column groups, wave
// rows and the wave commands (move, cut, copy, paste).
#include "ToolWindows/SpawnManagerGrid.h"

#include <wx/menu.h>
#include <wx/settings.h>

#include <climits>

#include "Components/BaseProperty.h"
#include "WxEx/EzGrid.h"

namespace {

// Every wave lives as text in the cells of a wxGrid. Rows 0 and 1 are headers and wave w is row w
// + 2; spawn k owns columns 4k to 4k + 3 (template, delay, waypoint, separator), and the two
// columns after the last spawn hold the enemies group and the count. The spawn and wave counts
// turn indexes into cells, so they have to change together with the columns and rows. The wave
// commands start from the grid cursor's row and move waves about as CSPM_WaveData texts, whose
// entry k belongs to spawn k.
const wxString kNone = "[none]";
const wxString kZero = "0";

wxArrayString WithNone(const wxArrayString& names) {
  wxArrayString list;
  list.Add(kNone);
  for (const wxString& name : names) list.Add(name);
  return list;
}

}  // namespace

// Emptiness is a flag of its own, not the lack of entries: a wave copied from a grid without spawn
// columns has no entries and still counts as filled.
void CSPM_WaveData::Clear() {
  m_spawns.clear();
  m_enemiesGroup.clear();
  m_enemiesLessThan.clear();
  m_empty = true;
}

// Later entries move down by one, just as the grid's columns do, so entry k goes on meaning spawn
// k. An index past the end is ignored.
void CSPM_WaveData::RemoveEnemySpawn(size_t i) {
  if (i < m_spawns.size()) m_spawns.erase(m_spawns.begin() + static_cast<std::ptrdiff_t>(i));
}

// The grid starts with the two header rows and the two trailing columns only. Spawn columns are
// later inserted to the left of these two, which pushes them to the right with their headers and
// widths.
CSPM_WaveGrid::CSPM_WaveGrid(wxWindow* parent, const wxArrayString& templates, const wxArrayString& waypoints,
                             const wxArrayString& groups)
    : m_templates(WithNone(templates)),
      m_waypoints(WithNone(waypoints)),
      m_groups(WithNone(groups)),
      m_headerFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Courier 10 Pitch") {
  m_grid = new EzGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_SIMPLE);
  m_grid->CreateGrid(2, 2, wxGrid::wxGridSelectCells);
  m_grid->SetDefaultRowSize(22);
  m_grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
  m_grid->SetDefaultCellOverflow(false);
  m_grid->SetColMinimalAcceptableWidth(10);
  m_grid->SetCellSize(0, 0, 1, 2);
  SetHeaderCell(0, 0, "Extra");
  SetHeaderCell(1, 0, "EnemiesGroup");
  SetHeaderCell(1, 1, "Enemies < than");
  m_grid->SetColSize(0, 140);
  m_grid->SetColSize(1, 100);
  m_grid->SetColLabelSize(0);
  m_grid->SetRowLabelSize(35);
  m_grid->SetRowLabelValue(0, "");
  m_grid->SetRowLabelValue(1, "");

  // The wave cells of one kind share one attribute (and so one renderer and
  // one editor): a big grid is filled several times faster than with an
  // attribute a cell. No wave cell's attribute is changed afterwards.
  const auto choiceAttr = [](const wxArrayString& choices) {
    // The smart pointer takes over the reference that a new attribute is born with, and the
    // attribute in turn owns its renderer and editor. The false forbids free text, so a user can
    // pick only names from the list.
    wxGridCellAttrPtr attr(new wxGridCellAttr);
    attr->SetRenderer(new ezgrid::wxGridCellChoiceRenderer);
    attr->SetEditor(new wxGridCellChoiceEditor(choices, false));
    return attr;
  };
  m_templateAttr = choiceAttr(m_templates);
  m_waypointAttr = choiceAttr(m_waypoints);
  m_groupAttr = choiceAttr(m_groups);
  m_numberAttr = new wxGridCellAttr;
  m_numberAttr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
  m_separatorAttr = new wxGridCellAttr;
  m_separatorAttr->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  m_separatorAttr->SetReadOnly();
}

// "12_Enemy" has its "_" at index 2, so the loop reads two digits: n is 1, then 12. "[none]" has
// no "_" and gives -1, which is how an unset choice turns into "no object".
int CSPM_WaveGrid::GetIdFromText(const wxString& text) {
  if (text.empty()) return -1;
  const int p = text.Find('_');
  if (p == wxNOT_FOUND || p == 0) return -1;
  long long n = 0;
  for (int i = 0; i < p && text[static_cast<size_t>(i)] >= '0' && text[static_cast<size_t>(i)] <= '9'; ++i) {
    n = n * 10 + (text[static_cast<size_t>(i)].GetValue() - '0');
    if (n > INT_MAX) return -1;  // no object has an id this large
  }
  // n is 0 both for "0_Root" and for text without a leading digit, such as "a_b"; the first
  // character tells them apart, giving 0 and -1.
  if (n == 0 && text[0] != '0') return -1;
  return static_cast<int>(n);
}

void CSPM_WaveGrid::SetHeaderCell(int row, int col, const wxString& text) {
  m_grid->SetCellValue(row, col, text);
  m_grid->SetCellBackgroundColour(row, col, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_grid->SetCellFont(row, col, m_headerFont);
  m_grid->SetReadOnly(row, col);
  m_grid->SetCellAlignment(row, col, wxALIGN_CENTRE, wxALIGN_CENTRE);
}

void CSPM_WaveGrid::SetShadowCell(int row, int col) {
  m_grid->SetCellBackgroundColour(row, col, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  m_grid->SetReadOnly(row, col);
}

// SetAttr takes over one reference of the attribute, so one is added for the grid first. Without
// it the grid would release the reference held by the member, and the shared attribute would die
// while other cells still use it.
void CSPM_WaveGrid::SetWaveCell(int row, int col, const wxGridCellAttrPtr& attr, const wxString& text) {
  attr->IncRef();
  m_grid->SetAttr(row, col, attr.get());
  m_grid->SetCellValue(row, col, text);
}

// The new group goes directly before the two trailing columns. With two spawns c is 8: the new
// spawn gets columns 8 to 11, and the group and count columns move from 8 and 9 to 12 and 13.
void CSPM_WaveGrid::AddSpawnColumns(const wxString& spawnName) {
  const int c = 4 * m_spawnCount;
  ++m_spawnCount;
  m_grid->InsertCols(c, 4);
  m_grid->SetCellSize(0, c, 1, 3);
  SetHeaderCell(0, c, spawnName);
  const std::pair<const char*, int> kHeaders[] = {{"Template", 110}, {"Delay", 60}, {"Run Waypoint", 100}};
  for (int i = 0; i < 3; ++i) {
    SetHeaderCell(1, c + i, kHeaders[i].first);
    m_grid->SetColSize(c + i, kHeaders[i].second);
  }
  SetShadowCell(0, c + 3);
  SetShadowCell(1, c + 3);
  // Waves that already exist get default cells for the new spawn.
  for (int w = 0; w < m_waveCount; ++w) {
    const int r = w + 2;
    SetWaveCell(r, c, m_templateAttr, kNone);
    SetWaveCell(r, c + 1, m_numberAttr, kZero);
    SetWaveCell(r, c + 2, m_waypointAttr, kNone);
    SetWaveCell(r, c + 3, m_separatorAttr, wxString());
  }
  m_grid->SetColSize(c + 3, 10);
  // A filled clipboard gains a default entry too, so a later paste still matches its entries to
  // the columns by index.
  if (!m_clipboard.IsEmpty()) m_clipboard.AddEnemySpawn(CSPM_EnemySpawnData(kNone, "0", kNone));
}

// The clipboard loses the same entry as the grid; otherwise a paste would put the texts of later
// spawns one group too far right.
void CSPM_WaveGrid::RemoveSpawnColumns(int spawn) {
  if (spawn < 0 || spawn >= m_spawnCount) return;
  m_grid->DeleteCols(4 * spawn, 4);
  --m_spawnCount;
  if (!m_clipboard.IsEmpty()) m_clipboard.RemoveEnemySpawn(static_cast<size_t>(spawn));
}

// Without data the wave gets defaults: "[none]", delay "0" and count "1". An index at or past the
// end appends, and r is then read back from the grid, as it may differ from the requested row.
void CSPM_WaveGrid::InsertWave(int wave, const CSPM_WaveData* data) {
  int r = wave + 2;
  if (r < m_grid->GetNumberRows()) {
    m_grid->InsertRows(r, 1);
  } else {
    m_grid->AppendRows(1);
    r = m_grid->GetNumberRows() - 1;
  }
  // Labels count waves from 1 and leave out the two header rows: row 2 shows "1".
  m_grid->SetRowLabelValue(r, DecimalText(r - 1));
  for (int k = 0; k < m_spawnCount; ++k) {
    const CSPM_EnemySpawnData* entry = nullptr;
    // Data with fewer entries than there are spawn columns is padded with defaults; surplus
    // entries are ignored.
    if (data && static_cast<size_t>(k) < data->GetEnemySpawns().size()) entry = &data->GetEnemySpawns()[k];
    const int c = 4 * k;
    SetWaveCell(r, c, m_templateAttr, entry ? entry->m_template : kNone);
    SetWaveCell(r, c + 1, m_numberAttr, entry ? entry->m_delay : kZero);
    SetWaveCell(r, c + 2, m_waypointAttr, entry ? entry->m_runWaypoint : kNone);
    SetWaveCell(r, c + 3, m_separatorAttr, wxString());
  }
  const int groupCol = 4 * m_spawnCount;
  SetWaveCell(r, groupCol, m_groupAttr, data ? data->GetEnemiesGroup() : kNone);
  SetWaveCell(r, groupCol + 1, m_numberAttr, data ? data->GetEnemiesLessThan() : wxString("1"));
  ++m_waveCount;
}

void CSPM_WaveGrid::DeleteWave(int wave) {
  if (wave < 0 || wave >= m_waveCount) return;
  m_grid->DeleteRows(wave + 2, 1);
  --m_waveCount;
}

// An index out of range leaves data as it was. Otherwise the old content is dropped first, since
// entries are appended, and the separator column is not copied.
void CSPM_WaveGrid::CopyWave(int wave, CSPM_WaveData& data) const {
  if (wave < 0 || wave >= m_waveCount) return;
  data.Clear();
  const int r = wave + 2;
  for (int k = 0; k < m_spawnCount; ++k)
    data.AddEnemySpawn(CSPM_EnemySpawnData(m_grid->GetCellValue(r, 4 * k), m_grid->GetCellValue(r, 4 * k + 1),
                                           m_grid->GetCellValue(r, 4 * k + 2)));
  data.SetEnemiesGroup(m_grid->GetCellValue(r, 4 * m_spawnCount));
  data.SetEnemiesLessThan(m_grid->GetCellValue(r, 4 * m_spawnCount + 1));
  data.SetFilled();
}

// The cursor has to move along with the selection, because the wave commands read the cursor's row
// and not the selected rows.
void CSPM_WaveGrid::SelectWaveRow(int row) {
  m_grid->SetGridCursor(row, 0);
  m_grid->SelectRow(row);
}

void CSPM_WaveGrid::RemoveSelectedWave() {
  int r = m_grid->GetGridCursorRow();
  if (r < 2) return;
  DeleteWave(r - 2);
  // The cursor stays on the row, now held by the next wave, or goes to the new last wave. After
  // the only wave is removed r becomes 1, a header row, where the wave commands do nothing.
  if (r > m_grid->GetNumberRows() - 1) r = m_grid->GetNumberRows() - 1;
  SelectWaveRow(r);
}

// A move is copy, insert, delete. From row 4 (wave 2) the copy goes in as wave 1, which pushes the
// original to wave 3, that is r - 1, and this one is deleted. The separate buffer leaves the
// user's clipboard alone.
void CSPM_WaveGrid::MoveWaveUp() {
  const int r = m_grid->GetGridCursorRow();
  if (r < 3) return;
  CopyWave(r - 2, m_moveBuffer);
  InsertWave(r - 3, &m_moveBuffer);
  DeleteWave(r - 1);
  SelectWaveRow(r - 1);
}

void CSPM_WaveGrid::MoveWaveDown() {
  const int r = m_grid->GetGridCursorRow();
  if (r < 2 || r - 2 >= m_waveCount - 1) return;
  CopyWave(r - 2, m_moveBuffer);
  // For row 3 (wave 1) the copy goes in as wave 3, behind the following wave 2. The original lies
  // above it and keeps its index, so wave 1 is deleted and the copy ends up in row 4.
  InsertWave(r, &m_moveBuffer);
  DeleteWave(r - 2);
  SelectWaveRow(r + 1);
}

void CSPM_WaveGrid::CutWave() {
  const int r = m_grid->GetGridCursorRow();
  if (r < 2) return;
  m_cut = true;
  CopyWave(r - 2, m_clipboard);
  DeleteWave(r - 2);
  // With the cursor on a header row, a repeated command does nothing until a wave is chosen again.
  m_grid->SetGridCursor(0, 0);
}

void CSPM_WaveGrid::CopySelectedWave() {
  const int r = m_grid->GetGridCursorRow();
  if (r < 2) return;
  m_cut = false;
  CopyWave(r - 2, m_clipboard);
}

void CSPM_WaveGrid::PasteWave(bool below) {
  int r = m_grid->GetGridCursorRow();
  // The menu offers no paste while the clipboard is empty.
  if (m_clipboard.IsEmpty() || r < 2) return;
  if (below) ++r;
  InsertWave(r - 2, &m_clipboard);
  SelectWaveRow(r);
  // A cut wave can be pasted once, a copied one any number of times.
  if (m_cut) m_clipboard.Clear();
}

// A spawn's id is kept nowhere but in its header text, so the header must keep the object's full
// editor name.
int CSPM_WaveGrid::GetSpawnId(int spawn) const {
  if (spawn < 0 || spawn >= m_spawnCount) return -1;
  return GetIdFromText(m_grid->GetCellValue(0, 4 * spawn));
}

int CSPM_WaveGrid::FindSpawnColumn(int id) const {
  for (int k = 0; k < m_spawnCount; ++k)
    if (GetSpawnId(k) == id) return k;
  return -1;
}

wxMenu* CSPM_WaveGrid::CreateWaveMenu() const {
  auto* menu = new wxMenu;
  menu->Append(kDeleteWaveId, "Delete Wave");
  menu->AppendSeparator();
  menu->Append(kCutWaveId, "Cut Wave");
  menu->Append(kCopyWaveId, "Copy Wave");
  menu->AppendSeparator();
  menu->Append(kPasteAboveId, "Paste Wave Above");
  menu->Append(kPasteBelowId, "Paste Wave Below");
  menu->Enable(kPasteAboveId, !m_clipboard.IsEmpty());
  menu->Enable(kPasteBelowId, !m_clipboard.IsEmpty());
  return menu;
}

void CSPM_WaveGrid::RefreshSpawns(const std::function<bool(int id)>& exists,
                                  const std::vector<SSPM_SpawnChild>& children) {
  // After a removal the next group slides into index i, so i advances only when a column is kept.
  for (int i = 0; i < m_spawnCount;) {
    if (exists(GetSpawnId(i)))
      ++i;
    else
      RemoveSpawnColumns(i);
  }
  // The search also sees columns added earlier in this loop, so a child listed twice gets one
  // column.
  for (const SSPM_SpawnChild& child : children)
    if (FindSpawnColumn(child.id) < 0 && !child.enemiesGroup) AddSpawnColumns(child.name);
}

int CSPM_WaveGrid::GetNumberFromText(const wxString& text) {
  // ToCLong must consume the whole text: " 5 " gives 5 and "5x" gives 0. The range test matters
  // where long is wider than int.
  long value = 0;
  if (!text.Strip(wxString::both).ToCLong(&value) || value < INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

void CSPM_WaveGrid::SetLoadedCell(int wave, int spawn, int field, const wxString& text) {
  // A spawn equal to the spawn count is let through on purpose: it addresses the two trailing
  // columns.
  if (wave < 0 || wave >= m_waveCount || spawn < 0 || spawn > m_spawnCount) return;
  m_grid->SetCellValue(wave + 2, 4 * spawn + field, text);
}

// The check here is stricter than the one in SetLoadedCell. Without it, a spawn equal to the spawn
// count would overwrite the group cell.
void CSPM_WaveGrid::SetTemplateCell(int wave, int spawn, const wxString& text) {
  if (spawn < m_spawnCount) SetLoadedCell(wave, spawn, 0, text);
}

void CSPM_WaveGrid::SetDelayCell(int wave, int spawn, int delay) {
  if (spawn < m_spawnCount) SetLoadedCell(wave, spawn, 1, DecimalText(delay));
}

void CSPM_WaveGrid::SetRunWaypointCell(int wave, int spawn, const wxString& text) {
  if (spawn < m_spawnCount) SetLoadedCell(wave, spawn, 2, text);
}

void CSPM_WaveGrid::SetGroupCell(int wave, const wxString& text) { SetLoadedCell(wave, m_spawnCount, 0, text); }

void CSPM_WaveGrid::SetLessThanCell(int wave, int count) {
  SetLoadedCell(wave, m_spawnCount, 1, DecimalText(count));
}

// The readers do not check their indexes; callers must stay within the wave and spawn counts.
wxString CSPM_WaveGrid::GetTemplateCell(int wave, int spawn) const {
  return m_grid->GetCellValue(wave + 2, 4 * spawn);
}

int CSPM_WaveGrid::GetDelay(int wave, int spawn) const {
  return GetNumberFromText(m_grid->GetCellValue(wave + 2, 4 * spawn + 1));
}

int CSPM_WaveGrid::GetRunWaypointId(int wave, int spawn) const {
  return GetIdFromText(m_grid->GetCellValue(wave + 2, 4 * spawn + 2));
}

int CSPM_WaveGrid::GetGroupId(int wave) const { return GetIdFromText(m_grid->GetCellValue(wave + 2, 4 * m_spawnCount)); }

int CSPM_WaveGrid::GetLessThan(int wave) const {
  return GetNumberFromText(m_grid->GetCellValue(wave + 2, 4 * m_spawnCount + 1));
}
