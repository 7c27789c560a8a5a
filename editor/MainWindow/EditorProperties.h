// The editor's settings: every user preference and the remembered layout of
// its windows, kept in "config.xml", plus the user's object-id range read
// from "id_config.xml". One instance lives from start-up to exit.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "orvane/core/vector3d.h"

class CCameraProperties;
class CEffectsConfig;
class TiXmlElement;
class TiXmlNode;

// One of the four level viewports of the main window.
struct SViewSettings {
  // 0 Perspective, 1 Front, 2 Back, 3 Left, 4 Right, 5 Top, 6 Bottom.
  int CameraType = 0;
  bool ShowGrid = true;
  bool ShowCovers = true;
  bool ShowCollision = true;
  bool ShowNavmesh = false;
  bool ShowGeometry = true;
  // Kept while the program runs; never written to "config.xml".
  bool ShowOccluder = false;
};

class CEditorProperties {
 public:
  CEditorProperties();
  ~CEditorProperties();
  CEditorProperties(const CEditorProperties&) = delete;
  CEditorProperties& operator=(const CEditorProperties&) = delete;

  // The instance, or null before construction and after destruction.
  static CEditorProperties* GetSingleton();

  // "config.xml" in the application directory. A missing or malformed file
  // leaves every setting as it is; then the effects settings read their own
  // file. A file that cannot be read is set aside ("config.xml.unreadable")
  // with a warning, so that saving the defaults does not destroy it; a window
  // placement no screen could show keeps its default, also with a warning.
  void LoadConfig();
  // Walks a node and its descendants, handing every element to Load.
  void LoadTree(TiXmlNode* node);
  // Reads one element; answers whether its children are to be read.
  bool Load(TiXmlElement* element);
  // Writes "config.xml" (atomically: a failed save leaves the old file) and
  // then the effects settings' own file. False when either could not be
  // written. A read-only "config.xml", or an unreadable one that could not be
  // set aside, is left as it is and the error is logged.
  bool Save();

  // "id_config.xml" in the application directory. True when it was read and
  // its minimum is strictly below its maximum; false when it is missing, not
  // well-formed or its range is empty or reversed.
  bool LoadIdConfig();
  void LoadIdTree(TiXmlNode* node);
  // Reads "min_id" and "max_id"; always true, so every element's children
  // are walked.
  bool LoadIdElement(TiXmlElement* element);

  // Format version of the settings file.
  int GetVersionMajor() const { return m_versionMajor; }
  int GetVersionMinor() const { return m_versionMinor; }

  // Modes and tools.
  int GetEditMode() const { return m_editMode; }
  void SetEditMode(int mode) { m_editMode = mode; }
  int GetGeometryMode() const { return m_geometryMode; }
  void SetGeometryMode(int mode) { m_geometryMode = mode; }
  int GetTransformMode() const { return m_transformMode; }
  void SetTransformMode(int mode) { m_transformMode = mode; }
  bool IsLocalCoordinates() const { return m_localCoordinates; }
  void SetLocalCoordinates(bool on) { m_localCoordinates = on; }

  // Insertion and snapping.
  bool IsInsertObjectTemplate() const { return m_insertObjectTemplate; }
  void SetInsertObjectTemplate(bool on) { m_insertObjectTemplate = on; }
  void ToggleInsertObjectTemplate() { m_insertObjectTemplate = !m_insertObjectTemplate; }
  bool IsInsertObjectClone() const { return m_insertObjectClone; }
  void SetInsertObjectClone(bool on) { m_insertObjectClone = on; }
  void ToggleInsertObjectClone() { m_insertObjectClone = !m_insertObjectClone; }
  bool IsInsertPreview() const { return m_insertPreview; }
  void SetInsertPreview(bool on) { m_insertPreview = on; }
  bool IsInsertRandomRotation() const { return m_insertRandomRotation; }
  void SetInsertRandomRotation(bool on) { m_insertRandomRotation = on; }
  bool IsInsertRandomScale() const { return m_insertRandomScale; }
  void SetInsertRandomScale(bool on) { m_insertRandomScale = on; }
  int GetQuickInsertKind() const { return m_quickInsertKind; }
  void SetQuickInsertKind(int kind) { m_quickInsertKind = kind; }
  int& GetRandomScaleOffset() { return m_randomScaleOffset; }
  void SetRandomScaleOffset(int value) { m_randomScaleOffset = value; }
  int& GetRandomRotateOffset() { return m_randomRotateOffset; }
  void SetRandomRotateOffset(int value) { m_randomRotateOffset = value; }
  int& GetSnapCollisionOffset() { return m_snapCollisionOffset; }
  void SetSnapCollisionOffset(int value) { m_snapCollisionOffset = value; }
  bool IsSnapMovement() const { return m_snapMovement; }
  void SetSnapMovement(bool on) { m_snapMovement = on; }
  int GetSnapMovementUnits() const { return m_snapMovementUnits; }
  void SetSnapMovementUnits(int units) { m_snapMovementUnits = units; }
  int GetSnapMovementMode() const { return m_snapMovementMode; }
  void SetSnapMovementMode(int mode) { m_snapMovementMode = mode; }
  float GetUnit() const { return m_unit; }
  void SetUnit(float unit) { m_unit = unit; }

