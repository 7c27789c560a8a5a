// Shared by the asset-database tests: a temporary folder, the engine file
// system with the resource-file and animation-streaming managers over it, a
// log recorder, the registry pointed at a private configuration folder, and
// a recorder of the framework's assertion prompts.
#pragma once

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/video/CNullDriver.h"
#include "platform/dialogs.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/fs.h"
#include "testSupport.h"

namespace orvane::test {

namespace bdae = lanthorn::test::bdae;

// Counts the framework's assertion prompts and keeps their texts; every
// prompt is answered "continue". Assertion sites keep their own "ignore"
// flags, so a site is counted again only while nobody ignored it.
class AssertRecorder {
 public:
  AssertRecorder()
      : mBehaviour(tbx::GetAssertBehaviour()), mInteractive(platform::dialogs::IsInteractive()) {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_LOG);
    platform::dialogs::SetPresenter(&AssertRecorder::present, this);
    platform::dialogs::SetInteractive(true);
  }
  ~AssertRecorder() {
    platform::dialogs::SetInteractive(mInteractive);
    platform::dialogs::SetPresenter(nullptr, nullptr);
    tbx::SetAssertBehaviour(mBehaviour);
  }
  AssertRecorder(const AssertRecorder&) = delete;
  AssertRecorder& operator=(const AssertRecorder&) = delete;

  std::vector<std::string> texts() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mTexts;
  }
  // Prompts whose text contains `part`.
  int count(const std::string& part) const {
    int n = 0;
    for (const std::string& text : texts()) n += text.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  static platform::dialogs::Answer present(const platform::dialogs::MessageBoxRequest& request, void* user) {
    auto* self = static_cast<AssertRecorder*>(user);
    std::lock_guard<std::mutex> lock(self->mMutex);
    self->mTexts.push_back(request.text);
    return platform::dialogs::Answer::Cancel;  // continue
  }

  int mBehaviour;
  bool mInteractive;
  // Prompts reach a presenter only where a display is named.
  lanthorn::test::ScopedEnv mDisplay{"DISPLAY", ":recorded-asserts"};
  mutable std::mutex mMutex;
  std::vector<std::string> mTexts;
};

class ColladaTest : public testing::Test {
 protected:
  void SetUp() override {
    mRoot = mDir.path().string();
    mFileSystem = new io::CTbxFileSystem();
    mManager = new collada::CResFileManager(mFileSystem);
    mStreaming = new collada::CColladaAnimationStreamingManager;
    scene::CNodeBindingsManager::clearBindings();
  }
  void TearDown() override {
    // What holds an animation block gives it back before the streaming
    // manager ends: a block still held then is never freed.
    if (mStreaming) {
      EXPECT_EQ(mStreaming->getBlockCount(), 0u) << "animation blocks held past the test";
    }
    mManager = nullptr;
    mStreaming = nullptr;
  }

  std::string Path(const std::string& name) const { return mRoot + "/" + name; }
  // Writes the bytes under the folder; the file's absolute path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    EXPECT_TRUE(bdae::WriteFile(path, bytes)) << path;
    return path;
  }

  tbx::Fs mFs;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-collada"};
  std::string mRoot;
  lanthorn::test::ScopedEnv mConfig{"XDG_CONFIG_HOME", mDir.path().c_str()};
  LogCapture mLog;
  boost::intrusive_ptr<io::CTbxFileSystem> mFileSystem;
  boost::intrusive_ptr<collada::CResFileManager> mManager;
  boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> mStreaming;
};

// With a null driver that has the pink fallback shader, on which documents'
// materials can be built.
class ColladaDriverTest : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new video::CNullDriver(nullptr);
    video::test::addFallbackShader(mDriver.get());
  }
  void TearDown() override {
    mDriver = nullptr;
    ColladaTest::TearDown();
  }

 public:
  video::CNullDriverPtr mDriver;
};

// Reads a field of an image or chunk in place.
inline u32 At32(const void* base, u32 offset) { return res::read32(static_cast<const u8*>(base) + offset); }

}  // namespace orvane::test

