// An idle frame of the editor on the sample level against a bare draw of the
// same viewport, in one run. The editor is started in this process as the
// program starts (its application object, every manager, the main window and
// the level named on the command line), the first viewport's canvas holds
// the focus, and nothing changes between frames:
//   BM_BareDraw:   the render device's Draw of that canvas, then the swap;
//   BM_IdleFrame:  the editor's idle step (the render device's run, then the
//                  main window's frame step) with nothing changed: no
//                  viewport waits for a picture, so nothing is drawn;
//   BM_IdleFrameAgainstDraw/N: the bare draw and an idle step in which the
//                  focused viewport waits for a picture (as after input),
//                  alternated, with their ratio as a counter (steadier than
//                  two runs on a shared machine); N crates are added to the
//                  sample level first, in groups of 100, every one of them
//                  inside the first viewport's view (0: the sample level as
//                  it is). The counters draws_bare and draws_frame are the
//                  draw calls of each side's frame, in_view the added crates
//                  whose position projects inside the viewport;
//   BM_FrameAgainstBufferLoop/N: the editor's frame of that viewport against
//                  a bare OpenGL loop in the same context that clears, draws
//                  every crate's meshes from their buffer objects with one
//                  small program (a matrix and a draw per mesh buffer), and
//                  swaps;
//   BM_FrameAgainstMaterialLoop/N: the same frame against the same loop
//                  shaded with the crates' own material: the engine draws the
//                  first crate (the material's program, textures, uniforms
//                  and the mesh's buffer objects), then every other crate
//                  is one matrix and one draw call. The shading the material
//                  asks for is on both sides; what is left is the editor's
//                  and the driver's work per draw.
// The aims: a drawing idle frame at most 1.15 times the bare draw, and the
// editor's frame at most 1.3 times the bare buffer-object loop, at every
// size. It needs a display, for example:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/mainwindow_bench
// The bare loop calls OpenGL's entry points by name.
#define GL_GLEXT_PROTOTYPES 1

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "runHome.h"
#include "editorEvents.h"
#include "Application.h"
#include "Camera/EditorCamera.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "orvane/CTaskHandler.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/task/taskManager.h"
#include "buildPaths.h"
#include <GL/gl.h>
#include <GL/glext.h>

namespace fs = std::filesystem;

namespace {

CMainApp* sApp = nullptr;
MainWindow* sWindow = nullptr;
CLevelCanvas* sCanvas = nullptr;

// Runs the toolkit's events until the condition holds or ten seconds pass.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxTheApp->Yield(true);
  }
  return true;
}

// Work queued for the engine's workers or this thread, or a worker busy.
bool EngineLoading() {
  const tbx::TaskManager& background = orvane::getBackgroundTaskManager();
  return background.HasWork() || background.GetAwakeCount() > 0 || orvane::getRenderTaskManager().HasWork() ||
         orvane::getExtensionTaskManager().HasWork();
}

void BareDraw() {
  const wxColour background = CEditorProperties::GetSingleton()->GetEditorBGColor();
  const orvane::video::SColor clear(background.Alpha(), background.Red(), background.Green(), background.Blue());
  CMainOrvaneDevice::GetSingleton()->Draw(sCanvas, nullptr, nullptr, nullptr, clear);
  sCanvas->SwapBuffers();
}

void BM_BareDraw(benchmark::State& state) {
  for (auto _ : state) BareDraw();
}
BENCHMARK(BM_BareDraw)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  for (auto _ : state) sApp->Tick();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// Where the i-th of `count` crates stands: a grid across the first
// viewport's view, at a depth where the whole grid fits in the middle four
// fifths of the picture with the crates about their own size apart (closer,
// overlapping, when that depth would pass the far plane).
orvane::core::vector3df PlaceInView(int i, int count, float crateSize) {
  orvane::scene::CCameraSceneNode* camera = sCanvas->GetCamera();
  camera->updateViewAndFrustum();
  const orvane::core::vector3df eye = camera->getAbsolutePosition();
  orvane::core::vector3df forward = camera->getTarget() - eye;
  forward.normalize();
  orvane::core::vector3df right = forward.crossProduct(camera->getUpVector());
  right.normalize();
  orvane::core::vector3df up = right.crossProduct(forward);
  up.normalize();
  const float aspect = std::max(camera->getAspectRatio(), 0.1f);
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count * aspect))));
  const int rows = std::max(1, (count + columns - 1) / columns);
  const float halfHeight = 0.4f * std::tan(camera->getFOV() / 2);
  const float spacing = 2.0f * crateSize;
  float depth = std::max(rows * spacing / 2 / halfHeight, columns * spacing / 2 / (halfHeight * aspect));
  depth = std::clamp(depth, camera->getNearValue() + 4 * crateSize, 0.6f * camera->getFarValue());
  const float column = (i % columns + 0.5f) / columns - 0.5f;
  const float row = (i / columns + 0.5f) / rows - 0.5f;
  return eye + forward * depth + right * (2 * column * depth * halfHeight * aspect) +
         up * (2 * row * depth * halfHeight);
}

