// The options dialog: filling the pages from the settings, storing and
// applying each change, the "Selection" page's rows and the effects preview
// environment.
#include "MainWindow/OptionsWindow.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Camera/EditorCamera.h"
#include "EffectsWindow/EffectsWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/GridInterface.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/WireframeBox.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "Utils/Utils.h"
#include "orvane/IDevice.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"

namespace {

// BuildSelectionRows gives the ten rows the ids 6222 to 6231, and the constructor binds its choice
// handler to that same range. OnSelectionChoice gets the row back by subtracting the first id, so
// 6225 is row 3. The ids have to stay consecutive and must not be used by another control in this
// window.
constexpr int kOptionsWindowFirstSelectionId = 6222;
constexpr int kOptionsWindowSelectionRows = 10;
// Unit indices run from 0 to 6, and 5 means metres. The same index is stored in the settings,
// selects an entry in the unit choices and goes to ConvertUnits, so count and order have to agree
// in all these places.
constexpr int kOptionsWindowUnitCount = 7;
constexpr int kOptionsWindowMetres = 5;

// The decimal number at the start of the text, as strtod reads it in the C
// locale; 0 when the text does not start with a finite number that a float
// holds.
float OptionsWindowNumber(const wxString& text) {
  // The bytes stay in a named local because begin and end point into them. std::from_chars ignores
  // the locale, so "0.5" reads the same where the system writes a decimal comma, but it accepts
  // neither leading blanks nor a plus sign. That is why both are stepped over first.
  const std::string bytes = text.utf8_string();
  const char* begin = bytes.c_str();
  const char* end = begin + bytes.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  if (begin < end && *begin == '+') ++begin;
  double value = 0.0;
  // Empty text, letters and a number too large for a double, such as 1e400, end here as 0. Text
  // after the number is ignored, so "12abc" gives 12. A half-typed "-" also counts as 0 until a
  // digit follows.
  if (std::from_chars(begin, end, value).ec != std::errc()) return 0.0f;
  const auto narrow = static_cast<float>(value);
  // from_chars also reads "inf" and "nan", and a large double can become infinite when narrowed,
  // so the test is made on the float and not on the double.
  return std::isfinite(narrow) ? narrow : 0.0f;
}

// A number setting as its field shows it ("%f" in the C locale).
wxString OptionsWindowShowNumber(float value) {
  // FromCDouble writes a decimal point in any locale, which OptionsWindowNumber can read back. Six
  // decimals are kept: 0.5 shows as 0.500000, and 0.0000001 shows as 0.000000.
  return wxString::FromCDouble(std::isfinite(value) ? value : 0.0, 6);
}

wxString OptionsWindowShowInt(int value) { return wxString::Format("%d", value); }

// A unit index as the scale counts it: one outside the list counts as metres.
int OptionsWindowScaleUnit(int unit) {
  // Index 3 stays 3, while 7, or the -1 that an empty choice reports, becomes 5. Only the returned
  // index is replaced; the stored setting keeps its value.
  return unit >= 0 && unit < kOptionsWindowUnitCount ? unit : kOptionsWindowMetres;
}

// A unit index as its choice shows it: one outside the list selects nothing.
int OptionsWindowUnitSelection(int unit) {
  // This is the same range test with another fallback: a stored 7 leaves the choice blank,
  // although the grid is then scaled in metres. SetSelection needs an existing index or
  // wxNOT_FOUND, so a raw setting must not be passed to it.
  return unit >= 0 && unit < kOptionsWindowUnitCount ? unit : wxNOT_FOUND;
}

// The first entry equal to the text, ignoring case; none when no entry is.
void OptionsWindowSelectText(wxChoice* choice, const wxString& text) {
  // SetSelection raises no choice event, so restoring a stored entry here does not run the handler
  // that would store it again.
  for (unsigned i = 0; i < choice->GetCount(); ++i)
    if (choice->GetString(i).IsSameAs(text, false)) {
      choice->SetSelection(static_cast<int>(i));
      return;
    }
  choice->SetSelection(wxNOT_FOUND);
}

// Depth first, each node before its children; unnamed nodes are left out.
void OptionsWindowListNodeNames(orvane::scene::ISceneNode& node, wxChoice* choice) {
  // The entries carry the name only. Two nodes with the same name give two entries that a later
  // search by name cannot tell apart.
  const char* name = node.getName();
  if (name != nullptr && *name != '\0') choice->Append(wxString::FromUTF8(name));
  for (orvane::scene::ISceneNode& child : node.getChildren()) OptionsWindowListNodeNames(child, choice);
}

CGridSceneNode* OptionsWindowGrid(wxWindow* parent) {
  // The cast goes sideways from the window to the grid interface, so a parent that has no grid
  // simply yields null. Callers have to test the result before they use it.
  const auto* grid = dynamic_cast<IGrid*>(parent);
  return grid != nullptr ? grid->GetGrid() : nullptr;
}

}  // namespace

void COptionsWindow::FillWithTheNotebook() {
  // The form frames its pages in a box whose caption is a designer's
  // placeholder, and hands the height left over to the button bar: the
  // window shows no caption and gives that height to the notebook, whose
  // "General" page would otherwise cut off its lower sections (the toolkit's
  // controls stand taller than the form was laid out for).
  auto* top = dynamic_cast<wxStaticBoxSizer*>(GetSizer());
  // With any other kind of top sizer the form keeps the layout it was made with.
  if (top == nullptr) return;
  top->GetStaticBox()->SetLabel(wxEmptyString);
  // A proportion of 1 lets the notebook take the spare height, and 0 holds the button bar to its
  // minimum. GetItem looks among the sizer's direct items and returns null for a window it does
  // not hold. The new proportions show only after the call to Layout.
  if (wxSizerItem* notebook = top->GetItem(m_notebook)) notebook->SetProportion(1);
  if (wxSizerItem* buttons = top->GetItem(m_panelButtons)) buttons->SetProportion(0);
  Layout();
}