  // Cameras.
  float GetMinCenterCameraDistance() const { return m_minCenterCameraDistance; }
  void SetMinCenterCameraDistance(float value) { m_minCenterCameraDistance = value; }
  float GetEditorCameraPosX() const { return m_editorCameraPosX; }
  void SetEditorCameraPosX(float value) { m_editorCameraPosX = value; }
  float GetEditorCameraPosY() const { return m_editorCameraPosY; }
  void SetEditorCameraPosY(float value) { m_editorCameraPosY = value; }
  float GetEditorCameraPosZ() const { return m_editorCameraPosZ; }
  void SetEditorCameraPosZ(float value) { m_editorCameraPosZ = value; }
  float GetGOLMinCenterCameraDistance() const { return m_GOLMinCenterCameraDistance; }
  void SetGOLMinCenterCameraDistance(float value) { m_GOLMinCenterCameraDistance = value; }
  float GetGOLEditorCameraPosX() const { return m_GOLEditorCameraPosX; }
  void SetGOLEditorCameraPosX(float value) { m_GOLEditorCameraPosX = value; }
  float GetGOLEditorCameraPosY() const { return m_GOLEditorCameraPosY; }
  void SetGOLEditorCameraPosY(float value) { m_GOLEditorCameraPosY = value; }
  float GetGOLEditorCameraPosZ() const { return m_GOLEditorCameraPosZ; }
  void SetGOLEditorCameraPosZ(float value) { m_GOLEditorCameraPosZ = value; }
  orvane::core::vector3d<float>& GetGOLCameraPos() { return m_GOLCameraPos; }
  void SetGOLCameraPos(const orvane::core::vector3d<float>& pos) { m_GOLCameraPos = pos; }
  // 0 "CameraLevel", 1 "CameraCindels", 2 "CameraGOL"; null past the end.
  CCameraProperties* GetCameraProperties(unsigned index) const;
  void AddCameraProperties(const wxString& name);
  // The level camera record's field of view and its bounds, truncated.
  int GetLevelCameraFov() const;
  int GetLevelCameraFovMin() const;
  int GetLevelCameraFovMax() const;

  // Paths and devices.
  wxString& GetWorkingDirectory() { return m_workingDirectory; }
  void SetWorkingDirectory(const wxString& path) { m_workingDirectory = path; }
  // The levels last opened or saved, whole paths, the latest first.
  const std::vector<wxString>& GetRecentLevels() const { return m_recentLevels; }
  // Puts the path first, once; the oldest beyond kMaxRecentLevels go.
  void AddRecentLevel(const wxString& path);
  static constexpr size_t kMaxRecentLevels = 10;
  int& GetLastUsedEmulator() { return m_lastUsedEmulator; }
  void SetLastUsedEmulator(int index) { m_lastUsedEmulator = index; }
  wxString GetLastDevice() const { return m_lastDevice; }
  void SetLastDevice(const wxString& device) { m_lastDevice = device; }
  // Folder of "config.xml" and "id_config.xml": the working directory when
  // the settings were built.
  wxString& GetApplicationDirectory() { return m_applicationDirectory; }

