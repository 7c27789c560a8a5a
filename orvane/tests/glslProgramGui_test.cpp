// GLSL stage codes, program linking, the GLSL manager, the engine's own
// shader pak, the fallback shader and the built-in renderers made from the
// pak on a real context (Mesa's software renderer in an SDL window).
// Every test runs in a child process of its own, since the framework
// application ends with its process's threads.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/CTaskHandler.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/core/processBuffer.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "video/CGLSLShaderManager.h"
#include "video/builtinShaderVariants.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

// The body is called with the driver, the log capture and the window world, in that order.
template <typename Body>
void runOnProgramWindow(Body body) {
  runOnGLWindow(body);
}

// The cast is unchecked and relies on an OpenGL driver owning a GLSL manager.
CGLSLShaderManager& managerOf(COpenGLDriver& driver) {
  return *static_cast<CGLSLShaderManager*>(driver.getShaderManager());
}

CGLSLShaderCodePtr makeCode(COpenGLDriver& driver, const char* name, u8 stage, const char* text) {
  return makeGLSLCode(driver, name, stage, text);
}

boost::intrusive_ptr<CGLSLShader> makeProgram(COpenGLDriver& driver, const char* name, const char* vertex,
                                              const char* fragment) {
  return makeGLSLProgram(driver, name, vertex, fragment);
}

// Compares only the start of a line, because the text after it comes from the GLSL compiler and
// varies. rfind with position 0 can match only at the beginning, so it does not search the rest of
// the line.
bool hasLineStartingWith(const LogCapture& log, const std::string& prefix, ELOG_LEVEL level) {
  for (const auto& line : log.lines())
    if (line.level == level && line.text.rfind(prefix, 0) == 0) return true;
  return false;
}

// A folder of source files mounted into the device's file system (the
// application works in its own folder, not in the test's).
class CShaderFolder {
 public:
  // The folder is mounted while still empty and the tests write their files afterwards, so sources
  // are found by what the folder holds at the time of the request. Keep the object alive as long
  // as sources may be read from it.
  explicit CShaderFolder(CGLWindowWorld& world) {
    world.device()->getFileSystem()->addFolderFileArchive(mFolder.path().string().c_str(), true, false);
  }
  void write(const std::string& name, const std::string& text) const {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before a shader asks for it.
    std::ofstream(mFolder.path() / name, std::ios::binary) << text;
  }

 private:
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-glsl"};
};

// This stage has no uniform. Linking a program without any fails, so the other stage must bring
// one, as the vertex text below does with its matrix.
constexpr const char* PROGRAM_WHITE_FRAGMENT = "void main() { gl_FragColor = vec4(1.0); }\n";
constexpr const char* PROGRAM_POSITION_VERTEX =
    "attribute vec4 Position;\nuniform mat4 WorldViewProjectionMatrix;\n"
    "void main() { gl_Position = WorldViewProjectionMatrix * Position; }\n";

// ---- stage codes ----

TEST(GLSLCodeGui, BrokenFragmentLogsTheFailure) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    CGLSLShaderCodePtr code = makeCode(driver, "broken.frag", 1, "void main() { gl_FragColor = ; }\n");
    // A code object comes back even when compilation fails, so the result has to be asked from
    // isCompiled and not from the pointer.
    EXPECT_FALSE(code->isCompiled());
    EXPECT_TRUE(hasLineStartingWith(log, "compiling GLSL fragment shader \"broken.frag\": failed:\n", ELL_ERROR));
  });
}

TEST(GLSLCodeGui, WarningsSayFargment) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    // Mesa's shader cache keeps no warnings: the text is new every run.
    const std::string text = "// " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                             "\nfloat;\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    // The bare float; declares nothing. That is legal but draws a warning, so the code compiles
    // and the warning is still logged.
    CGLSLShaderCodePtr code = makeCode(driver, "warned.frag", 1, text.c_str());
    EXPECT_TRUE(code->isCompiled());
    // The warning line spells the stage this way, unlike the failure line, so the search text must
    // match it letter for letter.
    EXPECT_TRUE(hasLineStartingWith(log, "compiling GLSL fargment shader \"warned.frag\": warnings:\n", ELL_WARNING));
  });
}