// Fills the controls from the settings and passes some of the values on to the grid, the wireframe
// boxes and the effects scene. The title argument is ignored: the caption is "Options" whatever
// the caller passes.
COptionsWindow::COptionsWindow(wxWindow* parent, wxWindowID id, const wxString& title)
    : DlgOptions(parent, id, "Options", wxDefaultPosition, wxSize(580, 824),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxRAISED_BORDER) {
  (void)title;
  FillWithTheNotebook();
  // Choice events travel up from the rows inside the scrolled window to this dialog, so one
  // binding over the id range serves all ten rows. It can be made before BuildSelectionRows has
  // created them.
  Bind(wxEVT_CHOICE, &COptionsWindow::OnSelectionChoice, this, kOptionsWindowFirstSelectionId,
       kOptionsWindowFirstSelectionId + kOptionsWindowSelectionRows - 1);
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  // Without settings the controls keep the form's initial state and no selection rows are built.
  // The handlers test for the settings again themselves, so the window can still be opened.
  if (settings == nullptr) {
    m_initialised = true;
    return;
  }
  CGridSceneNode* grid = OptionsWindowGrid(GetParent());

  m_checkBoxShowTriggerWireframe->SetValue(settings->IsBoxWireframe());
  // Setting a check box from code raises no event, so OnShowTriggerWireframeChecked does not run
  // here. The stored value has to be passed on explicitly to the static switch.
  IWireframeBox::SetShowWireframe(settings->IsBoxWireframe());

  m_checkBoxShowCollisionsWireframe->SetValue(settings->IsCollisionWireframe());
  m_checkBoxBoundingBoxPivot->SetValue(settings->IsSelectBoundingBox());
  m_checkBoxHideUnitSubdivisions->SetValue(settings->IsGridHideSmallCells());
  m_checkBoxShowFullGrid->SetValue(settings->IsGridShowFull());
  // Unlike a check box, a text control raises its text event when SetValue is called. A stored
  // number below the allowed range can therefore already be corrected by ValidateIntText while its
  // field is being filled, for example from 0 to 1.
  m_textCtrlRandomScale->SetValue(OptionsWindowShowInt(settings->GetRandomScaleOffset()));
  m_textCtrlRandomRotate->SetValue(OptionsWindowShowInt(settings->GetRandomRotateOffset()));
  m_textCtrlSnapCollision->SetValue(OptionsWindowShowInt(settings->GetSnapCollisionOffset()));
  m_textCtrlGridSize->SetValue(OptionsWindowShowInt(settings->GetGridSize()));
  m_textCtrlUnitSize->SetValue(OptionsWindowShowInt(settings->GetGridCellSize()));
  m_textCtrlUnitSubdivisions->SetValue(OptionsWindowShowInt(settings->GetGridGroupSize()));
  // The grid is set after the fields and from the settings, so it receives the numbers as they
  // stand after any such correction. The order matters for the casts too, since a negative number
  // would turn into a huge unsigned one: -1 becomes 4294967295.
  if (grid != nullptr) {
    grid->SetHideSmallCells(settings->IsGridHideSmallCells());
    grid->SetShowFull(settings->IsGridShowFull());
    grid->SetSize(static_cast<orvane::u32>(settings->GetGridSize()));
    grid->SetCellSize(static_cast<orvane::u32>(settings->GetGridCellSize()));
    grid->SetGroupSize(static_cast<orvane::u32>(settings->GetGridGroupSize()));
  }

  m_checkBoxAutoLinkWaypoints->SetValue(settings->IsAutolinkWaypoints());
  m_checkBoxShowAllLinks->SetValue(settings->IsShowAllLinks());
  m_checkBoxShowPath->SetValue(settings->IsShowVisibleLinks());
  m_checkBoxShowLinksOverGeometry->SetValue(settings->IsShowWpLineWithDepthTest());
  m_textCtrlLinksLineWidth->SetValue(OptionsWindowShowNumber(settings->GetWpLineWithWidth()));
  m_checkBoxDisableMipmaps->SetValue(settings->IsDisableMipmaps());
  m_checkBoxDisableFog->SetValue(settings->IsDisableFog());
  m_checkBoxCenterOnMainWindow->SetValue(settings->IsCenterOnDblClickWndw());
  m_checkBoxCenterOnObjectTree->SetValue(settings->IsCenterOnDblClickTree());
  m_checkBoxBackupOnSave->SetValue(settings->IsBackupOnSave());
  m_checkBoxAllowForceLoad->SetValue(settings->IsAllowForceLevelLoad());
  m_checkBoxAutosave->SetValue(settings->IsAutoSave());
  m_textCtrlAutosaveInterval->SetValue(OptionsWindowShowInt(settings->GetAutoSaveInterval()));
  // The interval can be edited only while autosave is on; OnAutosaveChecked keeps this rule after
  // each click.
  m_textCtrlAutosaveInterval->Enable(settings->IsAutoSave());
  m_checkBoxUsePvx->SetValue(settings->IsUsePvx());
  m_checkBoxViewHiddenProperties->SetValue(settings->IsViewHiddenProperties());
  m_checkBoxViewSelectionProjection->SetValue(settings->IsViewSelectionProjection());
  // Only the stored texts are shown here. The level is told of a display type through
  // StoreDisplayType, when the user selects an entry.
  m_comboBoxCollisionDisplay->SetValue(settings->GetCollisionDisplayType());
  m_comboBoxGeometryDisplay->SetValue(settings->GetGeometryDisplayType());
  m_comboBoxNavmeshDisplay->SetValue(settings->GetNavmeshDisplayType());

  BuildSelectionRows();

  m_choiceSystemUnits->SetSelection(OptionsWindowUnitSelection(settings->GetSystemUnits()));
  m_textCtrlSystemUnitsScale->SetValue(OptionsWindowShowNumber(settings->GetSystemUnitsScale()));
  m_choiceUnitSize->SetSelection(OptionsWindowUnitSelection(settings->GetGridUnits()));
  // This reads the units and the scale from the settings and not from the controls, so it also
  // works for a stored index that the choices above show as blank.
  UpdateGridUnitScale();

  m_textCtrlAutocenterDistance->SetValue(OptionsWindowShowNumber(settings->GetMinCenterCameraDistance()));
  m_textCtrlGolAutocenterDistance->SetValue(OptionsWindowShowNumber(settings->GetGOLMinCenterCameraDistance()));
  m_staticTextAutocenterUnit->SetLabel(GetUnitName(settings->GetSystemUnits()));
  // A non-finite level camera position read from the file is set to 0
  // here, as the field then shows it and moves the camera there.
  for (auto [get, set] : {std::pair(&CEditorProperties::GetEditorCameraPosX, &CEditorProperties::SetEditorCameraPosX),
                          std::pair(&CEditorProperties::GetEditorCameraPosY, &CEditorProperties::SetEditorCameraPosY),
                          std::pair(&CEditorProperties::GetEditorCameraPosZ, &CEditorProperties::SetEditorCameraPosZ)})
    if (!std::isfinite((settings->*get)())) (settings->*set)(0.0f);
  // m_initialised is still false while these three fields are filled. Each SetValue raises a text
  // event, and without the flag the handlers would write the shown text, rounded to six decimals,
  // back to the settings and move the level camera.
  m_textCtrlCameraX->SetValue(OptionsWindowShowNumber(settings->GetEditorCameraPosX()));
  m_textCtrlCameraY->SetValue(OptionsWindowShowNumber(settings->GetEditorCameraPosY()));
  m_textCtrlCameraZ->SetValue(OptionsWindowShowNumber(settings->GetEditorCameraPosZ()));
  m_textCtrlGolCameraX->SetValue(OptionsWindowShowNumber(settings->GetGOLEditorCameraPosX()));
  m_textCtrlGolCameraY->SetValue(OptionsWindowShowNumber(settings->GetGOLEditorCameraPosY()));
  m_textCtrlGolCameraZ->SetValue(OptionsWindowShowNumber(settings->GetGOLEditorCameraPosZ()));

  // The order matters. LoadEnvMesh and LoadEnvAnim take their paths from the pickers and fill the
  // two choices, so the pickers are set before them and the stored names selected after them. The
  // mesh comes before the animation because LoadEnvAnim builds no animation without a mesh.
  if (CEffectsConfig* effects = settings->GetEffectsConfig()) {
    m_filePickerMesh->SetPath(effects->GetEnvMeshFile());
    m_filePickerAnim->SetPath(effects->GetEnvAnimFile());
    m_filePickerBackgroundImage->SetPath(effects->GetBackgroundImage());
    m_checkBoxLoopAnim->SetValue(effects->IsEnvLoopAnim());
    m_checkBoxVisible->SetValue(effects->IsEnvVisible());
    LoadEnvMesh();
    // LoadEnvMesh makes the mesh visible when it adds it to the scene, so the stored visibility
    // has to be applied afterwards.
    if (m_envMesh) m_envMesh->setVisible(effects->IsEnvVisible());
    LoadEnvAnim();
    OptionsWindowSelectText(m_choiceAnimation, effects->GetEnvPlayAnim());
    // The setting is read again here because LoadEnvMesh empties it when the mesh has no node of
    // that name. An empty name then selects the blank first entry, or nothing when the list itself
    // is empty.
    OptionsWindowSelectText(m_choiceLinkNode, effects->GetEnvLinkNode());
    m_colourPickerEffectsBackground->SetColour(effects->GetBackgroundColour());
  }
  m_colourPickerBackground->SetColour(settings->GetEditorBGColor());
  m_colourPickerGolBackground->SetColour(settings->GetColour());
  m_checkBoxHideSmallObjects->SetValue(settings->IsHideSmallObjects());
  const float smallSize = settings->GetHideSmallObjectsSize();
  // The value is truncated and limited as a double, because converting a float outside the int
  // range to int is undefined. A stored 37.9 puts the slider at 37, and a huge value puts it at
  // its maximum. The setting itself stays as it is until the slider is moved.
  const double slider = std::isfinite(smallSize) ? std::trunc(static_cast<double>(smallSize)) : 0.0;
  m_sliderSmallObjectsSize->SetValue(static_cast<int>(std::clamp(slider, static_cast<double>(m_sliderSmallObjectsSize->GetMin()),
                                                                 static_cast<double>(m_sliderSmallObjectsSize->GetMax()))));
  // From here on, edits in the level camera fields are stored and move the camera.
  m_initialised = true;
}

