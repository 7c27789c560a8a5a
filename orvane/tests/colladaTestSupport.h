// Shared by the asset-database tests: a temporary folder, the engine file
// system with the resource-file and animation-streaming managers over it, a
// log recorder, the registry pointed at a private configuration folder, and
// a recorder of the framework's assertion prompts.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include "bdaeWriter.h"
#include "logCapture.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/SCollada.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "platform/dialogs.h"
#include "tbx/core/assert.h"
#include "tbx/io/fs.h"
#include "testSupport.h"

namespace orvane::test {

namespace bdae = lanthorn::test::bdae;

// Counts the framework's assertion prompts and keeps their texts; every
// prompt is answered "continue".
class AssertRecorder {
 public:
  AssertRecorder() : mBehaviour(tbx::GetAssertBehaviour()) {
    tbx::SetAssertBehaviour(tbx::ASSERT_BEHAVIOUR_NO_LOG);
    platform::dialogs::SetPresenter(&AssertRecorder::present, this);
  }
  ~AssertRecorder() {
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

// Reads a field of an image or chunk in place.
inline u32 At32(const void* base, u32 offset) { return res::read32(static_cast<const u8*>(base) + offset); }

}  // namespace orvane::test
