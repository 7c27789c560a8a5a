// The GLSL manager in a window (needs an X display): every built-in program
// built cold through the manager against bare glCompileShader/glLinkProgram
// of the same texts, and a request the manager has cached.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "glWindowSupport.h"
#include "orvane/io/IFileSystem.h"
#include "video/CGLSLShaderManager.h"
#include "video/builtinShaderVariants.h"
#include "buildPaths.h"

namespace {

using namespace orvane::video;

// The three benchmarks share one GL window, made on the first call and kept for the life of the
// process. The first makes a fresh manager in each iteration and asks it for the whole table of
// variants through buildAll. The second lets a manager assemble the same programs once, copies
// their texts back out of GL, and then times only raw GL calls on those copies. The third repeats
// a single request to a manager that has already answered it. Without a display or a driver each
// one skips with an error.
test::CGLWindowWorld* window() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !display[0]) return nullptr;
  // The lambda runs once, and the variable has to be set before the window creates its GL context.
  // A world whose driver could not be made is kept too, so later benchmarks skip without trying
  // again.
  static test::CGLWindowWorld* world = [] {
    // Both sides compile for real, never from Mesa's disk cache.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    auto* made = new test::CGLWindowWorld();
    if (made->device()) made->device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK);
    return made;
  }();
  return world->driver() ? world : nullptr;
}

std::vector<IShaderPtr> buildAll(CGLSLShaderManager& manager) {
  std::vector<IShaderPtr> programs;
  for (const SBuiltinShaderVariant& variant : BUILTIN_SHADER_VARIANTS)
    programs.push_back(manager.getShader(makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions),
                                         makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions),
                                         variant.AlphaTest, variant.AlphaFunc));
  return programs;
}

void BM_BuiltinProgramsThroughManager(benchmark::State& state) {
  test::CGLWindowWorld* world = window();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  for (auto _ : state) {
    // A new manager starts with no programs, so every iteration builds cold. The programs vector
    // is declared after it and is therefore released first; both releases are part of the measured
    // time, as are the deletes in the bare version.
    boost::intrusive_ptr<CGLSLShaderManager> manager = new CGLSLShaderManager(world->driver());
    std::vector<IShaderPtr> programs = buildAll(*manager);
    benchmark::DoNotOptimize(programs.data());
  }
}
BENCHMARK(BM_BuiltinProgramsThroughManager)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuiltinProgramsBareGL(benchmark::State& state) {
  test::CGLWindowWorld* world = window();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  // The texts the manager assembles, one per distinct code, and which two
  // codes each program links.
  std::map<std::string, std::pair<GLenum, std::string>> texts;
  std::vector<std::pair<std::string, std::string>> links;
  {
    // The enclosing block drops this manager before timing starts. That is possible because the
    // names and texts are copied into strings.
    boost::intrusive_ptr<CGLSLShaderManager> manager = new CGLSLShaderManager(world->driver());
    const CGLSLShaderHandler& gl = world->driver()->getShaderHandler();
    for (const IShaderPtr& program : buildAll(*manager)) {
      const auto* glsl = static_cast<const CGLSLShader*>(program.get());
      std::string names[2];
      for (const CGLSLShaderCodePtr& code : {glsl->getVertexCode(), glsl->getFragmentCode()}) {
        GLint length = 0;
        gl.pGlGetShaderiv(code->getGLShader(), GL_SHADER_SOURCE_LENGTH, &length);
        std::string text(static_cast<size_t>(length), '\0');
        gl.pGlGetShaderSource(code->getGLShader(), length, nullptr, text.data());
        // GL counts the terminating null in the source length: a text of 10 characters reports 11,
        // and the last byte is cut here. A length of 0 stays 0 instead of wrapping around.
        text.resize(text.size() ? text.size() - 1 : 0);
        const GLenum type = code == glsl->getVertexCode() ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
        // A code used by several programs overwrites its own entry with the same text. Two
        // programs sharing a vertex code but not their fragment codes leave three texts and two
        // links.
        texts[code->getName()] = {type, text};
        names[type == GL_VERTEX_SHADER ? 0 : 1] = code->getName();
      }
      links.emplace_back(names[0], names[1]);
    }
  }
  const CGLSLShaderHandler& gl = world->driver()->getShaderHandler();
  // With argument 1 the varyings are still left out when the driver lacks the feature or the entry
  // point, and the run then does the same work as argument 0.
  const bool feedback = state.range(0) != 0 && world->driver()->queryFeature(60) && gl.pGlTransformFeedbackVaryings;
  for (auto _ : state) {
    std::map<std::string, GLuint> shaders;
    for (const auto& [name, text] : texts) {
      const GLuint shader = gl.pGlCreateShader(text.first);
      const char* source = text.second.c_str();
      gl.pGlShaderSource(shader, 1, &source, nullptr);
      gl.pGlCompileShader(shader);
      GLint status = 0;
      // Asking for the status makes a driver that compiles in the background finish, so that work
      // is counted here. The link status below serves the same end.
      gl.pGlGetShaderiv(shader, GL_COMPILE_STATUS, &status);
      shaders[name] = shader;
    }
    std::vector<GLuint> programs;
    for (const auto& [vertex, fragment] : links) {
      const GLuint program = gl.pGlCreateProgram();
      gl.pGlAttachShader(program, shaders[vertex]);
      gl.pGlAttachShader(program, shaders[fragment]);
      // The link step of a program asks for the position as feedback output
      // where the driver can (the same GL work as the manager's link).
      if (feedback) {
        const char* varyings[] = {"gl_Position"};
        // Feedback varyings take effect at the next link, so they must be set before
        // glLinkProgram.
        gl.pGlTransformFeedbackVaryings(program, 1, varyings, GL_SEPARATE_ATTRIBS);
      }
      gl.pGlLinkProgram(program);
      GLint status = 0;
      gl.pGlGetProgramiv(program, GL_LINK_STATUS, &status);
      programs.push_back(program);
    }
    // GL keeps a deleted shader alive while it is attached to a program. With the programs gone
    // first, the shaders are freed at once and nothing piles up between iterations.
    for (GLuint program : programs) gl.pGlDeleteProgram(program);
    for (const auto& [name, shader] : shaders) gl.pGlDeleteShader(shader);
  }
}
// Argument 1: with the feedback varyings the manager sets; 0: without.
BENCHMARK(BM_BuiltinProgramsBareGL)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CachedProgramRequest(benchmark::State& state) {
  test::CGLWindowWorld* world = window();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  boost::intrusive_ptr<CGLSLShaderManager> manager = new CGLSLShaderManager(world->driver());
  const SBuiltinShaderVariant& variant = BUILTIN_SHADER_VARIANTS[9];
  const auto vertex = makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions);
  const auto fragment = makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions);
  // This untimed request does the compile and link. Holding its result keeps the program alive
  // throughout the loop.
  IShaderPtr first = manager->getShader(vertex, fragment, variant.AlphaTest, variant.AlphaFunc);
  for (auto _ : state) {
    IShaderPtr again = manager->getShader(vertex, fragment, variant.AlphaTest, variant.AlphaFunc);
    benchmark::DoNotOptimize(again.get());
  }
}
BENCHMARK(BM_CachedProgramRequest);

}  // namespace
