// The values the OpenGL driver feeds programs itself (the matrix cache,
// camera, time, quantized streams, lights) and the commit of a pass's
// uniforms from materials and global parameters, on a real context (Mesa's
// software renderer in an SDL window), read back with glGetUniform*.
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "glWindowSupport.h"
#include "orvane/debugger/viewOptions.h"
#include "orvane/os.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

// runOnGLWindow, failing on any assertion report of the body.
template <typename Body>
void runWithoutAsserts(Body body) {
  // The body is a function of its own, so an ASSERT_* that fails in it returns only to this
  // lambda, and the assertion reports are still checked afterwards. The arguments reach the body
  // in another order than they arrive here: driver, log, world.
  runOnGLWindow([&body](COpenGLDriver& driver, LogCapture& log, CGLWindowWorld& world) {
    orvane::test::AssertCapture asserts;
    body(driver, log, world);
    // Looked at once the body has returned, so a report raised at any point of it fails the test.
    // Only the first report is put in the message.
    EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]);
  });
}

// The address SDL returns is untyped; F has to be the exact function pointer type of the entry
// point named, since nothing checks that the two agree.
template <typename F>
F glEntry(const char* name) {
  return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// GL gives -1 for a uniform that is not active, and the linker may drop one that has no effect on
// the output. That is why the shaders of these tests mix each uniform they read back into
// gl_Position or gl_FragColor, even where the result means nothing as a picture.
GLint locationOf(const CGLSLShader& program, const char* name) {
  // Looked up on the first call rather than at program start, because SDL can only answer once a
  // GL library is loaded; the pointer is then kept for the life of the process.
  static const auto getLocation = glEntry<PFNGLGETUNIFORMLOCATIONPROC>("glGetUniformLocation");
  const GLint location = getLocation(program.getProgram(), name);
  EXPECT_NE(-1, location) << name;
  return location;
}

// A uniform's first `count` values (f32 or s32) as glGetUniform* reads them.
template <typename T>
std::vector<T> readUniform(const CGLSLShader& program, const char* name, u32 count) {
  static const auto getFloats = glEntry<PFNGLGETUNIFORMFVPROC>("glGetUniformfv");
  static const auto getInts = glEntry<PFNGLGETUNIFORMIVPROC>("glGetUniformiv");
  // GL writes as many components as the uniform has, whatever `count` says, so the buffer always
  // has room for the 16 of a mat4. The filler -12345 stays visible in a failure where nothing was
  // written.
  std::vector<T> values(16, T(-12345));
  const GLint location = locationOf(program, name);
  // Without a location nothing is read and the filler values are returned, so the caller's
  // comparison fails beside the expectation in locationOf.
  if (location != -1) {
    // The branch has to be chosen at compile time: values.data() is a pointer to T and would not
    // convert to the argument type of the other entry point.
    if constexpr (std::is_same_v<T, f32>)
      getFloats(program.getProgram(), location, values.data());
    else
      getInts(program.getProgram(), location, values.data());
  }
  // Cuts off the components not asked for. `count` must stay within 16, as a larger one would
  // append zeros that GL never returned.
  values.resize(count);
  return values;
}

std::vector<f32> readFloats(const CGLSLShader& program, const char* name, u32 count) {
  return readUniform<f32>(program, name, count);
}

// Serves sampler uniforms too: GL reads a sampler back as the number of the texture unit it
// samples.
std::vector<s32> readInts(const CGLSLShader& program, const char* name, u32 count) {
  return readUniform<s32>(program, name, count);
}

// The tolerance is absolute and applies to each element. The size check comes first because the
// loop indexes both vectors by the expected size; when it fails, only this helper returns and the
// calling test goes on.
void expectFloats(const std::vector<f32>& expected, const std::vector<f32>& actual, const char* what,
                  f32 tolerance = 1e-5f) {
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(expected[i], actual[i], tolerance) << what << "[" << i << "]";
}

// Compares the elements in storage order. The tolerance is wider than the default of expectFloats,
// which leaves room for the rounding of matrix products and inverses.
void expectMatrix(const core::matrix4& expected, const core::matrix4& actual, const char* what) {
  for (u32 i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-4f) << what << "[" << i << "]";
}

// Every parameter of the program's first set, as commit entries.
std::vector<u16> allEntries(const IShader& program) {
  // An entry is simply a parameter's index, from 0 to the count less one. A program without
  // parameters gives an empty list.
  std::vector<u16> entries;
  for (u16 i = 0; i < program.getParameterCount(ESS_VERTEX, ESPS_MAIN); ++i) entries.push_back(i);
  return entries;
}

// An OpenGL-style perspective projection of near 1 and far 100.
core::matrix4 nearOneFarHundred() {
  // With near n = 1 and far f = 100, element 10 is -(f + n) / (f - n) = -101/99 and element 14 is
  // -2fn / (f - n) = -200/99. Both planes can be had back from them: near = p[14] / (p[10] - 1) =
  // 1 and far = p[14] / (p[10] + 1) = 100.
  core::matrix4 p;
  // A new matrix is the identity, and its 1 in element 15 would be wrong here: in a perspective
  // projection w comes from -z alone, through the -1 in element 11.
  p.makeZero();
  p[0] = 1.0f;
  p[5] = 1.0f;
  p[10] = -101.0f / 99.0f;
  p[11] = -1.0f;
  p[14] = -200.0f / 99.0f;
  return p;
}

// Relies on a new matrix being the identity; setTranslation only has to fill in the last column.
core::matrix4 translation(f32 x, f32 y, f32 z) {
  core::matrix4 m;
  m.setTranslation(core::vector3df(x, y, z));
  return m;
}

// Uses no uniform, so the uniforms of a program built with it are those of its vertex text alone.
constexpr const char* WHITE_FRAGMENT = "void main() { gl_FragColor = vec4(1.0); }\n";

// A program of the vertex text and a white fragment, made current.
boost::intrusive_ptr<CGLSLShader> currentProgram(COpenGLDriver& driver, const char* name,
                                                 const char* vertex) {
  // The program has to be current because glUniform* writes to the current program. A failure here
  // is only recorded and the program is returned all the same, so callers assert isLinked()
  // themselves before they use it. useProgram is not tried on a program that did not link.
  auto program = makeGLSLProgram(driver, name, vertex, WHITE_FRAGMENT);
  EXPECT_TRUE(program->isLinked() && driver.useProgram(program.get())) << name;
  return program;
}

// ---- the matrix cache ----

TEST(GLMatrixCacheGui, AViewChangeRecomputesWhatTheInverseNeedsOnce) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    const core::matrix4 projection = nearOneFarHundred();
    const core::matrix4 model = translation(1.0f, 2.0f, 3.0f);
    driver.setTransform(ETS_PROJECTION, projection);
    driver.setTransform(ETS_WORLD, model);
    driver.setTransform(ETS_VIEW, translation(0.0f, 0.0f, -5.0f));
    // Brings the cached inverse and what it is built from up to date, so that the count taken
    // further down covers the work caused by the second view alone.
    driver.getTransformParameter(ESPT_MODEL_VIEW_PROJECTION_INVERSE);

    const core::matrix4 view = translation(0.5f, -1.0f, -7.0f);
    driver.setTransform(ETS_VIEW, view);
    // Taken after the view is set and before anything is asked for: the three computations must
    // happen on the request for the inverse, which pulls in the two products it depends on.
    const u32 before = driver.getComputedTransformCount();
    // Held as a copy, so the later requests to the driver cannot change the value compared below.
    const core::matrix4 inverse = driver.getTransformParameter(ESPT_MODEL_VIEW_PROJECTION_INVERSE);
    EXPECT_EQ(before + 3, driver.getComputedTransformCount())
        << "view projection, model view projection, inverse";
    driver.getTransformParameter(ESPT_MODEL_VIEW_PROJECTION_INVERSE);
    EXPECT_EQ(before + 3, driver.getComputedTransformCount()) << "nothing changed since";

    core::matrix4 expected;
    // The order is projection x view x model, a point being multiplied from the right. getInverse
    // reports failure for a singular matrix, in which case there would be nothing to compare with.
    ASSERT_TRUE((projection * view * model).getInverse(expected));
    expectMatrix(expected, inverse, "model view projection inverse");
    expectMatrix(projection * view, driver.getTransformParameter(ESPT_VIEW_PROJECTION_MATRIX),
                 "view projection");
    // A transform's bit in the stale mask is its parameter number less 67. A clear bit means that
    // the request left the inverse marked as up to date.
    EXPECT_EQ(0u, driver.getStaleTransforms() & (1u << (ESPT_MODEL_VIEW_PROJECTION_INVERSE - 67)));
  });
}