  // Window layouts.
  wxPoint& GetMainWindowPosition() { return m_mainWindowPosition; }
  void SetMainWindowPosition(const wxPoint& pos) { m_mainWindowPosition = pos; }
  wxSize& GetMainWindowSize() { return m_mainWindowSize; }
  void SetMainWindowSize(const wxSize& size) { m_mainWindowSize = size; }
  wxString& GetEditorPerspectiveString() { return m_editorPerspectiveString; }
  void SetEditorPerspectiveString(const wxString& text) { m_editorPerspectiveString = text; }
  wxPoint& GetGOLWindowPosition() { return m_GOLWindowPosition; }
  void SetGOLWindowPosition(const wxPoint& pos) { m_GOLWindowPosition = pos; }
  wxSize& GetGOLWindowSize() { return m_GOLWindowSize; }
  void SetGOLWindowSize(const wxSize& size) { m_GOLWindowSize = size; }
  wxString& GetGOLWindowPerspective() { return m_GOLWindowPerspective; }
  void SetGOLWindowPerspective(const wxString& text) { m_GOLWindowPerspective = text; }
  wxString& GetGOLSelected() { return m_GOLSelected; }
  void SetGOLSelected(const wxString& text) { m_GOLSelected = text; }
  int GetGOLPage() const { return m_GOLPage; }
  void SetGOLPage(int page) { m_GOLPage = page; }
  wxPoint& GetMultiWindowPosition() { return m_multiWindowPosition; }
  void SetMultiWindowPosition(const wxPoint& pos) { m_multiWindowPosition = pos; }
  wxSize& GetMultiWindowSize() { return m_multiWindowSize; }
  void SetMultiWindowSize(const wxSize& size) { m_multiWindowSize = size; }
  // The library editors frame's page at its last closing; kept while the
  // editor runs, never saved.
  void SetMultiWindowPage(int page) { m_multiWindowPage = page; }
  int GetMultiWindowPage() const { return m_multiWindowPage; }
  wxPoint& GetScriptWindowPosition() { return m_scriptWindowPosition; }
  void SetScriptWindowPosition(const wxPoint& pos) { m_scriptWindowPosition = pos; }
  wxSize& GetScriptWindowSize() { return m_scriptWindowSize; }
  void SetScriptWindowSize(const wxSize& size) { m_scriptWindowSize = size; }
  wxPoint& GetASLWindowPosition() { return m_ASLWindowPosition; }
  void SetASLWindowPosition(const wxPoint& pos) { m_ASLWindowPosition = pos; }
  wxSize& GetASLWindowSize() { return m_ASLWindowSize; }
  void SetASLWindowSize(const wxSize& size) { m_ASLWindowSize = size; }
  wxString& GetASLPerspective() { return m_ASLPerspective; }
  void SetASLPerspective(const wxString& text) { m_ASLPerspective = text; }
  wxPoint& GetCINEDWindowPosition() { return m_CINEDWindowPosition; }
  void SetCINEDWindowPosition(const wxPoint& pos) { m_CINEDWindowPosition = pos; }
  wxSize& GetCINEDWindowSize() { return m_CINEDWindowSize; }
  void SetCINEDWindowSize(const wxSize& size) { m_CINEDWindowSize = size; }
  wxString& GetCINEDPerspective() { return m_CINEDPerspective; }
  void SetCINEDPerspective(const wxString& text) { m_CINEDPerspective = text; }
  wxPoint& GetSpawnManagerWindowPosition() { return m_spawnManagerWindowPosition; }
  void SetSpawnManagerWindowPosition(const wxPoint& pos) { m_spawnManagerWindowPosition = pos; }
  wxSize& GetSpawnManagerWindowSize() { return m_spawnManagerWindowSize; }
  void SetSpawnManagerWindowSize(const wxSize& size) { m_spawnManagerWindowSize = size; }

  // Level viewports.
  wxColour& GetActiveColor() { return m_activeColor; }
  void SetActiveColor(const wxColour& colour) { m_activeColor = colour; }
  wxColour& GetInactiveColor() { return m_inactiveColor; }
  void SetInactiveColor(const wxColour& colour) { m_inactiveColor = colour; }
  // Index of the viewport shown alone, -1 when all four show.
  int GetMaximizedWindow() const { return m_maximizedWindow; }
  void SetMaximizedWindow(int index) { m_maximizedWindow = index; }
  SViewSettings& GetFirstWindow() { return m_firstWindow; }
  void SetFirstWindow(const SViewSettings& view) { m_firstWindow = view; }
  SViewSettings& GetSecondWindow() { return m_secondWindow; }
  void SetSecondWindow(const SViewSettings& view) { m_secondWindow = view; }
  SViewSettings& GetThirdWindow() { return m_thirdWindow; }
  void SetThirdWindow(const SViewSettings& view) { m_thirdWindow = view; }
  SViewSettings& GetFourthWindow() { return m_fourthWindow; }
  void SetFourthWindow(const SViewSettings& view) { m_fourthWindow = view; }

