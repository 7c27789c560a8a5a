// A forced transformation refresh of a balanced scene tree (four children a
// node) of 10,000 and 100,000 nodes, beside a plain recursive product over
// the same relative matrices: the time per node should stay flat and within
// twice the plain product.
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/scene/CEmptySceneNode.h"

namespace {

using orvane::core::matrix4;
using orvane::core::quaternion;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;
using orvane::scene::ISceneNode;

struct STree {
  explicit STree(int count) : Root(new CEmptySceneNode(0)) {
    std::vector<ISceneNode*> nodes{Root.get()};
    for (int i = 1; i < count; ++i) {
      auto* node = new CEmptySceneNode(i, nodes[(i - 1) / 4]);
      node->setPosition(vector3df(static_cast<float>(i % 7), 1.0f, 2.0f));
      node->setRotation(quaternion(0.1f * (i % 5), 0.2f, 0.0f));
      nodes.push_back(node);
    }
    Root->refreshAbsoluteTransformation(true, true);
  }
  CEmptySceneNodePtr Root;
};

void BM_ForcedRefresh(benchmark::State& state) {
  STree tree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tree.Root->setPosition(vector3df(1.0f, 0.0f, 0.0f));
    tree.Root->refreshAbsoluteTransformation(true, true);
    benchmark::DoNotOptimize(tree.Root->getAbsoluteTransformation());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same products by recursion, without flags or caches.
void multiplyDown(const ISceneNode& node, const matrix4& parent, std::vector<matrix4>& out) {
  out.push_back(parent * node.getRelativeTransformation());
  const matrix4 mine = out.back();
  for (const ISceneNode& child : node.getChildren()) multiplyDown(child, mine, out);
}

void BM_PlainRecursiveProduct(benchmark::State& state) {
  STree tree(static_cast<int>(state.range(0)));
  std::vector<matrix4> out;
  out.reserve(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    out.clear();
    multiplyDown(*tree.Root, matrix4(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ForcedRefresh)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PlainRecursiveProduct)->Arg(10000)->Arg(100000);

}  // namespace
