// The level export: the game's level file and its header, the files of
// "ExportTo" objects and EXPORT_TO templates, the records' order and framing,
// the refusals, and the resource configuration beside the files. Levels are
// built in memory from the sample libraries and a few small templates.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "IO/MemoryStream.h"
#include "GameObjects/ComponentTemplate.h"
#include "LevelManager/BuiltinObjects/GroupObject.h"
#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "Solution/Solution.h"
#include "levelObjectFixture.h"
#include "meshNode.h"
#include "messageBoxes.h"
#include "platform/files.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace fs = std::filesystem;
using lanthorn::test::PARTS_COLLISION;
using lanthorn::test::PARTS_NONE;
using lanthorn::test::ReadAll;
using lanthorn::test::WriteAll;
using orvane::core::triangle3df;
using orvane::core::vector3df;

namespace {

// Two steps up from the test data directory: a data directory of a/b/c gives a/samples.
// OpenSolution copies this folder, and the fixture's constructor names it as the folder of the
// built-in components.
const fs::path kLevelExportSamples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";
const fs::path kExportGolden = fs::path(LANTHORN_TEST_DATA_DIR) / "level_export";

// The two bytes differ, so a swapped byte order shows: little-endian, the header must hold 02 01.
// OpenSolution gives this value to the object library and LevelFile writes it into the expected
// header, so both sides of a comparison use the same version.
constexpr int16_t kVersion = 0x0102;

// Little-endian bytes written by hand from the file layout.
struct SExportBytes {
  // The bytes so far. Each method appends here and returns the object itself, so a record reads as
  // one chain in file order.
  std::string data;
  // The cast to unsigned comes before the shift, so negative values give their two's-complement
  // bytes: -1 becomes FF FF FF FF, and 1500 (0x5DC) becomes DC 05 00 00. The result does not
  // depend on the byte order of the machine that runs the test.
  SExportBytes& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) data += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  SExportBytes& u16(uint16_t v) {
    data += static_cast<char>(v & 0xFF);
    data += static_cast<char>(v >> 8);
    return *this;
  }
  SExportBytes& u8(uint8_t v) {
    data += static_cast<char>(v);
    return *this;
  }
  // Copies the bit pattern and does not convert the number: 1.0f is 0x3F800000 and is written as
  // 00 00 80 3F.
  SExportBytes& f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return i32(static_cast<int32_t>(bits));
  }
  // Appends by the string's own length, so zero bytes inside an already built record survive.
  SExportBytes& raw(const std::string& more) {
    data += more;
    return *this;
  }
};

// A whole level file: the table header, the level header, the records, the
// terminator and the narrow string table.
std::string LevelFile(int count, const std::string& records, const std::vector<std::string>& strings = {}) {
  // The body is built first because the header in front of it holds its size. `count` is passed in
  // and not derived from `records`: the level file also counts objects that are hidden or written
  // to another file, so the two often differ.
  SExportBytes body;
  body.u16(20054).u16(kVersion).i32(count).raw(records).i32(-1);
  SExportBytes file;
  // The number after the tag is the offset of the string table from the start of the file: 4 bytes
  // of tag, 4 of this number and 1 flag byte make 9, plus the body. With one 8-byte record the
  // body is 2 + 2 + 4 + 8 + 4 = 20 bytes and the number is 29.
  file.raw("TCID").i32(9 + static_cast<int>(body.data.size())).u8(0).raw(body.data);
  // The table is a count, then a length and the bytes of each string with no terminator. Without
  // strings it is four zero bytes.
  file.i32(static_cast<int>(strings.size()));
  for (const std::string& s : strings) file.i32(static_cast<int>(s.size())).raw(s);
  return file.data;
}

// The record of an object of the small templates below: template id, then
// the "Hp" marker.
std::string Rec(int templateId, int hp) { return SExportBytes().i32(templateId).i32(hp).data; }

// Turns bytes into text such as "4e 00 " so that a failed comparison prints something readable.
// The loop takes unsigned characters because a negative char would index outside the digits after
// the shift.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

// Fixture for exports of a level built in memory. A test calls OpenSolution first, since it makes
// the templates and the "work" folder, then usually Name to give the level its file, then adds
// objects and exports. Expected files are looked up below Work(), which is also the working
// directory by then.
class LevelExportTest : public lanthorn::test::LevelObjectFixture {
 public:
  LevelExportTest() : mRestore(fs::current_path()) {
    // Set in the constructor so that it is in place before OpenSolution loads the solution.
    SLibraryFiles files;
    files.builtinFolder = wxString::FromUTF8(kLevelExportSamples.string());
    mObjects.SetLibraryFiles(files);
  }
  // Closes the solution in the destructor's body, while the temporary folder and the base
  // fixture's level and object library still exist.
  ~LevelExportTest() override { mSolution.Close(); }