TEST(GLSLCodeGui, CompilingACompiledCodeReturnsFalseSilently) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    CGLSLShaderCodePtr code = makeCode(driver, "white.frag", 1, PROGRAM_WHITE_FRAGMENT);
    ASSERT_TRUE(code->isCompiled());
    // Drops whatever the first compilation logged, so that an empty log speaks for the second call
    // alone.
    log.clear();
    // False here means that nothing was left to do. A caller that wants to know whether the code
    // is usable must ask isCompiled.
    EXPECT_FALSE(code->compile());
    EXPECT_TRUE(log.lines().empty());
  });
}

TEST(GLSLCodeGui, WrittenAndReadBackGivesAFragmentShaderOfTwoStrings) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    CGLSLShaderCodePtr code = makeCode(driver, "white.frag", 1, PROGRAM_WHITE_FRAGMENT);
    io::CAttributes written;
    code->serializeAttributes(&written);
    EXPECT_EQ("GLSL ES Fragment", std::string(written.getAttributeAsEnumeration("Type")));
    EXPECT_EQ(PROGRAM_WHITE_FRAGMENT, written.getAttributeAsString("Code"));
    EXPECT_EQ("", written.getAttributeAsString("Options"));

    CGLSLShaderCodePtr copy = new CGLSLShaderCode(&driver);
    // Options are filled in only after writing, so the copy is built from two separate strings,
    // options and code.
    written.setAttribute("Options", "// options\n");
    copy->deserializeAttributes(&written);
    // Reading attributes does not compile by itself: compile would return false on a code that
    // already was compiled.
    EXPECT_TRUE(copy->compile());
    io::CAttributes again;
    copy->serializeAttributes(&again);
    EXPECT_EQ("GLSL ES Fragment", std::string(again.getAttributeAsEnumeration("Type")));
    // Written out again, the two strings have become one: the options stand in front of the source
    // inside Code.
    EXPECT_EQ(std::string("// options\n") + PROGRAM_WHITE_FRAGMENT, again.getAttributeAsString("Code"));
  });
}

// ---- programs ----

TEST(GLSLProgramGui, AttributesSortedByIdAndUniformsDescribed) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    // Attributes are declared in another order than the ids expected below. uLights is used at
    // both ends, 0 and 3, since a GLSL compiler may shorten an array to the highest element used
    // and drop unused uniforms.
    const char* vertex =
        "attribute vec2 TexCoord0;\nattribute vec4 Color;\nattribute vec4 Position;\n"
        "uniform mat4 WorldViewProjectionMatrix;\nuniform vec4 uLights[4];\nuniform float v[1];\n"
        "varying vec4 c;\nvarying vec2 t;\n"
        "void main() { c = Color * uLights[0] * uLights[3] * v[0]; t = TexCoord0;\n"
        "  gl_Position = WorldViewProjectionMatrix * Position; }\n";
    // The sampler's name carries its properties: a texture semantic with id 1. The engine strips
    // them, so the parameter is found below as plain diffuse.
    const char* fragment =
        "uniform sampler2D diffuse_orvaneprops_semtexture_id1;\nvarying vec4 c;\nvarying vec2 t;\n"
        "void main() { gl_FragColor = c * texture2D(diffuse_orvaneprops_semtexture_id1, t); }\n";
    auto program = makeProgram(driver, "described", vertex, fragment);
    ASSERT_TRUE(program->isLinked());
    ASSERT_EQ(3, program->getVertexAttributeCount());
    // Sorted by attribute id and not by declaration: Position comes last in the source but first
    // here.
    EXPECT_EQ(EVA_POSITION, program->getVertexAttribute(0).Type);
    EXPECT_EQ(EVA_TEXCOORD0, program->getVertexAttribute(1).Type);
    EXPECT_EQ(EVA_COLOR0, program->getVertexAttribute(2).Type);
    EXPECT_EQ((1u << EVA_POSITION) | (1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0), program->getVertexAttributeMask());
    // For an attribute the array size holds its number of components, 2 for a vec2.
    EXPECT_EQ(2, program->getVertexAttribute(1).ArraySize);

    // Searches the main set of the vertex stage by exact name and gives null if there is no such
    // parameter, so each result is checked before use.
    const auto find = [&](const char* name) -> const SShaderParameterDef* {
      for (u16 i = 0; i < program->getParameterCount(ESS_VERTEX, ESPS_MAIN); ++i)
        if (program->getParameter(i, ESS_VERTEX, ESPS_MAIN)->Name == core::SSharedString(name))
          return program->getParameter(i, ESS_VERTEX, ESPS_MAIN);
      return nullptr;
    };
    const SShaderParameterDef* lights = find("uLights");
    ASSERT_NE(nullptr, lights);
    EXPECT_EQ(4, lights->ArraySize);
    ASSERT_NE(nullptr, find("v[0]")) << "an array of one keeps its name";
    const SShaderParameterDef* diffuse = find("diffuse");
    ASSERT_NE(nullptr, diffuse);
    EXPECT_EQ(ESPT_TEXTURE, diffuse->Type);
    EXPECT_EQ(1, diffuse->SubID);
    const SShaderParameterDef* matrix = find("WorldViewProjectionMatrix");
    ASSERT_NE(nullptr, matrix);
    EXPECT_EQ(72, matrix->Type);
    // All uniforms are listed under the vertex stage, even the sampler that only the fragment
    // stage reads. The extra set stays empty until a relink brings new names.
    EXPECT_EQ(0u, program->getParameterCount(ESS_FRAGMENT, ESPS_MAIN));
    EXPECT_EQ(0u, program->getParameterCount(ESS_VERTEX, ESPS_EXTRA));
    // The location was asked under the full name.
    const CGLSLShaderHandler& gl = driver.getShaderHandler();
    // The parameter's index is the location OpenGL gave. OpenGL knows nothing of the stripped
    // name, so the location must be asked with the full one.
    EXPECT_EQ(gl.pGlGetUniformLocation(program->getProgram(), "diffuse_orvaneprops_semtexture_id1"), diffuse->Index);
  });
}

