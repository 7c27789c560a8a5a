// Link chains and their display.
// - One frame of 20 curved chains of 100 links (the chains chosen by
//   selecting their heads) through CLevelManager::Render, beside a plain loop
//   that reads the same positions and issues the same curve pieces, materials
//   and arrows on the same driver. Aim: at most 2x the loop, under 16 ms.
// - RefreshLinks, the chain choice and the frame after selecting the head of
//   a path of 10,000 and 100,000 links that links back to its start: time
//   per link should stay flat. The 100,000-link run fails when its time per
//   link is more than 3 times the 10,000-link run's (the chains are followed
//   without recursion, in time linear in their length).
// - AddLink, RemoveObjectLinks and RemoveTemplateLinks over a level of
//   10,000 and 100,000 objects linked in pairs (50,000 links at the larger),
//   then RefreshLinks: time per object should stay flat (the larger run
//   fails past 3 times the smaller's).
// Both run on a recording driver that records nothing.
#include <chrono>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "levelViewBench.h"

namespace {

using orvane::core::vector3df;

// Ids 1000 to 100,000,000 (the shared set-up gives two per object): the
// template id counter runs on across the levels of one benchmark run.
constexpr int kMostObjects = (100000000 - 1000) / 2;

struct SLinkLevel : SLevelViewBench {
  explicit SLinkLevel(bool curves)
      : SLevelViewBench(nullptr, kMostObjects,
                        {{orvane::video::EBMR_UNLIT_NON_TEXTURED, orvane::test::ETestMaterialKind::SOLID},
                         {orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR,
                          orvane::test::ETestMaterialKind::SOLID}}) {
    driver->Recording = false;
    tmpl = new CGameObjectTemplate("Node", "");
    tmpl->AddProperty(CreateProperty("LinkCurveDisplayType", "enum", curves ? "Curve" : "Line", "LABELS(Line;Curve)",
                                     "", "", ""));
    tmpl->AddProperty(CreateProperty("Link1", "object", "-1", "LINK_SELECTION", "", "", ""));
    objects.AddTemplate(tmpl);
  }

  // A path of links between objects under the root.
  std::vector<CLevelObject*> Path(int links, const vector3df& start) {
    std::vector<CLevelObject*> path;
    for (int i = 0; i <= links; ++i) {
      CLevelObject* object = level.CreateObject(root, tmpl);
      object->SetPosition(start + vector3df(10.0f * i, static_cast<float>(i % 3), 0.0f), false, false);
      path.push_back(object);
    }
    for (size_t i = 0; i + 1 < path.size(); ++i)
      path[i]->GetTemplate()->FindProperty("Link1", "")->AsObject()->SetValue(path[i + 1]->GetId());
    return path;
  }

  CGameObjectTemplate* tmpl = nullptr;
};

constexpr int kChains = 20;
constexpr int kChainLinks = 100;

void BM_RenderCurvedChains(benchmark::State& state) {
  SLinkLevel level(true);
  for (int c = 0; c < kChains; ++c)
    level.selection.Select(level.Path(kChainLinks, vector3df(0.0f, 100.0f * c, 0.0f)).front());
  level.level.RefreshLinks(nullptr);
  for (auto _ : state) {
    level.level.SetLinkDisplayDirty(true);
    level.level.Render();
  }
  state.counters["pieces"] = kChains * kChainLinks * 10;
}
BENCHMARK(BM_RenderCurvedChains)->Unit(benchmark::kMillisecond);

// The same pieces straight from the positions: per link ten pieces of its
// curve, a material per curve and one at the arrow.
void BM_PlainCurveLoop(benchmark::State& state) {
  SLinkLevel level(true);
  std::vector<std::vector<CLevelObject*>> paths;
  for (int c = 0; c < kChains; ++c) paths.push_back(level.Path(kChainLinks, vector3df(0.0f, 100.0f * c, 0.0f)));
  orvane::video::IVideoDriver* driver = level.driver.get();
  const orvane::video::CMaterialPtr material = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND_MATERIAL_COLOR, 0, "links");
  for (auto _ : state) {
    for (const std::vector<CLevelObject*>& path : paths) {
      const size_t n = path.size() - 1;
      for (size_t k = 0; k < n; ++k) {
        const vector3df p1 = path[k]->GetPosition(), p2 = path[k + 1]->GetPosition();
        const vector3df p0 = path[k == 0 ? 0 : k - 1]->GetPosition();
        const vector3df p3 = path[k + 2 <= n ? k + 2 : n]->GetPosition();
        driver->setMaterial(material);
        vector3df q = p1;
        for (int step = 1; step <= 10; ++step) {
          vector3df p;
          CLevelManager::EvaluateLinkCurve(p0, p1, p2, p3, 0.1f * step, p);
          driver->draw3DLine(q, p, orvane::video::SColor(0xFFFF0000));
          if (step == 5) driver->setMaterial(material);
          q = p;
        }
      }
    }
  }
  state.counters["pieces"] = kChains * kChainLinks * 10;
}
BENCHMARK(BM_PlainCurveLoop)->Unit(benchmark::kMillisecond);