  // A copy of the sample solution with these `levels` settings and the
  // resource configuration "res.xml", then the small templates; the working
  // directory becomes the folder "work".
  void OpenSolution(const std::string& params = "", const std::string& lvcPath = "") {
    // The tests edit the solution's files, so they work on a copy and leave the samples as they
    // are. The copy does not overwrite existing files, so a second call in the same test would
    // throw.
    const fs::path copy = mDir.path() / "harbour";
    fs::copy(kLevelExportSamples, copy, fs::copy_options::recursive);
    std::string solution = ReadAll(copy / "harbour.lvs");
    // Puts the case's settings into the solution text before it is opened. The search text must
    // match the sample file exactly; if the sample changes, Replace reports the text it could not
    // find.
    Replace(solution, "params=\"\" export_lvc_path=\"export\"",
            "params=\"" + params + "\" export_lvc_path=\"" + lvcPath + "\"");
    WriteAll(copy / "harbour.lvs", solution);
    std::string components = ReadAll(copy / "libraries" / "harbour_components.xml");
    // Two edits in one: the configuration gets the plain name the tests look for in the working
    // directory, and an added line names "Anim" and "Stream" as the component and property that
    // mark a streamed animation. AnimStreamNamesCarryTheAttribute builds a template with just
    // those names.
    Replace(components, "<resconfig filename=\"..\\export\\resources.cfg\" />",
            "<resconfig filename=\"res.xml\" />\n\t<animstream animComponent=\"Anim\" animStreamProp=\"Stream\" />");
    WriteAll(copy / "libraries" / "harbour_components.xml", components);
    // Both edited files must be on disk by now. On failure the assertion leaves this method at
    // once, so the templates below are not made.
    ASSERT_TRUE(mSolution.Open(wxString::FromUTF8((copy / "harbour.lvs").string()))) << Entries();
    mSolutionFolder = copy;
    fs::create_directories(mDir.path() / "work");
    // Files without a folder land here, next to the solution's copy, which is why the cases reach
    // the copy as "../harbour".
    fs::current_path(mDir.path() / "work");
    mObjects.SetTemplatesVersion(kVersion);
    // The ids are fixed so that the expected records can be written by hand. They are set
    // explicitly on each template.
    AddSmall("Tiny", "", 1500);
    AddSmall("First", "EXPORT_FIRST", 1501);
    AddSmall("Box", "ALLOW_CHILDREN", 1502);
    AddSmall("Gate", "EXPORT_TO(level_{LEVEL_NAME}_{OBJECT_NAME}.bin)", 1504);
    // The pattern points one folder up, which the export has to refuse. "Gate" above is its
    // accepted counterpart: in the level "city" it gives level_city_Gate.bin.
    AddSmall("Outside", "EXPORT_TO(../{OBJECT_NAME}.bin)", 1507);
    // Has the terrain flag but no terrain part, which is one of the refusals tested below.
    AddSmall("Ground", "TERRAIN", 1508);
    CGameObjectTemplate* linked = AddTemplate("Linked", "", PARTS_NONE);
    linked->SetId(1505);
    // The value 77 is a marker: the export must put the parent's id, or -1 without a parent, in
    // its place. A 77 in the output means that the property was written as it stands.
    linked->AddProperty(Make("Parent", "int", "77", "SYNC_PARENT"));
    CGameObjectTemplate* rock = AddTemplate("Rock", "", PARTS_COLLISION);
    rock->SetId(1506);
    // The 5 is expected unchanged in the record, in front of the collision block, whatever number
    // of triangles the shapes have.
    rock->AddProperty(Make("Tris", "int", "5", "SYNC_COLLISION_TRIANGLES, SYNC_COLLISION_TYPE"));
    CGameObjectTemplate* group = AddTemplate("GroupObjects", "", PARTS_NONE);
    group->SetId(1509);
    CBaseProperty* exported = Make("Export", "bool", "true", "");
    // The property has to carry the group component's name, because the case that switches the
    // export off looks it up by that name. In the record it is the single byte after the template
    // id.
    exported->SetComponentName(BUILTIN_GROUP);
    exported->MarkBuiltin();
    group->AddProperty(exported);
    // The component whose part the export asks whether the group is written.
    static CComponentTemplate* groupComponent = new CComponentTemplate(BUILTIN_GROUP, true);
    group->AddComponentEntry(groupComponent);
    // Function-local statics are made on the first call and reused afterwards, so the templates of
    // different tests share these component objects.
    static CComponentTemplate* navMesh = new CComponentTemplate(BUILTIN_NAV_MESH, true);
    static CComponentTemplate* navSpace = new CComponentTemplate(BUILTIN_NAV_SPACE, true);
    AddSmall("Walkway", "NAV_MESH", 1512);
    // Looked up again by name because AddSmall returns nothing.
    mObjects.FindTemplate("Walkway")->AddComponentEntry(navMesh);
    AddSmall("Airspace", "NAV_SPACE", 1513);
    mObjects.FindTemplate("Airspace")->AddComponentEntry(navSpace);
  }

  // Changes the first match only. When the text is missing, the assertion ends this helper and not
  // its caller, so the test is marked as failed but goes on with the unchanged text.
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }

  // "Hp" is the one property these templates get, so a record is 8 bytes, the template id and the
  // marker, just as Rec writes it. Lengths such as 8 and 32 in the cases below count on that.
  void AddSmall(const char* name, const char* flags, int id) {
    CGameObjectTemplate* tmpl = AddTemplate(name, flags, PARTS_NONE);
    tmpl->SetId(id);
    tmpl->AddProperty(Make("Hp", "int", "0", ""));
  }

  // An object of a library template with its "Hp" marker set.
  CLevelObject* Add(CLevelObject* parent, const char* templateName, int hp = 0) {
    CGameObjectTemplate* library = mObjects.FindTemplate(templateName);
    EXPECT_NE(library, nullptr) << templateName;
    CLevelObject* object = mLevel.CreateObject(parent, library);
    // The marker goes to the object's own template, so objects of one library template can carry
    // different numbers and be told apart in the file. Templates without "Hp", such as "Linked"
    // and "Rock", skip this and `hp` has no effect.
    if (CBaseProperty* marker = object->GetTemplate()->FindProperty("Hp", "*")) marker->AsInt()->SetValue(hp);
    return object;
  }
  CLevelObject* Root() { return mLevel.CreateRoot(); }
  // The object's built-in part of that component, made as the level file's
  // reader makes the parts, with its data read from the element.
  template <class TPart>
  TPart* PartWithData(CLevelObject* object, const wchar_t* component, const char* element) {
    // The parts are made once per object; a second call reuses them. Each gets its owner before
    // the data is read. The returned pointer stays owned by the object.
    if (object->GetBuiltinObjects().empty()) IBuiltinObject::CreateBuiltinObjects(object);
    for (const std::unique_ptr<IBuiltinObject>& part : object->GetBuiltinObjects()) part->SetOwner(object);
    auto* part = dynamic_cast<TPart*>(object->GetBuiltinObject(component));
    EXPECT_NE(part, nullptr) << component;
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(element));
    // The two part types have readers of different names. `if constexpr` drops the branch that
    // does not fit, while a plain `if` would not compile for either type.
    if constexpr (std::is_same_v<TPart, CNavMeshObject>)
      EXPECT_TRUE(part->ReadNavMeshData(document.first_child()));
    else
      EXPECT_TRUE(part->ReadNavSpaceData(document.first_child()));
    return part;
  }
  // The level file's folder becomes the working directory, where the files
  // without a folder of their own are written.
  void Name(const char* level) { mLevel.SetLevelPath(wxString::FromUTF8((Work() / level).string())); }

  // Streams the level, or the given object when `root` is set, without writing a level file. The
  // string table is begun before the export and ended after it, so the result has the whole
  // framing that LevelFile builds and can be compared with it directly.
  std::string Stream(CLevelObject* root = nullptr, bool expectWritten = true) {
    CMemoryStream stream(1024);
    stream.BeginStringTable(false);
    EXPECT_EQ(mLevel.ExportToStream(stream, root), expectWritten) << Entries();
    stream.EndStringTable();
    // The length is passed explicitly because the bytes contain zeros.
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream.GetSize()));
  }

  // For errors whose ending the test does not want to fix, such as a parser's reason. Messages of
  // other kinds with the same start do not count.
  bool ErrorStartsWith(const wxString& start) const {
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_ERROR && entry->m_text.StartsWith(start)) return true;
    return false;
  }
  fs::path Work() const { return mDir.path() / "work"; }
  void PrepareRefusal();
  void ExpectRefused(CLevelObject* object, const wxString& reason);

  // Two collision shapes named a and b: one and two triangles.
  void GiveShapes(CLevelObject* object) {
    // Coordinates differ between the triangles so that a swapped corner, triangle or shape changes
    // the bytes. The name of the first shape does not reach the file while that of the second
    // does; see the case ShapesAAndB.
    boost::intrusive_ptr<lanthorn::test::MeshNode> a(new lanthorn::test::MeshNode("a"));
    a->AddTriangles({triangle3df(vector3df(1, 2, 3), vector3df(4, 5, 6), vector3df(7, 8, 9))});
    boost::intrusive_ptr<lanthorn::test::MeshNode> b(new lanthorn::test::MeshNode("b"));
    b->AddTriangles({triangle3df(vector3df(0, 0, 0), vector3df(1, 0, 0), vector3df(0, 1, 0)),
                     triangle3df(vector3df(0, 0, 1), vector3df(1, 0, 1), vector3df(0, 1, 1))});
    // The order of collection is the order of the shapes in the file. The triangles are built
    // once, after both shapes are in.
    object->CollectCollisionParts(a.get(), nullptr, true);
    object->CollectCollisionParts(b.get(), nullptr, true);
    object->BuildTriangles();
    // The object received raw pointers, so the fixture holds references that keep the nodes alive
    // after this method returns.
    mNodes.push_back(a);
    mNodes.push_back(b);
  }

  // Takes the folder in use before OpenSolution moves to "work".
  lanthorn::test::ScopedWorkingDirectory mRestore;
  lanthorn::test::ScopedTempDir mDir{"lanthorn-level-export"};
  CSolution mSolution;
  // Set once the solution has opened; the case with its own export folder needs it to create that
  // folder.
  fs::path mSolutionFolder;
  std::vector<boost::intrusive_ptr<lanthorn::test::MeshNode>> mNodes;
};

