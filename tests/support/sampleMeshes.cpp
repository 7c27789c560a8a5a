// The harbour sample's meshes: each a geometry of boxes and cylinders whose
// faces fall into one or two material groups, one node instancing it with its
// material bindings, one effect over the engine's shader sources (a texture
// tinted by a colour) and one material per texture, whose diffuse map names
// the texture's image entry; the baked quay's and crate's materials are of
// the bake effect instead, over two UV sets. Nodes for the exports follow,
// each hidden over a geometry of its own. The textures are 16 x 16 uncompressed TGA files
// with a two-colour pattern.
#include "sampleMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "bdaeWriter.h"
#include "lightmapShaders.h"
#include "tileSetWriter.h"

namespace lanthorn::test::bdae {

namespace {

constexpr float kPi = 3.14159265358979f;

// One material's triangles: positions, normals and texture coordinates with
// indices local to the group.
struct Group {
  std::vector<float> positions, normals, uvs;
  std::vector<uint16_t> indices;

  uint16_t vertex(const float p[3], const float n[3], float u, float v) {
    const auto index = static_cast<uint16_t>(positions.size() / 3);
    positions.insert(positions.end(), p, p + 3);
    normals.insert(normals.end(), n, n + 3);
    uvs.push_back(u);
    uvs.push_back(v);
    return index;
  }
  // A quad of corners a, b, c, d (counter-clockwise seen from the front).
  void quad(const float a[3], const float b[3], const float c[3], const float d[3], const float n[3], float uScale,
            float vScale) {
    const uint16_t i0 = vertex(a, n, 0.0f, vScale);
    const uint16_t i1 = vertex(b, n, uScale, vScale);
    const uint16_t i2 = vertex(c, n, uScale, 0.0f);
    const uint16_t i3 = vertex(d, n, 0.0f, 0.0f);
    indices.insert(indices.end(), {i0, i1, i2, i0, i2, i3});
  }
};

// Faces of an axis-aligned box from min to max; `faces` picks them by bit
// (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z). The sides' textures stand upright:
// their v runs down z.
void box(Group& g, const float lo[3], const float hi[3], unsigned faces = 0x3F, float tile = 1.0f) {
  const float x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
  struct Face {
    float a[3], b[3], c[3], d[3], n[3];
  };
  const Face all[6] = {
      {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}},
      {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {-1, 0, 0}},
      {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {0, 1, 0}},
      {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}},
      {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}},
      {{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, {0, 0, -1}},
  };
  for (unsigned f = 0; f < 6; ++f)
    if (faces & (1u << f)) g.quad(all[f].a, all[f].b, all[f].c, all[f].d, all[f].n, tile, tile);
}

// An upright cylinder around the vertical line through (x, y), from height
// z0 to z1: its side into `side`, its two caps into `caps` (none when null).
void cylinder(Group& side, Group* caps, float x, float y, float radius, float z0, float z1, int segments) {
  for (int s = 0; s < segments; ++s) {
    const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    // Clockwise seen from above.
    const float c0 = std::cos(a0), s0 = -std::sin(a0), c1 = std::cos(a1), s1 = -std::sin(a1);
    const float p0[3] = {x + radius * c0, y + radius * s0, z0}, p1[3] = {x + radius * c1, y + radius * s1, z0};
    const float p2[3] = {x + radius * c1, y + radius * s1, z1}, p3[3] = {x + radius * c0, y + radius * s0, z1};
    const float n0[3] = {c0, s0, 0}, n1[3] = {c1, s1, 0};
    const float u0 = static_cast<float>(s) / static_cast<float>(segments);
    const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
    const uint16_t i0 = side.vertex(p0, n0, u0, 1.0f), i1 = side.vertex(p1, n1, u1, 1.0f);
    const uint16_t i2 = side.vertex(p2, n1, u1, 0.0f), i3 = side.vertex(p3, n0, u0, 0.0f);
    side.indices.insert(side.indices.end(), {i0, i2, i1, i0, i3, i2});
    if (!caps) continue;
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    const float top[3] = {x, y, z1}, bottom[3] = {x, y, z0};
    const uint16_t t0 = caps->vertex(top, up, 0.5f, 0.5f);
    const uint16_t t1 = caps->vertex(p3, up, 0.5f + 0.5f * c0, 0.5f - 0.5f * s0);
    const uint16_t t2 = caps->vertex(p2, up, 0.5f + 0.5f * c1, 0.5f - 0.5f * s1);
    caps->indices.insert(caps->indices.end(), {t0, t2, t1});
    const uint16_t b0 = caps->vertex(bottom, down, 0.5f, 0.5f);
    const uint16_t b1 = caps->vertex(p0, down, 0.5f + 0.5f * c0, 0.5f - 0.5f * s0);
    const uint16_t b2 = caps->vertex(p1, down, 0.5f + 0.5f * c1, 0.5f - 0.5f * s1);
    caps->indices.insert(caps->indices.end(), {b0, b1, b2});
  }
}