// Crates added to the level until it holds count more than the sample's
// own objects; each batch is spread over the whole view. A benchmark asking
// for fewer than one before it left takes the extra crates away, so that
// each row draws what its argument says whatever ran before it.
std::vector<CLevelObject*> sCrates;
void AddCrates(int count) {
  CLevelManager* level = CLevelManager::GetSingleton();
  while (static_cast<int>(sCrates.size()) > std::max(count, 0)) {
    level->DeleteObject(sCrates.back());
    sCrates.pop_back();
  }
  CGameObjectTemplate* crate = CGameObjectsManager::GetSingleton()->FindTemplate("Crate");
  CLevelObject* group = nullptr;
  const int first = static_cast<int>(sCrates.size());
  float crateSize = 100.0f;
  for (int added = first; added < count; ++added) {
    if (added % 100 == 0 || group == nullptr) group = level->CreateObject(level->GetRoot());
    CLevelObject* object = level->CreateObject(group, crate);
    sCrates.push_back(object);
    if (added == 0) {
      orvane::core::aabbox3df box;
      object->GetBoundingBox(box);
      if (box.getExtent().getLength() > 0) crateSize = box.getExtent().getLength();
    }
    const orvane::core::vector3df at = PlaceInView(added - first, count - first, crateSize);
    object->SetPropertyValue("Position", "Base", wxString::Format("%g, %g, %g", at.X, at.Y, at.Z), false);
  }
  // Settle: the new objects' first frames, and more until the engine's loads
  // (the crates' meshes) have reached the scene, so that both sides draw the
  // whole level: measured while the loads still came in, the bare draw
  // drew fewer crates than it did a moment later.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int i = 0; i < 5 || (EngineLoading() && std::chrono::steady_clock::now() < deadline); ++i) {
    wxTheApp->Yield(true);
    sCanvas->RequestDraw();
    sApp->Tick();
  }
}

// The added crates whose position shows inside the first viewport.
int CratesInView() {
  const wxSize client = sCanvas->GetClientSize();
  int inside = 0;
  for (const CLevelObject* crate : sCrates) {
    orvane::core::vector2df screen;
    if (ProjectToScreen(crate->GetPosition(), screen, sCanvas->GetCamera()) && screen.X >= 0 &&
        screen.Y >= 0 && screen.X < client.x && screen.Y < client.y)
      ++inside;
  }
  return inside;
}

// All draw calls of the driver's last frame.
double LastFrameDraws() {
  return CMainOrvaneDevice::GetSingleton()->GetVideoDriver()->getDrawCallCount(0xF);
}

// The floor and an idle step in which the focused viewport waits for a
// picture, alternated; the counters are the mean of each side (the floor's
// under its own name, the step's as frame_us) and their ratio.
void AlternateWithFrame(benchmark::State& state, void (*floorSide)(), const char* floorCounter) {
  using Clock = std::chrono::steady_clock;
  Clock::duration bare{}, frame{};
  for (auto _ : state) {
    const auto start = Clock::now();
    floorSide();
    const auto middle = Clock::now();
    sCanvas->RequestDraw();
    sApp->Tick();
    const auto end = Clock::now();
    bare += middle - start;
    frame += end - middle;
  }
  const auto micros = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters[floorCounter] = micros(bare);
  state.counters["frame_us"] = micros(frame);
  state.counters["ratio"] = bare.count() > 0 ? static_cast<double>(frame.count()) / bare.count() : 0.0;
}

