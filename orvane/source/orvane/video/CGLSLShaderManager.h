// The GLSL flavour of the code shader manager: compiler options given as
// define lines, the assembly of one stage's text (preamble, configuration,
// options, alpha test, the preprocessed source), compiling and linking, and
// the debugger's substitute programs.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CGLSLShader.h"
#include "orvane/video/ICodeShaderManager.h"

namespace orvane::video {

class CProgrammableGLDriver;

// What decides the text put before a stage's source.
struct SGLSLPreambleSettings {
  u8 Stage = 0;
  // The text carries the alpha test (fragment stage, test on, no
  // fixed-function test in the driver).
  bool AlphaTest = false;
  u8 AlphaFunc = 7;
  bool UseHighp = false;
  bool UseBias = false;
  bool ForceUseBias = false;
  const char* Config = "";
  const char* Options = "";
};

// The pieces before the source, in order: the substitute marker (empty),
// the version line, the portability defines, the driver's option defines,
// the configuration, the option block, a line feed and the three alpha
// pieces. A version line at the start of source is commented out in place.
std::vector<std::string> makeGLSLPreamble(const SGLSLPreambleSettings& settings, char* source);

class CGLSLShaderManager : public ICodeShaderManager {
 public:
  static constexpr const char* CONFIG_FILE = "glsl.config";
  static constexpr const char* PAK_DIRECTORY = "GLSL";
  static constexpr u16 SUBSTITUTE_ID = 0xFFFE;
  // Driver options that add defines to every text.
  static constexpr u32 OPTION_USE_HIGHP = 1u << 4;
  static constexpr u32 OPTION_USE_BIAS = 1u << 5;
  static constexpr u32 OPTION_FORCE_USE_BIAS = 1u << 6;

  explicit CGLSLShaderManager(CProgrammableGLDriver* driver);

  IShaderCodePtr createShaderCode(u8 stage, const SCodeDescription& description, bool alphaTest, u8 alphaFunc,
                                  io::IReadFile* file) override;
  IShaderPtr createShaderProgram(const char* key, const IShaderCodePtr& vertex, const IShaderCodePtr& fragment,
                                 bool alphaTest, u8 alphaFunc) override;
  // Makes both substitutes of the shader (the slot asked for among them).
  void createDebuggerSubstitute(IShader* shader, u8 slot) override;
  // The trivial substitute (the program's vertex code with a white
  // fragment) in slot 1 and the derived one (both codes' substitutes) in
  // slot 2; those that do not link are left out.
  void createSubstitutes(IShader* shader);
  bool compileDebugShader(u8 stage, const char* source, std::string& log) override;

  // "#define NAME value\n" per option, in name order.
  static std::string makeOptionBlock(const SCodeDescription& description);

 private:
  IShaderCodePtr createShaderCodeHere(u8 stage, const SCodeDescription& description, bool alphaTest, u8 alphaFunc,
                                      io::IReadFile* file);
  // Logs a source file that is not there, once per name.
  void reportMissingSource(const char* sourceFile);
  bool isReportedMissing(const char* sourceFile);
  CProgrammableGLDriver* mGLDriver;
  std::mutex mMissingSourcesMutex;
  std::set<std::string> mMissingSources;
};

}  // namespace orvane::video
