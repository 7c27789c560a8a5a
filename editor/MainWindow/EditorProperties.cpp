// The editor settings object: its defaults, its single instance and the
// camera records it owns.
#include "MainWindow/EditorProperties.h"

#include "MainWindow/CameraProperties.h"
#include "MainWindow/SettingsXml.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "platform/files.h"
#include "tbx/core/assert.h"

namespace {

// Does not own the object: the constructor sets it and the destructor clears it, while the
// lifetime belongs to whoever builds the settings.
CEditorProperties* s_pEditorProperties = nullptr;

// Changes only the camera type; the other switches keep the defaults given in SViewSettings. The
// constructor uses it to start the four viewports as Perspective, Front, Left and Top.
SViewSettings ViewWithCamera(int cameraType) {
  SViewSettings view;
  view.CameraType = cameraType;
  return view;
}

}  // namespace

// Gives the settings the values that stay in force when "config.xml" is missing. Members are
// initialised in the order the header declares them, whatever the order of this list, so a new
// entry belongs at the matching place in both. Strings with no entry here start empty, and members
// with a default in the header, such as the live link's port, are not repeated.
CEditorProperties::CEditorProperties()
    : m_versionMajor(0),
      m_versionMinor(10),
      m_editMode(1),
      m_geometryMode(1),
      m_transformMode(1),
      m_localCoordinates(false),
      m_insertObjectTemplate(false),
      m_insertObjectClone(false),
      m_insertPreview(false),
      m_insertRandomRotation(false),
      m_insertRandomScale(false),
      m_quickInsertKind(0),
      m_randomScaleOffset(20),
      m_randomRotateOffset(180),
      m_snapCollisionOffset(1000),
      m_snapMovement(false),
      m_snapMovementUnits(1),
      m_snapMovementMode(0),
      m_unit(50.0f),
      m_minCenterCameraDistance(3.0f),
      // The level camera starts 27 metres (editor units are centimetres) from
      // the origin, looking down on it from +y: after one wheel notch
      // (6.25 m) or an 80-pixel pan (3.2 m) a scene about the origin is still
      // in view.
      m_editorCameraPosX(0.0f),
      m_editorCameraPosY(2400.0f),
      m_editorCameraPosZ(1200.0f),
      m_GOLMinCenterCameraDistance(3.0f),
      m_GOLEditorCameraPosX(0.0f),
      m_GOLEditorCameraPosY(8.0f),
      m_GOLEditorCameraPosZ(4.0f),
      m_GOLCameraPos(100.0f, 100.0f, 100.0f),
      m_lastUsedEmulator(0),
      m_lastDevice("localhost"),
      m_mainWindowPosition(wxDefaultPosition),
      m_mainWindowSize(1024, 768),
      m_GOLWindowPosition(wxDefaultPosition),
      m_GOLWindowSize(1024, 768),
      m_GOLPage(0),
      m_multiWindowPosition(wxDefaultPosition),
      m_multiWindowSize(1024, 768),
      m_scriptWindowPosition(wxDefaultPosition),
      m_scriptWindowSize(1024, 768),
      m_ASLWindowPosition(wxDefaultPosition),
      m_ASLWindowSize(1024, 768),
      m_CINEDWindowPosition(wxDefaultPosition),
      m_CINEDWindowSize(1024, 250),
      m_spawnManagerWindowPosition(wxDefaultPosition),
      m_spawnManagerWindowSize(800, 300),
      m_activeColor(240, 240, 10),
      m_inactiveColor(127, 127, 127),
      m_maximizedWindow(-1),
      m_firstWindow(ViewWithCamera(0)),
      m_secondWindow(ViewWithCamera(1)),
      m_thirdWindow(ViewWithCamera(3)),
      m_fourthWindow(ViewWithCamera(5)),
      m_boxWireframe(false),
      m_collisionWireframe(true),
      m_selectBoundingBox(false),
      m_gridHideSmallCells(false),
      m_gridShowFull(false),
      m_gridSize(100),
      m_gridCellSize(50),
      m_gridGroupSize(5),
      m_autolinkWaypoints(true),
      m_showAllLinks(false),
      m_showVisibleLinks(false),
      m_showWpLineWithDepthTest(false),
      // No default is given for the next two; these are the calm choices
      // until "config.xml" supplies them.
      m_wpLineWithWidth(1.0f),
      m_disableMipmaps(false),
      m_disableFog(false),
      m_centerOnDblClickWndw(true),
      m_centerOnDblClickTree(true),
      m_showMenuOnSelect(false),
      m_rightClickSelect(true),
      m_animateObjects(true),
      m_backupOnSave(true),
      m_allowForceLevelLoad(false),
      m_autoSave(true),
      m_autoSaveInterval(180),
      m_collisionDisplayType("Normal"),
      m_geometryDisplayType("Normal"),
      m_navmeshDisplayType("Normal"),
      m_gridUnits(5),
      m_systemUnits(5),
      m_systemUnitsScale(1.0f),
      m_usePvx(false),
      m_viewHiddenProperties(false),
      m_viewSelectionProjection(false),
      m_editorBGColor(80, 80, 80),
      m_golBGColor(80, 80, 80),
      m_terrainGridDetail(2),
      m_terrainLowColor(255, 255, 0),
      m_terrainMedColor(255, 255, 255),
      m_terrainHighColor(128, 128, 128),
      m_hideSmallObjects(false),
      m_hideSmallObjectsSize(0.0f),
      m_configuredIdMin(0),
      m_configuredIdMax(0),
      m_idRangeMin(0),
      m_idRangeMax(0),
      m_pickedTemplate(-1),
      m_effectsElementSeen(false),
      m_keepUnreadableConfig(false) {
  // Has to come before the assignment, which would overwrite the pointer it tests.
  TBX_ASSERT_MSG(s_pEditorProperties == nullptr, "0 == Singleton");
  // From here on GetSingleton answers this object, although its directories and camera records are
  // filled in only by the lines below.
  s_pEditorProperties = this;
  m_pEffectsConfig = std::make_unique<CEffectsConfig>();
  // Taken once, so a later change of the process's current directory does not move the settings
  // files. The working directory starts as a copy and may then differ through SetWorkingDirectory.
  m_applicationDirectory = settings_xml::FromFileText(platform::files::GetCurrentDirectory().c_str());
  m_workingDirectory = m_applicationDirectory;
  // The order of these calls fixes the indices 0, 1 and 2 that callers pass to
  // GetCameraProperties. A new record belongs after them.
  AddCameraProperties("CameraLevel");
  AddCameraProperties("CameraCindels");
  AddCameraProperties("CameraGOL");
}