void BM_IdleFrameAgainstDraw(benchmark::State& state) {
  AddCrates(static_cast<int>(state.range(0)));
  AlternateWithFrame(state, &BareDraw, "bare_us");
  BareDraw();
  state.counters["draws_bare"] = LastFrameDraws();
  sCanvas->RequestDraw();
  sApp->Tick();
  state.counters["draws_frame"] = LastFrameDraws();
  state.counters["in_view"] = CratesInView();
}
BENCHMARK(BM_IdleFrameAgainstDraw)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- the bare buffer-object loop ----

// One draw of a crate's mesh buffer straight from its buffer objects.
struct SBareDraw {
  GLuint vertices = 0, indices = 0;
  GLint components = 3;
  GLenum componentType = GL_FLOAT;
  GLsizei stride = 0;
  uintptr_t offset = 0;
  GLenum mode = GL_TRIANGLES;
  GLsizei count = 0;
  GLenum indexType = GL_UNSIGNED_SHORT;
  uintptr_t indexOffset = 0;
  orvane::core::matrix4 world;
};
std::vector<SBareDraw> sBareDraws;
// The mesh node and buffer index each of sBareDraws was taken from.
struct SBareSource {
  orvane::scene::IMeshSceneNode* node = nullptr;
  orvane::u32 index = 0;
};
std::vector<SBareSource> sBareSources;
GLuint sBareProgram = 0;
GLint sBareMatrix = -1;

GLenum BareMode(orvane::u16 type) {
  static constexpr GLenum MODES[] = {GL_POINTS, GL_LINE_STRIP, GL_LINE_LOOP, GL_LINES,
                                     GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES};
  return type < 7 ? MODES[type] : GL_TRIANGLES;
}

// The loop's own static buffer object holding a mesh buffer's bytes, made
// once per engine buffer: the floor does not depend on how the editor keeps
// its meshes. Called inside a draw (the shared context is current).
std::map<const orvane::video::IBuffer*, GLuint> sBareBuffers;
GLuint BareBufferOf(const orvane::video::IBuffer& buffer, GLenum target) {
  GLuint& name = sBareBuffers[&buffer];
  if (name == 0) {
    GLint bound = 0;
    glGetIntegerv(target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, buffer.getSize(), buffer.getData(), GL_STATIC_DRAW);
    glBindBuffer(target, static_cast<GLuint>(bound));
  }
  return name;
}

void CollectBareDraws(orvane::scene::ISceneNode* node) {
  if (node == nullptr) return;
  if (auto* meshNode = dynamic_cast<orvane::scene::IMeshSceneNode*>(node); meshNode && meshNode->getMesh()) {
    orvane::scene::IMesh* mesh = meshNode->getMesh();
    for (orvane::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      const orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i);
      if (buffer == nullptr || !buffer->getVertexStreams() || buffer->getVertexStreams()->getStreamCount() == 0)
        continue;
      const orvane::video::SVertexStreamEntry& position = buffer->getVertexStreams()->getStream(0);
      const orvane::video::CPrimitiveStream& primitives = buffer->getPrimitiveStream();
      if (!position.Buffer || !primitives.getIndexBuffer() || !position.Buffer->getData() ||
          !primitives.getIndexBuffer()->getData())
        continue;
      static constexpr GLenum TYPES[] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
                                         GL_INT,  GL_UNSIGNED_INT,  GL_FLOAT};
      static constexpr GLenum INDEX_TYPES[] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT};
      SBareDraw draw;
      draw.vertices = BareBufferOf(*position.Buffer, GL_ARRAY_BUFFER);
      draw.indices = BareBufferOf(*primitives.getIndexBuffer(), GL_ELEMENT_ARRAY_BUFFER);
      draw.components = position.ArraySize;
      draw.componentType = TYPES[std::min<int>(position.ValueType, 6)];
      draw.stride = position.Stride;
      draw.offset = position.Offset;
      draw.mode = BareMode(primitives.getPrimitiveType());
      draw.count = static_cast<GLsizei>(primitives.getIndexCount());
      draw.indexType = INDEX_TYPES[std::min<int>(primitives.getIndexType(), 2)];
      draw.indexOffset = uintptr_t(primitives.getFirstIndex()) * orvane::video::getIndexTypeSize(primitives.getIndexType());
      draw.world = meshNode->getAbsoluteTransformation();
      sBareDraws.push_back(draw);
      sBareSources.push_back({meshNode, i});
    }
  }
  for (orvane::scene::ISceneNode& child : node->getChildren()) CollectBareDraws(&child);
}

