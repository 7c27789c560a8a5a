// Writes the seed documents of bdaeLoad_fuzz and resImage_fuzz into a folder:
//   bdaeLoad_seeds <folder>
// Documents with every kind of record the target reads: libraries with ids,
// node trees, node bindings, materials, clip tables (dynamic and embedded),
// raw and zlib chunks with relocations, and geometry instances whose material
// bindings carry vertex-input sections (one of them a section whose array
// points far outside the document, into the arena's unused range).
#include <cstdio>
#include <string>

#include "bdaeWriter.h"
#include "seedFiles.h"

namespace {

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

std::string Chunks(bool zlib) {
  bdae::DocumentWriter doc;
  const int vertices = doc.rawChunk(std::string(48, 'v'), zlib);
  const int indices = doc.rawChunk(std::string(12, 'i'), false);
  const int mesh = doc.meshChunk(vertices, {indices}, zlib);
  const int skinData = doc.rawChunk(std::string(16, 's'), zlib);
  const int skin = doc.skinChunk(skinData, skinData, "#mesh", zlib);
  const int morph = doc.morphChunk("#mesh", zlib);
  const int clip = doc.rawChunk("clip", zlib);
  doc.geometry(doc.library(format::kRootGeometries, 1, format::kGeometrySize), "mesh", "Mesh", mesh);
  const bdae::Place controllers = doc.library(format::kRootControllers, 2, format::kControllerSize);
  doc.controller(controllers, 0, "skin", "Skin", skin);
  doc.controller(controllers.at(format::kControllerSize), 1, "morph", "Morph", morph);
  doc.channels({"channel"});
  doc.clipTable({0, 5}, {clip, clip});
  doc.animationFlags(2);
  return doc.finish();
}

std::string Scene() {
  bdae::DocumentWriter doc;
  const bdae::Place effects = doc.library(format::kRootEffects, 1, format::kEffectSize);
  doc.effect(effects, "effect");
  const bdae::Place materials = doc.library(format::kRootMaterials, 2, format::kMaterialSize);
  doc.material(materials, "material", 0);
  doc.material(materials.at(format::kMaterialSize), "remote", -1, "other.bdae", "#effect");
  const bdae::Place top = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene", 2);
  doc.node(top, "a");
  doc.node(top.at(format::kNodeSize), "b");
  const bdae::Place children = doc.children(top, 1);
  doc.node(children, "c");
  doc.instance(doc.instances(children, 1), 15, doc.urlRecord(format::kLodGroupSize, "#lod", "other.bdae"));
  doc.nodeBinding(doc.library(format::kRootNodeBindings, 1, format::kNodeBindingSize), "#a",
                  {{"#b", 0.5f, 1}, {"#c", 1.0f, 0}});
  doc.channels({"x", "y"});
  doc.clipTableEmbedded({0, 10, 20}, {"one", "two", "three"});
  return doc.finish();
}

// Strings right after the table (readable with the area apart), equal texts,
// fields 4 bytes apart and a field into the shared document.
std::string StringsFirst() {
  bdae::DocumentWriter doc;
  doc.image().setStringsFirst(true);
  doc.image().setLinkedName("shared.bdae");
  const bdae::Place geometries = doc.library(format::kRootGeometries, 2, format::kGeometrySize);
  doc.geometry(geometries, "a", "Same", -1);
  doc.geometry(geometries.at(format::kGeometrySize), "b", "Same", -1);
  doc.image().pointerToShared(doc.image().block(8), 200);
  return doc.finish();
}

// A node instancing a geometry with one material binding that has a
// vertex-input section of technique "T" per driver family; with `hostile`
// the first section's array points 1 GiB past its field.
std::string VertexInputs(bool hostile) {
  bdae::DocumentWriter doc;
  doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "material", 0);
  bdae::MaterialBinding binding;
  for (uint32_t section : {format::kVertexInputFamily67, format::kVertexInputFamily02, format::kVertexInputFamily35,
                           format::kVertexInputFamily9})
    binding.sections.push_back({section, {{"T", {{0x0105, 0x0206}}}}});
  const bdae::Place record = bdae::GeometryInstance(doc, "#geometry", {binding});
  const bdae::Place node = doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize),
                                           "scene", 1);
  doc.node(node, "holder");
  doc.instance(doc.instances(node, 1), 3, record);
  if (hostile) {
    // A binding of its own on a second node, its section array written raw.
    const bdae::Place bindings = doc.image().block(format::kInstanceMaterialSize);
    const bdae::Place other = doc.urlRecord(format::kInstanceGeometrySize, "#geometry");
    doc.image().array(other.at(20), 1, bindings);
    doc.image().put32(bindings.at(format::kVertexInputFamily02), 1);
    doc.image().put32(bindings.at(format::kVertexInputFamily02 + 4), 1u << 30);
    const bdae::Place children = doc.children(node, 1);
    doc.node(children, "hostile");
    doc.instance(doc.instances(children, 1), 3, other);
  }
  return doc.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const struct {
    const char* name;
    std::string bytes;
  } seeds[] = {
      {"empty", bdae::DocumentWriter().finish()},
      {"chunks-raw", Chunks(false)},
      {"chunks-zlib", Chunks(true)},
      {"scene", Scene()},
      {"shared", bdae::DocumentWriter("0,0,0,911", format::kSharedBase).finish()},
      {"archive", bdae::Archive(Chunks(true))},
      {"strings-first", StringsFirst()},
      {"vertex-inputs", VertexInputs(false)},
      {"vertex-inputs-hostile", VertexInputs(true)},
      // Found by resImage_fuzz: a relocation entry on the header's magic and
      // flags, which the read took and a second relocation then refused.
      {"entry-on-the-magic", lanthorn::fuzz::Finding("resImage-entry-on-the-magic.bdae")},
  };
  for (const auto& seed : seeds)
    if (seed.bytes.empty() || !bdae::WriteFile(folder + "/" + seed.name, seed.bytes)) return 1;
  return 0;
}
