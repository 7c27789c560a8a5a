// Level files: a hand-written level read and written back byte for byte, the
// reader's tolerances and messages, what a load sets up (solution, id range,
// plug-ins, title) and the save's files: level, autosave copy, backups, the
// small-file warning, the plug-in list rewrite and failed writes.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "CurveEditor/CurveTrack.h"
#include "GameObjects/ComponentTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "LightBuilder/LightBuilder.h"
#include "Solution/Solution.h"
#include "childProcess.h"
#include "levelObjectFixture.h"
#include "platform/files.h"
#include "messageBoxes.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::PARTS_ID;
using lanthorn::test::PARTS_NONE;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;

namespace {

const fs::path kLevels = fs::path(LANTHORN_TEST_DATA_DIR) / "editor" / "levels";
const fs::path kLevelFileSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

std::string Header(const std::string& objects, const std::string& plugins = "\t<plugins />\n") {
  return "<?xml version=\"1.0\"?>\n<level>\n\t<version value=\"1.0\" />\n\t<solution name=\"\" />\n" + plugins +
         objects + "</level>\n";
}

// Element templates and components that the level's templates point to. A
// base made before the fixture's library and level and ended after them:
// they refer to these to their end. Each test has its own: the process's
// object pools and interned texts, which these use, may be emptied by a test
// of the editor's start and exit.
class HeldParts {
 protected:
  template <typename T>
  T* Hold(T* part) {
    if constexpr (std::is_same_v<T, CComponentTemplate>)
      mComponents.emplace_back(part);
    else
      mContainers.emplace_back(part);
    return part;
  }

  CComponentTemplate* mShared = nullptr;
  CPropertiesContainer* mStop = nullptr;
  CComponentTemplate* mNavMesh = nullptr;
  CComponentTemplate* mNavSpace = nullptr;

 private:
  std::vector<std::unique_ptr<CPropertiesContainer>> mContainers;
  std::vector<std::unique_ptr<CComponentTemplate>> mComponents;
};

class LevelFileTest : protected HeldParts, public lanthorn::test::LevelObjectFixture {
 protected:
  LevelFileTest() : mCwd(fs::current_path()) {
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(kLevelFileSamples.string());
    mObjects.SetLibraryFiles(files);
    mSettings.SetBackupOnSave(false);
    AddTemplates();
    mLevelFile = mDir.path() / "city.lv";
  }

  static CBaseProperty* Prop(const char* name, const char* type, const char* value, const char* flags,
                             const char* component) {
    CBaseProperty* property = Make(name, type, value, flags);
    property->SetComponentName(component);
    return property;
  }

  // The templates of the hand-written level: an IS_ROOT root, the group
  // template with the exported-group flag, an object whose components run
  // A, A, B, A, then a global component and scripts, an array and a curve.
  void AddTemplates() {
    // Shared by every template made here, for the whole test.
    if (mShared == nullptr) {
      mShared = Hold(new CComponentTemplate("Shared", false));
      mStop = Hold(new CPropertiesContainer("RouteStop"));
      mStop->AddProperty(CreateProperty("Stop", "string", "", "", "", "", ""));
      mStop->AddProperty(CreateProperty("Wait", "int", "0", "", "", "", ""));
    }
    CComponentTemplate* shared = mShared;
    CGameObjectTemplate* world = AddTemplate("World", "IS_ROOT", PARTS_NONE);
    world->AddProperty(Prop("Title", "string", "", "", "Settings"));
    mObjects.SetRootTemplate(world);

    CGameObjectTemplate* group = AddTemplate("GroupObjects", "ALLOW_CHILDREN", PARTS_ID);
    group->AddProperty(Prop("Export", "bool", "false", "", "BuiltinGroup"));

    CGameObjectTemplate* crate = AddTemplate("Crate", "ALLOW_CHILDREN", PARTS_ID);
    crate->AddProperty(Prop("Weight", "float", "1", "", "A"));
    crate->AddProperty(Prop("Label", "string", "", "", "A"));
    crate->AddProperty(Prop("Hits", "int", "0", "", "B"));
    crate->AddProperty(Prop("Note", "string", "", "", "A"));
    crate->AddProperty(Prop("Gravity", "float", "9.8", "", "Shared"));
    crate->AddComponentEntry(shared);
    crate->MarkComponentGlobal(shared->GetId(), true);
    crate->AddProperty(Prop("Events", "script", "", "", "Logic"));
    CBaseProperty* route = Prop("Route", "array", "0", "", "Logic");
    route->SetElementTemplate(mStop);
    crate->AddProperty(route);
    crate->AddProperty(Prop("Fade", "curve", "", "", "Logic"));

    AddTemplate("Buoy", "", PARTS_ID);

    if (mNavMesh == nullptr) {
      mNavMesh = Hold(new CComponentTemplate("BuiltinNavMesh", true));
      mNavSpace = Hold(new CComponentTemplate("BuiltinNavSpace", true));
    }
    AddTemplate("Walkway", "NAV_MESH", PARTS_ID)->AddComponentEntry(mNavMesh);
    AddTemplate("Airspace", "NAV_SPACE", PARTS_ID)->AddComponentEntry(mNavSpace);
    // Navigation kinds without the component their part is made from.
    AddTemplate("BareWalkway", "NAV_MESH", PARTS_ID);
    AddTemplate("BareAirspace", "NAV_SPACE", PARTS_ID);
  }

  // Opening a solution loads its libraries in place of the templates made
  // here: they are made again.
  void OpenSolution(const fs::path& file, const std::string& text) {
    WriteAll(file, text);
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8(file.string()))) << Entries();
    AddTemplates();
  }

  bool Load(const fs::path& file) {
    mLevel.SetLevelPath(wxString::FromUTF8(file.string()));
    return mLevel.Load(false);
  }
  bool LoadText(const std::string& text) {
    WriteAll(mLevelFile, text);
    return Load(mLevelFile);
  }

  CBaseProperty* Property(int id, const char* name, const char* component) {
    CLevelObject* object = mLevel.GetObjectById(id);
    return object != nullptr && object->GetTemplate() != nullptr ? object->GetTemplate()->FindProperty(name, component)
                                                                 : nullptr;
  }
  static std::string Text(const CBaseProperty* property) {
    wxString text;
    if (property != nullptr) property->GetValueString(text);
    return text.utf8_string();
  }

  lanthorn::test::ScopedWorkingDirectory mCwd;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-level-file"};
  CSolution mSolution;
  fs::path mLevelFile;
};

// ---------------------------------------------------------------------------
// The file format

TEST_F(LevelFileTest, HandWrittenLevelLoadsAndSavesBackByteIdentical) {
  CLightBuilder lights;
  const std::string golden = ReadAll(kLevels / "roundtrip.lv");
  ASSERT_TRUE(LoadText(golden)) << Entries();
  EXPECT_EQ(mLog.GetEntries().size(),
            Count(SLogEntry::KIND_MESSAGE, "Load city_LightBuilder.xml: there is no such file yet, using default values."))
      << Entries();

  // The IS_ROOT object became the root: no object of its own.
  CLevelObject* root = mLevel.GetRoot();
  ASSERT_NE(root->GetTemplate(), nullptr);
  EXPECT_EQ(root->GetTemplateName(), "World");
  EXPECT_EQ(Text(root->GetTemplate()->FindProperty("Title", "Settings")), "Harbour & <Docks> \"east\"");
  ASSERT_EQ(root->GetChildren().size(), 2u);
  EXPECT_TRUE(root->GetChildren().front()->IsGroup());
  EXPECT_EQ(mLevel.GetObjectById(1100), root->GetChildren().front());
  EXPECT_EQ(mLevel.GetObjectById(1101)->GetLayer(), 2);
  EXPECT_EQ(Text(Property(1101, "Label", "A")), "tab\tline\nend");
  CScriptProperty* events = Property(1101, "Events", "Logic")->AsScript();
  ASSERT_EQ(events->GetFunctions().size(), 2u);
  EXPECT_EQ(events->GetFunctions()[1].GetScript(), "t = x[y[1]]>2");  // both CDATA sections
  EXPECT_EQ(events->GetOwnerId(), 1101);
  CArrayProperty* route = Property(1101, "Route", "Logic")->AsArrayProperty();
  ASSERT_EQ(route->GetSize(), 2);
  EXPECT_EQ(Text(route->GetElement(0)->FindProperty("Wait")), "4");
  CCurveProperty* fade = Property(1101, "Fade", "Logic")->AsCurveProperty();
  EXPECT_FALSE(fade->IsVisible());
  EXPECT_EQ(fade->GetTrack()->GetKeyCount(), 2);
  EXPECT_EQ(mLevel.GetObjectById(1103)->GetParent(), mLevel.GetObjectById(1102));
  EXPECT_EQ(mLevel.GetPluginNames(), (std::vector<wxString>{"alpha.dll", "beta.dll"}));
  EXPECT_EQ(mLevel.GetNextObjectId(), 1106);
  // The navigation data went into the objects' parts.
  const auto* walkway = dynamic_cast<CNavMeshObject*>(mLevel.GetObjectById(1104)->GetBuiltinObject(L"BuiltinNavMesh"));
  ASSERT_NE(walkway, nullptr);
  EXPECT_EQ(walkway->GetOwnerId(), 1104);
  EXPECT_EQ(walkway->GetGenerateTime(), 1234);
  ASSERT_EQ(walkway->GetVertices().size(), 3u);
  EXPECT_FLOAT_EQ(walkway->GetVertices()[2].Z, 4.5f);
  ASSERT_EQ(walkway->GetCells().size(), 1u);
  EXPECT_EQ(walkway->GetCells()[0].vertices[2], 2);
  const auto* airspace =
      dynamic_cast<CNavSpaceObject*>(mLevel.GetObjectById(1105)->GetBuiltinObject(L"BuiltinNavSpace"));
  ASSERT_NE(airspace, nullptr);
  EXPECT_EQ(airspace->GetOwnerId(), 1105);
  EXPECT_FLOAT_EQ(airspace->GetOrigin().X, -8.0f);
  EXPECT_EQ(airspace->GetSizeX(), 3);
  EXPECT_EQ(airspace->GetSizeY(), 2);
  EXPECT_FLOAT_EQ(airspace->GetCellSize(), 0.5f);
  EXPECT_EQ(airspace->GetCells(), (std::vector<uint8_t>{0, 1, 2, 1, 0, 0}));
  ASSERT_EQ(airspace->GetPortalCells().size(), 1u);
  EXPECT_EQ(airspace->GetPortalCells()[0].first.x, 2);
  EXPECT_EQ(airspace->GetPortalCells()[0].second, 7);

  mLog.Clear();
  mLevel.Save(false);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "SAVE : Saved \"city.lv\"."), 1) << Entries();
  EXPECT_EQ(ReadAll(mLevelFile), golden);
  EXPECT_EQ(ReadAll(mDir.path() / "city.autosave"), golden);
}

// Attribute values: pugixml writes ">" as it is and tabs and line breaks as
// character references; the reader gives back the text that was saved.
// The link cache is rebuilt by the load: a level without link properties
// leaves it empty, whatever it held before.
TEST_F(LevelFileTest, LevelWithoutLinkPropertiesHasNoLinkChainsAfterALoad) {
  CLevelObject* a = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Buoy"));
  CLevelObject* b = mLevel.CreateObject(mLevel.GetRoot(), mObjects.FindTemplate("Buoy"));
  mLevel.AddLink(a->GetId(), b->GetId());
  ASSERT_FALSE(mLevel.GetLinkChains().empty());
  ASSERT_TRUE(LoadText(ReadAll(kLevels / "roundtrip.lv"))) << Entries();
  EXPECT_TRUE(mLevel.GetLinkChains().empty());
}

TEST_F(LevelFileTest, NamesAndValuesAreEscapedAsTheXmlRulesSay) {
  CLevelObject* crate = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Crate"));
  crate->SetObjectName("a<b>&\"c\"", false, false);
  crate->GetTemplate()->FindProperty("Note", "A")->SetValueString("1 > 0\t<&>");
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLevel.Save(false);
  const std::string written = ReadAll(mLevelFile);
  EXPECT_NE(written.find("editorname=\"a&lt;b>&amp;&quot;c&quot;\""), std::string::npos) << written;
  EXPECT_NE(written.find("value=\"1 > 0&#09;&lt;&amp;>\""), std::string::npos) << written;
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\"?>\n<level>\n", 0), 0u);
  EXPECT_EQ(written.find('\r'), std::string::npos);

  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  CLevelObject* read = mLevel.GetRoot()->GetChildren().front();
  EXPECT_EQ(read->GetObjectName(), "a<b>&\"c\"");
  EXPECT_EQ(Text(read->GetTemplate()->FindProperty("Note", "A")), "1 > 0\t<&>");
}

// A property whose name a full text table refused has no name id: the save
// writes it, with an empty name, among the object's other values.
TEST_F(LevelFileTest, APropertyWhoseNameTheFullTextTableRefusedIsSavedWithTheOthers) {
  CLevelObject* crate = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Crate"));
  crate->GetTemplate()->FindProperty("Note", "A")->SetValueString("kept");
  CStringManager::SetCategoryLimit(1);
  CBaseProperty* unnamed = CreateProperty("NameNoTableTakes", "int", "7", "", "", "", "");
  CStringManager::SetCategoryLimit(kMaxStringId);
  ASSERT_EQ(unnamed->GetNameId(), kNoStringId);
  crate->GetTemplate()->AddProperty(unnamed);
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string written = ReadAll(mLevelFile);
  EXPECT_NE(written.find("<p name=\"\" value=\"7\" />"), std::string::npos) << written;
  EXPECT_NE(written.find("<p name=\"Note\" value=\"kept\" />"), std::string::npos) << written;
}

