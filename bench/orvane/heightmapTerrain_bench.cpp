// The heightmap terrain on a 513 x 513 PNG heightmap (patch side 17):
// loading it (decode and grid work) against a plain libpng decode of the same
// file; one registration with a moved camera (levels and the index pass for
// all 1,024 patches) against a memcpy of the index bytes it writes; and, on
// the OpenGL driver (needs an X display), drawing it against a bare
// glDrawElements of the same client-memory buffers. 320 x 240.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "glBenchDraw.h"
#include "heightmapFileSupport.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CHeightmapTerrainSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"
#include "buildPaths.h"

namespace {

using namespace orvane;
using orvane::core::vector3df;

// A null-driver world serves the load, registration and memcpy timings, and an OpenGL one serves
// the two drawing timings; each is built on first use and kept. Both get their node from
// loadTerrain, which reads the PNG that heightmapPath writes. The index pass runs inside
// onRegisterSceneNode, so the index count and the index buffer are read after that call, and the
// call itself comes after the camera's matrices are up to date. Camera position and written
// indices carry over from one benchmark to the next.
constexpr u32 SIZE = 513;

// A rolling landscape, written once.
const std::string& heightmapPath() {
  // The initialiser of a function-local static runs once, so calls after the first return the
  // stored path and encode nothing.
  static const std::string path = [] {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "lanthorn-terrain-bench-513.png";
    test::SHeightmapPicture picture(SIZE, SIZE);
    for (u32 y = 0; y < SIZE; ++y)
      for (u32 x = 0; x < SIZE; ++x) {
        // The waves stay within 60 of 128 and the remainder adds 0 to 8, so v lies between 68 and
        // 196 and the cast to u8 does not wrap. At (0, 0) the pixel is 128, 104, 127.
        const u8 v = u8(128 + 60 * std::sin(x * 0.05) * std::cos(y * 0.07) + (x * 7 + y * 13) % 9);
        picture.set(x, y, v, u8(v / 2 + 40), u8(255 - v));
      }
    test::writeHeightmapPNG(file, picture);
    return file.string();
  }();
  return path;
}

// Members are built in the order they are declared, so Driver has to stand above Manager, whose
// constructor takes its pointer.
struct SNullWorld {
  video::CNullDriverPtr Driver = new video::CNullDriver(nullptr);
  scene::CSceneManagerPtr Manager = new scene::CSceneManager(nullptr, Driver.get());
  io::IFileSystemPtr FileSystem = new io::CTbxFileSystem();
};

// Allocated once and not deleted, so the manager stays valid for the terrain that
// registrationScene keeps until the process ends.
SNullWorld& nullWorld() {
  static SNullWorld* world = new SNullWorld;
  return *world;
}

// Returns null if the file does not open or the heightmap is refused, so callers test the result.
// The node joins the manager's root before it is built; a caller that is done with it calls
// remove().
scene::CHeightmapTerrainSceneNodePtr loadTerrain(scene::CSceneManager& manager, io::IFileSystem& fileSystem,
                                                 u32 mask) {
  // Neighbouring patches share their edge points: (513 - 1) / (17 - 1) = 32 patches a side, 32 x
  // 32 = 1,024 in all.
  scene::CHeightmapTerrainSceneNodePtr node(new scene::CHeightmapTerrainSceneNode(&fileSystem, -1, mask, 17, 17));
  manager.getRootSceneNode()->addChild(node.get());
  io::IReadFilePtr file = fileSystem.createAndOpenFile(heightmapPath().c_str());
  if (!file || !node->buildFromHeightmap(file.get(), video::SColor(255, 255, 255, 255), 0)) return nullptr;
  return node;
}

void BM_TerrainLoad513Png(benchmark::State& state) {
  SNullWorld& world = nullWorld();
  for (auto _ : state) {
    scene::CHeightmapTerrainSceneNodePtr node = loadTerrain(*world.Manager, *world.FileSystem, 0x4);
    if (!node) return state.SkipWithError("the heightmap did not load");
    // Without this the shared root would gather one more terrain per iteration. The removal is
    // part of the measured time.
    node->remove();
  }
}
BENCHMARK(BM_TerrainLoad513Png)->Unit(benchmark::kMillisecond);

void BM_TerrainPlainLibpngDecode513(benchmark::State& state) {
  // Three bytes a pixel, 513 x 513 x 3 = 789,507 bytes. The rows point into this one block, which
  // fits because the picture is RGB with 8 bits a channel and no libpng transformation is asked
  // for.
  std::vector<u8> pixels(SIZE * SIZE * 3);
  std::vector<png_bytep> rows(SIZE);
  for (u32 y = 0; y < SIZE; ++y) rows[y] = &pixels[y * SIZE * 3];
  for (auto _ : state) {
    FILE* file = std::fopen(heightmapPath().c_str(), "rb");
    // A libpng read struct serves one decode, so a new pair is made and destroyed in each
    // iteration.
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    png_init_io(read, file);
    png_read_info(read, info);
    png_read_image(read, rows.data());
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_TerrainPlainLibpngDecode513)->Unit(benchmark::kMillisecond);

// Counts registrations instead of filing them.
class CCountingRegisterer : public scene::INodeRegisterer {
 public:
  // Keeps neither the node nor its material, so no list grows over the iterations and the time is
  // that of the terrain's own work.
  bool registerNode(scene::ISceneNode*, void*, video::CMaterialPtr&, u32, u32, const vector3df*, s32) override {
    ++Count;
    return true;
  }
  u64 Count = 0;
};

// The manager is given a plain pointer to Registerer, so this struct has to live as long as the
// manager may register nodes.
struct SRegistrationScene {
  scene::CHeightmapTerrainSceneNodePtr Node;
  scene::CCameraSceneNodePtr Camera;
  CCountingRegisterer Registerer;
};

// Node is null after a failed load, which both users check. The camera is not added to the scene
// graph, so they update its transformation and frustum by hand. The shared manager keeps this
// camera and registerer afterwards.
SRegistrationScene* registrationScene() {
  static SRegistrationScene* made = [] {
    SNullWorld& world = nullWorld();
    auto* scene = new SRegistrationScene;
    scene->Node = loadTerrain(*world.Manager, *world.FileSystem, 0x4);
    scene->Camera = new scene::CCameraSceneNode(-1, vector3df(256, 120, 256), vector3df(300, 0, 300));
    scene->Camera->setFarValue(3000.0f);
    world.Manager->setActiveCamera(scene->Camera);
    world.Manager->setNodeRegisterer(&scene->Registerer);
    return scene;
  }();
  return made;
}

// The camera steps 20 units each time, so every registration computes the
// levels again before the index pass.
void BM_TerrainRegistration513(benchmark::State& state) {
  SRegistrationScene* scene = registrationScene();
  if (!scene->Node) return state.SkipWithError("the heightmap did not load");
  f32 x = 256;
  for (auto _ : state) {
    // From 256 the positions run 276, 296, 316, then back to 256, and repeat.
    x = x > 300 ? 256 : x + 20;
    // Each step feeds the next: the position gives the absolute transformation, that gives the
    // view and frustum, and the registration picks levels and patches from them.
    scene->Camera->setPosition(vector3df(x, 120, 256));
    scene->Camera->updateAbsoluteTransformation();
    scene->Camera->updateViewAndFrustum();
    scene->Node->onRegisterSceneNode(nullptr);
  }
  // The count of the last registration, so it depends on which of the four positions the loop
  // ended.
  state.counters["indices"] = scene->Node->getWrittenIndexCount();
}
BENCHMARK(BM_TerrainRegistration513)->Unit(benchmark::kMicrosecond);

void BM_TerrainIndexBytesMemcpy513(benchmark::State& state) {
  SRegistrationScene* scene = registrationScene();
  if (!scene->Node) return state.SkipWithError("the heightmap did not load");
  // An earlier benchmark may have left the shared camera elsewhere; this takes the byte count from
  // a known view.
  scene->Camera->setPosition(vector3df(256, 120, 256));
  scene->Camera->updateAbsoluteTransformation();
  scene->Camera->updateViewAndFrustum();
  scene->Node->onRegisterSceneNode(nullptr);
  // Four bytes per index, the width of a 32-bit index.
  const u32 bytes = scene->Node->getWrittenIndexCount() * 4;
  // Both vectors are filled here, so the first touch of their pages is not timed.
  std::vector<u8> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  state.counters["indices"] = scene->Node->getWrittenIndexCount();
}
BENCHMARK(BM_TerrainIndexBytesMemcpy513)->Unit(benchmark::kMicrosecond);

// ---- drawing on the OpenGL driver ----

struct SGLTerrain {
  scene::CSceneManagerPtr Manager;
  scene::CHeightmapTerrainSceneNodePtr Node;
  video::IShaderPtr Program;
};

// The set-up is tried once and its outcome kept, a failed one too, so after a failure each later
// call also skips its benchmark and returns null.
SGLTerrain* glTerrainOrSkip(benchmark::State& state) {
  video::test::CGLWindowWorld* world = video::test::benchWindow();
  static SGLTerrain* made = [&]() -> SGLTerrain* {
    if (!world) return nullptr;
    video::COpenGLDriver& driver = *world->driver();
    auto* terrain = new SGLTerrain;
    terrain->Program = video::test::loadBuiltinProgram(driver, LANTHORN_SHADER_PAK, "Unlit Non Textured");
    if (!terrain->Program) return terrain;
    terrain->Manager = new scene::CSceneManager(nullptr, &driver);
    // Static because the terrain node is given a plain pointer to it and outlives this lambda.
    static io::IFileSystemPtr fileSystem = new io::CTbxFileSystem();
    terrain->Node = loadTerrain(*terrain->Manager, *fileSystem, 0x1);
    if (!terrain->Node) return terrain;
    // The same program is used by the bare draw, so both sides run the same shader.
    terrain->Node->getMesh()->setMaterial(0, video::test::makeProgramMaterial(driver, terrain->Program), nullptr);
    scene::CCameraSceneNodePtr camera(
        new scene::CCameraSceneNode(-1, vector3df(256, 300, -100), vector3df(256, 0, 256)));
    camera->setFarValue(3000.0f);
    terrain->Manager->getRootSceneNode()->addChild(camera.get());
    // No update call follows here; both drawing benchmarks call drawAll before they use this
    // camera's view.
    terrain->Manager->setActiveCamera(camera);
    return terrain;
  }();
  if (!made || !made->Node || !made->Program) {
    state.SkipWithError("needs an X display and the shader pak");
    return nullptr;
  }
  return made;
}

// Registration runs once before the loop, so each iteration draws the same indices and the index
// pass stays out of the time.
void BM_TerrainDrawn513(benchmark::State& state) {
  SGLTerrain* terrain = glTerrainOrSkip(state);
  if (!terrain) return;
  video::COpenGLDriver* driver = video::test::benchWindow()->driver();
  driver->setViewPort(core::rect<s32>(0, 0, 320, 240));
  // The camera's transformations on the driver, then the indices of its view.
  terrain->Manager->drawAll();
  terrain->Node->onRegisterSceneNode(nullptr);
  for (auto _ : state) {
    driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
    terrain->Node->render(scene::renderArgumentToContext(1));
    // Waits until the drawing is done; without it the loop would time little more than the
    // queueing of commands.
    glFinish();
  }
  state.counters["indices"] = terrain->Node->getWrittenIndexCount();
}
BENCHMARK(BM_TerrainDrawn513)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_TerrainBareGLDrawElements513(benchmark::State& state) {
  SGLTerrain* terrain = glTerrainOrSkip(state);
  if (!terrain) return;
  video::COpenGLDriver* driver = video::test::benchWindow()->driver();
  terrain->Manager->drawAll();
  terrain->Node->onRegisterSceneNode(nullptr);
  const core::matrix4 viewProjection = terrain->Manager->getActiveCamera()
                                           ->getViewFrustum()
                                           .m_matrices[scene::SViewFrustum::ETS_VIEW_PROJECTION];
  const scene::CMeshBuffer& buffer = *terrain->Node->getRenderBuffer();
  const video::SVertexStreamEntry& positions = buffer.getVertexStreams()->getPositionStream();
  const video::CPrimitiveStream& primitives = buffer.getPrimitiveStream();
  const GLint position = video::test::useProgramWithPositions(*driver, terrain->Program);
  const GLint matrix = video::test::matrixLocationOf(*driver, terrain->Program);
  // OpenGL reports a name the linked program does not use as -1. The cast of position to unsigned
  // below relies on this check.
  if (position < 0 || matrix < 0) return state.SkipWithError("the program reads no positions");
  const video::CGLSLShaderHandler& gl = driver->getShaderHandler();
  // With no buffer bound, OpenGL reads the pointers passed below as client memory addresses; with
  // one bound it would take them as byte offsets into that buffer.
  driver->getFunctions().pGlBindBuffer(GL_ARRAY_BUFFER, 0);
  driver->getFunctions().pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // The first position lies Offset bytes into the data and each next one Stride bytes further.
  // OpenGL keeps the address, so the vertex data must not move before the last draw.
  gl.pGlVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, positions.Stride,
                            static_cast<const u8*>(positions.Buffer->getData()) + positions.Offset);
  gl.pGlUniformMatrix4fv(matrix, 1, GL_FALSE, viewProjection.pointer());
  glViewport(0, 0, 320, 240);
  glEnable(GL_DEPTH_TEST);
  // The type has to match the width of the stored indices, or the draw would read them at the
  // wrong step.
  const GLenum type = primitives.getIndexType() == video::EIT_32BIT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, GLsizei(primitives.getIndexCount()), type, primitives.getIndexBuffer()->getData());
    glFinish();
  }
  state.counters["indices"] = primitives.getIndexCount();
  // The raw calls above changed bindings, viewport and depth test behind the driver's back, so
  // this comes after the last of them.
  driver->restoreShadowState();
}
BENCHMARK(BM_TerrainBareGLDrawElements513)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
