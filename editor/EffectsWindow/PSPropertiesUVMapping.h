// The UV mapper: the texture of the particle page's emitter with its
// texture-coordinate sets drawn over it, edited with the mouse or by numbers
// on a working copy that "Apply" writes into the emitter. Quad particles use
// rectangles (Left, Bottom, Right, Top), triangle particles three points.
// Texture units run from 0 to 1 across the image, vertical values downwards.
#pragma once

#include <array>
#include <string>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "EffectsWindow/UVMapping.h"
#include "ParticlesSystem/EmitterInstance.h"

class PSPropertiesParticle;
class wxDC;

class PSPropertiesUVMapping : public UVMapping {
 public:
  static constexpr int kSetCount = cindel::CEmitterInstance::kUVSetCount;
  // A scaled image larger than this on a side is refused.
  static constexpr int kMaxScaledSide = 16384;
  // Without a texture the sets are drawn over a square of this many pixels.
  static constexpr int kBareSide = 256;
  using Set = std::array<float, 6>;

  enum class EGrab { Idle, NewShape, Move, Corner, Edge, Point, TriangleEdge };

  explicit PSPropertiesUVMapping(PSPropertiesParticle* page);

  // Takes the emitter's first texture and its sets, as the page does before
  // showing the dialog.
  void Prepare();
  // Loads the source image of a texture known to the engine by that name;
  // false (nothing drawn) when it cannot be read.
  bool LoadTexture(const std::string& name);
  // A converted platform texture's name mapped back to its source image:
  // from the first ".pvx" on becomes ".tga", then the first
  // "_textures_win32" becomes "textures". Without ".pvx" it is unchanged.
  static std::string SourceImageName(const std::string& fullName);

  // Corners (u0, u1) and (u2, u3) into the committed set, then the working
  // sets become the committed ones.
  void SetRectSet(int index, float x0, float y0, float x1, float y1);
  void SetTriangleSet(int index, const Set& values);
  void SetTriangleMode(bool triangles);
  // The zoom from the zoom choice (100 % when its entry does not convert);
  // a zoom that would make the image larger than the limit keeps the
  // previous one and its entry.
  void RebuildScaledBitmaps();
  void ResetView();
  // Clamps the current set into [0, 1], commits the working sets and writes
  // them into the emitter.
  void ApplySets();
  // Paints the view as the panel shows it, into any device context.
  void Render(wxDC& dc, const wxSize& area);

  const Set& GetWorkingSet(int index) const { return m_working[static_cast<size_t>(index)]; }
  int GetCurrentSet() const { return m_current; }
  int GetSetCount() const { return m_setCount; }
  bool IsTriangleMode() const { return m_triangles; }
  double GetZoom() const { return m_zoom; }
  bool HasTexture() const { return m_texture.IsOk(); }
  const wxImage& GetTexture() const { return m_texture; }
  const wxImage& GetAlphaView() const { return m_alpha; }
  wxPoint GetViewOrigin() const { return m_origin; }
  wxPoint GetPanOffset() const { return m_panOffset; }
  EGrab GetGrab() const { return m_grab; }
  // The grid's step in pixels, or 0 when the grid text holds no number.
  double GridStep() const;
  // Panel position of a horizontal or vertical texture value.
  int PanelX(float u) const;
  int PanelY(float v) const;

 protected:
  void OnLeftKillFocus(wxFocusEvent& event) override;
  void OnBottomKillFocus(wxFocusEvent& event) override;
  void OnRightKillFocus(wxFocusEvent& event) override;
  void OnTopKillFocus(wxFocusEvent& event) override;
  void OnP1UKillFocus(wxFocusEvent& event) override;
  void OnP1VKillFocus(wxFocusEvent& event) override;
  void OnP2UKillFocus(wxFocusEvent& event) override;
  void OnP2VKillFocus(wxFocusEvent& event) override;
  void OnP3UKillFocus(wxFocusEvent& event) override;
  void OnP3VKillFocus(wxFocusEvent& event) override;
  void OnSetChoice(wxCommandEvent& event) override;
  void OnNewSet(wxCommandEvent& event) override;
  void OnRemoveSet(wxCommandEvent& event) override;
  void OnResetPosition(wxCommandEvent& event) override;
  void OnZoomWheel(wxMouseEvent& event) override;
  void OnZoomChoice(wxCommandEvent& event) override;
  void OnShowAlphaOnly(wxCommandEvent& event) override;
  void OnGridSizeText(wxCommandEvent& event) override;
  void OnApply(wxCommandEvent& event) override;
  void OnViewEraseBackground(wxEraseEvent& event) override;
  void OnViewLeaveWindow(wxMouseEvent& event) override;
  void OnViewLeftDown(wxMouseEvent& event) override;
  void OnViewLeftUp(wxMouseEvent& event) override;
  void OnViewMotion(wxMouseEvent& event) override;
  void OnViewPaint(wxPaintEvent& event) override;
  void OnViewRightDown(wxMouseEvent& event) override;
  void OnViewRightUp(wxMouseEvent& event) override;

 private:
  // The sides of the current rectangle on the panel and which value lies
  // on each of them.
  struct SSides {
    int x0, x1, y0, y1;
    int valueX0, valueX1, valueY0, valueY1;
  };
  SSides RectSides() const;
  wxPoint TrianglePoint(int point) const;
  void RefreshFields();
  // A field's text into value `index` of the current set when it begins
  // with a finite number.
  void StoreField(wxTextCtrl* field, int index);
  void FindGrab(const wxPoint& at);
  void SetCursorFor(const wxPoint& at);
  wxPoint Origin() const { return m_origin + m_panOffset; }
  wxSize ImageSize() const;
  wxSize ScaledSize() const;
  double TextureU(int x) const;
  double TextureV(int y) const;
  void Redraw();

  PSPropertiesParticle* m_page;
  std::array<Set, kSetCount> m_working{};
  std::array<Set, kSetCount> m_committed{};
  int m_current = 0;
  int m_setCount = 1;
  bool m_triangles = false;
  EGrab m_grab = EGrab::Idle;
  // The values a corner or edge grab moves (-1: none), or the grabbed
  // triangle point or edge.
  int m_grabX = -1;
  int m_grabY = -1;
  int m_grabIndex = -1;
  bool m_newShapeMoved = false;
  bool m_dragging = false;
  wxPoint m_last;
  wxPoint m_origin{0, 0};
  bool m_panning = false;
  wxPoint m_panStart;
  wxPoint m_panOffset{0, 0};
  wxImage m_texture;
  wxImage m_alpha;
  wxBitmap m_scaledTexture;
  wxBitmap m_scaledAlpha;
  double m_zoom = 1.0;
  int m_zoomSelection = wxNOT_FOUND;
  bool m_alphaOnly = false;
};