// Text outside ASCII, "é" (two bytes) and U+1F600 (four bytes), is written
// as UTF-8 and read back as the same text: save, load and save again give
// the same bytes.
TEST_F(LevelFileTest, TextOutsideAsciiSavesLoadsAndSavesBackByteIdentical) {
  const char* utf8 = "caf\xC3\xA9 \xF0\x9F\x98\x80";
  const wxString text = wxString::FromUTF8(utf8);
  // A loaded level, so that its root is the one a load makes.
  ASSERT_TRUE(LoadText(Header("\t<objects />\n"))) << Entries();
  CLevelObject* crate = mLevel.CreateObject(mLevel.GetRoot(), mObjects.FindTemplate("Crate"));
  crate->SetObjectName(text, false, false);
  crate->GetTemplate()->FindProperty("Note", "A")->SetValueString(text);
  crate->GetTemplate()->FindProperty("Events", "Logic")->AsScript()->AddFunction("f", text);
  mLevel.Save(false);
  const std::string first = ReadAll(mLevelFile);
  EXPECT_NE(first.find(std::string("editorname=\"") + utf8 + "\""), std::string::npos) << first;
  EXPECT_NE(first.find(std::string("value=\"") + utf8 + "\""), std::string::npos) << first;

  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  CLevelObject* read = mLevel.GetRoot()->GetChildren().front();
  EXPECT_EQ(read->GetObjectName().utf8_string(), utf8);
  EXPECT_EQ(Text(read->GetTemplate()->FindProperty("Note", "A")), utf8);
  const CScriptProperty* events = read->GetTemplate()->FindProperty("Events", "Logic")->AsScript();
  ASSERT_EQ(events->GetFunctions().size(), 1u);
  EXPECT_EQ(events->GetFunctions()[0].GetScript().utf8_string(), utf8);

  mLevel.Save(false);
  EXPECT_EQ(ReadAll(mLevelFile), first);
}

TEST_F(LevelFileTest, DontSaveTemplatesAndObjectsWithoutTemplateAreLeftOut) {
  CGameObjectTemplate* hidden = AddTemplate("Hidden", "DONT_SAVE, ALLOW_CHILDREN", PARTS_ID);
  CLevelObject* kept = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Buoy"));
  CLevelObject* dropped = mLevel.CreateObject(mLevel.CreateRoot(), hidden);
  mLevel.CreateObject(dropped, mObjects.FindTemplate("Buoy"));
  CLevelObject* orphan = new CLevelObject("ghost", "NoSuchTemplate");
  mLevel.CreateRoot()->AddChild(orphan);
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLevel.Save(false);
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, "SAVE : Object ghost Has No Template !!!!"), 1) << Entries();
  EXPECT_EQ(ReadAll(mLevelFile),
            Header(wxString::Format("\t<objects>\n\t\t<object name=\"Buoy\" editorname=\"%s\" layer=\"0\">\n\t\t\t<p "
                                    "name=\"Id\" value=\"%d\" />\n\t\t</object>\n\t</objects>\n",
                                    kept->GetObjectName(), kept->GetId())
                       .utf8_string()));
}

// An object whose template the library lacks is kept as it was read: the
// save writes its element back in its place, whole, and warns once, naming
// the object; once the library holds the template again the object loads
// as any other.
TEST_F(LevelFileTest, ObjectWithoutItsTemplateIsKeptAsReadUntilTheTemplateIsBack) {
  const auto buoy = [](const char* name, int id) {
    return std::string("\t\t<object name=\"Buoy\" editorname=\"") + name +
           "\" layer=\"0\">\n\t\t\t<p name=\"Id\" value=\"" + std::to_string(id) + "\" />\n\t\t</object>\n";
  };
  const std::string ghost =
      "\t\t<object name=\"Lantern\" editorname=\"ObjectGhost\" layer=\"3\">\n"
      "\t\t\t<p name=\"Id\" value=\"1201\" />\n"
      "\t\t\t<component name=\"Light\">\n"
      "\t\t\t\t<p name=\"Range\" value=\"12\" />\n"
      "\t\t\t\t<p name=\"Tint\" value=\"a &amp; b\" />\n"
      "\t\t\t</component>\n"
      "\t\t</object>\n";
  ASSERT_TRUE(LoadText(Header("\t<objects>\n" + buoy("first", 1200) + ghost + buoy("last", 1202) + "\t</objects>\n")))
      << Entries();
  // The save indents the element by its depth in the file it writes.
  const auto flat = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
    return text;
  };
  for (const fs::path& written : {mLevelFile, mDir.path() / "city.autosave"}) {
    SCOPED_TRACE(written.filename().string());
    mLog.Clear();
    ASSERT_TRUE(written == mLevelFile ? mLevel.Save(false) : mLevel.Save(true)) << Entries();
    const std::string saved = flat(ReadAll(written));
    const size_t at = saved.find(flat(ghost));
    ASSERT_NE(at, std::string::npos) << ReadAll(written);
    EXPECT_LT(saved.find("editorname=\"first\""), at);
    EXPECT_GT(saved.find("editorname=\"last\""), at);
    EXPECT_EQ(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_WARNING), 1) << Entries();
    EXPECT_EQ(Count(SLogEntry::KIND_WARNING,
                    "SAVE : Object ObjectGhost Has No Template !!!! It is written as it was read."),
              1)
        << Entries();
  }
  // Read and written again without its template: the same file.
  const std::string first = ReadAll(mLevelFile);
  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_EQ(ReadAll(mLevelFile), first);

  CGameObjectTemplate* lantern = AddTemplate("Lantern", "", PARTS_ID);
  lantern->AddProperty(Prop("Range", "int", "0", "", "Light"));
  lantern->AddProperty(Prop("Tint", "string", "", "", "Light"));
  mLog.Clear();
  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  CLevelObject* found = mLevel.GetObjectById(1201);
  ASSERT_NE(found, nullptr) << Entries();
  ASSERT_NE(found->GetTemplate(), nullptr);
  EXPECT_EQ(found->GetObjectName(), "ObjectGhost");
  EXPECT_EQ(found->GetLayer(), 3);
  EXPECT_EQ(Text(Property(1201, "Range", "Light")), "12");
  EXPECT_EQ(Text(Property(1201, "Tint", "Light")), "a & b");
  EXPECT_EQ(mLevel.GetObjectById(1202)->GetParent(), found->GetParent());
  mLog.Clear();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_EQ(lanthorn::test::CountLogEntries(mLog, SLogEntry::KIND_WARNING), 0) << Entries();
  EXPECT_EQ(ReadAll(mLevelFile), first);
}

// Modified means: the level differs from what its file held at the last
// load or save. An edit taken back leaves it unmodified; the autosave copy
// is no save of the file; a level never loaded nor saved is modified.
TEST_F(LevelFileTest, ModifiedFollowsWhatChangedSinceTheLastLoadOrSave) {
  mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Buoy"));
  EXPECT_TRUE(mLevel.IsModified());
  ASSERT_TRUE(LoadText(ReadAll(kLevels / "roundtrip.lv"))) << Entries();
  EXPECT_FALSE(mLevel.IsModified());

  CBaseProperty* label = Property(1101, "Label", "A");
  ASSERT_NE(label, nullptr);
  const std::string loaded = Text(label);
  label->SetValueString("changed");
  EXPECT_TRUE(mLevel.IsModified());
  label->SetValueString(wxString::FromUTF8(loaded));
  EXPECT_FALSE(mLevel.IsModified());

  label->SetValueString("changed");
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_FALSE(mLevel.IsModified());
  CLevelObject* added = mLevel.CreateObject(mLevel.GetRoot(), mObjects.FindTemplate("Buoy"));
  EXPECT_TRUE(mLevel.IsModified());
  ASSERT_TRUE(mLevel.Save(true)) << Entries();
  EXPECT_TRUE(mLevel.IsModified());
  mLevel.DeleteObject(added);
  EXPECT_FALSE(mLevel.IsModified());

  // The comparison says nothing in the log.
  mLog.Clear();
  mLevel.GetRoot()->AddChild(new CLevelObject("ghost", "NoSuchTemplate"));
  mLog.Clear();
  mLevel.IsModified();
  EXPECT_TRUE(mLog.GetEntries().empty()) << Entries();

  mLevel.ClearLevel();
  EXPECT_TRUE(mLevel.IsModified());
}

// A level whose text runs to many pieces of the digest's stream: the digest
// taken as the text is written agrees with the saved bytes' digest, and an
// edit of the last object, far into the text, is seen and seen taken back.
TEST_F(LevelFileTest, ModifiedHoldsForALevelOfManyObjects) {
  ASSERT_TRUE(LoadText(ReadAll(kLevels / "roundtrip.lv"))) << Entries();
  CLevelObject* last = nullptr;
  for (int i = 0; i < 800; ++i) {
    last = mLevel.CreateObject(mLevel.GetRoot(), mObjects.FindTemplate("Buoy"));
    ASSERT_NE(last, nullptr);
    last->SetObjectName(wxString::Format("buoy%d_", i) + wxString('x', 200), false, false);
  }
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  ASSERT_GT(ReadAll(mLevelFile).size(), 3u * 64u * 1024u);
  EXPECT_FALSE(mLevel.IsModified());
  const wxString name = last->GetObjectName();
  last->SetObjectName("renamed", false, false);
  EXPECT_TRUE(mLevel.IsModified());
  last->SetObjectName(name, false, false);
  EXPECT_FALSE(mLevel.IsModified());
  mLevel.DeleteObject(last);
  EXPECT_TRUE(mLevel.IsModified());
}

// ---------------------------------------------------------------------------
// Reader tolerances and messages

struct SReadCase {
  const char* name;
  const char* objects;  // the "objects" element
  const char* logged;   // an error line the load writes, or empty
  const char* check;    // what holds afterwards (see the test)
  const char* kept = nullptr;  // what the reader could not take and the next save writes back
};

std::ostream& operator<<(std::ostream& out, const SReadCase& c) { return out << c.name; }

class LevelReadTest : public LevelFileTest, public testing::WithParamInterface<SReadCase> {};

TEST_P(LevelReadTest, ElementIsReadByTheReaderRules) {
  const SReadCase& c = GetParam();
  ASSERT_TRUE(LoadText(Header(c.objects))) << Entries();
  if (*c.logged != '\0') {
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, c.logged), 1) << Entries();
  } else {
    EXPECT_EQ(ErrorCount(), 0u) << Entries();
  }
  const std::string check = c.check;
  if (check == "hits=7") {
    EXPECT_EQ(Text(Property(5, "Hits", "B")), "7");
  } else if (check == "leftTangent") {
    const CurveKey* key = Property(5, "Fade", "Logic")->AsCurveProperty()->GetTrack()->GetKey(0);
    EXPECT_FLOAT_EQ(key->m_left.m_dx, 0.25f);
    EXPECT_FLOAT_EQ(key->m_right.m_dx, 0.5f);  // the default
  } else if (check == "visible") {
    EXPECT_TRUE(Property(5, "Fade", "Logic")->IsVisible());
  } else if (check == "inline") {
    EXPECT_EQ(mLevel.GetObjectById(5)->GetChildren().size(), 1u);
  } else if (check == "noChild") {
    EXPECT_TRUE(mLevel.GetObjectById(5)->GetChildren().empty());
  } else if (check == "oneScript") {
    EXPECT_EQ(Property(5, "Events", "Logic")->AsScript()->GetFunctions().size(), 1u);
  } else if (check == "layer0") {
    EXPECT_EQ(mLevel.GetObjectById(5)->GetLayer(), 0);
  } else if (check == "noObject") {
    EXPECT_EQ(mLevel.GetRoot()->GetChildren().size(), 0u);
  }
  if (c.kept != nullptr) {
    ASSERT_TRUE(mLevel.Save(false)) << Entries();
    EXPECT_NE(ReadAll(mLevelFile).find(c.kept), std::string::npos) << ReadAll(mLevelFile);
  }
}

