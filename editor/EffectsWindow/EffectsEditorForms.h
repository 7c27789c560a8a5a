// The forms of the effects editor's window furniture: its menu bar, the
// project panel (the project tree with its tool bars), the about box and the
// time, export and scale panels. Each constructor builds the controls, lays
// the form out and connects the events the form reacts to to virtual
// handlers that only skip the event; the working classes derive from the
// forms and override the handlers.
#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "Forms/FormBase.h"

// Declares a two-layer user interface: the classes here own the look, and classes derived from
// them own the behaviour. A constructor creates the controls and ties their events to the virtual
// handlers, and an event then reaches the derived override through the virtual call. The pointers
// to the controls are protected so that the overrides can read and set them directly. The ids are
// shared with code that serves commands by number instead of overriding a handler. The control
// classes are only named here, since pointers to them need no full definition.
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxSlider;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;

// Identifiers of the effects editor's commands and controls.
enum EEffectsFormId {
  // The values run without gaps from 1001 to 1028 and must stay unique, as menu and tool commands
  // are told apart by number alone. They also keep clear of the range 4999 to 5999 that wxWidgets
  // reserves for its standard ids.
  kEffectsMenuNew = 1001,
  kEffectsMenuOpen = 1002,
  kEffectsMenuSave = 1003,
  kEffectsMenuSaveAs = 1004,
  kEffectsMenuImport = 1005,
  kEffectsMenuExport = 1006,
  kEffectsMenuConvertXml = 1007,
  kEffectsMenuConvertXmlUM = 1008,
  kEffectsMenuTimeControl = 1009,
  kEffectsMenuReloadTexture = 1010,
  kEffectsMenuSelectiveScale = 1011,
  kEffectsMenuExportSettings = 1012,
  kEffectsMenuAbout = 1013,
  kEffectsProjectPanelId = 1014,
  kEffectsToolBarFiltersId = 1015,
  // A tool's id between the ids of controls: it identifies a button drawn by the filter tool bar,
  // not a window, so FindWindow cannot find it.
  kEffectsToolAddFilter = 1016,
  kEffectsTreeCtrlId = 1017,
  kEffectsToolBarPlaybackId = 1018,
  kEffectsCheckBoxLoopId = 1019,
  kEffectsButtonRestartId = 1020,
  kEffectsButtonPauseId = 1021,
  kEffectsToolBarViewId = 1022,
  kEffectsCheckBoxGridId = 1023,
  kEffectsToolBarStatsId = 1024,
  kEffectsAboutDialogId = 1025,
  kEffectsTimePanelId = 1026,
  kEffectsSliderSpeedId = 1027,
  kEffectsTextSpeedId = 1028,
};

// Holds the editor's commands. An override that does not skip the event ends its handling there;
// one that skips lets a handler in the frame see it too.
class MenuBar : public wxMenuBar {
 public:
  explicit MenuBar(long style = 0);