bool MakeBareProgram() {
  const char* vertex =
      "#version 120\n"
      "uniform mat4 worldViewProjection;\n"
      "attribute vec3 position;\n"
      "void main() { gl_Position = worldViewProjection * vec4(position, 1.0); }\n";
  const char* fragment = "#version 120\nvoid main() { gl_FragColor = vec4(0.6, 0.5, 0.3, 1.0); }\n";
  GLuint stages[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
  const char* sources[2] = {vertex, fragment};
  sBareProgram = glCreateProgram();
  for (int i = 0; i < 2; ++i) {
    glShaderSource(stages[i], 1, &sources[i], nullptr);
    glCompileShader(stages[i]);
    glAttachShader(sBareProgram, stages[i]);
  }
  glBindAttribLocation(sBareProgram, 0, "position");
  glLinkProgram(sBareProgram);
  GLint linked = 0;
  glGetProgramiv(sBareProgram, GL_LINK_STATUS, &linked);
  sBareMatrix = glGetUniformLocation(sBareProgram, "worldViewProjection");
  return linked && sBareMatrix >= 0;
}

// What the bare loop changes of OpenGL's state, taken before and put back
// after: the engine's driver keeps its own record of what is bound, enabled
// and pointed at, and draws the editor's frames on the same context.
struct SBareLoopSavedState {
  static constexpr GLuint kLocations = 16;
  GLint program = 0, arrayBuffer = 0, elementBuffer = 0;
  GLboolean depthTest = GL_FALSE;
  GLint enabled[kLocations] = {};
  GLint buffer = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
  void* pointer = nullptr;

  SBareLoopSavedState() {
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    for (GLuint location = 0; location < kLocations; ++location)
      glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[location]);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
  }
  ~SBareLoopSavedState() {
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
    glVertexAttribPointer(0, size, static_cast<GLenum>(type), normalized ? GL_TRUE : GL_FALSE, stride, pointer);
    for (GLuint location = 0; location < kLocations; ++location)
      (enabled[location] ? glEnableVertexAttribArray : glDisableVertexAttribArray)(location);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    (depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
    glUseProgram(static_cast<GLuint>(program));
  }
};

// Runs inside the render device's Draw: the context is current and the
// canvas cleared; the buffers are bound only when they change, as a
// hand-written loop would.
void BareBufferLoop(wxGLCanvas*) {
  const SBareLoopSavedState saved;
  orvane::scene::CCameraSceneNode* camera = sCanvas->GetCamera();
  const orvane::core::matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
  glUseProgram(sBareProgram);
  glEnable(GL_DEPTH_TEST);
  glEnableVertexAttribArray(0);
  for (GLuint location = 1; location < SBareLoopSavedState::kLocations; ++location)
    glDisableVertexAttribArray(location);
  GLuint vertices = 0, indices = 0;
  for (const SBareDraw& draw : sBareDraws) {
    const orvane::core::matrix4 matrix = viewProjection * draw.world;
    glUniformMatrix4fv(sBareMatrix, 1, GL_FALSE, matrix.pointer());
    if (draw.vertices != vertices) {
      vertices = draw.vertices;
      glBindBuffer(GL_ARRAY_BUFFER, vertices);
      glVertexAttribPointer(0, draw.components, draw.componentType, GL_FALSE, draw.stride,
                            reinterpret_cast<const void*>(draw.offset));
    }
    if (draw.indices != indices) {
      indices = draw.indices;
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    }
    glDrawElements(draw.mode, draw.count, draw.indexType, reinterpret_cast<const void*>(draw.indexOffset));
  }
}

// Nothing of the scene: the loop alone draws. Let go before the engine
// stops, which checks that nothing holds its shared strings any more.
orvane::scene::CSceneManagerPtr sEmptyScene;

void BareLoopFrame() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (!sEmptyScene) sEmptyScene = new orvane::scene::CSceneManager(nullptr, device->GetVideoDriver());
  const wxColour background = CEditorProperties::GetSingleton()->GetEditorBGColor();
  const orvane::video::SColor clear(background.Alpha(), background.Red(), background.Green(), background.Blue());
  device->Draw(sCanvas, sEmptyScene.get(), &BareBufferLoop, nullptr, clear);
  sCanvas->SwapBuffers();
}