#define CRATE(content) "\t<objects>\n<object name=\"Crate\" editorname=\"c\" layer=\"1\"><p name=\"Id\" value=\"5\"/>" content "</object></objects>\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelReadTest,
    testing::Values(
        SReadCase{"PropertyReadsAsP", CRATE("<component name=\"B\"><property name=\"Hits\" value=\"7\"/></component>"), "", "hits=7"},
        SReadCase{"ValueBeforeNameSwapsThem", CRATE("<component name=\"B\"><p value=\"Hits\" name=\"7\"/></component>"), "", "hits=7"},
        SReadCase{"RightInOtherCaseSetsTheLeftTangent",
                  CRATE("<component name=\"Logic\"><p name=\"Fade\" value=\"1\"><keys><key time=\"0\" value=\"0\"><tangent "
                        "x=\"0.25\" y=\"0\" type=\"2\" dir=\"Right\"/></key></keys></p></component>"),
                  "", "leftTangent"},
        SReadCase{"FalseInOtherCaseStaysVisible",
                  CRATE("<component name=\"Logic\"><p name=\"Fade\" value=\"1\"><visible value=\"False\"/></p></component>"), "",
                  "visible"},
        SReadCase{"LowerCaseHasfileCountsAsF",
                  CRATE("<children><object name=\"Buoy\" editorname=\"b\" layer=\"0\" hasfile=\"t\"/></children>"), "", "inline"},
        SReadCase{"ChildrenOfAnObjectWithoutChildren",
                  "\t<objects>\n<object name=\"Buoy\" editorname=\"b\" layer=\"0\"><p name=\"Id\" value=\"5\"/><children><object "
                  "name=\"Buoy\" editorname=\"c\" layer=\"0\"/></children></object></objects>\n",
                  "LOAD : Object does not allow children!!!", "noChild", "editorname=\"c\""},
        SReadCase{"WrongObjectTag", "\t<objects><thing/></objects>\n",
                  "LOAD : WRONG TAG FOUND - expected 'group' or 'object'!!!", "noObject", "<thing />"},
        SReadCase{"WrongContentTag", CRATE("<value/>"), "LOAD : WRONG TAG FOUND - expected 'component' or 'property'!!!", "",
                  "<value />"},
        SReadCase{"NavMeshDataOnAnObjectThatIsNone", CRATE("<navmesh_data/>"),
                  "LOAD : 'navmesh_data' tag found on an object that isn't a navmesh!!!", "", "<navmesh_data />"},
        SReadCase{"NavSpaceDataOnAnObjectThatIsNoneIsIgnored", CRATE("<navspace_data/>"), "", "", "<navspace_data />"},
        SReadCase{"TerrainDataOnAnObjectThatIsNone", CRATE("<terrain_data/>"),
                  "LOAD : 'terrain_data' tag found on an object that isn't a terrain!!!", "", "<terrain_data />"},
        SReadCase{"ScriptWithoutFunctionName",
                  CRATE("<component name=\"Logic\"><p name=\"Events\" value=\"2\"><script name=\"\">a()</script><script "
                        "name=\"f\">b()</script><script name=\"g\"/></p></component>"),
                  "LOAD : Object \"c\": a script of \"Events\" has no function name; it is left out!!!", "oneScript"},
        SReadCase{"ArrayElementWithoutIndex",
                  CRATE("<component name=\"Logic\"><p name=\"Route\" value=\"1\"><element_array><p name=\"Wait\" "
                        "value=\"3\"/></element_array></p></component>"),
                  "LOAD : Object \"c\": array \"Route\" has no element \"\"!!!", "", "<p name=\"Wait\" value=\"3\" />"},
        SReadCase{"ArrayElementOutOfRange",
                  CRATE("<component name=\"Logic\"><p name=\"Route\" value=\"1\"><element_array index=\"1\"/></p></component>"),
                  "LOAD : Object \"c\": array \"Route\" has no element \"1\"!!!", "", "<element_array index=\"1\" />"},
        SReadCase{"NonNumericLayer",
                  "\t<objects><object name=\"Crate\" editorname=\"c\" layer=\"two\"><p name=\"Id\" value=\"5\"/></object></objects>\n",
                  "LOAD : Object \"c\" has no decimal layer (\"two\"); layer 0 is used!!!", "layer0"},
        SReadCase{"NonNumericGroupId", "\t<objects><group name=\"g\" id=\"7x\"/></objects>\n",
                  "LOAD : Group \"g\" has no decimal id (\"7x\")!!!", ""},
        SReadCase{"NonNumericObjectId",
                  "\t<objects><object name=\"Buoy\" editorname=\"b\" layer=\"0\"><p name=\"Id\" value=\"9z\"/></object></objects>\n",
                  "LOAD : Object \"b\" has no decimal id (\"9z\")!!!", ""}),
    [](const testing::TestParamInfo<SReadCase>& info) { return std::string(info.param.name); });

// A value goes to the property of its name in the component its element
// names, and outside a component element to a property of no component;
// names read again for the next objects find the same properties.
TEST_F(LevelFileTest, ValuesGoToThePropertyOfTheirNameInTheirComponent) {
  ASSERT_TRUE(LoadText(Header(
      "\t<objects>\n"
      "<object name=\"Buoy\" editorname=\"b\" layer=\"0\"><p name=\"Id\" value=\"4\"/>"
      "<component name=\"A\"><p name=\"Weight\" value=\"2\"/></component></object>\n"
      "<object name=\"Crate\" editorname=\"c\" layer=\"0\"><p name=\"Id\" value=\"5\"/>"
      "<component name=\"A\"><p name=\"Weight\" value=\"5\"/></component><p name=\"Weight\" value=\"3\"/>"
      "<component name=\"B\"><p name=\"Hits\" value=\"6\"/><p name=\"Ghost\" value=\"1\"/></component>"
      "<component name=\"A\"><p name=\"Hits\" value=\"4\"/></component>"
      "<component name=\"Nowhere\"><p name=\"Label\" value=\"x\"/></component>"
      "</object>\n"
      "<object name=\"Crate\" editorname=\"d\" layer=\"0\"><p name=\"Id\" value=\"6\"/>"
      "<component name=\"B\"><p name=\"Hits\" value=\"8\"/></component>"
      "<component name=\"A\"><p name=\"Weight\" value=\"7\"/><p name=\"Label\" value=\"y\"/></component>"
      "</object>\n"
      "</objects>\n")))
      << Entries();
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
  ASSERT_NE(mLevel.GetObjectById(4), nullptr);
  struct SExpected {
    int id;
    float weight;
    int hits;
    const char* label;
  };
  for (const SExpected& e : {SExpected{5, 5.0f, 6, ""}, SExpected{6, 7.0f, 8, "y"}}) {
    SCOPED_TRACE(e.id);
    ASSERT_NE(Property(e.id, "Weight", "A"), nullptr);
    EXPECT_FLOAT_EQ(Property(e.id, "Weight", "A")->AsFloat()->GetValue(), e.weight);
    EXPECT_EQ(Property(e.id, "Hits", "B")->AsInt()->GetValue(), e.hits);
    EXPECT_EQ(Text(Property(e.id, "Label", "A")), e.label);
  }
}

// Values that are not plain ASCII: a text value is kept as written, a number
// or an id holding another character is refused with the text as the file
// gives it (a byte sequence that is not UTF-8 reads as the empty text) and
// the property keeps its value.
TEST_F(LevelFileTest, NumbersAndIdsOutsideAsciiAreRefusedWithTheirText) {
  ASSERT_TRUE(LoadText(Header(
      "\t<objects>\n"
      "<object name=\"Crate\" editorname=\"c\" layer=\"0\"><p name=\"Id\" value=\"5\"/>"
      "<component name=\"A\"><p name=\"Weight\" value=\"2\xc2\xa0\"/><p name=\"Label\" value=\"caf\xc3\xa9\"/></component>"
      "<component name=\"B\"><p name=\"Hits\" value=\"\xd9\xa3\"/></component></object>\n"
      "<object name=\"Buoy\" editorname=\"b\" layer=\"0\"><p name=\"Id\" value=\"6\xc3\xa9\"/></object>\n"
      "<object name=\"Buoy\" editorname=\"d\" layer=\"0\"><p name=\"Id\" value=\"7\xff\"/></object>\n"
      "</objects>\n")))
      << Entries();
  const auto logged = [this](const char* utf8) { return Count(SLogEntry::KIND_ERROR, wxString::FromUTF8(utf8)); };
  EXPECT_EQ(logged("Property 'Weight': '2\xc2\xa0' is not a number"), 1) << Entries();
  EXPECT_EQ(logged("Property 'Hits': '\xd9\xa3' is not an integer"), 1) << Entries();
  EXPECT_EQ(logged("Property 'Id': '6\xc3\xa9' is not an integer"), 1) << Entries();
  EXPECT_EQ(logged("LOAD : Object \"b\" has no decimal id (\"6\xc3\xa9\")!!!"), 1) << Entries();
  EXPECT_EQ(logged("Property 'Id': '' is not an integer"), 1) << Entries();
  EXPECT_EQ(logged("LOAD : Object \"d\" has no decimal id (\"\")!!!"), 1) << Entries();
  EXPECT_EQ(ErrorCount(), 6u) << Entries();
  ASSERT_NE(Property(5, "Weight", "A"), nullptr);
  EXPECT_FLOAT_EQ(Property(5, "Weight", "A")->AsFloat()->GetValue(), 1.0f);
  EXPECT_EQ(Property(5, "Hits", "B")->AsInt()->GetValue(), 0);
  EXPECT_EQ(Text(Property(5, "Label", "A")), "caf\xc3\xa9");
}

struct SStopCase {
  const char* name;
  const char* document;
  const char* logged;
};

std::ostream& operator<<(std::ostream& out, const SStopCase& c) { return out << c.name; }

class LevelStopTest : public LevelFileTest, public testing::WithParamInterface<SStopCase> {};

TEST_P(LevelStopTest, LoadStopsWithAnEmptyLevelWithoutFileName) {
  const SStopCase& c = GetParam();
  mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Buoy"));
  EXPECT_FALSE(LoadText(c.document));
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, c.logged), 1) << Entries();
  // A load that stops after the root was made leaves no root.
  EXPECT_TRUE(mLevel.GetRoot() == nullptr || mLevel.GetRoot()->GetChildren().empty());
  // Neither a save nor an autosave can now replace the file.
  EXPECT_EQ(mLevel.GetLevelFullPath(), "");
  const std::string before = ReadAll(mLevelFile);
  mLevel.Save(false);
  mLevel.Save(true);
  EXPECT_EQ(ReadAll(mLevelFile), before);
  EXPECT_FALSE(fs::exists(mDir.path() / "city.autosave"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelStopTest,
    testing::Values(
        SStopCase{"NoLevel", "<?xml version=\"1.0\"?><other/>", "LOAD : CANNOT FIND 'LEVEL' TAG!!!"},
        SStopCase{"NoVersion", "<level><solution name=\"\"/><objects/></level>", "LOAD : CANNOT FIND 'VERSION' TAG!!!"},
        SStopCase{"VersionOneDotZeroZero", "<level><version value=\"1.00\"/><solution name=\"\"/><objects/></level>",
                  "LOAD : FILE VERSION MISMATCH!!!"},
        SStopCase{"NoSolution", "<level><version value=\"1.0\"/><objects/></level>", "LOAD : CANNOT FIND 'SOLUTION' TAG!!!"},
        SStopCase{"NoObjects", "<level><version value=\"1.0\"/><solution name=\"\"/></level>",
                  "LOAD : CANNOT FIND 'OBJECTS' TAG!!!"},
        SStopCase{"MissingFragment",
                  "<level><version value=\"1.0\"/><solution name=\"\"/><objects><group name=\"g\" id=\"3\" user=\"artist\" "
                  "hasfile=\"T\"/></objects></level>",
                  "lvf File missing!"},
        SStopCase{"NavMeshDataWithoutItsPart",
                  "<level><version value=\"1.0\"/><solution name=\"\"/><objects><object name=\"BareWalkway\" "
                  "editorname=\"w\" layer=\"0\"><navmesh_data/></object></objects></level>",
                  "LOAD : Object \"w\" has no navigation-mesh part to read 'navmesh_data' into!!!"},
        SStopCase{"NavSpaceDataWithoutItsPart",
                  "<level><version value=\"1.0\"/><solution name=\"\"/><objects><object name=\"BareAirspace\" "
                  "editorname=\"a\" layer=\"0\"><navspace_data/></object></objects></level>",
                  "LOAD : Object \"a\" has no navigation-space part to read 'navspace_data' into!!!"}),
    [](const testing::TestParamInfo<SStopCase>& info) { return std::string(info.param.name); });

// A file that does not parse is refused with the parser's words and the
// place where it gave up: the line and the column (in characters, from 1)
// and the file. A value cut off by the end of the file is reported where
// the value starts; an element left open, at the file's last character.
TEST_F(LevelFileTest, UnreadableFileNamesTheParserErrorWithItsLineAndColumn) {
  std::string sample = ReadAll(kLevelFileSamples / "levels" / "harbour_day.lv");
  const std::string cut = "<p name=\"Position\" value=\"0.000, 0";
  ASSERT_NE(sample.find(cut), std::string::npos);
  sample.resize(sample.find(cut) + cut.size());
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"the sample level cut inside a value", sample, "Error parsing element attribute at line 11, column 32"},
      {"an element left open", "<level><version value=\"1.0\">", "Start-end tags mismatch at line 1, column 28"},
      {"letters of two bytes before the value",
       "<level>\n\t<version value=\"1.0\" />\n\t<solution name=\"\xC3\x9Cn\xC3\xAF" "code\" x=\"cut",
       "Error parsing element attribute at line 3, column 30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.Clear();
    EXPECT_FALSE(LoadText(c.text));
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "LOAD : CANNOT OPEN FILE city.lv !!! " + wxString(c.message) + " of " +
                                               wxString::FromUTF8(mLevelFile.string())),
              1)
        << Entries();
  }
  // A file that is not there has no place to name.
  mLog.Clear();
  EXPECT_FALSE(Load(mDir.path() / "gone.lv"));
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "LOAD : CANNOT OPEN FILE gone.lv !!! File was not found"), 1) << Entries();
}

// Whatever way a file fails to parse, the error gives the parser's own words
// for it, as the parser reports that file, and the place where it gave up
// (line and column in characters, counted up to the offset it reports).
TEST_F(LevelFileTest, ParseFailuresAreReportedInTheParsersWordsForTheFile) {
  const char* const texts[] = {
      "",
      "<",
      "<level",
      "<level version",
      "<level version=",
      "<level><version value=\"1.0\" /><solution name=\"x",
      "<level>text",
      "<level><!-- note",
      "<level><![CDATA[x",
      "<level>&am",
      "<?xml version=\"1.0\"?>",
      "<level></levels>",
      "\xEF\xBB\xBF<level",
      "<level>\n\t<solution name=\"\xC3\x9C\xC3\xAF\" x",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><level name=\"\xDC",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><level>\xDC",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><level>\xDC</level>x<",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    WriteAll(mLevelFile, text);
    pugi::xml_document parser;
    const pugi::xml_parse_result expected = parser.load_file(mLevelFile.c_str());
    ASSERT_FALSE(expected);
    int line = 1, column = 1;
    for (const char* at = text; at < text + expected.offset && *at != '\0'; ++at) {
      if (*at == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(*at) & 0xC0) != 0x80) {
        ++column;
      }
    }
    mLog.Clear();
    EXPECT_FALSE(Load(mLevelFile));
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "LOAD : CANNOT OPEN FILE city.lv !!! " +
                                               wxString(expected.description()) +
                                               wxString::Format(" at line %d, column %d of ", line, column) +
                                               wxString::FromUTF8(mLevelFile.string())),
              1)
        << Entries();
  }
}