  // Options.
  bool IsBoxWireframe() const { return m_boxWireframe; }
  void SetBoxWireframe(bool on) { m_boxWireframe = on; }
  bool IsCollisionWireframe() const { return m_collisionWireframe; }
  void SetCollisionWireframe(bool on) { m_collisionWireframe = on; }
  bool IsSelectBoundingBox() const { return m_selectBoundingBox; }
  void SetSelectBoundingBox(bool on) { m_selectBoundingBox = on; }
  bool IsGridHideSmallCells() const { return m_gridHideSmallCells; }
  void SetGridHideSmallCells(bool on) { m_gridHideSmallCells = on; }
  bool IsGridShowFull() const { return m_gridShowFull; }
  void SetGridShowFull(bool on) { m_gridShowFull = on; }
  int& GetGridSize() { return m_gridSize; }
  void SetGridSize(int value) { m_gridSize = value; }
  int& GetGridCellSize() { return m_gridCellSize; }
  void SetGridCellSize(int value) { m_gridCellSize = value; }
  int& GetGridGroupSize() { return m_gridGroupSize; }
  void SetGridGroupSize(int value) { m_gridGroupSize = value; }
  bool IsAutolinkWaypoints() const { return m_autolinkWaypoints; }
  void SetAutolinkWaypoints(bool on) { m_autolinkWaypoints = on; }
  bool IsShowAllLinks() const { return m_showAllLinks; }
  void SetShowAllLinks(bool on) { m_showAllLinks = on; }
  bool IsShowVisibleLinks() const { return m_showVisibleLinks; }
  void SetShowVisibleLinks(bool on) { m_showVisibleLinks = on; }
  bool IsShowWpLineWithDepthTest() const { return m_showWpLineWithDepthTest; }
  void SetShowWpLineWithDepthTest(bool on) { m_showWpLineWithDepthTest = on; }
  float GetWpLineWithWidth() const { return m_wpLineWithWidth; }
  void SetWpLineWithWidth(float width) { m_wpLineWithWidth = width; }
  bool IsDisableMipmaps() const { return m_disableMipmaps; }
  void SetDisableMipmaps(bool on) { m_disableMipmaps = on; }
  bool IsDisableFog() const { return m_disableFog; }
  void SetDisableFog(bool on) { m_disableFog = on; }
  bool IsCenterOnDblClickWndw() const { return m_centerOnDblClickWndw; }
  void SetCenterOnDblClickWndw(bool on) { m_centerOnDblClickWndw = on; }
  bool IsCenterOnDblClickTree() const { return m_centerOnDblClickTree; }
  void SetCenterOnDblClickTree(bool on) { m_centerOnDblClickTree = on; }
  bool IsShowMenuOnSelect() const { return m_showMenuOnSelect; }
  void SetShowMenuOnSelect(bool on) { m_showMenuOnSelect = on; }
  bool IsRightClickSelect() const { return m_rightClickSelect; }
  void SetRightClickSelect(bool on) { m_rightClickSelect = on; }
  bool IsAnimateObjects() const { return m_animateObjects; }
  void SetAnimateObjects(bool on) { m_animateObjects = on; }
  bool IsBackupOnSave() const { return m_backupOnSave; }
  void SetBackupOnSave(bool on) { m_backupOnSave = on; }
  bool IsAllowForceLevelLoad() const { return m_allowForceLevelLoad; }
  void SetAllowForceLevelLoad(bool on) { m_allowForceLevelLoad = on; }
  bool IsAutoSave() const { return m_autoSave; }
  void SetAutoSave(bool on) { m_autoSave = on; }
  // Seconds between autosaves.
  int& GetAutoSaveInterval() { return m_autoSaveInterval; }
  void SetAutoSaveInterval(int seconds) { m_autoSaveInterval = seconds; }
  // "Normal", "Wireframe" or "Overlay".
  wxString GetCollisionDisplayType() const { return m_collisionDisplayType; }
  void SetCollisionDisplayType(const wxString& type) { m_collisionDisplayType = type; }
  wxString GetGeometryDisplayType() const { return m_geometryDisplayType; }
  void SetGeometryDisplayType(const wxString& type) { m_geometryDisplayType = type; }
  wxString GetNavmeshDisplayType() const { return m_navmeshDisplayType; }
  void SetNavmeshDisplayType(const wxString& type) { m_navmeshDisplayType = type; }
  // Unit indices: 0 inch, 1 foot, 2 mile, 3 millimetre, 4 centimetre,
  // 5 metre, 6 kilometre.
  int GetGridUnits() const { return m_gridUnits; }
  void SetGridUnits(int unit) { m_gridUnits = unit; }
  int GetSystemUnits() const { return m_systemUnits; }
  void SetSystemUnits(int unit) { m_systemUnits = unit; }
  float GetSystemUnitsScale() const { return m_systemUnitsScale; }
  void SetSystemUnitsScale(float scale) { m_systemUnitsScale = scale; }
  bool IsUsePvx() const { return m_usePvx; }
  void SetUsePvx(bool on) { m_usePvx = on; }
  bool IsViewHiddenProperties() const { return m_viewHiddenProperties; }
  void SetViewHiddenProperties(bool on) { m_viewHiddenProperties = on; }
  bool IsViewSelectionProjection() const { return m_viewSelectionProjection; }
  void SetViewSelectionProjection(bool on) { m_viewSelectionProjection = on; }
  wxColour GetEditorBGColor() const { return m_editorBGColor; }
  void SetEditorBGColor(const wxColour& colour) { m_editorBGColor = colour; }
  // The background of the preview canvases ("GolBGColor").
  wxColour GetColour() const { return m_golBGColor; }
  void SetGolBGColor(const wxColour& colour) { m_golBGColor = colour; }