COptionsWindow::~COptionsWindow() {
  // The animation was built on the mesh through a plain pointer, so it is released while the mesh
  // still exists. remove() then takes the mesh out of the effects window's scene, which this
  // dialog does not own.
  m_envAnimation.reset();
  if (m_envMesh) m_envMesh->remove();
}

// Creates the rows with the template names but selects nothing. RefreshSelectionMap later replaces
// the lists, puts "[none]" first and selects the stored entries. A second call would add ten more
// rows with the same ids, and FindWindow could no longer tell them apart.
void COptionsWindow::BuildSelectionRows() {
  const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  for (int row = 0; row < kOptionsWindowSelectionRows; ++row) {
    auto* label = new wxStaticText(m_scrolledWindowSelection, wxID_ANY,
                                   wxString::Format("%s - %d ", "Selection:", row));
    FormAdd(m_sizerSelection, label, 0, 0, 0);
    auto* choice = new wxChoice(m_scrolledWindowSelection, kOptionsWindowFirstSelectionId + row);
    // The template pointer is attached as untyped client data, which the choice does not delete,
    // so the templates remain the property of their manager.
    if (objects != nullptr)
      for (const auto& [name, object] : objects->GetTemplates()) choice->Append(name, static_cast<void*>(object));
    FormAdd(m_sizerSelection, choice, 0, wxALL | wxEXPAND, 5);
  }
  m_scrolledWindowSelection->Layout();
  // FitInside sets the scrollable area to the size the rows need, so that rows below the visible
  // part can be scrolled to.
  m_scrolledWindowSelection->FitInside();
}