// The frame against a loop over sBareDraws, with both sides' draw counts.
void AlternateWithLoop(benchmark::State& state, void (*loopFrame)()) {
  AlternateWithFrame(state, loopFrame, "loop_us");
  state.counters["loop_draws"] = static_cast<double>(sBareDraws.size());
  sCanvas->RequestDraw();
  sApp->Tick();
  state.counters["draws_frame"] = LastFrameDraws();
}

void BM_FrameAgainstBufferLoop(benchmark::State& state) {
  AddCrates(static_cast<int>(state.range(0)));
  // The program and the buffer objects are made on the shared context,
  // inside a draw.
  sBareDraws.clear();
  sBareSources.clear();
  CMainOrvaneDevice::GetSingleton()->Draw(
      sCanvas, nullptr,
      [](wxGLCanvas*) {
        if (sBareProgram == 0) MakeBareProgram();
        for (CLevelObject* crate : sCrates) CollectBareDraws(crate->GetSceneNode());
      },
      nullptr, orvane::video::SColor(255, 0, 0, 0));
  if (sBareProgram == 0 || sBareMatrix < 0) {
    state.SkipWithError("the bare loop's program did not link");
    return;
  }
  AlternateWithLoop(state, &BareLoopFrame);
}
BENCHMARK(BM_FrameAgainstBufferLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- the same loop shaded with the crates' own material ----

// The first crate is drawn by the engine's driver, which makes the crate
// material's program current, binds its textures and the mesh's buffer
// objects, and sets its uniforms, render state and attribute pointers; every
// other crate then gets only its own world-view-projection matrix and its
// draw call. The loop runs only when every draw shares the first one's
// material and buffers, and the first one's vertices and indices come from
// buffer objects (see MaterialLoopFault).
GLuint sMaterialProgram = 0;
GLint sMaterialMatrix = -1;
bool sMaterialLoopReady = false;

void MaterialBufferLoop(wxGLCanvas*) {
  if (!sMaterialLoopReady || sBareDraws.empty()) return;
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  const SBareSource& first = sBareSources.front();
  orvane::scene::IMesh* mesh = first.node->getMesh();
  // The viewport's camera, as its own registration would hand it over.
  orvane::scene::CCameraSceneNode* camera = sCanvas->GetCamera();
  driver->setTransform(orvane::video::ETS_PROJECTION, camera->getProjectionMatrix());
  driver->setTransform(orvane::video::ETS_VIEW, camera->getViewMatrix());
  mesh->applyTransformation(driver, first.node->getAbsoluteTransformation(),
                            first.node->getTransformedBoundingBox());
  driver->setMaterial(mesh->getMaterial(first.index), mesh->getMaterialVertexAttributeMap(first.index));
  driver->drawMeshBuffer(mesh->getMeshBuffer(first.index));
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  if (static_cast<GLuint>(program) != sMaterialProgram) {
    sMaterialProgram = static_cast<GLuint>(program);
    sMaterialMatrix = program != 0 ? glGetUniformLocation(sMaterialProgram, "WorldViewProjectionMatrix") : -1;
  }
  if (sMaterialMatrix < 0) return;
  // The driver keeps a record of the values it set: the first crate's matrix
  // is put back after the loop.
  GLfloat engineMatrix[16];
  glGetUniformfv(sMaterialProgram, sMaterialMatrix, engineMatrix);
  const orvane::core::matrix4 viewProjection = camera->getProjectionMatrix() * camera->getViewMatrix();
  for (size_t i = 1; i < sBareDraws.size(); ++i) {
    const SBareDraw& draw = sBareDraws[i];
    const orvane::core::matrix4 matrix = viewProjection * draw.world;
    glUniformMatrix4fv(sMaterialMatrix, 1, GL_FALSE, matrix.pointer());
    glDrawElements(draw.mode, draw.count, draw.indexType, reinterpret_cast<const void*>(draw.indexOffset));
  }
  glUniformMatrix4fv(sMaterialMatrix, 1, GL_FALSE, engineMatrix);
}

void MaterialLoopFrame() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (!sEmptyScene) sEmptyScene = new orvane::scene::CSceneManager(nullptr, device->GetVideoDriver());
  const wxColour background = CEditorProperties::GetSingleton()->GetEditorBGColor();
  const orvane::video::SColor clear(background.Alpha(), background.Red(), background.Green(),
                                    background.Blue());
  device->Draw(sCanvas, sEmptyScene.get(), &MaterialBufferLoop, nullptr, clear);
  sCanvas->SwapBuffers();
}