// A texture: a 16 x 16 pattern of two colours (RGB), checks or stripes.
struct Texture {
  std::string name;
  uint8_t a[3], b[3];
  int pattern;  // 0 checks of 4, 1 horizontal stripes of 2, 2 vertical stripes of 4
};

// A node the editor's exports read rather than draw: its name begins with
// "collide_" (walkable floor) or "occluder_" (occlusion box); it is hidden
// and instances a geometry of its own, bound to the sample's first material.
struct Helper {
  std::string name;
  Group geometry;
};

struct Sample {
  std::string name;
  std::vector<Group> groups;
  std::vector<Texture> textures;  // one per group
  std::vector<Helper> helpers = {};
  // Baked: its materials are of the bake effect "MTL_BEAST_CLASSIC" and its
  // vertices carry a second UV set for the lightmap.
  bool bake = false;
  // Skinned: per vertex (all groups' vertices in order) the joint that moves
  // it; empty for a plain mesh.
  std::vector<uint8_t> vertexJoints = {};
  // Writes the skeleton's nodes, the skin's joints and its clip.
  bool skinned() const { return !vertexJoints.empty(); }
};

// The lightmap UVs of a baked mesh: every quad of every group (four
// vertices each, in order) gets a cell of its own in an n x n grid over the
// unit square, a sixteenth of a cell in from each side so that the baker's
// texels of two faces never meet.
std::vector<std::vector<float>> LightmapUvs(const std::vector<Group>& groups) {
  size_t quads = 0;
  for (const Group& g : groups) quads += g.positions.size() / 12;
  size_t n = 1;
  while (n * n < quads) ++n;
  const float cell = 1.0f / static_cast<float>(n);
  const float inset = cell / 16.0f;
  // The corners' order of Group::quad: (0, 1), (1, 1), (1, 0), (0, 0).
  const float corner[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  std::vector<std::vector<float>> uvs;
  size_t quad = 0;
  for (const Group& g : groups) {
    std::vector<float> set;
    for (size_t v = 0; v < g.positions.size() / 3; ++v) {
      if (v > 0 && v % 4 == 0) ++quad;
      const float u0 = static_cast<float>(quad % n) * cell, v0 = static_cast<float>(quad / n) * cell;
      set.push_back(u0 + inset + corner[v % 4][0] * (cell - 2 * inset));
      set.push_back(v0 + inset + corner[v % 4][1] * (cell - 2 * inset));
    }
    if (!g.positions.empty()) ++quad;
    uvs.push_back(std::move(set));
  }
  return uvs;
}

// Uncompressed true-colour TGA, 24 bits, rows from the bottom.
std::string Tga(const Texture& t) {
  constexpr int kSize = 16;
  std::string out(18, '\0');
  out[2] = 2;
  out[12] = kSize;
  out[14] = kSize;
  out[16] = 24;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool first = t.pattern == 0   ? ((x / 4) + (y / 4)) % 2 == 0
                         : t.pattern == 1 ? (y / 2) % 2 == 0
                                          : (x / 4) % 2 == 0;
      const uint8_t* c = first ? t.a : t.b;
      out += static_cast<char>(c[2]);
      out += static_cast<char>(c[1]);
      out += static_cast<char>(c[0]);
    }
  return out;
}