// A level of many megabytes (read into memory of its own kind) loads and
// saves back as a small one does, and a file of that size cut short names
// the place where the parser gave up in the same way.
TEST_F(LevelFileTest, LevelOfManyMegabytesLoadsSavesAndReportsErrorsAsASmallOneDoes) {
  CLightBuilder lights;
  std::string text = ReadAll(kLevels / "roundtrip.lv");
  const std::string label = "<p name=\"Label\" value=\"";
  const size_t value = text.find(label);
  ASSERT_NE(value, std::string::npos);
  const size_t start = value + label.size();
  const size_t end = text.find('"', start);
  // Five million characters, some of two bytes, on one line.
  std::string big;
  while (big.size() < 5 * 1024 * 1024) big += "crate \xC3\x9C ";
  text.replace(start, end - start, big);
  ASSERT_GT(text.size(), 4u * 1024 * 1024);

  ASSERT_TRUE(LoadText(text)) << Entries();
  EXPECT_EQ(Text(Property(1101, "Label", "A")), big);
  EXPECT_EQ(mLevel.GetObjectById(1103)->GetParent(), mLevel.GetObjectById(1102));
  mLevel.Save(false);
  EXPECT_EQ(ReadAll(mLevelFile), text);

  // Cut inside a value after the big one: reported where that value starts,
  // its line and column (in characters) counted from the text.
  const std::string next = "<p name=\"Hits\" value=\"";
  const size_t hits = text.find(next, start + big.size());
  ASSERT_NE(hits, std::string::npos);
  const std::string cut = text.substr(0, hits + next.size() + 1);
  const size_t lineStart = cut.rfind('\n', hits) + 1;
  const int line =
      static_cast<int>(std::count(cut.begin(), cut.begin() + static_cast<ptrdiff_t>(lineStart), '\n')) + 1;
  int column = 1;
  for (size_t at = lineStart; at < hits + next.size(); ++at)
    column += (static_cast<unsigned char>(cut[at]) & 0xC0) != 0x80 ? 1 : 0;
  mLog.Clear();
  EXPECT_FALSE(LoadText(cut));
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, wxString::Format("LOAD : CANNOT OPEN FILE city.lv !!! Error parsing "
                                                          "element attribute at line %d, column %d of ",
                                                          line, column) +
                                             wxString::FromUTF8(mLevelFile.string())),
            1)
      << Entries();
}

TEST_F(LevelFileTest, DuplicateIdsKeepBothObjectsAndTheLaterOneOwnsTheId) {
  ASSERT_TRUE(LoadText(Header("\t<objects><group name=\"first\" id=\"7\"/><object name=\"Buoy\" editorname=\"second\" "
                              "layer=\"0\"><p name=\"Id\" value=\"7\"/></object></objects>\n")));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, "!!! DUPLICATE OBJECT ID 7 !!!"), 1) << Entries();
  EXPECT_EQ(mLevel.GetRoot()->GetChildren().size(), 2u);
  EXPECT_EQ(mLevel.GetObjectById(7)->GetObjectName(), "second");
  // Once the later object gives the id up, the id finds the earlier one.
  mLevel.GetObjectById(7)->SetId(1500);
  ASSERT_NE(mLevel.GetObjectById(7), nullptr);
  EXPECT_EQ(mLevel.GetObjectById(7)->GetObjectName(), "first");
  EXPECT_EQ(mLevel.GetObjectById(1500)->GetObjectName(), "second");
}

// Deleting the object that owns a shared id hands the id to the object of the
// level still carrying it; when both go, the id is free.
TEST_F(LevelFileTest, DeletingTheOwnerOfADuplicateIdHandsItToTheOtherObject) {
  const struct {
    const char* deleted;
    const char* owner;  // null: no object has the id afterwards
  } cases[] = {{"second", "first"}, {"first", "second"}, {"box", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    mLog.Clear();
    ASSERT_TRUE(LoadText(Header("\t<objects><group name=\"box\" id=\"9\"><group name=\"first\" id=\"7\"/>"
                                "<object name=\"Buoy\" editorname=\"second\" layer=\"0\"><p name=\"Id\" "
                                "value=\"7\"/></object></group></objects>\n")))
        << Entries();
    ASSERT_EQ(Count(SLogEntry::KIND_WARNING, "!!! DUPLICATE OBJECT ID 7 !!!"), 1) << Entries();
    // Looked for in the tree: the map lists only one of the two.
    std::vector<CLevelObject*> objects;
    mLevel.GetAllObjects(objects, nullptr);
    CLevelObject* deleted = nullptr;
    for (CLevelObject* object : objects)
      if (object->GetObjectName() == c.deleted) deleted = object;
    ASSERT_NE(deleted, nullptr);
    mLevel.RemoveObjectFromLevel(deleted);
    if (c.owner == nullptr) {
      EXPECT_EQ(mLevel.GetObjectById(7), nullptr);
      continue;
    }
    ASSERT_NE(mLevel.GetObjectById(7), nullptr);
    EXPECT_EQ(mLevel.GetObjectById(7)->GetObjectName(), c.owner);
    // The id stays with its one holder once that one is deleted too.
    mLevel.RemoveObjectFromLevel(mLevel.GetObjectById(7));
    EXPECT_EQ(mLevel.GetObjectById(7), nullptr);
  }
}

// Ids in any order find their objects: rising, falling, between others and
// repeated (the later object owns a repeated id, with one warning each).
TEST_F(LevelFileTest, IdsInAnyOrderFindTheirObjects) {
  struct SObject {
    const char* name;
    int id;
  };
  const SObject objects[] = {{"a", 20}, {"b", 30}, {"c", 10}, {"d", 25}, {"e", 40}, {"f", 30}, {"g", 5}, {"h", 40}};
  std::string list = "\t<objects>";
  for (const SObject& o : objects)
    list += std::string("<object name=\"Buoy\" editorname=\"") + o.name + "\" layer=\"0\"><p name=\"Id\" value=\"" +
            std::to_string(o.id) + "\"/></object>";
  list += "</objects>\n";
  ASSERT_TRUE(LoadText(Header(list))) << Entries();
  EXPECT_EQ(mLevel.GetRoot()->GetChildren().size(), 8u);
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, "!!! DUPLICATE OBJECT ID 30 !!!"), 1) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, "!!! DUPLICATE OBJECT ID 40 !!!"), 1) << Entries();
  const std::pair<int, const char*> owners[] = {{5, "g"}, {10, "c"}, {20, "a"}, {25, "d"}, {30, "f"}, {40, "h"}};
  for (const auto& [id, name] : owners) {
    ASSERT_NE(mLevel.GetObjectById(id), nullptr) << id;
    EXPECT_EQ(mLevel.GetObjectById(id)->GetObjectName(), name) << id;
  }
  for (const int missing : {15, 35, 41}) EXPECT_EQ(mLevel.GetObjectById(missing), nullptr) << missing;
}

// A load that stops, after the file's root object was read or before, leaves
// an empty level that still has its root: callers of GetRoot go on working.
TEST_F(LevelFileTest, ALoadThatStopsLeavesAnEmptyLevelWithItsRoot) {
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "<group name=\"g\">";
  for (int i = 0; i < 300; ++i) nested += "</group>";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"stops after the root",
       Header("\t<objects><object name=\"World\" editorname=\"Root\" layer=\"0\"><children>" + nested +
              "</children></object></objects>\n")},
      {"stops before the objects", "<?xml version=\"1.0\"?>\n<level>\n\t<version value=\"1.0\" />\n</level>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A level whose root took the root template is open before.
    ASSERT_TRUE(LoadText(Header("\t<objects><object name=\"World\" editorname=\"Root\" layer=\"0\"><children>"
                                "<object name=\"Buoy\" editorname=\"b\" layer=\"0\"><p name=\"Id\" value=\"1000\"/>"
                                "</object></children></object></objects>\n")))
        << Entries();
    ASSERT_EQ(mLevel.GetRoot()->GetTemplateName(), "World");
    mLog.Clear();
    EXPECT_FALSE(LoadText(c.text));
    CLevelObject* root = mLevel.GetRoot();
    ASSERT_NE(root, nullptr) << Entries();
    EXPECT_TRUE(root->IsRoot());
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_EQ(mLevel.GetObjectById(0), root);
    EXPECT_EQ(mLevel.GetObjectById(1000), nullptr);
    EXPECT_EQ(mLevel.GetObjects().size(), 1u);
  }
}

TEST_F(LevelFileTest, NestingPastTheLimitFailsTheLoadWithoutExhaustingTheStack) {
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<group name=\"g\">";
  EXPECT_FALSE(LoadText(Header("\t<objects>" + nested + "</objects>\n")));  // not closed: a parse error
  nested.clear();
  for (int i = 0; i < 20000; ++i) nested += "<group>";
  for (int i = 0; i < 20000; ++i) nested += "</group>";
  EXPECT_FALSE(LoadText(Header("\t<objects>" + nested + "</objects>\n")));
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "LOAD : Objects nested deeper than 200 levels!!!"), 1) << Entries();
  EXPECT_TRUE(mLevel.GetRoot()->GetChildren().empty());
}

TEST_F(LevelFileTest, PluginListsAreReadPerLevelAndUnsafeNamesAreRefused) {
  ASSERT_TRUE(LoadText(Header("\t<objects/>\n", "<plugins><plugin name=\"x.dll\"/><other name=\"y.dll\"/><plugin "
                                                 "name=\"../evil.dll\"/><plugin name=\"/abs.so\"/></plugins>")));
  EXPECT_EQ(mLevel.GetPluginNames(), std::vector<wxString>{"x.dll"});
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                  "LOAD : Plug-in name \"../evil.dll\" refused: a plug-in is named by its file name in the plugins "
                  "folder!!!"),
            1)
      << Entries();
  ASSERT_TRUE(LoadText(Header("\t<objects/>\n", "\t<plugins/>\n")));
  EXPECT_TRUE(mLevel.GetPluginNames().empty());
  ASSERT_TRUE(LoadText(Header("\t<objects/>\n", "")));
  EXPECT_TRUE(mLevel.GetPluginNames().empty());
}

// An array element's locked property keeps the value it has; the element's
// other properties take the file's values.
TEST_F(LevelFileTest, LockedArrayElementPropertiesKeepTheirValue) {
  CPropertiesContainer* berth = Hold(new CPropertiesContainer("Berth"));
  CBaseProperty* owner = CreateProperty("Owner", "string", "harbour", "", "", "", "");
  owner->SetPropertyFlags(PROPERTY_IS_GLOBAL);
  berth->AddProperty(owner);
  berth->AddProperty(CreateProperty("Length", "int", "10", "", "", "", ""));
  CBaseProperty* berths = Prop("Berths", "array", "0", "", "Dock");
  berths->SetElementTemplate(berth);
  AddTemplate("Pier", "", PARTS_ID)->AddProperty(berths);
  ASSERT_TRUE(LoadText(Header(
      "\t<objects><object name=\"Pier\" editorname=\"p\" layer=\"0\"><p name=\"Id\" value=\"5\"/><component "
      "name=\"Dock\"><p name=\"Berths\" value=\"1\"><element_array index=\"0\"><p name=\"Owner\" "
      "value=\"pirates\"/><p name=\"Length\" value=\"25\"/></element_array></p></component></object></objects>\n")))
      << Entries();
  const CArrayProperty* read = Property(5, "Berths", "Dock")->AsArrayProperty();
  ASSERT_EQ(read->GetSize(), 1);
  EXPECT_TRUE(read->GetElement(0)->FindProperty("Owner")->IsGlobal());
  EXPECT_EQ(Text(read->GetElement(0)->FindProperty("Owner")), "harbour");
  EXPECT_EQ(Text(read->GetElement(0)->FindProperty("Length")), "25");
}

// More distinct values than 16-bit ids can number: a level whose array holds
// 70,000 distinct texts loads and saves back byte-identical.
TEST_F(LevelFileTest, LevelOfSeventyThousandDistinctValuesSavesBackIdentical) {
  CPropertiesContainer* line = Hold(new CPropertiesContainer("ManifestLine"));
  line->AddProperty(CreateProperty("Text", "string", "", "", "", "", ""));
  CBaseProperty* lines = Make("Lines", "array", "0", "");
  lines->SetElementTemplate(line);
  AddTemplate("Manifest", "", PARTS_ID)->AddProperty(lines);
  constexpr int kCount = 70000;
  // Under the level's root, an object of the root template.
  std::string objects =
      "\t<objects>\n\t\t<object name=\"World\" editorname=\"Root\" layer=\"0\" user=\"NONE\" hasfile=\"F\">\n"
      "\t\t\t<component name=\"Settings\">\n\t\t\t\t<p name=\"Title\" value=\"\" />\n\t\t\t</component>\n"
      "\t\t\t<children>\n\t\t\t\t<object name=\"Manifest\" editorname=\"manifest\" layer=\"0\">\n"
      "\t\t\t\t\t<p name=\"Id\" value=\"1000\" />\n\t\t\t\t\t<p name=\"Lines\" value=\"" +
      std::to_string(kCount) + "\">\n";
  for (int i = 0; i < kCount; ++i)
    objects += "\t\t\t\t\t\t<element_array index=\"" + std::to_string(i) +
               "\">\n\t\t\t\t\t\t\t<p name=\"Text\" value=\"line " + std::to_string(i) +
               "\" />\n\t\t\t\t\t\t</element_array>\n";
  objects += "\t\t\t\t\t</p>\n\t\t\t\t</object>\n\t\t\t</children>\n\t\t</object>\n\t</objects>\n";
  const std::string text = Header(objects);
  ASSERT_TRUE(LoadText(text)) << Entries();
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
  const CArrayProperty* read = Property(1000, "Lines", "")->AsArrayProperty();
  ASSERT_EQ(read->GetSize(), kCount);
  EXPECT_EQ(Text(read->GetElement(kCount - 1)->FindProperty("Text")), "line 69999");
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string saved = ReadAll(mLevelFile);
  const size_t differs = std::mismatch(saved.begin(), saved.end(), text.begin(), text.end()).first - saved.begin();
  EXPECT_EQ(differs, text.size()) << "the saved file differs from here on: " << saved.substr(differs, 300);
}

