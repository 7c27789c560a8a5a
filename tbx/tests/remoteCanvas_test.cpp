// The remote feedback canvas on a recording renderer: the primitive stream of
// each shape, the colours and rotations, the fading and ageing by the time
// between draws, the status square of the second window, and the misuse of
// the begin/vertex/end sequence.
#include "tbx/remote/canvas.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quietAsserts.h"
#include "recordingLogOutput.h"
#include "remoteTesting.h"

namespace {

using tbx::remote::Canvas;
using tbx::remote::CanvasVertex;
using tbx::remote::FeedbackShape;

// Feeds shapes to a canvas and compares what reaches a recording renderer. Fake windows supply the
// sizes and the time, so a test ages the shapes by moving the microseconds between two draws. A
// draw first shows each shape with the life it still has, then subtracts the elapsed time and
// removes what has run out. The last test calls the primitive functions out of order from inside a
// draw.
constexpr float kStep = 0.3926991f;

// Life, colour, rotation and intensity keep their defaults; the tests below rely on a default life
// of 1000 ms.
FeedbackShape MakeShape(uint32_t kind, bool solid) {
  FeedbackShape shape;
  shape.kind = kind;
  shape.solid = solid;
  shape.position = tbx::PointF(0.1f, 0.2f);
  shape.size = tbx::PointF(0.3f, 0.4f);
  return shape;
}

// Sixteen steps make a full turn. Step 0 lies at the right: for the shape above that is (0.1 +
// 0.3, 0.2) = (0.4, 0.2).
std::vector<CanvasVertex> Rim(int count, float px, float py, float sx, float sy) {
  std::vector<CanvasVertex> rim;
  for (int i = 0; i < count; ++i)
    rim.push_back({px + std::cos(i * kStep) * sx, py + std::sin(i * kStep) * sy, 0.0f, 0.0f});
  return rim;
}

std::vector<CanvasVertex> SolidCircle() {
  std::vector<CanvasVertex> v{{0.1f, 0.2f, 0.0f, 0.0f}};
  // Seventeen rim points, because a fan doesn't close by itself: the last repeats the first. With
  // the centre that makes 18.
  for (const CanvasVertex& rim : Rim(17, 0.1f, 0.2f, 0.3f, 0.4f)) v.push_back(rim);
  return v;
}

// The code is the primitive's number: 0 a loop, 1 separate segments, 2 points, 3 a fan, 5
// triangles. The name becomes part of the test's name, so it must be unique and hold no spaces.
struct StreamCase {
  const char* name;
  FeedbackShape shape;
  int code;
  std::vector<CanvasVertex> vertices;
};

const StreamCase kStreams[] = {
    {"SolidCircleIsAFanOfEighteen", MakeShape(FeedbackShape::CIRCLE, true), 3, SolidCircle()},
    {"OutlineCircleIsALoopOfSixteen", MakeShape(FeedbackShape::CIRCLE, false), 0, Rim(16, 0.1f, 0.2f, 0.3f, 0.4f)},
    {"SolidCrossIsTwoSegments",
     MakeShape(FeedbackShape::CROSS, true),
     1,
     {{-0.2f, 0.2f, 0, 0}, {0.4f, 0.2f, 0, 0}, {0.1f, -0.2f, 0, 0}, {0.1f, 0.6f, 0, 0}}},
    {"OutlineCrossIsFivePoints",
     MakeShape(FeedbackShape::CROSS, false),
     2,
     {{0.1f, 0.2f, 0, 0}, {-0.2f, 0.2f, 0, 0}, {0.4f, 0.2f, 0, 0}, {0.1f, -0.2f, 0, 0}, {0.1f, 0.6f, 0, 0}}},
    {"PointIsOnePoint", MakeShape(FeedbackShape::POINT, true), 2, {{0.1f, 0.2f, 0, 0}}},
    {"OutlinePointIsOnePointToo", MakeShape(FeedbackShape::POINT, false), 2, {{0.1f, 0.2f, 0, 0}}},
    {"SolidRectangleIsATexturedFan",
     MakeShape(FeedbackShape::RECTANGLE, true),
     3,
     {{0.1f, 0.2f, 0, 0}, {0.4f, 0.2f, 1, 0}, {0.4f, 0.6f, 1, 1}, {0.1f, 0.6f, 0, 1}}},
    {"OutlineRectangleIsATexturedLoop",
     MakeShape(FeedbackShape::RECTANGLE, false),
     0,
     {{0.1f, 0.2f, 0, 0}, {0.4f, 0.2f, 1, 0}, {0.4f, 0.6f, 1, 1}, {0.1f, 0.6f, 0, 1}}},
    {"SolidTriangleIsOneTriangle",
     MakeShape(FeedbackShape::TRIANGLE, true),
     5,
     {{-0.05f, 0.0f, 0, 0}, {0.25f, 0.0f, 0, 0}, {0.1f, 0.4f, 0, 0}}},
    {"OutlineTriangleIsALoop",
     MakeShape(FeedbackShape::TRIANGLE, false),
     0,
     {{-0.05f, 0.0f, 0, 0}, {0.25f, 0.0f, 0, 0}, {0.1f, 0.4f, 0, 0}}},
};

class CanvasStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(CanvasStreamTest, ShapeBecomesItsPrimitive) {
  tbx_test::FakeWindows windows;
  tbx_test::RecordingRenderer renderer;
  Canvas canvas(&windows);
  const StreamCase& c = GetParam();
  canvas.AddShape(c.shape);
  canvas.Draw(&renderer);
  ASSERT_EQ(renderer.primitives.size(), 1u);
  const auto& drawn = renderer.primitives[0];
  EXPECT_EQ(drawn.code, c.code);
  ASSERT_EQ(drawn.vertices.size(), c.vertices.size());
  for (size_t i = 0; i < c.vertices.size(); ++i) {
    // Positions come from float arithmetic and get a tolerance; the texture coordinates are plain
    // 0 or 1 and must match exactly.
    EXPECT_NEAR(drawn.vertices[i].x, c.vertices[i].x, 1e-6) << "vertex " << i;
    EXPECT_NEAR(drawn.vertices[i].y, c.vertices[i].y, 1e-6) << "vertex " << i;
    EXPECT_EQ(drawn.vertices[i].u, c.vertices[i].u) << "vertex " << i;
    EXPECT_EQ(drawn.vertices[i].v, c.vertices[i].v) << "vertex " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Canvas, CanvasStreamTest, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST(Canvas, SolidCircleClosesOnItsFirstRimVertex) {
  tbx_test::FakeWindows windows;
  tbx_test::RecordingRenderer renderer;
  Canvas canvas(&windows);
  canvas.AddShape(MakeShape(FeedbackShape::CIRCLE, true));
  canvas.Draw(&renderer);
  const auto& v = renderer.primitives.at(0).vertices;
  EXPECT_NEAR(v[17].x, v[1].x, 1e-6);
  EXPECT_NEAR(v[17].y, v[1].y, 1e-6);
}

TEST(Canvas, ColoursRotationsAndAlpha) {
  struct Case {
    uint32_t colour;
    uint32_t rotation;
    float rgb[3];
    float degrees;
  };
  // Rotation counts quarter turns, but only from 0 to 3: 7 gives 0 degrees and not the 270 that
  // wrapping round would give. Colours past the table draw white, and 0xFFFFFFFE is -2 as a signed
  // number.
  const Case cases[] = {
      {0, 0, {1, 1, 1}, 0},         {1, 1, {0.5f, 0.5f, 0.5f}, 90}, {2, 2, {1, 0, 0}, 180},
      {3, 3, {0, 1, 0}, 270},       {4, 4, {0, 0, 1}, 0},           {5, 7, {1, 1, 1}, 0},
      {0xFFFFFFFEu, 0, {1, 1, 1}, 0},  // a negative index draws white
  };
  tbx_test::FakeWindows windows;
  tbx_test::RecordingRenderer renderer;
  Canvas canvas(&windows);
  for (const Case& c : cases) {
    FeedbackShape shape = MakeShape(FeedbackShape::POINT, true);
    shape.colour = c.colour;
    shape.rotation = c.rotation;
    shape.intensity = 0.5f;
    canvas.AddShape(shape);
  }
  canvas.Draw(&renderer);
  // Shapes are drawn in the order they were added, so primitive i belongs to case i.
  ASSERT_EQ(renderer.primitives.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& drawn = renderer.primitives[i];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(drawn.colour[k], cases[i].rgb[k]) << "case " << i;
    EXPECT_FLOAT_EQ(drawn.colour[3], 0.5f);  // life 1000: full strength, times the intensity
    EXPECT_EQ(drawn.rotation, cases[i].degrees) << "case " << i;
  }
}

TEST(Canvas, FirstDrawAgesNothingLaterDrawsAgeByTheTimeBetween) {
  tbx_test::FakeWindows windows;
  tbx_test::RecordingRenderer renderer;
  Canvas canvas(&windows);
  canvas.AddShape(MakeShape(FeedbackShape::POINT, true));  // life 1000
  // A large first time shows that the first draw has no earlier one to measure from: the life
  // stays 1000.
  windows.microseconds = 900000000;
  canvas.Draw(&renderer);
  ASSERT_EQ(canvas.GetShapes().size(), 1u);
  EXPECT_EQ(canvas.GetShapes()[0].life, 1000.0f);
  windows.microseconds += 600000;  // 600 ms
  canvas.Draw(&renderer);
  ASSERT_EQ(canvas.GetShapes().size(), 1u);
  EXPECT_NEAR(canvas.GetShapes()[0].life, 400.0f, 1e-3);
  windows.microseconds += 150000;
  canvas.Draw(&renderer);
  // Drawn with the life it had before this draw's ageing: 400 ms left.
  EXPECT_FLOAT_EQ(renderer.primitives.back().colour[3], std::sqrt(0.8f));
  // The previous draw left 400 - 150 = 250 ms. Taking off another 250 gives exactly 0, which
  // already counts as gone.
  windows.microseconds += 250000;
  canvas.Draw(&renderer);
  EXPECT_TRUE(canvas.GetShapes().empty());
}

TEST(Canvas, ShortStatusDrawsOnceAtRootOfAFifthAndGoesAfterAHundredMilliseconds) {
  tbx_test::FakeWindows windows;
  tbx_test::RecordingRenderer renderer;
  Canvas canvas(&windows);
  // Without this draw the next one would be the first, age nothing and leave the bar in the list.
  canvas.Draw(&renderer);  // starts the clock
  canvas.AddStatus(4, true);
  ASSERT_EQ(canvas.GetShapes().size(), 1u);
  // A copy, because the draw below removes the shape from the list.
  const FeedbackShape bar = canvas.GetShapes()[0];
  EXPECT_EQ(bar.kind, FeedbackShape::RECTANGLE);
  EXPECT_TRUE(bar.solid);
  EXPECT_EQ(bar.position.x, -1.0f);
  EXPECT_EQ(bar.position.y, -1.0f);
  EXPECT_EQ(bar.size.x, 2.0f);
  EXPECT_EQ(bar.size.y, 0.1f);
  EXPECT_EQ(bar.life, 100.0f);
  EXPECT_EQ(bar.colour, 4u);
  windows.microseconds += 100000;
  canvas.Draw(&renderer);
  ASSERT_EQ(renderer.primitives.size(), 1u);
  // The strength is the root of life / 500, so 100 ms gives the root of 0.2. From 500 ms upwards a
  // shape is at full strength.
  EXPECT_FLOAT_EQ(renderer.primitives[0].colour[3], std::sqrt(0.2f));
  EXPECT_EQ(renderer.primitives[0].colour[2], 1.0f);  // blue
  EXPECT_TRUE(canvas.GetShapes().empty());
  canvas.Draw(&renderer);
  EXPECT_EQ(renderer.primitives.size(), 1u);

  // The long form covers the full height, 2.0 instead of 0.1, and lasts 1000 ms.
  canvas.AddStatus(3, false);
  EXPECT_EQ(canvas.GetShapes()[0].size.y, 2.0f);
  EXPECT_EQ(canvas.GetShapes()[0].life, 1000.0f);
}

TEST(Canvas, StatusSquareOfTheSecondWindowIsRedWhileShapesRemainThenGreen) {
  tbx_test::FakeWindows windows;
  // Giving the second window a size is what makes the canvas draw it.
  windows.width1 = 200;
  windows.height1 = 100;
  tbx_test::RecordingRenderer renderer;
  Canvas canvas(&windows);
  canvas.Draw(&renderer);
  FeedbackShape shape = MakeShape(FeedbackShape::POINT, true);
  shape.life = 50.0f;
  canvas.AddShape(shape);
  // Ten of the 50 ms pass, so the point survives this draw and the square is red.
  windows.microseconds += 10000;
  canvas.Draw(&renderer);
  // Window 0 with its point, then window 1 with its square.
  ASSERT_EQ(renderer.begins.size(), 4u);
  EXPECT_EQ(renderer.begins[2], std::make_pair(800, 400));
  EXPECT_EQ(renderer.begins[3], std::make_pair(200, 100));
  ASSERT_EQ(renderer.primitives.size(), 3u);  // green square, point, red square
  const auto& red = renderer.primitives[2];
  EXPECT_EQ(red.code, 3);
  ASSERT_EQ(red.vertices.size(), 4u);
  EXPECT_EQ(red.vertices[0].x, -0.25f);
  EXPECT_EQ(red.vertices[0].y, -0.25f);
  EXPECT_EQ(red.vertices[2].x, 0.25f);
  EXPECT_EQ(red.vertices[2].y, 0.25f);
  EXPECT_EQ(red.colour[0], 1.0f);
  EXPECT_EQ(red.colour[1], 0.0f);
  EXPECT_EQ(red.colour[3], 1.0f);
  const auto& firstGreen = renderer.primitives[0];
  EXPECT_EQ(firstGreen.colour[0], 0.0f);
  EXPECT_EQ(firstGreen.colour[1], 1.0f);
  windows.microseconds += 50000;
  canvas.Draw(&renderer);  // the point's last draw: it goes, so the square turns green
  // The point had 40 ms left and 50 have passed. The square's colour is chosen after the ageing,
  // so it turns green in the same draw that shows the point for the last time.
  EXPECT_EQ(renderer.primitives.back().colour[1], 1.0f);
  EXPECT_EQ(renderer.primitives.back().colour[0], 0.0f);
  EXPECT_EQ(windows.swaps, (std::vector<int>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(renderer.ends, 6);
}

TEST(Canvas, WithoutRendererOrMainWindowTheListEmpties) {
  tbx_test::FakeWindows windows;
  windows.width1 = 10;
  windows.height1 = 10;
  Canvas canvas(&windows);
  canvas.AddStatus(4, false);
  // With no renderer the shapes are dropped at once, whatever life they have left, and no window
  // is swapped.
  canvas.Draw(nullptr);
  EXPECT_TRUE(canvas.GetShapes().empty());
  EXPECT_TRUE(windows.swaps.empty());

  tbx_test::RecordingRenderer renderer;
  canvas.AddStatus(4, false);
  // Height 0 with a width still set drops the shapes and ends the whole draw, unlike the width of
  // 0 further down.
  windows.height0 = 0;
  canvas.Draw(&renderer);
  EXPECT_TRUE(canvas.GetShapes().empty());
  EXPECT_TRUE(renderer.begins.empty());  // window 1 is not drawn either

  // Without a main window at all, only the second one is drawn.
  windows.width0 = 0;
  canvas.AddStatus(4, false);
  canvas.Draw(&renderer);
  // Here the list is left alone: the shape is neither drawn nor removed.
  EXPECT_EQ(canvas.GetShapes().size(), 1u);
  EXPECT_EQ(renderer.begins, (std::vector<std::pair<int, int>>{{10, 10}}));
}

TEST(Canvas, SquareSizeAndWindowPositions) {
  tbx_test::FakeWindows windows;
  Canvas canvas(&windows);
  // The longer side of the window gets the size as given and the other is stretched by the ratio:
  // at 800 by 400, y becomes 0.1 * 800 / 400 = 0.2.
  tbx::PointF size = canvas.SquareSize(0.1f);
  EXPECT_FLOAT_EQ(size.x, 0.1f);
  EXPECT_FLOAT_EQ(size.y, 0.2f);
  windows.width0 = 300;
  windows.height0 = 600;
  size = canvas.SquareSize(0.1f);
  EXPECT_FLOAT_EQ(size.x, 0.2f);
  EXPECT_FLOAT_EQ(size.y, 0.1f);
  // Pixels map to -1..1 with y turned upwards: x = 75 / 300 * 2 - 1 = -0.5 and y = 1 - 150 / 600 *
  // 2 = 0.5.
  const tbx::PointF ndc = canvas.PointToNdc(tbx::Point16(75, 150));
  EXPECT_FLOAT_EQ(ndc.x, -0.5f);
  EXPECT_FLOAT_EQ(ndc.y, 0.5f);
}

// Misuses the sequence while the canvas draws, so that a finished primitive
// reaches this renderer.
class MisusingRenderer : public tbx_test::RecordingRenderer {
 public:
  // Must be given the canvas that will draw with it, and that canvas has to outlive it.
  explicit MisusingRenderer(Canvas& canvas) : mCanvas(canvas) {}
  // Runs inside Canvas::Draw, when the canvas already has this renderer to send finished
  // primitives to. The refused second cvBegin leaves the open fan as it was, so (1, 2) and (3, 4)
  // end up in the same primitive.
  void Begin(int width, int height) override {
    RecordingRenderer::Begin(width, height);
    mCanvas.cvVertex(9, 9);  // no primitive open
    mCanvas.cvEnd();         // nothing to end
    mCanvas.cvBegin(Canvas::TRIANGLE_FAN);
    mCanvas.cvVertex(1, 2);
    mCanvas.cvBegin(Canvas::LINE_LOOP);  // still open: refused
    mCanvas.cvVertex(3, 4);
    mCanvas.cvEnd();
  }

 private:
  Canvas& mCanvas;
};

TEST(Canvas, MisusedSequenceAssertsAndChangesNothing) {
  lanthorn::test::QuietAsserts quiet;
  tbx_test::LogCapture capture;
  // Turns off only the dialog and leaves logging on, because the test reads the assertion texts
  // from the captured log.
  tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_DIALOG);
  tbx_test::FakeWindows windows;
  Canvas canvas(&windows);
  MisusingRenderer renderer(canvas);
  canvas.Draw(&renderer);
  // The canvas holds no shapes, so this one primitive can only come from the calls in Begin().
  ASSERT_EQ(renderer.primitives.size(), 1u);
  EXPECT_EQ(renderer.primitives[0].code, 3);
  ASSERT_EQ(renderer.primitives[0].vertices.size(), 2u);
  EXPECT_EQ(renderer.primitives[0].vertices[1].x, 3.0f);
  EXPECT_TRUE(capture.AssertLogged("cvEnd() has not be called"));
  EXPECT_TRUE(capture.AssertLogged("glBegin() has not be called"));
  EXPECT_TRUE(capture.AssertLogged("cvBegin() has not be called"));
}

}  // namespace
