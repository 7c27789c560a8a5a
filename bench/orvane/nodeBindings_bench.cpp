// The per-frame update of 1,000 node bindings of 4 anchors each beside the
// same weighted averages computed in a plain loop.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/core/quaternion.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/CSceneManager.h"
#include "sideBySide.h"

namespace {

using orvane::f32;
using orvane::core::vector3df;
using Bindings = orvane::scene::CNodeBindingsManager;

// An empty node that answers a UID.
class CIdentifiedNode : public orvane::scene::CEmptySceneNode {
 public:
  CIdentifiedNode(std::string uid, orvane::scene::ISceneNode* parent) : CEmptySceneNode(0, parent), Uid(std::move(uid)) {}
  const char* getUID() const override { return Uid.c_str(); }
  std::string Uid;
};

void BM_NodeBindingsUpdateBesidePlainAverages(benchmark::State& state) {
  // The bindings sit behind static calls, not in an object made here, so they are cleared before
  // the run and again at its end to keep one run's bindings out of the next.
  Bindings::clearBindings();
  orvane::scene::CSceneManagerPtr scene(new orvane::scene::CSceneManager());
  orvane::scene::ISceneNode* root = scene->getRootSceneNode();
  std::vector<orvane::scene::ISceneNode*> anchors;
  for (int a = 0; a < 4; ++a) {
    auto* anchor = new CIdentifiedNode("anchor" + std::to_string(a), root);
    anchor->setPosition(vector3df(static_cast<f32>(a), 0, 0));
    anchors.push_back(anchor);
  }
  for (int n = 0; n < 1000; ++n) {
    const std::string id = "node" + std::to_string(n);
    new CIdentifiedNode(id, root);
    // Each node gets four weights of 0.25, which sum to 1, so the result is a plain mean: anchors
    // at x = 0, 1, 2 and 3 give 1.5.
    for (int a = 0; a < 4; ++a) Bindings::addBinding(id.c_str(), ("anchor" + std::to_string(a)).c_str(), 0.25f, true);
  }
  // The plain loop reads the anchors' absolute transformations and never refreshes them, so they
  // must be up to date before timing starts.
  root->refreshAbsoluteTransformation(true, true);
  // One update runs untimed, so that the timed calls are never the first.
  Bindings::update();
  std::vector<orvane::core::matrix4> results(1000);
  orvane::bench::sideBySide(
      state, "update", [] { Bindings::update(); }, "plain",
      [&] {
        for (orvane::core::matrix4& result : results) {
          vector3df position(0, 0, 0);
          // The sum starts at all zeros, not at the identity, whose W of 1 would count as an extra
          // rotation.
          orvane::core::quaternion sum(0, 0, 0, 0);
          for (const orvane::scene::ISceneNode* anchor : anchors) {
            position += anchor->getAbsolutePosition() * 0.25f;
            const orvane::core::quaternion q(anchor->getAbsoluteTransformation());
            sum = orvane::core::quaternion(sum.X + q.X * 0.25f, sum.Y + q.Y * 0.25f, sum.Z + q.Z * 0.25f,
                                           sum.W + q.W * 0.25f);
          }
          // A weighted sum of differing unit quaternions is shorter than 1, so it is brought back
          // to unit length before angles are taken from it.
          sum.normalize();
          result = orvane::core::matrix4();
          result.setTranslation(position);
          // The factor is pi / 180, as the angles come in degrees and are set in radians.
          result.setRotationRadians(sum.getRotationDegrees() * 0.017453292f);
        }
        benchmark::DoNotOptimize(results.data());
      });
  Bindings::clearBindings();
}
BENCHMARK(BM_NodeBindingsUpdateBesidePlainAverages)->Iterations(50);

}  // namespace