// Elements the reader does not know are reported and kept: the next save
// writes them back where they stood, with everything inside them, in
// object lists (at the start, between objects, at the end, inside groups)
// and in an object's content (among properties, in a component, in an array
// element, in an exported group's own content), and beside the root's own
// element.
TEST_F(LevelFileTest, UnknownElementsAreWrittenBackWhereTheyStood) {
  std::string text = ReadAll(kLevels / "roundtrip.lv");
  auto insert = [&text](const std::string& before, const std::string& added) {
    const size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << before;
    text.insert(at, added);
  };
  insert("\t\t<object name=\"World\"", "\t\t<before_root />\n");
  insert("\t\t\t\t<group name=\"Props\"", "\t\t\t\t<marker kind=\"start\" />\n");
  insert("\t\t\t\t<group name=\"Dock\"",
         "\t\t\t\t<waypoints owner=\"tools\" version=\"3\">\n"
         "\t\t\t\t\t<point x=\"1\" y=\"2\">first &amp; &lt;last</point>\n"
         "\t\t\t\t\t<point x=\"3\" y=\"4\" />\n"
         "\t\t\t\t\t<route>\n"
         "\t\t\t\t\t\t<step to=\"1\" />\n"
         "\t\t\t\t\t\t<step to=\"2\" />\n"
         "\t\t\t\t\t\t<code><![CDATA[if a < b then go() end]]></code>\n"
         "\t\t\t\t\t</route>\n"
         "\t\t\t\t\t<object name=\"Buoy\" editorname=\"not read\" layer=\"0\" />\n"
         "\t\t\t\t</waypoints>\n");
  insert("\t\t\t</children>\n\t\t</object>\n\t</objects>", "\t\t\t\t<trailer />\n");
  insert("\t\t\t\t\t<object name=\"Airspace\"", "\t\t\t\t\t<note>inside a group</note>\n");
  insert("\t\t\t\t\t<object name=\"Buoy\" editorname=\"buoy\"", "\t\t\t\t\t<after_groupobject />\n");
  insert("\t\t\t\t\t\t<component name=\"BuiltinGroup\">", "\t\t\t\t\t\t<hint text=\"own content\" />\n");
  insert("\t\t\t\t\t\t<component name=\"A\">\n\t\t\t\t\t\t\t<p name=\"Weight\"", "\t\t\t\t\t\t<extra a=\"1\" />\n");
  insert("\t\t\t\t\t\t</component>\n\t\t\t\t\t\t<component name=\"A\">\n\t\t\t\t\t\t\t<p name=\"Note\"",
         "\t\t\t\t\t\t\t<legacy value=\"9\" />\n");
  insert("\t\t\t\t\t\t\t\t\t<p name=\"Wait\" value=\"0\" />", "\t\t\t\t\t\t\t\t\t<old />\n");
  insert("\t</objects>", "\t\t<after_root version=\"2\">\n\t\t\t<object name=\"Buoy\" />\n\t\t</after_root>\n");
  ASSERT_TRUE(LoadText(text)) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "LOAD : WRONG TAG FOUND - expected 'group' or 'object'!!!"), 7)
      << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "LOAD : WRONG TAG FOUND - expected 'component' or 'property'!!!"), 4)
      << Entries();
  // The object inside the unknown element was not read.
  EXPECT_EQ(mLevel.GetObjects().size(), 7u);

  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_EQ(ReadAll(mLevelFile), text);
  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_EQ(ReadAll(mLevelFile), text);

  // A level loaded afresh keeps nothing of the one before.
  ASSERT_TRUE(LoadText(Header("\t<objects />\n"))) << Entries();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  for (const char* tag : {"<marker", "<waypoints", "<trailer", "<before_root", "<after_root"})
    EXPECT_EQ(ReadAll(mLevelFile).find(tag), std::string::npos) << ReadAll(mLevelFile);
}

// A file with tens of thousands of unread elements of each kind (beside the
// root's element, among an object's properties, in a component, in an array
// element; some alike, some each of its own kind) loads and saves back byte
// for byte in time that grows with the file: counting earlier siblings or
// searching the list again for each element would take minutes here.
TEST_F(LevelFileTest, ManyUnknownElementsLoadAndSaveInTimeThatGrowsWithTheFile) {
  constexpr int kEach = 20000;
  std::string text = ReadAll(kLevels / "roundtrip.lv");
  auto insert = [&text](const std::string& before, const std::string& line, bool numbered) {
    std::string added;
    for (int i = 0; i < kEach; ++i) {
      added += line;
      if (numbered) added.insert(added.size() - 4, " n=\"" + std::to_string(i) + "\"");
    }
    const size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << before;
    text.insert(at, added);
  };
  insert("\t\t<object name=\"World\"", "\t\t<before_root />\n", true);
  insert("\t</objects>", "\t\t<after_root />\n", false);
  insert("\t\t\t\t\t\t<component name=\"A\">\n\t\t\t\t\t\t\t<p name=\"Weight\"", "\t\t\t\t\t\t<legacy />\n", false);
  insert("\t\t\t\t\t\t\t<p name=\"Label\"", "\t\t\t\t\t\t\t<extra />\n", true);
  insert("\t\t\t\t\t\t\t\t\t<p name=\"Wait\" value=\"0\" />", "\t\t\t\t\t\t\t\t\t<old />\n", false);

  const double start = lanthorn::test::ProcessorSeconds();
  ASSERT_TRUE(LoadText(text));
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const double taken = lanthorn::test::ProcessorSeconds() - start;
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "LOAD : WRONG TAG FOUND - expected 'group' or 'object'!!!"), 2 * kEach);
  EXPECT_EQ(ReadAll(mLevelFile), text);
  // Well under a second here, a few seconds in a sanitizer build.
  EXPECT_LT(taken, 15.0);
}

// ---------------------------------------------------------------------------
// Ids that change

// Every way an object's id changes keeps the level's id look-up right: the
// new id finds the object and the old one nothing, and the new id is what
// the next save writes and a load finds.
struct SIdChange {
  const char* name;
  bool group;
  void (*change)(CLevelObject* object, int id);
};

std::ostream& operator<<(std::ostream& out, const SIdChange& c) { return out << c.name; }

class LevelIdChangeTest : public LevelFileTest, public testing::WithParamInterface<SIdChange> {};

TEST_P(LevelIdChangeTest, LookUpFollowsTheNewIdThroughSaveAndLoad) {
  const SIdChange& c = GetParam();
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  CLevelObject* root = mLevel.CreateRoot();
  CLevelObject* object = c.group ? mLevel.CreateObject(root) : mLevel.CreateObject(root, mObjects.FindTemplate("Buoy"));
  CLevelObject* neighbour = mLevel.CreateObject(root, mObjects.FindTemplate("Buoy"));
  const int old = object->GetId();
  c.change(object, 1500);
  ASSERT_EQ(object->GetId(), 1500);
  EXPECT_EQ(mLevel.GetObjectById(1500), object);
  EXPECT_EQ(mLevel.GetObjectById(old), nullptr);
  EXPECT_EQ(mLevel.GetObjectById(neighbour->GetId()), neighbour);

  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  ASSERT_NE(mLevel.GetObjectById(1500), nullptr) << ReadAll(mLevelFile);
  EXPECT_EQ(mLevel.GetObjectById(1500)->IsGroup(), c.group);
  EXPECT_EQ(mLevel.GetObjectById(old), nullptr);
  EXPECT_EQ(mLevel.GetObjects().size(), 3u);  // the root and the two objects
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelIdChangeTest,
    testing::Values(
        SIdChange{"SetIdOnAnObject", false, [](CLevelObject* object, int id) { object->SetId(id); }},
        SIdChange{"SetIdOnAGroup", true, [](CLevelObject* object, int id) { object->SetId(id); }},
        SIdChange{"IdPropertyOfAnObject", false,
                  [](CLevelObject* object, int id) {
                    ASSERT_NE(object->SetPropertyValue("Id", "", wxString::Format("%d", id), false), nullptr);
                  }},
        SIdChange{"IdPropertyOfAGroup", true,
                  [](CLevelObject* object, int id) {
                    ASSERT_NE(object->SetPropertyValue("Id", "", wxString::Format("%d", id), false), nullptr);
                  }},
        // An undo record of the object as it is with the other id.
        SIdChange{"StreamRecord", false,
                  [](CLevelObject* object, int id) {
                    CLevelObject twin(-1, CGameObjectsManager::GetSingleton()->FindTemplate("Buoy"), false, nullptr);
                    twin.SetId(id);
                    CMemoryStream stream(1024);
                    ASSERT_TRUE(twin.Serialize(stream));
                    stream.Seek(0);
                    ASSERT_TRUE(object->Deserialize(stream));
                  }}),
    [](const testing::TestParamInfo<SIdChange>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What a load sets up

TEST_F(LevelFileTest, LoadOpensTheLevelsSolutionAndTakesTheIdRangeOfItsLastEntry) {
  const fs::path solutionFolder = mDir.path() / "game";
  fs::create_directories(solutionFolder / "maps");
  WriteAll(solutionFolder / "game.lvs",
           "<solution><levels><level name=\"city\" location=\"maps\" base_id=\"5000\"/><level name=\"city\" "
           "location=\"maps\" base_id=\"20000\"/><level name=\"town\" location=\"maps\" base_id=\"90000\"/></levels>"
           "<users><user name=\"artist\"/></users></solution>");
  const fs::path level = solutionFolder / "maps" / "city.lv";
  WriteAll(level, "<level><version value=\"1.0\"/><solution name=\"..\\game.lvs\"/><objects/></level>");
  ASSERT_TRUE(Load(level)) << Entries();
  ASSERT_NE(mSolution.GetSolutionFile(), nullptr);
  EXPECT_EQ(mSolution.GetSolutionFile()->GetName(), "game");
  EXPECT_EQ(mSettings.GetIdRangeMin(), 21000);
  EXPECT_EQ(mSettings.GetIdRangeMax(), 21999);
  EXPECT_EQ(mLevel.GetNextObjectId(), 21000);
  EXPECT_EQ(mLevel.BuildWindowTitle(), "Z.O.V.U. 2 - Level Editor - 0.3.3 rev. 2065 - opened level: city");
  // The lock is held on the loaded file; the users' folders appear when it saves.
  EXPECT_NE(mSolution.GetLevelFileLock(), platform::files::kInvalidFile);
  mLevel.Save(false);
  EXPECT_TRUE(fs::is_directory(solutionFolder / "maps" / "artist"));
  EXPECT_NE(ReadAll(level).find("<solution name=\"../game.lvs\" />"), std::string::npos) << ReadAll(level);
}

TEST_F(LevelFileTest, UndoIsSuspendedDuringTheLoadAndResumedAfterIt) {
  mUndo.SetEnabled(true);
  ASSERT_TRUE(LoadText(Header("\t<objects/>\n")));
  EXPECT_TRUE(mUndo.CanRecord());
  EXPECT_FALSE(LoadText("<level/>"));
  EXPECT_TRUE(mUndo.CanRecord());
}

// ---------------------------------------------------------------------------
// Saving

// Each save writes its own level's text only, whatever a save before it wrote:
// a small level saved after a large one, by a save and by an autosave.
// Objects sharing a name and a value, outside ASCII too, each write the
// text; a name changed between two saves is written as it is now.
TEST_F(LevelFileTest, SharedNamesAndValuesAreWrittenForEveryObjectAndFollowChanges) {
  const auto count = [](const std::string& text, const std::string& piece) {
    int found = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
    return found;
  };
  const std::string utf8 = "caf\xC3\xA9";
  const wxString text = wxString::FromUTF8(utf8.c_str());
  ASSERT_TRUE(LoadText(Header("\t<objects />\n"))) << Entries();
  CLevelObject* crates[3] = {};
  for (CLevelObject*& crate : crates) {
    crate = mLevel.CreateObject(mLevel.GetRoot(), mObjects.FindTemplate("Crate"));
    crate->SetObjectName(text, false, false);
    crate->GetTemplate()->FindProperty("Note", "A")->SetValueString(text);
  }
  crates[1]->SetObjectName("plain", false, false);
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string first = ReadAll(mLevelFile);
  EXPECT_EQ(count(first, "editorname=\"" + utf8 + "\""), 2) << first;
  EXPECT_EQ(count(first, "editorname=\"plain\""), 1) << first;
  EXPECT_EQ(count(first, "value=\"" + utf8 + "\""), 3) << first;
  EXPECT_EQ(count(first, "<object name=\"Crate\" "), 3) << first;

  crates[0]->SetObjectName("renamed", false, false);
  crates[2]->GetTemplate()->FindProperty("Note", "A")->SetValueString("plain");
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string second = ReadAll(mLevelFile);
  EXPECT_EQ(count(second, "editorname=\"" + utf8 + "\""), 1) << second;
  EXPECT_EQ(count(second, "editorname=\"renamed\""), 1) << second;
  EXPECT_EQ(count(second, "value=\"" + utf8 + "\""), 2) << second;
  EXPECT_EQ(count(second, "value=\"plain\""), 1) << second;
}

// A choice is written as its text for every object that holds it, escaped
// by the XML rules, and a changed choice is written as its new text.
TEST_F(LevelFileTest, ChoicesAreWrittenForEveryObjectAndFollowChanges) {
  const auto count = [](const std::string& text, const std::string& piece) {
    int found = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++found;
    return found;
  };
  AddTemplate("Signal", "", PARTS_ID)
      ->AddProperty(Prop("Colour", "enum", "Red", "LABELS(Red;Amber & Green)", "Look"));
  ASSERT_TRUE(LoadText(Header("\t<objects />\n"))) << Entries();
  CLevelObject* signals[3] = {};
  for (CLevelObject*& signal : signals)
    signal = mLevel.CreateObject(mLevel.GetRoot(), mObjects.FindTemplate("Signal"));
  signals[1]->GetTemplate()->FindProperty("Colour", "Look")->SetValueString("Amber & Green");
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string first = ReadAll(mLevelFile);
  EXPECT_EQ(count(first, "<p name=\"Colour\" value=\"Red\" />"), 2) << first;
  EXPECT_EQ(count(first, "<p name=\"Colour\" value=\"Amber &amp; Green\" />"), 1) << first;

  signals[0]->GetTemplate()->FindProperty("Colour", "Look")->SetValueString("Amber & Green");
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string second = ReadAll(mLevelFile);
  EXPECT_EQ(count(second, "<p name=\"Colour\" value=\"Red\" />"), 1) << second;
  EXPECT_EQ(count(second, "<p name=\"Colour\" value=\"Amber &amp; Green\" />"), 2) << second;
}

TEST_F(LevelFileTest, ASmallLevelSavedAfterALargeOneHoldsOnlyItsOwnText) {
  const auto objects = [](int count) {
    std::string list = "\t<objects>\n";
    for (int i = 0; i < count; ++i)
      list += "<object name=\"Crate\" editorname=\"crate" + std::to_string(i) +
              "\" layer=\"0\"><p name=\"Id\" value=\"" + std::to_string(1000 + i) +
              "\"/><component name=\"A\"><p name=\"Label\" value=\"box " + std::to_string(i) +
              "\"/></component></object>\n";
    return list + "</objects>\n";
  };
  ASSERT_TRUE(LoadText(Header(objects(2)))) << Entries();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string small = ReadAll(mLevelFile);
  ASSERT_NE(small.find("editorname=\"crate1\""), std::string::npos) << small;

  ASSERT_TRUE(LoadText(Header(objects(300)))) << Entries();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  ASSERT_GT(ReadAll(mLevelFile).size(), 10 * small.size());

  ASSERT_TRUE(LoadText(small)) << Entries();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_EQ(ReadAll(mLevelFile), small);
  ASSERT_TRUE(LoadText(Header(objects(300)))) << Entries();
  mLevel.Save(true);
  ASSERT_TRUE(LoadText(small)) << Entries();
  mLevel.Save(true);
  EXPECT_EQ(ReadAll(mDir.path() / "city.autosave"), small);
}

TEST_F(LevelFileTest, AutosaveWritesOnlyTheCopyWithEveryObjectInline) {
  OpenSolution(mDir.path() / "s.lvs", "<solution><users><user name=\"artist\"/></users></solution>");
  CLevelObject* owned = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Crate"));
  owned->GetUserProperty()->SetValueString("artist");
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLog.Clear();
  mLevel.Save(true);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "SAVE : Saved \"city.autosave\"."), 1) << Entries();
  EXPECT_FALSE(fs::exists(mLevelFile));
  const std::string copy = ReadAll(mDir.path() / "city.autosave");
  EXPECT_NE(copy.find("user=\"artist\" hasfile=\"F\""), std::string::npos) << copy;
  EXPECT_NE(copy.find("<p name=\"Hits\" value=\"0\" />"), std::string::npos) << copy;

  // The level file itself puts that object in a fragment file.
  EXPECT_TRUE(mLevel.Save(false)) << Entries();
  EXPECT_NE(ReadAll(mLevelFile).find("user=\"artist\" hasfile=\"T\" id=\"" + std::to_string(owned->GetId()) + "\" />"),
            std::string::npos)
      << ReadAll(mLevelFile);
  EXPECT_TRUE(fs::exists(mDir.path() / "artist" / ("city_" + std::to_string(owned->GetId()) + ".lvf")));
}