// The shortest path measured, the one the longer ones are compared with, and
// how much more a link of a longer path may take.
constexpr int kFlatBase = 10000;
constexpr double kMostGrowth = 3.0;

// Seconds per link of each path length measured in this run.
std::map<int, double>& SecondsPerLink() {
  static std::map<int, double> seconds;
  return seconds;
}

// Refresh, choice and frame over one path and its link back to the start;
// the time per link should not grow with the path.
void BM_RefreshAndShowLongPath(benchmark::State& state) {
  SLinkLevel level(false);
  const auto links = static_cast<int>(state.range(0));
  const std::vector<CLevelObject*> path = level.Path(links, vector3df(0.0f, 0.0f, 0.0f));
  path.back()->GetTemplate()->FindProperty("Link1", "")->AsObject()->SetValue(path.front()->GetId());
  level.selection.Select(path.front());
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    level.level.RefreshLinks(nullptr);
    level.level.Render();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (level.level.GetLinkChains().size() != 1 ||
      level.level.GetLinkChains().begin()->second.size() != static_cast<size_t>(links + 1))
    state.SkipWithError("the path is not one chain of all its links");
  state.SetItemsProcessed(state.iterations() * (links + 1));
  const double perLink = seconds / static_cast<double>(state.iterations()) / (links + 1);
  SecondsPerLink()[links] = perLink;
  state.counters["ns_per_link"] = perLink * 1e9;
  const auto base = SecondsPerLink().find(kFlatBase);
  if (links == kFlatBase || base == SecondsPerLink().end()) return;
  const double growth = perLink / base->second;
  state.counters["growth"] = growth;
  if (growth > kMostGrowth) state.SkipWithError("the time per link grows with the path");
}
BENCHMARK(BM_RefreshAndShowLongPath)->Arg(kFlatBase)->Arg(100000)->Unit(benchmark::kMillisecond);

std::map<int, double>& SecondsPerObject() {
  static std::map<int, double> seconds;
  return seconds;
}

void BM_EditLinksThenRefresh(benchmark::State& state) {
  SLinkLevel level(false);
  const auto count = static_cast<int>(state.range(0));
  std::vector<std::vector<CLevelObject*>> pairs;
  for (int i = 0; i < count / 2; ++i) pairs.push_back(level.Path(1, vector3df(0.0f, 10.0f * i, 0.0f)));
  level.level.RefreshLinks(nullptr);
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // One pair in a hundred is extended to the next, and one in a hundred
    // loses its chain; the template's chains go, and all come back.
    for (size_t i = 0; i + 1 < pairs.size(); i += 100)
      level.level.AddLink(pairs[i][1]->GetId(), pairs[i + 1][0]->GetId());
    for (size_t i = 50; i < pairs.size(); i += 100) level.level.RemoveObjectLinks(pairs[i][0], false);
    level.level.RemoveTemplateLinks(level.tmpl, false);
    level.level.RefreshLinks(nullptr);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (level.level.GetLinkChains().size() != pairs.size()) state.SkipWithError("a pair has no chain");
  state.SetItemsProcessed(state.iterations() * count);
  const double perObject = seconds / static_cast<double>(state.iterations()) / count;
  SecondsPerObject()[count] = perObject;
  state.counters["ns_per_object"] = perObject * 1e9;
  const auto base = SecondsPerObject().find(10000);
  if (count == 10000 || base == SecondsPerObject().end()) return;
  const double growth = perObject / base->second;
  state.counters["growth"] = growth;
  if (growth > kMostGrowth) state.SkipWithError("the time per object grows with the level");
}
BENCHMARK(BM_EditLinksThenRefresh)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