// The other tests compare with bytes built by LevelFile. This one compares with a stored file, so
// a mistake made both in the export and in LevelFile would still show.
TEST_F(LevelExportTest, HeaderBytesAreTheGoldenFile) {
  OpenSolution();
  Name("city.lv");
  Add(Root(), "Tiny", 7);
  ASSERT_TRUE(mLevel.ExportLevel()) << Entries();
  EXPECT_EQ(Hex(ReadAll(Work() / "city.lvc")), Hex(ReadAll(kExportGolden / "city.lvc")));
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported level to file \"city.lvc\""), 1) << Entries();
}

// ---------------------------------------------------------------------------
// The edge cases of the level file, one row each: the level is built, the
// level exported, and every named file compared byte for byte.

struct SCase {
  // Doubles as the test's name, so it must be unique and made of letters, digits or underscores.
  const char* name;
  // Goes into the solution's `params` setting; "nocol" is the one value used here.
  const char* params;
  // The solution's export folder, relative to the solution and written with backslashes as in the
  // sample. Where it is left empty, the files are expected in the working directory.
  const char* lvcPath;
  // Builds the level and fills the expected files (path relative to the
  // working directory, bytes) and the files that must not exist.
  std::function<void(LevelExportTest&, std::map<std::string, std::string>&, std::vector<std::string>&)> build;
};

// Lets the test framework print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SCase& c) { return out << c.name; }

class LevelExportCases : public LevelExportTest, public testing::WithParamInterface<SCase> {};

using Files = std::map<std::string, std::string>;
using Absent = std::vector<std::string>;

