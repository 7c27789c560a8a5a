// The lightmap options window: a small tool frame over the main window with
// which the user looks at baked lightmaps in the level view (lightmaps on or
// off, the resolution checker, a brightness factor, one of the bake
// materials' debug channels) and edits the two texel-density settings. Every
// change takes effect at once and the level views are drawn again. The main
// window keeps at most one; closing it makes the main window forget it.
#pragma once

#include "Forms/FrameLightmapOptions.h"

class CLightmapOptionsWindow : public FrameLightmapOptions {
 public:
  // Filled from the light builder's texel settings and the display switches;
  // the slider opens at 100 whatever brightness is set.
  explicit CLightmapOptionsWindow(wxWindow* parent);

 protected:
  void OnClose(wxCloseEvent& event) override;
  void OnUseLightmapChecked(wxCommandEvent& event) override;
  void OnShowResolutionChecked(wxCommandEvent& event) override;
  // Stores both texel fields and recomputes every lightmap-resolution scale
  // of the scene.
  void OnTexelDensityChanged(wxCommandEvent& event) override;
  // Stores the lowest-LOD scale only; no scale is recomputed.
  void OnLowestLodScaleChanged(wxCommandEvent& event) override;
  void OnLightmapScaleScroll(wxScrollEvent& event) override;
  void OnMaterialViewSelected(wxCommandEvent& event) override;

 private:
  // The field's number, written back with three decimals (no new text event).
  float ReadTexelField(wxTextCtrl* field);
  void RedrawLevelViews();
};
