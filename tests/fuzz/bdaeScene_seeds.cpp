// Writes the seed documents of bdaeScene_fuzz into a folder:
//   bdaeScene_seeds <folder>
// Scenes with two visual scenes, nested nodes with transformations, geometry
// instances with material bindings, lights of every kind, cameras, node instances and a
// node that is its own child; cameras with their settings and the asset's up
// axis; IK chains with constraints and axis directions; bindings whose
// vertex inputs name the streams' semantics; LOD meshes and LOD groups;
// particle systems of every emitter shape and system type; forces of every
// kind linked from a particle system; an emitter with animation channels;
// morph controllers sound and broken, skin controllers sound and broken and
// a billboard; modular meshes sound and broken.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bdaeWriter.h"
#include "seedFiles.h"

namespace {

// The instance kind of a force library entry.
constexpr int32_t kForceInstance = 12;

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

// A binding of material `index` of the document.
bdae::MaterialBinding Bind(int32_t index) {
  bdae::MaterialBinding binding;
  binding.materialIndex = index;
  return binding;
}

// Materials, a geometry over a described mesh, a light and a camera.
void Libraries(bdae::DocumentWriter& doc) {
  const bdae::Place images = doc.library(format::kRootImages, 1, format::kImageSize);
  bdae::ImageWithSampler(doc, images, "image", "image.tga", 0, 1, 1);
  // An effect of two techniques mapped under two modifiers, with modifier
  // definitions, a colour, a texture and a matrix bound in its passes.
  bdae::EffectDescription effect;
  bdae::PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.vertex.options = {{"TEXTURE0", ""}};
  pass.fragment.source = "DefaultFS.glsl";
  pass.fragment.options = {{"TEXTURE0", ""}, {"COLOR_FILTER", ""}};
  pass.fragment.binds = {{"DiffuseColor", 0}, {"DiffuseMap", 1}, {"TextureMatrix", 2}};
  pass.vertex.autos = {{"FogColor", "fog_color"}};
  // The second pass of "high" carries a packed render state of every kind of
  // value: switches, a colour and floats, byte pairs and an extra value.
  bdae::PassDescription packed = pass;
  packed.state.record = bdae::PackedRenderState{0x4093, 0x0083, 0x0003805D, 0x4011, {0x80402010u, 0x3F000000u,
                                                0x40000000u}, {2, 1, 4, 6, 1, 3, 3, 7, 5, 0}};
  effect.techniques = {{"high", {pass, packed}, 0}, {"low", {pass}, 2}};
  effect.modifiers = {"HighEnd", "LowEnd"};
  effect.mappedTechniques = {"Main", "Shadow"};
  effect.rows = {{0, 1}, {1, 0}};
  bdae::NewParamDescription colour;
  colour.name = "DiffuseColor";
  colour.type = bdae::kFloat4;
  colour.hasDefault = true;
  colour.defaultValue = bdae::ParamValue::FromFloats({1, 0.5f, 0.25f, 1}, 1);
  bdae::NewParamDescription map;
  map.name = "diffuseMap";
  map.type = bdae::kSampler2D;
  map.hasDefault = true;
  map.defaultValue.count = 1;
  map.defaultValue.references = {images};
  bdae::NewParamDescription matrix;
  matrix.name = "TextureMatrix";
  matrix.type = bdae::kFloat4x4;
  effect.newParams = {colour, map, matrix};
  bdae::DefinitionEntry fog;
  fog.fragment.definitions = {{"FOG", "1"}};
  effect.definitions.names = {"fog"};
  effect.definitions.explicitDefinitions = false;
  effect.definitions.perBit = {fog};
  effect.definitions.combinations = {{1, fog}};
  bdae::Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), "effect", effect);
  bdae::ParamValue technique;
  technique.count = 1;
  technique.texts = {"Shadow"};
  bdae::ParamValue light;
  light.count = 1;
  light.texts = {"#light"};
  const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  bdae::Material(doc, materials, "stone", 0,
                 {{"DiffuseColor", bdae::kColorf, bdae::ParamValue::FromFloats({0, 1, 0, 1}, 1)},
                  {"TextureMatrix", bdae::kMatrixTexture, bdae::ParamValue::FromFloats({0, 0, 45, 1, 1}, 1)},
                  {"technique", bdae::kTechniqueType, technique}},
                 255, "", "#effect");
  bdae::Material(doc, materials.at(format::kMaterialSize), "wood", 0,
                 {{"DiffuseColor", bdae::kInt4, bdae::ParamValue::FromInts({1, 2, 3, 4}, 1)},
                  {"Light", bdae::kLightType, light}},
                 1, "", "#effect");
  bdae::MeshDescription mesh;
  mesh.sources.push_back({});
  mesh.vertexChunk = doc.rawChunk(bdae::Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}), false);
  bdae::MeshGroup group;
  group.lastVertex = 2;
  group.indexCount = 3;
  group.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2}), false);
  mesh.groups.push_back(group);
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "mesh", "Mesh",
               bdae::DescribedMeshChunk(doc, mesh, false));
  doc.idEntry(doc.library(format::kRootLights, 1, format::kLightSize), "light");
  doc.idEntry(doc.library(format::kRootCameras, 1, format::kCameraSize), "camera");
}

