// The feedback overlay: shapes become primitives for the host's renderer and
// fade by the time between two draws.
#include "tbx/remote/canvas.h"

#include <algorithm>
#include <cmath>

#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/time.h"

namespace tbx::remote {

namespace {

class AppCanvasHost : public CanvasHost {
 public:
  bool MakeContextCurrent(int window) override {
    App* app = GetApp();
    return app && app->MakeContextCurrent(window);
  }
  void GetWindowSize(int32_t& width, int32_t& height, int window) override {
    width = 0;
    height = 0;
    if (App* app = GetApp()) app->GetWindowSize(width, height, window);
  }
  void SwapBuffers(int window) override {
    if (App* app = GetApp()) app->SwapBuffers(window);
  }
  PointF NormalizePosition(const Point16& position) override {
    const App* app = GetApp();
    return app ? app->NormalizePosition(position) : PointF(0.0f, 0.0f);
  }
  uint64_t GetMicroseconds() override { return tbx::GetMicroseconds(); }
};

constexpr float kColours[5][3] = {
    {1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
constexpr float kAngleStep = 0.3926991f;  // pi / 8

}  // namespace

CanvasHost& GetAppCanvasHost() {
  static AppCanvasHost host;
  return host;
}

Canvas::Canvas(CanvasHost* host) : mHost(host ? host : &GetAppCanvasHost()) { SetColour(0, 1.0f); }

void Canvas::AddStatus(uint32_t colour, bool shortBar) {
  FeedbackShape shape;
  shape.kind = FeedbackShape::RECTANGLE;
  shape.position = PointF(-1.0f, -1.0f);
  shape.size = shortBar ? PointF(2.0f, 0.1f) : PointF(2.0f, 2.0f);
  shape.life = shortBar ? 100.0f : 1000.0f;
  shape.colour = colour;
  AddShape(shape);
}

PointF Canvas::PointToNdc(const Point16& position) {
  const PointF fraction = mHost->NormalizePosition(position);
  return PointF(2.0f * fraction.x - 1.0f, 1.0f - 2.0f * fraction.y);
}

PointF Canvas::SquareSize(float s) {
  int32_t w = 0, h = 0;
  mHost->GetWindowSize(w, h, 0);
  if (w <= 0 || h <= 0) return PointF(s, s);
  if (w > h) return PointF(s, s * static_cast<float>(w) / static_cast<float>(h));
  return PointF(s * static_cast<float>(h) / static_cast<float>(w), s);
}

void Canvas::Draw(CanvasRenderer* renderer) {
  if (mHost->MakeContextCurrent(0)) {
    int32_t w = 0, h = 0;
    mHost->GetWindowSize(w, h, 0);
    if (w <= 0 || h <= 0 || renderer == nullptr) {
      mShapes.clear();
      return;
    }
    mRenderer = renderer;
    renderer->Begin(w, h);
    const double now = static_cast<double>(mHost->GetMicroseconds()) * 0.001;
    if (mLastDrawTime == 0.0) mLastDrawTime = now;
    const float dt = static_cast<float>(now - mLastDrawTime);
    mLastDrawTime = now;
    size_t kept = 0;
    for (size_t i = 0; i < mShapes.size(); ++i) {
      FeedbackShape& shape = mShapes[i];
      DrawShape(shape, std::sqrt(std::min(1.0f, shape.life * 0.002f)));
      shape.life -= dt;
      if (shape.life > 0.0f) mShapes[kept++] = shape;
    }
    mShapes.resize(kept);
    renderer->End();
    mRenderer = nullptr;
    mHost->SwapBuffers(0);
  }
  if (renderer && mHost->MakeContextCurrent(1)) {
    int32_t w = 0, h = 0;
    mHost->GetWindowSize(w, h, 1);
    if (w > 0 && h > 0) {
      mRenderer = renderer;
      renderer->Begin(w, h);
      FeedbackShape square;
      square.kind = FeedbackShape::RECTANGLE;
      square.position = PointF(-0.25f, -0.25f);
      square.size = PointF(0.5f, 0.5f);
      square.colour = mShapes.empty() ? 3 : 2;
      DrawShape(square, 1.0f);
      renderer->End();
      mRenderer = nullptr;
      mHost->SwapBuffers(1);
    }
  }
}

void Canvas::DrawShape(const FeedbackShape& shape, float alpha) {
  SetColour(shape.colour, shape.intensity * alpha);
  SetRotation(shape.rotation);
  const float px = shape.position.x, py = shape.position.y;
  const float sx = shape.size.x, sy = shape.size.y;
  switch (shape.kind) {
    case FeedbackShape::CIRCLE:
      if (shape.solid) {
        cvBegin(TRIANGLE_FAN);
        cvVertex(px, py);
        for (int i = 0; i <= 16; ++i) {
          const float a = static_cast<float>(i) * kAngleStep;
          cvVertex(px + std::cos(a) * sx, py + std::sin(a) * sy);
        }
      } else {
        cvBegin(LINE_LOOP);
        for (int i = 0; i < 16; ++i) {
          const float a = static_cast<float>(i) * kAngleStep;
          cvVertex(px + std::cos(a) * sx, py + std::sin(a) * sy);
        }
      }
      cvEnd();
      break;
    case FeedbackShape::CROSS:
      cvBegin(shape.solid ? LINES : POINTS);
      if (!shape.solid) cvVertex(px, py);
      cvVertex(px - sx, py);
      cvVertex(px + sx, py);
      cvVertex(px, py - sy);
      cvVertex(px, py + sy);
      cvEnd();
      break;
    case FeedbackShape::POINT:
      cvBegin(POINTS);
      cvVertex(px, py);
      cvEnd();
      break;
    case FeedbackShape::RECTANGLE:
      cvBegin(shape.solid ? TRIANGLE_FAN : LINE_LOOP);
      cvVertex(px, py, 0.0f, 0.0f);
      cvVertex(px + sx, py, 1.0f, 0.0f);
      cvVertex(px + sx, py + sy, 1.0f, 1.0f);
      cvVertex(px, py + sy, 0.0f, 1.0f);
      cvEnd();
      break;
    case FeedbackShape::TRIANGLE:
      cvBegin(shape.solid ? TRIANGLES : LINE_LOOP);
      cvVertex(px - sx / 2, py - sy / 2);
      cvVertex(px + sx / 2, py - sy / 2);
      cvVertex(px, py + sy / 2);
      cvEnd();
      break;
    default:
      break;
  }
}

void Canvas::cvBegin(int primitive) {
  if (mPrimitive != -1) {
    TBX_ASSERT_MSG(false, "cvEnd() has not be called");
    return;
  }
  mCount = 0;
  mPrimitive = primitive;
}

void Canvas::cvVertex(float x, float y, float u, float v) {
  if (mPrimitive == -1) {
    TBX_ASSERT_MSG(false, "glBegin() has not be called");
    return;
  }
  if (mVertices.size() < static_cast<size_t>(mCount) + 1) mVertices.resize(static_cast<size_t>(mCount) + 1);
  mVertices[static_cast<size_t>(mCount)] = CanvasVertex{x, y, u, v};
  ++mCount;
}

void Canvas::cvEnd() {
  if (mPrimitive == -1) {
    TBX_ASSERT_MSG(false, "cvBegin() has not be called");
    return;
  }
  if (mRenderer) mRenderer->Draw(mPrimitive, mVertices.data(), mCount, mColour, mRotation);
  mPrimitive = -1;
}

void Canvas::SetColour(uint32_t index, float alpha) {
  const float* rgb = index < 5 ? kColours[index] : kColours[0];
  mColour[0] = rgb[0];
  mColour[1] = rgb[1];
  mColour[2] = rgb[2];
  mColour[3] = alpha;
}

void Canvas::SetRotation(uint32_t index) { mRotation = index < 4 ? 90.0f * static_cast<float>(index) : 0.0f; }

}  // namespace tbx::remote