// A vertex stage that must not link, and the line it logs. The name is part of that line; a %s in
// the message means that either of two attribute names may appear there.
struct SLinkFailure {
  const char* name;
  const char* vertex;
  const char* message;
};

TEST(GLSLProgramGui, LinkFailuresAreLogged) {
  // Each vertex text uses a uniform U, so the link cannot fail for lack of uniforms before the
  // attribute error is reached.
  const std::vector<SLinkFailure> cases = {
      {"twice",
       "attribute vec4 Position;\nattribute vec4 POS;\nuniform vec4 U;\nvoid main() { gl_Position = Position + POS + U; }\n",
       "Shader twice has multiple attributes which resolve to the same attribute (%s)."},
      {"matrix",
       "attribute vec4 Position;\nattribute mat4 Vertices;\nuniform vec4 U;\n"
       "void main() { gl_Position = Vertices * Position + U; }\n",
       "Shader matrix use an attribute (Vertices) which isn't recognised by orvane."},
      {"unknown", "attribute vec4 Somewhere;\nuniform vec4 U;\nvoid main() { gl_Position = Somewhere + U; }\n",
       "Shader unknown use an attribute (Somewhere) which isn't recognised by orvane."},
  };
  runOnProgramWindow([&](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    for (const SLinkFailure& c : cases) {
      // Cleared for each case, since the counts below expect exactly one matching line.
      log.clear();
      auto program = makeProgram(driver, c.name, c.vertex, PROGRAM_WHITE_FRAGMENT);
      EXPECT_FALSE(program->isLinked()) << c.name;
      // A failed link must not leave a program object behind: the handle goes back to 0.
      EXPECT_EQ(0u, program->getProgram()) << c.name;
      std::string expected = c.message;
      // Only the case with two names for one attribute has a placeholder. The counts for both
      // names are added and must give 1, so a message for each name would fail as well.
      if (expected.find("%s") != std::string::npos) {
        // Which of the two names comes second is OpenGL's order.
        const bool second = log.count("Shader twice has multiple attributes which resolve to the same attribute (POS).") +
                                log.count("Shader twice has multiple attributes which resolve to the same attribute "
                                          "(Position).") ==
                            1;
        EXPECT_TRUE(second) << c.name;
      } else {
        EXPECT_EQ(1, log.count(expected, ELL_ERROR)) << c.name;
      }
    }
    log.clear();
    // Valid GLSL with no uniform in either stage. The engine refuses such a program even though
    // its attribute is fine.
    auto noUniforms =
        makeProgram(driver, "bare", "attribute vec4 Position;\nvoid main() { gl_Position = Position; }\n",
                    PROGRAM_WHITE_FRAGMENT);
    EXPECT_FALSE(noUniforms->isLinked());
    EXPECT_EQ(1, log.count("bare", "failed to find uniform information", ELL_ERROR));
  });
}

