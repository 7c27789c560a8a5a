// One frame of cinematic playback: a cinematic of 50 objects, each with a
// position, a rotation and a scale sub-track of 100 keys, and a curved
// camera path of 100 keys, advanced through the cinematic manager (every
// name looked up through the cinematic configuration each frame), against
// the same evaluation over plain arrays of the same keys placing the same
// objects and camera, in one run. The aim is at most 3 times the plain
// evaluation:
//   BM_CinematicAdvance:          the manager's Advance;
//   BM_PlainKeysAdvance:          the plain arrays;
//   BM_CinematicAgainstPlain:     both alternated, their ratio as a counter;
//                                 "key_reads_us" times reading every key's
//                                 start from its property object directly,
//                                 the least an evaluation over the level's
//                                 properties pays each frame.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "LevelManager/LevelManager.h"
#include "cinematicBench.h"
#include "orvane/core/matrix4.h"

namespace cinematic_advance_bench {

using orvane::core::quaternion;
using orvane::core::vector3df;

constexpr int kAdvanceObjects = 50;
constexpr int kAdvanceKeys = 100;
constexpr int kAdvanceKeyStep = 100;
constexpr int kAdvanceLength = kAdvanceKeys * kAdvanceKeyStep;
constexpr int kAdvanceFrame = 16;

struct SPlainKey {
  int start;
  vector3df value;
};
using PlainKeys = std::vector<SPlainKey>;

quaternion FromDegrees(const vector3df& degrees) {
  orvane::core::matrix4 matrix;
  matrix.setRotationDegrees(degrees);
  return quaternion(matrix);
}

// The keys around the time, found as the cinematic finds them (one pass
// over the keys), and the fraction between them; the origin at time 0
// stands for a missing earlier key.
bool Around(const PlainKeys& keys, int time, const vector3df& origin, vector3df& a, vector3df& b, float& s) {
  const SPlainKey* before = nullptr;
  const SPlainKey* after = nullptr;
  for (const SPlainKey& key : keys) {
    if (key.start <= time && (!before || key.start > before->start)) before = &key;
    if (key.start >= time && (!after || key.start < after->start)) after = &key;
  }
  if (!after) after = before;
  if (!after) return false;
  a = before ? before->value : origin;
  b = after->value;
  const int ta = before ? before->start : 0;
  const int tb = after->start;
  s = ta == tb ? 0.0f : static_cast<float>(std::clamp(time, std::min(ta, tb), std::max(ta, tb)) - ta) / (tb - ta);
  return true;
}

struct SCinematicAdvance : lanthorn::bench::SCinematicSetUp {
  SCinematicAdvance() {
    CArrayProperty* tracks = lanthorn::test::Sized(Tracks("AnimatedObject"), kAdvanceObjects + 1);
    const wxString own = DecimalText(cinematic->GetId());
    lanthorn::test::Put(tracks, 0, "TrackName", own);
    lanthorn::test::Put(tracks, 0, "ReferenceId", own);
    for (int o = 0; o < kAdvanceObjects; ++o) {
      CLevelObject* child = level->CreateObject(cinematic, childTemplate);
      child->SetPosition(vector3df(static_cast<float>(o) * 100.0f, 0, 0), false, false);
      const wxString id = DecimalText(child->GetId());
      lanthorn::test::Put(tracks, o + 1, "TrackName", id);
      lanthorn::test::Put(tracks, o + 1, "ReferenceId", id);
      plain.push_back({});
      for (const auto& [kind, role] : {std::pair{"Tracks_Position", L"KeyPosition"},
                                       std::pair{"Tracks_Rotation", L"KeyRotation"},
                                       std::pair{"Tracks_Scale", L"KeyScale"}}) {
        CArrayProperty* subTracks = lanthorn::test::Inner(tracks, o + 1, kind, 1);
        lanthorn::test::Put(subTracks, 0, "TrackName", wxString(wxT(" + ")) + id + wxT(" ") + kind);
        CArrayProperty* events = lanthorn::test::Inner(subTracks, 0, "TrackEvents", kAdvanceKeys);
        keyLists.push_back(events);
        PlainKeys keys;
        for (int k = 0; k < kAdvanceKeys; ++k) {
          const float f = static_cast<float>((k * 7 + o) % 13);
          const vector3df value = role[3] == L'S' ? vector3df(1.0f + f / 13.0f, 1, 1) : vector3df(f, 2 * f, 0);
          SetInt(events, k, L"Start", k * kAdvanceKeyStep);
          SetInt(events, k, L"End", k * kAdvanceKeyStep + kAdvanceKeyStep / 2);
          SetVector(events, k, role, value);
          keys.push_back({k * kAdvanceKeyStep, value});
        }
        plain.back().push_back(std::move(keys));
      }
    }
    CArrayProperty* cameras = lanthorn::test::Sized(Tracks("Camera"), 1);
    lanthorn::test::Put(cameras, 0, "TrackName", "Path");
    lanthorn::test::Put(cameras, 0, "TrajectoryType", "Curve");
    CArrayProperty* shots = lanthorn::test::Inner(cameras, 0, "TrackEvents", kAdvanceKeys);
    for (int k = 0; k < kAdvanceKeys; ++k) {
      const vector3df position(static_cast<float>(k) * 10.0f, -500.0f, 200.0f);
      SetInt(shots, k, L"Start", k * kAdvanceKeyStep);
      SetInt(shots, k, L"End", k * kAdvanceKeyStep + kAdvanceKeyStep / 2);
      SetVector(shots, k, L"CameraPosition", position);
      SetVector(shots, k, L"CameraTarget", vector3df());
      camera.push_back({k * kAdvanceKeyStep, position});
    }
    hooks.camera = &editorCamera;
    manager = CCINED_Manager::CreateSingleton(&hooks);
    manager->SetCinematicObject(cinematic);
    manager->SetLength(kAdvanceLength);
    manager->SetCinematicCamera(true);
    manager->SetPaused(false);
    for (int o = 0; o < kAdvanceObjects; ++o) tracked.push_back(manager->GetTrackedObject(o + 1));
  }

