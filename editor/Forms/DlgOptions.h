// The form of the editor's Options dialog: a notebook of six scrolled pages
// of preferences above one OK button. The options window derives from it,
// fills the controls from the settings and applies each change.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

// Declares the controls, the overridable event handlers and the build steps of a wxDialog whose
// behaviour is left to a derived class. The default handlers either pass the event on or are only
// declared here. Controls and connection rows are shared protected state, so a derived window can
// read a field inside the handler that reports its change. Controls must exist before their events
// are connected, and the rows in m_connections are undone while the controls are still alive. The
// field groups and the build methods follow the same page order.
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxComboBox;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxNotebook;
class wxPanel;
class wxScrolledWindow;
class wxSlider;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;

// Meant to be derived from: a member pointer to a virtual handler dispatches at the time of the
// call, so a row connected with DlgOptions::OnGridSizeChanged still runs the override of a derived
// class.
class DlgOptions : public wxDialog {
 public:
  // During this constructor the derived part does not exist yet, so an event raised here reaches
  // the handlers of this class and not their overrides. A style passed by the caller replaces the
  // whole default: without wxRESIZE_BORDER in it the dialog loses its resizable border.
  DlgOptions(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Options",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(580, 824),
             long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxRAISED_BORDER);

 protected:
  // "General".
  virtual void OnShowTriggerWireframeChecked(wxCommandEvent& event) { event.Skip(); }
  // Skip() marks the event as not consumed, so the search for a handler goes on after this one. An
  // override that leaves it out ends the processing of the event there.
  virtual void OnShowCollisionsWireframeChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnBoundingBoxPivotChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRandomScaleChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRandomRotateChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSnapCollisionChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAutoLinkWaypointsChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowAllLinksChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowPathChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowLinksOverGeometryChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLinksLineWidthChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDisableMipmapsChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUsePvxChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnDisableFogChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCenterOnMainWindowChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCenterOnObjectTreeChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnBackupOnSaveChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAllowForceLoadChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAutosaveChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAutosaveIntervalChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnViewHiddenPropertiesChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnViewSelectionProjectionChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCollisionDisplaySelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGeometryDisplaySelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnNavmeshDisplaySelected(wxCommandEvent& event) { event.Skip(); }
  // "Camera/ View".
  virtual void OnAutocenterDistanceChanged(wxCommandEvent& event) { event.Skip(); }
  // The axes are reported one by one. An override that applies each at once, going from (0, 0, 0)
  // to (10, 5, 2), passes through (10, 0, 0) and (10, 5, 0).
  virtual void OnCameraXChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCameraYChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCameraZChanged(wxCommandEvent& event) { event.Skip(); }
  // Has no inline body because wxColourPickerEvent is only forward declared above, and calling
  // Skip() needs the complete class. The handlers that take wxFileDirPickerEvent are bodiless for
  // the same reason. An inline body would need the picker headers here.
  virtual void OnBackgroundColourChanged(wxColourPickerEvent& event);
  virtual void OnHideSmallObjectsChecked(wxCommandEvent& event) { event.Skip(); }
  // Every scroll event of the slider.
  virtual void OnSmallObjectsSizeScroll(wxScrollEvent& event) { event.Skip(); }
  // "GOL Camera/View".
  virtual void OnGolAutocenterDistanceChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGolCameraXChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGolCameraYChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGolCameraZChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGolBackgroundColourChanged(wxColourPickerEvent& event);
  // "Units and Grid".
  virtual void OnGridSizeChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUnitSubdivisionsChanged(wxCommandEvent& event) { event.Skip(); }
  // The number and its unit arrive through separate handlers. Between the two calls the new number
  // stands beside the old unit, so an override of either should read both controls.
  virtual void OnUnitSizeChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUnitSizeUnitSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnHideUnitSubdivisionsChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowFullGridChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSystemUnitsScaleChanged(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSystemUnitsSelected(wxCommandEvent& event) { event.Skip(); }
  // "Cindels Enviroment".
  virtual void OnMeshFileChanged(wxFileDirPickerEvent& event);
  // The click changes nothing by itself: emptying the picker and dropping the mesh are left to the
  // override.
  virtual void OnClearMeshClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAnimFileChanged(wxFileDirPickerEvent& event);
  virtual void OnClearAnimClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAnimationSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLoopAnimChecked(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLinkNodeSelected(wxCommandEvent& event) { event.Skip(); }
  virtual void OnVisibleChecked(wxCommandEvent& event) { event.Skip(); }
  // The mesh scale field reports only the loss of the focus.
  virtual void OnMeshScaleKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnBackgroundImageChanged(wxFileDirPickerEvent& event);
  virtual void OnClearBackgroundImageClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEffectsBackgroundColourChanged(wxColourPickerEvent& event);

  // The window pointers from here on do not own anything: wxWidgets deletes child windows with
  // their parent, so deleting one through its field is needed only to remove it early. None has an
  // initialiser here, so a pointer is usable only after it has been assigned.
  wxNotebook* m_notebook;

  wxScrolledWindow* m_scrolledWindowGeneral;
  wxCheckBox* m_checkBoxShowTriggerWireframe;
  wxCheckBox* m_checkBoxShowCollisionsWireframe;
  wxCheckBox* m_checkBoxBoundingBoxPivot;
  wxStaticText* m_staticTextRandomScale;
  // wxTextCtrl::SetValue sends a text event while ChangeValue does not. Which one fills a field
  // decides whether a handler connected to wxEVT_TEXT runs during the filling.
  wxTextCtrl* m_textCtrlRandomScale;
  wxStaticText* m_staticTextRandomScaleUnit;
  wxStaticText* m_staticTextRandomRotate;
  wxTextCtrl* m_textCtrlRandomRotate;
  wxStaticText* m_staticTextRandomRotateUnit;
  wxStaticText* m_staticTextSnapCollision;
  wxTextCtrl* m_textCtrlSnapCollision;
  wxStaticText* m_staticTextSnapCollisionUnit;
  wxCheckBox* m_checkBoxAutoLinkWaypoints;
  wxCheckBox* m_checkBoxShowAllLinks;
  wxCheckBox* m_checkBoxShowPath;
  wxCheckBox* m_checkBoxShowLinksOverGeometry;
  wxStaticText* m_staticTextLinksLineWidth;
  wxTextCtrl* m_textCtrlLinksLineWidth;
  wxCheckBox* m_checkBoxDisableMipmaps;
  wxCheckBox* m_checkBoxUsePvx;
  wxCheckBox* m_checkBoxDisableFog;
  wxCheckBox* m_checkBoxCenterOnMainWindow;
  wxCheckBox* m_checkBoxCenterOnObjectTree;
  wxCheckBox* m_checkBoxBackupOnSave;
  wxCheckBox* m_checkBoxAllowForceLoad;
  wxCheckBox* m_checkBoxAutosave;
  wxTextCtrl* m_textCtrlAutosaveInterval;
  wxStaticText* m_staticTextSeconds;
  wxCheckBox* m_checkBoxViewHiddenProperties;
  wxCheckBox* m_checkBoxViewSelectionProjection;
  wxStaticText* m_staticTextCollisionDisplay;
  wxComboBox* m_comboBoxCollisionDisplay;
  wxStaticText* m_staticTextGeometryDisplay;
  wxComboBox* m_comboBoxGeometryDisplay;
  wxStaticText* m_staticTextNavmeshDisplay;
  wxComboBox* m_comboBoxNavmeshDisplay;

  wxScrolledWindow* m_scrolledWindowCamera;
  // A sizer belongs to the window it is set on and is deleted with it, so this pointer is not to
  // be used after that window is gone.
  wxBoxSizer* m_sizerCamera;
  wxStaticText* m_staticTextAutocenterDistance;
  wxTextCtrl* m_textCtrlAutocenterDistance;
  wxStaticText* m_staticTextAutocenterUnit;
  wxStaticText* m_staticTextCameraPosition;
  wxStaticText* m_staticTextCameraX;
  wxTextCtrl* m_textCtrlCameraX;
  wxStaticText* m_staticTextCameraY;
  wxTextCtrl* m_textCtrlCameraY;
  wxStaticText* m_staticTextCameraZ;
  wxTextCtrl* m_textCtrlCameraZ;
  wxStaticText* m_staticTextBackgroundColour;
  wxColourPickerCtrl* m_colourPickerBackground;
  wxCheckBox* m_checkBoxHideSmallObjects;
  wxStaticText* m_staticTextSmallObjectsSize;
  // One drag can raise many scroll events, so work done in OnSmallObjectsSizeScroll may be
  // repeated several times before the thumb is released.
  wxSlider* m_sliderSmallObjectsSize;

  // These controls are separate from those of the camera page, so a change on one page does not
  // show on the other by itself. There is no counterpart here to the small-objects check box and
  // slider.
  wxScrolledWindow* m_scrolledWindowGolCamera;
  wxBoxSizer* m_sizerGolCamera;
  wxStaticText* m_staticTextGolAutocenterDistance;
  wxTextCtrl* m_textCtrlGolAutocenterDistance;
  wxStaticText* m_staticTextGolAutocenterUnit;
  wxStaticText* m_staticTextGolCameraPosition;
  wxStaticText* m_staticTextGolCameraX;
  wxTextCtrl* m_textCtrlGolCameraX;
  wxStaticText* m_staticTextGolCameraY;
  wxTextCtrl* m_textCtrlGolCameraY;
  wxStaticText* m_staticTextGolCameraZ;
  wxTextCtrl* m_textCtrlGolCameraZ;
  wxStaticText* m_staticTextGolBackgroundColour;
  wxColourPickerCtrl* m_colourPickerGolBackground;

  wxScrolledWindow* m_scrolledWindowUnits;
  wxStaticText* m_staticTextGridSize;
  wxTextCtrl* m_textCtrlGridSize;
  wxStaticText* m_staticTextGridUnits;
  wxStaticText* m_staticTextUnitSubdivisions;
  wxTextCtrl* m_textCtrlUnitSubdivisions;
  wxStaticText* m_staticTextUnitSize;
  wxTextCtrl* m_textCtrlUnitSize;
  wxChoice* m_choiceUnitSize;
  wxCheckBox* m_checkBoxHideUnitSubdivisions;
  wxCheckBox* m_checkBoxShowFullGrid;
  wxStaticText* m_staticTextSystemUnits;
  wxTextCtrl* m_textCtrlSystemUnitsScale;
  wxChoice* m_choiceSystemUnits;

  // This page has no control fields and no handlers, only its window and sizer, both within reach
  // of a derived class. Controls added later need a new layout, and FitInside() on the window to
  // bring the scrolled area up to date.
  wxScrolledWindow* m_scrolledWindowSelection;
  wxBoxSizer* m_sizerSelection;

  wxScrolledWindow* m_scrolledWindowEffectsEnvironment;
  wxStaticText* m_staticTextMesh;
  wxFilePickerCtrl* m_filePickerMesh;
  wxButton* m_buttonClearMesh;
  wxStaticText* m_staticTextAnim;
  wxFilePickerCtrl* m_filePickerAnim;
  wxButton* m_buttonClearAnim;
  wxStaticText* m_staticTextAnimation;
  // GetSelection() returns wxNOT_FOUND, which is -1, when the list is empty or nothing is chosen,
  // so check it before using it as an index.
  wxChoice* m_choiceAnimation;
  wxStaticText* m_staticTextLoopAnim;
  wxCheckBox* m_checkBoxLoopAnim;
  wxStaticText* m_staticTextLinkNode;
  wxChoice* m_choiceLinkNode;
  wxStaticText* m_staticTextVisible;
  wxCheckBox* m_checkBoxVisible;
  wxStaticText* m_staticTextMeshScale;
  // Focus events do not travel up to parent windows, so the handler has to be connected on this
  // control itself, as CFormConnections::Connect does. An override should still call Skip(), since
  // the native control needs the event too. Until the focus leaves, the typed text has not been
  // reported.
  wxTextCtrl* m_textCtrlMeshScale;
  wxStaticText* m_staticTextBackgroundImage;
  wxFilePickerCtrl* m_filePickerBackgroundImage;
  wxButton* m_buttonClearBackgroundImage;
  wxStaticText* m_staticTextEffectsBackgroundColour;
  wxColourPickerCtrl* m_colourPickerEffectsBackground;

  wxPanel* m_panelButtons;
  wxStdDialogButtonSizer* m_sizerButtons;
  // There is no field for a Cancel button, unlike FormOkCancel, which creates both.
  wxButton* m_buttonOk;

  // Rows hold plain pointers to the controls. As a member, the table is destroyed before the
  // wxDialog base deletes the child windows, so its destructor disconnects from live controls. A
  // control destroyed earlier would leave a dangling row, so call DisconnectAll() first; it
  // empties the table, and a second call does nothing.
  CFormConnections m_connections;

 private:
  // The build methods are private and not virtual, so a derived class can neither call nor replace
  // them; it works on the finished controls.
  void BuildGeneralPage();
  void BuildCameraPage();
  void BuildGolCameraPage();
  void BuildUnitsPage();
  void BuildSelectionPage();
  void BuildEffectsEnvironmentPage();
  // CFormConnections::Connect uses its control at once, asking for its class, so a row can be made
  // only after the control has been created.
  void ConnectRows();
};