TEST(GLSLProgramGui, RelinkKeepsIndicesAndAppendsNewUniforms) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld&) {
    // Both uniforms go into the colour, because OpenGL does not report unused ones.
    const char* fragment1 = "uniform vec4 A;\nuniform vec4 B;\nvoid main() { gl_FragColor = A + B; }\n";
    auto program = makeProgram(driver, "relinked", PROGRAM_POSITION_VERTEX, fragment1);
    ASSERT_TRUE(program->isLinked());
    const u16 count = program->getParameterCount(ESS_VERTEX, ESPS_MAIN);
    const u16 b = program->findParameter(core::SSharedString("B"), ESS_VERTEX);
    ASSERT_NE(IShader::NOT_FOUND, b);

    // Swaps the fragment text of the same program object: its attributes are written out, Code is
    // replaced inside the FragmentShader group, and reading them back links again. The vertex
    // stage stays as it was.
    const auto relinkWith = [&](const char* fragment) {
      io::CAttributes attributes;
      program->serializeAttributes(&attributes);
      attributes.beginGroup("FragmentShader");
      attributes.setAttribute("Code", fragment);
      attributes.endGroup();
      program->deserializeAttributes(&attributes);
    };
    // A is gone, B stays and C is new. The declaration order changes too, so B's index can only be
    // kept by matching names.
    relinkWith("uniform vec4 C;\nuniform vec4 B;\nvoid main() { gl_FragColor = C + B; }\n");
    ASSERT_TRUE(program->isLinked());
    // The main table does not shrink: A keeps its entry and is only marked inactive. Indices taken
    // before the relink therefore still point to the same parameters.
    EXPECT_EQ(count, program->getParameterCount(ESS_VERTEX, ESPS_MAIN));
    EXPECT_EQ(b, program->findParameter(core::SSharedString("B"), ESS_VERTEX));
    EXPECT_FALSE(program->getParameter(b, ESS_VERTEX, ESPS_MAIN)->isInactive());
    const u16 a = program->findParameter(core::SSharedString("A"), ESS_VERTEX);
    ASSERT_NE(IShader::NOT_FOUND, a);
    EXPECT_TRUE(program->getParameter(a, ESS_VERTEX, ESPS_MAIN)->isInactive());
    // C goes into the extra set and not to the end of the main one, which leaves the main table's
    // size and order alone.
    ASSERT_EQ(1u, program->getParameterCount(ESS_VERTEX, ESPS_EXTRA));
    EXPECT_EQ(core::SSharedString("C"), program->getParameter(0, ESS_VERTEX, ESPS_EXTRA)->Name);

    log.clear();
    // B changes from vec4 to float. A known name with another type cannot reuse its entry, so the
    // link fails.
    relinkWith("uniform float B;\nvoid main() { gl_FragColor = vec4(B); }\n");
    EXPECT_FALSE(program->isLinked());
    EXPECT_EQ(1, log.count("uniform definition mismatch", ELL_ERROR));
    EXPECT_EQ(b, program->findParameter(core::SSharedString("B"), ESS_VERTEX)) << "the tables stay as they were";
  });
}

TEST(GLSLProgramGui, ExhaustedScratchMemoryFailsTheLink) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = makeProgram(driver, "scratch", PROGRAM_POSITION_VERTEX, PROGRAM_WHITE_FRAGMENT);
    ASSERT_TRUE(program->isLinked());
    // The setting is shared by the whole process, so it is kept here and put back after the
    // failing link.
    const bool fallback = core::getProcessBufferFallback();
    // Without the fallback an exhausted buffer answers null, which is what ends the loop below.
    core::setProcessBufferFallback(false);
    std::vector<void*> blocks;
    while (void* block = core::allocProcessBuffer(16)) blocks.push_back(block);
    // The sources have not changed and linked a moment ago, so only the missing scratch memory can
    // be the cause.
    EXPECT_FALSE(program->link());
    // Blocks are returned in the reverse order of their allocation.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) core::releaseProcessBuffer(*it);
    core::setProcessBufferFallback(fallback);
    // The failure does not stick to the object: with memory available again the same program
    // links.
    EXPECT_TRUE(program->link());
  });
}

// ---- the manager ----

ICodeShaderManager::SCodeDescription describeCodeShader(const char* source, const char* options = "") {
  return makeBuiltinDescription(source, options);
}