std::string Scene() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 2, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", 2);
  bdae::VisualSceneName(doc, scenes, "Main");
  doc.node(top, "a", "A");
  bdae::NodeTransform moved;
  moved.position[0] = 1;
  moved.rotation[2] = 0.6f, moved.rotation[3] = 0.8f;
  bdae::SetNodeTransform(doc, top, moved);
  const bdae::Place a = doc.instances(top, 3);
  doc.instance(a, bdae::kGeometry, bdae::GeometryInstance(doc, "#mesh", {Bind(0)}, 2));
  doc.instance(a.at(format::kInstanceSize), bdae::kLight, bdae::LightInstance(doc, "#light", 1));
  doc.instance(a.at(2 * format::kInstanceSize), bdae::kCamera, doc.urlRecord(16, "#camera"));
  const bdae::Place child = doc.children(top, 1);
  doc.node(child, "b", "B");
  const bdae::Place b = doc.instances(child, 2);
  doc.instance(b, bdae::kGeometry, bdae::GeometryInstance(doc, "#mesh", {Bind(1)}, 0, false));
  doc.instance(b.at(format::kInstanceSize), bdae::kNodeInstance, doc.urlRecord(16, "#a"));
  const bdae::Place loop = top.at(format::kNodeSize);
  doc.node(loop, "loop", "Loop");
  doc.image().array(loop.at(68), 1, loop);
  doc.node(doc.visualScene(scenes.at(format::kVisualSceneSize), "second", 1), "c", "C");
  bdae::SceneInstances(doc, {"#main", "#second", "#missing"});
  doc.channels({"channel"});
  return doc.finish();
}

std::string Empty() {
  bdae::DocumentWriter doc;
  bdae::SceneInstances(doc, {"#nothing"});
  return doc.finish();
}

// Perspective and orthographic cameras, one with values no projection can
// use, instanced by a scene, with Z up.
std::string Cameras() {
  bdae::DocumentWriter doc;
  const bdae::Place cameras = doc.library(format::kRootCameras, 3, format::kCameraSize);
  bdae::Camera(doc, cameras, "wide", {0, 1.2f, 1.5f, 0.5f, 900.0f});
  bdae::Camera(doc, cameras.at(format::kCameraSize), "plan", {1, 10.0f, 1.0f, 1.0f, 50.0f});
  bdae::Camera(doc, cameras.at(2 * format::kCameraSize), "broken", {0, 0.0f, -1.0f, 0.0f, -5.0f});
  bdae::AssetUpAxis(doc, 2);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "main", 1);
  doc.node(node, "rig", "Rig");
  const bdae::Place instances = doc.instances(node, 3);
  doc.instance(instances, bdae::kCamera, doc.urlRecord(16, "#wide"));
  doc.instance(instances.at(format::kInstanceSize), bdae::kCamera, doc.urlRecord(16, "#plan"));
  doc.instance(instances.at(2 * format::kInstanceSize), bdae::kCamera, doc.urlRecord(16, "#broken"));
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// Lights of every kind with their parameter blocks, one of an unknown kind
// and type, and a spot light whose parameter reference leaves the file,
// instanced by a scene.
std::string Lights() {
  bdae::DocumentWriter doc;
  struct Entry {
    const char* id;
    bdae::LightDescription light;
  };
  std::vector<Entry> entries(6);
  entries[0] = {"ambient", {}};
  entries[0].light.kind = 0;
  entries[0].light.type = 3;
  entries[1] = {"point", {}};
  entries[1].light.parameters = {1.0f, 0.5f, 0.25f};
  entries[2] = {"spot", {}};
  entries[2].light.kind = 2;
  entries[2].light.type = 1;
  entries[2].light.parameters = {1.0f, 0.0f, 0.0f, 10.0f, 40.0f, 2.0f, 1.5f};
  entries[3] = {"sun", {}};
  entries[3].light.kind = 3;
  entries[3].light.type = 2;
  entries[4] = {"odd", {}};
  entries[4].light.kind = 7;
  entries[4].light.type = 9;
  entries[5] = {"stray", {}};
  entries[5].light.kind = 2;
  entries[5].light.type = 1;
  entries[5].light.rawParameterOffset = 0x100000;
  const bdae::Place lights = doc.library(format::kRootLights, static_cast<uint32_t>(entries.size()), format::kLightSize);
  for (uint32_t i = 0; i < entries.size(); ++i)
    bdae::Light(doc, lights.at(i * format::kLightSize), entries[i].id, entries[i].light);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "main", 1);
  doc.node(node, "lamps", "Lamps");
  const bdae::Place instances = doc.instances(node, static_cast<uint32_t>(entries.size()));
  for (uint32_t i = 0; i < entries.size(); ++i)
    doc.instance(instances.at(i * format::kInstanceSize), bdae::kLight,
                 bdae::LightInstance(doc, std::string("#") + entries[i].id, static_cast<int32_t>(i)));
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// An arm chain with usable and unusable constraints, and an unsupported one.
std::string IKChains() {
  bdae::DocumentWriter doc;
  bdae::IKDescription arm;
  arm.name = "arm";
  arm.constraints = {{1, 1, 0, 1, -4.0f, 1.0f}, {1, 0, 1, 0, -1.0f, 2.0f}, {1, 0, 1, 1, -1.0f, 1.0f},
                     {0, 0, 2, 2, -1.0f, 1.0f}, {1, 0, 3, 0, -1.0f, 1.0f}, {1, 0, 0, 3, -1.0f, 1.0f}};
  arm.axes = {{0, 1, 1, {0, 2, 0}}, {1, 0, 1, {0, 1, 0}}, {1, 1, 1, {1, 0, 0}}, {2, 2, 2, {0, 0, 1}}};
  bdae::IKDescription leg = arm;
  leg.name = "leg";
  leg.unsupported = 1;
  const bdae::Place solvers = doc.library(format::kRootIKSolvers, 2, format::kIKSolverSize);
  bdae::IKSolver(doc, solvers, arm);
  bdae::IKSolver(doc, solvers.at(format::kIKSolverSize), leg);
  bdae::SceneInstances(doc, {"#nothing"});
  return doc.finish();
}