const SCase kCases[] = {
    {"UnnamedLevel", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       // Name is not called, so the level has no path and the export falls back to "unname", also
       // as the prefix of the "ExportTo" file.
       CLevelObject* root = c.Root();
       c.Add(root, "Tiny", 1);
       // The box moves to its own file but still counts in the level file, hence a count of 2 with
       // one record there.
       c.Add(root, "Box", 2)->GetExportToProperty()->SetValueString("north");
       files["unname.lvc"] = LevelFile(2, Rec(1500, 1));
       // Under the level root: the children block's length, 0, follows.
       files["unname_north.lvc"] = LevelFile(1, Rec(1502, 2) + SExportBytes().i32(0).data);
     }},
    {"ExportToTown", "", "",
     [](LevelExportTest& c, Files& files, Absent& absent) {
       c.Name("city.lv");
       CLevelObject* root = c.Root();
       c.Add(root, "Tiny", 1);
       CLevelObject* town = c.Add(root, "Box", 2);
       town->GetExportToProperty()->SetValueString("town");
       c.Add(town, "Tiny", 3);
       c.Add(root, "Tiny", 4);
       // The count covers all four objects, the town and its child included, though only two
       // records remain. The town's own file counts 2, and its length of 8 is the one "Tiny"
       // record inside.
       files["city.lvc"] = LevelFile(4, Rec(1500, 1) + Rec(1500, 4));
       // The town, the root of its file, keeps the length of its children:
       // its parent is the level root.
       files["city_town.lvc"] = LevelFile(2, Rec(1502, 2) + SExportBytes().i32(8).data + Rec(1500, 3));
       // The value of "ExportTo" is appended to the level's name, so a file with the bare value
       // must not appear.
       absent.push_back("town.lvc");
     }},
    {"ExportToInTheLvcFolder", "", "out\\levels",
     [](LevelExportTest& c, Files& files, Absent& absent) {
       c.Name("city.lv");
       CLevelObject* root = c.Root();
       c.Add(root, "Box", 2)->GetExportToProperty()->SetValueString("town");
       // The test makes the folder itself, so the case does not show whether the export would
       // create it. The backslash in the setting has to lead to the same nested folder.
       fs::create_directories(c.mSolutionFolder / "out" / "levels");
       // The single object went to the other file: a count of 1 with no record, only the
       // terminator after the header.
       files["../harbour/out/levels/city.lvc"] = LevelFile(1, "");
       files["../harbour/out/levels/city_town.lvc"] = LevelFile(1, Rec(1502, 2) + SExportBytes().i32(0).data);
       // A file in the working directory would mean that the configured folder was ignored for one
       // of the two.
       absent.push_back("city.lvc");
       absent.push_back("city_town.lvc");
     }},
    {"DontExportHidesButCounts", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* root = c.Root();
       CLevelObject* hidden = c.Add(root, "PatrolPoint");  // DONT_EXPORT in the sample library
       c.Add(hidden, "Tiny", 9);
       c.Add(root, "Tiny", 1);
       // The hidden object takes its child with it, yet both count: hidden point, its child and
       // the visible "Tiny" make 3, with one record.
       files["city.lvc"] = LevelFile(3, Rec(1500, 1));
     }},
    {"ExportFirstComesFirst", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* root = c.Root();
       c.Add(root, "Tiny", 1);
       CLevelObject* group = c.Add(root, "Tiny", 2);
       // This one lies a level deeper, under an ordinary object, and must still come out ahead of
       // everything ordinary. The order is 3, 4 for the first group, then 1, 2 for the rest, each
       // in tree order.
       c.Add(group, "First", 3);
       c.Add(root, "First", 4);
       files["city.lvc"] = LevelFile(4, Rec(1501, 3) + Rec(1501, 4) + Rec(1500, 1) + Rec(1500, 2));
     }},
    {"ContainerUnderTheRootIsLengthPrefixed", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* box = c.Add(c.Root(), "Box", 1);
       c.Add(box, "Tiny", 2);
       CLevelObject* inner = c.Add(box, "Box", 3);
       c.Add(inner, "Tiny", 4);
       c.Add(box, "Tiny", 5);
       // The length covers everything below the outer box: four records of 8 bytes make 32. The
       // inner box has no length of its own, since its parent is not the level root; with one, the
       // block would be 36 bytes long.
       files["city.lvc"] = LevelFile(5, Rec(1502, 1) + SExportBytes().i32(32).data + Rec(1500, 2) +
                                            Rec(1502, 3) + Rec(1500, 4) + Rec(1500, 5));
     }},
    {"ShapesAAndB", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       c.GiveShapes(c.Add(c.Root(), "Rock"));
       SExportBytes rock;
       rock.i32(1506).i32(-1).i32(5).u8(2);  // id, empty "Collision" text, "Tris", two shapes
       // The first shape's name index is -1 and its name is not in the table, although the node is
       // called "a". The next number is its triangle count.
       rock.i32(-1).i32(1);
       for (float v : {1, 2, 3, 4, 5, 6, 7, 8, 9}) rock.f32(v);
       // A triangle is nine floats and one type byte, 37 bytes. With the two numbers in front, the
       // first shape takes 45 bytes and the second, with two triangles, 82.
       rock.u8(kUnknownCollisionType);
       rock.i32(0).i32(2);  // "b", the first string of the table
       for (float v : {0, 0, 0, 1, 0, 0, 0, 1, 0}) rock.f32(v);
       rock.u8(kUnknownCollisionType);
       for (float v : {0, 0, 1, 1, 0, 1, 0, 1, 1}) rock.f32(v);
       rock.u8(kUnknownCollisionType);
       // The table holds "b" alone, which is why the second shape's index is 0.
       files["city.lvc"] = LevelFile(1, rock.data, {"b"});
     }},
    {"NoColDropsOnlyTheCollisionBlock", "nocol", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       c.GiveShapes(c.Add(c.Root(), "Rock"));
       // The shapes are there, so leaving them out is the setting's doing. The byte with the
       // number of shapes is gone too: the record ends after "Tris" at 12 bytes.
       files["city.lvc"] = LevelFile(1, SExportBytes().i32(1506).i32(-1).i32(5).data);
     }},
    {"SyncParentTakesTheParentsId", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* box = c.Add(c.Root(), "Box", 1);
       CLevelObject* linked = c.Add(box, "Linked");
       // The linked record is two numbers, so the box's children take 8 bytes. The second is the
       // box's id where the template says 77.
       files["city.lvc"] =
           LevelFile(2, Rec(1502, 1) + SExportBytes().i32(8).i32(1505).i32(box->GetId()).data);
       (void)linked;
     }},
    {"ExportToTemplateGate", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* root = c.Root();
       CLevelObject* gate = c.Add(root, "Gate", 6);
       c.Add(gate, "Tiny", 7);
       // A template's file is the bare record: no header, no terminator and no string table. The
       // child does not follow its parent there but stays in the level file, which still counts
       // the gate.
       files["level_city_Gate.bin"] = Rec(1504, 6);
       files["city.lvc"] = LevelFile(2, Rec(1500, 7));
     }},
    {"GroupWritesItsChildIds", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* group = c.Add(c.Root(), "GroupObjects");
       // The children are kept because their ids are given out by the level and are needed for the
       // expected bytes.
       CLevelObject* a = c.Add(group, "Tiny", 1);
       CLevelObject* b = c.Add(group, "Tiny", 2);
       // No length prefix for a group; the group itself is not counted.
       files["city.lvc"] =
           LevelFile(2, SExportBytes().i32(1509).u8(1).i32(2).i32(a->GetId()).i32(b->GetId()).data +
                            Rec(1500, 1) + Rec(1500, 2));
     }},
    {"GroupWithExportOffLeavesOnlyItsChildren", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* group = c.Add(c.Root(), "GroupObjects");
       // Set as the property grid sets it: the object's group part hears it.
       CBaseProperty* exported = group->GetTemplate()->FindProperty("Export", BUILTIN_GROUP);
       exported->AsBool()->SetValue(false);
       group->ApplyProperty(exported);
       c.Add(group, "Tiny", 1);
       c.Add(group, "Tiny", 2);
       // With the group's export off its whole record is gone, flag and id list included; the
       // children are written as if they stood alone, and the count is the same as with the group
       // on.
       files["city.lvc"] = LevelFile(2, Rec(1500, 1) + Rec(1500, 2));
     }},
    {"NavMeshBlockFollowsTheProperties", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* walkway = c.Add(c.Root(), "Walkway", 3);
       // Away from the origin, so that the object's position has a part in the block.
       walkway->SetPosition(vector3df(10, 20, 30), false, false);
       const CNavMeshObject* part = c.PartWithData<CNavMeshObject>(
           walkway, BUILTIN_NAV_MESH,
           "<navmesh_data generate_time=\"0\" version=\"1.0\"><vert_pos count=\"3\">0 0 0 4 0 0 0 0 4.5</vert_pos>"
           "<cells count=\"1\" sections=\"1\"><cell vxInd=\"0 1 2\" neigh=\"-1 -1 -1\" sectId=\"0\" flags=\"2\"/>"
           "</cells><portalsLinks count=\"1\"><link cellId=\"0\" edge=\"1\" pos=\"1 0 2\" portalId=\"77\"/>"
           "</portalsLinks><spaceDivTree nodesCount=\"1\" rootNodeIdx=\"0\" bbox=\"0 0 0 4 0 4.5\">"
           "<node vectDivPos=\"1\" axis=\"2\" leftMaxPos=\"4.5\" rightMinPos=\"0\" typesMask=\"1\" "
           "leftChild=\"65535\" rightChild=\"65535\"/></spaceDivTree></navmesh_data>");
       // The block is the part's own, placed as the object stands.
       CMemoryStream block(1024);
       // The expected block comes from the part itself, so this case checks where the block stands
       // in the record, after the template id and "Hp", and not the layout of its content.
       EXPECT_TRUE(part->ExportNavMesh(block));
       SExportBytes mesh;
       mesh.i32(1512).i32(3);  // template id, "Hp"
       mesh.raw(std::string(reinterpret_cast<const char*>(block.GetBuffer()),
                            static_cast<size_t>(block.GetSize())));
       files["city.lvc"] = LevelFile(1, mesh.data);
     }},
    {"NavSpaceBlockFollowsTheProperties", "", "",
     [](LevelExportTest& c, Files& files, Absent&) {
       c.Name("city.lv");
       CLevelObject* airspace = c.Add(c.Root(), "Airspace", 4);
       // Five cells: the second byte holds only the fifth cell.
       c.PartWithData<CNavSpaceObject>(
           airspace, BUILTIN_NAV_SPACE,
           "<navspace_data><pos_offs>-8 0 2.5</pos_offs><grid_size>5 1 1</grid_size><grid_div>0.5</grid_div>"
           "<grid_data><r>01232</r></grid_data><space_portals_map count=\"1\">3 0 0 7 </space_portals_map>"
           "</navspace_data>");
       SExportBytes space;
       space.i32(1513).i32(4);
       // Offset, grid size and cell size, in the order in which the element gives them.
       space.f32(-8).f32(0).f32(2.5).i32(5).i32(1).i32(1).f32(0.5);
       // Two bits per cell, the first cell in the lowest bits: 0 + (1 << 2) + (2 << 4) + (3 << 6)
       // = 228 = 0xE4. The fifth cell starts a new byte, whose upper bits stay zero.
       space.u8(0xE4).u8(0x02);  // cells 0 1 2 3 | 2
       // The number of portal cells in 16 bits, then the cell's three coordinates in 16 bits each
       // and the portal's id in 32. The coordinates 3 0 0 are those of the cell with value 3 in
       // the grid.
       space.u16(1).u16(3).u16(0).u16(0).i32(7);
       files["city.lvc"] = LevelFile(1, space.data);
     }},
};

