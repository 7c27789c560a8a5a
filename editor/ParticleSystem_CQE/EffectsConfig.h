// The effects editor's settings, stored as an "EffectsConfig" element inside
// "config.xml" and as the file "eff_config.xml". Stand-in until the effects
// editor exists: it keeps the preview settings that the Options window
// edits.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

class TiXmlElement;
class TiXmlNode;

class CEffectsConfig {
 public:
  // Defaults; the working directory becomes the folder of "eff_config.xml".
  CEffectsConfig();

  // With a node: reads the settings from it and its descendants. With none:
  // reads "eff_config.xml" when it exists and parses; otherwise nothing
  // changes.
  void Load(TiXmlNode* node);
  // With a parent: appends the "EffectsConfig" element to it. With none:
  // writes "eff_config.xml" (atomically) and answers whether it was written.
  bool Save(TiXmlNode* parent);

  int GetMajorVersion() const { return m_majorVersion; }
  int GetMinorVersion() const { return m_minorVersion; }

  wxColour GetBGColor() const { return m_BGColor; }
  void SetBGColor(const wxColour& colour) { m_BGColor = colour; }
  wxString GetBGImage() const { return m_BGImage; }
  void SetBGImage(const wxString& path) { m_BGImage = path; }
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
  wxColour m_BGColor;
  wxString m_BGImage;
  wxString m_envMeshFile;
  wxString m_envAnimFile;
  wxString m_envPlayAnim;
  bool m_envLoopAnim;
  wxString m_envLinkNode;
  bool m_envVisible;
  wxString m_settingsFolder;
};