void COptionsWindow::RefreshSelectionMap() {
  // The list of names is built once and given to each row. It has to run again when the templates
  // change, because the rows hold copies of the names.
  wxArrayString names;
  names.Add("[none]");
  if (const CGameObjectsManager* objects = CGameObjectsManager::GetSingleton())
    for (const auto& entry : objects->GetTemplates()) names.Add(entry.first);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  for (int row = 0; row < kOptionsWindowSelectionRows; ++row) {
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(kOptionsWindowFirstSelectionId + row));
    if (choice == nullptr) continue;
    // Clear drops the selection along with the entries, so the stored name is selected again from
    // the new list. A name that matches no template leaves the row blank, and its setting is not
    // changed.
    choice->Clear();
    choice->Append(names);
    OptionsWindowSelectText(choice, settings != nullptr ? settings->GetSelectionMapEntry(row) : wxString());
  }
}

void COptionsWindow::OnSelectionChoice(wxCommandEvent& event) {
  // The handler is bound to the row ids only, so the result lies between 0 and 9.
  const int row = event.GetId() - kOptionsWindowFirstSelectionId;
  auto* choice = dynamic_cast<wxChoice*>(FindWindow(event.GetId()));
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (choice == nullptr || settings == nullptr) return;
  // The name is stored and not the index, since an index would point to another template once the
  // list changes. "[none]" is stored as that very text, which RefreshSelectionMap finds again as
  // its first entry.
  settings->SetSelectionMapEntry(row, choice->GetStringSelection());
}

// Callers pass the setting itself by reference, so a result of true means that the new number is
// already stored. On false the caller must apply nothing: the text is either unfinished or has
// just been replaced. The lowest bound must not exceed the highest, as std::clamp requires.
bool COptionsWindow::ValidateIntText(wxTextCtrl* field, int& value, int lowest, int highest) {
  const std::string text = field->GetValue().utf8_string();
  char* end = nullptr;
  // strtoll sets errno only when it fails, so an ERANGE left over from an earlier call would
  // otherwise look like an overflow of this text.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // Nothing that reads as a number: left for the user to go on typing.
  if (end == text.c_str()) return false;
  const bool tooLong = errno == ERANGE;
  // The text cannot be empty here, because strtoll would have read nothing and the method would
  // have returned, so back() is valid. The bounds below are compared as long long: 3000000000 is
  // refused against INT_MAX before the cast to int could change it.
  const char last = text.back();
  const bool accepted = !tooLong && last >= '0' && last <= '9' && parsed >= lowest && parsed <= highest &&
                        text != "0";
  if (accepted) {
    value = static_cast<int>(parsed);
    return true;
  }
  // A stored value outside the range would be refused in its turn: the
  // nearest bound is stored and shown instead, once.
  value = std::clamp(value, lowest, highest);
  // SetValue raises the text event again, so the calling handler is entered a second time while
  // this call is still running. With 20 stored, typing "20x" puts "20" back; the inner call
  // accepts it and returns true, then this one returns false. Because the value written lies
  // within the bounds, this ends after one round.
  field->SetValue(OptionsWindowShowInt(value));
  return false;
}

void COptionsWindow::UpdateGridUnitScale() {
  CGridSceneNode* grid = OptionsWindowGrid(GetParent());
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // The callers store a changed unit or scale first and call this afterwards, as the inputs come
  // from the settings.
  if (grid == nullptr || settings == nullptr) return;
  const float scale = ConvertUnits(1.0f, OptionsWindowScaleUnit(settings->GetGridUnits()),
                                   OptionsWindowScaleUnit(settings->GetSystemUnits()), 1.0f,
                                   settings->GetSystemUnitsScale());
  // An emptied scale field is stored as 0, and a conversion that divides by it has no finite
  // result. The grid then gets 1, so that no infinity or NaN enters its coordinates.
  grid->SetUnitScale(std::isfinite(scale) ? scale : 1.0f);
}

// ---- "General" ----

void COptionsWindow::OnShowTriggerWireframeChecked(wxCommandEvent&) {
  const bool on = m_checkBoxShowTriggerWireframe->GetValue();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetBoxWireframe(on);
  IWireframeBox::SetShowWireframe(on);
}

void COptionsWindow::OnShowCollisionsWireframeChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetCollisionWireframe(m_checkBoxShowCollisionsWireframe->GetValue());
}

void COptionsWindow::OnBoundingBoxPivotChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetSelectBoundingBox(m_checkBoxBoundingBoxPivot->GetValue());
  // The selected objects are the same as before, but the option just stored is different. The
  // notification has to follow the store, so that those who react to it read the new value.
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->NotifySelectionChanged();
}

void COptionsWindow::OnRandomScaleChanged(wxCommandEvent&) {
  // The getter returns the setting by reference and ValidateIntText writes into it, so there is no
  // setter call and the result can be ignored. The rotation, snap and autosave interval fields
  // work the same way.
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    ValidateIntText(m_textCtrlRandomScale, settings->GetRandomScaleOffset(), 1, INT_MAX);
}

void COptionsWindow::OnRandomRotateChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    ValidateIntText(m_textCtrlRandomRotate, settings->GetRandomRotateOffset(), 1, INT_MAX);
}