// ---- driver-fed values ----

TEST(GLDriverValuesGui, CameraNearAndFarAndTimeComeFromTheDriver) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = currentProgram(driver, "values",
                                  "attribute vec4 Position;\nuniform vec2 camera_near_and_far;\n"
                                  "uniform float time;\nuniform int ms_orvaneprops_semtime;\n"
                                  "void main() { gl_Position = Position + vec4(camera_near_and_far, time,"
                                  " float(ms_orvaneprops_semtime)); }\n");
    ASSERT_TRUE(program->isLinked());
    // The only source of the camera range in this test: the driver has to work out near 1 and far
    // 100 from the projection matrix.
    driver.setTransform(ETS_PROJECTION, nearOneFarHundred());
    os::setTime(12345);
    // The clock is stopped before the commit so that it cannot run on from 12345 and the
    // comparison in milliseconds can be exact. No ASSERT_* stands between this and os::start(), so
    // the clock is started again on every path.
    os::stop();
    const std::vector<u16> entries = allEntries(*program);
    driver.commitGlobalParameters(program.get(), entries.data(), static_cast<u32>(entries.size()), nullptr,
                                  nullptr, ESPS_MAIN);
    os::start();
    // The projection holds floats: far comes out within a few millionths.
    expectFloats({1.0f, 100.0f}, readFloats(*program, "camera_near_and_far", 2), "near and far", 1e-3f);
    // Both uniforms come from the same clock: the int holds the 12345 milliseconds as they are,
    // the float holds 12345 / 1000 = 12.345 seconds.
    EXPECT_EQ(12345, readInts(*program, "ms_orvaneprops_semtime", 1)[0]) << "milliseconds as an int";
    expectFloats({12.345f}, readFloats(*program, "time", 1), "seconds as a float");
  });
}

