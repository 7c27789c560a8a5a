// The built editor's "-ebstr" on an X server and under openbox of the test's
// own, on the copy of the sample whose crate and barrel are marked for batch
// streaming: with a display the editor draws on its real driver, so the
// materials batch, the run exits 0 and leaves each level's package in the
// solution's "scene" folder, the list of the batched meshes beside the
// level and the atlas of their textures in the level's "textures" folder.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "batchingSample.h"
#include "buildPaths.h"
#include "childProcess.h"
#include "platform/dialogs.h"
#include "platform/registry.h"

namespace batch_streaming_run_gui_test {

// The engine tests' stand-in converts the materials: named in the registry
// the editor reads with XDG_CONFIG_HOME at `config` (X11's macros, below,
// would hide the registry's status type).
inline bool NameTheStandInConverter(const std::filesystem::path& config) {
  lanthorn::test::ScopedEnv variable("XDG_CONFIG_HOME", config.c_str());
  return platform::registry::SetString("Software\\Hollenby\\Lanthorn\\ColladaConverter", "Path",
                                       LANTHORN_CONVERTER_STAND_IN) == platform::registry::Status::kOk;
}

}  // namespace batch_streaming_run_gui_test

// Last: it brings X11's headers.
#include "privateDisplay.h"

namespace fs = std::filesystem;

namespace batch_streaming_run_gui_test {

// Python's zipfile on the archive: each entry's name in archive order, then
// "ok" when every CRC matches.
std::string StreamedPackageEntries(const fs::path& archive) {
  const std::string command =
      "python3 -c \"import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist(): print(i.filename)\n"
      "print('ok' if z.testzip() is None else 'bad')\" '" +
      archive.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof(buffer), pipe.get())) out += buffer;
  return out;
}

// ImageMagick's name for the picture's format ("TGA"), empty when it cannot
// read it.
std::string ImageFormat(const fs::path& picture) {
  const std::string command = "identify -format '%m' '" + picture.string() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof(buffer), pipe.get())) out += buffer;
  return out;
}

TEST(BatchStreamingRunGui, TheSwitchOnADisplayExitsZeroAndWritesThePackage) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/openbox"})
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
  lanthorn::test::ScopedTempDir folder("lanthorn-batch-streaming-run");
  lanthorn::test::private_display::CPrivateDisplay screen(folder.path(), "/usr/bin/openbox", "1280x1024x24");
  ASSERT_TRUE(screen.Started()) << screen.Problem();

  lanthorn::test::batching_sample::StageBatchingSampleIn(folder.path(), true);
  const fs::path copy = folder.path() / "harbour";
  ASSERT_TRUE(NameTheStandInConverter(folder.path()));
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(copy / "scene"))
    before.insert(entry.path().filename().string());
  std::string out, err;
  const std::optional<int> status =
      lanthorn::test::RunEditor({"-ebstr", (copy / "harbour.lvs").string()}, folder.path(),
                                {{"XDG_CONFIG_HOME", folder.path().string()},
                                 {"TMPDIR", folder.path().string()},
                                 {"DISPLAY", screen.Name()},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"LIBGL_ALWAYS_SOFTWARE", "1"}},
                                &out, &err);
  const std::string output = out + err;
  EXPECT_EQ(status, 0) << output;
  // The sample names an export path: the package goes to "scene".
  const fs::path archive = copy / "scene" / "harbour_day.zip";
  ASSERT_TRUE(fs::is_regular_file(archive)) << output;
  EXPECT_EQ(StreamedPackageEntries(archive),
            "harbour_day_materials.bdae\nbih_data.bin\nbih_struct.bin\nbatch_info.bin\nstream_info.bin\n"
            "lod_table.bin\nversion.txt\nok\n");
  EXPECT_EQ(lanthorn::test::ReadAll(copy / "levels" / "harbour_daymeshNames.txt"),
            "meshes\\crate.bdae\nmeshes\\barrel.bdae\n")
      << output;
  EXPECT_EQ(output.find("Cannot create streamed batch"), std::string::npos) << output;
  // The package is the one new file there: no partial package is left, and
  // harbour_night, which marks nothing for streaming, has none.
  std::set<std::string> added;
  for (const auto& entry : fs::directory_iterator(copy / "scene"))
    if (!before.count(entry.path().filename().string())) added.insert(entry.path().filename().string());
  EXPECT_EQ(added, std::set<std::string>{"harbour_day.zip"});
  // The crate's and the barrel's textures were packed first: the atlas is
  // in the level folder's "textures", numbered from 0, and reads as a TGA.
  const fs::path atlas = copy / "levels" / "textures" / "atlas0.tga";
  ASSERT_TRUE(fs::is_regular_file(atlas)) << output;
  EXPECT_EQ(ImageFormat(atlas), "TGA");
}

// A package that cannot be written (a folder stands where it goes) fails
// the run on a display too: exit 1, the reason said, no package.
TEST(BatchStreamingRunGui, APackageThatCannotBeWrittenExitsOne) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/openbox"})
    if (!fs::exists(program)) GTEST_SKIP() << program << " is not installed";
  lanthorn::test::ScopedTempDir folder("lanthorn-batch-streaming-run-fails");
  lanthorn::test::private_display::CPrivateDisplay screen(folder.path(), "/usr/bin/openbox", "1280x1024x24");
  ASSERT_TRUE(screen.Started()) << screen.Problem();

  lanthorn::test::batching_sample::StageBatchingSampleIn(folder.path(), true);
  const fs::path copy = folder.path() / "harbour";
  ASSERT_TRUE(NameTheStandInConverter(folder.path()));
  const fs::path archive = copy / "scene" / "harbour_day.zip";
  fs::create_directories(archive);
  std::string out, err;
  const std::optional<int> status =
      lanthorn::test::RunEditor({"-ebstr", (copy / "harbour.lvs").string()}, folder.path(),
                                {{"XDG_CONFIG_HOME", folder.path().string()},
                                 {"TMPDIR", folder.path().string()},
                                 {"DISPLAY", screen.Name()},
                                 {"WAYLAND_DISPLAY", std::nullopt},
                                 {"LIBGL_ALWAYS_SOFTWARE", "1"}},
                                &out, &err);
  const std::string output = out + err;
  EXPECT_EQ(status, 1) << output;
  EXPECT_TRUE(fs::is_directory(archive));
  EXPECT_NE(output.find("cannot be written"), std::string::npos) << output;
}

}  // namespace batch_streaming_run_gui_test
