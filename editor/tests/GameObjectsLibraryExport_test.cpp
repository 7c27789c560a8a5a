// The binary game-objects library and the locations file: the string-table
// envelope, the offset table and the records, the child lists of the
// EXPORT_OBJECT_REFERENCES flag, the selection by export file, and the file
// errors.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;

namespace {

// Reads the little-endian fields of an exported file, independently of the
// editor's stream.
class FileReader {
 public:
  explicit FileReader(std::string bytes) : mBytes(std::move(bytes)) {}

  // The bits are gathered unsigned and only then cast, so four 0xFF bytes come back as -1, the
  // kind of negative index that Text() takes for an empty text.
  int32_t Int() { return static_cast<int32_t>(Unsigned(4)); }
  int16_t Short() { return static_cast<int16_t>(Unsigned(2)); }
  uint8_t Byte() { return static_cast<uint8_t>(Unsigned(1)); }
  // A text written as a string-table index.
  std::string Text() {
    // Needs ReadEnvelope() first, since the index points into mTable. An index past the table
    // makes at() throw, which fails the test instead of yielding a made-up text.
    const int32_t index = Int();
    return index < 0 ? std::string() : mTable.at(static_cast<size_t>(index));
  }
  size_t Position() const { return mPosition; }
  // True once the body has been read to its last byte, so a test ending on it also proves that no
  // unexpected field follows.
  bool AtTable() const { return mPosition == mTableOffset; }

  // Checks the envelope and reads the table; the position is left on the body.
  void ReadEnvelope() {
    // The smallest envelope has 4 bytes of magic, 4 of table offset, 1 width byte and 4 of string
    // count, 13 in all. A failed ASSERT leaves only this function, not the calling test.
    ASSERT_GE(mBytes.size(), 13u);
    ASSERT_EQ(mBytes.substr(0, 4), "TCID");
    Seek(4);
    mTableOffset = static_cast<size_t>(Int());
    ASSERT_EQ(Byte(), 0);  // a narrow table
    // The table sits behind the body but is read first, because body texts are mere indexes into
    // it. Entries are appended to mTable, so call this once per reader.
    Seek(mTableOffset);
    const int32_t count = Int();
    for (int32_t i = 0; i < count; ++i) {
      const int32_t length = Int();
      mTable.push_back(mBytes.substr(mPosition, static_cast<size_t>(length)));
      mPosition += static_cast<size_t>(length);
    }
    // The last string must end exactly at the end of the file; leftover or missing bytes fail
    // here.
    ASSERT_EQ(mPosition, mBytes.size());
    // The body starts after magic, offset and width byte: 4 + 4 + 1 = 9. Offsets in the file count
    // from its first byte, not from here.
    Seek(9);
  }
  const std::vector<std::string>& Table() const { return mTable; }
  void Seek(size_t position) { mPosition = position; }

 private:
  uint32_t Unsigned(int bytes) {
    uint32_t value = 0;
    // The lowest byte comes first: 4F 47 gives 0x4F | 0x47 << 8 = 0x474F. The inner cast to
    // uint8_t stops a signed char such as 0xFF from spreading ones into the higher bits. Reading
    // past the end throws from at().
    for (int i = 0; i < bytes; ++i)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(mBytes.at(mPosition + i))) << (8 * i);
    mPosition += static_cast<size_t>(bytes);
    return value;
  }

  std::string mBytes;
  size_t mPosition = 0;
  size_t mTableOffset = 0;
  std::vector<std::string> mTable;
};

// Gives each test its own manager, log and temporary solution folder. Template library 0 goes to
// first.gol and library 1 to second.gol. The library starts empty; tests that need templates call
// LoadLibrary().
class LibraryExportTest : public testing::Test {
 protected:
  LibraryExportTest() {
    mLog.EnableConsole(false);
    mObjects.SetTemplatesVersion(3);
    mFiles.solutionFolder = wxString::FromUTF8(mDir.path().string());
    mFiles.exportFiles = {"first.gol", "second.gol"};
    mFiles.exportIndices = {0, 1};
    mObjects.SetLibraryFiles(mFiles);
  }

