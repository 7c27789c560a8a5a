// Compiling one GLSL stage and exchanging its text as attributes.
#include "CGLSLShaderCode.h"

#include <algorithm>
#include <memory>

#include "CProgrammableGLDriver.h"
#include "orvane/core/processBuffer.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Turns GLSL text into a GL shader object and gives that text back as attributes. setSource
// creates the object on first use and replaces its text, compile builds it and sets the compiled
// flag, and deserializeAttributes stores new text and clears that flag, so compile has to run
// again afterwards. The table below is indexed by E_SHADER_TYPE, with the GLSL vertex stage at 7
// and the fragment stage at 21, so its order must stay; the null at 23 ends it.
const char* const SHADER_TYPE_NAMES[EST_COUNT + 1] = {
    "vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0", "vs_4_0", "vs_4_0_level_9_3", "vs_5_0", "GLSL ES Vertex",
    "CG Vertex", "3DS Vertex", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0",
    "ps_4_0", "ps_4_0_level_9_3", "ps_5_0", "GLSL ES Fragment", "CG Fragment", nullptr};

}  // namespace

const char* const* getShaderTypeNames() { return SHADER_TYPE_NAMES; }

// Lengths reported by OpenGL count the closing null, while the written count does not. For "abc"
// the length is 4, the buffer gets 4 bytes, written becomes 3 and the text is cut to 3. A missing
// query or a length of 0 gives an empty text.
std::string readGLText(PFNGLGETSHADERINFOLOGPROC query, GLuint object, GLint length) {
  std::string text;
  if (!query || length <= 0) return text;
  text.resize(static_cast<size_t>(length));
  GLsizei written = 0;
  query(object, length, &written, text.data());
  text.resize(static_cast<size_t>(std::clamp<GLsizei>(written, 0, length)));
  return text;
}

CGLSLShaderCode::CGLSLShaderCode(const char* name, const char* const* sources, u8 stage,
                                 CProgrammableGLDriver* driver, bool discard, const char* sourceFile,
                                 const char* options, const CGLSLShaderCodePtr& substitute, bool compileNow)
    : IShaderCode(name), mDriver(driver), mSubstitute(substitute), mDiscard(discard) {
  TBX_ASSERT(driver != nullptr && sources != nullptr && sources[0] != nullptr);
  if (sourceFile) mSourceFileName = sourceFile;
  if (options) mOptions = options;
  mEntryPoint = "main";
  // Without a driver or a first text no GL shader is created, and compile then returns false.
  if (!driver || !sources || !sources[0]) return;
  u32 count = 0;
  while (sources[count]) ++count;
  // Stage 0 is the vertex stage; any other value selects the fragment stage.
  setSource(stage == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, sources, count);
  if (compileNow) compile();
}

CGLSLShaderCode::CGLSLShaderCode(CProgrammableGLDriver* driver) : IShaderCode(""), mDriver(driver) {}

CGLSLShaderCode::~CGLSLShaderCode() {
  // The driver is held as a plain pointer and gl() goes through it, so it must outlive this
  // object. A code that never got a source has shader 0 and nothing to delete.
  if (mDriver && gl().pGlDeleteShader && mGLShader) {
    gl().pGlDeleteShader(mGLShader);
    assertGLContext();
  }
}

const CGLSLShaderHandler& CGLSLShaderCode::gl() const { return mDriver->getShaderHandler(); }

void CGLSLShaderCode::setSource(u32 glShaderType, const char* const* sources, u32 count) {
  if (!mDriver) return;
  const CGLSLShaderHandler& functions = gl();
  if (!functions.pGlCreateShader || !functions.pGlShaderSource) return;
  // The stage is fixed when the shader is created; later calls replace the text only.
  if (mGLShader == 0) {
    mGLShader = functions.pGlCreateShader(glShaderType);
    assertGLContext();
  }
  // The null length array tells OpenGL that each text ends at its own null. OpenGL copies the
  // texts, so callers may free them afterwards.
  functions.pGlShaderSource(mGLShader, static_cast<GLsizei>(count), sources, nullptr);
  assertGLContext();
}

u32 CGLSLShaderCode::queryShaderType() const {
  GLint type = 0;
  if (gl().pGlGetShaderiv) gl().pGlGetShaderiv(mGLShader, GL_SHADER_TYPE, &type);
  return static_cast<u32>(type);
}

bool CGLSLShaderCode::compile(std::string* log) {
  TBX_ASSERT(mGLShader != 0);
  if (!mDriver || mGLShader == 0) return false;
  if (mCompiled) return false;
  const CGLSLShaderHandler& functions = gl();
  if (!functions.pGlCompileShader || !functions.pGlGetShaderiv || !functions.pGlGetShaderInfoLog) return false;
  functions.pGlCompileShader(mGLShader);
  assertGLContext();
  GLint status = 0;
  GLint logLength = 0;
  functions.pGlGetShaderiv(mGLShader, GL_COMPILE_STATUS, &status);
  functions.pGlGetShaderiv(mGLShader, GL_INFO_LOG_LENGTH, &logLength);

  const std::string text = readGLText(functions.pGlGetShaderInfoLog, mGLShader, logLength);
  const bool vertex = queryShaderType() == GL_VERTEX_SHADER;
  if (status) {
    // A length of 1 is just the closing null, an empty log. Success without warnings therefore
    // logs nothing and leaves the caller's log as it was.
    if (logLength > 1) {
      // "fargment" is the word the engine's log readers have always matched.
      os::logf(ELL_WARNING, "compiling GLSL %s shader \"%s\": warnings:\n%s", vertex ? "vertex" : "fargment",
               getName(), text.c_str());
      if (log) *log = text;
    }
    mCompiled = true;
    return true;
  }
  // The compiled flag stays false here, so compile can be tried again once setSource has supplied
  // new text.
  os::logf(ELL_ERROR, "compiling GLSL %s shader \"%s\": failed:\n%s", vertex ? "vertex" : "fragment", getName(),
           text.c_str());
  if (log) *log = text;
  return false;
}

void CGLSLShaderCode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions*) const {
  if (!out || !mDriver) return;
  const bool fragment = queryShaderType() == GL_FRAGMENT_SHADER;
  out->addEnum("Type", fragment ? EST_GLSL_ES_FRAGMENT : EST_GLSL_ES_VERTEX, SHADER_TYPE_NAMES, true);
  GLint length = 0;
  if (mGLShader && gl().pGlGetShaderiv) gl().pGlGetShaderiv(mGLShader, GL_SHADER_SOURCE_LENGTH, &length);
  const std::string code = readGLText(gl().pGlGetShaderSource, mGLShader, length);
  out->addString("Code", code.c_str(), false);
  // OpenGL returns all source texts joined into one, so "Code" already contains any options passed
  // in earlier. Writing them here too would double them when the attributes are read back.
  out->addString("Options", "", true);
}

void CGLSLShaderCode::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions*) {
  if (!in) return;
  const std::string options = in->getAttributeAsString("Options");
  const std::string code = in->getAttributeAsString("Code");
  const s32 type = in->getAttributeAsEnumeration("Type", SHADER_TYPE_NAMES);
  // Must be cleared, because compile turns away a code that is marked as compiled.
  mCompiled = false;
  const char* sources[] = {options.c_str(), code.c_str(), nullptr};
  setSource(type == EST_GLSL_ES_FRAGMENT ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER, sources, 2);
}

}  // namespace orvane::video