CEditorProperties::~CEditorProperties() {
  // Cleared by hand so that the records go while GetSingleton still answers this object; left to
  // the members' own destruction, they would go after the pointer is null.
  m_cameraProperties.clear();
  TBX_ASSERT_MSG(s_pEditorProperties != nullptr, "Singleton");
  // The comparison keeps one object's end from clearing a pointer that names another.
  if (s_pEditorProperties == this) s_pEditorProperties = nullptr;
}

CEditorProperties* CEditorProperties::GetSingleton() { return s_pEditorProperties; }

// The settings keep ownership of the record returned. With the constructor's three records, index
// 3 gives null, and a negative number turned unsigned is far past the end and gives null too.
CCameraProperties* CEditorProperties::GetCameraProperties(unsigned index) const {
  return index < m_cameraProperties.size() ? m_cameraProperties[index].get() : nullptr;
}

// The new record's index is the count before the call. Each record has its own allocation, so
// growth of the vector does not move it, and pointers handed out earlier and views attached to its
// models stay valid.
void CEditorProperties::AddCameraProperties(const wxString& name) {
  m_cameraProperties.push_back(std::make_unique<CCameraProperties>(settings_xml::ToFileText(name)));
}

// Reads record 0 without a check, relying on the constructor having added it; the two methods
// below do the same.
int CEditorProperties::GetLevelCameraFov() const {
  return settings_xml::TruncateToInt(m_cameraProperties[0]->GetFov().GetValue());
}

// A fractional minimum comes out below the record's own: 30.5 gives 30.
int CEditorProperties::GetLevelCameraFovMin() const {
  return settings_xml::TruncateToInt(m_cameraProperties[0]->GetFov().GetMin());
}

// A fractional maximum stays inside the record's range: 120.5 gives 120.
int CEditorProperties::GetLevelCameraFovMax() const {
  return settings_xml::TruncateToInt(m_cameraProperties[0]->GetFov().GetMax());
}

// Looks up with find, so asking for an unset key adds no entry. The static empty text gives the
// returned reference something lasting to refer to. Digit key 1 is looked up as key 0.
const wxString& CEditorProperties::GetSelectionMapEntry(int key) const {
  static const wxString s_empty;
  const auto entry = m_selectionMap.find(key);
  return entry != m_selectionMap.end() ? entry->second : s_empty;
}

// Also gives null late in the settings' destruction: the destructor clears the instance pointer
// before the effects settings, a member, are destroyed.
CEffectsConfig* GetEffectsConfig() {
  CEditorProperties* properties = CEditorProperties::GetSingleton();
  return properties != nullptr ? properties->GetEffectsConfig() : nullptr;
}