// Why the material loop would not draw what the editor draws, or null: every
// draw needs the first one's shaders, material parameters, attribute map,
// streams and index range, and after the engine's draw of the first one
// every enabled attribute and the indices must read buffer objects. Called
// inside a draw.
const char* MaterialLoopFault() {
  if (sBareDraws.empty()) return "no crate to draw";
  const SBareSource& first = sBareSources.front();
  orvane::scene::IMesh* firstMesh = first.node->getMesh();
  const orvane::scene::CMeshBuffer* firstBuffer = firstMesh->getMeshBuffer(first.index);
  const orvane::video::CMaterial* firstMaterial = firstMesh->getMaterial(first.index).get();
  const orvane::video::CVertexStreams* firstStreams = firstBuffer->getVertexStreams().get();
  if (firstMaterial == nullptr || firstStreams == nullptr)
    return "the first crate has no material or streams";
  for (size_t i = 0; i < sBareDraws.size(); ++i) {
    orvane::scene::IMesh* mesh = sBareSources[i].node->getMesh();
    const orvane::u32 index = sBareSources[i].index;
    const orvane::scene::CMeshBuffer* buffer = mesh->getMeshBuffer(index);
    const orvane::video::CMaterial* material = mesh->getMaterial(index).get();
    const orvane::video::CVertexStreams* streams = buffer->getVertexStreams().get();
    // Each crate holds a material and stream set of its own: the loop asks
    // for equal shaders, parameters and render state, and the same buffers.
    if (material == nullptr || material->getMaterialRenderer() != firstMaterial->getMaterialRenderer() ||
        material->getTechnique() != firstMaterial->getTechnique() ||
        material->getStateSignature(material->getTechnique()) !=
            firstMaterial->getStateSignature(firstMaterial->getTechnique()) ||
        mesh->getMaterialVertexAttributeMap(index) != firstMesh->getMaterialVertexAttributeMap(first.index))
      return "the crates' materials differ";
    bool sameStreams = streams != nullptr && streams->getStreamCount() == firstStreams->getStreamCount();
    for (orvane::u32 k = 0; sameStreams && k < streams->getStreamCount(); ++k) {
      const orvane::video::SVertexStreamEntry& a = streams->getStream(k);
      const orvane::video::SVertexStreamEntry& b = firstStreams->getStream(k);
      sameStreams = a.Buffer == b.Buffer && a.Offset == b.Offset && a.ValueType == b.ValueType &&
                    a.ArraySize == b.ArraySize && a.Stride == b.Stride && a.Divisor == b.Divisor &&
                    a.AttributeId == b.AttributeId;
    }
    if (!sameStreams ||
        buffer->getPrimitiveStream().getIndexBuffer() != firstBuffer->getPrimitiveStream().getIndexBuffer() ||
        sBareDraws[i].mode != sBareDraws[0].mode || sBareDraws[i].count != sBareDraws[0].count ||
        sBareDraws[i].indexType != sBareDraws[0].indexType ||
        sBareDraws[i].indexOffset != sBareDraws[0].indexOffset)
      return "the crates' draws differ in their buffers";
  }
  sMaterialLoopReady = false;
  orvane::video::IVideoDriver* driver = CMainOrvaneDevice::GetSingleton()->GetVideoDriver();
  firstMesh->applyTransformation(driver, first.node->getAbsoluteTransformation(),
                                 first.node->getTransformedBoundingBox());
  driver->setMaterial(firstMesh->getMaterial(first.index),
                      firstMesh->getMaterialVertexAttributeMap(first.index));
  driver->drawMeshBuffer(firstMesh->getMeshBuffer(first.index));
  GLint elements = 0;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
  if (elements == 0) return "the engine's indices are not in a buffer object";
  GLint attributes = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  for (GLint location = 0; location < attributes; ++location) {
    GLint enabled = 0, buffer = 0;
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    if (enabled && buffer == 0) return "an attribute of the engine's draw reads client memory";
  }
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  if (program == 0 || glGetUniformLocation(static_cast<GLuint>(program), "WorldViewProjectionMatrix") < 0)
    return "the material's program has no world-view-projection matrix";
  sMaterialLoopReady = true;
  return nullptr;
}

