// The rotation and scale gizmos' hover test (OnMouse on a move) over 256
// mouse positions around the gizmo, beside bare loops of the same
// ray-to-ring and ray-to-capsule distances on the same rays (the hover
// should cost at most 1.5 times that, under 0.1 ms); and one rotation drag
// step on 1,000 selected objects, undo records included, beside setting the
// same rotations directly without undo (at most 2 times).
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "LevelWindow/Controls/ControlRotate.h"
#include "LevelWindow/Controls/ControlScale.h"
#include "Utils/Utils.h"
#include "levelViewBench.h"
#include "orvane/core/quaternion.h"
#include "tbx/core/event.h"

namespace {

using orvane::core::vector3df;

constexpr int kGizmoHoverPositions = 256;
constexpr int kGizmoDragObjects = 1000;

// One level view for every benchmark here (its managers are single
// instances): 1,000 objects, and the rays of 256 mouse positions.
struct SGizmoHoverBench : SLevelViewBench {
  SGizmoHoverBench() : SLevelViewBench(nullptr, kGizmoDragObjects + 8) {
    // The transform kept in the template's properties, as a level object's
    // is: a drag step writes them and records the undo steps.
    tmpl = new CGameObjectTemplate("Node", "");
    tmpl->AddProperty(CreateProperty("Position", "vector3d", "0, 0, 0", "SYNC_POSITION", "", "", ""));
    tmpl->AddProperty(CreateProperty("Rotation", "vector3d", "0, 0, 0", "SYNC_ROTATION", "", "", ""));
    tmpl->AddProperty(CreateProperty("Scale", "vector3d", "1, 1, 1", "SYNC_SCALE", "", "", ""));
    objects.AddTemplate(tmpl);
    for (int i = 0; i < kGizmoDragObjects; ++i) {
      CLevelObject* object = level.CreateObject(root, tmpl);
      object->SetPosition(vector3df(static_cast<float>(i % 40), static_cast<float>(i / 40), 0.0f), false, false);
      list.push_back(object);
    }
    Look(eye, vector3df(0.0f, 0.0f, 0.0f), 3000.0f);
    for (int i = 0; i < kGizmoHoverPositions; ++i) {
      tbx::MouseEvent event(tbx::IET_MOUSE_MOVED);
      event.mPosition = tbx::Point16(static_cast<int16_t>(300 + (i * 37) % 200), static_cast<int16_t>(200 + (i * 53) % 200));
      events.push_back(event);
      rays.push_back(GetGizmoPickRay(event.mPosition.x, event.mPosition.y));
    }
  }
  const vector3df eye{300.0f, -400.0f, 500.0f};
  const vector3df dragEye{0.0f, 0.0f, 600.0f};
  std::vector<tbx::MouseEvent> events;
  std::vector<SGizmoRay> rays;
  CGameObjectTemplate* tmpl = nullptr;
  std::vector<CLevelObject*> list;
};

// Kept until a set-up of another kind is made (the managers are single
// instances).
SGizmoHoverBench& GizmoHoverSetUp() { return lanthorn::bench::KeptSetUp<SGizmoHoverBench>(); }

void BM_RotateHover(benchmark::State& state) {
  SGizmoHoverBench& setUp = GizmoHoverSetUp();
  CControlRotate gizmo;
  gizmo.SetPosition(vector3df(0.0f, 0.0f, 0.0f));
  gizmo.Draw();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gizmo.OnMouse(setUp.events[i], setUp.eye));
    i = (i + 1) % kGizmoHoverPositions;
  }
}
BENCHMARK(BM_RotateHover);

// The rotation gizmo's three ring distances on the same rays.
void BM_RotateHoverBareLoop(benchmark::State& state) {
  SGizmoHoverBench& setUp = GizmoHoverSetUp();
  const float r = 100.0f * setUp.eye.getLength() * 0.002f;
  const SRing rings[3] = {{{0, 0, 0}, {1, 0, 0}, r}, {{0, 0, 0}, {0, 1, 0}, r}, {{0, 0, 0}, {0, 0, 1}, r}};
  int i = 0;
  for (auto _ : state) {
    const SGizmoRay& ray = setUp.rays[i];
    float sum = 0.0f;
    for (const SRing& ring : rings) {
      vector3df point;
      sum += ring.GetDistanceToLine(ray.line.start, ray.line.end, point);
    }
    benchmark::DoNotOptimize(sum);
    i = (i + 1) % kGizmoHoverPositions;
  }
}
BENCHMARK(BM_RotateHoverBareLoop);

void BM_ScaleHover(benchmark::State& state) {
  SGizmoHoverBench& setUp = GizmoHoverSetUp();
  CControlScale gizmo(false);
  gizmo.SetPosition(vector3df(0.0f, 0.0f, 0.0f));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gizmo.OnMouse(setUp.events[i], setUp.eye));
    i = (i + 1) % kGizmoHoverPositions;
  }
}
BENCHMARK(BM_ScaleHover);