// Quantized positions are decoded by the model matrix: scale and offset of the stream are folded
// into the matrix that is uploaded. With scale 2 and offset (1, 0, 0), a stored position (3, 0, 0)
// ends up at 2 x 3 + 1 = 7 on the x axis.
TEST(GLDriverValuesGui, QuantizedPositionsScaleTheModelMatrixForOneDrawOnly) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = currentProgram(driver, "model",
                                  "attribute vec4 Position;\nuniform mat4 model_matrix;\n"
                                  "void main() { gl_Position = model_matrix * Position; }\n");
    ASSERT_TRUE(program->isLinked());
    // An identity world matrix leaves the decoding scale and offset as the only content of the
    // uploaded matrix.
    driver.setTransform(ETS_WORLD, core::matrix4());
    CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << EVA_POSITION);
    streams->setPositionQuantization(core::vector3df(2.0f, 2.0f, 2.0f), core::vector3df(1.0f, 0.0f, 0.0f));
    u8 table[32];
    // The commit takes this table along with the streams it was built from, so the two have to
    // describe the same streams.
    IVideoDriver::buildAttributeStreamTable(streams.get(), table);
    const std::vector<u16> entries = allEntries(*program);

    // One entry is enough, since model_matrix is the only uniform of the program.
    driver.commitGlobalParameters(program.get(), entries.data(), 1, streams.get(), table, ESPS_MAIN);
    core::matrix4 expected;
    // The scale sits on the diagonal and the x offset in element 12, the first of the translation;
    // the offset is not multiplied by the scale.
    expected[0] = expected[5] = expected[10] = 2.0f;
    expected[12] = 1.0f;
    expectMatrix(expected, core::matrix4(readFloats(*program, "model_matrix", 16).data()), "decoding model");

    // Without streams the plain world matrix must come back. This shows that the correction went
    // into the upload and not into the transform the driver stores, where it would leak into the
    // following draws.
    driver.commitGlobalParameters(program.get(), entries.data(), 1, nullptr, nullptr, ESPS_MAIN);
    expectMatrix(core::matrix4(), core::matrix4(readFloats(*program, "model_matrix", 16).data()),
                 "next draw");
  });
}

// A material's own scale and offset are applied on top of the stream's quantization, so the offset
// sent depends on the scale sent before it. The driver must therefore remember the scale, and the
// two uploads cannot change places.
TEST(GLDriverValuesGui, TexCoordOffsetFollowsTheScaleBeforeIt) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = currentProgram(driver, "texcoords",
                                  "attribute vec4 Position;\nuniform vec2 uvScale;\nuniform vec2 uvOffset;\n"
                                  "void main() { gl_Position = Position + vec4(uvScale, uvOffset); }\n");
    ASSERT_TRUE(program->isLinked());
    CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(1, 0);
    streams->setTexCoordQuantization(0, core::vector3df(1.0f, 1.0f, 1.0f),
                                     core::vector3df(0.25f, 0.25f, 0.0f));
    u8 table[32];
    IVideoDriver::buildAttributeStreamTable(streams.get(), table);
    // The parameter definitions are written by hand with the program's real locations, so the
    // upload can be called directly, without a material or a commit. The last argument ties each
    // to the texture coordinate set whose quantization applies.
    const SShaderParameterDef scale("TexCoord0_scale", ESPT_TEXCOORD_SCALE, ESPVT_FLOAT_VECTOR_2, 1,
                                    locationOf(*program, "uvScale"), EVA_TEXCOORD0);
    const SShaderParameterDef offset("TexCoord0_offset", ESPT_TEXCOORD_OFFSET, ESPVT_FLOAT_VECTOR_2, 1,
                                     locationOf(*program, "uvOffset"), EVA_TEXCOORD0);
    const f32 scaleValue[2] = {2.0f, 2.0f};
    const f32 offsetValue[2] = {0.5f, 0.5f};
    driver.uploadFloat2Parameter(scale, scaleValue, streams.get(), table);
    driver.uploadFloat2Parameter(offset, offsetValue, streams.get(), table);
    expectFloats({2.0f, 2.0f}, readFloats(*program, "uvScale", 2), "scale");
    // The stream's offset goes through the material's scale: 0.5 + 0.25 x 2 = 1. If the scale were
    // left out, 0.75 would arrive, and if the stream were ignored, 0.5.
    expectFloats({1.0f, 1.0f}, readFloats(*program, "uvOffset", 2), "offset");
  });
}

// One row of the light table: which light to build, which light parameter to commit and what the
// uniform must then hold.
struct SLightCase {
  const char* name;
  // Chooses the light's Type, 2 for a directional light and 0 for a point light.
  bool directional;
  u8 type;
  // The uniform read back: "v4", "v3", "f" or "i".
  const char* uniform;
  // Its length is also the number of components read back. The expected value of an int uniform is
  // kept as a float and cast when compared.
  std::vector<f32> expected;
};