  bool Ready() const {
    return manager->GetTrackedObjectCount() == kAdvanceObjects + 1 && manager->GetPositionSubType() >= 0 &&
           manager->GetRotationSubType() >= 0 && manager->GetScaleSubType() >= 0 &&
           std::all_of(tracked.begin(), tracked.end(), [](const CCINED_TrackedObject* t) { return t != nullptr; });
  }

  // What Advance does for these objects, over the plain arrays.
  void AdvancePlain(int elapsed) {
    plainTime = (plainTime + elapsed) % kAdvanceLength;
    const int t = plainTime;
    vector3df a, b;
    float s = 0.0f;
    for (int o = 0; o < kAdvanceObjects; ++o) {
      const std::vector<PlainKeys>& channels = plain[o];
      CCINED_TrackedObject& object = *tracked[o];
      if (Around(channels[0], t, vector3df(), a, b, s)) object.ApplyPositionOffset(a + (b - a) * s);
      if (Around(channels[1], t, vector3df(), a, b, s))
        object.ApplyRotationDelta(quaternion::slerp(FromDegrees(a), FromDegrees(b), s));
      if (Around(channels[2], t, vector3df(1, 1, 1), a, b, s)) object.ApplyScaleFactor(a + (b - a) * s);
    }
    // The three camera keys from the last one not after the time.
    size_t k = 0;
    for (size_t e = 0; e < camera.size() && camera[e].start <= t; ++e) k = e;
    const SPlainKey& p0 = camera[k];
    const SPlainKey& p1 = camera[std::min(k + 1, camera.size() - 1)];
    const SPlainKey& p2 = camera[std::min(k + 2, camera.size() - 1)];
    vector3df position = p0.value;
    if (p0.start != p2.start) {
      const double u = static_cast<double>(t - p0.start) / (p2.start - p0.start);
      const double v =
          ((1 - u) * (1 - u) * p0.start + 2 * u * (1 - u) * p1.start + u * u * p2.start - p0.start) / (p2.start - p0.start);
      position = p0.value * static_cast<float>((1 - v) * (1 - v)) + p1.value * static_cast<float>(2 * v * (1 - v)) +
                 p2.value * static_cast<float>(v * v);
    }
    const vector3df& base = cinematic->GetPosition();
    editorCamera.setPosition(position + base);
    editorCamera.setTarget(base);
    editorCamera.refreshAbsoluteTransformation();
    editorCamera.updateViewAndFrustum();
  }

  // The least any evaluation over the level's properties reads each frame:
  // every key's start from its own property object, reached directly.
  int ReadKeyStarts() const {
    int sum = 0;
    for (const CArrayProperty* events : keyLists)
      for (const CPropertiesContainer* event : events->GetElements())
        if (CBaseProperty* start = event->GetProperties().front(); start->IsInt()) sum += start->AsInt()->GetValue();
    return sum;
  }

  CEditorCamera editorCamera;
  CCINED_Manager* manager = nullptr;
  std::vector<const CArrayProperty*> keyLists;
  std::vector<CCINED_TrackedObject*> tracked;
  std::vector<std::vector<PlainKeys>> plain;
  PlainKeys camera;
  int plainTime = 0;
};

SCinematicAdvance& CinematicAdvance() { return lanthorn::bench::KeptSetUp<SCinematicAdvance>(); }

void BM_CinematicAdvance(benchmark::State& state) {
  if (!CinematicAdvance().Ready()) return state.SkipWithError("the cinematic did not open");
  for (auto _ : state) CinematicAdvance().manager->Advance(kAdvanceFrame);
}
BENCHMARK(BM_CinematicAdvance)->Unit(benchmark::kMicrosecond);

void BM_PlainKeysAdvance(benchmark::State& state) {
  if (!CinematicAdvance().Ready()) return state.SkipWithError("the cinematic did not open");
  for (auto _ : state) CinematicAdvance().AdvancePlain(kAdvanceFrame);
}
BENCHMARK(BM_PlainKeysAdvance)->Unit(benchmark::kMicrosecond);

void BM_CinematicAgainstPlain(benchmark::State& state) {
  if (!CinematicAdvance().Ready()) return state.SkipWithError("the cinematic did not open");
  using Clock = std::chrono::steady_clock;
  Clock::duration cinematic{}, plain{}, reads{};
  for (auto _ : state) {
    const auto start = Clock::now();
    CinematicAdvance().manager->Advance(kAdvanceFrame);
    const auto middle = Clock::now();
    CinematicAdvance().AdvancePlain(kAdvanceFrame);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(CinematicAdvance().ReadKeyStarts());
    cinematic += middle - start;
    plain += end - middle;
    reads += Clock::now() - end;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = static_cast<double>(cinematic.count()) / static_cast<double>(plain.count());
  state.counters["cinematic_us"] = std::chrono::duration<double, std::micro>(cinematic).count() / iterations;
  state.counters["plain_us"] = std::chrono::duration<double, std::micro>(plain).count() / iterations;
  state.counters["key_reads_us"] = std::chrono::duration<double, std::micro>(reads).count() / iterations;
}
BENCHMARK(BM_CinematicAgainstPlain)->Unit(benchmark::kMicrosecond);

}  // namespace cinematic_advance_bench