// Every mesh is authored as the editor shows it: z up, in centimetres, and
// standing on its origin.
std::vector<Sample> Samples() {
  std::vector<Sample> samples;
  {
    // A quay of 16 x 8 metres whose walking surface lies a metre above the
    // water.
    Sample quay{"quay", std::vector<Group>(2), {}};
    const float lo[3] = {-800.0f, -400.0f, 0.0f}, hi[3] = {800.0f, 400.0f, 100.0f};
    box(quay.groups[0], lo, hi, 0x10, 4.0f);  // the walking surface
    box(quay.groups[1], lo, hi, 0x2F, 2.0f);  // the sides and the bottom
    quay.textures = {{"quay_stone.tga", {150, 150, 140}, {120, 120, 112}, 0},
                     {"quay_wall.tga", {90, 84, 76}, {70, 66, 60}, 1}};
    samples.push_back(std::move(quay));
  }
  {
    Sample crate{"crate", std::vector<Group>(1), {}};
    const float lo[3] = {-50.0f, -50.0f, 0.0f}, hi[3] = {50.0f, 50.0f, 100.0f};
    box(crate.groups[0], lo, hi);
    crate.textures = {{"crate.tga", {176, 128, 72}, {136, 96, 52}, 2}};
    samples.push_back(std::move(crate));
  }
  {
    Sample barrel{"barrel", std::vector<Group>(2), {}};
    cylinder(barrel.groups[0], &barrel.groups[1], 0.0f, 0.0f, 40.0f, 0.0f, 100.0f, 12);
    barrel.textures = {{"barrel_staves.tga", {120, 72, 40}, {96, 56, 32}, 2},
                       {"barrel_lid.tga", {140, 92, 52}, {60, 60, 64}, 0}};
    samples.push_back(std::move(barrel));
  }
  {
    // People face -y.
    Sample guard{"guard", std::vector<Group>(2), {}};
    const float legs[3] = {-25.0f, -15.0f, 0.0f}, body[3] = {25.0f, 15.0f, 140.0f};
    box(guard.groups[0], legs, body);
    const float head0[3] = {-15.0f, -15.0f, 140.0f}, head1[3] = {15.0f, 15.0f, 175.0f};
    box(guard.groups[1], head0, head1);
    guard.textures = {{"guard_uniform.tga", {40, 60, 120}, {200, 180, 60}, 1},
                      {"guard_face.tga", {224, 184, 152}, {200, 160, 128}, 0}};
    samples.push_back(std::move(guard));
  }
  {
    // The guard again with a right arm hanging from the shoulder, skinned to
    // a skeleton of two joints: the body and head follow the spine, the arm
    // its own joint (see GuardSkeleton).
    Sample guard{"guard_skinned", std::vector<Group>(2), {}};
    const float legs[3] = {-25.0f, -15.0f, 0.0f}, body[3] = {25.0f, 15.0f, 140.0f};
    box(guard.groups[0], legs, body);
    const float arm0[3] = {25.0f, -6.0f, 70.0f}, arm1[3] = {37.0f, 6.0f, 130.0f};
    box(guard.groups[0], arm0, arm1);
    const float head0[3] = {-15.0f, -15.0f, 140.0f}, head1[3] = {15.0f, 15.0f, 175.0f};
    box(guard.groups[1], head0, head1);
    guard.textures = {{"guard_uniform.tga", {40, 60, 120}, {200, 180, 60}, 1},
                      {"guard_face.tga", {224, 184, 152}, {200, 160, 128}, 0}};
    guard.vertexJoints.assign(24, 0);  // the body
    guard.vertexJoints.resize(48, 1);  // the arm
    guard.vertexJoints.resize(72, 0);  // the head
    samples.push_back(std::move(guard));
  }
  {
    Sample merchant{"merchant", std::vector<Group>(2), {}};
    const float legs[3] = {-30.0f, -20.0f, 0.0f}, body[3] = {30.0f, 20.0f, 130.0f};
    box(merchant.groups[0], legs, body);
    const float head0[3] = {-15.0f, -15.0f, 130.0f}, head1[3] = {15.0f, 15.0f, 165.0f};
    box(merchant.groups[1], head0, head1);
    merchant.textures = {{"merchant_robe.tga", {120, 40, 40}, {160, 120, 40}, 1},
                         {"merchant_face.tga", {210, 170, 140}, {190, 150, 120}, 0}};
    samples.push_back(std::move(merchant));
  }
  {
    // A small harbour light of six metres, for the end of the quay.
    Sample lighthouse{"lighthouse", std::vector<Group>(2), {}};
    cylinder(lighthouse.groups[0], nullptr, 0.0f, 0.0f, 120.0f, 0.0f, 480.0f, 16);
    const float lamp0[3] = {-80.0f, -80.0f, 480.0f}, lamp1[3] = {80.0f, 80.0f, 600.0f};
    box(lighthouse.groups[1], lamp0, lamp1);
    lighthouse.textures = {{"lighthouse_wall.tga", {230, 230, 224}, {200, 40, 40}, 1},
                           {"lighthouse_lamp.tga", {255, 240, 160}, {40, 40, 40}, 2}};
    samples.push_back(std::move(lighthouse));
  }
  {
    // A small ship of 4 x 1.4 metres, its bow along +x: the hull and a cabin.
    Sample ship{"ship", std::vector<Group>(2), {}};
    const float hull0[3] = {-200.0f, -70.0f, 0.0f}, hull1[3] = {200.0f, 70.0f, 80.0f};
    box(ship.groups[0], hull0, hull1);
    const float cabin0[3] = {-60.0f, -50.0f, 80.0f}, cabin1[3] = {60.0f, 50.0f, 180.0f};
    box(ship.groups[1], cabin0, cabin1);
    ship.textures = {{"ship_hull.tga", {110, 60, 30}, {90, 50, 24}, 2},
                     {"ship_cabin.tga", {230, 230, 220}, {180, 40, 40}, 1}};
    samples.push_back(std::move(ship));
  }
  {
    // The baked quay north of the main one: a stone block of 12 x 8 metres,
    // a metre high, and its wall of three metres along the north edge.
    Sample quay{"bake_quay", std::vector<Group>(2), {}};
    const float lo[3] = {-600.0f, -400.0f, 0.0f}, hi[3] = {600.0f, 400.0f, 100.0f};
    box(quay.groups[0], lo, hi, 0x1F, 4.0f);
    const float wall0[3] = {-600.0f, 360.0f, 100.0f}, wall1[3] = {600.0f, 400.0f, 400.0f};
    box(quay.groups[1], wall0, wall1, 0x1F, 2.0f);
    quay.textures = {{"bake_quay_stone.tga", {200, 200, 190}, {176, 176, 166}, 0},
                     {"bake_quay_wall.tga", {150, 140, 128}, {128, 120, 110}, 1}};
    quay.bake = true;
    samples.push_back(std::move(quay));
  }
  {
    Sample crate{"bake_crate", std::vector<Group>(1), {}};
    const float lo[3] = {-50.0f, -50.0f, 0.0f}, hi[3] = {50.0f, 50.0f, 100.0f};
    box(crate.groups[0], lo, hi);
    crate.textures = {{"bake_crate.tga", {220, 176, 120}, {196, 150, 96}, 2}};
    crate.bake = true;
    samples.push_back(std::move(crate));
  }
  // The exports' nodes. The quay's walkable floor spans its walking surface,
  // facing up, 5 cm below the stone so that the editor's collision display
  // does not flicker against it (the navigation mesh takes a hundred editor
  // units for one of its own: 16 x 8 of them). The lighthouse's occluder is
  // the box inside its tower.
  for (Sample& sample : samples) {
    if (sample.name == "quay") {
      Helper floor{"collide_quay_floor", {}};
      const float lo[3] = {-800.0f, -400.0f, 95.0f}, hi[3] = {800.0f, 400.0f, 95.0f};
      box(floor.geometry, lo, hi, 0x10, 4.0f);
      sample.helpers.push_back(std::move(floor));
    } else if (sample.name == "lighthouse") {
      Helper tower{"occluder_lighthouse_tower", {}};
      const float lo[3] = {-80.0f, -80.0f, 0.0f}, hi[3] = {80.0f, 80.0f, 480.0f};
      box(tower.geometry, lo, hi);
      sample.helpers.push_back(std::move(tower));
    }
  }
  return samples;
}

}  // namespace

