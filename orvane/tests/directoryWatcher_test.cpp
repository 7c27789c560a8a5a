// The directory watcher: changes reach listeners once, after their file has
// been quiet; file watches pick their file, also where several watch one
// folder; watches can be removed from inside a callback; recursive watches
// follow new sub-folders.
#include "orvane/io/DirectoryWatcher.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace stdfs = std::filesystem;
using lanthorn::test::WriteAll;

namespace {

// Short enough to keep the tests quick, long enough that back-to-back writes
// fall within it.
constexpr uint32_t kQuietMs = 60;

// One callback as the listener received it. The strings are copied, so a test can check them after
// the callback has returned.
struct Action {
  tbx::WatchId id;
  std::string directory;
  std::string name;
  // Kept as the plain number the callback passes, which is why the checks cast the WatchAction
  // constants before they compare.
  uint32_t action;
};

// Stores callbacks in order of arrival and then hands the id to an optional hook. The inherited
// constructors let a test give the watcher up front or leave the linking to the first add.
class RecordingListener : public tbx::WatchListener {
 public:
  using tbx::WatchListener::WatchListener;
  void handleFileAction(tbx::WatchId id, const std::string& directory, const std::string& fileName,
                        uint32_t action) override {
    actions.push_back({id, directory, fileName, action});
    // The hook runs last because it may delete this listener. The record has to be made before it,
    // and no member may be touched after it returns.
    if (onAction) onAction(id);
  }
  std::vector<Action> actions;
  std::function<void(tbx::WatchId)> onAction;
};

class DirectoryWatcherTest : public testing::Test {
 protected:
  // Updates until `done` holds or a deadline passes; answers `done`.
  bool UpdateUntil(const std::function<bool()>& done, int deadlineMs = 2000) {
    // The steady clock does not follow changes of the system time, so the wait cannot be stretched
    // or cut short by them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    // The condition is tested ahead of the deadline, so changes delivered by the last update still
    // count even if the time has run out meanwhile. A condition that holds at once answers true
    // without an update.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      mWatcher.update();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Keeps updating for a while, for checks that nothing more arrives.
  void UpdateFor(int ms) {
    // The condition never holds, so this runs up to its deadline, and the false it answers is
    // expected and dropped.
    UpdateUntil([] { return false; }, ms);
  }

  // The listener heard one change: "rock.png" of the root modified, through
  // the watch id.
  void ExpectOneModifiedRock(tbx::WatchId id) const {
    // A failed ASSERT leaves this helper, not the calling test, but it keeps the lines below from
    // indexing an empty list.
    ASSERT_EQ(mListener.actions.size(), 1u);
    EXPECT_EQ(mListener.actions[0].id, id);
    EXPECT_EQ(mListener.actions[0].directory, mRoot.string());
    EXPECT_EQ(mListener.actions[0].name, "rock.png");
    EXPECT_EQ(mListener.actions[0].action, static_cast<uint32_t>(tbx::WatchActionModified));
  }

  // The order of these members matters. mRoot reads mDir and mListener takes the address of
  // mWatcher, so each must come after the one it uses. Destruction runs backwards: the listener
  // goes first, then the watcher, and the folder last.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-watcher"};
  const stdfs::path mRoot = mDir.path();
  tbx::DirectoryWatcher mWatcher{kQuietMs};
  RecordingListener mListener{&mWatcher};
};

TEST_F(DirectoryWatcherTest, FileWrittenSeveralTimesGivesOneModifiedAfterTheQuietTime) {
  const stdfs::path texture = mRoot / "rock.png";
  // The file has to exist before the watch is added, since addFileWatch answers WatchInvalid for a
  // missing one.
  WriteAll(texture, "v1");
  const tbx::WatchId id = mWatcher.addFileWatch(texture.string(), &mListener);
  ASSERT_NE(id, tbx::WatchInvalid);
  mWatcher.update();  // starts listening

  // Taken before the first write. The quiet time runs from the last write, so the report must be
  // at least 60 ms away from this earlier point too.
  const auto written = std::chrono::steady_clock::now();
  for (const char* bytes : {"v2", "v3", "v4"}) WriteAll(texture, bytes);
  // Picks the writes up while the file is not yet quiet, so they have to be held back here and not
  // reported.
  mWatcher.update();
  EXPECT_TRUE(mListener.actions.empty()) << "reported before the file was quiet";

  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - written, std::chrono::milliseconds(kQuietMs));
  // Had the three writes not been merged, their further reports would have 180 ms more to arrive
  // before the count is checked.
  UpdateFor(3 * kQuietMs);
  ExpectOneModifiedRock(id);
}

TEST_F(DirectoryWatcherTest, FileWatchIgnoresOtherFilesOfItsDirectory) {
  WriteAll(mRoot / "rock.png", "v1");
  ASSERT_NE(mWatcher.addFileWatch((mRoot / "rock.png").string(), &mListener), tbx::WatchInvalid);
  mWatcher.update();
  // "ock.png" is a tail of the watched path's text but another file.
  WriteAll(mRoot / "ock.png", "x");
  WriteAll(mRoot / "sand.png", "x");
  // Written last, so the changes of the other two files have had at least as long to come due when
  // this one is reported.
  WriteAll(mRoot / "rock.png", "v2");
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  UpdateFor(2 * kQuietMs);
  // Checks the names and leaves the count open. The wait above made sure the list is not empty, so
  // the loop cannot pass for lack of reports.
  for (const Action& action : mListener.actions) EXPECT_EQ(action.name, "rock.png");
}

TEST_F(DirectoryWatcherTest, DeletingAndMovingOntoAWatchedFileGiveDeletedAndAdded) {
  const stdfs::path texture = mRoot / "rock.png";
  WriteAll(texture, "v1");
  ASSERT_NE(mWatcher.addFileWatch(texture.string(), &mListener), tbx::WatchInvalid);
  mWatcher.update();

  stdfs::remove(texture);
  // Waiting for this report before the file comes back keeps the two changes apart, so neither can
  // be folded into the other during the quiet time.
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  ASSERT_EQ(mListener.actions.size(), 1u);
  EXPECT_EQ(mListener.actions[0].action, static_cast<uint32_t>(tbx::WatchActionDeleted));

  mListener.actions.clear();
  // The bytes go to a name the watch does not cover, so the watched name sees just the rename.
  // That is why a single Added is expected, with no Modified beside it.
  WriteAll(mRoot / "incoming.tmp", "v2");
  stdfs::rename(mRoot / "incoming.tmp", texture);
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  UpdateFor(2 * kQuietMs);
  ASSERT_EQ(mListener.actions.size(), 1u);
  EXPECT_EQ(mListener.actions[0].action, static_cast<uint32_t>(tbx::WatchActionAdded));
}

TEST_F(DirectoryWatcherTest, FileWatchesOfOneDirectoryEachHearTheirOwnFile) {
  WriteAll(mRoot / "rock.png", "v1");
  WriteAll(mRoot / "sand.png", "v1");
  const tbx::WatchId rock = mWatcher.addFileWatch((mRoot / "rock.png").string(), &mListener);
  // Both watches sit on one folder, so a change has to be matched to its watch by file name: the
  // write to sand.png may reach this id and not the other.
  const tbx::WatchId sand = mWatcher.addFileWatch((mRoot / "sand.png").string(), &mListener);
  ASSERT_NE(rock, tbx::WatchInvalid);
  ASSERT_NE(sand, tbx::WatchInvalid);
  mWatcher.update();
  WriteAll(mRoot / "sand.png", "v2");
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  UpdateFor(2 * kQuietMs);
  ASSERT_EQ(mListener.actions.size(), 1u);
  EXPECT_EQ(mListener.actions[0].id, sand);
  EXPECT_EQ(mListener.actions[0].name, "sand.png");

  // The other watch of the directory goes on after one is removed.
  mListener.actions.clear();
  mWatcher.removeWatch(sand);
  mWatcher.update();
  // This file changes again although its watch is gone. The count of one below shows that the
  // change is delivered under neither id.
  WriteAll(mRoot / "sand.png", "v3");
  WriteAll(mRoot / "rock.png", "v2");
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  UpdateFor(2 * kQuietMs);
  ASSERT_EQ(mListener.actions.size(), 1u);
  EXPECT_EQ(mListener.actions[0].id, rock);
}

TEST_F(DirectoryWatcherTest, FolderMadeAgainIsWatchedAfresh) {
  const stdfs::path folder = mRoot / "maps";
  stdfs::create_directory(folder);
  WriteAll(folder / "rock.png", "v1");
  ASSERT_NE(mWatcher.addFileWatch((folder / "rock.png").string(), &mListener), tbx::WatchInvalid);
  mWatcher.update();
  stdfs::remove_all(folder);
  // Lets reports caused by the removal run out, so that they are cleared below and cannot be mixed
  // up with the later ones.
  UpdateFor(2 * kQuietMs);
  mListener.actions.clear();

  stdfs::create_directory(folder);
  WriteAll(folder / "rock.png", "v2");
  // The first watch has not been removed, so the same path is added while an older watch of the
  // vanished folder is still around. The new watch must not depend on what was set up for that
  // folder.
  const tbx::WatchId again = mWatcher.addFileWatch((folder / "rock.png").string(), &mListener);
  ASSERT_NE(again, tbx::WatchInvalid);
  mWatcher.update();
  WriteAll(folder / "rock.png", "v3");
  // Waits for the new id and not just for some report, because the test leaves open whether the
  // first watch reports anything as well.
  ASSERT_TRUE(UpdateUntil([&] {
    for (const Action& action : mListener.actions)
      if (action.id == again) return true;
    return false;
  }));
}

TEST_F(DirectoryWatcherTest, PathWithoutSeparatorWatchesTheWorkingDirectory) {
  // The bare file name below is looked up in the working directory, so that has to be the
  // temporary folder during this test.
  lanthorn::test::ScopedWorkingDirectory cwd(mRoot);
  WriteAll(mRoot / "rock.png", "v1");
  ASSERT_NE(mWatcher.addFileWatch("rock.png", &mListener), tbx::WatchInvalid);
  mWatcher.update();
  WriteAll(mRoot / "rock.png", "v2");
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  // The folder is reported as "." and not as the full path of the working directory.
  EXPECT_EQ(mListener.actions[0].directory, ".");
  EXPECT_EQ(mListener.actions[0].name, "rock.png");
}

// A file the caller holds open is watched as a file watch is, without being
// looked up again.
TEST_F(DirectoryWatcherTest, WatchOfAnOpenedFileHearsThatFileOnly) {
  const stdfs::path texture = mRoot / "rock.png";
  WriteAll(texture, "v1");
  WriteAll(mRoot / "sand.png", "v1");
  const tbx::WatchId id = mWatcher.addOpenedFileWatch(texture.string(), &mListener);
  ASSERT_NE(id, tbx::WatchInvalid);
  // The listener has to know the id as soon as the watch is added, before an update has run.
  EXPECT_EQ(mListener.getWatchIds(), std::vector<tbx::WatchId>{id});
  mWatcher.update();
  // Written first, so a watch that took in the whole folder would report this file as well and
  // fail the check for exactly one change.
  WriteAll(mRoot / "sand.png", "v2");
  WriteAll(texture, "v2");
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  UpdateFor(3 * kQuietMs);
  ExpectOneModifiedRock(id);
}

TEST_F(DirectoryWatcherTest, MissingFileOrDirectoryGivesNoWatch) {
  EXPECT_EQ(mWatcher.addFileWatch((mRoot / "missing.png").string(), &mListener), tbx::WatchInvalid);
  EXPECT_EQ(mWatcher.addWatch((mRoot / "missing").string(), &mListener), tbx::WatchInvalid);
  // Both failed adds must leave the listener without an id, not just answer WatchInvalid.
  EXPECT_TRUE(mListener.getWatchIds().empty());
  // An id that was not handed out and a path that is not watched are both ignored. There is no
  // result to check, so the test just has to get through these two calls.
  mWatcher.removeWatch(12345);
  mWatcher.removeWatch((mRoot / "missing").string());
}

// A folder that cannot be watched gives no watch, whichever way it is asked
// for: no id that would never hear anything.
TEST_F(DirectoryWatcherTest, FolderThatCannotBeWatchedGivesNoWatch) {
  const stdfs::path maps = mRoot / "maps";
  stdfs::create_directory(maps);
  WriteAll(maps / "rock.png", "v1");
  WriteAll(mRoot / "plain.png", "x");
  // A file watch of maps/rock.png shares its folder's watch with later ones.
  ASSERT_NE(mWatcher.addOpenedFileWatch((maps / "rock.png").string(), &mListener), tbx::WatchInvalid);
  // No update runs between the add above and this removal. The adds below therefore have to find
  // out for themselves that the folder is gone, even though a watch of it is still registered.
  stdfs::remove_all(maps);
  // A case holds its add as a function, so building the array adds nothing. The adds run in the
  // loop, after the folder has been removed.
  struct SCase {
    const char* what;
    std::function<tbx::WatchId()> add;
  };
  const SCase cases[] = {
      {"opened file in a folder that does not exist",
       [&] { return mWatcher.addOpenedFileWatch((mRoot / "missing" / "rock.png").string(), &mListener); }},
      {"folder gone since a file watch of it was made",
       [&] { return mWatcher.addWatch(maps.string(), &mListener); }},
      {"opened file of that gone folder", [&] {
         return mWatcher.addOpenedFileWatch((maps / "other.png").string(), &mListener);
       }},
      {"folder that is a file", [&] { return mWatcher.addWatch((mRoot / "plain.png").string(), &mListener); }},
  };
  for (const SCase& c : cases) EXPECT_EQ(c.add(), tbx::WatchInvalid) << c.what;
  // What remains is the watch made before the removal. The four failed adds have registered
  // nothing.
  EXPECT_EQ(mListener.getWatchIds().size(), 1u);
}

TEST_F(DirectoryWatcherTest, IdsStartAtTwoAndCountUp) {
  // The fixture makes a new watcher for each test, so the count starts over here. Two watches of
  // one folder with one listener still get separate ids.
  EXPECT_EQ(mWatcher.addWatch(mRoot.string(), &mListener), 2u);
  EXPECT_EQ(mWatcher.addWatch(mRoot.string(), &mListener), 3u);
  EXPECT_EQ(mListener.getWatchIds(), (std::vector<tbx::WatchId>{2, 3}));
  // Removal by path takes away one watch, the older one, and not both watches of the folder: of 2
  // and 3, the 3 stays.
  mWatcher.removeWatch(mRoot.string());
  EXPECT_EQ(mListener.getWatchIds(), (std::vector<tbx::WatchId>{3}));
}

TEST_F(DirectoryWatcherTest, RemovedWatchDropsItsQueuedChanges) {
  const tbx::WatchId id = mWatcher.addWatch(mRoot.string(), &mListener);
  mWatcher.update();
  WriteAll(mRoot / "rock.png", "v1");
  mWatcher.update();  // the change is queued now
  // Comes while the change is still waiting out its quiet time. Removing the watch has to discard
  // it, or it would be delivered during the updates below.
  mWatcher.removeWatch(id);
  UpdateFor(3 * kQuietMs);
  EXPECT_TRUE(mListener.actions.empty());
}

TEST_F(DirectoryWatcherTest, CallbackMayRemoveItsOwnAndOtherWatches) {
  stdfs::create_directories(mRoot / "a");
  stdfs::create_directories(mRoot / "b");
  const tbx::WatchId first = mWatcher.addWatch((mRoot / "a").string(), &mListener);
  const tbx::WatchId second = mWatcher.addWatch((mRoot / "b").string(), &mListener);
  mWatcher.update();
  // Both changes come due in the same update; the first callback removes
  // both watches, so the second change must not be delivered.
  mListener.onAction = [&](tbx::WatchId) {
    // This runs while the watcher is delivering changes, so its watches disappear in the middle of
    // that work, the one being served included.
    mWatcher.removeWatch(first);
    mWatcher.removeWatch(second);
  };
  WriteAll(mRoot / "a" / "one.png", "x");
  WriteAll(mRoot / "b" / "two.png", "x");
  ASSERT_TRUE(UpdateUntil([&] { return !mListener.actions.empty(); }));
  UpdateFor(2 * kQuietMs);
  // The test does not fix which folder is served first. Either order has to end with one callback.
  EXPECT_EQ(mListener.actions.size(), 1u);
  EXPECT_TRUE(mListener.getWatchIds().empty());
}

TEST_F(DirectoryWatcherTest, CallbackMayDestroyItsListener) {
  auto* listener = new RecordingListener(&mWatcher);
  ASSERT_NE(mWatcher.addWatch(mRoot.string(), listener), tbx::WatchInvalid);
  // A second watch of the same folder on the same listener means one new file would give two
  // callbacks. The second must be dropped, because the listener is deleted in the first.
  ASSERT_NE(mWatcher.addWatch(mRoot.string(), listener), tbx::WatchInvalid);
  mWatcher.update();
  // Counted in a local, since the listener's own list is gone after the delete.
  int calls = 0;
  listener->onAction = [&](tbx::WatchId) {
    ++calls;
    // This also destroys the running lambda, which is stored in the listener, so no capture may be
    // used after it. That is why the count goes up first.
    delete listener;  // its destructor removes both watches
  };
  WriteAll(mRoot / "rock.png", "x");
  ASSERT_TRUE(UpdateUntil([&] { return calls > 0; }));
  UpdateFor(2 * kQuietMs);
  EXPECT_EQ(calls, 1);
}

TEST_F(DirectoryWatcherTest, RecursiveWatchSeesNewSubFolders) {
  const tbx::WatchId id = mWatcher.addWatch(mRoot.string(), &mListener, true);
  mWatcher.update();
  stdfs::create_directories(mRoot / "props");
  mWatcher.update();  // takes the new folder in
  WriteAll(mRoot / "props" / "crate.png", "x");
  // The new folder may be reported too, so the wait looks for the file by its name, which is
  // relative to the watched root and uses '/'.
  ASSERT_TRUE(UpdateUntil([&] {
    for (const Action& action : mListener.actions)
      if (action.name == "props/crate.png") return true;
    return false;
  }));
  // A sub-folder has no id or directory of its own in the reports: they carry the id and root of
  // the recursive watch, and the name holds the rest of the path.
  for (const Action& action : mListener.actions) {
    EXPECT_EQ(action.id, id);
    EXPECT_EQ(action.directory, mRoot.string());
  }
}

TEST_F(DirectoryWatcherTest, FlatWatchDoesNotSeeSubFolders) {
  // Made before the watch starts, since the creation of a folder in the root could itself be
  // reported and the list has to stay empty.
  stdfs::create_directories(mRoot / "props");
  mWatcher.addWatch(mRoot.string(), &mListener, false);
  mWatcher.update();
  WriteAll(mRoot / "props" / "crate.png", "x");
  UpdateFor(3 * kQuietMs);
  EXPECT_TRUE(mListener.actions.empty());
}

TEST_F(DirectoryWatcherTest, ChangesBeforeTheFirstUpdateAreNotReported) {
  WriteAll(mRoot / "early.png", "v1");
  mWatcher.addWatch(mRoot.string(), &mListener);
  mWatcher.addOpenedFileWatch((mRoot / "early.png").string(), &mListener);
  // Falls between the adds and the first update, where listening begins. The folder watch and the
  // file watch must both leave it out, as the folder watch must the new file below.
  WriteAll(mRoot / "early.png", "v2");
  WriteAll(mRoot / "other.png", "x");
  UpdateFor(3 * kQuietMs);
  EXPECT_TRUE(mListener.actions.empty());
}

// The folder of a watched file that goes before the first update leaves the
// watch silent, as when it goes later: a folder made again under the same
// name is not heard through it.
TEST_F(DirectoryWatcherTest, FileWatchWhoseFolderWentBeforeTheFirstUpdateStaysSilent) {
  const stdfs::path folder = mRoot / "maps";
  stdfs::create_directory(folder);
  WriteAll(folder / "rock.png", "v1");
  const tbx::WatchId id = mWatcher.addOpenedFileWatch((folder / "rock.png").string(), &mListener);
  ASSERT_NE(id, tbx::WatchInvalid);
  stdfs::remove_all(folder);
  // Listening would begin here, but the folder is gone. The one made next has the same path, and
  // the old id must not attach to it.
  mWatcher.update();
  stdfs::create_directory(folder);
  WriteAll(folder / "rock.png", "v2");
  UpdateFor(3 * kQuietMs);
  EXPECT_TRUE(mListener.actions.empty());
}

// In the fixture, watcher and listener both live until the test ends. Here the braces end the
// listener while the watcher goes on updating.
TEST(DirectoryWatcherLifetime, ListenerDestroyedFirstRemovesItsWatches) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-watcher"};
  tbx::DirectoryWatcher watcher{kQuietMs};
  {
    RecordingListener listener;  // the watcher links itself on the first add
    ASSERT_NE(watcher.addWatch(dir.path().string(), &listener), tbx::WatchInvalid);
    watcher.update();
    EXPECT_EQ(listener.getWatcher(), &watcher);
    WriteAll(dir.path() / "rock.png", "x");
    watcher.update();  // the change is queued for the listener
  }
  // Nothing may reach the destroyed listener (AddressSanitizer would tell).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kQuietMs);
  // The loop lasts 180 ms, well past the 60 ms after which the queued change would have come due.
  while (std::chrono::steady_clock::now() < deadline) {
    watcher.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(DirectoryWatcherLifetime, WatcherDestroyedFirstLeavesListenersSafe) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-watcher"};
  // Declared outside the braces so that it outlives the watcher while one of its watches is still
  // registered.
  RecordingListener listener;
  {
    tbx::DirectoryWatcher watcher{kQuietMs};
    ASSERT_NE(watcher.addWatch(dir.path().string(), &listener), tbx::WatchInvalid);
  }
  // The watcher has to clear the ids and the link as it goes. Otherwise the listener's destructor,
  // which removes its watches, would turn to a watcher that no longer exists.
  EXPECT_TRUE(listener.getWatchIds().empty());
  EXPECT_EQ(listener.getWatcher(), nullptr);
}

}  // namespace
