// Bake models as the asset tools write them, and a null driver of the OpenGL
// family on which their effects become renderers with their parameters: what
// the light builder's tests and benchmarks load levels of bake objects with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "LightBuilder/BakeMaterialData.h"
#include "bdaeWriter.h"
#include "lightmapShaders.h"
#include "materialRendererTestSupport.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/ICodeShaderManager.h"

namespace lanthorn::test {

// How the bake renderer declares each of its parameters, and the document
// type of the same parameter in a model file.
struct SBakeParameterType {
  orvane::u8 type;
  orvane::u8 value;
  uint32_t document;
};
inline SBakeParameterType BakeParameterType(const std::string& name) {
  using namespace orvane::video;
  if (name.find("Sampler") != std::string::npos) return {ESPT_TEXTURE, ESPVT_SAMPLER_2D, bdae::kSampler2D};
  if (name.rfind("Use", 0) == 0 || name == "DoNotReceiveShadow") return {ESPT_CONSTANT, ESPVT_INT, bdae::kInt};
  if (name.find("Color") != std::string::npos && name.find("Water") == std::string::npos)
    return {ESPT_CONSTANT, ESPVT_COLORF, bdae::kColorf};
  if (name == "LightmapScaleOffset") return {ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, bdae::kFloat4};
  if (name.rfind("Water", 0) == 0) return {ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3, bdae::kFloat3};
  if (name == "UVTile" || name == "UVOffset") return {ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_2, bdae::kFloat2};
  return {ESPT_CONSTANT, ESPVT_FLOAT, bdae::kFloat};
}

// The one pass of the written bake effect's techniques.
inline bdae::PassDescription BakePass() {
  bdae::PassDescription pass;
  pass.vertex.source = "DefaultVS.glsl";
  pass.fragment.source = "DefaultFS.glsl";
  for (size_t i = 0; i < std::size(SBeastClassicMaterialWrapper::kNames); ++i)
    pass.fragment.binds.push_back({SBeastClassicMaterialWrapper::kNames[i], static_cast<uint16_t>(i)});
  return pass;
}

// A node of a written model: a node named `parent` holding an instance of
// the geometry `mesh`.
struct SModelNode {
  std::string parent;
  std::string mesh;
};

// The geometry every mesh of a written model has: its buffer count and the
// SMesh chunk with one primitive group per buffer.
struct SModelGeometry {
  uint32_t buffers = 2;
  std::function<int(bdae::DocumentWriter&)> chunk = bdae::TwoBufferQuadMeshChunk;
};

// A model as the asset tools write it: the effect "MTL_BEAST_CLASSIC" with
// the bake parameters as new parameters bound to its shader's symbols of the
// same names, techniques "Lightmapped" and "Unlit"; the materials "mb_0",
// "mb_1" ... of it, one for each buffer of the geometry; the nodes, each
// buffer of their meshes bound to its material; and, when asked, a node
// "tower" with a LOD mesh of the geometries "tower_lod0" and "tower_lod1"
// over a range selector.
inline std::string BakeModelDocument(const std::vector<SModelNode>& nodes, bool lod,
                                     const SModelGeometry& shape = {}) {
  namespace format = bdae::format;
  bdae::DocumentWriter doc;
  bdae::EffectDescription effect;
  for (const char* name : SBeastClassicMaterialWrapper::kNames) {
    bdae::NewParamDescription parameter;
    parameter.name = name;
    parameter.type = BakeParameterType(name).document;
    effect.newParams.push_back(parameter);
  }
  effect.techniques = {{"Lightmapped", {BakePass()}, 0}, {"Unlit", {BakePass()}, 0}};
  bdae::Effect(doc, doc.library(format::kRootEffects, 1, format::kEffectSize), kBeastClassicRenderer, effect);
  const bdae::Place materials = doc.library(format::kRootMaterials, shape.buffers, format::kMaterialSize);
  for (uint32_t m = 0; m < shape.buffers; ++m)
    bdae::Material(doc, materials.at(m * format::kMaterialSize), "mb_" + std::to_string(m), 0, {}, 255, "",
                   std::string("#") + kBeastClassicRenderer);

  std::vector<std::string> geometries;
  for (const SModelNode& node : nodes) geometries.push_back(node.mesh);
  if (lod) geometries.insert(geometries.end(), {"tower_lod0", "tower_lod1"});
  const bdae::Place geometry =
      doc.library(format::kRootGeometries, static_cast<uint32_t>(geometries.size()), format::kGeometrySize);
  for (size_t g = 0; g < geometries.size(); ++g)
    doc.geometry(geometry.at(static_cast<uint32_t>(g) * format::kGeometrySize), geometries[g], geometries[g],
                 shape.chunk(doc));
  std::vector<bdae::MaterialBinding> bindings;
  for (uint32_t m = 0; m < shape.buffers; ++m) bindings.push_back(bdae::BoundMaterial(static_cast<int32_t>(m)));
  const auto instance = [&](const std::string& mesh) { return bdae::GeometryInstance(doc, "#" + mesh, bindings); };
  const uint32_t count = static_cast<uint32_t>(nodes.size()) + (lod ? 1 : 0);
  const bdae::Place first =
      doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene", count);
  for (size_t n = 0; n < nodes.size(); ++n) {
    const bdae::Place node = first.at(static_cast<uint32_t>(n) * format::kNodeSize);
    doc.node(node, nodes[n].parent, nodes[n].parent);
    doc.instance(doc.instances(node, 1), bdae::kGeometry, instance(nodes[n].mesh));
  }
  if (lod) {
    bdae::LodSelector(doc, doc.library(format::kRootControllers, 1, format::kControllerSize), "tower-lod", 0, 2,
                      {50.0f}, {10.0f});
    const bdae::Place node = first.at(static_cast<uint32_t>(nodes.size()) * format::kNodeSize);
    doc.node(node, "tower", "tower");
    doc.instance(doc.instances(node, 1), bdae::kLodMeshInstance,
                 bdae::LodMeshInstance(doc, "#tower-lod",
                                       {{bdae::kGeometry, instance("tower_lod0")}, {bdae::kGeometry, instance("tower_lod1")}}));
  }
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// The engine types of a lightmap shader file's parameter.
inline std::pair<orvane::u8, orvane::u8> LightmapParameterType(uint32_t documentType) {
  using namespace orvane::video;
  if (documentType == bdae::kSampler2D) return {ESPT_TEXTURE, ESPVT_SAMPLER_2D};
  if (documentType == bdae::kFloat3) return {ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_3};
  if (documentType == bdae::kFloat2) return {ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_2};
  return {ESPT_CONSTANT, ESPVT_FLOAT};
}

// Links every program it is asked for, whatever its sources. A program of
// the lightmap shader files (option TEXTURE0) has a uniform for every symbol
// those files bind, the lightmap's and the display switches only with
// LIGHTMAP as in DefaultFS; any other program (the bake effect's) a uniform
// for every bake parameter. So
// the effects of written files become renderers with their parameters on
// the null driver.
class CLinkingShaderManager : public orvane::video::CNullShaderManager {
 public:
  explicit CLinkingShaderManager(orvane::video::IVideoDriver* driver) : CNullShaderManager(driver) {}
  // The code is named after what its program offers: "LIGHTMAP", "TEXTURE0"
  // or "bake".
  orvane::video::IShaderCodePtr createShaderCode(orvane::u8, const SCodeDescription& description, bool, orvane::u8,
                                                 orvane::io::IReadFile*) override {
    const char* kind = description.Options.count("LIGHTMAP")   ? "LIGHTMAP"
                       : description.Options.count("TEXTURE0") ? "TEXTURE0"
                                                               : "bake";
    return new orvane::video::IShaderCode(kind);
  }
  orvane::video::IShaderPtr createShaderProgram(const char* key, const orvane::video::IShaderCodePtr&,
                                                const orvane::video::IShaderCodePtr& fragment, bool,
                                                orvane::u8) override {
    std::vector<orvane::video::test::SUniform> uniforms = {
        {"WorldViewProjectionMatrix", orvane::video::ESPT_MODEL_VIEW_PROJECTION_MATRIX,
         orvane::video::ESPVT_FLOAT_MATRIX_4}};
    std::vector<std::string> names;
    const auto add = [&](const std::string& name, std::pair<orvane::u8, orvane::u8> type) {
      if (std::find(names.begin(), names.end(), name) != names.end()) return;
      names.push_back(name);
      uniforms.push_back({names.back().c_str(), type.first, type.second});
    };
    names.reserve(64);
    const std::string kind = fragment->getName();
    if (kind == "bake") {
      for (const char* name : SBeastClassicMaterialWrapper::kNames)
        add(name, {BakeParameterType(name).type, BakeParameterType(name).value});
    } else {
      for (const bdae::LightmapShaderFile& file : bdae::LightmapShaderFiles())
        for (const bdae::LightmapShaderParameter& parameter : file.parameters)
          if (kind == "LIGHTMAP" ||
              (parameter.symbol != "LightMapSampler" && parameter.symbol != "LightmapScaleOffset"))
            add(parameter.symbol, LightmapParameterType(parameter.type));
      if (kind == "LIGHTMAP") {
        add("EDITOR_UseLightmap", {orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_INT});
        add("EDITOR_ShowLightmapOnly", {orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_INT});
        add("EDITOR_LightMapIntensity", {orvane::video::ESPT_CONSTANT, orvane::video::ESPVT_FLOAT});
      }
    }
    return orvane::video::test::makeShader(getDriver(), getNextShaderId(), key, uniforms);
  }
};

// A null driver of the OpenGL family whose programs all link.
class CLinkingDriver : public orvane::video::CNullDriver {
 public:
  CLinkingDriver() : CNullDriver(nullptr, true, new CLinkingShaderManager(this)) {}
  orvane::u32 getDriverType() const override { return 32; }
};

}  // namespace lanthorn::test