// The effect: a texture tinted by a colour, over the engine's shader sources.
EffectDescription SampleTexturedEffect() {
  PassDescription pass;
  pass.state.cull = true;
  pass.vertex.source = "DefaultVS.glsl";
  pass.vertex.options = {{"TEXTURE0", ""}};
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.options = {{"TEXTURE0", ""}, {"MATERIAL_COLOR", ""}};
  pass.fragment.binds = {{"DiffuseColor", 0}, {"DiffuseMap", 1}};
  EffectDescription effect;
  effect.techniques = {{"default", {pass}, 0}};
  NewParamDescription colour;
  colour.name = "DiffuseColor";
  colour.type = kFloat4;
  colour.hasDefault = true;
  colour.defaultValue = ParamValue::FromFloats({1.0f, 1.0f, 1.0f, 1.0f}, 1);
  NewParamDescription map;
  map.name = "diffuseMap";
  map.type = kSampler2D;
  effect.newParams = {colour, map};
  return effect;
}

namespace {

// The bake effect: its texture times the lightmap on the second UV set, the
// engine's LIGHTMAP option under the editor's display switches; its
// parameters are the bake's own names.
EffectDescription BakeEffect() {
  PassDescription pass;
  pass.state.cull = true;
  pass.vertex.source = "DefaultVS.glsl";
  pass.fragment.source = "DefaultFS.glsl";
  for (PassStage* stage : {&pass.vertex, &pass.fragment}) stage->options = {{"TEXTURE0", ""}, {"LIGHTMAP", ""}};
  pass.fragment.binds = {{"DiffuseMap", 0}, {"LightMapSampler", 1}, {"LightmapScaleOffset", 2}};
  for (const char* display : kLightmapDisplaySwitches) pass.fragment.autos.push_back({display, display});
  EffectDescription effect;
  effect.techniques = {{"default", {pass}, 0}};
  NewParamDescription diffuse;
  diffuse.name = "DiffuseMapSampler";
  diffuse.type = kSampler2D;
  NewParamDescription lightmap;
  lightmap.name = "LightMapSampler";
  lightmap.type = kSampler2D;
  NewParamDescription scaleOffset;
  scaleOffset.name = "LightmapScaleOffset";
  scaleOffset.type = kFloat4;
  scaleOffset.hasDefault = true;
  scaleOffset.defaultValue = ParamValue::FromFloats({1.0f, 1.0f, 0.0f, 0.0f}, 1);
  effect.newParams = {diffuse, lightmap, scaleOffset};
  return effect;
}

int MeshChunk(DocumentWriter& doc, const std::vector<Group>& groups, bool lightmapUvs = false);

// The skinned guard's skeleton: "guard_spine" at the origin and its child
// "guard_arm" at the right shoulder, (31, 0, 130). Its clip "raises" the
// arm over one second: the shoulder's joint rises from 130 to 190 cm, the
// arm with it, while the rest of the figure stays.
constexpr float kShoulder[3] = {31.0f, 0.0f, 130.0f};
constexpr float kRaisedShoulderZ = 190.0f;
constexpr int32_t kRaiseMilliseconds = 1000;

DocumentWriter::SkinRecord GuardSkin(const Sample& sample) {
  DocumentWriter::SkinRecord skin;
  skin.source = "#" + sample.name + "-mesh";
  skin.joints = {"guard_spine", "guard_arm"};
  skin.inverseBindMatrices = {
      {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -kShoulder[0], -kShoulder[1], -kShoulder[2], 1}};
  // Each joint's box in its own space: the body and head about the spine,
  // the arm hanging below the shoulder.
  skin.jointBoxes = {{-25, -15, 0, 25, 15, 175}, {-6, -6, -60, 6, 6, 0}};
  skin.maxInfluences = 1;
  for (const uint8_t joint : sample.vertexJoints)
    skin.influences += DocumentWriter::Influence({joint}, {1.0f}, 1);
  return skin;
}

void GuardSkeleton(DocumentWriter& doc, Place spine) {
  doc.node(spine, "guard_spine", "guard_spine");
  const Place arm = doc.children(spine, 1);
  doc.node(arm, "guard_arm", "guard_arm");
  NodeTransform shoulder;
  std::copy(kShoulder, kShoulder + 3, shoulder.position);
  SetNodeTransform(doc, arm, shoulder);

  // One translation channel of the arm's joint, keyed in milliseconds, in
  // one clip.
  DocumentWriter::ChannelRecord channel;
  channel.id = "guard_arm-translation";
  channel.target = "guard_arm";
  channel.kind = 1;
  channel.timeType = 4;
  channel.timeSource = 0;
  channel.valueSource = 1;
  doc.channelRecords({channel});
  const std::vector<int32_t> times = {0, kRaiseMilliseconds};
  const std::vector<float> positions = {kShoulder[0], kShoulder[1], kShoulder[2],
                                        kShoulder[0], kShoulder[1], kRaisedShoulderZ};
  std::string timeBytes(times.size() * sizeof(int32_t), '\0');
  std::memcpy(timeBytes.data(), times.data(), timeBytes.size());
  // The clip's keys are a chunk of the file's dynamic area, which the
  // animation streaming loads when the clip plays (streamed animations).
  doc.animationFlags(2);
  const int keys = doc.rawChunk(DocumentWriter::keyTable({timeBytes, Floats(positions)}), false);
  ImageWriter& image = doc.image();
  const Place table = image.block(8);
  const Place clip = image.block(format::kClipSize);
  image.array(table, 1, clip);
  image.reference(doc.root().at(format::kRootClipTable), table);
  image.put32(clip, 0);
  image.put32(clip.at(4), static_cast<uint32_t>(kRaiseMilliseconds));
  image.onDemand(clip.at(8), keys);
  DocumentWriter::ClipHeader header;
  header.end = kRaiseMilliseconds;
  doc.clipHeader(header);
}

std::string Document(const Sample& sample) {
  DocumentWriter doc;
  const char* effectName = sample.bake ? "MTL_BEAST_CLASSIC" : "textured";
  Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), effectName,
         sample.bake ? BakeEffect() : SampleTexturedEffect());

  const auto groupCount = static_cast<uint32_t>(sample.groups.size());
  const Place images = doc.library(format::kRootImages, groupCount, format::kImageSize);
  const Place materials = doc.library(format::kRootMaterials, groupCount, format::kMaterialSize);
  std::vector<MaterialBinding> bindings;
  for (uint32_t g = 0; g < groupCount; ++g) {
    const std::string base = sample.textures[g].name.substr(0, sample.textures[g].name.size() - 4);
    const Place image = images.at(g * format::kImageSize);
    // The textures folder is the meshes folder's neighbour; images are
    // looked up beside the mesh file first.
    doc.imageEntry(image, base + "-image", "../textures/" + sample.textures[g].name);
    ParamValue map;
    map.count = 1;
    map.references = {image};
    Material(doc, materials.at(g * format::kMaterialSize), base, 0,
             {{sample.bake ? "DiffuseMapSampler" : "diffuseMap", kSampler2D, map}}, 0, "",
             std::string("#") + effectName);
    MaterialBinding binding;
    binding.materialIndex = static_cast<int32_t>(g);
    binding.symbol = base;
    bindings.push_back(binding);
  }

  const auto geometries = static_cast<uint32_t>(1 + sample.helpers.size());
  const Place geometry = doc.library(format::kRootGeometries, geometries, format::kGeometrySize);
  doc.geometry(geometry, sample.name + "-mesh", sample.name, MeshChunk(doc, sample.groups, sample.bake));
  for (uint32_t h = 1; h < geometries; ++h) {
    const Helper& helper = sample.helpers[h - 1];
    doc.geometry(geometry.at(h * format::kGeometrySize), helper.name + "-mesh", helper.name,
                 MeshChunk(doc, {helper.geometry}));
  }

  const Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const Place node = doc.visualScene(scenes, "scene", geometries + (sample.skinned() ? 1 : 0));
  VisualSceneName(doc, scenes, sample.name);
  doc.node(node, sample.name, sample.name);
  if (sample.skinned()) {
    // The skin instance, then the skeleton beside the node and the clip.
    const Place controllers = doc.library(format::kRootControllers, 1, format::kControllerSize);
    doc.controller(controllers, 0, sample.name + "-skin", sample.name + "-skin",
                   doc.skinChunk(GuardSkin(sample), false));
    const auto skinInstance = GeometryInstance(doc, "#" + sample.name + "-skin", bindings);
    doc.instance(doc.instances(node, 1), kController, skinInstance);
    GuardSkeleton(doc, node.at(geometries * format::kNodeSize));
  } else {
    // The instance's record is written before the node's instance list, as the
    // committed files hold them: two writes into doc never share one call.
    const auto meshInstance = GeometryInstance(doc, "#" + sample.name + "-mesh", bindings);
    doc.instance(doc.instances(node, 1), kGeometry, meshInstance);
  }
  for (uint32_t h = 1; h < geometries; ++h) {
    const Helper& helper = sample.helpers[h - 1];
    const Place helperNode = node.at(h * format::kNodeSize);
    doc.node(helperNode, helper.name, helper.name);
    NodeTransform hidden;
    hidden.visible = 0;
    SetNodeTransform(doc, helperNode, hidden);
    const auto helperInstance = GeometryInstance(doc, "#" + helper.name + "-mesh", {bindings.front()});
    doc.instance(doc.instances(helperNode, 1), kGeometry, helperInstance);
  }
  SceneInstances(doc, {"#scene"});
  return Archive(doc.finish());
}

