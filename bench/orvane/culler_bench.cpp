// The scene-graph culler over 100,000 nodes (half inside the view, a quarter
// straddling its far plane with three parts each, a quarter behind the
// camera) beside a bare loop testing the same boxes against the same frustum
// planes; "ratio" is the culler's median over the bare loop's.
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "sideBySide.h"

namespace orvane::bench {
namespace {

using core::aabbox3df;
using core::vector3df;
using scene::CSceneGraphTraversalBasedCuller;
using scene::SSceneGraphCullingTraversalTraits;

// A multiple of both 4 and 16, so the groups come out exact: 50,000 nodes in view, 25,000 on the
// far plane and 25,000 behind the camera.
constexpr u32 CULLED_NODE_COUNT = 100000;

// Boxes are 5 deep along the view axis x and one unit wide and high: d = 100 with lateral = 3
// gives (97.5, 3, 0) to (102.5, 4, 1).
aabbox3df cullerBoxAt(f32 d, f32 lateral) {
  return aabbox3df(d - 2.5f, lateral, 0.0f, d + 2.5f, lateral + 1.0f, 1.0f);
}

// A node whose parts (when it has three) answer boxes of their own; every
// registration is counted.
class CBenchPartNode : public scene::CEmptySceneNode {
 public:
  using ISceneNode::getTransformedBoundingBox;
  void sendCullingData(scene::ICullingDataConsumer& consumer) override {
    for (u32 part = 0; part < PartCount; ++part) consumer.consume(this, part);
  }
  // SBareBoxes::run repeats the steps of mode 2 by hand, so another mode here would make the two
  // sides do different work.
  u32 getAutomaticCulling(void*) const override { return 2; }
  void getTransformedBoundingBox(void* context, aabbox3df& out) override {
    const u32 part = scene::cullingPartFromContext(context);
    out = PartCount == 1 ? ISceneNode::getTransformedBoundingBox() : Parts[part];
  }
  bool onRegisterSceneNode(void*) override {
    ++*Registered;
    return true;
  }
  u32 PartCount = 1;
  aabbox3df Parts[3];
  // Points at the one counter in SCullerScene that its nodes share; it has to be set before the
  // first culling pass, as onRegisterSceneNode writes through it unconditionally.
  u64* Registered = nullptr;
};

struct SCullerScene {
  SCullerScene()
      : Scene(new scene::CSceneManager),
        Camera(new scene::CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(1, 0, 0))),
        Culler(new CSceneGraphTraversalBasedCuller<SSceneGraphCullingTraversalTraits>) {
    // The camera looks along x, so up must not lie on that axis; with z up, lateral moves a box
    // sideways in the view.
    Camera->setUpVector(vector3df(0, 0, 1));
    Scene->getRootSceneNode()->addChild(Camera.get());
    Scene->setActiveCamera(Camera);
    for (u32 i = 0; i < CULLED_NODE_COUNT; ++i) {
      boost::intrusive_ptr<CBenchPartNode> node(new CBenchPartNode);
      node->Registered = &Registered;
      const f32 lateral = static_cast<f32>(i % 16);
      const u32 quarter = i % 4;
      if (quarter < 2) {
        node->setBoundingBox(cullerBoxAt(100.0f, lateral));
      } else if (quarter == 2) {
        // The whole box spans x from 2997.5 to 3002.5, across the far plane, which forces a
        // decision per part: the first is in view, the second straddles like the node and the
        // third lies beyond, so two of three register.
        node->setBoundingBox(cullerBoxAt(3000.0f, lateral));
        node->PartCount = 3;
        node->Parts[0] = cullerBoxAt(100.0f, lateral);
        node->Parts[1] = cullerBoxAt(3000.0f, lateral);
        node->Parts[2] = cullerBoxAt(5000.0f, lateral);
      } else {
        node->setBoundingBox(cullerBoxAt(-100.0f, lateral));
      }
      Scene->getRootSceneNode()->addChild(node.get());
      Nodes.push_back(node);
    }
    // Neither side refreshes transforms or the camera while timed, so both calls come after the
    // last node is added and before SBareBoxes copies the boxes.
    Scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    Scene->setupCamera();
  }
  scene::CSceneManagerPtr Scene;
  scene::CCameraSceneNodePtr Camera;
  boost::intrusive_ptr<CSceneGraphTraversalBasedCuller<SSceneGraphCullingTraversalTraits>> Culler;
  std::vector<boost::intrusive_ptr<CBenchPartNode>> Nodes;
  u64 Registered = 0;
};

// The same boxes in flat arrays, tested as mode 2 does: the frustum's box,
// then its six planes; a straddling box has its three part boxes tested.
struct SBareBoxes {
  explicit SBareBoxes(SCullerScene& scene) {
    for (const auto& node : scene.Nodes) {
      Boxes.push_back(node->getTransformedBoundingBox());
      // Three entries go in for every node, used or not, which keeps the parts of node i at i * 3:
      // node 2 has 6, 7 and 8.
      for (u32 part = 0; part < 3; ++part) PartBoxes.push_back(node->Parts[part]);
      PartCounts.push_back(node->PartCount);
    }
  }
  u64 run(const scene::SViewFrustum& frustum) const {
    u64 registered = 0;
    const auto test = [&frustum](const aabbox3df& box) {
      // The overlap test spares a box clear of the frustum's bounds the plane tests; 0x3F sets six
      // bits, one for each plane.
      return box.overlaps(frustum.m_boundingBox) ? scene::testBoxAgainstFrustumPlanes(box, frustum, 0x3F)
                                                 : u32(scene::ECR_OUTSIDE);
    };
    for (size_t i = 0; i < Boxes.size(); ++i) {
      const u32 result = test(Boxes[i]);
      if (result == scene::ECR_INSIDE) {
        // A box wholly inside vouches for its parts, so they are counted untested.
        registered += PartCounts[i];
      } else if (result == scene::ECR_PARTIAL) {
        if (PartCounts[i] == 1) {
          registered += test(Boxes[i]) != scene::ECR_OUTSIDE;
        } else {
          for (u32 part = 0; part < 3; ++part)
            registered += test(PartBoxes[i * 3 + part]) != scene::ECR_OUTSIDE;
        }
      }
    }
    return registered;
  }
  std::vector<aabbox3df> Boxes, PartBoxes;
  std::vector<u32> PartCounts;
};

void BM_CullerAgainstBareFrustumLoop(benchmark::State& state) {
  SCullerScene scene;
  const SBareBoxes bare(scene);
  const scene::SViewFrustum& frustum = scene.Camera->getViewFrustum();
  u64 bareRegistered = 0;
  sideBySide(
      state, "culler",
      [&] {
        // Nodes only add to the counter, so each pass clears it and the value reported below is
        // the last pass's, not a sum. With the groups as laid out, both sides come to 50,000 +
        // 25,000 * 2 = 100,000.
        scene.Registered = 0;
        scene.Culler->cullNodes(scene.Scene.get(), nullptr);
        benchmark::DoNotOptimize(scene.Registered);
      },
      "bare",
      [&] {
        bareRegistered = bare.run(frustum);
        benchmark::DoNotOptimize(bareRegistered);
      });
  state.counters["registered"] = static_cast<double>(scene.Registered);
  state.counters["bare_registered"] = static_cast<double>(bareRegistered);
  state.counters["tested"] = static_cast<double>(scene.Culler->getCullingTestCount());
  state.SetItemsProcessed(state.iterations() * CULLED_NODE_COUNT);
}
BENCHMARK(BM_CullerAgainstBareFrustumLoop)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane::bench
