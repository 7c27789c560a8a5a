// A null driver of the OpenGL family whose programs all link, so the effects
// of tile-set documents become renderers that keep their diffuse texture
// parameter.
#pragma once

#include "materialRendererTestSupport.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/ICodeShaderManager.h"

namespace lanthorn::test {

// Links every program: a world-view-projection matrix, the tint colour and
// the diffuse texture, so the tile materials keep their texture parameter.
class CTileSetShaderManager : public orvane::video::CNullShaderManager {
 public:
  explicit CTileSetShaderManager(orvane::video::IVideoDriver* driver) : CNullShaderManager(driver) {}
  orvane::video::IShaderCodePtr createShaderCode(orvane::u8, const SCodeDescription&, bool, orvane::u8,
                                                 orvane::io::IReadFile*) override {
    return new orvane::video::IShaderCode("tile");
  }
  orvane::video::IShaderPtr createShaderProgram(const char* key, const orvane::video::IShaderCodePtr&,
                                                const orvane::video::IShaderCodePtr&, bool, orvane::u8) override {
    using orvane::video::ESPT_CONSTANT;
    using orvane::video::ESPT_MODEL_VIEW_PROJECTION_MATRIX;
    using orvane::video::ESPT_TEXTURE;
    using orvane::video::ESPVT_FLOAT_MATRIX_4;
    using orvane::video::ESPVT_FLOAT_VECTOR_4;
    using orvane::video::ESPVT_SAMPLER_2D;
    return orvane::video::test::makeShader(getDriver(), getNextShaderId(), key,
                            {{"WorldViewProjectionMatrix", ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT_MATRIX_4},
                             {"DiffuseColor", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4},
                             {"DiffuseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D}});
  }
};

// A null driver of the OpenGL family: the documents' effects become
// renderers.
class CTileSetDriver : public orvane::video::CNullDriver {
 public:
  CTileSetDriver() : CNullDriver(nullptr, true, new CTileSetShaderManager(this)) {}
  orvane::u32 getDriverType() const override { return 32; }
};

}  // namespace lanthorn::test