// The mesh chunk of a geometry: one vertex block of every group's positions,
// then normals, then texture coordinates (and the lightmap's second set),
// each group a contiguous vertex range with its own index chunk.
int MeshChunk(DocumentWriter& doc, const std::vector<Group>& groups, bool lightmapUvs) {
  MeshDescription mesh;
  uint32_t vertexCount = 0;
  for (const Group& g : groups) vertexCount += static_cast<uint32_t>(g.positions.size() / 3);
  mesh.sources = {{12, 0, 6, 3}, {12, 12 * vertexCount, 6, 3}, {8, 24 * vertexCount, 6, 2}};
  if (lightmapUvs) mesh.sources.push_back({8, 32 * vertexCount, 6, 2});
  const std::vector<std::vector<float>> lightmap =
      lightmapUvs ? LightmapUvs(groups) : std::vector<std::vector<float>>();
  std::vector<float> positions, normals, uvs, uvs2;
  size_t groupIndex = 0;
  float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  uint32_t first = 0;
  for (const Group& g : groups) {
    positions.insert(positions.end(), g.positions.begin(), g.positions.end());
    normals.insert(normals.end(), g.normals.begin(), g.normals.end());
    uvs.insert(uvs.end(), g.uvs.begin(), g.uvs.end());
    if (lightmapUvs) uvs2.insert(uvs2.end(), lightmap[groupIndex].begin(), lightmap[groupIndex].end());
    ++groupIndex;
    for (size_t i = 0; i < g.positions.size(); ++i) {
      box[i % 3] = std::min(box[i % 3], g.positions[i]);
      box[3 + i % 3] = std::max(box[3 + i % 3], g.positions[i]);
    }
    const auto count = static_cast<uint32_t>(g.positions.size() / 3);
    MeshGroup group;
    group.sources[1] = 1;  // normal
    group.sources[4] = 2;  // texture coordinates 0
    if (lightmapUvs) group.sources[5] = 3;  // texture coordinates 1: the lightmap's
    group.firstVertex = first;
    group.lastVertex = first + count - 1;
    group.indexCount = static_cast<uint32_t>(g.indices.size());
    group.indexChunk = doc.rawChunk(Indices16(g.indices), true);
    mesh.groups.push_back(group);
    first += count;
  }
  std::copy(box, box + 6, mesh.box);
  std::vector<float> vertices = positions;
  vertices.insert(vertices.end(), normals.begin(), normals.end());
  vertices.insert(vertices.end(), uvs.begin(), uvs.end());
  vertices.insert(vertices.end(), uvs2.begin(), uvs2.end());
  mesh.vertexChunk = doc.rawChunk(Floats(vertices), true);
  return DescribedMeshChunk(doc, mesh, true);
}

