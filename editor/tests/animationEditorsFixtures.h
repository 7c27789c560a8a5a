// Files of the animation-set and animation-tree editors' tests, made with the
// asset writer: animation files whose clip headers name their clips (each
// clip a stretch of one channel that lifts a node), a mesh with a node
// hierarchy, and node templates of every kind.
#pragma once

#include <string>
#include <vector>

#include "animationPlaybackSupport.h"
#include "bdaeWriter.h"

namespace lanthorn::test::anim_editors {

namespace bdae = lanthorn::test::bdae;

// Each clip 500 ms long, one after the other; over the whole file the
// translation of `target` rises from `from` to `to` (three floats each).
inline std::string ClipsDocument(const std::vector<std::string>& clips, const std::string& target = "guard_arm",
                                 const std::vector<float>& from = {31.0f, 0.0f, 130.0f},
                                 const std::vector<float>& to = {31.0f, 0.0f, 190.0f}) {
  const int32_t length = 500 * static_cast<int32_t>(clips.size());
  orvane::test::SPlayedDocument document;
  std::vector<float> values = from;
  values.insert(values.end(), to.begin(), to.end());
  document.channels = {orvane::test::Keyed(target, 1, 3, {0, length}, values)};
  document.header = {.start = 0, .end = length};
  for (size_t i = 0; i < clips.size(); ++i) {
    const int32_t start = 500 * static_cast<int32_t>(i);
    document.header.segments.push_back({clips[i], start, start + 500, 0.0f});
  }
  return orvane::test::PlayedDocument(document);
}

// "hero" holding "body" (with "arm" and "leg") and "head".
inline std::string HierarchyDocument() {
  namespace format = bdae::format;
  bdae::DocumentWriter doc;
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place hero = doc.visualScene(scenes, "scene", 1);
  doc.node(hero, "hero", "hero");
  const bdae::Place parts = doc.children(hero, 2);
  doc.node(parts, "body", "body");
  doc.node(parts.at(format::kNodeSize), "head", "head");
  const bdae::Place limbs = doc.children(parts, 2);
  doc.node(limbs, "arm", "arm");
  doc.node(limbs.at(format::kNodeSize), "leg", "leg");
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// A document without a visual scene.
inline std::string SceneLessDocument() { return ClipsDocument({"only"}); }

// Node templates: 0 State, 1 Input, 2 Output, 3 Blend (three slots), 4
// Additive, 5 TrackBlend (three slots, one input property).
constexpr const char* kTemplates = R"(<Templates>
  <Node id="0"><Name>State</Name><Input><Name>On</Name><Name>Off</Name></Input><Output>Out</Output><Type>State</Type></Node>
  <Node id="1"><Name>Clip</Name><Output>Out</Output><Type>Input</Type></Node>
  <Node id="2"><Name>Result</Name><Input><Name>In</Name></Input><Type>Output</Type></Node>
  <Node id="3"><Name>Blend</Name><Input><Name>A</Name><Name>B</Name><Name>C</Name></Input><Output>Out</Output><Type>Blend</Type></Node>
  <Node id="4"><Name>Additive</Name><Input><Name>Base</Name><Name>Layer</Name></Input><Output>Out</Output><Type>Additive</Type></Node>
  <Node id="5"><Name>Tracks</Name><Input><Name>A</Name><Name>B</Name><Name>C</Name></Input><InputProperty type="float">Mask</InputProperty><Output>Out</Output><Type>TrackBlend</Type></Node>
</Templates>
)";

}  // namespace lanthorn::test::anim_editors