// The solution is opened with the case's settings before the level is built, because building
// needs the templates and the "work" folder. An unexpected error in the log fails the case even
// when the files match.
TEST_P(LevelExportCases, FilesAreByteForByte) {
  OpenSolution(GetParam().params, GetParam().lvcPath);
  Files files;
  Absent absent;
  GetParam().build(*this, files, absent);
  ASSERT_TRUE(mLevel.ExportLevel()) << Entries();
  for (const auto& [name, bytes] : files) EXPECT_EQ(Hex(ReadAll(Work() / name)), Hex(bytes)) << name;
  for (const std::string& name : absent) EXPECT_FALSE(fs::exists(Work() / name)) << name;
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

INSTANTIATE_TEST_SUITE_P(Level, LevelExportCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

TEST_F(LevelExportTest, SyncParentWithoutAParentIsMinusOne) {
  OpenSolution();
  // Made without a parent, so it does not hang under the level root; the test deletes it itself at
  // the end.
  CLevelObject* alone = mLevel.CreateObject(nullptr, mObjects.FindTemplate("Linked"));
  const std::string bytes = Stream(alone);
  // The record starts at byte 17: 9 bytes of table header, then 2 + 2 + 4 of level header. Its 8
  // bytes are the template id and the parent's id.
  EXPECT_EQ(Hex(bytes.substr(17, 8)), Hex(SExportBytes().i32(1505).i32(-1).data));
  delete alone;
}

// ---------------------------------------------------------------------------
// Two objects with one "ExportTo" value

TEST_F(LevelExportTest, SecondObjectWithTheSameExportToIsLeftOutAndReportedOnce) {
  OpenSolution();
  Name("city.lv");
  CLevelObject* root = Root();
  CLevelObject* first = Add(root, "Box", 1);
  first->GetExportToProperty()->SetValueString("town");
  CLevelObject* second = Add(root, "Box", 2);
  // The first object met keeps the name; the later one is left out together with its child.
  second->GetExportToProperty()->SetValueString("town");
  Add(second, "Tiny", 3);
  // Must exist before the export, so that the message box is recorded and can be checked
  // afterwards.
  lanthorn::test::ScopedMessageBoxes boxes;
  // A duplicate is reported but does not fail the export, unlike the refusals below.
  ASSERT_TRUE(mLevel.ExportLevel()) << Entries();
  const wxString text = wxString::Format(
      "Error: Object %d Has The Same Export To File Name With Object %d! Object %d Will Not Be Exported!",
      second->GetId(), first->GetId(), second->GetId());
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, text), 1) << Entries();
  ASSERT_EQ(boxes.Requests().size(), 1u);
  EXPECT_EQ(boxes.Requests()[0].caption, "Error");
  EXPECT_EQ(boxes.Requests()[0].text, text.utf8_string());
  EXPECT_EQ(boxes.Requests()[0].icon, platform::dialogs::Icon::Error);
  // The three objects below the root all count, though none has a record here: one is in the
  // town's file and two are left out.
  EXPECT_EQ(ReadAll(Work() / "city.lvc"), LevelFile(3, ""));
  EXPECT_EQ(ReadAll(Work() / "city_town.lvc"), LevelFile(1, Rec(1502, 1) + SExportBytes().i32(0).data));
}

// The live link streams the level again and again: an "ExportTo" object met
// by an earlier stream is neither reported as a duplicate nor lost.
TEST_F(LevelExportTest, RepeatedStreamsGiveTheSameBytes) {
  OpenSolution();
  Name("city.lv");
  CLevelObject* root = Root();
  Add(root, "Tiny", 1);
  Add(root, "Box", 2)->GetExportToProperty()->SetValueString("town");
  const std::string first = Stream();
  // The box counts but has no record, as it belongs to another file.
  EXPECT_EQ(first, LevelFile(2, Rec(1500, 1)));
  EXPECT_EQ(Stream(), first);
  EXPECT_EQ(ErrorCount(), 0u) << Entries();
}

// ---------------------------------------------------------------------------
// Refusals and failures