// The merchant assembled from three skinned modules over one joint,
// "merchant_spine": the head (the face's texture), the robe (the robe's)
// and the hands (two small boxes at the robe's sides, the face's texture),
// each in a category of its own; the robe's category also offers a wider
// spare robe.
std::string ModularMerchantDocument() {
  DocumentWriter doc;
  Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "textured", SampleTexturedEffect());
  const Texture textures[2] = {{"merchant_robe.tga", {120, 40, 40}, {160, 120, 40}, 1},
                               {"merchant_face.tga", {210, 170, 140}, {190, 150, 120}, 0}};
  const Place images = doc.library(format::kRootImages, 2, format::kImageSize);
  const Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  for (uint32_t t = 0; t < 2; ++t) {
    const std::string base = textures[t].name.substr(0, textures[t].name.size() - 4);
    const Place image = images.at(t * format::kImageSize);
    doc.imageEntry(image, base + "-image", "../textures/" + textures[t].name);
    ParamValue map;
    map.count = 1;
    map.references = {image};
    Material(doc, materials.at(t * format::kMaterialSize), base, 0, {{"diffuseMap", kSampler2D, map}}, 0, "",
             "#textured");
  }
  struct Module {
    const char* id;
    int32_t material;  // 0 robe, 1 face
    std::vector<std::pair<std::array<float, 3>, std::array<float, 3>>> boxes;
  };
  const Module modules[4] = {
      {"merchant_head", 1, {{{-15.0f, -15.0f, 130.0f}, {15.0f, 15.0f, 165.0f}}}},
      {"merchant_robe", 0, {{{-30.0f, -20.0f, 0.0f}, {30.0f, 20.0f, 130.0f}}}},
      {"merchant_robe_wide", 0, {{{-40.0f, -25.0f, 0.0f}, {40.0f, 25.0f, 130.0f}}}},
      {"merchant_hands",
       1,
       {{{-38.0f, -6.0f, 60.0f}, {-30.0f, 6.0f, 72.0f}}, {{30.0f, -6.0f, 60.0f}, {38.0f, 6.0f, 72.0f}}}},
  };
  const Place geometries = doc.library(format::kRootGeometries, 4, format::kGeometrySize);
  const Place controllers = doc.library(format::kRootControllers, 4, format::kControllerSize);
  for (uint32_t m = 0; m < 4; ++m) {
    Group group;
    for (const auto& [lo, hi] : modules[m].boxes) box(group, lo.data(), hi.data());
    const std::string id = modules[m].id;
    doc.geometry(geometries.at(m * format::kGeometrySize), id + "-mesh", id, MeshChunk(doc, {group}));
    DocumentWriter::SkinRecord skin;
    skin.source = "#" + id + "-mesh";
    skin.joints = {"merchant_spine"};
    skin.jointBoxes = {{-40, -25, 0, 40, 25, 165}};
    skin.maxInfluences = 1;
    for (size_t v = 0; v < group.positions.size() / 3; ++v)
      skin.influences += DocumentWriter::Influence({0}, {1.0f}, 1);
    doc.controller(controllers.at(m * format::kControllerSize), 0, id + "-skin", id + "-skin",
                   doc.skinChunk(skin, false));
  }
  const auto module = [&](uint32_t m) {
    MaterialBinding binding;
    binding.materialIndex = modules[m].material;
    binding.symbol =
        textures[modules[m].material].name.substr(0, textures[modules[m].material].name.size() - 4);
    return ModuleEntry{std::string("#") + modules[m].id + "-skin", 2, {binding}};
  };
  ModularMesh record;
  record.visible = {{"head", "#merchant_head-skin", {module(0)}},
                    {"robe", "#merchant_robe-skin", {module(1), module(2)}},
                    {"hands", "#merchant_hands-skin", {module(3)}}};
  const Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const Place node = doc.visualScene(scenes, "scene", 2);
  VisualSceneName(doc, scenes, "merchant_modular");
  doc.node(node, "merchant_modular", "merchant_modular");
  const Place instance = ModularMeshInstance(doc, record);
  doc.instance(doc.instances(node, 1), format::kModularMeshInstance, instance);
  doc.node(node.at(format::kNodeSize), "merchant_spine", "merchant_spine");
  SceneInstances(doc, {"#scene"});
  return Archive(doc.finish());
}

}  // namespace