// A geometry of a position and a normal bound with vertex inputs for every
// driver family: the position and normal by semantic, one semantic the
// buffer lacks, and one out of range in a second binding.
std::string VertexInputs() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  bdae::MeshDescription mesh;
  mesh.sources = {{24, 0, 6, 3}, {24, 12, 6, 3}};
  mesh.vertexChunk = doc.rawChunk(bdae::Floats({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1}), false);
  bdae::MeshGroup group;
  group.sources[1] = 1;
  group.lastVertex = 2;
  group.indexCount = 3;
  group.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2}), false);
  mesh.groups = {group, group};
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "mesh", "Mesh",
               bdae::DescribedMeshChunk(doc, mesh, false));
  bdae::MaterialBinding good = Bind(0);
  bdae::MaterialBinding bad = Bind(1);
  for (uint32_t section : {format::kVertexInputFamily67, format::kVertexInputFamily02, format::kVertexInputFamily35,
                           format::kVertexInputFamily9}) {
    good.sections.push_back({section, {{"high", {{0x0000, 0x0F0F, 0x0105}, {0x0000}}}, {"low", {{0x0000}}}}});
    bad.sections.push_back({section, {{"high", {{0x0000, 0x1E00}, {0x001F}}}}});
  }
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place node = doc.visualScene(scenes, "main", 1);
  doc.node(node, "holder", "Holder");
  doc.instance(doc.instances(node, 1), bdae::kGeometry, bdae::GeometryInstance(doc, "#mesh", {good, bad}));
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// LOD meshes and LOD groups over a range and an area selector: a LOD mesh
// of a geometry, a controller and an instance of a kind no level may be; a
// group whose root has level nodes and two child groups, one nested again; a
// child group that lists itself; a group without a selector.
std::string Lods() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const bdae::Place controllers = doc.library(format::kRootControllers, 2, format::kControllerSize);
  bdae::LodSelector(doc, controllers, "ranges", 0, 3, {10.0f, 20.0f}, {1.0f, 2.0f});
  bdae::LodSelector(doc, controllers.at(format::kControllerSize), "areas", 1, 3, {0.5f, 0.1f}, {0.05f, 0.01f});
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", 3);
  doc.node(top, "lod-mesh", "LOD Mesh");
  const bdae::Place geometry = bdae::GeometryInstance(doc, "#mesh", {bdae::BoundMaterial(0)});
  doc.instance(doc.instances(top, 1), bdae::kLodMeshInstance,
               bdae::LodMeshInstance(doc, "#ranges",
                                     {{bdae::kGeometry, geometry},
                                      {bdae::kController, bdae::GeometryInstance(doc, "#ranges", {})},
                                      {bdae::kLight, geometry},
                                      {bdae::kGeometry, geometry}}));
  // The group: root B0 with level nodes L0 and L1, child groups C1 (with its
  // own child C2) and S (listing itself).
  const bdae::Place nested = bdae::LodGroup(doc, "C2", 0, bdae::Place{});
  const bdae::Place child = bdae::LodGroup(doc, "C1", 0, bdae::Place{}, {nested});
  const bdae::Place self = bdae::LodGroup(doc, "S", 0, bdae::Place{});
  const bdae::Place entries = doc.image().block(8);
  doc.image().array(self.at(120), 1, entries);
  doc.image().reference(entries.at(4), self);
  bdae::Place levelNodes;
  const bdae::Place group =
      bdae::LodGroup(doc, "B0", 2, controllers.at(format::kControllerSize), {child, self}, &levelNodes);
  doc.node(levelNodes, "L0", "L0");
  doc.node(levelNodes.at(format::kNodeSize), "L1", "L1");
  doc.instance(doc.instances(levelNodes, 1), bdae::kGeometry, geometry);
  doc.instance(doc.instances(bdae::LodGroupBaseNode(group), 1), bdae::kGeometry, geometry);
  const bdae::Place groupNode = top.at(format::kNodeSize);
  doc.node(groupNode, "lod-group", "LOD Group");
  doc.instance(doc.instances(groupNode, 1), bdae::kLodGroupInstance, group);
  const bdae::Place bare = top.at(2 * format::kNodeSize);
  doc.node(bare, "no-selector", "No Selector");
  doc.instance(doc.instances(bare, 1), bdae::kLodGroupInstance, bdae::LodGroup(doc, "lone", 0, bdae::Place{}));
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// Particle systems of the shape kinds 0 to 7 and unknown ones, of system
// types 0 to 3, with shape values and system-type data, one with both
// references leading outside the document and one without them.
std::string Particles() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, -1};
  constexpr uint32_t kCount = sizeof(kinds) / sizeof(kinds[0]) + 2;
  const bdae::Place systems = doc.library(format::kRootParticleSystems, kCount, format::kParticleSystemSize);
  bdae::ImageWriter& image = doc.image();
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    const bdae::Place entry = systems.at(i * format::kParticleSystemSize);
    const std::string id = "ps" + std::to_string(i);
    doc.idEntry(entry, id.c_str());
    image.text(entry.at(8), (id + "-node").c_str());
    image.put32(entry.at(56), 16);
    image.put32(entry.at(60), i);
    image.put32(entry.at(64), static_cast<uint32_t>(i < kCount - 2 ? kinds[i] : 0));
    image.putF32(entry.at(72), 10.0f);
    image.putF32(entry.at(88), 2.0f);
    image.put8(entry.at(100), static_cast<uint8_t>(i % 4));
    image.text(entry.at(368), "text");
    image.put8(entry.at(376), static_cast<uint8_t>(i % 2));
    if (i < kCount - 1) {
      const bdae::Place values = image.block(12, 4);
      for (uint32_t k = 0; k < 3; ++k) image.putF32(values.at(4 * k), 1.0f + static_cast<float>(k));
      image.reference(entry.at(68), values);
      const bdae::Place data = image.block(28, 4);
      for (uint32_t k = 0; k < 28; ++k) image.put8(data.at(k), static_cast<uint8_t>(k + 1));
      image.reference(entry.at(104), data);
    }
    const bdae::Place node = top.at(i * format::kNodeSize);
    doc.node(node, (id + "-emitter").c_str(), id.c_str());
    doc.instance(doc.instances(node, 1), bdae::kParticleSystem,
                 bdae::GeometryInstance(doc, "#" + id, {Bind(0)}, 0));
  }
  bdae::SceneInstances(doc, {"#main"});
  bdae::Written written;
  std::string bytes = doc.finish(&written);
  // The last but one: both references far outside the document.
  const uint32_t at = written.offsetOf(systems.at((kCount - 2) * format::kParticleSystemSize));
  const int32_t far = 1 << 24;
  std::memcpy(&bytes[at + 68], &far, 4);
  std::memcpy(&bytes[at + 104], &far, 4);
  return bytes;
}

