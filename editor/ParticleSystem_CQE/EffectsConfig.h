// The effects editor's settings, stored as an "EffectsConfig" element inside
// "config.xml" and as the file "eff_config.xml": the folders of its file
// dialogs, the last project file, the preview's background, grid and loop
// switches, the environment the Options window shows in the preview, the
// grid unit and the effects window's layout, position and size. Reading a
// file also sets the effects manager's export flags "ZUp" and "ExportCm",
// which are never written.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class TiXmlElement;
class TiXmlNode;

class CEffectsConfig {
 public:
  // Defaults; the working directory and the settings folder are the current
  // directory at construction.
  CEffectsConfig();

  // With a node: reads the settings from it and its descendants. With none:
  // reads "eff_config.xml" in the settings folder when it exists and parses;
  // otherwise nothing changes.
  void Load(TiXmlNode* node);
  // With a parent: appends the "EffectsConfig" element to it. With none:
  // writes "eff_config.xml" (atomically) and answers whether it was written.
  bool Save(TiXmlNode* parent);

  int GetMajorVersion() const { return m_majorVersion; }
  int GetMinorVersion() const { return m_minorVersion; }

  float GetUnit() const { return m_unit; }
  void SetUnit(float unit) { m_unit = unit; }
  wxString GetWorkingDirectory() const { return m_workingDirectory; }
  void SetWorkingDirectory(const wxString& path) { m_workingDirectory = path; }
  wxString GetEditorPerspective() const { return m_editorPerspective; }
  void SetEditorPerspective(const wxString& perspective) { m_editorPerspective = perspective; }
  wxString GetGameEmulator() const { return m_gameEmulator; }
  void SetGameEmulator(const wxString& path) { m_gameEmulator = path; }
  wxPoint GetWindowPosition() const { return m_windowPosition; }
  void SetWindowPosition(const wxPoint& position) { m_windowPosition = position; }
  wxSize GetWindowSize() const { return m_windowSize; }
  void SetWindowSize(const wxSize& size) { m_windowSize = size; }
  wxString GetEffectsDirectory() const { return m_effectsDirectory; }
  void SetEffectsDirectory(const wxString& path) { m_effectsDirectory = path; }
  wxString GetMaterialsDirectory() const { return m_materialsDirectory; }
  void SetMaterialsDirectory(const wxString& path) { m_materialsDirectory = path; }
  wxString GetTexturesDirectory() const { return m_texturesDirectory; }
  void SetTexturesDirectory(const wxString& path) { m_texturesDirectory = path; }
  wxString GetLastEffectsFile() const { return m_lastEffectsFile; }
  void SetLastEffectsFile(const wxString& path) { m_lastEffectsFile = path; }

  wxColour GetBackgroundColour() const { return m_backgroundColour; }
  void SetBackgroundColour(const wxColour& colour) { m_backgroundColour = colour; }
  wxString GetBackgroundImage() const { return m_backgroundImage; }
  void SetBackgroundImage(const wxString& path) { m_backgroundImage = path; }
  bool GetShowGrid() const { return m_showGrid; }
  void SetShowGrid(bool on) { m_showGrid = on; }
  bool GetHasLoop() const { return m_hasLoop; }
  void SetHasLoop(bool on) { m_hasLoop = on; }

  wxString GetEnvMeshFile() const { return m_envMeshFile; }
  void SetEnvMeshFile(const wxString& path) { m_envMeshFile = path; }
  wxString GetEnvAnimFile() const { return m_envAnimFile; }
  void SetEnvAnimFile(const wxString& path) { m_envAnimFile = path; }
  wxString GetEnvPlayAnim() const { return m_envPlayAnim; }
  void SetEnvPlayAnim(const wxString& name) { m_envPlayAnim = name; }
  bool IsEnvLoopAnim() const { return m_envLoopAnim; }
  void SetEnvLoopAnim(bool on) { m_envLoopAnim = on; }
  wxString GetEnvLinkNode() const { return m_envLinkNode; }
  void SetEnvLinkNode(const wxString& name) { m_envLinkNode = name; }
  bool IsEnvVisible() const { return m_envVisible; }
  void SetEnvVisible(bool on) { m_envVisible = on; }

  // The folder "eff_config.xml" is read from and written to.
  const wxString& GetSettingsFolder() const { return m_settingsFolder; }

 private:
  void ReadTree(TiXmlNode* node);
  bool ReadElement(TiXmlElement* element);

  int m_majorVersion;
  int m_minorVersion;
  float m_unit;
  wxString m_workingDirectory;
  wxString m_editorPerspective;
  wxString m_gameEmulator;
  wxPoint m_windowPosition;
  wxSize m_windowSize;
  wxString m_effectsDirectory;
  wxString m_materialsDirectory;
  wxString m_texturesDirectory;
  wxString m_lastEffectsFile;
  wxColour m_backgroundColour;
  wxString m_backgroundImage;
  bool m_showGrid;
  bool m_hasLoop;
  wxString m_envMeshFile;
  wxString m_envAnimFile;
  wxString m_envPlayAnim;
  bool m_envLoopAnim;
  wxString m_envLinkNode;
  bool m_envVisible;
  wxString m_settingsFolder;
};