SampleFile ModularMerchantFile() { return {"meshes/merchant_modular.bdae", ModularMerchantDocument()}; }

std::vector<SampleFile> SampleMeshFiles() {
  std::vector<SampleFile> files;
  std::vector<std::string> written;
  for (const Sample& sample : Samples()) {
    files.push_back({"meshes/" + sample.name + ".bdae", Document(sample)});
    for (const Texture& texture : sample.textures) {
      // The skinned guard wears the guard's textures.
      if (std::find(written.begin(), written.end(), texture.name) != written.end()) continue;
      written.push_back(texture.name);
      files.push_back({"textures/" + texture.name, Tga(texture)});
    }
  }
  for (SampleFile& file : SampleTileSetFiles()) files.push_back(std::move(file));
  return files;
}

std::vector<std::string> SampleMeshNames() {
  std::vector<std::string> names;
  for (const Sample& sample : Samples())
    if (!sample.skinned()) names.push_back(sample.name);
  return names;
}

std::vector<std::string> SampleSkinnedMeshNames() {
  std::vector<std::string> names;
  for (const Sample& sample : Samples())
    if (sample.skinned()) names.push_back(sample.name);
  return names;
}

std::vector<std::string> SampleTextureNames(const std::string& mesh) {
  std::vector<std::string> names;
  for (const Sample& sample : Samples())
    if (sample.name == mesh)
      for (const Texture& texture : sample.textures) names.push_back(texture.name);
  return names;
}

bool WriteSampleMeshFiles(const std::string& contentCommon) {
  std::error_code error;
  for (const SampleFile& file : SampleMeshFiles()) {
    const std::filesystem::path path = std::filesystem::path(contentCommon) / file.path;
    std::filesystem::create_directories(path.parent_path(), error);
    if (!WriteFile(path.string(), file.bytes)) return false;
  }
  return true;
}

}  // namespace lanthorn::test::bdae