// The one particle system "ps": up to 16 particles from a point, 10 a
// second, living 2 s.
void PointEmitter(bdae::DocumentWriter& doc) {
  const bdae::Place system = doc.library(format::kRootParticleSystems, 1, format::kParticleSystemSize);
  bdae::ImageWriter& image = doc.image();
  doc.idEntry(system, "ps");
  image.put32(system.at(56), 16);
  image.put32(system.at(64), 3);
  image.putF32(system.at(72), 10.0f);
  image.putF32(system.at(88), 2.0f);
}

// Forces of the kinds 0 to 3 and an unknown one under their own nodes, one
// with its parameter reference far outside the document, and a particle
// system whose force links name those nodes, in other letter cases and a
// node that is missing.
std::string Forces() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const int32_t kinds[] = {0, 1, 2, 3, 7, 1};
  constexpr uint32_t kCount = sizeof(kinds) / sizeof(kinds[0]);
  const bdae::Place forces = doc.library(format::kRootForces, kCount, format::kForceSize);
  PointEmitter(doc);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", kCount + 1);
  std::vector<std::string> links;
  for (uint32_t i = 0; i < kCount; ++i) {
    bdae::ForceDescription force;
    force.kind = kinds[i];
    force.id = "force" + std::to_string(i);
    force.absolute = i % 2 == 1;
    for (uint32_t k = 0; k < 12; ++k) force.parameters.push_back(0.5f + static_cast<float>(k));
    bdae::Force(doc, forces.at(i * format::kForceSize), force);
    const bdae::Place node = top.at(i * format::kNodeSize);
    const std::string id = "holder" + std::to_string(i);
    doc.node(node, id, id);
    doc.instance(doc.instances(node, 1), kForceInstance, doc.urlRecord(16, "#" + force.id));
    links.push_back(i % 2 == 0 ? "#" + id : "#HOLDER" + std::to_string(i));
  }
  links.push_back("#missing");
  links.push_back("");
  const bdae::Place node = top.at(kCount * format::kNodeSize);
  doc.node(node, "emitter", "emitter");
  doc.instance(doc.instances(node, 1), bdae::kParticleSystem, bdae::ParticleSystemInstance(doc, "#ps", {0}, links));
  bdae::SceneInstances(doc, {"#main"});
  bdae::Written written;
  std::string bytes = doc.finish(&written);
  // The last force's parameters far outside the document.
  const uint32_t at = written.offsetOf(forces.at((kCount - 1) * format::kForceSize));
  const int32_t far = 1 << 24;
  std::memcpy(&bytes[at + 20], &far, 4);
  return bytes;
}

