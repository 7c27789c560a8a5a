// The sound browser's dialog form: its controls, their layout and connections.
#include "Forms/SoundsWindowForm.h"

#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "Utils/BitmapResources.h"

namespace {

// A sheet of the notebook: five empty rows and columns with centred labels
// and left-top cells.
wxGrid* SoundsWindowFormSheet(wxWindow* parent, bool editable) {
  // The parent window owns the grid and destroys it, so the pointer handed back must not be
  // deleted.
  auto* grid = new wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  grid->CreateGrid(5, 5);
  grid->EnableEditing(editable);
  grid->EnableGridLines(true);
  grid->EnableDragGridSize(false);
  grid->SetMargins(0, 0);
  // Only the sheet that cannot be edited lets its columns be dragged into another order. Moving a
  // column changes where it is shown and not its index, so code that goes by what the user sees
  // has to convert between index and position.
  grid->EnableDragColMove(!editable);
  grid->EnableDragColSize(true);
  grid->SetColLabelSize(30);
  grid->SetColLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
  grid->EnableDragRowSize(true);
  grid->SetRowLabelSize(80);
  grid->SetRowLabelAlignment(wxALIGN_CENTER, wxALIGN_CENTER);
  grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_TOP);
  return grid;
}

// The resource name picks the picture and wxBU_AUTODRAW leaves the button's frame to wx. The new
// button belongs to its parent.
wxBitmapButton* SoundsWindowFormButton(wxWindow* parent, const char* resource) {
  return new wxBitmapButton(parent, wxID_ANY, GetBitmapResource(resource), wxDefaultPosition, wxDefaultSize,
                            wxBU_AUTODRAW);
}

// A static text takes a single ampersand as the mark of a shortcut letter, so it is doubled here:
// "Select && Close" is shown as "Select & Close".
const char kSoundsWindowFormHelp[] =
    "Double Left Click Row - Select && Close\nDouble Right Click Row - Play\nESC (on grid) - Close\n"
    "Other keys (on grid) - filter\n\nThe search box supports regular expressions.\n\nThe group and bank "
    "filters apply to both the Sounds and the Events sheets.\n\nHit the refresh button to reload the "
    "soundpack (if it changes while the editor is running).";

}  // namespace