// The scale gizmo's edge and shaft capsule distances on the same rays
// (its cones are not loaded here, so it tests no tips either).
void BM_ScaleHoverBareLoop(benchmark::State& state) {
  SGizmoHoverBench& setUp = GizmoHoverSetUp();
  const float s = setUp.eye.getLength() * 0.002f;
  const vector3df axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int i = 0;
  for (auto _ : state) {
    const SGizmoRay& ray = setUp.rays[i];
    bool hit = RayHitsGizmoTriangle(ray, axes[0] * (30 * s), axes[1] * (30 * s), axes[2] * (30 * s));
    for (int edge = 0; edge < 3 && !hit; ++edge)
      hit = CapsuleIntersectsLine(orvane::core::SCapsule(axes[edge] * (40 * s), axes[(edge + 1) % 3] * (40 * s), 10 * s),
                                  ray.line.start, ray.line.end);
    for (int axis = 0; axis < 3 && !hit; ++axis)
      hit = CapsuleIntersectsLine(orvane::core::SCapsule(vector3df(), axes[axis] * (100 * s), 10 * s), ray.line.start,
                                  ray.line.end);
    benchmark::DoNotOptimize(hit);
    i = (i + 1) % kGizmoHoverPositions;
  }
}
BENCHMARK(BM_ScaleHoverBareLoop);

void BM_RotateDragStep(benchmark::State& state) {
  SGizmoHoverBench& setUp = GizmoHoverSetUp();
  setUp.Look(setUp.dragEye, vector3df(0.0f, 0.0f, 0.0f), 3000.0f);
  setUp.selection.ClearSelection();
  for (CLevelObject* object : setUp.list) setUp.selection.Select(object);
  CControlRotate gizmo;
  // Local space: each object turns about its own origin.
  gizmo.SetTransform(orvane::core::matrix4());
  gizmo.SetPosition(vector3df(0.0f, 0.0f, 0.0f));
  gizmo.Draw();
  const float r = 100.0f * setUp.dragEye.getLength() * 0.002f;
  const orvane::core::vector2df grab = [&] {
    orvane::core::vector2df screen;
    ProjectToScreen(vector3df(0.7071f * r, 0.7071f * r, 0.0f), screen);
    return screen;
  }();
  tbx::MouseEvent press(tbx::IET_MOUSE_BTN_DOWN);
  press.mButton = 0;
  press.mPosition = tbx::Point16(static_cast<int16_t>(grab.X), static_cast<int16_t>(grab.Y));
  gizmo.OnMouse(press, setUp.dragEye);
  if (!gizmo.IsDragging()) state.SkipWithError("the Z ring was not picked");
  int x = static_cast<int>(grab.X);
  for (auto _ : state) {
    x += (x & 1) ? 3 : -1;
    tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
    move.mPosition = tbx::Point16(static_cast<int16_t>(x), static_cast<int16_t>(grab.Y));
    gizmo.OnMouse(move, setUp.dragEye);
    // One drag is one undo group: a release every 64 steps keeps the
    // group small, as a user's drags do.
    if ((x & 63) == 0) {
      tbx::MouseEvent release(tbx::IET_MOUSE_BTN_UP);
      release.mButton = 0;
      gizmo.OnMouse(release, setUp.dragEye);
      gizmo.OnMouse(press, setUp.dragEye);
    }
  }
  tbx::MouseEvent release(tbx::IET_MOUSE_BTN_UP);
  release.mButton = 0;
  gizmo.OnMouse(release, setUp.dragEye);
  setUp.selection.ClearSelection();
  setUp.Look(setUp.eye, vector3df(0.0f, 0.0f, 0.0f), 3000.0f);
}
BENCHMARK(BM_RotateDragStep)->Unit(benchmark::kMillisecond);

// The same rotations set directly, without undo.
void BM_RotateDirectly(benchmark::State& state) {
  SGizmoHoverBench& setUp = GizmoHoverSetUp();
  orvane::core::quaternion turn;
  turn.fromAngleAxis(0.02f, vector3df(0.0f, 0.0f, 1.0f));
  for (auto _ : state)
    for (CLevelObject* object : setUp.list) object->SetRotation(object->GetRotation() * turn, false, false);
}
BENCHMARK(BM_RotateDirectly)->Unit(benchmark::kMillisecond);

// The same rotations set directly as a recorded change (the template's
// rotation property written too) while the undo history records nothing:
// what the drag step adds to this is the gizmo and the undo records.
void BM_RotateDirectlySynced(benchmark::State& state) {
  SGizmoHoverBench& setUp = GizmoHoverSetUp();
  orvane::core::quaternion turn;
  turn.fromAngleAxis(0.02f, vector3df(0.0f, 0.0f, 1.0f));
  const bool recording = setUp.undo.SetRecording(false);
  for (auto _ : state)
    for (CLevelObject* object : setUp.list) object->SetRotation(object->GetRotation() * turn, false, true);
  setUp.undo.SetRecording(recording);
}
BENCHMARK(BM_RotateDirectlySynced)->Unit(benchmark::kMillisecond);

}  // namespace