TEST(GLSLManagerGui, SameRequestGivesTheSameProgramAndAlphaTestAnother) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld& world) {
    CShaderFolder folder(world);
    folder.write("p.vert", PROGRAM_POSITION_VERTEX);
    folder.write("p.frag", "ORVANE_ALPHA_REF_UNIFORM\nvoid main() { gl_FragColor = vec4(1.0); ORVANE_ALPHA_TEST(0.5) }\n");
    CGLSLShaderManager& manager = managerOf(driver);
    // Alpha testing is off for this request; the function is still passed along.
    const IShaderPtr first =
        manager.getShader(describeCodeShader("p.vert"), describeCodeShader("p.frag", "X"), false, 7);
    ASSERT_NE(nullptr, first);
    // Two requests with equal sources, options and alpha state must give one program, and this
    // count shows that no stage was compiled a second time.
    const u32 codes = manager.getShaderCodeCount();
    EXPECT_EQ(first,
              manager.getShader(describeCodeShader("p.vert"), describeCodeShader("p.frag", "X"), false, 7));
    EXPECT_EQ(codes, manager.getShaderCodeCount());

    // Only the alpha state differs from the first request, so it has to be part of what identifies
    // a program.
    const IShaderPtr tested =
        manager.getShader(describeCodeShader("p.vert"), describeCodeShader("p.frag", "X"), true, ECF_GREATER);
    ASSERT_NE(nullptr, tested);
    EXPECT_NE(first, tested);
    EXPECT_TRUE(tested->hasAlphaTest());
    EXPECT_EQ(ECF_GREATER, tested->getAlphaFunc());
    // The driver tests alpha itself: both programs share the fragment code.
    ASSERT_TRUE(driver.queryFeature(ICodeShaderManager::NATIVE_ALPHA_TEST_FEATURE));
    EXPECT_EQ(static_cast<CGLSLShader*>(first.get())->getFragmentCode(),
              static_cast<CGLSLShader*>(tested.get())->getFragmentCode());
    // The second program added no stage code, neither vertex nor fragment.
    EXPECT_EQ(codes, manager.getShaderCodeCount());
  });
}

TEST(GLSLManagerGui, ConfigurationLinesReachTheSources) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    CShaderFolder folder(world);
    // The caret separates configuration lines and becomes a line break in the source, as the
    // expected name further down shows.
    folder.write("glsl.config", "#define RED 1.0^#define GREEN 0.5");
    folder.write("p.vert", PROGRAM_POSITION_VERTEX);
    // RED and GREEN are defined nowhere but in the configuration, so the program links only if
    // those lines reach this text.
    folder.write("p.frag", "void main() { gl_FragColor = vec4(RED, GREEN, 0.0, 1.0); }\n");
    const IShaderPtr program =
        managerOf(driver).getShader(describeCodeShader("p.vert"), describeCodeShader("p.frag"), false, 7);
    ASSERT_NE(nullptr, program);
    const auto* glsl = static_cast<CGLSLShader*>(program.get());
    // A stage code is named after its file followed directly by the configuration block, with
    // nothing between them.
    EXPECT_EQ(std::string("p.frag#define RED 1.0\n#define GREEN 0.5"), glsl->getFragmentCode()->getName());
    EXPECT_EQ(0, log.count("glsl.config not found; if you do not need one, create an empty one."));
  });
}

TEST(GLSLManagerGui, MissingFilesAndBadSources) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    CShaderFolder folder(world);
    // The vertex source is good, so both null results below come from the fragment side.
    folder.write("p.vert", PROGRAM_POSITION_VERTEX);
    // This one exists but fails while its properties are parsed, before any GLSL compiler sees it.
    folder.write("bad.frag", "ORVANE_UNIFORM_PROPERTIES(u, (id=0))\nvoid main() {}\n");
    CGLSLShaderManager& manager = managerOf(driver);
    EXPECT_EQ(nullptr,
              manager.getShader(describeCodeShader("p.vert"), describeCodeShader("missing.frag"), false, 7));
    EXPECT_EQ(nullptr,
              manager.getShader(describeCodeShader("p.vert"), describeCodeShader("bad.frag"), false, 7));
    EXPECT_EQ(1, log.count("integer parsing error", ELL_ERROR));
    EXPECT_EQ(1, log.count("loading GLSL source \"bad.frag\": error while preprocessing", ELL_ERROR));
    // Two requests were made, yet each missing support file is reported once. These are warnings
    // and not errors, because the engine can work without the files.
    EXPECT_EQ(1, log.count("glsl.config not found; if you do not need one, create an empty one.", ELL_WARNING));
    EXPECT_EQ(1, log.count("GLSL/file.map not found; if you do not use a shader pak, provide an GLSL/file.map (which "
                           "can be empty in some cases)",
                           ELL_WARNING));
    // Neither failed request may leave an entry that a later one would find.
    EXPECT_EQ(0u, manager.getShaderCount());
  });
}