// An emitter whose rate and size channels lie in the document's clip, with
// key times in milliseconds.
std::string AnimatedParticles() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  PointEmitter(doc);
  const bdae::Place top = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "main", 1);
  doc.node(top, "emitter", "emitter");
  doc.instance(doc.instances(top, 1), bdae::kParticleSystem, bdae::ParticleSystemInstance(doc, "#ps", {0}, {}));
  bdae::SceneInstances(doc, {"#main"});
  std::vector<bdae::DocumentWriter::ChannelRecord> channels;
  for (const char* id : {"ps_rate_value", "ps_size_lod"}) {
    bdae::DocumentWriter::ChannelRecord channel;
    channel.id = id;
    channel.target = "ps";
    channel.kind = 36;
    channel.timeType = 4;
    channel.timeSource = 0;
    channel.valueSource = 1;
    channel.componentsPerKey = 1;
    channel.stride = 4;
    channels.push_back(channel);
  }
  doc.channelRecords(channels);
  const int32_t times[] = {0, 500, 1000};
  const float values[] = {1.0f, 4.0f, 2.0f};
  const std::string keys = bdae::DocumentWriter::keyTable(
      {std::string(reinterpret_cast<const char*>(times), sizeof times),
       std::string(reinterpret_cast<const char*>(values), sizeof values)});
  doc.clipTableEmbedded({0}, {keys});
  doc.clipHeader({.start = 0, .end = 1000});
  return doc.finish();
}

// A scene whose material "stone" has its texture matrix animated (u and v
// by the channel's first two samplers, the rotation by a third whose times
// are its own, and a fourth of a code outside the texture transform's), a
// light colour animated beside it, and an external-file table naming the
// document itself, a missing file and a name past the end of the file, with
// bindings of nodes that exist and do not.
std::string ExternalsAndTextureTransforms() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const bdae::Place top =
      doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "main", 2);
  doc.node(top, "water", "Water");
  const bdae::Place instances = doc.instances(top, 2);
  doc.instance(instances, bdae::kGeometry, bdae::GeometryInstance(doc, "#mesh", {Bind(0)}, 2));
  doc.instance(instances.at(format::kInstanceSize), bdae::kLight, bdae::LightInstance(doc, "#light", 1));
  doc.node(top.at(format::kNodeSize), "quay", "Quay");
  bdae::SceneInstances(doc, {"#main"});
  constexpr uint32_t kExternalFiles = 212, kBindings = 220;
  const bdae::Place files = doc.library(kExternalFiles, 3, 8);
  doc.image().text(files, "fuzz.bdae");
  doc.image().text(files.at(8), "missing.bdae");
  doc.image().put32(files.at(16), 0x7FFFFF00u);
  const bdae::Place bindings = doc.library(kBindings, 2, 16);
  doc.image().text(bindings, "water");
  doc.image().text(bindings.at(8), "quay");
  doc.image().text(bindings.at(16), "nothing");
  doc.image().text(bindings.at(24), "water");

  bdae::DocumentWriter::ChannelRecord transform;
  transform.id = "stone-uv";
  transform.target = "stone";
  transform.kind = 119;
  transform.parameter = "TextureMatrix";
  transform.timeType = 4;
  transform.timeSource = 0;
  transform.valueSource = 1;
  transform.componentsPerKey = 1;
  transform.stride = 4;
  transform.samplers = {{.code = 120, .timeSource = 0, .valueSource = 2, .timeType = 4},
                        {.code = 121, .timeSource = 3, .valueSource = 4, .timeType = 4},
                        {.code = 7, .timeSource = 0, .valueSource = 1, .timeType = 4}};
  bdae::DocumentWriter::ChannelRecord colour;
  colour.id = "light-colour";
  colour.target = "light";
  colour.kind = 19;
  colour.timeType = 4;
  colour.timeSource = 0;
  colour.valueSource = 5;
  colour.valueType = 1;
  colour.componentsPerKey = 3;
  colour.stride = 3;
  doc.channelRecords({transform, colour});
  const auto bytes = [](const auto& values) {
    return std::string(reinterpret_cast<const char*>(values), sizeof values);
  };
  const int32_t times[] = {0, 500, 1000};
  const float u[] = {0.0f, 0.5f, 1.0f};
  const float v[] = {0.0f, 0.25f, 0.0f};
  const int32_t rotationTimes[] = {0, 1000};
  const float rotation[] = {0.0f, 90.0f};
  const uint8_t rgb[] = {0, 0, 0, 255, 0, 0, 255, 255, 255};
  doc.clipTableEmbedded(
      {0}, {bdae::DocumentWriter::keyTable(
               {bytes(times), bytes(u), bytes(v), bytes(rotationTimes), bytes(rotation), bytes(rgb)})});
  doc.clipHeader({.start = 0, .end = 1000});
  return doc.finish();
}