void COptionsWindow::OnSnapCollisionChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    ValidateIntText(m_textCtrlSnapCollision, settings->GetSnapCollisionOffset(), 1, INT_MAX);
}

void COptionsWindow::OnAutoLinkWaypointsChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetAutolinkWaypoints(m_checkBoxAutoLinkWaypoints->GetValue());
}

void COptionsWindow::OnShowAllLinksChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetShowAllLinks(m_checkBoxShowAllLinks->GetValue());
}

void COptionsWindow::OnShowPathChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetShowVisibleLinks(m_checkBoxShowPath->GetValue());
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetLinkDisplayDirty(true);
}

void COptionsWindow::OnShowLinksOverGeometryChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetShowWpLineWithDepthTest(m_checkBoxShowLinksOverGeometry->GetValue());
}

void COptionsWindow::OnLinksLineWidthChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetWpLineWithWidth(OptionsWindowNumber(m_textCtrlLinksLineWidth->GetValue()));
}

void COptionsWindow::OnDisableMipmapsChecked(wxCommandEvent&) {
  const bool disable = m_checkBoxDisableMipmaps->GetValue();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetDisableMipmaps(disable);
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  // The driver option has the opposite sense of the check box: ticking it passes false. The device
  // or its driver may not exist yet, in which case only the setting is stored.
  if (device != nullptr && device->GetDevice() && device->GetDevice()->getVideoDriver() != nullptr)
    device->GetDevice()->getVideoDriver()->setOption(orvane::video::EVDO_TEXTURE_MIPMAPS, !disable);
}

void COptionsWindow::OnUsePvxChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetUsePvx(m_checkBoxUsePvx->GetValue());
}

void COptionsWindow::OnDisableFogChecked(wxCommandEvent&) {
  const bool disable = m_checkBoxDisableFog->GetValue();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetDisableFog(disable);
  // EnableFog is static, so it is called without an object, and its sense is again the opposite of
  // the check box.
  CLevelObject::EnableFog(!disable);
}

void COptionsWindow::OnCenterOnMainWindowChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetCenterOnDblClickWndw(m_checkBoxCenterOnMainWindow->GetValue());
}

void COptionsWindow::OnCenterOnObjectTreeChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetCenterOnDblClickTree(m_checkBoxCenterOnObjectTree->GetValue());
}

void COptionsWindow::OnBackupOnSaveChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetBackupOnSave(m_checkBoxBackupOnSave->GetValue());
}

void COptionsWindow::OnAllowForceLoadChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetAllowForceLevelLoad(m_checkBoxAllowForceLoad->GetValue());
}

void COptionsWindow::OnAutosaveChecked(wxCommandEvent&) {
  const bool on = m_checkBoxAutosave->GetValue();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetAutoSave(on);
  m_textCtrlAutosaveInterval->Enable(on);
}

void COptionsWindow::OnAutosaveIntervalChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    ValidateIntText(m_textCtrlAutosaveInterval, settings->GetAutoSaveInterval(), 1, INT_MAX);
}

void COptionsWindow::OnViewHiddenPropertiesChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetViewHiddenProperties(m_checkBoxViewHiddenProperties->GetValue());
}

void COptionsWindow::OnViewSelectionProjectionChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetViewSelectionProjection(m_checkBoxViewSelectionProjection->GetValue());
}

void COptionsWindow::SetDisplayType(int kind, int choice) {
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->ApplyDisplayType(kind, choice);
}

// The member pointer names the setter to store with, and kind tells the level which display is
// meant: 0 for geometry, 1 for collision, 2 for navmesh. The index of the entry goes to the level
// as the choice itself, so the order of the entries in the combo box matters.
void COptionsWindow::StoreDisplayType(wxComboBox* combo, int kind,
                                      void (CEditorProperties::*store)(const wxString&)) {
  // Text that belongs to no entry has the index wxNOT_FOUND. It is stored as it stands, but the
  // level is not told, since there is no index to give it.
  const int index = combo->GetSelection();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    (settings->*store)(index != wxNOT_FOUND ? combo->GetString(static_cast<unsigned>(index)) : combo->GetValue());
  if (index != wxNOT_FOUND) SetDisplayType(kind, index);
}

void COptionsWindow::OnCollisionDisplaySelected(wxCommandEvent&) {
  StoreDisplayType(m_comboBoxCollisionDisplay, 1, &CEditorProperties::SetCollisionDisplayType);
}

void COptionsWindow::OnGeometryDisplaySelected(wxCommandEvent&) {
  StoreDisplayType(m_comboBoxGeometryDisplay, 0, &CEditorProperties::SetGeometryDisplayType);
}

void COptionsWindow::OnNavmeshDisplaySelected(wxCommandEvent&) {
  StoreDisplayType(m_comboBoxNavmeshDisplay, 2, &CEditorProperties::SetNavmeshDisplayType);
}

// ---- "Camera/ View" and "GOL Camera/View" ----

void COptionsWindow::OnAutocenterDistanceChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetMinCenterCameraDistance(OptionsWindowNumber(m_textCtrlAutocenterDistance->GetValue()));
}

void COptionsWindow::MoveLevelCamera() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const auto* main = dynamic_cast<MainWindow*>(GetParent());
  const CLevelWindow* level = main != nullptr ? main->GetLevelWindow(0) : nullptr;
  CEditorCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
  // The parent may be another kind of window, and the level window or its camera may be missing.
  // The callers have stored the coordinate by then, so only the move is left out.
  if (settings == nullptr || camera == nullptr) return;
  // All three coordinates come from the settings. Editing X alone therefore also takes the camera
  // back to the stored Y and Z, wherever it had been moved in between.
  camera->setPosition(orvane::core::vector3df(settings->GetEditorCameraPosX(), settings->GetEditorCameraPosY(),
                                              settings->GetEditorCameraPosZ()));
}