  // Terrain grid and scene optimisation.
  int GetTerrainGridDetail() const { return m_terrainGridDetail; }
  void SetTerrainGridDetail(int detail) { m_terrainGridDetail = detail; }
  wxColour GetTerrainLowColor() const { return m_terrainLowColor; }
  void SetTerrainLowColor(const wxColour& colour) { m_terrainLowColor = colour; }
  wxColour GetTerrainMedColor() const { return m_terrainMedColor; }
  void SetTerrainMedColor(const wxColour& colour) { m_terrainMedColor = colour; }
  wxColour GetTerrainHighColor() const { return m_terrainHighColor; }
  void SetTerrainHighColor(const wxColour& colour) { m_terrainHighColor = colour; }
  bool IsHideSmallObjects() const { return m_hideSmallObjects; }
  void SetHideSmallObjects(bool on) { m_hideSmallObjects = on; }
  float GetHideSmallObjectsSize() const { return m_hideSmallObjectsSize; }
  void SetHideSmallObjectsSize(float size) { m_hideSmallObjectsSize = size; }

  // Object-id range: the configured pair as read from "id_config.xml", and
  // the working pair the level manager hands ids out from.
  int& GetConfiguredIdMin() { return m_configuredIdMin; }
  int& GetConfiguredIdMax() { return m_configuredIdMax; }
  int& GetIdRangeMin() { return m_idRangeMin; }
  void SetIdRangeMin(int id) { m_idRangeMin = id; }
  int& GetIdRangeMax() { return m_idRangeMax; }
  void SetIdRangeMax(int id) { m_idRangeMax = id; }

  // Number-key templates: key k answers the digit key k + 1. An unset key
  // gives an empty text.
  const wxString& GetSelectionMapEntry(int key) const;
  void SetSelectionMapEntry(int key, const wxString& name) { m_selectionMap[key] = name; }
  int GetPickedTemplate() const { return m_pickedTemplate; }
  void SetPickedTemplate(int id) { m_pickedTemplate = id; }

  CEffectsConfig* GetEffectsConfig() const { return m_pEffectsConfig.get(); }

  // Network tools (the live link). Their listeners bind 127.0.0.1 unless the
  // option "OpenNetworkTools" opens them to other hosts. The live link's port
  // is 3000 unless the option "LiveLinkPort" names another (0: any free
  // port), so that two editors on one machine, or tests, can listen apart.
  static constexpr int kDefaultLiveLinkPort = 3000;
  bool IsOpenNetworkTools() const { return m_openNetworkTools; }
  void SetOpenNetworkTools(bool on) { m_openNetworkTools = on; }
  int GetLiveLinkPort() const { return m_liveLinkPort; }
  void SetLiveLinkPort(int port) { m_liveLinkPort = port; }

 private:
  bool m_openNetworkTools = false;
  int m_liveLinkPort = kDefaultLiveLinkPort;

  void SaveTo(TiXmlNode* document) const;
  // Moves an unreadable "config.xml" out of the next save's way.
  void SetAsideUnreadableConfig(const std::string& path);

  int m_versionMajor;
  int m_versionMinor;