// Morph controllers with an instance each: a normalized morph of two
// targets with normals, one whose base is that morph, one of a target of
// other vertices, one counting more targets than it lists and one whose
// source names itself.
std::string Morphs() {
  bdae::DocumentWriter doc;
  bdae::TriangleShapes(doc, {{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
                             {{0, 0, 2, 2, 0, 2, 0, 2, 2}, {1, 0, 0, 1, 0, 0, 1, 0, 0}},
                             {{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}}});
  using Record = bdae::DocumentWriter::MorphRecord;
  const Record records[] = {
      {"#shape-0", 0, {{1, 0.5f}, {1, 0.25f}}},
      {"#morph", 1, {{1, 1.0f}}},
      {"#shape-0", 1, {{2, 0.5f}}},
      {"#shape-0", 1, {{1, 0.5f}}, 100},
      {"#self", 1, {{1, 0.5f}}},
  };
  const char* ids[] = {"morph", "nested", "mismatch", "past", "self"};
  constexpr uint32_t kCount = sizeof(ids) / sizeof(ids[0]);
  const bdae::Place controllers = doc.library(format::kRootControllers, kCount, format::kControllerSize);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    bdae::Morph(doc, controllers.at(i * format::kControllerSize), ids[i], records[i]);
    const bdae::Place node = top.at(i * format::kNodeSize);
    doc.node(node, std::string(ids[i]) + "-node", ids[i]);
    doc.instance(doc.instances(node, 1), bdae::kController, bdae::GeometryInstance(doc, std::string("#") + ids[i], {}));
  }
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// Skin controllers with an instance each over a skeleton Hip > Arm: a sound
// skin of two influences with bone boxes, one of four influences, one naming
// a bone past its bone list, one whose influence data is short, one without
// a source; and a billboard node turning about Y.
std::string Skins() {
  bdae::DocumentWriter doc;
  bdae::TriangleShapes(doc, {{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}}});
  using Record = bdae::DocumentWriter::SkinRecord;
  const auto influence = &bdae::DocumentWriter::Influence;
  Record sound;
  sound.source = "#shape-0";
  sound.joints = {"Hip", "Arm"};
  sound.inverseBindMatrices = {{}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1}};
  sound.maxInfluences = 2;
  sound.influences =
      influence({0, 0}, {1, 0}, 2) + influence({0, 1}, {0.5f, 0.5f}, 2) + influence({1, 0}, {1, 0}, 2);
  sound.jointBoxes = {{-1, -1, -1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}};
  Record four = sound;
  four.maxInfluences = 4;
  four.influences = influence({0, 1, 0, 1}, {0.25f, 0.25f, 0.25f, 0.25f}, 4) +
                    influence({1, 0, 0, 0}, {1, 0, 0, 0}, 4) + influence({0, 0, 0, 0}, {1, 0, 0, 0}, 4);
  Record past = sound;
  past.influences =
      influence({0, 7}, {0.5f, 0.5f}, 2) + influence({0, 0}, {1, 0}, 2) + influence({0, 0}, {1, 0}, 2);
  Record shortData = sound;
  shortData.influences = influence({0, 0}, {1, 0}, 2);
  Record sourceless = sound;
  sourceless.source = "shape-0";
  const Record records[] = {sound, four, past, shortData, sourceless};
  const char* ids[] = {"skin", "four", "past", "short", "sourceless"};
  constexpr uint32_t kCount = sizeof(ids) / sizeof(ids[0]);
  const bdae::Place controllers = doc.library(format::kRootControllers, kCount, format::kControllerSize);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", kCount + 2);
  doc.node(top, "Hip", "Hip");
  const bdae::Place arm = doc.children(top, 1);
  doc.node(arm, "Arm", "Arm");
  bdae::NodeTransform armAt;
  armAt.position[1] = 2;
  bdae::SetNodeTransform(doc, arm, armAt);
  for (uint32_t i = 0; i < kCount; ++i) {
    doc.controller(controllers.at(i * format::kControllerSize), 0, ids[i], ids[i],
                   doc.skinChunk(records[i], false));
    const bdae::Place node = top.at((i + 1) * format::kNodeSize);
    doc.node(node, std::string(ids[i]) + "-node", ids[i]);
    doc.instance(doc.instances(node, 1), bdae::kController,
                 bdae::GeometryInstance(doc, std::string("#") + ids[i], {}));
  }
  const bdae::Place board = top.at((kCount + 1) * format::kNodeSize);
  doc.node(board, "board", "Board");
  bdae::BillboardData(doc, board, 2, 0, {0, 1, 0});
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// Modular meshes over skins of the shape: a sound one of two categories (a
// hidden third), one whose category has no modules, one whose default names
// nothing, one whose counts pass its categories, one whose module entry is
// not a controller instance, and one over a skin of 300 bones.
std::string ModularMeshes() {
  bdae::DocumentWriter doc;
  bdae::TriangleShapes(doc, {{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}}});
  using Record = bdae::DocumentWriter::SkinRecord;
  const auto influence = &bdae::DocumentWriter::Influence;
  Record two;
  two.source = "#shape-0";
  two.joints = {"Hip", "Arm"};
  two.maxInfluences = 2;
  two.influences =
      influence({0, 0}, {1, 0}, 2) + influence({0, 1}, {0.5f, 0.5f}, 2) + influence({1, 0}, {1, 0}, 2);
  Record four = two;
  four.maxInfluences = 4;
  four.influences = influence({0, 1, 0, 1}, {0.25f, 0.25f, 0.25f, 0.25f}, 4) +
                    influence({1, 0, 0, 0}, {1, 0, 0, 0}, 4) + influence({0, 0, 0, 0}, {1, 0, 0, 0}, 4);
  Record many = two;
  many.joints.clear();
  for (int j = 0; j < 300; ++j) many.joints.push_back("bone" + std::to_string(j));
  many.influences =
      influence({0, 255}, {0.5f, 0.5f}, 2) + influence({1, 0}, {1, 0}, 2) + influence({2, 0}, {1, 0}, 2);
  const Record records[] = {two, four, many};
  const char* ids[] = {"two", "four", "many"};
  const bdae::Place controllers = doc.library(format::kRootControllers, 3, format::kControllerSize);
  for (uint32_t i = 0; i < 3; ++i)
    doc.controller(controllers.at(i * format::kControllerSize), 0, ids[i], ids[i],
                   doc.skinChunk(records[i], false));

  bdae::ModularMesh sound;
  sound.visible = {{"upper", "#two", {{"#two"}, {"#four"}}}, {"lower", "#four", {{"#four"}}}};
  sound.hidden = {{"spare", "#two", {{"#two"}}}};
  bdae::ModularMesh emptyCategory;
  emptyCategory.visible = {{"nothing", "#two", {}}, {"upper", "#two", {{"#two"}}}};
  bdae::ModularMesh unnamedDefault;
  unnamedDefault.visible = {{"upper", "#absent", {{"#two"}}}};
  bdae::ModularMesh pastCounts;
  pastCounts.visible = {{"upper", "#two", {{"#two"}}}};
  pastCounts.visibleCount = 7;
  pastCounts.hiddenCount = -3;
  bdae::ModularMesh wrongKind;
  wrongKind.visible = {{"upper", "#two", {{"#two", 1}, {"two"}}}};
  bdae::ModularMesh manyBones;
  manyBones.visible = {{"upper", "#many", {{"#many"}}}, {"lower", "#two", {{"#two"}}}};
  const bdae::ModularMesh meshes[] = {sound, emptyCategory, unnamedDefault, pastCounts, wrongKind, manyBones};
  constexpr uint32_t kCount = sizeof(meshes) / sizeof(meshes[0]);
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", kCount + 1);
  doc.node(top, "Hip", "Hip");
  const bdae::Place arm = doc.children(top, 1);
  doc.node(arm, "Arm", "Arm");
  for (uint32_t i = 0; i < kCount; ++i) {
    const bdae::Place node = top.at((i + 1) * format::kNodeSize);
    doc.node(node, "modular-" + std::to_string(i), "modular-" + std::to_string(i));
    doc.instance(doc.instances(node, 1), format::kModularMeshInstance,
                 bdae::ModularMeshInstance(doc, meshes[i]));
  }
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// Entries of the library at 228 named by instances of kind 16: one with both
// texts, one with none, and an instance whose index is past the library.
std::string Library228() {
  bdae::DocumentWriter doc;
  const bdae::Place entries = doc.library(228, 2, 64);
  doc.image().text(entries, "probe-a");
  doc.image().text(entries.at(8), "Probe A");
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", 1);
  doc.node(top, "holder", "Holder");
  const bdae::Place instances = doc.instances(top, 3);
  const int32_t indices[] = {0, 1, 7};
  for (uint32_t i = 0; i < 3; ++i) {
    const bdae::Place record = doc.image().block(8);
    doc.image().put32(record, static_cast<uint32_t>(indices[i]));
    doc.instance(instances.at(i * format::kInstanceSize), 16, record);
  }
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

// A parameter-set library (at 236) of 24-byte entries: "ripple-set" naming
// the fuzz target's registered set "ripple", "ghost-set" naming a set nobody
// registered, then records: one filling "ripple" with a lane value, a raw
// three-component value and a pointer-sized value, a wrong type, an unknown
// name and a value far outside the document; one naming the unregistered set;
// one whose URL lacks its '#'; one whose URL and values lie outside.
std::string ParameterSets() {
  bdae::DocumentWriter doc;
  const bdae::Place entries = doc.library(236, 6, 24);
  bdae::ImageWriter& image = doc.image();
  image.text(entries, "ripple-set");
  image.text(entries.at(8), "ripple");
  image.text(entries.at(24), "ghost-set");
  image.text(entries.at(24 + 8), "ghost");
  const bdae::Place record = entries.at(2 * 24);
  image.text(record, "record");
  image.text(record.at(8), "#ripple-set");
  struct SValue {
    const char* name;
    uint32_t type;
  };
  const SValue values[] = {{"time", 49}, {"offsets", 27}, {"target", 58}, {"time", 52}, {"nobody", 49}, {"time", 49}};
  constexpr uint32_t kValues = sizeof(values) / sizeof(values[0]);
  const bdae::Place table = image.block(32 * kValues);
  image.array(record.at(16), kValues, table);
  const bdae::Place data = image.block(64);
  for (uint32_t i = 0; i < 16; ++i) image.putF32(data.at(4 * i), 0.5f + static_cast<float>(i));
  for (uint32_t i = 0; i < kValues; ++i) {
    image.text(table.at(32 * i + 4), values[i].name);
    image.put32(table.at(32 * i + 20), values[i].type);
    image.reference(table.at(32 * i + 28), data);
  }
  // The last value's reference far past the end of the document.
  image.put32(table.at(32 * (kValues - 1) + 28), 0x100000);
  const bdae::Place ghost = entries.at(3 * 24);
  image.text(ghost, "ghost-record");
  image.text(ghost.at(8), "#ghost-set");
  const bdae::Place bare = entries.at(4 * 24);
  image.text(bare, "bare-record");
  image.text(bare.at(8), "ripple-set");
  const bdae::Place outside = entries.at(5 * 24);
  image.text(outside, "outside-record");
  image.put32(outside.at(8), 0x100000);
  image.array(outside.at(16), 3, table);
  image.put32(outside.at(20), 0x100000);
  return doc.finish();
}

// Materials whose light parameters name no node: "#nowhere", "nowhere", a
// bare '#' and an empty text, on a node instancing the mesh with each.
std::string LightReferencesNamingNothing() {
  bdae::DocumentWriter doc;
  Libraries(doc);
  const char* const references[] = {"#nowhere", "nowhere", "#", ""};
  constexpr uint32_t kCount = sizeof(references) / sizeof(references[0]);
  const bdae::Place materials = doc.library(format::kRootMaterials, kCount, format::kMaterialSize);
  for (uint32_t i = 0; i < kCount; ++i) {
    bdae::ParamValue light;
    light.count = 1;
    light.texts = {references[i]};
    bdae::Material(doc, materials.at(i * format::kMaterialSize), "lit-" + std::to_string(i), 0,
                   {{"Light", bdae::kLightType, light}}, 1, "", "#effect");
  }
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "main", 1);
  doc.node(top, "lit", "Lit");
  const bdae::Place instances = doc.instances(top, kCount);
  for (uint32_t i = 0; i < kCount; ++i)
    doc.instance(instances.at(i * format::kInstanceSize), bdae::kGeometry,
                 bdae::GeometryInstance(doc, "#mesh", {Bind(static_cast<int32_t>(i))}, 0));
  bdae::SceneInstances(doc, {"#main"});
  return doc.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = bdae::WriteFile(folder + "/scene.bdae", Scene());
  ok = bdae::WriteFile(folder + "/empty.bdae", Empty()) && ok;
  ok = bdae::WriteFile(folder + "/cameras.bdae", Cameras()) && ok;
  ok = bdae::WriteFile(folder + "/lights.bdae", Lights()) && ok;
  ok = bdae::WriteFile(folder + "/ik.bdae", IKChains()) && ok;
  ok = bdae::WriteFile(folder + "/inputs.bdae", VertexInputs()) && ok;
  ok = bdae::WriteFile(folder + "/lods.bdae", Lods()) && ok;
  ok = bdae::WriteFile(folder + "/particles.bdae", Particles()) && ok;
  ok = bdae::WriteFile(folder + "/morphs.bdae", Morphs()) && ok;
  ok = bdae::WriteFile(folder + "/skins.bdae", Skins()) && ok;
  ok = bdae::WriteFile(folder + "/modular.bdae", ModularMeshes()) && ok;
  ok = bdae::WriteFile(folder + "/forces.bdae", Forces()) && ok;
  ok = bdae::WriteFile(folder + "/library228.bdae", Library228()) && ok;
  ok = bdae::WriteFile(folder + "/parameter-sets.bdae", ParameterSets()) && ok;
  ok = bdae::WriteFile(folder + "/light-references-naming-nothing.bdae", LightReferencesNamingNothing()) && ok;
  ok = bdae::WriteFile(folder + "/animated-particles.bdae", AnimatedParticles()) && ok;
  ok = bdae::WriteFile(folder + "/externals-and-texture-transforms.bdae", ExternalsAndTextureTransforms()) &&
       ok;
  // Found by the target: a material's effect field on a mesh record's
  // reference count (refused now; the mesh leaked at every load).
  const std::string effectOnCount = lanthorn::fuzz::Finding("bdaeScene-material-on-mesh-record.bdae");
  ok = !effectOnCount.empty() && bdae::WriteFile(folder + "/material-on-mesh-record.bdae", effectOnCount) &&
       ok;
  // Found by the target: an emitter's channel whose records lie outside the
  // file, which loading had refused, was bound as a track.
  const std::string channelOutside = lanthorn::fuzz::Finding("bdaeScene-particle-channel-records-outside.bdae");
  ok = !channelOutside.empty() &&
       bdae::WriteFile(folder + "/particle-channel-records-outside.bdae", channelOutside) && ok;
  return ok ? 0 : 1;
}
