// A GLSL program: a GL program object linked from a vertex and a fragment
// code, with what OpenGL reports of it turned into the engine's vertex
// attribute records and parameter descriptions.
#pragma once

#include <vector>

#include "CGLSLShaderCode.h"
#include "glUniformValues.h"
#include "orvane/video/IShader.h"

namespace orvane::video {

class CGLSLShader : public IShader {
 public:
  // Creates the program, attaches both codes and links; isLinked tells
  // whether the program is usable.
  CGLSLShader(u16 shaderId, const char* name, const CGLSLShaderCodePtr& vertex, const CGLSLShaderCodePtr& fragment,
              bool alphaTest, u8 alphaFunc, CProgrammableGLDriver* driver);
  ~CGLSLShader() override;

  // Links and rebuilds the tables. A relink keeps the positions of the
  // parameters that were there before and appends new ones to set 1. On
  // failure (logged) the tables stay as they were.
  bool link();
  // Compiles codes that are not compiled, then links.
  bool relink();

  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  // Reads both codes' texts ("VertexShader", "FragmentShader") and relinks.
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;
  void releaseDeviceObjects() override;

  u32 getProgram() const { return mProgram; }
  // Linked with its output position as the one transform-feedback varying,
  // so that a draw with it can have its vertices captured.
  bool recordsPosition() const { return mRecordsPosition; }
  const CGLSLShaderCodePtr& getVertexCode() const { return mVertexCode; }
  const CGLSLShaderCodePtr& getFragmentCode() const { return mFragmentCode; }
  // The parameters tied to vertex attribute record i: its modifier first,
  // then the textures reading its coordinates; indices count set 0, then
  // set 1.
  std::vector<u16> getAttributeParameters(u8 attribute) const;
  // What the program's uniforms hold as the driver last sent them; a link
  // forgets it.
  CGLUniformValues& getUniformValues() const { return mUniformValues; }

 private:
  const CGLSLShaderHandler& gl() const;
  void clearParameterTables();

  CProgrammableGLDriver* mGLDriver;
  CGLSLShaderCodePtr mVertexCode;
  CGLSLShaderCodePtr mFragmentCode;
  u32 mProgram = 0;
  bool mLinked = false;
  bool mRecordsPosition = false;
  // A link has installed tables: the next one is a reload.
  bool mHasTables = false;
  // Start positions (attribute count + 1 entries), then the lists.
  std::vector<u16> mAttributeParameterLists;
  mutable CGLUniformValues mUniformValues;
};

using CGLSLShaderPtr = boost::intrusive_ptr<CGLSLShader>;

}  // namespace orvane::video