  int m_editMode;
  int m_geometryMode;
  int m_transformMode;
  bool m_localCoordinates;

  bool m_insertObjectTemplate;
  bool m_insertObjectClone;
  bool m_insertPreview;
  bool m_insertRandomRotation;
  bool m_insertRandomScale;
  int m_quickInsertKind;
  int m_randomScaleOffset;
  int m_randomRotateOffset;
  int m_snapCollisionOffset;
  bool m_snapMovement;
  int m_snapMovementUnits;
  int m_snapMovementMode;
  float m_unit;

  float m_minCenterCameraDistance;
  float m_editorCameraPosX;
  float m_editorCameraPosY;
  float m_editorCameraPosZ;
  float m_GOLMinCenterCameraDistance;
  float m_GOLEditorCameraPosX;
  float m_GOLEditorCameraPosY;
  float m_GOLEditorCameraPosZ;
  orvane::core::vector3d<float> m_GOLCameraPos;
  std::vector<std::unique_ptr<CCameraProperties>> m_cameraProperties;

  wxString m_workingDirectory;
  std::vector<wxString> m_recentLevels;
  int m_lastUsedEmulator;
  wxString m_lastDevice;
  wxString m_applicationDirectory;

  wxPoint m_mainWindowPosition;
  wxSize m_mainWindowSize;
  wxString m_editorPerspectiveString;
  wxPoint m_GOLWindowPosition;
  wxSize m_GOLWindowSize;
  wxString m_GOLWindowPerspective;
  wxString m_GOLSelected;
  int m_GOLPage;
  wxPoint m_multiWindowPosition;
  wxSize m_multiWindowSize;
  int m_multiWindowPage = 0;
  wxPoint m_scriptWindowPosition;
  wxSize m_scriptWindowSize;
  wxPoint m_ASLWindowPosition;
  wxSize m_ASLWindowSize;
  wxString m_ASLPerspective;
  wxPoint m_CINEDWindowPosition;
  wxSize m_CINEDWindowSize;
  wxString m_CINEDPerspective;
  wxPoint m_spawnManagerWindowPosition;
  wxSize m_spawnManagerWindowSize;

  wxColour m_activeColor;
  wxColour m_inactiveColor;
  int m_maximizedWindow;
  SViewSettings m_firstWindow;
  SViewSettings m_secondWindow;
  SViewSettings m_thirdWindow;
  SViewSettings m_fourthWindow;

  bool m_boxWireframe;
  bool m_collisionWireframe;
  bool m_selectBoundingBox;
  bool m_gridHideSmallCells;
  bool m_gridShowFull;
  int m_gridSize;
  int m_gridCellSize;
  int m_gridGroupSize;
  bool m_autolinkWaypoints;
  bool m_showAllLinks;
  bool m_showVisibleLinks;
  bool m_showWpLineWithDepthTest;
  float m_wpLineWithWidth;
  bool m_disableMipmaps;
  bool m_disableFog;
  bool m_centerOnDblClickWndw;
  bool m_centerOnDblClickTree;
  bool m_showMenuOnSelect;
  bool m_rightClickSelect;
  bool m_animateObjects;
  bool m_backupOnSave;
  bool m_allowForceLevelLoad;
  bool m_autoSave;
  int m_autoSaveInterval;
  wxString m_collisionDisplayType;
  wxString m_geometryDisplayType;
  wxString m_navmeshDisplayType;
  int m_gridUnits;
  int m_systemUnits;
  float m_systemUnitsScale;
  bool m_usePvx;
  bool m_viewHiddenProperties;
  bool m_viewSelectionProjection;
  wxColour m_editorBGColor;
  wxColour m_golBGColor;

  int m_terrainGridDetail;
  wxColour m_terrainLowColor;
  wxColour m_terrainMedColor;
  wxColour m_terrainHighColor;
  bool m_hideSmallObjects;
  float m_hideSmallObjectsSize;

  int m_configuredIdMin;
  int m_configuredIdMax;
  int m_idRangeMin;
  int m_idRangeMax;

  std::map<int, wxString> m_selectionMap;
  int m_pickedTemplate;
  std::unique_ptr<CEffectsConfig> m_pEffectsConfig;
  bool m_effectsElementSeen;
  // The last load found "config.xml" unreadable and could not set it aside:
  // saving over it would lose it.
  bool m_keepUnreadableConfig;
};

// The effects editor's settings, held by the editor settings; null when no
// settings object exists.
CEffectsConfig* GetEffectsConfig();