TEST(GLSLManagerGui, WorkerThreadRequestRunsOnTheMainThread) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld& world) {
    CShaderFolder folder(world);
    folder.write("p.vert", PROGRAM_POSITION_VERTEX);
    folder.write("p.frag", PROGRAM_WHITE_FRAGMENT);
    CGLSLShaderManager& manager = managerOf(driver);
    IShaderPtr fromWorker;
    std::atomic<bool> done{false};
    // The OpenGL context belongs to the main thread, so the worker's request has to be carried
    // over there. The captured locals outlive the thread, as it is joined before they go out of
    // scope.
    std::thread worker([&] {
      fromWorker = manager.getShader(describeCodeShader("p.vert"), describeCodeShader("p.frag"), false, 7);
      done = true;
    });
    CTaskHandler handler(&getRenderTaskManager, 1000);
    // Makes this thread the one that runs the render tasks; the loop below then serves the
    // worker's request.
    handler.bindToCurrentThread();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The main thread must keep running tasks here. Joining at once would leave both threads
    // waiting, the worker for its task and this one for the worker.
    while (!done && std::chrono::steady_clock::now() < deadline) {
      handler.run();
      std::this_thread::yield();
    }
    worker.join();
    ASSERT_NE(nullptr, fromWorker);
    // The worker's program is the one the main thread finds, so requests from both threads share
    // one store.
    EXPECT_EQ(fromWorker,
              manager.getShader(describeCodeShader("p.vert"), describeCodeShader("p.frag"), false, 7));
  });
}

TEST(GLSLManagerGui, SubstitutesAreInstalled) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld& world) {
    CShaderFolder folder(world);
    folder.write("p.vert", PROGRAM_POSITION_VERTEX);
    folder.write("p.frag", "uniform vec4 Tint;\nvoid main() { gl_FragColor = Tint; }\n");
    const IShaderPtr program =
        managerOf(driver).getShader(describeCodeShader("p.vert"), describeCodeShader("p.frag"), false, 7);
    ASSERT_NE(nullptr, program);
    // Slot and substitute go by the same number: 1 is the trivial version, 2 the derived one.
    EXPECT_EQ(1, program->getDebuggerSubstituteSlot(1));
    SShaderBindingLists lists;
    const IShaderPtr trivial = program->getDebuggerSubstitute(1, lists);
    ASSERT_NE(nullptr, trivial);
    // A substitute is named by a prefix and the name of the program it stands in for, so it can be
    // traced back to it.
    EXPECT_EQ(std::string("orvane-substitute-trivial:") + program->getName(), trivial->getName());
    const IShaderPtr derived = program->getDebuggerSubstitute(2, lists);
    ASSERT_NE(nullptr, derived);
    EXPECT_EQ(std::string("orvane-substitute-derived:") + program->getName(), derived->getName());
    EXPECT_EQ(CGLSLShaderManager::SUBSTITUTE_ID, derived->getID());
    // No file of this name was written to the folder. The code comes from the manager and is there
    // once the substitutes have been installed.
    EXPECT_NE(nullptr, managerOf(driver).findShaderCode("PassThroughFS.glsl"));
  });
}

// ---- the shipped pak ----

