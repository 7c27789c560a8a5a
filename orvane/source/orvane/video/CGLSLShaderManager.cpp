// Turning GLSL source files into compiled stage codes and linked programs.
#include "CGLSLShaderManager.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "CProgrammableGLDriver.h"
#include "orvane/CTaskHandler.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/io/IReadFile.h"
#include "orvane/os.h"
#include "shaderPreprocessor.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"

namespace orvane::video {

namespace {

constexpr const char* OPTIONS_MESSAGE = "unsupported GLSL compiler options; must only include \"#define MACRO def\" lines";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
// A line feed is left out on purpose, so skipping blanks with this test stays within one define
// and cannot run on into the next line.
bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\\'; }
// Compares ASCII ranges directly, so the answer depends neither on the locale nor on whether char
// is signed.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Gives the parser one exit for every malformed option. The null it returns is also what the end
// of the text gives, so only the assertion tells the two apart.
const char* refuseOption() {
  TBX_ASSERT_MSG(false, "%s", OPTIONS_MESSAGE);
  return nullptr;
}

// GL_ES is left undefined on desktop: compilers refuse names beginning
// "GL_", and an undefined name counts as 0 in #if.
constexpr const char* PORTABILITY_DEFINES =
    "#ifndef lowp\n#define lowp\n#endif\n#ifndef mediump\n#define mediump\n#endif\n#ifndef highp\n#define "
    "highp\n#endif\n#ifndef precision\n#define precision\n#endif\n";
// The ARB extension is preferred, and the EXT one is a fallback because both map gl_InstanceID to
// a name of their own. Extension directives have to come before any ordinary GLSL token, which is
// why this text sits among the first pieces of the preamble.
constexpr const char* INSTANCING_DEFINES =
    "#if defined(GL_ARB_draw_instanced)\n#    extension GL_ARB_draw_instanced: enable\n#    define gl_InstanceID "
    "gl_InstanceIDARB\n#elif defined(GL_EXT_draw_instanced)\n#    extension GL_EXT_draw_instanced: enable\n#    "
    "define gl_InstanceID gl_InstanceIDEXT\n#endif\n#if defined(GL_EXT_gpu_shader4)\n#    extension "
    "GL_EXT_gpu_shader4: enable\n#endif\n";
// The #ifndef lets the configuration or an option, both placed earlier in the preamble, supply its
// own ORVANE_ALPHA_REF instead of the uniform. The test discards when ORVANE_ALPHA_FUNC is true,
// so that expression states when a fragment fails.
constexpr const char* ALPHA_TEST_ENABLED =
    "#define ORVANE_ALPHA_TEST_ENABLED 1\n#ifndef ORVANE_ALPHA_REF\n#    define ORVANE_ALPHA_REF AlphaRef\n#endif\n"
    "#define ORVANE_ALPHA_TEST(inAlpha) if(ORVANE_ALPHA_FUNC(inAlpha, ORVANE_ALPHA_REF)) discard;\n";
constexpr const char* PASS_THROUGH_FRAGMENT = "void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// Reads "#version N [profile]" at the start of source: the version line to
// put first (empty when there is none) and the number (120 without one).
std::string takeVersionLine(char* source, u32& version) {
  // Set before the first return, so every path that finds no usable directive leaves the caller
  // with 120.
  version = 120;
  if (!source) return {};
  char* p = source;
  while (isSpace(*p)) ++p;
  if (*p != '#') return {};
  char* hash = p++;
  while (*p == ' ' || *p == '\t') ++p;
  if (std::strncmp(p, "version", 7) != 0) return {};
  p += 7;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return {};
  // The limit in the loop below stops reading digits once the number reaches 100000, which keeps
  // the value under a million and well away from overflow.
  u32 number = 0;
  while (*p >= '0' && *p <= '9' && number < 100000) number = number * 10 + static_cast<u32>(*p++ - '0');
  // The profile word stays: "#version 300" alone is no GLSL ES version.
  while (*p == ' ' || *p == '\t') ++p;
  // For "#version 300 es" this picks up "es" and the result is "#version 300 es". For "#version
  // 150" nothing follows the number, so no trailing space is added.
  const char* profile = p;
  while (isNameChar(*p)) ++p;
  std::string line = "#version " + std::to_string(number);
  if (p > profile) line += " " + std::string(profile, static_cast<size_t>(p - profile));
  line += "\n";
  version = number;
  // Comments the source's own directive out.
  char* at = hash > source ? hash - 1 : hash;
  // Two characters are overwritten and none inserted, so the text keeps its length and its buffer.
  // A directive after a line feed becomes "//version 150" with the line feed consumed, and one at
  // the very start becomes "//ersion 150".
  at[0] = '/';
  at[1] = '/';
  return line;
}

}  // namespace

// Reads one define per call and returns where it stopped, so a caller passes the result back in
// until it gets null. The name and value are written only once the line has been accepted that
// far, and a null text counts as an end.
const char* parseGLSLCompilerOption(const char* text, std::string& name, std::string& value) {
  if (!text) return nullptr;
  const char* p = text;
  // Loops because a comment line may be followed by more white space and further comment lines
  // before the next define.
  for (;;) {
    while (isSpace(*p)) ++p;
    if (p[0] == '/' && p[1] == '/') {
      while (*p && *p != '\n') ++p;
      continue;
    }
    break;
  }
  if (*p == '\0') return nullptr;
  if (*p != '#') return refuseOption();
  ++p;
  while (isLineBlank(*p)) ++p;
  if (std::strncmp(p, "define", 6) != 0 || (p[6] != ' ' && p[6] != '\t')) return refuseOption();
  p += 6;
  while (isLineBlank(*p)) ++p;
  const char* nameBegin = p;
  while (isNameChar(*p)) ++p;
  // A name has to be non-empty and end at white space, an opening parenthesis or the end of the
  // text, so "#define A-B 1" is refused.
  if (p == nameBegin || (*p != '\0' && !isSpace(*p) && *p != '(')) return refuseOption();
  name.assign(nameBegin, p);
  while (isLineBlank(*p)) ++p;
  const char* valueBegin = p;
  const char* valueEnd = p;
  // valueEnd advances only over characters that belong to the value. At a "//" the scan still runs
  // to the line end, but valueEnd stays behind, so "#define A 1 // note" yields "1".
  while (*p && *p != '\n') {
    if (p[0] == '/' && p[1] == '/') {
      while (*p && *p != '\n') ++p;
      break;
    }
    ++p;
    valueEnd = p;
  }
  while (valueEnd > valueBegin && isSpace(valueEnd[-1])) --valueEnd;
  // Trailing white space has been trimmed by now, including the carriage return of a CRLF line.
  // "#define A" followed by CRLF therefore gives an empty value.
  value.assign(valueBegin, valueEnd);
  return p;
}

// Always yields sixteen pieces, with an empty string where a setting adds nothing, so positions do
// not depend on the settings. The caller relies on piece 0 being the marker slot.
std::vector<std::string> makeGLSLPreamble(const SGLSLPreambleSettings& settings, char* source) {
  u32 version = 120;
  std::vector<std::string> pieces;
  pieces.reserve(16);
  pieces.emplace_back();  // the substitute marker
  pieces.push_back(takeVersionLine(source, version));
  pieces.emplace_back("#ifndef HIDE_GLSL_DEFINES\n");
  pieces.emplace_back("// These defines are needed to build GLSL ES shaders with GLSL compilers\n");
  pieces.emplace_back(PORTABILITY_DEFINES);
  // gl_InstanceID is built into GLSL from version 1.40, so only older versions need the extension
  // names mapped to it.
  pieces.emplace_back(version < 140 ? INSTANCING_DEFINES : "");
  pieces.emplace_back("#endif //HIDE_GLSL_DEFINES\n");
  pieces.emplace_back(settings.UseHighp ? "#define ORVANE_USE_HIGHP\n" : "");
  pieces.emplace_back(settings.UseBias ? "#define ORVANE_USE_BIAS\n" : "");
  pieces.emplace_back(settings.ForceUseBias ? "#define ORVANE_FORCE_USE_BIAS\n" : "");
  // Null is replaced by an empty text because a std::string must not be constructed from a null
  // pointer.
  pieces.emplace_back(settings.Config ? settings.Config : "");
  pieces.emplace_back(settings.Options ? settings.Options : "");
  // Ends a configuration or option text that lacks a final line feed; otherwise the next #define
  // would be glued to its last line.
  pieces.emplace_back("\n");
  const bool fragment = settings.Stage == ESS_FRAGMENT;
  if (fragment && settings.AlphaTest) {
    const char* expression = ICodeShaderManager::getAlphaFuncExpression(settings.AlphaFunc);
    // Without an expression the macro becomes "false", so the test is present in the text but
    // discards nothing.
    pieces.push_back(std::string("#define ORVANE_ALPHA_FUNC(a, ref) ") + (expression ? expression : "false") + "\n");
    // For functions 0 and 7 the uniform's declaration is left empty; the others declare AlphaRef
    // for the comparison.
    const bool constant = settings.AlphaFunc == 0 || settings.AlphaFunc == 7;
    pieces.emplace_back(constant ? "#define ORVANE_ALPHA_REF_UNIFORM\n"
                                 : "#define ORVANE_ALPHA_REF_UNIFORM uniform lowp float AlphaRef;\n");
    pieces.emplace_back(ALPHA_TEST_ENABLED);
  } else {
    // Sources may use the alpha macros unconditionally, so they are still defined here, as
    // nothing. ORVANE_ALPHA_TEST is limited to the fragment stage, while the uniform macro is
    // given to both.
    pieces.emplace_back();
    pieces.emplace_back("#define ORVANE_ALPHA_REF_UNIFORM\n");
    pieces.emplace_back(fragment ? "#define ORVANE_ALPHA_TEST(inAlpha)\n" : "");
  }
  return pieces;
}

CGLSLShaderManager::CGLSLShaderManager(CProgrammableGLDriver* driver)
    : ICodeShaderManager(driver, true), mGLDriver(driver) {}

// The result goes into both the cache key and the shader text, so two descriptions with the same
// options share one compiled code. An option without a value gives "#define NAME" with no trailing
// space.
std::string CGLSLShaderManager::makeOptionBlock(const SCodeDescription& description) {
  std::string block;
  for (const auto& [name, value] : description.Options) {
    block += "#define ";
    block += name;
    if (!value.empty()) {
      block += ' ';
      block += value;
    }
    block += '\n';
  }
  return block;
}

IShaderCodePtr CGLSLShaderManager::createShaderCode(u8 stage, const SCodeDescription& description, bool alphaTest,
                                                    u8 alphaFunc, io::IReadFile* file) {
  TBX_ASSERT_MSG(!alphaTest || stage == ESS_FRAGMENT,
                 "alpha test should always be set as disabled for non-fragment shaders; review code logic!");
  // A length of -1 marks a configuration not loaded yet. It has to be there before any text is
  // assembled, because createShaderCodeHere puts it into every preamble.
  if (getConfigLength() == -1) loadConfig(CONFIG_FILE);
  if (getMainThreadCreation() && !tbx::IsMainThread()) {
    // The task writes to this local and captures all the arguments by reference, so this frame has
    // to stay alive until the task has run.
    IShaderCodePtr result;
    auto* task =
        new tbx::Task([&] { result = createShaderCodeHere(stage, description, alphaTest, alphaFunc, file); }, false);
    if (!task) return nullptr;
    pushTask(getRenderTaskManager(), task);
    // Blocks until the work is done. Returning or deleting the task earlier would leave the lambda
    // with dangling references.
    task->Wait();
    delete task;
    return result;
  }
  return createShaderCodeHere(stage, description, alphaTest, alphaFunc, file);
}

bool CGLSLShaderManager::isReportedMissing(const char* sourceFile) {
  std::lock_guard<std::mutex> lock(mMissingSourcesMutex);
  return mMissingSources.count(sourceFile) != 0;
}

void CGLSLShaderManager::reportMissingSource(const char* sourceFile) {
  {
    std::lock_guard<std::mutex> lock(mMissingSourcesMutex);
    // A failed insertion means the name was logged before. The lock covers the set only and is
    // released before the slower file system queries and the logging.
    if (!mMissingSources.insert(sourceFile).second) return;
  }
  io::IFileSystem* fileSystem = getFileSystem();
  const char* folder = fileSystem ? fileSystem->getWorkingDirectory() : nullptr;
  std::string archives;
  for (u32 i = 0; fileSystem && i < fileSystem->getFileArchiveCount(); ++i) {
    const char* name = fileSystem->getFileArchiveName(i);
    archives += std::string(archives.empty() ? "" : ", ") + "\"" + (name ? name : "") + "\"";
  }
  // The temporary string behind the last c_str() lives until the end of this full expression, so
  // the pointer is still valid while the line is formatted.
  os::logf(ELL_ERROR, "Could not find shader source \"%s\": looked for it in the working folder \"%s\" and in %s",
           sourceFile, folder ? folder : "", archives.empty() ? "no archive" : ("the archives " + archives).c_str());
}

// Looks in the cache first, then reads the source, puts the preamble before it, splits it around
// macro expansions and compiles. A null result means the file was missing or unreadable, or that
// preprocessing or compiling failed.
IShaderCodePtr CGLSLShaderManager::createShaderCodeHere(u8 stage, const SCodeDescription& description,
                                                        bool alphaTest, u8 alphaFunc, io::IReadFile* file) {
  const std::string options = makeOptionBlock(description);
  const char* sourceFile = description.SourceFile.c_str();
  const char* extra = description.Extra.c_str();
  const std::string key = makeCodeKey(sourceFile, extra, options.c_str(), alphaTest, alphaFunc);
  if (IShaderCodePtr cached = findShaderCode(key.c_str())) return cached;

  // A file handed in by the caller takes precedence; the file system is asked only when there is
  // none.
  io::IReadFilePtr opened(file);
  if (!opened) {
    io::IFileSystem* fileSystem = getFileSystem();
    // A source reported missing is opened again only once it is there: each
    // failed open logs a line of its own.
    if (fileSystem && (!isReportedMissing(sourceFile) || fileSystem->existFile(sourceFile)))
      opened = fileSystem->createAndOpenFile(sourceFile);
    if (!opened) reportMissingSource(sourceFile);
  }
  if (!opened) return nullptr;

  loadShaderPak(PAK_DIRECTORY);
  bool skipPreprocessor = false;
  bool discard = false;
  // The flags lie in the bytes just before the text the returned pointer refers to, hence the
  // negative indices. Without an entry both stay false, so the source is preprocessed.
  if (const char* entry = findPakEntry(sourceFile, stage, extra, options.c_str(), alphaTest, alphaFunc)) {
    skipPreprocessor = entry[-4] != 0;
    discard = entry[-2] != 0;
  }

  const s32 size = opened->getSize();
  // The extra byte holds the terminator, since everything below treats the text as a C string. A
  // negative size is clamped so that the allocation is valid before the check below rejects it.
  std::unique_ptr<char[]> text(new char[static_cast<size_t>(std::max(size, 0)) + 1]);
  opened->seek(0);
  // An empty file skips the read and counts as an empty source, while a short read is an error.
  if (size < 0 || (size > 0 && opened->read(text.get(), static_cast<u32>(size)) != size)) {
    os::logf(ELL_ERROR, "error reading %s", sourceFile);
    return nullptr;
  }
  text[static_cast<size_t>(size)] = '\0';

  SGLSLPreambleSettings settings;
  settings.Stage = stage;
  settings.AlphaTest = stage == ESS_FRAGMENT && keysCarryAlphaTest(alphaTest);
  settings.AlphaFunc = alphaFunc;
  settings.UseHighp = mGLDriver && mGLDriver->getOption(OPTION_USE_HIGHP);
  settings.UseBias = mGLDriver && mGLDriver->getOption(OPTION_USE_BIAS);
  settings.ForceUseBias = mGLDriver && mGLDriver->getOption(OPTION_FORCE_USE_BIAS);
  settings.Config = getConfig();
  settings.Options = options.c_str();
  // Has to run before preprocessing: it edits the version line in place, and the replacements
  // found afterwards point into this same buffer.
  std::vector<std::string> pieces = makeGLSLPreamble(settings, text.get());

  std::vector<SShaderSourceReplacement> replacements;
  if (!skipPreprocessor && !preprocessShaderSource(text.get(), replacements)) {
    releaseShaderSourceReplacements(replacements);
    os::logf(ELL_ERROR, "loading GLSL source \"%s\": error while preprocessing", sourceFile);
    return nullptr;
  }
  std::vector<const char*> sources;
  // Room for the preamble, one text piece and one expansion per replacement, the remaining text
  // and the closing null. Two replacements make 16 + 4 + 2 = 22 entries.
  sources.reserve(pieces.size() + 2 * replacements.size() + 2);
  for (const std::string& piece : pieces) sources.push_back(piece.c_str());
  // Walks the text once, so the replacements must be in ascending order and must not overlap. "a M
  // b" with M replaced becomes the pieces "a ", the expansion and " b", without copying the
  // source.
  const char* rest = text.get();
  for (const SShaderSourceReplacement& replacement : replacements) {
    // Cutting at the macro ends the piece before it.
    *const_cast<char*>(replacement.Start) = '\0';
    sources.push_back(rest);
    sources.push_back(replacement.Expansion);
    rest = replacement.End;
  }
  sources.push_back(rest);
  sources.push_back(nullptr);

  // The substitute compiles only when a debug view asks for it.
  const std::string substituteName = std::string("orvane-substitute:") + sourceFile;
  sources[0] = "#define ORVANE_DEBUG_SUBSTITUTE\n";
  CGLSLShaderCodePtr substitute = new CGLSLShaderCode(substituteName.c_str(), sources.data(), stage, mGLDriver,
                                                      discard, nullptr, nullptr, nullptr, false);
  // Puts the empty marker back, so the real code and its substitute share every source piece
  // except the first.
  sources[0] = pieces[0].c_str();
  CGLSLShaderCodePtr code = new CGLSLShaderCode(key.c_str(), sources.data(), stage, mGLDriver, discard, sourceFile,
                                                options.c_str(), substitute, true);
  // Must follow both constructions, because the source list points straight at the expansions.
  releaseShaderSourceReplacements(replacements);
  // A code that failed to compile is not added to the cache, so the next request for it starts
  // over from the file.
  if (!code->isCompiled()) return nullptr;
  addShaderCode(code);
  return code;
}

// The casts turn both a null code and one of another type into null, so either gives no program.
// Whether the program linked is left for the caller to ask.
IShaderPtr CGLSLShaderManager::createShaderProgram(const char* key, const IShaderCodePtr& vertex,
                                                   const IShaderCodePtr& fragment, bool alphaTest, u8 alphaFunc) {
  auto* vertexCode = dynamic_cast<CGLSLShaderCode*>(vertex.get());
  auto* fragmentCode = dynamic_cast<CGLSLShaderCode*>(fragment.get());
  if (!vertexCode || !fragmentCode) return nullptr;
  return new CGLSLShader(getNextShaderId(), key, vertexCode, fragmentCode, alphaTest, alphaFunc, mGLDriver);
}

void CGLSLShaderManager::createDebuggerSubstitute(IShader* shader, u8) { createSubstitutes(shader); }

// True means that a compile was attempted, not that it succeeded; the outcome is in the log. The
// code is built uncompiled so that the explicit compile can deliver its messages there, and it is
// not added to the cache.
bool CGLSLShaderManager::compileDebugShader(u8 stage, const char* source, std::string& log) {
  log.clear();
  if (!mGLDriver || !source) return false;
  const char* const sources[] = {source, nullptr};
  const CGLSLShaderCodePtr code =
      new CGLSLShaderCode("debug_shader", sources, stage, mGLDriver, false, nullptr, nullptr, nullptr, false);
  if (code->getGLShader() == 0) return false;
  code->compile(&log);
  return true;
}

// The two substitutes are independent: if the white fragment cannot be made, slot 1 is left alone
// and the derived program is still tried.
void CGLSLShaderManager::createSubstitutes(IShader* shader) {
  auto* program = dynamic_cast<CGLSLShader*>(shader);
  if (!program || !program->getVertexCode() || !program->getFragmentCode()) return;

  static const u32 PASS_THROUGH_LENGTH = static_cast<u32>(std::strlen(PASS_THROUGH_FRAGMENT));
  SCodeDescription passThrough;
  passThrough.SourceFile = "PassThroughFS.glsl";
  io::IReadFilePtr passThroughFile =
      new io::CMemoryReadFile(const_cast<char*>(PASS_THROUGH_FRAGMENT), PASS_THROUGH_LENGTH, "PassThroughFS.glsl", false);
  // The description is the same for every program, so the white fragment is compiled once and
  // later calls find it in the code cache.
  const IShaderCodePtr white = createShaderCode(ESS_FRAGMENT, passThrough, false, ALPHA_FUNC_ALWAYS,
                                                passThroughFile.get());
  if (white) {
    const std::string name = std::string("orvane-substitute-trivial:") + program->getName();
    IShaderPtr trivial = new CGLSLShader(SUBSTITUTE_ID, name.c_str(), program->getVertexCode(),
                                         static_cast<CGLSLShaderCode*>(white.get()), false, ALPHA_FUNC_ALWAYS, mGLDriver);
    if (trivial->isLinked()) program->setDebuggerSubstitute(1, trivial);
  }

  const CGLSLShaderCodePtr& vertexSubstitute = program->getVertexCode()->getSubstitute();
  const CGLSLShaderCodePtr& fragmentSubstitute = program->getFragmentCode()->getSubstitute();
  // A substitute belongs to its shader code and may serve several programs, so it is compiled only
  // if an earlier call has not already done it. One that failed is tried again.
  if (vertexSubstitute && !vertexSubstitute->isCompiled()) vertexSubstitute->compile();
  if (fragmentSubstitute && !fragmentSubstitute->isCompiled()) fragmentSubstitute->compile();
  if (vertexSubstitute && fragmentSubstitute && vertexSubstitute->isCompiled() && fragmentSubstitute->isCompiled()) {
    const std::string name = std::string("orvane-substitute-derived:") + program->getName();
    // Takes over the program's own alpha test settings, matching the text its fragment substitute
    // was assembled with.
    IShaderPtr derived = new CGLSLShader(SUBSTITUTE_ID, name.c_str(), vertexSubstitute, fragmentSubstitute,
                                         program->hasAlphaTest(), program->getAlphaFunc(), mGLDriver);
    // A link failure leaves slot 2 unset and returns quietly; the warning below is for codes that
    // are absent or did not compile.
    if (derived->isLinked()) program->setDebuggerSubstitute(2, derived);
    return;
  }
  os::logf(ELL_WARNING,
           "failed to create derived  substitute for shader \"%s\" because some derived shader codes failed to "
           "compile",
           program->getName());
}

}  // namespace orvane::video