// The light stands at (1, 2, 3) and the world matrix moves by (1, 0, 0), so in object space it is
// at (0, 2, 3). A directional light sends its direction with w = 0 as its position. The object
// space direction of a point light is the unit vector towards it, (0, 2, 3) / sqrt(4 + 9). The
// multiplied diffuse colour is the colour times the intensity 2, alpha included.
TEST(GLDriverValuesGui, LightValuesOfAPointAndADirectionalLight) {
  const std::vector<SLightCase> cases = {
      {"point position", false, ESPT_LIGHT_POSITION, "v4", {1.0f, 2.0f, 3.0f, 1.0f}},
      {"directional position", true, ESPT_LIGHT_POSITION, "v4", {0.0f, 0.0f, -1.0f, 0.0f}},
      {"point position in object space", false, ESPT_LIGHT_POSITION_OS, "v4", {0.0f, 2.0f, 3.0f, 1.0f}},
      {"directional direction in object space",
       true,
       ESPT_LIGHT_DIRECTION_OS,
       "v4",
       {0.0f, 0.0f, -1.0f, 0.0f}},
      {"point direction in object space",
       false,
       ESPT_LIGHT_DIRECTION_OS,
       "v4",
       {0.0f, 2.0f / std::sqrt(13.0f), 3.0f / std::sqrt(13.0f), 0.0f}},
      {"point direction", false, ESPT_LIGHT_DIRECTION, "v4", {0.0f, 0.0f, -1.0f, 0.0f}},
      {"attenuation", false, ESPT_LIGHT_ATTENUATION, "v3", {1.0f, 0.1f, 0.01f}},
      {"intensity", false, ESPT_LIGHT_INTENSITY, "f", {2.0f}},
      {"diffuse", false, ESPT_LIGHT_DIFFUSE_COLOR, "v4", {0.5f, 0.25f, 1.0f, 1.0f}},
      {"diffuse multiplied", false, ESPT_LIGHT_DIFFUSE_COLOR_MULTIPLIED, "v4", {1.0f, 0.5f, 2.0f, 2.0f}},
      {"spot cut-off", false, ESPT_LIGHT_SPOT_CUTOFF, "f", {30.0f}},
      {"point type", false, ESPT_LIGHT_TYPE, "i", {0.0f}},
      {"directional type", true, ESPT_LIGHT_TYPE, "i", {2.0f}},
  };
  runWithoutAsserts([&cases](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    // All cases share this program, with one uniform for each value type, and a uniform keeps its
    // value from case to case. Successive rows that use the same uniform should expect different
    // values, or an upload that did not happen would go unnoticed.
    auto program =
        currentProgram(driver, "light",
                       "attribute vec4 Position;\nuniform vec4 v4;\nuniform vec3 v3;\nuniform float f;\n"
                       "uniform int i;\n"
                       "void main() { gl_Position = Position + v4 + vec4(v3, f) * float(i); }\n");
    ASSERT_TRUE(program->isLinked());
    // Moves the object and leaves the light alone, which is what sets the object space rows apart
    // from the world space ones. Being a pure translation, it does not change directions.
    driver.setTransform(ETS_WORLD, translation(1.0f, 0.0f, 0.0f));
    for (const SLightCase& c : cases) {
      // Each case gets a new light, so nothing set for one row carries over to the next.
      SLightPtr light(new SLight());
      light->Type = c.directional ? 2 : 0;
      // Placed at (1, 2, 3), its local z axis pointing along -z.
      core::matrix4& transformation = *light->Transformation.getWritable();
      transformation.setTranslation(core::vector3df(1.0f, 2.0f, 3.0f));
      transformation[10] = -1.0f;
      light->Attenuation.set(1.0f, 0.1f, 0.01f);
      light->Intensity = 2.0f;
      light->DiffuseColor = SColorf(0.5f, 0.25f, 1.0f, 1.0f);
      light->OuterConeAngle = 30.0f;
      const std::string uniform = c.uniform;
      // The uniform's name decides the value type; any name other than v4, v3 and f counts as an
      // int.
      const u8 valueType = uniform == "v4"   ? ESPVT_FLOAT_VECTOR_4
                           : uniform == "v3" ? ESPVT_FLOAT_VECTOR_3
                           : uniform == "f"  ? ESPVT_FLOAT
                                             : ESPVT_INT;
      const SShaderParameterDef parameter("light", c.type, valueType, 1, locationOf(*program, c.uniform), 0);
      driver.commitLightParameter(parameter, *light);
      // Ints are compared exactly and floats within the tolerance of expectFloats.
      if (valueType == ESPVT_INT)
        EXPECT_EQ(static_cast<s32>(c.expected[0]), readInts(*program, c.uniform, 1)[0]) << c.name;
      else
        expectFloats(c.expected, readFloats(*program, c.uniform, static_cast<u32>(c.expected.size())),
                     c.name);
    }
    // A directional light under a scaled transformation still sends a unit
    // direction: the upload normalises what the light answers.
    SLightPtr scaled(new SLight());
    scaled->Type = 2;
    (*scaled->Transformation.getWritable())[10] = -3.0f;
    // Makes sure that the light itself answers with length 3. Only then does a unit vector in the
    // uniform prove that the upload did the normalising: (0, 0, -3) / 3 = (0, 0, -1).
    ASSERT_EQ(scaled->getDirection(), core::vector3df(0.0f, 0.0f, -3.0f));
    driver.commitLightParameter(
        SShaderParameterDef("light", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_4, 1, locationOf(*program, "v4"), 0),
        *scaled);
    expectFloats({0.0f, 0.0f, -1.0f, 0.0f}, readFloats(*program, "v4", 4), "scaled directional position");
  });
}

// ---- committing a pass ----