 protected:
  // Skip marks the event as not handled, so wxWidgets keeps looking for another handler. An empty
  // body would swallow the command instead.
  virtual void OnNew(wxCommandEvent& event) { event.Skip(); }
  virtual void OnOpen(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSaveAs(wxCommandEvent& event) { event.Skip(); }
  virtual void OnImport(wxCommandEvent& event) { event.Skip(); }
  virtual void OnExport(wxCommandEvent& event) { event.Skip(); }
  virtual void OnConvertXml(wxCommandEvent& event) { event.Skip(); }
  virtual void OnConvertXmlUM(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTimeControl(wxCommandEvent& event) { event.Skip(); }
  virtual void OnReloadTexture(wxCommandEvent& event) { event.Skip(); }
  virtual void OnExportSettings(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAbout(wxCommandEvent& event) { event.Skip(); }

  // The bar deletes these menus once they are appended; the pointers are only for enabling or
  // changing items later and must not be deleted.
  wxMenu* m_menuFile;
  wxMenu* m_menuTools;
  wxMenu* m_menuSettings;
  wxMenu* m_menuHelp;

  // As a member it is destroyed before the wxWidgets base class, which is still a complete window
  // at that point. The same holds in every form below.
  CFormConnections m_connections;
};

// Shows the project as a tree and offers the playback and view switches around it. It keeps no
// project data: what an item stands for and what a switch does is decided in the overrides.
class ProjectPanel : public wxPanel {
 public:
  ProjectPanel(wxWindow* parent, wxWindowID id = kEffectsProjectPanelId,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
               long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnAddFilter(wxCommandEvent& event) { event.Skip(); }
  // The tree handlers take a wxTreeEvent, which names the item concerned. With multiple selection
  // that item need not be the only selected one.
  virtual void OnTreeBeginDrag(wxTreeEvent& event) { event.Skip(); }
  virtual void OnTreeEndDrag(wxTreeEvent& event) { event.Skip(); }
  virtual void OnTreeEndLabelEdit(wxTreeEvent& event) { event.Skip(); }
  virtual void OnTreeItemActivated(wxTreeEvent& event) { event.Skip(); }
  virtual void OnTreeItemMenu(wxTreeEvent& event) { event.Skip(); }
  virtual void OnTreeSelChanged(wxTreeEvent& event) { event.Skip(); }
  virtual void OnTreeStateImageClick(wxTreeEvent& event) { event.Skip(); }
  virtual void OnLoop(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRestart(wxCommandEvent& event) { event.Skip(); }
  virtual void OnPause(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGrid(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAxes(wxCommandEvent& event) { event.Skip(); }

  // All controls from here on are child windows or children of a tool bar, so wxWidgets deletes
  // them together with the panel.
  wxToolBar* m_toolBarFilters;
  wxTreeCtrl* m_treeCtrl;
  wxToolBar* m_toolBarPlayback;
  wxCheckBox* m_checkBoxLoop;
  wxButton* m_buttonRestart;
  wxButton* m_buttonPause;
  wxToolBar* m_toolBarView;
  wxCheckBox* m_checkBoxGrid;
  wxCheckBox* m_checkBoxAxes;
  wxToolBar* m_toolBarStats;
  wxStaticText* m_staticTextParticleCount;
  // The number itself; the member above it is only its caption. The same split applies to the
  // maximum below.
  wxStaticText* m_particleCount;
  wxStaticText* m_staticTextMaxParticleCount;
  wxStaticText* m_maxParticleCount;

  CFormConnections m_connections;
};

// A fixed text with one button. Both handlers only skip, so a derived class must at least override
// OnOk for the button to close the dialog.
class AboutDialog : public wxDialog {
 public:
  AboutDialog(wxWindow* parent, wxWindowID id = kEffectsAboutDialogId, const wxString& title = "About",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(453, 170),
              long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnOk(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextVersion;
  wxButton* m_buttonOk;

  CFormConnections m_connections;
};

// The controls for the speed and direction of time and for single steps. Step mode and the Step
// button are independent in the form: the button stays enabled whether the box is checked or not.
class TimePanel : public wxPanel {
 public:
  TimePanel(wxWindow* parent, wxWindowID id = kEffectsTimePanelId, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxSize(347, 220), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnReverseTime(wxCommandEvent& event) { event.Skip(); }
  // Takes a scroll event, unlike the other handlers here, because it comes from the slider.
  // GetPosition on the event gives the value, from 0 to 500.
  virtual void OnSpeedScroll(wxScrollEvent& event) { event.Skip(); }
  virtual void OnSpeedText(wxCommandEvent& event) { event.Skip(); }
  virtual void OnStepMode(wxCommandEvent& event) { event.Skip(); }
  virtual void OnStep(wxCommandEvent& event) { event.Skip(); }

  wxCheckBox* m_checkBoxReverseTime;
  wxStaticText* m_staticTextSpeed;
  wxSlider* m_sliderSpeed;
  wxTextCtrl* m_textCtrlSpeed;
  wxCheckBox* m_checkBoxStepMode;
  wxButton* m_buttonStep;

  CFormConnections m_connections;
};

// Two independent either-or choices, axes and units. Each button has its own handler, so an
// override knows the new choice without asking the control.
class ExportPanel : public wxPanel {
 public:
  ExportPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxSize(347, 91), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnAxesYUp(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAxesZUp(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUnitsCm(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUnitsMeters(wxCommandEvent& event) { event.Skip(); }

  // The first two buttons exclude each other, and so do the last two; a choice in one pair leaves
  // the other alone.
  wxRadioButton* m_radioYUp;
  wxRadioButton* m_radioZUp;
  wxRadioButton* m_radioCm;
  wxRadioButton* m_radioMeters;

  CFormConnections m_connections;
};

// The choices for a scaling run over an effect. All, None and Invert have handlers of their own,
// as the form does not change the boxes itself.
class ScalePanel : public wxPanel {
 public:
  ScalePanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxSize(283, 346), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
  virtual void OnAll(wxCommandEvent& event) { event.Skip(); }
  virtual void OnNone(wxCommandEvent& event) { event.Skip(); }
  virtual void OnInvert(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

  // A derived class that changes all boxes at once has to go through these nine members one by
  // one; there is no array of them.
  wxCheckBox* m_checkBoxEmitterPosition;
  wxCheckBox* m_checkBoxEmitterSize;
  wxCheckBox* m_checkBoxEmitterSpeed;
  wxCheckBox* m_checkBoxParticlesPerSecond;
  wxCheckBox* m_checkBoxParticleSize;
  wxCheckBox* m_checkBoxParticleLife;
  wxCheckBox* m_checkBoxAttractionPoint;
  wxCheckBox* m_checkBoxAttractionSpeed;
  wxCheckBox* m_checkBoxGravity;
  wxButton* m_buttonAll;
  wxButton* m_buttonNone;
  wxButton* m_buttonInvert;
  wxStaticText* m_staticTextMultiplier;
  // Free text without a validator, so the number must be parsed and checked before use.
  wxTextCtrl* m_textCtrlMultiplier;
  wxButton* m_buttonApply;
  wxButton* m_buttonCancel;

  CFormConnections m_connections;
};
