// Tweakables kept in files: a persistent tweakable reads "<name>.xml" from the
// home folder and saves it there (replaced whole), also when the client sets
// its values; files named by a path load and save the same text.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "debuggerClient.h"
#include "recordingLogOutput.h"
#include "tbx/app/globals.h"
#include "tbx/debugger/packet.h"
#include "tbx/debugger/tweakable.h"
#include "tbx/io/fs.h"
#include "testSupport.h"

namespace tweakable_persistence_test {

namespace dbg = tbx::debugger;
namespace fs = std::filesystem;

// Runs tweakables against real files in a temporary folder, with the home and data roots in two
// folders under it. The fixture installs the globals and points the file system at those roots
// before a test body starts, and clears the globals before its members are destroyed. The tests
// put a file in place or leave it out, go through SetPersistent, Save, a client packet or the path
// calls, and compare the variables and the file's bytes with what Serialize gives. A plain
// tweakable and a persistent one get the same packet, to show which of them reaches the disk.
class FogTweakable : public dbg::Tweakable {
 public:
  // One value sits in the root and one inside a group, so a load has to follow the group element
  // to reach the tint. The members' addresses are registered here, so the values a load sets are
  // the fields the tests read.
  explicit FogTweakable(const char* name = "Fog") : mName(name) {
    AddInt("Density", &density);
    BeginGroup("Colour");
    AddColor("Tint", tint);
    EndGroup();
  }
  const char* GetName() const override { return mName.c_str(); }

  int32_t density = 1;
  // The last byte comes first in the text: "ff102030" stands for the bytes 10 20 30 ff.
  uint8_t tint[4] = {0, 0, 0, 0};

 private:
  std::string mName;
};

std::string SerializedText(dbg::Tweakable& tweakable) {
  std::string text;
  tweakable.Serialize(text);
  return text;
}

// Framework globals in a fresh working directory, with data and home roots in
// folders of their own.
class TweakablePersistence : public testing::Test {
 protected:
  // The globals go in before GetFs is first used here, and the folders exist before they are named
  // as roots.
  void SetUp() override {
    tbx::SetGlobals(mGlobals.get());
    fs::create_directories(mData);
    fs::create_directories(mHome);
    tbx::GetFs()->SetDataRoot(mData.string().c_str());
    tbx::GetFs()->SetHomeRoot(mHome.string().c_str());
  }
  // Runs before the fixture's members are destroyed, so the global pointer is cleared while
  // mGlobals is still alive.
  void TearDown() override { tbx::SetGlobals(nullptr); }