TEST_F(LevelFileTest, BackupOnSaveWritesAPrivateTimeStampedBackupAndLeavesTheAutosaveCopy) {
  const fs::path temp = mDir.path() / "temp";
  fs::create_directories(temp);
  lanthorn::test::ScopedEnv tmpdir("TMPDIR", temp.string().c_str());
  mSettings.SetBackupOnSave(true);
  WriteAll(mDir.path() / "city.autosave", "old copy");
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Buoy"));
  mLevel.Save(false);
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "SAVE : Saved backup and file \"city.lv\"."), 1) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "SAVE : Saved \"city.lv\"."), 0);
  EXPECT_EQ(ReadAll(mDir.path() / "city.autosave"), "old copy");
  const fs::path folder = temp / "FieldwrightBackupSaves";
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::vector<fs::path> backups{fs::directory_iterator(folder), fs::directory_iterator()};
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(std::regex_match(backups[0].filename().string(),
                               std::regex(R"(city_[0-9a-f]{8}_\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}\.lv)")))
      << backups[0];
  EXPECT_EQ(ReadAll(backups[0]), ReadAll(mLevelFile));

  // A folder of ours that others may enter is not used either.
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  mLog.Clear();
  mLevel.Save(false);
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, "SAVE : CANNOT CREATE BACKUP FILE!!! (the folder " + folder.string() +
                                               " cannot be made, belongs to another user or is open to others)"),
            1)
      << Entries();

  // A backup folder that belongs to someone else is not used.
  fs::remove_all(folder);
  fs::create_directories(folder);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    mLevel.Save(false);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_NE(Entries().find("SAVE : CANNOT CREATE BACKUP FILE!!!"), std::string::npos) << Entries();
  }
}

// A save killed before its rename leaves a hidden partial file beside the
// level; opening the level removes those of the level file and its autosave
// copy, and nothing else.
TEST_F(LevelFileTest, OpeningALevelRemovesWhatKilledSavesLeftBesideIt) {
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  CLevelObject* buoy = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Buoy"));
  ASSERT_NE(buoy, nullptr);
  const int id = buoy->GetId();
  ASSERT_TRUE(mLevel.Save(false)) << Entries();
  const std::string saved = ReadAll(mLevelFile);
  const std::vector<std::string> leftovers{".city.lv.Ab12cZ", ".city.lv.Qw34eR", ".city.autosave.x9Y8z7"};
  const std::vector<std::string> others{".city.lv.Ab12c", ".city.lv.Ab12cZ9", ".notes.txt.Ab12cZ", "notes.txt",
                                        "city.lv.Ab12cZ"};
  for (const std::string& name : leftovers) WriteAll(mDir.path() / name, "<?xml version=\"1.0\"?>\n<lev");
  for (const std::string& name : others) WriteAll(mDir.path() / name, "not the editor's");

  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  EXPECT_NE(mLevel.GetObjectById(id), nullptr);
  for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(mDir.path() / name)) << name;
  for (const std::string& name : others) EXPECT_EQ(ReadAll(mDir.path() / name), "not the editor's") << name;
  EXPECT_EQ(ReadAll(mLevelFile), saved);

  // While another editor holds the level for writing, its own save may be
  // under way: what lies beside the level stays.
  mLevel.ClearLevel();
  mLevel.ClearLevelPath();
  platform::files::CloseFile(mSolution.GetLevelFileLock());
  mSolution.SetLevelFileLock(platform::files::kInvalidFile);
  const platform::files::FileHandle held = platform::files::OpenFile(mLevelFile.string(), platform::files::kOpenRead);
  ASSERT_NE(held, platform::files::kInvalidFile);
  ASSERT_TRUE(platform::files::LockFile(held, true));
  WriteAll(mDir.path() / leftovers[0], "being written");
  EXPECT_TRUE(Load(mLevelFile)) << Entries();
  EXPECT_EQ(ReadAll(mDir.path() / leftovers[0]), "being written");
  platform::files::CloseFile(held);
}

TEST_F(LevelFileTest, SmallFileWarningStartsBelow140Bytes) {
  const char* warning =
      "SAVE : Size of save file is pretty small - if you have any objects in the level this might indicate an "
      "error - please check the saved file for errors.";
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  // The solution's name, relative to the level's folder, lengthens the file
  // byte by byte.
  auto openSolution = [this](size_t nameLength) {
    OpenSolution(mDir.path() / (std::string(nameLength - 4, 's') + ".lvs"), "<solution/>");
  };
  openSolution(5);
  mLevel.Save(false);
  const size_t withFive = ReadAll(mLevelFile).size();
  ASSERT_LE(withFive, 139u);
  for (const size_t size : {139u, 140u}) {
    openSolution(5 + size - withFive);
    mLog.Clear();
    mLevel.Save(false);
    ASSERT_EQ(ReadAll(mLevelFile).size(), size);
    EXPECT_EQ(Count(SLogEntry::KIND_WARNING, warning), size == 139u ? 1 : 0) << size;
  }
  // An autosave looks at the copy it wrote, not at the level file.
  openSolution(5 + 139 - withFive);
  mLog.Clear();
  mLevel.Save(true);
  EXPECT_EQ(ReadAll(mDir.path() / "city.autosave").size(), 139u);
  EXPECT_EQ(Count(SLogEntry::KIND_WARNING, warning), 1);
}

// The user is written as the object's "User" value says, whether or not the
// solution lists it; only a listed user would move the object to a fragment.
TEST_F(LevelFileTest, UserAttributeIsTheObjectsUserText) {
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  CLevelObject* crate = mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Crate"));
  crate->GetUserProperty()->SetValueString("visitor");
  mLevel.Save(false);  // no solution open
  EXPECT_NE(ReadAll(mLevelFile).find("user=\"visitor\" hasfile=\"F\""), std::string::npos) << ReadAll(mLevelFile);

  OpenSolution(mDir.path() / "s.lvs", "<solution><users><user name=\"artist\"/></users></solution>");
  mLevel.Save(false);  // a solution without that user
  EXPECT_NE(ReadAll(mLevelFile).find("user=\"visitor\" hasfile=\"F\""), std::string::npos) << ReadAll(mLevelFile);
}

TEST_F(LevelFileTest, LoadPluginsKeepsTheLockOfTheOpenLevel) {
  ASSERT_TRUE(LoadText(Header("\t<objects />\n", "\t<plugins>\n\t\t<plugin name=\"p.dll\" />\n\t</plugins>\n")))
      << Entries();
  ASSERT_NE(mSolution.GetLevelFileLock(), platform::files::kInvalidFile);
  mLevel.LoadPlugins();
  EXPECT_EQ(mLevel.GetPluginNames(), std::vector<wxString>{"p.dll"});
  EXPECT_NE(mSolution.GetLevelFileLock(), platform::files::kInvalidFile);
}

// The solution's level temp folder is made inside the level folder only.
TEST_F(LevelFileTest, UnsafeLevelTempFolderIsRefused) {
  const fs::path inside = mDir.path() / "levels";
  fs::create_directories(inside);
  mLevelFile = inside / "city.lv";
  for (const char* name : {"../escaped", "/tmp/lanthorn-absolute-tmp", "a/../../escaped"}) {
    SCOPED_TRACE(name);
    OpenSolution(mDir.path() / "s.lvs", std::string("<solution><level_tmp_directory name=\"") + name + "\"/></solution>");
    ASSERT_EQ(mSolution.GetSolutionFile()->GetLevelTmpDirectory(), name);
    mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
    mLog.Clear();
    mLevel.Save(false);
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, std::string("SAVE : The solution's level temp folder \"") + name +
                                               "\" is refused: it must be a relative path inside the level folder, "
                                               "without \"..\"!!!"),
              1)
        << Entries();
    EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "SAVE : Saved \"city.lv\"."), 1) << Entries();
  }
  EXPECT_FALSE(fs::exists(mDir.path() / "escaped"));
  EXPECT_FALSE(fs::exists("/tmp/lanthorn-absolute-tmp"));

  OpenSolution(mDir.path() / "s.lvs", "<solution><level_tmp_directory name=\"tmp/work\"/></solution>");
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLevel.Save(false);
  EXPECT_TRUE(fs::is_directory(inside / "tmp" / "work"));
}

TEST_F(LevelFileTest, SavePluginsRewritesOnlyTheList) {
  const std::string original = "<?xml version=\"1.0\"?>\n<level>\n\t<version value=\"1.0\" />\n\t<solution name=\"x\" "
                               "/>\n\t<plugins>\n\t\t<plugin name=\"old.dll\" />\n\t</plugins>\n\t<objects>\n\t\t<odd "
                               "/>\n\t</objects>\n</level>\n";
  WriteAll(mLevelFile, original);
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLevel.LoadPlugins();
  EXPECT_EQ(mLevel.GetPluginNames(), std::vector<wxString>{"old.dll"});
  EXPECT_EQ(mSolution.GetLevelFileLock(), platform::files::kInvalidFile);
  mLevel.SetPluginNames({"a.dll", "b.dll"});
  mLevel.SavePlugins();
  std::string expected = original;
  expected.replace(expected.find("\t\t<plugin name=\"old.dll\" />\n"), 28,
                   "\t\t<plugin name=\"a.dll\" />\n\t\t<plugin name=\"b.dll\" />\n");
  EXPECT_EQ(ReadAll(mLevelFile), expected);

  // Without "objects" the old list goes and none is written.
  WriteAll(mLevelFile, "<level><plugins><plugin name=\"x\"/></plugins></level>");
  mLevel.SavePlugins();
  EXPECT_EQ(ReadAll(mLevelFile), "<?xml version=\"1.0\"?>\n<level />\n");
}

TEST_F(LevelFileTest, LightSettingsAreSavedAfterAGoodSaveOnly) {
  CLightBuilder lights;
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  const fs::path settings = mDir.path() / "city_LightBuilder.xml";
  mLevel.Save(false);
  EXPECT_TRUE(fs::exists(settings)) << Entries();
  fs::remove(settings);
  ASSERT_EQ(chmod(mLevelFile.c_str(), 0444), 0);
  mLevel.Save(false);
  EXPECT_FALSE(fs::exists(settings)) << Entries();
}

// ---------------------------------------------------------------------------
// Failed writes