TEST_F(LevelExportTest, NamesThatLeaveTheFolderAreRefused) {
  OpenSolution();
  Name("city.lv");
  CLevelObject* root = Root();
  // Steps up, separators of both kinds, a bare ".." and an absolute path. The backslash is refused
  // as well, even where the system would take it as part of a name.
  for (const char* value : {"../up", "a/b", "..", "c\\d", "/abs"}) {
    // Without this, an error from the value before could satisfy the check.
    mLog.Clear();
    CLevelObject* box = Add(root, "Box", 1);
    box->GetExportToProperty()->SetValueString(value);
    EXPECT_FALSE(mLevel.ExportLevel()) << value;
    EXPECT_TRUE(ErrorStartsWith(wxString::Format("Export: object %d (", box->GetId()))) << Entries();
    // A refused object left in the level would make the next export fail on its account and hide
    // what the next value does.
    mLevel.DeleteObject(box);
  }
  mLog.Clear();
  // The same rule for a name that comes from the template's flags. From "work", "../Outside.bin"
  // would be a file directly in the temporary folder, where the test looks for it.
  CLevelObject* outside = Add(root, "Outside", 1);
  EXPECT_FALSE(mLevel.ExportLevel());
  EXPECT_TRUE(ErrorStartsWith(wxString::Format("Export: object %d (", outside->GetId()))) << Entries();
  EXPECT_FALSE(fs::exists(mDir.path() / "Outside.bin"));
  EXPECT_FALSE(fs::exists(Work() / "city_..lvc"));
  EXPECT_FALSE(fs::exists(mDir.path() / "up.lvc"));
}

// A level with a Gate met before the refused object, and the last good
// level and template files in place.
void LevelExportTest::PrepareRefusal() {
  OpenSolution();
  Name("city.lv");
  // Plain words that no export produces, so any replacement of these files shows. They are written
  // after OpenSolution, which creates the folder.
  WriteAll(Work() / "city.lvc", "last good");
  WriteAll(Work() / "level_city_Gate.bin", "last good gate");
  // Comes first in the tree, so its file would already be replaced if the export put files in
  // place before it had gone through the whole level.
  Add(Root(), "Gate", 6);
}

// One report: the object and the reason, then the level file kept; nothing
// was replaced and no success line was logged.
void LevelExportTest::ExpectRefused(CLevelObject* object, const wxString& reason) {
  // The counts below are exact, so they must cover this export alone.
  mLog.Clear();
  EXPECT_FALSE(mLevel.ExportLevel());
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, wxString::Format("Export: object %d (", object->GetId()) +
                                             object->GetObjectName() + ") is refused: " + reason +
                                             "; the export fails."),
            1)
      << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR,
                  "Export: the level file \"city.lvc\" is not written; the file already there is kept."),
            1)
      << Entries();
  // Together with the two counts above, this says that there was no third error.
  EXPECT_EQ(ErrorCount(), 2u) << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported level to file \"city.lvc\""), 0) << Entries();
  EXPECT_EQ(ReadAll(Work() / "city.lvc"), "last good");
  EXPECT_EQ(ReadAll(Work() / "level_city_Gate.bin"), "last good gate");
  // The resource configuration goes with a written level file; a refused level leaves none behind.
  EXPECT_FALSE(fs::exists(Work() / "res.xml"));
}

TEST_F(LevelExportTest, RefusedObjectsFailTheExportAndKeepTheLastGoodFile) {
  PrepareRefusal();
  struct SRefusal {
    const char* name;
    // A function and not an object, so that a refused object comes into the level in its own row
    // and cannot spoil another one.
    std::function<CLevelObject*()> make;
    const char* reason;
  };
  CLevelObject* root = Root();
  const std::vector<SRefusal> refusals = {
      {"terrain without its part", [this, root] { return Add(root, "Ground"); }, "it has no terrain part"},
      {"256 shapes",
       [this, root] {
         CLevelObject* rock = Add(root, "Rock");
         // The number of shapes is stored in one byte, so 256 is the first value that does not
         // fit. The nodes have no triangles; the count of shapes alone is enough for the refusal.
         for (int i = 0; i < 256; ++i) {
           boost::intrusive_ptr<lanthorn::test::MeshNode> node(new lanthorn::test::MeshNode("s"));
           rock->CollectCollisionParts(node.get(), nullptr, true);
           mNodes.push_back(node);
         }
         return rock;
       },
       "it has 256 collision shapes; a level file holds at most 255"},
  };
  for (const SRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    CLevelObject* object = refusal.make();
    ExpectRefused(object, refusal.reason);
    // Clears the way for the next row, which expects one refusal and its own reason.
    mLevel.DeleteObject(object);
  }
}

// Reading this many portal cells takes seconds: the cell map's pool grows by
// a fixed step.
TEST_F(LevelExportTest, NavigationSpaceWithMorePortalCellsThanTheBlockCountsIsRefused) {
  PrepareRefusal();
  // A 256 x 256 layer of portal cells, each listed: one more than the
  // block's 16-bit count holds.
  std::string element = "<navspace_data><pos_offs>0 0 0</pos_offs><grid_size>256 256 1</grid_size>"
                        "<grid_div>1</grid_div><grid_data>";
  // In the grid data the digit 3 marks a portal cell, so all 256 x 256 = 65536 cells are portals.
  for (int y = 0; y < 256; ++y) element += "<r>" + std::string(256, '3') + "</r>";
  element += "</grid_data><space_portals_map count=\"65536\">";
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) element += std::to_string(x) + " " + std::to_string(y) + " 0 7 ";
  // Each entry is x, y, z and a portal id, the same four numbers as in
  // NavSpaceBlockFollowsTheProperties.
  element += "</space_portals_map></navspace_data>";
  CLevelObject* airspace = Add(Root(), "Airspace");
  PartWithData<CNavSpaceObject>(airspace, BUILTIN_NAV_SPACE, element.c_str());
  // In 16 bits 65536 would wrap to 0, and a reader would take the block for one without portals.
  ExpectRefused(airspace, "its navigation space has 65536 portal cells; a level file holds at most 65535");
}