// A renderer of one technique whose passes draw with the programs and
// states given; "tint" is declared as a colour array of three and bound in
// every pass that has it, everything else is bound at finalisation.
CMaterialRendererPtr defineCommitRenderer(COpenGLDriver& driver, const char* name,
                                          const std::vector<boost::intrusive_ptr<CGLSLShader>>& programs,
                                          const std::vector<SRenderState>& states) {
  // The calls to the context follow a fixed order: parameters, then the technique with its passes,
  // then the bindings, which need the technique that endTechnique returns. `states` must have an
  // entry for each program, as both are indexed by the pass number. Failures on the way are only
  // recorded, so callers assert the renderer they get back.
  CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
  CMaterialRendererManager::SCreationContext context;
  manager.beginMaterialRenderer(&driver, name, nullptr, true, context);
  EXPECT_TRUE(context.isValid());
  CMaterialRendererManager::SMaterialParameterDesc* tint = nullptr;
  // Declares the parameter once, at the first program that uses it; the programs after that share
  // it. The count of 3 matches the tint[3] of the shader.
  for (const auto& program : programs)
    if (program->findParameter(core::SSharedString("tint"), ESS_VERTEX) != IShader::NOT_FOUND && !tint)
      tint = context.addParameter("tint", ESPT_CONSTANT, ESPVT_COLOR, 3);
  context.beginTechnique("main");
  for (size_t p = 0; p < programs.size(); ++p) context.addRenderPass(programs[p], states[p]);
  CMaterialRendererManager::STechniqueBuilder* technique = context.endTechnique();
  for (size_t p = 0; p < programs.size(); ++p) {
    // A pass whose program has no such uniform is left out, since there would be nothing in it to
    // bind to.
    if (tint && programs[p]->findParameter(core::SSharedString("tint"), ESS_VERTEX) != IShader::NOT_FOUND) {
      EXPECT_TRUE(
          context.bindParameter(tint, ESPT_UNKNOWN, technique, static_cast<u8>(p), "tint", ESS_VERTEX));
    }
  }
  return manager.endMaterialRenderer(context);
}

// Unlike currentProgram, this does not make the program current. That is left to setMaterial and
// commitPass, which are what the tests of passes look at.
boost::intrusive_ptr<CGLSLShader> registeredProgram(COpenGLDriver& driver, const char* name,
                                                    const char* vertex, const char* fragment) {
  ICodeShaderManager& shaders = *driver.getShaderManager();
  // The program is built with the id the manager names as the next one and is added right after.
  // Keep the two steps together, so that no other program is added between them.
  auto program = makeGLSLProgram(driver, name, vertex, fragment, shaders.getNextShaderId());
  EXPECT_TRUE(program->isLinked()) << name;
  shaders.addShader(program);
  return program;
}

ITexturePtr makeTexture(COpenGLDriver& driver, const char* name, u32 width, u32 height) {
  // No pixels are supplied: the tests look at which texture sits on which unit and at its size,
  // never at what it contains.
  ITexturePtr texture =
      driver.getTextureManager()->addTexture(width, height, name, pixel_format::EPF_R8G8B8A8, false);
  EXPECT_TRUE(texture) << name;
  return texture;
}

// Shared by the tests whose interest lies in the fragment text or in switching programs. Positions
// double as texture coordinates, so Position is the only attribute needed.
constexpr const char* POSITION_VERTEX =
    "attribute vec4 Position;\nuniform mat4 WorldViewProjectionMatrix;\nvarying vec2 uv;\n"
    "void main() { uv = Position.xy; gl_Position = WorldViewProjectionMatrix * Position; }\n";

