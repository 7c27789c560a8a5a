// Test support for the plain scene nodes (plain mesh, sky box, corona): a
// recording driver of the OpenGL family that can draw instanced and keeps,
// per draw, the streams, the primitive stream, the instance count and the
// depth function and state flags in force, and per 2D image the texture of
// the current material and the rectangles.
#pragma once

#include <vector>

#include "builtinProgramSupport.h"
#include "support/recordingDriver.h"

namespace orvane::test {

struct SPrimitiveDraw {
  const video::CVertexStreams* Streams = nullptr;
  video::CPrimitiveStream Primitives;
  u32 Instances = 0;
  core::matrix4 World;
  video::CMaterialPtr Material;
  video::CMaterialVertexAttributeMapPtr AttributeMap;
  u32 DepthFunction = 0;
  bool RenderStateDirty = false;
  bool PassStateDirty = false;
};

struct SImageDraw {
  video::ITexturePtr Texture;
  core::rect<s32> Destination;
  core::rect<s32> Source;
};

class CPrimitiveRecordingDriver : public CSceneRecordingDriver {
 public:
  // Type 32: built-in effects become renderers (with the programs that
  // registerBuiltinPrograms adds).
  explicit CPrimitiveRecordingDriver(u32 driverType = 32) : mDriverType(driverType) {
    setFeature(video::EVDF_DRAW_INSTANCED, true);
  }
  u32 getDriverType() const override { return mDriverType; }

  void draw2DImage(const core::rect<s32>& destination, const core::rect<s32>& source, u32,
                   const core::rect<s32>*) override {
    SImageDraw image;
    image.Destination = destination;
    image.Source = source;
    if (const video::CMaterialPtr& material = getCurrentMaterial()) {
      const u16 id = material->getMaterialRenderer()->findParameterOfType(video::ESPT_TEXTURE);
      material->getParameter(id, 0, image.Texture);
    }
    Images.push_back(image);
  }

  std::vector<SPrimitiveDraw> PrimitiveDraws;
  std::vector<SImageDraw> Images;

 protected:
  void drawImpl(const video::CVertexStreams* streams, const video::CPrimitiveStream& primitives,
                u32 instances, const video::CMaterialVertexAttributeMap* map) override {
    SPrimitiveDraw draw;
    draw.Streams = streams;
    draw.Primitives = primitives;
    draw.Instances = instances;
    draw.World = getTransform(video::ETS_WORLD);
    draw.Material = getCurrentMaterial();
    draw.AttributeMap = getCurrentAttributeMap();
    draw.DepthFunction = getDepthFunction();
    draw.RenderStateDirty = isRenderStateDirty();
    draw.PassStateDirty = isPassStateDirty();
    PrimitiveDraws.push_back(draw);
    CSceneRecordingDriver::drawImpl(streams, primitives, instances, map);
  }

 private:
  u32 mDriverType;
};

using CPrimitiveRecordingDriverPtr = boost::intrusive_ptr<CPrimitiveRecordingDriver>;

}  // namespace orvane::test