TEST_F(LevelFileTest, FailedWritesLeaveTheOldFileByteIdentical) {
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Crate"));
  mLevel.Save(false);
  const std::string old = ReadAll(mLevelFile);
  mLevel.CreateObject(mLevel.CreateRoot(), mObjects.FindTemplate("Crate"));

  // The file system refuses the bytes past the first 64.
  rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  mLog.Clear();
  mLevel.Save(false);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "SAVE : CANNOT CREATE FILE!!! (" + mLevelFile.string() + ": File too large)"),
            1)
      << Entries();
  EXPECT_EQ(ReadAll(mLevelFile), old);
  EXPECT_EQ(ReadAll(mDir.path() / "city.autosave"), old);

  // A folder that may not be written (root may write anywhere).
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(mDir.path().c_str(), 0555), 0);
    mLog.Clear();
    mLevel.Save(false);
    chmod(mDir.path().c_str(), 0755);
    EXPECT_EQ(
        Count(SLogEntry::KIND_ERROR, "SAVE : CANNOT CREATE FILE!!! (" + mLevelFile.string() + ": Permission denied)"),
        1)
        << Entries();
    EXPECT_EQ(ReadAll(mLevelFile), old);
  }

  // A save killed part-way (the size limit's signal ends the process).
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &small);
    mLevel.Save(false);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_EQ(ReadAll(mLevelFile), old);
  mLevel.Save(false);
  EXPECT_NE(ReadAll(mLevelFile), old);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(mDir.path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);  // the level and its autosave copy: no half-written leftovers
}

// ---------------------------------------------------------------------------
// The sample solution's levels

TEST_F(LevelFileTest, SampleLevelsAreWhatThisEditorSaves) {
  const fs::path copy = mDir.path() / "harbour";
  fs::copy(kLevelFileSamples, copy, fs::copy_options::recursive);
  for (const char* name : {"harbour_day", "harbour_night"}) {
    const fs::path level = copy / "levels" / (std::string(name) + ".lv");
    const std::string saved = ReadAll(level);
    mLog.Clear();
    ASSERT_TRUE(Load(level)) << Entries();
    // This fixture has no render device, so the models are not built (each
    // says so); the program test below loads the levels with one.
    size_t errors = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR && !entry->m_text.Contains(":Mesh loading: Cannot load mesh"))
        ++errors;
    EXPECT_EQ(errors, 0u) << Entries();
    ASSERT_NE(mSolution.GetSolutionFile(), nullptr);
    EXPECT_EQ(mSolution.GetSolutionFile()->GetName(), "harbour");
    std::vector<CLevelObject*> objects;
    mLevel.GetAllObjects(objects, nullptr);
    std::set<wxString> templates;
    int groups = 0, scripts = 0, arrays = 0, curves = 0;
    for (CLevelObject* object : objects) {
      groups += object->IsGroup() ? 1 : 0;
      if (object->GetTemplate() == nullptr || object->IsGroup()) continue;
      templates.insert(object->GetTemplateName());
      for (CBaseProperty* property : object->GetTemplate()->GetProperties()) {
        scripts += property->IsScript() && !property->AsScript()->GetFunctions().empty() ? 1 : 0;
        arrays += property->IsArrayProperty() && property->AsArrayProperty()->GetSize() > 0 ? 1 : 0;
        curves += property->IsCurveProperty() ? 1 : 0;
      }
    }
    EXPECT_GE(templates.size(), 10u);
    EXPECT_GE(groups, 2);
    EXPECT_GE(scripts, 1);
    EXPECT_GE(arrays, 1);
    EXPECT_GE(curves, 1);
    mLevel.Save(false);
    EXPECT_EQ(ReadAll(level), saved) << name;
  }
  // The night level takes the ids of its own range.
  EXPECT_EQ(mSettings.GetIdRangeMin(), 1000 + 100000);
  EXPECT_NE(mLevel.GetObjectById(101006), nullptr);
}

// Without a scene there is nowhere to put a model: the load loads none and
// reports none missing, object after object; the file names stay in the
// objects (the level saves back as it was read) and a model set afterwards
// is not reported either.
TEST_F(LevelFileTest, WithoutASceneModelsAreNeitherLoadedNorReported) {
  const fs::path copy = mDir.path() / "harbour";
  fs::copy(kLevelFileSamples, copy, fs::copy_options::recursive);
  const fs::path level = copy / "levels" / "harbour_day.lv";
  const std::string saved = ReadAll(level);
  const auto errors = [this] {
    size_t count = 0;
    for (const SLogEntry* entry : mLog.GetEntries()) count += entry->m_kind == SLogEntry::KIND_ERROR ? 1 : 0;
    return count;
  };
  mLog.Clear();
  ASSERT_TRUE(Load(level)) << Entries();
  EXPECT_EQ(errors(), 0u) << Entries();
  std::vector<CLevelObject*> objects;
  mLevel.GetAllObjects(objects, nullptr);
  int withModel = 0;
  for (CLevelObject* object : objects) {
    wxString mesh;
    if (object->GetTemplate() == nullptr || !object->GetTemplate()->GetSyncMeshFile(mesh) || mesh.empty()) continue;
    ++withModel;
    EXPECT_NE(object->SetPropertyValue("MeshFile", "Mesh", "meshes\\missing.bdae", false), nullptr);
  }
  EXPECT_GE(withModel, 3);
  EXPECT_EQ(errors(), 0u) << Entries();
  ASSERT_TRUE(Load(level)) << Entries();
  mLevel.Save(false);
  EXPECT_EQ(ReadAll(level), saved);
}

// The built editor exports the sample's levels from the command line: each
// level loads in export mode, and the level files, the template files and
// the resource configuration are the golden ones (paths below the solution).
TEST(LevelFileProgram, LevelExportLoadsEverySampleLevel) {
  lanthorn::test::ScopedTempDir folder{"lanthorn-level-export"};
  const fs::path copy = folder.path() / "harbour";
  fs::copy(kLevelFileSamples, copy, fs::copy_options::recursive);
  std::string out, err;
  const std::optional<int> status = lanthorn::test::RunEditor(
      {"-elvs", (copy / "harbour.lvs").string()}, folder.path(),
      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_CONFIG_HOME", folder.path().string()}},
      &out, &err);
  ASSERT_TRUE(status.has_value()) << out << err;
  EXPECT_EQ(*status, 0) << out << err;
  for (const char* level : {"levels\\harbour_day.lv", "levels\\harbour_night.lv"})
    EXPECT_NE(out.find(std::string("*** Export Level ") + level + " ..."), std::string::npos) << out;
  EXPECT_EQ(out.find("could not be loaded"), std::string::npos) << out;
  EXPECT_EQ(out.find("LOAD : "), std::string::npos) << out;
  // The program's folder has no light builder settings yet: no error, a
  // plain line. An export reads no level's. The built-in effects are read
  // from the program's folder, not from the level's, so nothing draws as pink
  // wireframe. The one error is the engine's own on its null driver, which
  // cannot make the mipmaps its built-in font asks for.
  std::vector<std::string> errors;
  for (size_t at = out.find("ERROR: "); at != std::string::npos; at = out.find("ERROR: ", at + 1))
    errors.push_back(out.substr(at, out.find('\n', at) - at));
  EXPECT_EQ(errors, std::vector<std::string>{"ERROR: texture #DefaultFont: disabling mipmaps for texture with level 0 "
                                             "only data because mipmap generation is not supported"})
      << out;
  EXPECT_EQ(out.find("DefaultEffects.bdae"), std::string::npos) << out;
  EXPECT_EQ(out.find("pink wireframe"), std::string::npos) << out;
  EXPECT_NE(out.find("Load LightBuilder.xml: there is no such file yet, using default values."), std::string::npos)
      << out;
  const fs::path golden = fs::path(LANTHORN_TEST_DATA_DIR) / "level_export" / "harbour";
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(golden)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), golden);
    EXPECT_EQ(ReadAll(copy / relative), ReadAll(entry.path())) << relative;
    ++files;
  }
  EXPECT_EQ(files, 5);
}

}  // namespace

// ---------------------------------------------------------------------------
// Fragment files

namespace {

// Runs a command line of fixed words and returns what it printed.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// One object of the template "Box" (which takes children) with its id, user
// and children, as the level file holds it inline.
std::string BoxElement(int id, const std::string& user, const std::string& children = "",
                       const std::string& indent = "\t\t") {
  return indent + "<object name=\"Box\" editorname=\"box" + std::to_string(id) + "\" layer=\"0\" user=\"" + user +
         "\" hasfile=\"F\">\n" + indent + "\t<p name=\"Id\" value=\"" + std::to_string(id) + "\" />\n" + indent +
         "\t<children>\n" + children + indent + "\t</children>\n" + indent + "</object>\n";
}

std::string BuoyElement(int id, const std::string& indent) {
  return indent + "<object name=\"Buoy\" editorname=\"buoy" + std::to_string(id) + "\" layer=\"0\">\n" + indent +
         "\t<p name=\"Id\" value=\"" + std::to_string(id) + "\" />\n" + indent + "</object>\n";
}

// A level "town" in a Subversion working copy whose solution names the users
// ann and bob; their folders are under version control already, as a team
// keeps them.
class LevelFragmentTest : public LevelFileTest {
 protected:
  void SetUp() override {
    ASSERT_NE(Output("command -v svnadmin"), "") << "the Subversion client is missing (scripts/install-deps.sh)";
    mRepository = mDir.path() / "repository";
    mCopy = mDir.path() / "copy";
    Output("svnadmin create " + mRepository.string());
    Output("svn checkout -q file://" + mRepository.string() + " " + mCopy.string());
    ASSERT_TRUE(fs::is_directory(mCopy / ".svn"));
    UseSolution("tmp");
    fs::create_directories(mCopy / "tmp" / "ann");
    fs::create_directories(mCopy / "tmp" / "bob");
    Output("svn add -q " + (mCopy / "tmp").string());
    mLevelFile = mCopy / "town.lv";
  }

  void UseSolution(const std::string& tmpFolder, const std::string& users = "<user name=\"ann\"/><user name=\"bob\"/>") {
    std::string text = "<solution><users>" + users + "</users>";
    if (!tmpFolder.empty()) text += "<level_tmp_directory name=\"" + tmpFolder + "\"/>";
    OpenSolution(mDir.path() / "s.lvs", text + "</solution>");
    AddTemplate("Box", "ALLOW_CHILDREN", PARTS_ID);
  }

  bool LoadObjects(const std::string& objects) {
    return LoadText(Header("\t<objects>\n" + objects + "\t</objects>\n"));
  }
  bool Save() {
    mLog.Clear();
    return mLevel.Save(false);
  }
  fs::path Fragment(const std::string& user, int id, const std::string& tmp = "tmp") const {
    return (tmp.empty() ? mCopy : mCopy / tmp) / user / ("town_" + std::to_string(id) + ".lvf");
  }
  std::string SvnStatus(const fs::path& file) const { return Output("svn status " + file.string()); }
  std::string Level() const { return ReadAll(mLevelFile); }
  static std::string Path(const fs::path& file) { return file.string(); }

  fs::path mRepository, mCopy;
};

}  // namespace

TEST_F(LevelFragmentTest, UserNoneKeepsTheContentInline) {
  ASSERT_TRUE(LoadObjects(BoxElement(42, "NONE", BuoyElement(43, "\t\t\t\t")))) << Entries();
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_NE(Level().find("user=\"NONE\" hasfile=\"F\">"), std::string::npos) << Level();
  EXPECT_NE(Level().find("editorname=\"buoy43\""), std::string::npos) << Level();
  EXPECT_FALSE(fs::exists(Fragment("ann", 42)));
}

TEST_F(LevelFragmentTest, UsersObjectGoesToItsFragmentFile) {
  for (const std::string tmp : {"tmp", ""}) {
    SCOPED_TRACE(tmp);
    UseSolution(tmp);
    ASSERT_TRUE(LoadObjects(BoxElement(42, "ann", BuoyElement(43, "\t\t\t\t")))) << Entries();
    ASSERT_TRUE(Save()) << Entries();
    const fs::path file = Fragment("ann", 42, tmp);
    ASSERT_TRUE(fs::exists(file)) << Entries();
    // The level file keeps an empty element that points to the fragment.
    EXPECT_NE(Level().find("<object name=\"Box\" editorname=\"box42\" layer=\"0\" user=\"ann\" hasfile=\"T\" id=\"42\" />"),
              std::string::npos)
        << Level();
    EXPECT_EQ(Level().find("buoy43"), std::string::npos) << Level();
    pugi::xml_document fragment;
    ASSERT_TRUE(fragment.load_file(file.c_str()));
    const pugi::xml_node root = fragment.document_element();
    EXPECT_STREQ(root.name(), "level_fragment");
    const pugi::xml_node owner = root.child("object");
    EXPECT_STREQ(owner.attribute("user").value(), "ann");
    EXPECT_STREQ(owner.attribute("hasfile").value(), "T");
    EXPECT_STREQ(owner.attribute("id").value(), "42");
    EXPECT_NE(ReadAll(file).find("editorname=\"buoy43\""), std::string::npos);
  }
}

TEST_F(LevelFragmentTest, FirstSaveAddsTheFragmentToSvnOnce) {
  lanthorn::test::ScopedMessageBoxes boxes;
  ASSERT_TRUE(LoadObjects(BoxElement(42, "ann"))) << Entries();
  ASSERT_TRUE(Save()) << Entries();
  const std::string path = mCopy.string() + "/tmp/ann/town_42.lvf";
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Try svn add: " + path), 1) << Entries();
  EXPECT_EQ(SvnStatus(Fragment("ann", 42)).substr(0, 1), "A");
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, "Info");
  EXPECT_EQ(boxes.Requests()[0].icon, platform::dialogs::Icon::Information);
  EXPECT_EQ(boxes.Requests()[0].text, path + " added to svn, please commit with level!");

  ASSERT_TRUE(Save()) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Try svn add: " + path), 0) << Entries();
  EXPECT_EQ(boxes.Requests().size(), 1u);
}