// One commit has to serve every kind of source: a colour array and samplers from the material, a
// sampler from the global parameters, and values derived from the bound textures, which are their
// size, the inverse of it and the alpha channel mask.
TEST(GLParameterCommitGui, MaterialAndGlobalValuesReachTheProgram) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = registeredProgram(
        driver, "commit",
        "attribute vec4 Position;\nuniform mat4 WorldViewProjectionMatrix;\nuniform vec4 tint[3];\n"
        "varying vec4 c;\nvarying vec2 uv;\n"
        "void main() { c = tint[0] + tint[1] + tint[2]; uv = Position.xy;\n"
        "  gl_Position = WorldViewProjectionMatrix * Position; }\n",
        "uniform sampler2D first;\nuniform sampler2D second;\nuniform sampler2D global_shared;\n"
        "uniform ivec2 first_size;\nuniform vec2 second_size;\nuniform vec2 second_sizeinv;\n"
        "uniform vec4 first_alphachannelmask;\nvarying vec4 c;\nvarying vec2 uv;\n"
        "void main() { gl_FragColor = c * texture2D(first, uv) * texture2D(second, uv) * "
        "texture2D(global_shared, uv) * first_alphachannelmask\n"
        "  + vec4(vec2(first_size) + second_size + second_sizeinv, 0.0, 0.0); }\n");
    CMaterialRendererPtr renderer = defineCommitRenderer(driver, "commit", {program}, {SRenderState()});
    ASSERT_TRUE(renderer);
    CMaterialPtr material = CMaterial::allocate(renderer, "commit");
    ASSERT_TRUE(material);

    const u16 tint = material->getParameterID("tint");
    // getParameterID answers 0xFFFF for a name the material does not have.
    ASSERT_NE(0xFFFF, tint);
    // SColor takes alpha first and the uniform receives red, green, blue, alpha. So (255, 255, 0,
    // 200) arrives as (1, 0, 200/255, 1), and the next one, with alpha 0 and green 255, as (0, 1,
    // 0, 0).
    EXPECT_TRUE(material->setParameter(tint, 0, SColor(255, 255, 0, 200)));
    EXPECT_TRUE(material->setParameter(tint, 1, SColor(0, 0, 255, 0)));
    EXPECT_TRUE(material->setParameter(tint, 2, SColor(200, 200, 200, 200)));
    ITexturePtr first = makeTexture(driver, "first", 256, 128);
    ITexturePtr second = makeTexture(driver, "second", 256, 128);
    ITexturePtr shared = makeTexture(driver, "shared", 4, 4);
    ITexturePtr alpha = makeTexture(driver, "alpha", 256, 128);
    // The channel number picks the component of the mask that is set: channel 2 gives (0, 0, 1, 0)
    // in first_alphachannelmask.
    ASSERT_TRUE(first->setAlphaTexture(alpha, 2));
    EXPECT_TRUE(material->setParameter(material->getParameterID("first"), 0, first));
    EXPECT_TRUE(material->setParameter(material->getParameterID("second"), 0, second));
    CGlobalMaterialParameterManager& globals = *driver.getGlobalMaterialParameterManager();
    // The shader calls the uniform global_shared, while the manager of the globals knows it as
    // "shared", without the prefix.
    const u16 sharedId = globals.getId("shared");
    ASSERT_NE(0xFFFF, sharedId);
    EXPECT_TRUE(globals.setParameter(sharedId, 0, shared.get()));

    // Setting the material is enough to make the program of its first pass current; the values are
    // checked after commitPass.
    driver.setMaterial(material);
    EXPECT_EQ(program.get(), driver.getCurrentProgram());
    driver.commitPass(0, nullptr, nullptr);

    const f32 c200 = 0.7843138f;
    expectFloats(
        {1.0f, 0.0f, c200, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, c200, c200, c200, c200},
        [&] {
          // glGetUniformfv returns a single array element for a location, so the three colours are
          // read by element name and joined into 12 floats.
          std::vector<f32> all;
          for (const char* element : {"tint[0]", "tint[1]", "tint[2]"})
            for (f32 v : readFloats(*program, element, 4)) all.push_back(v);
          return all;
        }(),
        "tint");
    // Which of the two samplers comes first is not laid down, so the test accepts either order:
    // units 0 and 1 add up to 1. The textures are then looked up through the units actually read.
    const s32 firstUnit = readInts(*program, "first", 1)[0];
    const s32 secondUnit = readInts(*program, "second", 1)[0];
    EXPECT_EQ(1, firstUnit + secondUnit) << "the material's samplers take units 0 and 1";
    EXPECT_NE(firstUnit, secondUnit);
    EXPECT_EQ(2, readInts(*program, "global_shared", 1)[0]) << "the global sampler follows them";
    EXPECT_EQ(first.get(), driver.getUnitTexture(ETT_2D, static_cast<u32>(firstUnit)));
    EXPECT_EQ(second.get(), driver.getUnitTexture(ETT_2D, static_cast<u32>(secondUnit)));
    EXPECT_EQ(shared.get(), driver.getUnitTexture(ETT_2D, 2));
    // The size is delivered in the type the uniform declares, as ints for the ivec2 and as floats
    // for the vec2. The inverse is 1/256 and 1/128, both exact in a float.
    EXPECT_EQ((std::vector<s32>{256, 128}), readInts(*program, "first_size", 2));
    expectFloats({256.0f, 128.0f}, readFloats(*program, "second_size", 2), "size as floats");
    expectFloats({0.00390625f, 0.0078125f}, readFloats(*program, "second_sizeinv", 2), "sizeinv");
    expectFloats({0.0f, 0.0f, 1.0f, 0.0f}, readFloats(*program, "first_alphachannelmask", 4),
                 "alpha channel 2");
    EXPECT_EQ(0u, driver.getVariantLookupCount()) << "selector 0 looks no variant up";
  });
}

// Each element of a material's matrix uniform reaches the program: the
// matrix it holds, or the identity where it holds none; a single matrix and
// an array longer than a few matrices alike.
TEST(GLParameterCommitGui, MaterialMatricesReachTheProgramElementByElement) {
  // Elements 1 and 4 are set, which leaves gaps at the start, in the middle and at the end of the
  // array. GL starts uniforms at zero, so reading an identity from a gap proves that it was
  // uploaded and not skipped.
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = registeredProgram(
        driver, "matrices",
        "attribute vec4 Position;\nuniform mat4 WorldViewProjectionMatrix;\nuniform mat4 single;\n"
        "uniform mat4 bones[6];\nvarying vec2 uv;\n"
        "void main() { uv = Position.xy;\n"
        "  vec4 p = single * Position;\n"
        "  for (int i = 0; i < 6; ++i) p += bones[i] * Position;\n"
        "  gl_Position = WorldViewProjectionMatrix * p; }\n",
        "varying vec2 uv;\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n");
    CMaterialRendererPtr renderer = defineCommitRenderer(driver, "matrices", {program}, {SRenderState()});
    ASSERT_TRUE(renderer);
    CMaterialPtr material = CMaterial::allocate(renderer, "matrices");
    ASSERT_TRUE(material);
    // The three matrices differ from one another and from the identity, so an element that lands
    // at the wrong index shows up.
    core::matrix4 single;
    single.setTranslation(core::vector3df(1.0f, 2.0f, 3.0f));
    core::matrix4 moved;
    moved.setTranslation(core::vector3df(-4.0f, 5.0f, 6.0f));
    core::matrix4 scaled;
    scaled.setScale(core::vector3df(2.0f, 3.0f, 4.0f));
    ASSERT_TRUE(material->setParameter(material->getParameterID("single"), 0, single));
    const u16 bones = material->getParameterID("bones");
    ASSERT_NE(0xFFFF, bones);
    ASSERT_TRUE(material->setParameter(bones, 1, moved));
    ASSERT_TRUE(material->setParameter(bones, 4, scaled));

    driver.setMaterial(material);
    ASSERT_EQ(program.get(), driver.getCurrentProgram());
    driver.commitPass(0, nullptr, nullptr);

    const core::matrix4 identity;
    const auto asFloats = [](const core::matrix4& m) {
      return std::vector<f32>(m.pointer(), m.pointer() + 16);
    };
    // The rows refer to the matrices above instead of copying them, so those have to live until
    // the loop is done.
    const struct {
      const char* uniform;
      const core::matrix4& expected;
    } cases[] = {{"single", single},     {"bones[0]", identity}, {"bones[1]", moved},
                 {"bones[2]", identity}, {"bones[3]", identity}, {"bones[4]", scaled},
                 {"bones[5]", identity}};
    for (const auto& c : cases)
      expectFloats(asFloats(c.expected), readFloats(*program, c.uniform, 16), c.uniform);
  });
}

