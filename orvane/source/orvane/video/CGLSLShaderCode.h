// One compiled GLSL stage: a GL shader object with the text it was made
// from, the debugging substitute built from the same text, and its text as
// attributes for the shader debugging views.
#pragma once

#include <string>

#include "CGLSLShaderHandler.h"
#include "orvane/video/IShaderCode.h"

namespace orvane::video {

class CProgrammableGLDriver;

// E_SHADER_TYPE values of the two GLSL stages; the 23 names are
// getShaderTypeNames (IShaderCode.h).
enum E_SHADER_TYPE : u8 { EST_GLSL_ES_VERTEX = 7, EST_GLSL_ES_FRAGMENT = 21, EST_COUNT = 23 };

// The text an info-log or source query gives for an object of that length
// (the three queries share one signature).
std::string readGLText(PFNGLGETSHADERINFOLOGPROC query, GLuint object, GLint length);

class CGLSLShaderCode;
using CGLSLShaderCodePtr = boost::intrusive_ptr<CGLSLShaderCode>;

class CGLSLShaderCode : public IShaderCode {
 public:
  // sources: a null-terminated array of texts, handed to OpenGL in order.
  // With compileNow the code compiles at once (isCompiled tells the result).
  CGLSLShaderCode(const char* name, const char* const* sources, u8 stage, CProgrammableGLDriver* driver,
                  bool discard, const char* sourceFile, const char* options, const CGLSLShaderCodePtr& substitute,
                  bool compileNow);
  // An empty code, read later from attributes.
  explicit CGLSLShaderCode(CProgrammableGLDriver* driver);
  ~CGLSLShaderCode() override;

  // Creates the GL shader on first use and hands it the texts.
  void setSource(u32 glShaderType, const char* const* sources, u32 count);
  // False without a word for a code that is compiled already. Logs the
  // compiler's warnings or errors; log (when given) gets its text.
  bool compile(std::string* log = nullptr);

  // "Type" (7 or 21), "Code" (the whole text OpenGL holds), "Options" ("").
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  // Reads them back as two source texts (options, then code); compiling is
  // left to the caller.
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  u32 getGLShader() const { return mGLShader; }
  bool isCompiled() const { return mCompiled; }
  bool hasDiscard() const { return mDiscard; }
  const CGLSLShaderCodePtr& getSubstitute() const { return mSubstitute; }
  CProgrammableGLDriver* getDriver() const { return mDriver; }

 private:
  const CGLSLShaderHandler& gl() const;
  u32 queryShaderType() const;

  CProgrammableGLDriver* mDriver;
  CGLSLShaderCodePtr mSubstitute;
  u32 mGLShader = 0;
  bool mCompiled = false;
  bool mDiscard = false;
};

}  // namespace orvane::video