void COptionsWindow::OnCameraXChanged(wxCommandEvent&) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (!m_initialised || settings == nullptr) return;
  settings->SetEditorCameraPosX(OptionsWindowNumber(m_textCtrlCameraX->GetValue()));
  MoveLevelCamera();
}

void COptionsWindow::OnCameraYChanged(wxCommandEvent&) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (!m_initialised || settings == nullptr) return;
  settings->SetEditorCameraPosY(OptionsWindowNumber(m_textCtrlCameraY->GetValue()));
  MoveLevelCamera();
}

void COptionsWindow::OnCameraZChanged(wxCommandEvent&) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (!m_initialised || settings == nullptr) return;
  settings->SetEditorCameraPosZ(OptionsWindowNumber(m_textCtrlCameraZ->GetValue()));
  MoveLevelCamera();
}

void COptionsWindow::OnBackgroundColourChanged(wxColourPickerEvent& event) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetEditorBGColor(event.GetColour());
}

void COptionsWindow::OnHideSmallObjectsChecked(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetHideSmallObjects(m_checkBoxHideSmallObjects->GetValue());
}

void COptionsWindow::OnSmallObjectsSizeScroll(wxScrollEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetHideSmallObjectsSize(static_cast<float>(m_sliderSmallObjectsSize->GetValue()));
}

void COptionsWindow::OnGolAutocenterDistanceChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetGOLMinCenterCameraDistance(OptionsWindowNumber(m_textCtrlGolAutocenterDistance->GetValue()));
}

namespace {

void OptionsWindowRefreshLibraryViews(wxWindow* parent) {
  const auto* main = dynamic_cast<MainWindow*>(parent);
  // A parent that is not the main window, or a main window without the multi window, leaves
  // nothing to refresh.
  if (CMultiWindow* multi = main != nullptr ? main->GetMultiWindow() : nullptr) multi->RefreshCanvases();
}

}  // namespace

void COptionsWindow::OnGolCameraXChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetGOLEditorCameraPosX(OptionsWindowNumber(m_textCtrlGolCameraX->GetValue()));
  // No camera is moved from here; the views are only refreshed. The setting therefore has to be
  // stored before this call. The Y and Z handlers follow the same order.
  OptionsWindowRefreshLibraryViews(GetParent());
}

void COptionsWindow::OnGolCameraYChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetGOLEditorCameraPosY(OptionsWindowNumber(m_textCtrlGolCameraY->GetValue()));
  OptionsWindowRefreshLibraryViews(GetParent());
}

void COptionsWindow::OnGolCameraZChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetGOLEditorCameraPosZ(OptionsWindowNumber(m_textCtrlGolCameraZ->GetValue()));
  OptionsWindowRefreshLibraryViews(GetParent());
}

void COptionsWindow::OnGolBackgroundColourChanged(wxColourPickerEvent& event) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetGolBGColor(event.GetColour());
}

// ---- "Units and Grid" ----

void COptionsWindow::OnGridSizeChanged(wxCommandEvent&) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  // A refused text leaves before the grid is touched. If ValidateIntText replaced the text, the
  // nested text event has already brought the corrected size to the grid. An accepted size is at
  // least 1, so the cast to unsigned keeps its value. The subdivision and unit size handlers rely
  // on the same rule.
  if (settings == nullptr || !ValidateIntText(m_textCtrlGridSize, settings->GetGridSize(), 1, INT_MAX)) return;
  if (CGridSceneNode* grid = OptionsWindowGrid(GetParent()))
    grid->SetSize(static_cast<orvane::u32>(settings->GetGridSize()));
}

void COptionsWindow::OnUnitSubdivisionsChanged(wxCommandEvent&) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr || !ValidateIntText(m_textCtrlUnitSubdivisions, settings->GetGridGroupSize(), 1, INT_MAX))
    return;
  if (CGridSceneNode* grid = OptionsWindowGrid(GetParent()))
    grid->SetGroupSize(static_cast<orvane::u32>(settings->GetGridGroupSize()));
}

void COptionsWindow::OnUnitSizeChanged(wxCommandEvent&) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr || !ValidateIntText(m_textCtrlUnitSize, settings->GetGridCellSize(), 1, INT_MAX)) return;
  if (CGridSceneNode* grid = OptionsWindowGrid(GetParent()))
    grid->SetCellSize(static_cast<orvane::u32>(settings->GetGridCellSize()));
}

void COptionsWindow::OnUnitSizeUnitSelected(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetGridUnits(m_choiceUnitSize->GetSelection());
  // If nothing is selected, -1 has been stored, and the scale is then worked out as for metres.
  UpdateGridUnitScale();
}

void COptionsWindow::OnHideUnitSubdivisionsChecked(wxCommandEvent&) {
  const bool hide = m_checkBoxHideUnitSubdivisions->GetValue();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetGridHideSmallCells(hide);
  if (CGridSceneNode* grid = OptionsWindowGrid(GetParent())) grid->SetHideSmallCells(hide);
}

void COptionsWindow::OnShowFullGridChecked(wxCommandEvent&) {
  const bool full = m_checkBoxShowFullGrid->GetValue();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetGridShowFull(full);
  if (CGridSceneNode* grid = OptionsWindowGrid(GetParent())) grid->SetShowFull(full);
}

void COptionsWindow::OnSystemUnitsScaleChanged(wxCommandEvent&) {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetSystemUnitsScale(OptionsWindowNumber(m_textCtrlSystemUnitsScale->GetValue()));
  UpdateGridUnitScale();
}