TEST(GLSLShaderPakGui, EveryBuiltInVariantLinksFromThePak) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    // Nothing below can be found without the pak, so a failed mount ends the test.
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CGLSLShaderManager& manager = managerOf(driver);
    for (const SBuiltinShaderVariant& variant : BUILTIN_SHADER_VARIANTS) {
      const auto vertex = makeBuiltinDescription(BUILTIN_VERTEX_SOURCE, variant.VertexOptions);
      const auto fragment = makeBuiltinDescription(BUILTIN_FRAGMENT_SOURCE, variant.FragmentOptions);
      const IShaderPtr program = manager.getShader(vertex, fragment, variant.AlphaTest, variant.AlphaFunc);
      ASSERT_NE(nullptr, program) << variant.Effect;
      // A linked program alone does not prove that the pak was used, so the entry is looked up by
      // source and option block. The vertex entry is asked for without alpha testing, since the
      // variant's alpha state concerns the fragment stage only.
      EXPECT_NE(nullptr, manager.findPakEntry(BUILTIN_VERTEX_SOURCE, ESS_VERTEX, "",
                                              CGLSLShaderManager::makeOptionBlock(vertex).c_str(), false, 7))
          << variant.Effect;
      EXPECT_NE(nullptr, manager.findPakEntry(BUILTIN_FRAGMENT_SOURCE, ESS_FRAGMENT, "",
                                              CGLSLShaderManager::makeOptionBlock(fragment).c_str(),
                                              variant.AlphaTest, variant.AlphaFunc))
          << variant.Effect;
      const u16 matrix = program->findParameterOfType(72, ESS_VERTEX);
      ASSERT_NE(IShader::NOT_FOUND, matrix) << variant.Effect;
      EXPECT_EQ(core::SSharedString("WorldViewProjectionMatrix"),
                program->getParameter(matrix, ESS_VERTEX, ESPS_MAIN)->Name);
      // Looked up under the vertex stage although the fragment stage samples it, because that is
      // where the uniforms of both stages are listed.
      const u16 diffuse = program->findParameter(core::SSharedString("DiffuseMap"), ESS_VERTEX);
      // Only variants with TEXTURE0 among their fragment options sample the texture. In the others
      // the uniform must be missing altogether, not just unused.
      if (std::string(variant.FragmentOptions).find("TEXTURE0") != std::string::npos) {
        ASSERT_NE(IShader::NOT_FOUND, diffuse) << variant.Effect;
        const SShaderParameterDef* def = program->getParameter(diffuse, ESS_VERTEX, ESPS_MAIN);
        EXPECT_EQ(ESPT_TEXTURE, def->Type) << variant.Effect;
        EXPECT_EQ(0, def->SubID) << variant.Effect;
        // Extra links the texture to the coordinate set it is read with.
        EXPECT_EQ(EVA_TEXCOORD0, def->Extra) << variant.Effect;
      } else {
        EXPECT_EQ(IShader::NOT_FOUND, diffuse) << variant.Effect;
      }
    }
    EXPECT_TRUE(manager.isShaderPakLoaded());
    EXPECT_EQ(0, log.count("GLSL/file.map not found; if you do not use a shader pak, provide an GLSL/file.map "
                           "(which can be empty in some cases)"));
    // Fails on warnings as well as errors, so a variant that links but makes the compiler complain
    // is caught too.
    for (const auto& line : log.lines()) EXPECT_LT(line.level, ELL_WARNING) << line.text;
  });
}

TEST(GLSLShaderPakGui, PinkBadShaderLinksFromMemoryFiles) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    static const char VERTEX[] =
        "attribute highp   vec4 Vertex;\nuniform   mediump mat4 WorldViewProjectionMatrix;\nvoid main(void)\n{\n"
        "    gl_Position = WorldViewProjectionMatrix * Vertex;\n}\n";
    static const char FRAGMENT[] = "void main(void)\n{\n    gl_FragColor = vec4(0.8, 0.3, 0.5, 1.0);\n}\n";
    // Pins the exact length of both texts. sizeof counts the closing zero, which is not part of
    // the source, hence the minus one here and below.
    static_assert(sizeof(VERTEX) - 1 == 155 && sizeof(FRAGMENT) - 1 == 65);
    // The array is static and so outlives the file made over it. The cast is needed because the
    // file takes a pointer to non-const data.
    io::IReadFilePtr vertexFile =
        new io::CMemoryReadFile(const_cast<char*>(VERTEX), sizeof(VERTEX) - 1, "PinkBadShaderVS.glsl", false);
    io::IReadFilePtr fragmentFile =
        new io::CMemoryReadFile(const_cast<char*>(FRAGMENT), sizeof(FRAGMENT) - 1, "PinkBadShaderFS.glsl", false);
    // No folder or pak is mounted, so the sources can only come from the two files passed in. The
    // key becomes the program's name and finds it again later.
    const IShaderPtr pink = managerOf(driver).getShaderByKey(
        "Pink Bad Shader", describeCodeShader("PinkBadShaderVS.glsl"),
        describeCodeShader("PinkBadShaderFS.glsl"), false, 7, vertexFile.get(), fragmentFile.get());
    ASSERT_NE(nullptr, pink);
    EXPECT_STREQ("Pink Bad Shader", pink->getName());
    EXPECT_EQ(pink, managerOf(driver).findShader("Pink Bad Shader"));
    EXPECT_NE(IShader::NOT_FOUND, pink->findParameterOfType(72, ESS_VERTEX));
    EXPECT_TRUE(driver.useProgram(pink.get()));
  });
}

