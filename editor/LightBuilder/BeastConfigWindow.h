// The lightmapper configuration window: the light builder's lightmapper
// settings in four property grids, every edit stored into the settings at
// once, and "Save Config File" writing them as the configuration file later
// bakes hand to the library. It reloads the configuration file when it opens
// and no other configuration window is open; a window opened beside another
// shows the record as that one left it, unsaved edits included. Modeless; it
// destroys itself when closed.
#pragma once

#include <memory>

#include "Forms/DlgBeastConfig.h"

class CBeastSettings;
class CPropertyGridBinder;

class CBeastConfigWindow : public DlgBeastConfig {
 public:
  CBeastConfigWindow(wxWindow* parent, wxWindowID id);
  ~CBeastConfigWindow() override;

  // The configuration window opened first among those still open, or null:
  // the main window brings it forward instead of opening another.
  static CBeastConfigWindow* GetOpen();

 protected:
  void OnFrameSettingsChanged(wxPropertyGridEvent& event) override;
  void OnRenderSettingsChanged(wxPropertyGridEvent& event) override;
  void OnGISettingsChanged(wxPropertyGridEvent& event) override;
  void OnMiscSettingsChanged(wxPropertyGridEvent& event) override;
  // Writes the settings to the picked path, replacing the file whole; a
  // failed save says so and leaves the old file and the settings' file name.
  void OnSaveConfigClick(wxCommandEvent& event) override;

 private:
  void FillFrameSettings();
  void FillRenderSettings();
  void FillGISettings();
  void FillMiscSettings();
  void OnCloseWindow(wxCloseEvent& event);

  CBeastSettings& m_settings;
  std::unique_ptr<CPropertyGridBinder> m_binderFrame;
  std::unique_ptr<CPropertyGridBinder> m_binderRender;
  std::unique_ptr<CPropertyGridBinder> m_binderGI;
  std::unique_ptr<CPropertyGridBinder> m_binderMisc;
};