// A sampler array takes one texture unit for each element, here 0, 1 and 2 in order, also for an
// element that has no texture.
TEST(GLParameterCommitGui, SamplerArrayElementsBindTheirOwnTextures) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = registeredProgram(driver, "layers", POSITION_VERTEX,
                                     "uniform sampler2D layers[3];\nvarying vec2 uv;\n"
                                     "void main() { gl_FragColor = texture2D(layers[0], uv) * "
                                     "texture2D(layers[1], uv) * texture2D(layers[2], uv); }\n");
    CMaterialRendererPtr renderer = defineCommitRenderer(driver, "layers", {program}, {SRenderState()});
    ASSERT_TRUE(renderer);
    CMaterialPtr material = CMaterial::allocate(renderer, "layers");
    const u16 layers = material->getParameterID("layers");
    ASSERT_NE(0xFFFF, layers);
    ITexturePtr textures[2] = {makeTexture(driver, "zero", 2, 2), makeTexture(driver, "one", 2, 2)};
    EXPECT_TRUE(material->setParameter(layers, 0, textures[0]));
    EXPECT_TRUE(material->setParameter(layers, 1, textures[1]));
    // Element 2 is left empty: it samples the "not found" texture.

    driver.setMaterial(material);
    driver.commitPass(0, nullptr, nullptr);
    // Zero is also the value a sampler starts with in GL, so for this element it is the texture
    // found on unit 0 that shows the binding took place.
    EXPECT_EQ((std::vector<s32>{0}), readInts(*program, "layers[0]", 1));
    EXPECT_EQ((std::vector<s32>{1}), readInts(*program, "layers[1]", 1));
    EXPECT_EQ((std::vector<s32>{2}), readInts(*program, "layers[2]", 1));
    EXPECT_EQ(textures[0].get(), driver.getUnitTexture(ETT_2D, 0));
    EXPECT_EQ(textures[1].get(), driver.getUnitTexture(ETT_2D, 1));
    // The empty element must have this texture on its unit, not whatever an earlier binding left
    // there.
    const ITexturePtr notFound = driver.getTextureManager()->getDefaultTexture(0, ETT_2D);
    EXPECT_EQ(notFound.get(), driver.getUnitTexture(ETT_2D, 2));
  });
}

// The light is looked up at every commit: the same material, set only once, first shows the
// default light and then the dynamic light added between the two commits.
TEST(GLParameterCommitGui, DynamicLightsFeedLightUniformsAndTheDefaultStandsInForNone) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = registeredProgram(driver, "lit",
                                     "attribute vec4 Position;\nuniform mat4 WorldViewProjectionMatrix;\n"
                                     "uniform vec4 light_position;\n"
                                     "void main() { gl_Position = WorldViewProjectionMatrix * Position + "
                                     "light_position; }\n",
                                     WHITE_FRAGMENT);
    CMaterialRendererPtr renderer = defineCommitRenderer(driver, "lit", {program}, {SRenderState()});
    ASSERT_TRUE(renderer);
    CMaterialPtr material = CMaterial::allocate(renderer, "lit");
    driver.setMaterial(material);

    driver.commitPass(0, nullptr, nullptr);
    const SLightPtr& fallback = driver.getDefaultLight();
    ASSERT_TRUE(fallback);
    // The expected position is asked of the default light, so the test does not depend on where
    // that light stands. The w of 1 does expect it to be a light with a position, not a
    // directional one.
    const core::vector3df fallbackPosition = fallback->getPosition();
    expectFloats({fallbackPosition.X, fallbackPosition.Y, fallbackPosition.Z, 1.0f},
                 readFloats(*program, "light_position", 4), "no light bound: the default light");

    SLightPtr light(new SLight());
    light->Type = 0;
    light->Transformation.getWritable()->setTranslation(core::vector3df(1.0f, 2.0f, 3.0f));
    driver.addDynamicLight(light);
    driver.commitPass(0, nullptr, nullptr);
    expectFloats({1.0f, 2.0f, 3.0f, 1.0f}, readFloats(*program, "light_position", 4),
                 "the first dynamic light");
  });
}