TEST_F(LevelExportTest, AFileThatCannotBeCreatedFailsWithoutTheSuccessLine) {
  OpenSolution();
  Name("city.lv");
  CLevelObject* root = Root();
  Add(root, "Gate", 6);
  Add(root, "Tiny", 1);
  struct SBlocked {
    const char* file;
    // What the level file holds afterwards.
    std::string level;
    // Whether the resource configuration exists after the failed export.
    bool configWritten;
  };
  // A template file that cannot be made leaves only its object out: the
  // level file is still written, with the configuration beside it.
  const SBlocked rows[] = {
      {"city.lvc", "last good", false},
      {"level_city_Gate.bin", LevelFile(2, Rec(1500, 1)), true},
  };
  for (const SBlocked& row : rows) {
    SCOPED_TRACE(row.file);
    mLog.Clear();
    // Removes what the row before may have left; a missing file is no error here. The two files
    // below are reset for the same reason.
    fs::remove(Work() / "res.xml");
    WriteAll(Work() / "city.lvc", "last good");
    WriteAll(Work() / "level_city_Gate.bin", "last good gate");
    // The read-only mark makes the file impossible to write. It is taken off right after the
    // export so that the next row can write the file again.
    ASSERT_TRUE(platform::files::SetReadOnly((Work() / row.file).string(), true));
    EXPECT_FALSE(mLevel.ExportLevel());
    platform::files::SetReadOnly((Work() / row.file).string(), false);
    EXPECT_EQ(Count(SLogEntry::KIND_ERROR, wxString("Export: Cannot create file \"") + row.file + "\""), 1)
        << Entries();
    EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported level to file \"city.lvc\""), 0) << Entries();
    EXPECT_EQ(Hex(ReadAll(Work() / "city.lvc")), Hex(row.level));
    EXPECT_EQ(ReadAll(Work() / "level_city_Gate.bin"), "last good gate");
    EXPECT_EQ(fs::exists(Work() / "res.xml"), row.configWritten);
  }
}

// ---------------------------------------------------------------------------
// The resource configuration

TEST_F(LevelExportTest, ResourceConfigurationKeepsOtherLevelsAndReplacesOnlyItsOwnLists) {
  OpenSolution();
  CLevelObject* root = Root();
  // One batch with one member of state 2, which the game loads on its own
  // too: its mesh is listed once the member is met.
  CGameObjectTemplate* crate = mObjects.FindTemplate("Crate");
  ASSERT_NE(crate, nullptr);
  CLevelObject* member = mLevel.CreateObject(root, crate);

  // One export of the lists without a level file. The order matters: the level's name picks the
  // entry, streaming collects the mesh names, and the batches are set after it and before the
  // configuration is written.
  const auto exportLevel = [&](const char* level, bool withBatch) {
    Name(level);
    CMemoryStream stream(1024);
    stream.BeginStringTable(false);
    ASSERT_TRUE(mLevel.ExportToStream(stream, nullptr));
    stream.EndStringTable();
    // The level is the same object for each call, so the batch of the call before has to go.
    mLevel.GetBatches().clear();
    if (withBatch) {
      CLevelManager::SBatch batch;
      batch.fileName = "batches\\city_5.batch";
      CLevelManager::CBatchMember one;
      one.id = member->GetId();
      one.state = 2;
      one.meshFile = "meshes\\crate.bdae";
      // Sixteen different places in one row: the last four hold the translation, and the file must
      // list them in the same order.
      const float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
      std::memcpy(one.transform, transform, sizeof transform);
      batch.members.push_back(one);
      mLevel.GetBatches().push_back(batch);
    }
    ASSERT_TRUE(mLevel.WriteResConfig(""));
  };
  exportLevel("city.lv", true);
  // A second level in the same file: the entry of "city" has to survive this write.
  exportLevel("port.lv", false);
  const std::string first = ReadAll(Work() / "res.xml");
  EXPECT_EQ(first.find('\r'), std::string::npos);

  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(first.c_str()));
  pugi::xml_node resconfig = document.child("resconfig");
  ASSERT_TRUE(resconfig);
  std::vector<std::string> names;
  for (pugi::xml_node level : resconfig.children("level")) names.push_back(level.attribute("name").value());
  EXPECT_EQ(names, (std::vector<std::string>{"city", "port"}));
  pugi::xml_node city = resconfig.find_child_by_attribute("level", "name", "city");
  EXPECT_STREQ(city.child("meshes_used").child("f").text().get(), "meshes\\crate.bdae");
  pugi::xml_node obj = city.child("batches").child("batch").child("obj");
  EXPECT_STREQ(city.child("batches").child("batch").attribute("name").value(), "batches\\city_5.batch");
  EXPECT_EQ(obj.attribute("id").as_int(), member->GetId());
  EXPECT_STREQ(obj.attribute("state").value(), "2");
  EXPECT_STREQ(obj.child("mesh").text().get(), "meshes\\crate.bdae");
  // Whole numbers are written without a decimal point, separated by single spaces.
  EXPECT_STREQ(obj.child("transf").text().get(), "1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1");
  // Tab indentation, UTF-8.
  EXPECT_NE(first.find("\n\t<level name=\"city\">"), std::string::npos) << first;

  // City again, without its batch: only its lists change.
  exportLevel("city.lv", false);
  pugi::xml_document again;
  ASSERT_TRUE(again.load_file((Work() / "res.xml").c_str()));
  pugi::xml_node city2 = again.child("resconfig").find_child_by_attribute("level", "name", "city");
  // Holds for an empty list and for a missing one, since a child of a missing node is itself a
  // missing node in pugixml.
  EXPECT_FALSE(city2.child("batches").first_child());
  // The object still stands in the level, so its mesh stays listed without the batch.
  EXPECT_TRUE(city2.child("meshes_used").child("f"));
  std::ostringstream port1, port2;
  // `resconfig` belongs to the document parsed from the earlier text, so it still shows the state
  // before the last write.
  resconfig.find_child_by_attribute("level", "name", "port").print(port1);
  again.child("resconfig").find_child_by_attribute("level", "name", "port").print(port2);
  EXPECT_EQ(port1.str(), port2.str());
}

TEST_F(LevelExportTest, AnimStreamNamesCarryTheAttribute) {
  OpenSolution();
  CGameObjectTemplate* anim = AddTemplate("Animated", "", PARTS_NONE);
  anim->SetId(1510);
  for (CBaseProperty* property : {Make("File", "string", "anims\\walk.bdae", "SYNC_ANIMFILE"),
                                  Make("Stream", "bool", "true", "")}) {
    // Both properties must carry the component name given in the library's animstream line;
    // otherwise "Stream" would not belong to the file.
    property->SetComponentName("Anim");
    anim->AddProperty(property);
  }
  CGameObjectTemplate* still = AddTemplate("Still", "", PARTS_NONE);
  still->SetId(1511);
  still->AddProperty(Make("Mesh", "string", "meshes\\rock.bdae", "SYNC_MESHFILE"));
  Name("city.lv");
  CLevelObject* root = Root();
  mLevel.CreateObject(root, anim);
  mLevel.CreateObject(root, still);
  CLevelObject* batched = mLevel.CreateObject(root, still);
  // Changes this object's own template, so the other object of the same library template keeps
  // meshes\rock.bdae.
  batched->GetTemplate()->SetSyncMeshFile("meshes\\batched.bdae");
  // A batched object's files come with its batch: only the others are listed.
  mLevel.GetBatchMemberIds() = {batched->GetId()};
  Stream();
  // Filled by the stream above. Animation files are listed with the meshes, and the set of
  // streamed ones names which of them get the attribute.
  EXPECT_EQ(mLevel.GetExportMeshFiles(), (std::set<std::string>{"anims\\walk.bdae", "meshes\\rock.bdae"}));
  EXPECT_EQ(mLevel.GetExportAnimStreams(), (std::set<std::string>{"anims\\walk.bdae"}));
  ASSERT_TRUE(mLevel.WriteResConfig(""));
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file((Work() / "res.xml").c_str()));
  pugi::xml_node meshes = document.child("resconfig").child("level").child("meshes_used");
  pugi::xml_node walk = meshes.find_child([](pugi::xml_node f) { return std::string(f.text().get()) == "anims\\walk.bdae"; });
  pugi::xml_node stone = meshes.find_child([](pugi::xml_node f) { return std::string(f.text().get()) == "meshes\\rock.bdae"; });
  EXPECT_STREQ(walk.attribute("anim_stream").value(), "true");
  // A file that is not streamed has no attribute at all, not one with the value "false".
  EXPECT_FALSE(stone.attribute("anim_stream"));
}

