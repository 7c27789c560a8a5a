// The Options dialog's controls in reach of the tests, over the form or a
// window derived from it, and the user's actions on them: a box ticked, an
// entry chosen, a path picked, each running the control's handler as the
// control itself does.
#pragma once

#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>

#include "Forms/DlgOptions.h"

namespace lanthorn::test {

// Makes the form's inherited control members public through using-declarations and replays a
// user's actions on them: the control's value is set first, then the matching command event goes
// through the control's own handler chain. That order matters, since a handler may read its value
// from the control as well as from the event. The class adds no state and inherits the
// constructors of Base, so one template fits both the form and windows derived from it. Each name
// listed has to exist in Base and not be private there, so renaming or removing a control stops
// the build where the template is instantiated.
template <typename Base>
class COptionsParts : public Base {
 public:
  using Base::Base;
  using Base::m_notebook;
  using Base::m_scrolledWindowGeneral;
  using Base::m_checkBoxShowTriggerWireframe;
  using Base::m_checkBoxShowCollisionsWireframe;
  using Base::m_checkBoxBoundingBoxPivot;
  using Base::m_staticTextRandomScale;
  using Base::m_textCtrlRandomScale;
  using Base::m_staticTextRandomScaleUnit;
  using Base::m_staticTextRandomRotate;
  using Base::m_textCtrlRandomRotate;
  using Base::m_staticTextRandomRotateUnit;
  using Base::m_staticTextSnapCollision;
  using Base::m_textCtrlSnapCollision;
  using Base::m_staticTextSnapCollisionUnit;
  using Base::m_checkBoxAutoLinkWaypoints;
  using Base::m_checkBoxShowAllLinks;
  using Base::m_checkBoxShowPath;
  using Base::m_checkBoxShowLinksOverGeometry;
  using Base::m_staticTextLinksLineWidth;
  using Base::m_textCtrlLinksLineWidth;
  using Base::m_checkBoxDisableMipmaps;
  using Base::m_checkBoxUsePvx;
  using Base::m_checkBoxDisableFog;
  using Base::m_checkBoxCenterOnMainWindow;
  using Base::m_checkBoxCenterOnObjectTree;
  using Base::m_checkBoxBackupOnSave;
  using Base::m_checkBoxAllowForceLoad;
  using Base::m_checkBoxAutosave;
  using Base::m_textCtrlAutosaveInterval;
  using Base::m_staticTextSeconds;
  using Base::m_checkBoxViewHiddenProperties;
  using Base::m_checkBoxViewSelectionProjection;
  using Base::m_staticTextCollisionDisplay;
  using Base::m_comboBoxCollisionDisplay;
  using Base::m_staticTextGeometryDisplay;
  using Base::m_comboBoxGeometryDisplay;
  using Base::m_staticTextNavmeshDisplay;
  using Base::m_comboBoxNavmeshDisplay;
  using Base::m_scrolledWindowCamera;
  using Base::m_sizerCamera;
  using Base::m_staticTextAutocenterDistance;
  using Base::m_textCtrlAutocenterDistance;
  using Base::m_staticTextAutocenterUnit;
  using Base::m_staticTextCameraPosition;
  using Base::m_staticTextCameraX;
  using Base::m_textCtrlCameraX;
  using Base::m_staticTextCameraY;
  using Base::m_textCtrlCameraY;
  using Base::m_staticTextCameraZ;
  using Base::m_textCtrlCameraZ;
  using Base::m_staticTextBackgroundColour;
  using Base::m_colourPickerBackground;
  using Base::m_checkBoxHideSmallObjects;
  using Base::m_staticTextSmallObjectsSize;
  using Base::m_sliderSmallObjectsSize;
  using Base::m_scrolledWindowGolCamera;
  using Base::m_sizerGolCamera;
  using Base::m_staticTextGolAutocenterDistance;
  using Base::m_textCtrlGolAutocenterDistance;
  using Base::m_staticTextGolAutocenterUnit;
  using Base::m_staticTextGolCameraPosition;
  using Base::m_staticTextGolCameraX;
  using Base::m_textCtrlGolCameraX;
  using Base::m_staticTextGolCameraY;
  using Base::m_textCtrlGolCameraY;
  using Base::m_staticTextGolCameraZ;
  using Base::m_textCtrlGolCameraZ;
  using Base::m_staticTextGolBackgroundColour;
  using Base::m_colourPickerGolBackground;
  using Base::m_scrolledWindowUnits;
  using Base::m_staticTextGridSize;
  using Base::m_textCtrlGridSize;
  using Base::m_staticTextGridUnits;
  using Base::m_staticTextUnitSubdivisions;
  using Base::m_textCtrlUnitSubdivisions;
  using Base::m_staticTextUnitSize;
  using Base::m_textCtrlUnitSize;
  using Base::m_choiceUnitSize;
  using Base::m_checkBoxHideUnitSubdivisions;
  using Base::m_checkBoxShowFullGrid;
  using Base::m_staticTextSystemUnits;
  using Base::m_textCtrlSystemUnitsScale;
  using Base::m_choiceSystemUnits;
  using Base::m_scrolledWindowSelection;
  using Base::m_sizerSelection;
  using Base::m_scrolledWindowEffectsEnvironment;
  using Base::m_staticTextMesh;
  using Base::m_filePickerMesh;
  using Base::m_buttonClearMesh;
  using Base::m_staticTextAnim;
  using Base::m_filePickerAnim;
  using Base::m_buttonClearAnim;
  using Base::m_staticTextAnimation;
  using Base::m_choiceAnimation;
  using Base::m_staticTextLoopAnim;
  using Base::m_checkBoxLoopAnim;
  using Base::m_staticTextLinkNode;
  using Base::m_choiceLinkNode;
  using Base::m_staticTextVisible;
  using Base::m_checkBoxVisible;
  using Base::m_staticTextMeshScale;
  using Base::m_textCtrlMeshScale;
  using Base::m_staticTextBackgroundImage;
  using Base::m_filePickerBackgroundImage;
  using Base::m_buttonClearBackgroundImage;
  using Base::m_staticTextEffectsBackgroundColour;
  using Base::m_colourPickerEffectsBackground;
  using Base::m_panelButtons;
  using Base::m_sizerButtons;
  using Base::m_buttonOk;
  using Base::m_connections;
};

// wxWidgets sends no event for a value set by code, so setting the box and sending the click are
// two steps. The handlers run before this returns, and a test can check their effects right after
// the call. A box already at `value` still sends its event, which a real click on a two-state box
// could not do.
inline void TickOption(wxCheckBox* box, bool value) {
  box->SetValue(value);
  wxCommandEvent event(wxEVT_COMMAND_CHECKBOX_CLICKED, box->GetId());
  // A handler shared by several controls may tell them apart by this object; unless it is set, the
  // event names no sender.
  event.SetEventObject(box);
  // IsChecked on the event reads this integer and not the box, so it has to agree with the value
  // set above.
  event.SetInt(value ? 1 : 0);
  // Starting at GetEventHandler lets handlers pushed onto the box see the event first; being a
  // command event, it then climbs to the parent windows until one handles it.
  box->GetEventHandler()->ProcessEvent(event);
}

// Indices count from zero, so 2 chooses the third entry. As with the check box, the selection set
// by code is silent and the event has to follow it.
inline void ChooseOption(wxChoice* choice, int index) {
  choice->SetSelection(index);
  wxCommandEvent event(wxEVT_COMMAND_CHOICE_SELECTED, choice->GetId());
  event.SetEventObject(choice);
  // GetSelection on the event returns this index. The entry's text is not put into the event, so a
  // handler that needs it has to ask the control.
  event.SetInt(index);
  choice->GetEventHandler()->ProcessEvent(event);
}

// The path is taken as UTF-8, so names beyond ASCII reach the picker intact whatever the test's
// locale.
inline void PickOptionPath(wxFilePickerCtrl* picker, const std::string& path) {
  picker->SetPath(wxString::FromUTF8(path));
  // The path is read back from the picker, so the event carries what the control now holds. This
  // constructor also records the picker as the sender, which the other two helpers do by hand.
  wxFileDirPickerEvent event(wxEVT_COMMAND_FILEPICKER_CHANGED, picker, picker->GetId(), picker->GetPath());
  picker->GetEventHandler()->ProcessEvent(event);
}

}  // namespace lanthorn::test
