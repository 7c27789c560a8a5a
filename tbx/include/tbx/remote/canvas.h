// The remote controller's feedback overlay: fading shapes for the events that
// cross the link and status rectangles for the link's state, turned into
// immediate-mode primitives in device coordinates (-1..1, y up) that a
// renderer supplied by the host draws.
#pragma once

#include <cstdint>
#include <vector>

#include "tbx/core/point.h"

namespace tbx::remote {

struct FeedbackShape {
  enum Kind : uint32_t { CIRCLE = 0, CROSS = 1, POINT = 2, RECTANGLE = 3, TRIANGLE = 4 };

  uint32_t kind = CIRCLE;
  bool solid = true;
  PointF position{0.0f, 0.0f};  // centre, or the first corner of a rectangle
  PointF size{0.0f, 0.0f};      // radii, half-lengths, or the full extent of a rectangle or triangle
  uint32_t rotation = 0;        // quarter turns: 0..3
  uint32_t colour = 1;          // 0 white, 1 grey, 2 red, 3 green, 4 blue, any other white
  float life = 1000.0f;         // milliseconds left
  float intensity = 1.0f;       // alpha factor
};

struct CanvasVertex {
  float x, y, u, v;
};

// Drawn by the host. Primitive codes: 0 closed line loop, 1 line segments,
// 2 points, 3 triangle fan, 5 triangles.
class CanvasRenderer {
 public:
  virtual ~CanvasRenderer() = default;
  // The size in pixels of the window about to be drawn.
  virtual void Begin(int width, int height) = 0;
  // `colour` is r, g, b, a in 0..1; the rotation is in degrees.
  virtual void Draw(int primitive, const CanvasVertex* vertices, int count, const float* colour, float rotation) = 0;
  virtual void End() = 0;
};

// What the canvas asks of the program: its windows (0 the main one, 1 the
// second) and the clock shapes age by. The default is the application's.
class CanvasHost {
 public:
  virtual ~CanvasHost() = default;
  virtual bool MakeContextCurrent(int window) = 0;
  virtual void GetWindowSize(int32_t& width, int32_t& height, int window) = 0;
  virtual void SwapBuffers(int window) = 0;
  // A window position as fractions of the main window, orientation applied.
  virtual PointF NormalizePosition(const Point16& position) = 0;
  virtual uint64_t GetMicroseconds() = 0;
};

// The host over tbx::GetApp and the framework clock.
CanvasHost& GetAppCanvasHost();

class Canvas {
 public:
  enum Primitive { LINE_LOOP = 0, LINES = 1, POINTS = 2, TRIANGLE_FAN = 3, TRIANGLES = 5 };

  explicit Canvas(CanvasHost* host = nullptr);

  void AddShape(const FeedbackShape& shape) { mShapes.push_back(shape); }
  // A solid rectangle over the whole window for a second, or as a bar along
  // the bottom edge for 100 ms.
  void AddStatus(uint32_t colour, bool shortBar);
  PointF PointToNdc(const Point16& position);
  // A square on screen of side s * max(width, height) / 2 pixels.
  PointF SquareSize(float s);

  // Draws and ages the shapes on window 0, then the status square on window
  // 1. Without a renderer, or with an empty main window, the list empties.
  void Draw(CanvasRenderer* renderer);
  void DrawShape(const FeedbackShape& shape, float alpha);

  void cvBegin(int primitive);
  void cvVertex(float x, float y, float u = 0.0f, float v = 0.0f);
  void cvEnd();
  void SetColour(uint32_t index, float alpha);
  void SetRotation(uint32_t index);

  const std::vector<FeedbackShape>& GetShapes() const { return mShapes; }
  void ClearShapes() { mShapes.clear(); }
  CanvasHost& GetHost() const { return *mHost; }

 private:
  CanvasHost* mHost;
  std::vector<FeedbackShape> mShapes;
  double mLastDrawTime = 0.0;  // milliseconds; 0 until the first draw
  CanvasRenderer* mRenderer = nullptr;
  float mColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float mRotation = 0.0f;
  int mPrimitive = -1;
  int mCount = 0;
  // Reused from primitive to primitive; it only grows.
  std::vector<CanvasVertex> mVertices;
};

}  // namespace tbx::remote