// ---- the fallback shader and the built-in renderers ----

TEST(GLSLFallbackGui, PinkBadShaderIsBuiltFromTheEngineTexts) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    const IShaderPtr pink = CMaterialRendererManager::getFallbackShader(&driver);
    ASSERT_NE(nullptr, pink);
    EXPECT_STREQ(CMaterialRendererManager::FALLBACK_SHADER_NAME, pink->getName());
    EXPECT_TRUE(pink->isLinked());
    const u16 matrix = pink->findParameterOfType(ESPT_MODEL_VIEW_PROJECTION_MATRIX, ESS_VERTEX);
    EXPECT_NE(IShader::NOT_FOUND, matrix);
    // The shader takes no diffuse colour, so a material cannot change how the fallback looks.
    EXPECT_EQ(IShader::NOT_FOUND, pink->findParameterOfType(ESPT_DIFFUSE_COLOR, ESS_VERTEX));
    EXPECT_EQ(pink, CMaterialRendererManager::getFallbackShader(&driver)) << "made once, then found";
  });
}

TEST(GLSLFallbackGui, BuiltinRenderersAreDefinedFromThePak) {
  runOnProgramWindow([](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    ASSERT_TRUE(world.device()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK));
    CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    // Asking for one built-in renderer is enough: the loop below finds all the others by id
    // without creating them.
    ASSERT_NE(nullptr, manager.getBuiltinMaterialRenderer(&driver, EBMR_UNLIT_TEXTURED));
    // A missing shader is replaced by this one, so a valid pointer proves little. Each renderer is
    // compared with it to show that it got its own shader.
    const IShaderPtr pink = CMaterialRendererManager::getFallbackShader(&driver);
    for (u8 k = 0; k < EBMR_INVALID; ++k) {
      const CMaterialRendererPtr renderer = manager.getMaterialRenderer(manager.getBuiltinMaterialRendererID(k));
      ASSERT_NE(nullptr, renderer) << int(k);
      EXPECT_STREQ(getBuiltinMaterialRendererName(k), renderer->getName());
      const IShaderPtr& shader = renderer->getPass(0, 0).Shader;
      ASSERT_NE(nullptr, shader) << renderer->getName();
      EXPECT_NE(pink, shader) << renderer->getName();
      EXPECT_TRUE(shader->isLinked()) << renderer->getName();
    }
    // An unused parameter would be reported under this text. Its absence, with the valid id below,
    // shows that the shader really takes texture2d.
    EXPECT_EQ(0, log.count("finalizing renderer Force Commit Texture: unused parameter: texture2d"));
    const CMaterialRendererPtr commit = manager.getBuiltinMaterialRenderer(&driver, EBMR_FORCE_COMMIT_TEXTURE);
    EXPECT_NE(CMaterialRenderer::INVALID_PARAMETER_ID, commit->getParameterID("texture2d"));

    // This value is the end of the loop above and names no real renderer, yet the request gives
    // one that draws with the fallback shader.
    const CMaterialRendererPtr invalid = manager.getBuiltinMaterialRenderer(&driver, EBMR_INVALID);
    ASSERT_NE(nullptr, invalid);
    EXPECT_STREQ("invalid", invalid->getTechniqueName(0));
    EXPECT_EQ(pink, invalid->getPass(0, 0).Shader);

    // A renderer whose shader is missing keeps its technique, drawn in pink.
    CMaterialRendererManager::SCreationContext context;
    // The context carries the unfinished renderer from call to call, so the order counts: begin
    // the renderer, begin a technique, add its passes, end the technique, end the renderer.
    manager.beginMaterialRenderer(&driver, "Missing", nullptr, true, context);
    context.beginTechnique("Lit");
    // A null shader is accepted at this point and replaced by the fallback, with one error logged
    // for the renderer.
    context.addRenderPass(nullptr, SRenderState());
    context.endTechnique();
    const CMaterialRendererPtr missing = manager.endMaterialRenderer(context);
    EXPECT_EQ(1, log.count("creating renderer Missing: Could not find shader, using pink wireframe...", ELL_ERROR));
    ASSERT_NE(nullptr, missing);
    EXPECT_STREQ("Lit", missing->getTechniqueName(0));
    EXPECT_EQ(pink, missing->getPass(0, 0).Shader);
  });
}

}  // namespace
}  // namespace orvane::video::test