  // Must stay the first member: the working directory, mData and mHome are all initialised from
  // its path, and members are built in the order they are declared and destroyed in reverse.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-tweakables"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  std::unique_ptr<tbx::Globals> mGlobals = std::make_unique<tbx::Globals>();
  const fs::path mData = mFolder.path() / "data";
  const fs::path mHome = mFolder.path() / "home";
};

TEST_F(TweakablePersistence, SetPersistentLoadsTheHomeFileAndSaveReplacesItWhole) {
  const std::string stored =
      "<attributes>\n"
      "<int name=\"Density\" value=\"5\" range=\"\" desc=\"\" />\n"
      "<group name=\"Colour\"><color name=\"Tint\" value=\"ff102030\" /></group>\n"
      "<!-- a long comment the saved text will not have, so a file written over in place would keep its tail -->\n"
      "</attributes>\n";
  lanthorn::test::WriteAll(mHome / "Fog.xml", stored);
  FogTweakable fog;
  EXPECT_EQ(fog.GetFileName(), "Fog.xml");
  fog.SetPersistent();
  EXPECT_TRUE(fog.IsPersistent());
  EXPECT_EQ(fog.density, 5);
  EXPECT_EQ(std::vector<uint8_t>(fog.tint, fog.tint + 4), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xff}));

  // A value other than the stored 5, so the comparison below fails if the old file is left as it
  // was.
  fog.density = 2;
  ASSERT_TRUE(fog.Save());
  EXPECT_EQ(lanthorn::test::ReadAll(mHome / "Fog.xml"), SerializedText(fog));
  // Nothing else is left beside it.
  size_t files = 0;
  // A leftover temporary file in the home folder would make this count 2.
  for (const fs::directory_entry& entry : fs::directory_iterator(mHome)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

TEST_F(TweakablePersistence, AMissingFileLoadsNothing) {
  FogTweakable fog;
  fog.SetPersistent();
  // Density keeps its initial 1, and becoming persistent does not by itself write a file.
  EXPECT_EQ(fog.density, 1);
  EXPECT_TRUE(fog.GetData().empty());
  EXPECT_FALSE(fs::exists(mHome / "Fog.xml"));
}

TEST_F(TweakablePersistence, TheClientsValuesAreSavedForAPersistentTweakable) {
  tbx_test::DebuggerSockets sockets;
  tbx_test::DebuggerClient client;
  FogTweakable fog;
  fog.SetPersistent();
  // Never made persistent: it takes the same packet as fog, but must leave no file behind.
  FogTweakable passing("Passing");

  for (FogTweakable* t : {&fog, &passing}) {
    dbg::PacketWriter body;
    // The body is the four-byte id followed directly by the XML, with no length and no terminator
    // between or after them.
    body.WriteUInt32(t->GetId());
    const std::string xml = "<attributes><int name=\"Density\" value=\"8\"/></attributes>";
    body.Write(xml.data(), static_cast<uint32_t>(xml.size()));
    tbx_test::Exchange(client, {tbx_test::MakeFrame("TWEAKERS", dbg::Tweaker::PACKET_SET,
                                                    std::vector<uint8_t>(body.GetData(),
                                                                         body.GetData() + body.GetSize()))});
    EXPECT_EQ(t->density, 8);
  }
  ASSERT_TRUE(fs::exists(mHome / "Fog.xml"));
  EXPECT_EQ(lanthorn::test::ReadAll(mHome / "Fog.xml"), SerializedText(fog));
  EXPECT_FALSE(fs::exists(mHome / "Passing.xml"));
}

TEST_F(TweakablePersistence, ASaveThatFailsSaysSoAndKeepsWhatIsThere) {
  fs::create_directories(mHome / "Fog.xml");  // a folder where the file would go
  FogTweakable fog;
  fog.SetPersistent();
  // Made after SetPersistent, so that the error looked for comes from Save and not from the
  // earlier load.
  tbx_test::LogCapture capture;
  EXPECT_FALSE(fog.Save());
  EXPECT_TRUE(fs::is_directory(mHome / "Fog.xml"));
  bool logged = false;
  for (const tbx_test::SeenRecord& record : capture.Output().Records())
    logged = logged || (record.level == tbx::LOG_ERROR && record.text.find("Fog.xml") != std::string::npos);
  EXPECT_TRUE(logged);
}

// A name that is a path would lead the file out of the home folder.
TEST_F(TweakablePersistence, ANameWithASeparatorIsNoFileName) {
  // This is where "../Fog" would lead from the home folder. If the name were used as a path,
  // density would be loaded as 5 here, and the save below would put 3 into this file.
  lanthorn::test::WriteAll(mFolder.path() / "Fog.xml", "<attributes><int name=\"Density\" value=\"5\"/></attributes>");
  tbx_test::LogCapture capture;
  FogTweakable fog("../Fog");
  fog.SetPersistent();
  EXPECT_EQ(fog.density, 1);
  fog.density = 3;
  EXPECT_FALSE(fog.Save());
  EXPECT_EQ(lanthorn::test::ReadAll(mFolder.path() / "Fog.xml"),
            "<attributes><int name=\"Density\" value=\"5\"/></attributes>");
}

TEST_F(TweakablePersistence, AFileNamedByAPathSavesAndLoadsTheSameText) {
  FogTweakable saved;
  saved.density = 6;
  // The tint's last byte leads its text, so this is saved as "80000000".
  saved.tint[3] = 0x80;
  // A relative path is resolved against the data root here, not the home folder, and the name may
  // hold a space.
  ASSERT_TRUE(saved.SaveToFile("fog settings.xml"));
  EXPECT_EQ(lanthorn::test::ReadAll(mData / "fog settings.xml"), SerializedText(saved));

  FogTweakable loaded;
  loaded.LoadFromFile("fog settings.xml");
  EXPECT_EQ(loaded.density, 6);
  EXPECT_EQ(loaded.tint[3], 0x80);
  EXPECT_EQ(loaded.GetData().size(), fs::file_size(mData / "fog settings.xml"));
  // A load that finds no file leaves the values of the previous load in place.
  loaded.LoadFromFile("missing.xml");
  EXPECT_EQ(loaded.density, 6);
}

}  // namespace tweakable_persistence_test