void BM_FrameAgainstMaterialLoop(benchmark::State& state) {
  AddCrates(static_cast<int>(state.range(0)));
  sBareDraws.clear();
  sBareSources.clear();
  static const char* sFault;
  sFault = "the set-up draw did not run";
  CMainOrvaneDevice::GetSingleton()->Draw(
      sCanvas, nullptr,
      [](wxGLCanvas*) {
        for (CLevelObject* crate : sCrates) CollectBareDraws(crate->GetSceneNode());
        sFault = MaterialLoopFault();
      },
      nullptr, orvane::video::SColor(255, 0, 0, 0));
  if (sFault != nullptr) {
    state.SkipWithError(sFault);
    return;
  }
  AlternateWithLoop(state, &MaterialLoopFrame);
}
BENCHMARK(BM_FrameAgainstMaterialLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // A home of the run's own, removed at the end: the editor started here
  // keeps its data folder and caches under HOME.
  const lanthorn::support::ScopedRunHome runHome("lanthorn-bench");
  benchmark::Initialize(&argc, argv);
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("mainwindow_bench needs a display (run it under xvfb-run)\n", stderr);
    return 1;
  }
  // The sample solution is copied: opening a level writes its state file.
  const fs::path work = fs::temp_directory_path() / "lanthorn-idle-frame-bench";
  fs::remove_all(work);
  fs::create_directories(work / "config");
  fs::copy(LANTHORN_SAMPLES_DIR, work / "samples", fs::copy_options::recursive);
  // No engine path is registered: the program's folder holds the shaders.
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  // The editor reads its settings from the program's folder, as it does when
  // started.
  fs::current_path(LANTHORN_PROGRAM_DIR);
  const std::string level = (work / "samples" / "levels" / "harbour_day.lv").string();
  if (!lanthorn::bench::StartEditor({"lanthorn", "-l", level})) {
    std::fputs("the editor did not start\n", stderr);
    return 1;
  }
  sApp = static_cast<CMainApp*>(wxTheApp);
  sWindow = sApp->GetMainWindow();
  CLevelWindow* viewport = sWindow ? sWindow->GetLevelWindow(0) : nullptr;
  sCanvas = viewport ? viewport->GetCanvas() : nullptr;
  if (sCanvas == nullptr || !viewport->IsCanvasInitialized() || CLevelManager::GetSingleton()->GetLevelFullPath().empty()) {
    std::fputs("no level on an initialised first viewport\n", stderr);
    return 1;
  }
  // The first viewport takes the keyboard focus, as after a click in it.
  sWindow->Raise();
  sCanvas->SetFocus();
  const auto canvasFocused = [] { return wxWindow::FindFocus() == sCanvas; };
  if (!PumpUntil(canvasFocused)) {
    std::fputs("the canvas did not get the toolkit's focus\n", stderr);
    return 1;
  }
  // Settle: the first frames load what the level's meshes name.
  for (int i = 0; i < 50; ++i) {
    wxTheApp->Yield(true);
    sApp->Tick();
  }
  if (!canvasFocused()) {
    std::fputs("the canvas lost the toolkit's focus\n", stderr);
    return 1;
  }
  std::fprintf(stderr, "canvas %dx%d, %d objects\n", sCanvas->GetClientSize().x, sCanvas->GetClientSize().y,
               static_cast<int>(CLevelManager::GetSingleton()->GetObjects().size()));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sEmptyScene = nullptr;
  sBareDraws.clear();
  sBareSources.clear();

  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
