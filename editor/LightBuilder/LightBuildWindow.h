// The light build options dialog, shown modally from the main window: it
// edits the light builder's bake settings live (each change is in the
// settings at once; the settings file is written when the dialog is closed
// by its close box), starts the bake and the lightmapper's live preview,
// opens the lightmapper configuration window and converts the scene's bake
// materials into game lightmap materials.
#pragma once

#include <functional>
#include <string>

#include "Forms/DlgLightBuildOptions.h"

class BeastJob;

class CLightBuildWindow : public DlgLightBuildOptions {
 public:
  // What the dialog asks of the level: the bake, the live preview and the
  // preview job's end. Empty members call the level manager (and delete the
  // job); tests put recorders in their place.
  struct SLevelCalls {
    std::function<void(const std::string& configFile, bool ambientOcclusion, bool noReadBack, int firstLod,
                       int lastLod, float texelPerWorldUnit)>
        bake;
    // The running preview job, or null when it could not start (the level
    // manager has logged why).
    std::function<BeastJob*()> startPreview;
    std::function<void(BeastJob* job, bool updateCamera)> applyPreview;
    // Discards the job's changes and deletes it.
    std::function<void(BeastJob* job)> discardPreview;
    std::function<void(BeastJob* job)> deleteJob;
  };
  // Replaces the calls of every dialog made from now on; returns the former.
  static SLevelCalls SetLevelCalls(SLevelCalls calls);

  // Filled from the light builder's settings.
  CLightBuildWindow(wxWindow* parent, wxWindowID id);

 protected:
  // Writes the settings file, then lets the dialog close.
  void OnClose(wxCloseEvent& event) override;
  // An empty text, a "0", a text ending in other than a digit or a value out
  // of 1 to 2147483647 is replaced by the stored dimension.
  void OnMapSizeChanged(wxCommandEvent& event) override;
  void OnEnvironmentChanged(wxCommandEvent& event) override;
  void OnLightColourChanged(wxColourPickerEvent& event) override;
  void OnSkyTextureChanged(wxFileDirPickerEvent& event) override;
  void OnAmbientOcclusionChanged(wxCommandEvent& event) override;
  void OnNamePatternChanged(wxCommandEvent& event) override;
  // "Custom" opens the lightmapper configuration window.
  void OnQualitySelected(wxCommandEvent& event) override;
  void OnBuildLightmapClick(wxCommandEvent& event) override;
  void OnStartDrubbleClick(wxCommandEvent& event) override;
  void OnCancelClick(wxCommandEvent& event) override;
  void OnDangerClick(wxCommandEvent& event) override;

 private:
  void FillControls();
  void FillEnvironment();
};