  // Components must be loaded before the templates, because Add() looks them up by name. The text
  // "Box" occurs in both components so that sharing in the string table can be seen.
  void LoadLibrary(bool withReferences) {
    const std::string xml = std::string(R"xml(<config><flag id="EXPORT_OBJECT_REFERENCES" value=")xml") +
                            (withReferences ? "true" : "false") + R"xml("/></config>
      <components>
        <component name="Base">
          <property type="int" name="Health" value="5"/>
          <property type="string" name="Label" value="Box"/>
          <property type="int" name="Secret" value="9" flags="DONT_EXPORT"/>
        </component>
        <component name="Cargo"><property type="string" name="Tag" value="Box"/></component>
      </components>)xml";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    mObjects.LoadComponentsLibrary(document);
    // Barrel has the higher id but the earlier name, so the record order tells sorting by name
    // from sorting by id.
    mBarrel = Add("Barrel", 1003, 1, {"Base"});
    mCrate = Add("Crate", 1002, 0, {"Base", "Cargo"});
    // The child is given by name here, while the export writes its id, 1003.
    mCrate->AddChildName("Barrel");
    mCrate->SetComponentGlobal(mObjects.FindComponent("Cargo"), true);
    mObjects.FinishTemplatesLoad();
  }

  // The component names must already be loaded, as an unknown name is looked up as null. The
  // template is handed to the manager with its id and library index set; the returned pointer is
  // only for further setup and is not deleted here.
  CGameObjectTemplate* Add(const char* name, int id, int library, std::initializer_list<const char*> components) {
    auto* tmpl = new CGameObjectTemplate(name, "");
    for (const char* component : components) tmpl->AddComponent(mObjects.FindComponent(component));
    tmpl->SetId(id);
    tmpl->SetLibraryIndex(library);
    mObjects.AddTemplate(tmpl);
    return tmpl;
  }

  // Builds the export in memory. An index of -1 takes the templates of both libraries, while 0 or
  // 1 stands for one export file.
  std::string Written(int exportIndex) {
    CMemoryStream stream(1024);
    stream.BeginStringTable(false);
    mObjects.WriteGameObjectsLibrary(stream, exportIndex);
    // Must come before the buffer is read, since the strings behind the body are part of the
    // result. The bytes are then copied, as the stream ends with this function.
    stream.EndStringTable();
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream.GetSize()));
  }

  bool Logged(int kind, const wxString& text) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text == text) return true;
    return false;
  }

  // Component ids are not set in the XML, so tests ask the manager for them. The name must be a
  // loaded one, because the lookup result is used unchecked.
  int32_t ComponentId(const char* name) const { return mObjects.FindComponent(name)->GetId(); }

  // Declared before the manager, so it is built earlier and destroyed later and is there for
  // whatever the manager logs.
  CLogManager mLog;
  CGameObjectsManager mObjects;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-library-export"};
  SLibraryFiles mFiles;
  CGameObjectTemplate* mBarrel = nullptr;
  CGameObjectTemplate* mCrate = nullptr;
};

TEST_F(LibraryExportTest, EmptyLibraryIsTheEnvelopeAroundAnEmptyBody) {
  ASSERT_TRUE(mObjects.ExportGameObjectsLibrary(0));
  const fs::path path = mDir.path() / "first.gol";
  // Spelled out byte by byte, which checks the layout without relying on FileReader. The table
  // offset is 9 + 2 + 2 + 4 + 2 = 19, and the string count brings the file to 23 bytes.
  const unsigned char expected[] = {'T', 'C', 'I', 'D', 19,   0, 0, 0, 0,  // magic, table offset, narrow
                                    0x4F, 0x47, 3, 0,  // "OG", version 3
                                    0,    0,    0, 0,  // no templates
                                    0xFF, 0xFF,        // end of file
                                    0,    0,    0, 0};  // no strings
  // The explicit size is needed because the data holds zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(ReadAll(path), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE,
                     "Exported Game Objects Library to file \"" + wxString::FromUTF8(path.string()) + "\""));
}

TEST_F(LibraryExportTest, RecordsFollowTheirOffsetsAndCarryChildListsWithTheFlag) {
  LoadLibrary(true);
  FileReader file(Written(-1));
  file.ReadEnvelope();
  EXPECT_EQ(file.Short(), 0x474F);
  EXPECT_EQ(file.Short(), 3);
  ASSERT_EQ(file.Int(), 2);
  // Braced initialisers are evaluated left to right, so the two reads keep the file order.
  const int32_t offsets[2] = {file.Int(), file.Int()};

  // Records in name order: Barrel, then Crate.
  EXPECT_EQ(file.Position(), static_cast<size_t>(offsets[0]));
  EXPECT_EQ(file.Int(), 1003);
  EXPECT_EQ(file.Int(), 0);  // no children, still counted
  EXPECT_EQ(file.Short(), 1);
  EXPECT_EQ(file.Text(), "Barrel");
  EXPECT_EQ(file.Int(), ComponentId("Base"));
  EXPECT_EQ(file.Short(), 0);
  EXPECT_EQ(file.Int(), 5);  // Health; Secret is not exported
  EXPECT_EQ(file.Text(), "Box");

  // Barrel's record starts at 25 and takes 28 bytes, so Crate's offset is 53.
  EXPECT_EQ(file.Position(), static_cast<size_t>(offsets[1]));
  EXPECT_EQ(file.Int(), 1002);
  EXPECT_EQ(file.Int(), 1);
  EXPECT_EQ(file.Int(), 1003);
  EXPECT_EQ(file.Short(), 2);
  EXPECT_EQ(file.Text(), "Crate");
  // The id and global mark of both components come first; the property values follow in the same
  // component order: Health, Label, then Tag.
  EXPECT_EQ(file.Int(), ComponentId("Base"));
  EXPECT_EQ(file.Short(), 0);
  EXPECT_EQ(file.Int(), ComponentId("Cargo"));
  EXPECT_EQ(file.Short(), 1);  // global in this template
  EXPECT_EQ(file.Int(), 5);
  EXPECT_EQ(file.Text(), "Box");
  EXPECT_EQ(file.Text(), "Box");
  EXPECT_EQ(file.Short(), -1);
  EXPECT_TRUE(file.AtTable());
  // Equal texts share one entry.
  EXPECT_EQ(file.Table(), (std::vector<std::string>{"Barrel", "Box", "Crate"}));
}