// Controls are created from left to right and top to bottom, and the events are connected last, so
// nothing sent while the form is being built reaches a handler. The handlers are connected as
// pointers to virtual members, so an override in a derived class is called without a connection of
// its own.
CSoundsWindowForm::CSoundsWindowForm(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetSizeHints(wxDefaultSize, wxDefaultSize);

  auto* sizerTop = new wxBoxSizer(wxVERTICAL);

  auto* sizerTools = new wxBoxSizer(wxHORIZONTAL);
  m_searchCtrl = new wxSearchCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
  // Filtering follows the text as it changes, so only the cancel button is shown; its click
  // arrives in OnSearchCancel.
  m_searchCtrl->ShowSearchButton(false);
  m_searchCtrl->ShowCancelButton(true);
  FormAdd(sizerTools, m_searchCtrl, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_staticTextGroup = FormStaticText(this, "Group Filter");
  FormAdd(sizerTools, m_staticTextGroup, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // Both filter choices start without entries and this form adds none.
  m_choiceGroup = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  FormAdd(sizerTools, m_choiceGroup, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_staticTextBank = FormStaticText(this, "Bank filter");
  FormAdd(sizerTools, m_staticTextBank, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_choiceBank = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
  FormAdd(sizerTools, m_choiceBank, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_bpButtonPlay = SoundsWindowFormButton(this, "sound_play");
  FormAdd(sizerTools, m_bpButtonPlay, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_bpButtonStop = SoundsWindowFormButton(this, "sound_stop");
  FormAdd(sizerTools, m_bpButtonStop, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_bpButtonRefresh = SoundsWindowFormButton(this, "sound_refresh");
  FormAdd(sizerTools, m_bpButtonRefresh, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // The volume runs from 0 to 100 and starts in the middle, at 50, until something sets it.
  m_sliderVolume =
      new wxSlider(this, wxID_ANY, 50, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
  FormAdd(sizerTools, m_sliderVolume, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  FormAdd(sizerTop, sizerTools, 0, wxEXPAND, 5);

  m_notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_NB_DEFAULT_STYLE);
  // The pages are created as children of the notebook, not of the dialog, because the notebook
  // manages them as its own windows.
  m_gridSounds = SoundsWindowFormSheet(m_notebook, false);
  m_notebook->AddPage(m_gridSounds, "Sounds", false);
  m_gridEvents = SoundsWindowFormSheet(m_notebook, true);
  m_notebook->AddPage(m_gridEvents, "Events", false);
  m_staticTextHelp = FormStaticText(m_notebook, kSoundsWindowFormHelp);
  // The last argument selects the page, so the form opens on the help. The page handler is not
  // connected yet and does not hear of this selection.
  m_notebook->AddPage(m_staticTextHelp, "Help", true);
  FormAdd(sizerTop, m_notebook, 1, wxEXPAND | wxALL, 5);

  FormSetSizer(this, sizerTop, false, true);

  m_connections.Connect(m_searchCtrl, wxEVT_SEARCHCTRL_CANCEL_BTN,
                        wxCommandEventHandler(CSoundsWindowForm::OnSearchCancel), this);
  // wxEVT_TEXT comes with each change of the text, also when code calls SetValue; ChangeValue sets
  // the text without the event.
  m_connections.Connect(m_searchCtrl, wxEVT_TEXT, wxCommandEventHandler(CSoundsWindowForm::OnSearchText),
                        this);
  // One handler serves both choices, so an override has to read both of them or ask the event
  // which one sent it.
  for (wxChoice* filter : {m_choiceGroup, m_choiceBank})
    m_connections.Connect(filter, wxEVT_CHOICE, wxCommandEventHandler(CSoundsWindowForm::OnFilterChanged),
                          this);
  m_connections.Connect(m_bpButtonPlay, wxEVT_BUTTON, wxCommandEventHandler(CSoundsWindowForm::OnPlay), this);
  // wx sends update events again and again in idle time. The handlers for play, stop and volume
  // should therefore be quick and only bring the state of their control up to date.
  m_connections.Connect(m_bpButtonPlay, wxEVT_UPDATE_UI,
                        wxUpdateUIEventHandler(CSoundsWindowForm::OnPlayUpdateUI), this);
  m_connections.Connect(m_bpButtonStop, wxEVT_BUTTON, wxCommandEventHandler(CSoundsWindowForm::OnStop), this);
  m_connections.Connect(m_bpButtonStop, wxEVT_UPDATE_UI,
                        wxUpdateUIEventHandler(CSoundsWindowForm::OnStopUpdateUI), this);
  m_connections.Connect(m_bpButtonRefresh, wxEVT_BUTTON, wxCommandEventHandler(CSoundsWindowForm::OnRefresh),
                        this);
  // One drag of the thumb sends several of these types, tracking first and then release, so
  // OnVolumeScroll runs many times for one movement and must bear the same value twice.
  for (wxEventType scroll : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                             wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                             wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    m_connections.Connect(m_sliderVolume, scroll, wxScrollEventHandler(CSoundsWindowForm::OnVolumeScroll),
                          this);
  m_connections.Connect(m_sliderVolume, wxEVT_UPDATE_UI,
                        wxUpdateUIEventHandler(CSoundsWindowForm::OnVolumeUpdateUI), this);
  m_connections.Connect(m_notebook, wxEVT_AUINOTEBOOK_PAGE_CHANGED,
                        wxAuiNotebookEventHandler(CSoundsWindowForm::OnNotebookPage), this);
  // Both sheets share their handlers; the event's object tells which grid was used.
  for (wxGrid* sheet : {m_gridSounds, m_gridEvents}) {
    m_connections.Connect(sheet, wxEVT_GRID_CELL_LEFT_DCLICK,
                          wxGridEventHandler(CSoundsWindowForm::OnGridLeftDClick), this);
    m_connections.Connect(sheet, wxEVT_GRID_CELL_RIGHT_DCLICK,
                          wxGridEventHandler(CSoundsWindowForm::OnGridRightDClick), this);
    // A connected handler runs before the grid's own key handling. An override that does not call
    // Skip for a key keeps it from the grid, including the cursor keys.
    m_connections.Connect(sheet, wxEVT_KEY_DOWN, wxKeyEventHandler(CSoundsWindowForm::OnGridKeyDown), this);
  }
}

// Skip lets the search for a handler go on, so without an override the controls behave as they do
// by default.
void CSoundsWindowForm::OnNotebookPage(wxAuiNotebookEvent& event) { event.Skip(); }
void CSoundsWindowForm::OnGridLeftDClick(wxGridEvent& event) { event.Skip(); }
void CSoundsWindowForm::OnGridRightDClick(wxGridEvent& event) { event.Skip(); }