void COptionsWindow::OnSystemUnitsSelected(wxCommandEvent&) {
  const int unit = m_choiceSystemUnits->GetSelection();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetSystemUnits(unit);
  // The label names the unit of the autocenter distance, so it changes together with the system
  // unit. The distance itself is not converted: 10 stays 10 in the new unit.
  m_staticTextAutocenterUnit->SetLabel(GetUnitName(unit));
  UpdateGridUnitScale();
}

// ---- "Cindels Enviroment" ----

orvane::scene::CSceneManager* COptionsWindow::GetEffectsEditorScene() const {
  // The one effects window, also where the application did not make it.
  const CEffectsWindow* window = CEffectsWindow::GetSingleton();
  // The scene stays the property of the effects window. The result is null while there is no
  // window or no scene, and callers fetch it anew each time and do not keep it.
  return window != nullptr ? window->GetSceneManager().get() : nullptr;
}

orvane::scene::ISceneNodePtr COptionsWindow::LoadMeshScene(const wxString& path) {
  // The pointer returned by LoadColladaScene lives until the end of the statement, so the node is
  // still held when the new pointer takes it over.
  return orvane::scene::ISceneNodePtr(LoadColladaScene(path.utf8_string().c_str()).get());
}

// Replaces the current mesh by the one named in the picker; an empty path just removes the current
// one. It can be called again, for instance once the effects scene exists, and then puts the mesh
// into that scene.
void COptionsWindow::LoadEnvMesh() {
  CEffectsConfig* effects = GetEffectsConfig();
  const wxString linked = effects != nullptr ? effects->GetEnvLinkNode() : wxString();
  m_choiceAnimation->Clear();
  m_choiceLinkNode->Clear();
  if (m_envMesh) m_envMesh->remove();
  const wxString path = m_filePickerMesh->GetPath();
  m_envMesh = path.empty() ? nullptr : LoadMeshScene(path);
  orvane::scene::CSceneManager* scene = GetEffectsEditorScene();
  if (m_envMesh && scene != nullptr) {
    scene->getRootSceneNode()->addChild(m_envMesh.get());
    m_envMesh->setVisible(true);
    // The blank first entry means no link: FindEnvLinkNode returns null for it, and the emitters
    // go to the root of their scene.
    m_choiceLinkNode->Append(wxString());
    OptionsWindowListNodeNames(*m_envMesh, m_choiceLinkNode);
  }
  if (CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton())
    for (IEffectInterface* effect : manager->Effects)
      if (effect != nullptr) effect->Restart(false);
  // Emptying the stored link whenever a mesh loads would lose it at every
  // start: the window loads the stored mesh when it is made and again once
  // the effects editor has its scene.
  const bool keep = !linked.empty() && m_envMesh && FindSceneNodeByName(linked, m_envMesh.get()) != nullptr;
  // Without a scene the mesh is loaded but its nodes are not listed, so SetStringSelection below
  // returns false. The stored link then survives, and nothing is attached until a later load fills
  // the list. A successful selection raises no event, so the emitters are attached by a direct
  // call.
  if (!keep) {
    if (effects != nullptr) effects->SetEnvLinkNode(wxString());
  } else if (m_choiceLinkNode->SetStringSelection(linked)) {
    AttachEmittersToLinkNode();
  }
}

void COptionsWindow::DropEnvAnimation() {
  // The animation is released before the database that constructed its animator, so the order of
  // these two lines should stay.
  m_envAnimation.reset();
  m_envAnimationDatabase.reset();
}

void COptionsWindow::LoadEnvAnim() {
  m_choiceAnimation->Clear();
  const wxString path = m_filePickerAnim->GetPath();
  if (path.empty()) return;
  std::shared_ptr<orvane::collada::CColladaDatabase> database = LoadColladaDatabase(path.utf8_string().c_str());
  if (!database) {
    EditorLogError("Animation loading: Cannot load animation from \"" + path + "\"");
  } else {
    // The old animation is dropped only after the new file has loaded. If loading fails, the
    // current animation stays and its names are put back into the list below.
    DropEnvAnimation();
    // Without a mesh there is no node to animate, so the loaded database is let go and the list
    // holds just the blank entry.
    if (m_envMesh) {
      const orvane::scene::ISceneNodeAnimatorPtr animator = database->constructAnimator();
      m_envAnimation = std::make_unique<IAnimatedObject>(
          m_envMesh.get(), dynamic_cast<orvane::collada::CSceneNodeAnimatorSet*>(animator.get()));
      // Keeping the database next to the animation makes it last as long; otherwise this method's
      // hold on it would end here.
      m_envAnimationDatabase = std::move(database);
    }
  }
  m_choiceAnimation->Append(wxString());
  if (m_envAnimation)
    for (int i = 0; i < m_envAnimation->GetAnimationCount(); ++i) {
      wxString name;
      m_envAnimation->GetAnimationName(i, name);
      m_choiceAnimation->Append(name);
    }
}

void COptionsWindow::LoadEnvBGImage() {
  const CEffectsConfig* effects = GetEffectsConfig();
  const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  const orvane::scene::CSceneManager* scene = manager != nullptr ? manager->GetEmitterSceneManager().get() : nullptr;
  orvane::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
  orvane::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
  const std::string path = effects != nullptr ? effects->GetBackgroundImage().utf8_string() : std::string();
  // A gap anywhere between the manager and the texture manager, or an empty path, gives a null
  // texture. The previous texture is let go in those cases too, so an old picture does not stay
  // behind.
  m_backgroundTexture = textures != nullptr && !path.empty() ? textures->getTexture(path.c_str(), nullptr) : nullptr;
}

orvane::scene::ISceneNode* COptionsWindow::FindEnvLinkNode() const {
  const wxString name = m_choiceLinkNode->GetStringSelection();
  if (!m_envMesh || name.empty()) return nullptr;
  return FindSceneNodeByName(name, m_envMesh.get());
}

