// The green wireframe box that box-like editor nodes draw around themselves:
// twelve edges standing 0.01 outside the node's box, drawn after the node's
// faces with the node's transformation and material, and only while the
// process-wide "Show Trigger/CollisionBox Wireframe" option is on.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

class IWireframeBox {
 public:
  IWireframeBox();
  ~IWireframeBox();
  IWireframeBox(const IWireframeBox&) = delete;
  IWireframeBox& operator=(const IWireframeBox&) = delete;

  // Buffers on the render device's video driver; none without one. Makes the
  // box visible and green.
  void CreateBuffers();
  // The eight corners of a box of that width (X), depth (Y) and height (Z)
  // standing on the origin, widened by 0.01 on every side.
  void SetSize(float width, float depth, float height);
  // Draws the edges with the transformation and material current on the
  // driver.
  void Render();
  void SetVisible(bool visible) { m_wireframeVisible = visible; }
  bool IsWireframeVisible() const { return m_wireframeVisible; }
  orvane::video::SColor GetWireframeColor() const { return m_wireframeColor; }

  // The options window's switch; off until it is set.
  static void SetShowWireframe(bool show);
  static bool IsShowWireframe();

  const orvane::video::CVertexStreamsPtr& GetWireframeStreams() const { return m_wireframeStreams; }
  const orvane::video::IBufferPtr& GetWireframeIndices() const { return m_wireframeIndices; }

 private:
  void FillIndices();

  orvane::video::SColor m_wireframeColor;
  bool m_wireframeVisible;
  orvane::video::CVertexStreamsPtr m_wireframeStreams;
  orvane::video::IBufferPtr m_wireframeVertices;
  orvane::video::IBufferPtr m_wireframeIndices;
};