// The quantization of the texture coordinates is folded into the matrix. With scale (2, 4) and
// offset (0.5, 0.25), a stored coordinate (1, 1) becomes (2 x 1 + 0.5, 4 x 1 + 0.25) = (2.5,
// 4.25).
TEST(GLParameterCommitGui, ATextureMatrixTakesTheStreamsScaleAndOffset) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program =
        registeredProgram(driver, "uv",
                          "attribute vec4 Position;\nattribute vec2 TexCoord0;\n"
                          "uniform mat4 WorldViewProjectionMatrix;\nuniform mat3 TexCoord0_transform;\n"
                          "varying vec3 uv;\n"
                          "void main() { uv = TexCoord0_transform * vec3(TexCoord0, 1.0);\n"
                          "  gl_Position = WorldViewProjectionMatrix * Position; }\n",
                          "varying vec3 uv;\nvoid main() { gl_FragColor = vec4(uv, 1.0); }\n");
    CMaterialRendererPtr renderer = defineCommitRenderer(driver, "uv", {program}, {SRenderState()});
    ASSERT_TRUE(renderer);
    CMaterialPtr material = CMaterial::allocate(renderer, "uv");
    CVertexStreamsPtr streams = CVertexStreams::createFromTexCoordCount(1, 0);
    streams->setTexCoordQuantization(0, core::vector3df(2.0f, 4.0f, 1.0f),
                                     core::vector3df(0.5f, 0.25f, 0.0f));
    driver.setMaterial(material);
    // The streams are passed without an attribute table; the correction of the texture matrix has
    // to work from the streams alone.
    driver.commitPass(0, streams.get(), nullptr);
    // The identity with row 2 = row 0 x 0.5 + row 1 x 0.25 + row 2, then
    // rows 0 and 1 scaled by 2 and 4, in their first two components.
    expectFloats({2.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.5f, 0.25f, 1.0f},
                 readFloats(*program, "TexCoord0_transform", 9), "corrected texture matrix");

    // The second commit gets the plain identity, so the correction must be made on a copy and not
    // on the matrix the material holds. Otherwise it would add up from draw to draw.
    driver.commitPass(0, nullptr, nullptr);
    expectFloats({1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f},
                 readFloats(*program, "TexCoord0_transform", 9), "without streams: as stored");
  });
}

// The passes differ in both program and blending, so each switch can be told from the program that
// is current and from the driver's shadow render state.
TEST(GLParameterCommitGui, LaterPassesBringTheirProgramAndState) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto red = registeredProgram(driver, "red", POSITION_VERTEX,
                                 "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    auto green = registeredProgram(driver, "green", POSITION_VERTEX,
                                   "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    SRenderState blended;
    blended.BlendEnable = 1;
    CMaterialRendererPtr renderer =
        defineCommitRenderer(driver, "two passes", {red, green}, {SRenderState(), blended});
    ASSERT_TRUE(renderer);
    CMaterialPtr material = CMaterial::allocate(renderer, "two passes");
    driver.setMaterial(material);
    EXPECT_EQ(red.get(), driver.getCurrentProgram());

    // The material is not set again: commitPass itself has to bring in the program and the state
    // of the pass it is given.
    driver.commitPass(1, nullptr, nullptr);
    EXPECT_EQ(green.get(), driver.getCurrentProgram());
    EXPECT_EQ(1, driver.getShadowRenderState().BlendEnable);

    // The same material drawn again without being set: its first pass
    // comes back with its state.
    driver.commitPass(0, nullptr, nullptr);
    EXPECT_EQ(red.get(), driver.getCurrentProgram());
    EXPECT_EQ(0, driver.getShadowRenderState().BlendEnable);
  });
}

// Setting a material makes the driver hold a reference to the program, and setting none must give
// it back. The second half counts variant lookups, which happen only while the selector is not 0.
TEST(GLParameterCommitGui, TheVariantSelectorLooksUpAVariantAndNoProgramOutlivesItsMaterial) {
  runWithoutAsserts([](COpenGLDriver& driver, LogCapture&, CGLWindowWorld&) {
    auto program = registeredProgram(driver, "plain", POSITION_VERTEX, WHITE_FRAGMENT);
    CMaterialRendererPtr renderer = defineCommitRenderer(driver, "plain", {program}, {SRenderState()});
    ASSERT_TRUE(renderer);
    CMaterialPtr material = CMaterial::allocate(renderer, "plain");
    driver.setMaterial(material);
    EXPECT_EQ(program.get(), driver.getCurrentProgram());
    // Counted while the material is set, so it includes the driver's own reference. Renderer and
    // material stay alive throughout, which leaves the driver's reference as the one that can go:
    // exactly one less below.
    const s32 held = program->getReferenceCount();
    driver.setMaterial(nullptr);
    EXPECT_EQ(nullptr, driver.getCurrentProgram());
    EXPECT_EQ(held - 1, program->getReferenceCount()) << "the driver lets go of its program";
    // Still zero after a material was set and cleared with selector 0, so the single lookup
    // counted at the end belongs to the setMaterial made under selector 5.
    EXPECT_EQ(0u, driver.getVariantLookupCount());

    debugger::setShaderVariantSelector(5);
    driver.setMaterial(material);
    // The selector is a global setting, not a part of the driver, so it is put back at once,
    // before the expectation; left at 5, it would affect any material set later in this process.
    debugger::setShaderVariantSelector(0);
    EXPECT_EQ(1u, driver.getVariantLookupCount());
  });
}

}  // namespace
}  // namespace orvane::video::test