void COptionsWindow::OnMeshFileChanged(wxFileDirPickerEvent& event) {
  // LoadEnvMesh reads the picker, which already shows the new file, so it does not depend on the
  // path stored afterwards. It can also empty the stored link, when the new mesh has no node of
  // that name.
  LoadEnvMesh();
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetEnvMeshFile(event.GetPath());
}

void COptionsWindow::OnAnimFileChanged(wxFileDirPickerEvent& event) {
  LoadEnvAnim();
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetEnvAnimFile(event.GetPath());
}

void COptionsWindow::OnAnimationSelected(wxCommandEvent&) {
  const wxString name = m_choiceAnimation->GetStringSelection();
  if (m_envAnimation)
    m_envAnimation->SetAnimation(m_envAnimation->GetAnimationIndex(name.utf8_string().c_str()),
                                 m_checkBoxLoopAnim->GetValue());
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetEnvPlayAnim(name);
}

void COptionsWindow::OnLoopAnimChecked(wxCommandEvent&) {
  const bool loop = m_checkBoxLoopAnim->GetValue();
  // The loop flag is passed along with an animation, so ticking the box sets the selected
  // animation again with the new flag.
  if (m_envAnimation)
    m_envAnimation->SetAnimation(
        m_envAnimation->GetAnimationIndex(m_choiceAnimation->GetStringSelection().utf8_string().c_str()), loop);
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetEnvLoopAnim(loop);
}

void COptionsWindow::OnLinkNodeSelected(wxCommandEvent&) {
  AttachEmittersToLinkNode();
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetEnvLinkNode(m_choiceLinkNode->GetStringSelection());
}

void COptionsWindow::AttachEmittersToLinkNode() {
  if (const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton()) {
    // With no mesh, no selection or the blank entry, there is no link node, and the root of the
    // emitter scene takes its place. This is how emitters get back there when a link is taken
    // away.
    orvane::scene::ISceneNode* target = FindEnvLinkNode();
    if (target == nullptr && manager->GetEmitterSceneManager())
      target = manager->GetEmitterSceneManager()->getRootSceneNode();
    // Effects may hold null entries and other kinds of effect. The dynamic_cast returns null for
    // both, so only CPSEffect entries hand over their emitters.
    if (target != nullptr)
      for (IEffectInterface* effect : manager->Effects)
        if (const auto* project = dynamic_cast<CPSEffect*>(effect))
          for (const cindel::CEmitterInstancePtr& emitter : project->GetEmitters())
            if (emitter) target->addChild(emitter.get());
  }
}

void COptionsWindow::OnVisibleChecked(wxCommandEvent&) {
  const bool visible = m_checkBoxVisible->GetValue();
  if (m_envMesh) m_envMesh->setVisible(visible);
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetEnvVisible(visible);
}

void COptionsWindow::OnMeshScaleKillFocus(wxFocusEvent& event) {
  if (m_envMesh) {
    double value = 0.0;
    // ToCDouble accepts the text only if the whole of it is a number, unlike OptionsWindowNumber,
    // which reads the start. "2.5" scales all three axes by 2.5, while "2.5x", "2,5" or an empty
    // field gives 1, the mesh's plain size.
    const bool number = m_textCtrlMeshScale->GetValue().ToCDouble(&value) && std::isfinite(value) &&
                        std::isfinite(static_cast<float>(value));
    const auto scale = number ? static_cast<float>(value) : 1.0f;
    m_envMesh->setScale(orvane::core::vector3df(scale, scale, scale));
  }
  // Focus events have to be skipped, because the native text control needs them for its own
  // handling of the focus.
  event.Skip();
}

void COptionsWindow::OnBackgroundImageChanged(wxFileDirPickerEvent& event) {
  // The path is stored first because LoadEnvBGImage reads it from the settings, whereas
  // LoadEnvMesh and LoadEnvAnim read their pickers.
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetBackgroundImage(event.GetPath());
  LoadEnvBGImage();
}

void COptionsWindow::OnEffectsBackgroundColourChanged(wxColourPickerEvent& event) {
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetBackgroundColour(event.GetColour());
}

void COptionsWindow::OnClearMeshClick(wxCommandEvent&) {
  m_choiceAnimation->Clear();
  m_choiceLinkNode->Clear();
  // The animation refers to the mesh node, so it is dropped before the mesh is removed and
  // released.
  DropEnvAnimation();
  if (m_envMesh) {
    m_envMesh->remove();
    m_envMesh = nullptr;
  }
  m_filePickerMesh->SetPath(wxString());
  m_filePickerAnim->SetPath(wxString());
  if (CEffectsConfig* effects = GetEffectsConfig()) {
    effects->SetEnvMeshFile(wxString());
    effects->SetEnvLinkNode(wxString());
  }
  // Clearing a choice raises no event, so the handler is called directly with an event made for
  // it. With the mesh gone it finds no link node and puts the emitters under the root of their
  // scene. This has to come after m_envMesh is set to null.
  wxCommandEvent relink(wxEVT_CHOICE, m_choiceLinkNode->GetId());
  OnLinkNodeSelected(relink);
}

void COptionsWindow::OnClearAnimClick(wxCommandEvent&) {
  // The mesh stays in the scene and loses its animators before the animation and its database are
  // released.
  if (m_envMesh) m_envMesh->removeAnimators();
  DropEnvAnimation();
  m_choiceAnimation->Clear();
  m_choiceLinkNode->Clear();
  m_filePickerAnim->SetPath(wxString());
}

// Like the other two "Clear" buttons: the picker, the setting and the texture
// it held are emptied.
void COptionsWindow::OnClearBackgroundImageClick(wxCommandEvent&) {
  m_filePickerBackgroundImage->SetPath(wxString());
  if (CEffectsConfig* effects = GetEffectsConfig()) effects->SetBackgroundImage(wxString());
  m_backgroundTexture = nullptr;
}