namespace orvane::test {

// A document with one of each kind of on-demand data: a geometry whose mesh
// has vertex data and two index blocks, a skin controller with its two data
// blocks, a morph controller, animation channels and two clips whose data
// are dynamic chunks.
struct SChunkDocument {
  std::string bytes;
  bdae::Written written;
  int vertexChunk, indexChunks[2], meshChunk, skinBlocks[2], skinChunk, morphChunk, clipChunks[2];
};

inline SChunkDocument ChunkDocument(bool zlib) {
  namespace format = bdae::format;
  SChunkDocument out;
  bdae::DocumentWriter doc;
  out.vertexChunk = doc.rawChunk(std::string(96, 'v'), zlib);
  out.indexChunks[0] = doc.rawChunk(std::string(12, 'i'), false);
  out.indexChunks[1] = doc.rawChunk(std::string(24, 'j'), zlib);
  out.meshChunk = doc.meshChunk(out.vertexChunk, {out.indexChunks[0], out.indexChunks[1]}, zlib);
  out.skinBlocks[0] = doc.rawChunk(std::string(40, 's'), zlib);
  out.skinBlocks[1] = doc.rawChunk(std::string(8, 't'), false);
  out.skinChunk = doc.skinChunk(out.skinBlocks[0], out.skinBlocks[1], "#geometry-a", zlib);
  out.morphChunk = doc.morphChunk("#geometry-a", zlib);
  out.clipChunks[0] = doc.rawChunk(std::string(20, 'a'), zlib);
  out.clipChunks[1] = doc.rawChunk(std::string(28, 'b'), false);

  const bdae::Place geometry = doc.library(format::kRootGeometries, 1, format::kGeometrySize);
  doc.geometry(geometry, "geometry-a", "Geometry A", out.meshChunk);
  const bdae::Place controllers = doc.library(format::kRootControllers, 2, format::kControllerSize);
  doc.controller(controllers, 0, "skin-a", "Skin A", out.skinChunk);
  doc.controller(controllers.at(format::kControllerSize), 1, "morph-a", "Morph A", out.morphChunk);
  doc.channels({"channel-a"});
  doc.clipTable({0, 10}, {out.clipChunks[0], out.clipChunks[1]});
  doc.animationFlags(2);  // animation data in dynamic chunks
  out.bytes = doc.finish(&out.written);
  return out;
}

// The on-demand records of a loaded SChunkDocument.
struct SChunkRecords {
  u8* mesh;
  u8* skin;
  u8* morph;
  u8* clips[2];
};

inline SChunkRecords RecordsOf(const collada::CResFilePtr& file) {
  using namespace collada;
  const res::view view = file->getView();
  const auto* root = reinterpret_cast<const u8*>(file->getRoot());
  // The record named by the field at `offset` in an array's element; null
  // where the document has no such element.
  const auto record = [&view](const u8* element, u32 offset) {
    return element ? const_cast<u8*>(view.reference(element + offset, res::ondemand::kRecordSize)) : nullptr;
  };
  SChunkRecords out{};
  const res::array geometries = view.arrayOf(root + SCollada::kGeometries, SGeometry::kSize);
  out.mesh = record(geometries.at(0, SGeometry::kSize), SGeometry::kMesh);
  const res::array controllers = view.arrayOf(root + SCollada::kControllers, SController::kSize);
  out.skin = record(controllers.at(0, SController::kSize), SController::kData);
  out.morph = record(controllers.at(1, SController::kSize), SController::kData);
  const res::array clips = view.arrayOf(view.reference(root + SLibraryAnimations::kClipTable, 8), SAnimationClip::kSize);
  for (u32 i = 0; i < 2; ++i) {
    const u8* clip = clips.at(i, SAnimationClip::kSize);
    out.clips[i] = clip ? const_cast<u8*>(clip) + SAnimationClip::kData : nullptr;
  }
  return out;
}

}  // namespace orvane::test

namespace orvane::test {

// The runs the stand-in converter appended to its log, each as the list of
// its arguments.
inline std::vector<std::vector<std::string>> ReadConverterRuns(const std::string& log) {
  std::vector<std::vector<std::string>> runs(1);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line == "--end--")
      runs.emplace_back();
    else
      runs.back().push_back(line);
  }
  runs.pop_back();
  return runs;
}

// Runs a test body in a process of its own (the framework's process-wide
// state, such as the converter path read once from the registry, stays
// there).
template <typename Body>
void RunIsolated(Body body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace orvane::test

namespace orvane::test {

// Records the events of the asset database's profiler category while alive;
// the category exists once the database code has loaded a file.
class ColladaProfileRecorder {
 public:
  ColladaProfileRecorder() : mCategory(tbx::debugger::Profiler::GetInstance().FindCategory("orvane/Collada")) {
    if (!mCategory) return;
    mCategory->SetEnabled(true);
    tbx::debugger::Profiler::GetInstance().SetCallbacks(
        [](const tbx::debugger::ProfilerEvent& event, int, void* user) {
          auto* self = static_cast<ColladaProfileRecorder*>(user);
          self->labels.push_back(event.label);
          self->details.push_back(event.description ? event.description : "");
        },
        nullptr, this);
  }
  ~ColladaProfileRecorder() {
    if (!mCategory) return;
    tbx::debugger::Profiler::GetInstance().SetCallbacks(nullptr, nullptr, nullptr);
    mCategory->SetEnabled(false);
  }
  ColladaProfileRecorder(const ColladaProfileRecorder&) = delete;
  ColladaProfileRecorder& operator=(const ColladaProfileRecorder&) = delete;

  bool active() const { return mCategory != nullptr; }
  void clear() {
    labels.clear();
    details.clear();
  }

  std::vector<std::string> labels, details;

 private:
  tbx::debugger::ProfilerCategory* mCategory;
};

}  // namespace orvane::test
