// A scene recording driver that also keeps, for every draw, its primitive
// stream (type, index count, vertex range), the depth range in force and
// the world matrix, for the editor nodes' drawing tests.
#pragma once

#include <vector>

#include "support/recordingDriver.h"

namespace lanthorn::test {

struct SPrimitiveDraw {
  orvane::video::E_PRIMITIVE_TYPE Type = orvane::video::EPT_TRIANGLES;
  orvane::u32 IndexCount = 0;
  orvane::u32 VertexEnd = 0;
  float DepthNear = 0.0f;
  float DepthFar = 0.0f;
  orvane::core::matrix4 World;
  orvane::video::CMaterialPtr Material;
  const orvane::scene::ISceneNode* Node = nullptr;
};

class CPrimitiveRecordingDriver : public orvane::test::CSceneRecordingDriver {
 public:
  std::vector<SPrimitiveDraw> Primitives;

 protected:
  void drawImpl(const orvane::video::CVertexStreams* streams, const orvane::video::CPrimitiveStream& primitives,
                orvane::u32 instances, const orvane::video::CMaterialVertexAttributeMap* map) override {
    SPrimitiveDraw draw;
    draw.Type = primitives.getType();
    draw.IndexCount = primitives.getIndexCount();
    draw.VertexEnd = primitives.getVertexEnd();
    getDepthRange(draw.DepthNear, draw.DepthFar);
    draw.World = getTransform(orvane::video::ETS_WORLD);
    draw.Material = getCurrentMaterial();
    if (SceneManager != nullptr) draw.Node = SceneManager->getCurrentRenderedNode(nullptr, nullptr);
    Primitives.push_back(draw);
    orvane::test::CSceneRecordingDriver::drawImpl(streams, primitives, instances, map);
  }
};

inline orvane::test::CSceneRecordingDriver* MakePrimitiveRecordingDriver() { return new CPrimitiveRecordingDriver(); }

}  // namespace lanthorn::test