// The folder of bob is not under version control: the add fails. A name
// with blanks and ";" reaches svn as one path, not as a second command.
TEST_F(LevelFragmentTest, FailingSvnAddShowsTheErrorTwice) {
  lanthorn::test::ScopedMessageBoxes boxes;
  UseSolution("", "<user name=\"b; touch pwned\"/>");
  fs::remove_all(mCopy / ".svn");
  ASSERT_TRUE(LoadObjects(BoxElement(42, "b; touch pwned"))) << Entries();
  ASSERT_TRUE(Save()) << Entries();
  const fs::path file = Fragment("b; touch pwned", 42, "");
  EXPECT_TRUE(fs::exists(file));
  const std::string text =
      "Adding " + Path(file) + " to svn from command line FAILED! Please contact Dev, and add this file manually!!!";
  ASSERT_EQ(boxes.Requests().size(), 2u);
  for (const platform::dialogs::MessageBoxRequest& box : boxes.Requests()) {
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, platform::dialogs::Icon::Error);
    EXPECT_EQ(box.text, text);
  }
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(mCopy / "pwned"));
}

// Content in a fragment file counts as the level's: an edit there makes the
// level modified, its save makes it unmodified again.
TEST_F(LevelFragmentTest, EditsInsideAFragmentMakeTheLevelModified) {
  UseSolution("tmp");
  ASSERT_TRUE(LoadObjects(BoxElement(42, "ann", BuoyElement(43, "\t\t\t\t")))) << Entries();
  EXPECT_FALSE(mLevel.IsModified());
  ASSERT_TRUE(Save()) << Entries();
  ASSERT_TRUE(fs::exists(Fragment("ann", 42)));
  EXPECT_FALSE(mLevel.IsModified());
  mLevel.GetObjectById(43)->SetObjectName("renamed", false, false);
  EXPECT_TRUE(mLevel.IsModified());
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_FALSE(mLevel.IsModified());
  EXPECT_NE(ReadAll(Fragment("ann", 42)).find("editorname=\"renamed\""), std::string::npos);
}

TEST_F(LevelFragmentTest, GroupsAutosavesAndNestedUsers) {
  // A group of ann holding a box of bob.
  const std::string objects = "\t\t<group name=\"yard\" id=\"50\" user=\"ann\" hasfile=\"F\">\n" +
                              BoxElement(51, "bob", BuoyElement(52, "\t\t\t\t\t"), "\t\t\t") + "\t\t</group>\n";
  ASSERT_TRUE(LoadObjects(objects)) << Entries();
  CLevelObject* group = mLevel.GetObjectById(50);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(group->GetUserProperty(), nullptr);
  wxString user;
  group->GetUserProperty()->GetValueString(user);
  ASSERT_EQ(user, "ann");
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_NE(Level().find("<group name=\"yard\" id=\"50\" user=\"ann\" hasfile=\"T\" />"), std::string::npos) << Level();
  const std::string annFile = ReadAll(Fragment("ann", 50));
  EXPECT_NE(annFile.find("<group name=\"yard\" id=\"50\" user=\"ann\" hasfile=\"T\">"), std::string::npos) << annFile;
  EXPECT_NE(annFile.find("<object name=\"Box\" editorname=\"box51\" layer=\"0\" user=\"bob\" hasfile=\"T\" id=\"51\" />"),
            std::string::npos)
      << annFile;
  const std::string bobFile = ReadAll(Fragment("bob", 51));
  EXPECT_NE(bobFile.find("editorname=\"buoy52\""), std::string::npos) << bobFile;

  // The autosave copy holds everything inline.
  mLevel.Save(true);
  const std::string copy = ReadAll(mCopy / "town.autosave");
  EXPECT_NE(copy.find("<group name=\"yard\" id=\"50\" user=\"ann\" hasfile=\"F\">"), std::string::npos) << copy;
  EXPECT_NE(copy.find("editorname=\"buoy52\""), std::string::npos) << copy;
}

TEST_F(LevelFragmentTest, FormerUsersFragmentGoesAfterAGoodSave) {
  ASSERT_TRUE(LoadObjects(BoxElement(42, "ann"))) << Entries();
  ASSERT_TRUE(Save()) << Entries();
  ASSERT_TRUE(fs::exists(Fragment("ann", 42)));
  CLevelObject* box = mLevel.GetObjectById(42);
  box->GetUserProperty()->SetValueString("bob");
  box->AddFormerUser(1);
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_FALSE(fs::exists(Fragment("ann", 42)));
  EXPECT_TRUE(fs::exists(Fragment("bob", 42)));
  EXPECT_TRUE(box->GetFormerUsers().empty());

  // Back to ann and on to "NONE" before one save: inline again, and the
  // file of bob stays on disk.
  box->GetUserProperty()->SetValueString("NONE");
  box->AddFormerUser(2);
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_NE(Level().find("user=\"NONE\" hasfile=\"F\">"), std::string::npos) << Level();
  EXPECT_TRUE(fs::exists(Fragment("bob", 42)));
}

// Changed back to the user it had: the file just written is not deleted.
TEST_F(LevelFragmentTest, FormerUserThatIsTheCurrentOneKeepsTheFile) {
  ASSERT_TRUE(LoadObjects(BoxElement(42, "ann"))) << Entries();
  CLevelObject* box = mLevel.GetObjectById(42);
  box->AddFormerUser(2);
  box->AddFormerUser(1);
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_TRUE(fs::exists(Fragment("ann", 42)));
}

TEST_F(LevelFragmentTest, HasfileWithoutIdReadsTheElementsOwnContent) {
  std::string box = BoxElement(42, "ann", BuoyElement(43, "\t\t\t\t"));
  box.replace(box.find("hasfile=\"F\""), 11, "hasfile=\"T\"");
  ASSERT_TRUE(LoadObjects(box)) << Entries();
  EXPECT_NE(mLevel.GetObjectById(43), nullptr);
}

TEST_F(LevelFragmentTest, MissingFragmentFailsTheLoadWithoutAWindow) {
  lanthorn::test::ScopedMessageBoxes boxes;
  const std::string level = Header("\t<objects>\n\t\t<object name=\"Box\" editorname=\"box42\" layer=\"0\" user=\"ann\" "
                                   "hasfile=\"T\" id=\"42\" />\n\t</objects>\n");
  mLog.Clear();
  EXPECT_FALSE(LoadText(level));
  const std::string path = mCopy.string() + "/tmp/ann/town_42.lvf";
  const std::string message = "LOAD : CANNOT OPEN SUB LEVEL FILE " + path +
                              " !!! File was not found.  Ask ann To Commit it to SVN ! Editor will EXIT to prevent "
                              "lost of data, and ALL Export Will Fail!";
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, message), 1) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "lvf File missing!"), 1) << Entries();
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, "Error");
  EXPECT_EQ(boxes.Requests()[0].text, message);
  // Nothing is left that a save could write over the level file.
  EXPECT_TRUE(mLevel.GetLevelFileName().empty());
  EXPECT_EQ(Level(), level);
}

TEST_F(LevelFragmentTest, TwoUsersFragmentsSaveLoadAndSaveBackIdentical) {
  ASSERT_TRUE(LoadObjects(BoxElement(42, "ann", BuoyElement(43, "\t\t\t\t")) +
                          BoxElement(44, "bob", BoxElement(45, "ann", BuoyElement(46, "\t\t\t\t\t\t"), "\t\t\t\t"))))
      << Entries();
  ASSERT_TRUE(Save()) << Entries();
  const std::string level = Level();
  const std::string ann42 = ReadAll(Fragment("ann", 42));
  const std::string bob44 = ReadAll(Fragment("bob", 44));
  const std::string ann45 = ReadAll(Fragment("ann", 45));
  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  ASSERT_NE(mLevel.GetObjectById(46), nullptr);
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_EQ(Level(), level);
  EXPECT_EQ(ReadAll(Fragment("ann", 42)), ann42);
  EXPECT_EQ(ReadAll(Fragment("bob", 44)), bob44);
  EXPECT_EQ(ReadAll(Fragment("ann", 45)), ann45);
}

// A fragment that cannot be written fails the level save: the level file
// keeps pointing to the fragment on disk, which still holds the content.
TEST_F(LevelFragmentTest, UnwritableFragmentLeavesTheLevelFileAsItWas) {
  ASSERT_TRUE(LoadObjects(BoxElement(42, "NONE"))) << Entries();
  ASSERT_TRUE(Save()) << Entries();
  const std::string before = Level();
  mLevel.GetObjectById(42)->GetUserProperty()->SetValueString("ann");
  fs::create_directories(Fragment("ann", 42));  // a folder where the file goes
  EXPECT_FALSE(Save());
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "SAVE : CANNOT SAVE  FILE !!!" + Path(Fragment("ann", 42)) + " (" +
                                             Path(Fragment("ann", 42)) + ": Is a directory)"),
            1)
      << Entries();
  EXPECT_EQ(Level(), before);
}

// A fragment that does not parse is never saved over: the level file still
// points to it, and the file stays as it was.
TEST_F(LevelFragmentTest, DamagedFragmentIsLeftForMending) {
  ASSERT_TRUE(LoadObjects(BoxElement(42, "ann", BuoyElement(43, "\t\t\t\t")))) << Entries();
  ASSERT_TRUE(Save()) << Entries();
  std::string damaged = ReadAll(Fragment("ann", 42));
  damaged.resize(damaged.size() / 2);
  WriteAll(Fragment("ann", 42), damaged);
  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  EXPECT_EQ(mLevel.GetObjectById(43), nullptr);
  EXPECT_GE(ErrorCount(), 1u);
  ASSERT_TRUE(Save()) << Entries();
  EXPECT_EQ(ReadAll(Fragment("ann", 42)), damaged);
  EXPECT_NE(Level().find("user=\"ann\" hasfile=\"T\""), std::string::npos) << Level();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "SAVE : The fragment file " + Path(Fragment("ann", 42)) +
                                             " could not be read when the level was loaded; it is left as it is, so "
                                             "that it can be mended!!!"),
            1)
      << Entries();
}

TEST_F(LevelFragmentTest, DeepTruncatedAndHugeFragmentsLoadWithoutHarm) {
  struct SCase {
    const char* name;
    std::string content;
    bool read;
  };
  std::string deep = "<level_fragment>";
  for (int i = 0; i < 100000; ++i) deep += "<group name=\"g\">";
  std::string closed = deep;
  for (int i = 0; i < 100000; ++i) closed += "</group>";
  closed += "</level_fragment>";
  // 50 MB around the owner's content.
  const std::string huge = "<level_fragment><!--" + std::string(50u * 1024 * 1024, 'x') +
                           "--><object name=\"Box\"><p name=\"Id\" value=\"42\" /></object></level_fragment>";
  const std::vector<SCase> cases = {{"deep and truncated", deep, false},
                                    {"deep", closed, false},
                                    {"truncated", "<level_fragment><object name=\"Box\"><p name=", false},
                                    {"50 MB", huge, true}};
  const std::string level = Header("\t<objects>\n\t\t<object name=\"Box\" editorname=\"box42\" layer=\"0\" user=\"ann\" "
                                   "hasfile=\"T\" id=\"42\" />\n\t</objects>\n");
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(Fragment("ann", 42), c.content);
    mLog.Clear();
    LoadText(level);
    if (c.read) {
      EXPECT_EQ(ErrorCount(), 0u) << Entries();
      EXPECT_NE(mLevel.GetObjectById(42), nullptr);
    } else {
      EXPECT_GE(ErrorCount(), 1u) << Entries();
    }
  }
}

// Names that would lead out of the level folder are refused: by the load
// (the element's own content is read), and by the save (the content stays
// inline).
TEST_F(LevelFragmentTest, UnsafeUsersAndIdsAreRefused) {
  struct SCase {
    const char* user;
    const char* id;
  };
  const std::vector<SCase> cases = {
      {"..", "42"}, {"a/b", "42"}, {"/tmp", "42"}, {"ann", "../42"}, {"ann", "4x2"}, {"ann", "/42"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.id);
    std::string box = BoxElement(42, c.user, BuoyElement(43, "\t\t\t\t"));
    box.replace(box.find("hasfile=\"F\""), 11, std::string("hasfile=\"T\" id=\"") + c.id + "\"");
    mLog.Clear();
    ASSERT_TRUE(LoadObjects(box)) << Entries();
    EXPECT_EQ(ErrorCount(), 1u) << Entries();
    EXPECT_NE(mLevel.GetObjectById(43), nullptr);
  }
  // A solution whose user names lead elsewhere.
  for (const char* user : {"..", "a/b", "/tmp/lanthorn-fragment-user"}) {
    SCOPED_TRACE(user);
    UseSolution("tmp", std::string("<user name=\"") + user + "\"/>");
    ASSERT_TRUE(LoadObjects(BoxElement(42, user, BuoyElement(43, "\t\t\t\t")))) << Entries();
    ASSERT_TRUE(Save()) << Entries();
    EXPECT_EQ(ErrorCount(), 1u) << Entries();
    EXPECT_NE(Level().find("hasfile=\"F\""), std::string::npos) << Level();
    EXPECT_NE(Level().find("buoy43"), std::string::npos) << Level();
  }
  EXPECT_FALSE(fs::exists("/tmp/lanthorn-fragment-user"));
  EXPECT_FALSE(fs::exists(mCopy / "town_42.lvf"));
}

// A level object that names a strings library has it loaded with the level;
// a relative name is found beside the level file.
TEST_F(LevelFileTest, LoadingALevelLoadsTheStringsLibraryItsObjectNames) {
  CGameObjectTemplate* lexicon = AddTemplate("Lexicon", "", PARTS_ID);
  lexicon->AddProperty(Prop("Strings", "string", "", "SYNC_STRINGS", "Texts"));
  CLevelObject* object = mLevel.CreateObject(mLevel.CreateRoot(), lexicon);
  object->SetPropertyValue("Strings", "Texts", "texts.xml", false);
  WriteAll(mDir.path() / "texts.xml", "<strings><stringwarray count=\"2\" value0=\"Hello\" value1=\"Bye\"/></strings>");
  mLevel.SetLevelPath(wxString::FromUTF8(mLevelFile.string()));
  mLevel.Save(false);
  mObjects.ClearStringLibrary();

  ASSERT_TRUE(Load(mLevelFile)) << Entries();
  EXPECT_EQ(mLevel.GetStringLibraryName(), "texts.xml");
  EXPECT_EQ(mObjects.GetStringWords(), "Hello Bye ");
}
