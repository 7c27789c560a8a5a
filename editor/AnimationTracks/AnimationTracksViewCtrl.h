// The timeline of the animation editors: a list with the names of a model's
// tracks and sub-tracks in the "Tracks" column and their events on a common
// time scale in the "Events" column, under a ruler row.
#pragma once

#include <wx/arrstr.h>
#include <wx/dataview.h>
#include <wx/vector.h>

#include "AnimationTracks/AnimationTracksColumnRenderer.h"

class CAnimationTracksModel;
class CAnimationTracksViewCtrl;

// The "Tracks" column: a parent-type track's name is drawn bold.
class CAnimationTracksTextRenderer : public wxDataViewCustomRenderer {
 public:
  explicit CAnimationTracksTextRenderer(CAnimationTracksViewCtrl* control);
  bool SetValue(const wxVariant& value) override;
  bool GetValue(wxVariant& value) const override;
  bool Render(wxRect cell, wxDC* dc, int state) override;
  wxSize GetSize() const override;

 private:
  CAnimationTracksViewCtrl* m_control;
  wxString m_text;
};

class CAnimationTracksViewCtrl : public wxDataViewListCtrl {
 public:
  static constexpr int kId = 6530;
  static constexpr int kAddTrackId = 6531;
  static constexpr int kAddSubTrackId = 6660;
  static constexpr int kDeleteTrackId = 6789;
  static constexpr int kDeleteTrackEventsId = 6790;
  static constexpr int kDeleteSelectedEventId = 6791;
  // Items per submenu: the ids of one never reach the next's.
  static constexpr int kMaxMenuTypes = 128;
  static constexpr int kKeyDelete = 127;
  static constexpr int kKeyNumpadDelete = 385;
  static constexpr int kUpdateDelay = 500;

  CAnimationTracksViewCtrl(CAnimationTracksModel* model, wxWindow* parent);
  ~CAnimationTracksViewCtrl() override;

  void InitTrackTypes();
  void SetParentTrackType(const wxString& name);
  void Rebuild();
  void UpdateLayout();
  bool IsParentTrackType(int type) const;

  CAnimationTracksModel* GetModel() const { return m_model; }
  // The model goes before the control (its editor closes while the window
  // waits for its delayed end): from now on the control and its events
  // column show and edit nothing.
  void ForgetModel();
  CAnimationTracksColumnRenderer* GetEventsRenderer() const { return m_eventsRenderer; }
  CAnimationTracksTextRenderer* GetNamesRenderer() const { return m_namesRenderer; }
  // Null when the item's column 1 holds no row data.
  TTrackData* GetRowData(const wxDataViewItem& item) const;
  // The context menu the "Tracks" column would show for the model's selection.
  wxMenu* BuildContextMenu();
  int GetColumnZeroWidth() const;
  int GetHorizontalScrollPosition() const;
  // Range minus thumb of the horizontal scroll bar.
  int GetHorizontalScrollSpan() const;

  void OnAddTrack(wxCommandEvent& event);
  void OnAddSubTrack(wxCommandEvent& event);
  void OnDeleteTrack(wxCommandEvent& event);
  void OnDeleteTrackEvents(wxCommandEvent& event);
  void OnDeleteSelectedEvent(wxCommandEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnMouse(wxMouseEvent& event);
  // A button press where the pointer is, for the presses the toolkit's list
  // reports only as a cell activation or a context menu.
  void PressAtPointer(wxEventType type);

 private:
  TTrackData* CreateRowData(const wxString& name);
  void ClearRowData();
  // The list store's values of a new row, its row data made.
  wxVector<wxVariant> RowValues(const wxString& name);
  void AppendRow(const wxString& name);
  void InsertRowAt(int position, const wxString& name);
  void SelectRowTrack(const wxDataViewItem& item, bool keepOnMiss);
  void OnSize(wxSizeEvent& event);
  void OnContextMenu(wxDataViewEvent& event);
  void OnActivate(wxDataViewEvent& event);
  void OnSelectionChanged(wxDataViewEvent& event);

  CAnimationTracksColumnRenderer* m_eventsRenderer;
  CAnimationTracksTextRenderer* m_namesRenderer;
  wxArrayString m_trackTypeNames;
  wxArrayString m_subTrackTypeNames;
  CAnimationTracksModel* m_model;
  wxVector<TTrackData*> m_rowData;
  wxVector<bool> m_parentTypes;
  // Client position of the rows area's origin.
  wxPoint m_rowsOffset{0, 0};
  bool m_rowsOffsetKnown = false;
};