TEST_F(LibraryExportTest, WithoutTheFlagRecordsHaveNoChildList) {
  LoadLibrary(false);
  FileReader file(Written(-1));
  file.ReadEnvelope();
  // Skips the envelope, "OG", the version, the count and two offsets, 25 bytes in all, to land on
  // Barrel's record.
  file.Seek(9 + 2 + 2 + 4 + 8);
  EXPECT_EQ(file.Int(), 1003);
  // The component count directly follows the id. A child count in between would read as 0 here.
  EXPECT_EQ(file.Short(), 1);
  EXPECT_EQ(file.Text(), "Barrel");
}

TEST_F(LibraryExportTest, AnExportFileHoldsOnlyTheTemplatesOfItsLibraries) {
  LoadLibrary(false);
  ASSERT_TRUE(mObjects.ExportGameObjectsLibrary(1));
  FileReader file(ReadAll(mDir.path() / "second.gol"));
  file.ReadEnvelope();
  file.Seek(9 + 4);
  ASSERT_EQ(file.Int(), 1);
  // The offset is 21, counted from the start of the file, and the next read is already at that
  // position.
  EXPECT_EQ(file.Int(), 9 + 4 + 4 + 4);  // the one record follows the one offset
  EXPECT_EQ(file.Int(), 1003);
}

TEST_F(LibraryExportTest, UnwritableFileIsReportedAndFails) {
  // The folder "missing" does not exist, and the export is expected to fail rather than create it.
  mFiles.exportFiles = {"missing/first.gol"};
  mObjects.SetLibraryFiles(mFiles);
  EXPECT_FALSE(mObjects.ExportGameObjectsLibrary(0));
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Export: Cannot create file \"" +
                                                wxString::FromUTF8((mDir.path() / "missing/first.gol").string()) +
                                                "\""));
  mFiles.exportFiles = {"../outside.gol"};
  mObjects.SetLibraryFiles(mFiles);
  EXPECT_FALSE(mObjects.ExportGameObjectsLibrary(0));
  // The return value alone would not show whether a file had been left above the solution folder.
  EXPECT_FALSE(fs::exists(mDir.path().parent_path() / "outside.gol"));
}

TEST_F(LibraryExportTest, LocationsAndLevelsWithSeparatorsMadeUnderscores) {
  // ENUM_DONT_SAVE does not keep an enum out of this export; both lists are expected in the file.
  mObjects.AddEnum("SolutionLocations", {"a//b\\c", "levels"}, ENUM_DONT_SAVE);
  mObjects.AddEnum("SolutionLevels", {"day"}, ENUM_DONT_SAVE);
  const fs::path path = mDir.path() / "locations.bin";
  ASSERT_TRUE(mObjects.ExportLocations(wxString::FromUTF8(path.string())));
  FileReader file(ReadAll(path));
  file.ReadEnvelope();
  // This body has no "OG" or version: it is a count and its texts, once for locations and once for
  // levels.
  ASSERT_EQ(file.Int(), 2);
  EXPECT_EQ(file.Text(), "a__b__c");
  EXPECT_EQ(file.Text(), "levels");
  ASSERT_EQ(file.Int(), 1);
  EXPECT_EQ(file.Text(), "day");
  EXPECT_TRUE(file.AtTable());
  EXPECT_TRUE(Logged(SLogEntry::KIND_MESSAGE,
                     "Exported Locations to file \"" + wxString::FromUTF8(path.string()) + "\""));

  // Without locations the body starts with the level count.
  mObjects.ClearEnums();
  mObjects.AddEnum("SolutionLevels", {"day", "night"}, 0);
  // Writes over the longer first file, 61 bytes against 41. Old bytes left behind would fail the
  // end check in ReadEnvelope().
  ASSERT_TRUE(mObjects.ExportLocations(wxString::FromUTF8(path.string())));
  FileReader levels(ReadAll(path));
  levels.ReadEnvelope();
  EXPECT_EQ(levels.Int(), 2);
  EXPECT_EQ(levels.Text(), "day");
  EXPECT_EQ(levels.Text(), "night");
  EXPECT_TRUE(levels.AtTable());
}

}  // namespace