TEST_F(LevelExportTest, ExportToFileUpdatesItsOwnResourceConfiguration) {
  OpenSolution();
  Name("city.lv");
  Add(Root(), "Box", 1)->GetExportToProperty()->SetValueString("town");
  ASSERT_TRUE(mLevel.ExportLevel()) << Entries();
  EXPECT_TRUE(fs::exists(Work() / "res.xml"));
  // The suffix of the object's file is used for the configuration too: "town" gives res_town.xml
  // beside res.xml. The level inside is still named "city", without the suffix.
  ASSERT_TRUE(fs::exists(Work() / "res_town.xml"));
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file((Work() / "res_town.xml").c_str()));
  EXPECT_STREQ(document.child("resconfig").child("level").attribute("name").value(), "city");
}

TEST_F(LevelExportTest, UnreadableResourceConfigurationIsLeftAsItIs) {
  OpenSolution();
  Name("city.lv");
  Add(Root(), "Tiny", 1);
  // The elements are not closed, so parsing fails. Other levels' lists may be in such a file, and
  // writing it anew would lose them.
  WriteAll(Work() / "res.xml", "<resconfig><level name=\"port\">");
  EXPECT_FALSE(mLevel.ExportLevel());
  EXPECT_EQ(ReadAll(Work() / "res.xml"), "<resconfig><level name=\"port\">");
  EXPECT_TRUE(ErrorStartsWith("Res Config: cannot read \"res.xml\"")) << Entries();
  // The level file itself was written.
  EXPECT_EQ(ReadAll(Work() / "city.lvc"), LevelFile(1, Rec(1500, 1)));
}

TEST_F(LevelExportTest, ResourceConfigurationThatCannotBeSavedIsLoggedAndTheExportGoesOn) {
  OpenSolution();
  Name("city.lv");
  Add(Root(), "Tiny", 1);
  // Well formed, so reading succeeds and the failure comes from saving. That failure is logged and
  // the export still returns true, whereas an unreadable file makes it return false.
  WriteAll(Work() / "res.xml", "<resconfig/>");
  ASSERT_TRUE(platform::files::SetReadOnly((Work() / "res.xml").string(), true));
  EXPECT_TRUE(mLevel.ExportLevel());
  // The failure names the file and the system's reason.
  EXPECT_EQ(Count(SLogEntry::KIND_ERROR, "SAVE Res Config  : CANNOT CREATE FILE!!! (res.xml: Permission denied)"), 1)
      << Entries();
  EXPECT_EQ(Count(SLogEntry::KIND_MESSAGE, "Exported level to file \"city.lvc\""), 1) << Entries();
  EXPECT_EQ(ReadAll(Work() / "res.xml"), "<resconfig/>");
  // Makes the file writable again so that the temporary folder can be removed.
  platform::files::SetReadOnly((Work() / "res.xml").string(), false);
}

TEST_F(LevelExportTest, EmptyResourceConfigurationIsWrittenAnew) {
  OpenSolution();
  Name("city.lv");
  Add(Root(), "Tiny", 1);
  // Empty is not treated as unreadable: there are no other levels to lose, so the file is written
  // as if it had not existed.
  WriteAll(Work() / "res.xml", "");
  EXPECT_TRUE(mLevel.ExportLevel()) << Entries();
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file((Work() / "res.xml").c_str()));
  EXPECT_STREQ(document.child("resconfig").child("level").attribute("name").value(), "city");
}

TEST_F(LevelExportTest, ManyCollisionShapesExportWhenCollisionBlocksAreLeftOut) {
  OpenSolution("nocol");
  Name("city.lv");
  CLevelObject* rock = Add(Root(), "Rock");
  // The same 256 shapes that are refused above. The limit comes from the count byte of the
  // collision block, and with "nocol" that block is not written.
  for (int i = 0; i < 256; ++i) {
    boost::intrusive_ptr<lanthorn::test::MeshNode> node(new lanthorn::test::MeshNode("s"));
    rock->CollectCollisionParts(node.get(), nullptr, true);
    mNodes.push_back(node);
  }
  EXPECT_TRUE(mLevel.ExportLevel()) << Entries();
  EXPECT_TRUE(fs::exists(Work() / "city.lvc"));
}

// ---------------------------------------------------------------------------
// The group part

class GroupPart : public lanthorn::test::LevelObjectFixture {};

TEST_F(GroupPart, WritesTheChildCountAndIdsAndHearsOnlyExport) {
  CLevelObject* group = mLevel.CreateObject(mLevel.CreateRoot());
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(mLevel.CreateObject(group)->GetId());
  // Built directly from the group's id, without going through the object's own parts.
  CGroupObject part(group->GetId());
  CMemoryStream stream(64);
  part.WriteChildIds(stream);
  // One count and three ids make 16 bytes. No string table was begun, so the buffer starts with
  // the count.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.GetSize()),
            SExportBytes().i32(3).i32(ids[0]).i32(ids[1]).i32(ids[2]).data);

  CBoolProperty on("Export", "true", "");
  // Also true, so a part that listened to the value without looking at the name would switch on
  // here.
  CBoolProperty other("Locked", "true", "");
  // The part starts switched off, so the last check can succeed only through the change of
  // "Export".
  EXPECT_FALSE(part.IsExported());
  part.OnPropertyChanged(&other);
  EXPECT_FALSE(part.IsExported());
  part.OnPropertyChanged(&on);
  EXPECT_TRUE(part.IsExported());
}

}  // namespace
