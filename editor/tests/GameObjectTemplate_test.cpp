// Object templates: the name hash of component ids, the template and property
// flag texts, the id counter, sync roles, components, cloning, child templates
// and the stream record with its failure on bad input.
#include "GameObjects/Templates/GameObjectTemplate.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/StringManager.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "scopedStringTable.h"
#include "tbx/core/hash.h"

namespace {

// ---- Name hash ----

struct SHashCase {
  const char* name;
  // The raw hash keeps all 32 bits, so it can differ from the id by bit 31 alone. For short names
  // the two columns hold the same number.
  uint32_t raw;  // ComputeNameHash from 42
  int32_t id;    // bit 31 cleared
};

class ComponentIdHash : public testing::TestWithParam<SHashCase> {};

// Three layers are compared for one name: the raw hash with its seed and length given, the masked
// hash, and the component id taken from a wxString. Each step multiplies by 13 and adds the
// character: "a" gives 42 * 13 + 97 = 643, then "ab" gives 643 * 13 + 98 = 8457 and "abc" gives
// 8457 * 13 + 99 = 110040. The empty name runs no step and leaves the seed, 42.
TEST_P(ComponentIdHash, StartsAt42MultipliesBy13AndClearsBit31) {
  const SHashCase& c = GetParam();
  EXPECT_EQ(tbx::ComputeNameHash(c.name, tbx::kNameHashSeed, std::strlen(c.name)), c.raw);
  EXPECT_EQ(tbx::NameHash(c.name), c.id);
  EXPECT_EQ(CComponentTemplate::ComputeId(wxString::FromUTF8(c.name)), c.id);
}

// The last case is the one that tells the raw value from the id: 2695903366 is at or above 2^31,
// and without bit 31 it becomes 2695903366 - 2147483648 = 548419718, which still fits a positive
// int32_t. The other names never reach that bit, so they could not show a missing mask.
INSTANTIATE_TEST_SUITE_P(
    KnownNames, ComponentIdHash,
    testing::Values(SHashCase{"", 42u, 42}, SHashCase{"a", 643u, 643}, SHashCase{"abc", 110040u, 110040},
                    SHashCase{"Base", 1362553u, 1362553}, SHashCase{"Transform", 1885214014u, 1885214014},
                    // Wraps at 32 bits and has bit 31 set before the mask.
                    SHashCase{"CollisionComponentWithLongName", 2695903366u, 548419718}));

// ---- Flag texts ----

struct SFlagCase {
  const char* text;
  // The bits are written as numbers rather than through the TEMPLATE_ constants, so a constant
  // that changes its value is caught here.
  uint32_t flags;
  // The text between the parentheses of EXPORT_TO, with its inner spaces kept, or empty if the
  // text sets no export target.
  const char* exportTarget;
};

// Lets gtest name a failing case by its flag text instead of by the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SFlagCase& c) { return out << '"' << c.text << '"'; }

class TemplateFlagText : public testing::TestWithParam<SFlagCase> {};

// The constructor does the parsing, so one object shows both results: the bits and the target that
// EXPORT_TO leaves beside them.
TEST_P(TemplateFlagText, ParsesNamesTrimmedAndExactWithTheExportTarget) {
  const SFlagCase& c = GetParam();
  CGameObjectTemplate tmpl("T", c.text);
  EXPECT_EQ(tmpl.GetFlags(), c.flags);
  EXPECT_EQ(tmpl.GetExportTarget(), c.exportTarget);
}

// Names are trimmed of spaces and tabs but must match in case, and unknown or empty entries are
// passed over without spoiling their neighbours: the second text yields 0x0800 | 0x0001 = 0x0801
// although it ends in NOT_A_FLAG. EXPORT_TO counts only with a closed pair of parentheses; alone
// or with "(" left open it sets no bit. In "(a(b))" the target ends at the last parenthesis, which
// gives "a(b)" and not "a(b".
INSTANTIATE_TEST_SUITE_P(
    Texts, TemplateFlagText,
    testing::Values(
        SFlagCase{"", 0, ""},
        SFlagCase{"  ALLOW_CHILDREN\t, EXPORT_TO( levels/*.bin x ), NOT_A_FLAG", 0x0801, " levels/*.bin x "},
        SFlagCase{"EXPORT_TO", 0, ""}, SFlagCase{"EXPORT_TO(", 0, ""},
        SFlagCase{" EXPORT_TO (a(b)) ", 0x0800, "a(b)"}, SFlagCase{"allow_children, Is_Root", 0, ""},
        SFlagCase{"IS_ROOT,BEAST_OBJECT,,DONT_SAVE", 0x4000 | 0x0080 | 0x0020, ""},
        SFlagCase{"ALLOW_CANVAS_SELECT, NAV_SPACE, IRRADIANCE_LIGHT", 0x8000 | 0x0400 | 0x0200, ""},
        SFlagCase{"ALLOW_CHILDREN", 0x0001, ""}, SFlagCase{"DONT_EXPORT", 0x2000, ""},
        SFlagCase{" IS_ROOT\t", 0x0080, ""}, SFlagCase{"Is_Root", 0, ""},
        SFlagCase{"EXPORT_TO(x.bin)", 0x0800, "x.bin"}, SFlagCase{"ALLOW_CHILDREN,", 0x0001, ""}));

// A value has two independent orders, its bit and its place in the written text. The test holds
// each place to the range 1 to 16 and to one use, and requires the bits together to fill 0xFFFF. A
// new flag therefore needs a free bit and a free place, and this test has to grow with it.
TEST(TemplateFlags, TableHasSixteenBitsWithDistinctWrittenPlaces) {
  uint32_t all = 0;
  // Places count from 1, so 17 slots let a place serve directly as the index while slot 0 stays
  // unused.
  std::vector<bool> places(17, false);
  for (const STemplateFlagInfo& flag : GetTemplateFlagTable()) {
    EXPECT_EQ(GetTemplateFlagValue(flag.name), flag.value) << flag.name;
    all |= flag.value;
    // These two checks are ASSERTs because the place indexes the vector just below; going on after
    // a place of 0 or 17 would miscount or read past its end.
    ASSERT_GE(flag.writtenOrder, 1);
    ASSERT_LE(flag.writtenOrder, 16);
    EXPECT_FALSE(places[size_t(flag.writtenOrder)]) << flag.name;
    places[size_t(flag.writtenOrder)] = true;
  }
  EXPECT_EQ(all, 0xFFFFu);
  // The lookup takes the name exactly as given. Trimming belongs to the parser, which accepts "
  // IS_ROOT\t" in the cases above.
  EXPECT_EQ(GetTemplateFlagValue(" IS_ROOT"), 0u);
}

// Formatting follows the written places and not the bit values: ALLOW_CANVAS_SELECT is bit 0x8000
// yet comes second. Parsing the full text and formatting it again has to give the same text,
// target included, or flags would drift each time a template is written and read.
TEST(TemplateFlags, WritesNamesInWrittenOrderAndReadsThemBack) {
  const char* kAll =
      "ALLOW_CHILDREN, ALLOW_CANVAS_SELECT, EXPORT_FIRST, DONT_EXPORT, DONT_SAVE, COLLISION, NAV_MESH, "
      "NAV_SPACE, TERRAIN, EXPORT, EXPORT_TO(out/*.bin), BEAST_OBJECT, BEAST_LIGHT, IS_ROOT, "
      "IRRADIANCE_LIGHT, IRRADIANCE_VOLUME";
  EXPECT_EQ(FormatTemplateFlags(0xFFFF, "out/*.bin"), kAll);
  CGameObjectTemplate tmpl("T", kAll);
  EXPECT_EQ(tmpl.GetFlags(), 0xFFFFu);
  EXPECT_EQ(tmpl.GetFlagsText(), kAll);
  EXPECT_EQ(FormatTemplateFlags(0, ""), "");
  EXPECT_EQ(FormatTemplateFlags(0x0080 | 0x0001, ""), "ALLOW_CHILDREN, IS_ROOT");
}

// Parsing adds to the flags and does not replace them. After IS_ROOT and BEAST_OBJECT from the
// constructor and DONT_SAVE from AddFlags, parsing an empty text leaves the earlier bits set, so
// code that wants fresh flags cannot get them by calling ParseFlags alone.
TEST(TemplateFlags, FlagTestsAnswerTheirBits) {
  CGameObjectTemplate tmpl("T", "IS_ROOT, BEAST_OBJECT");
  EXPECT_TRUE(tmpl.IsRoot());
  EXPECT_TRUE(tmpl.IsBeastObject());
  EXPECT_FALSE(tmpl.IsAllowChildren());
  tmpl.AddFlags(TEMPLATE_DONT_SAVE);
  tmpl.ParseFlags("");
  EXPECT_TRUE(tmpl.IsDontSave());
  EXPECT_TRUE(tmpl.IsRoot());
}

struct SPropertyFlagCase {
  const char* type;
  const char* flags;
  // The text expected back after the flags were parsed and formatted, which may differ from the
  // input in order, in spacing and in which names survive.
  const char* written;
};

std::ostream& operator<<(std::ostream& out, const SPropertyFlagCase& c) {
  return out << c.type << " \"" << c.flags << '"';
}

class PropertyFlagText : public testing::TestWithParam<SPropertyFlagCase> {};

// This suite does not use the fixture further down, so it makes its own log and keeps it off the
// console. The property is never handed to a template, which leaves its deletion to the test.
TEST_P(PropertyFlagText, IsWrittenInTheFixedOrderWithParameters) {
  const SPropertyFlagCase& c = GetParam();
  CLogManager log;
  log.EnableConsole(false);
  CBaseProperty* p = CreateProperty("p", c.type, "", c.flags, "", "", "");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(FormatPropertyFlags(*p), c.written);
  delete p;
}

// The written text depends on the property's type as well as on its flags. An object or template
// property writes its OBJ_TYPE() or TEMPLATE_TYPE() even when empty, while the int case loses
// SYNC_BUILTIN and SYNC_CAPSULE on the way. Parameters are trimmed and joined anew, so "LABELS( a
// ;b )" comes back as "LABELS(a; b)".
INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertyFlagText,
    testing::Values(SPropertyFlagCase{"string", "", ""},
                    SPropertyFlagCase{"string", "SYNC_ICON, FILE(*.png), READONLY, SYNC_ID, DONT_EXPORT",
                                      "READONLY, DONT_EXPORT, SYNC_ID, SYNC_ICON, FILE(*.png)"},
                    SPropertyFlagCase{"int", "LABELS( a ;b ), LIST, SYNC_BUILTIN, SYNC_CAPSULE",
                                      "LIST, LABELS(a; b)"},
                    SPropertyFlagCase{"object", "", "OBJ_TYPE()"},
                    SPropertyFlagCase{"object", "OBJ_TYPE(Door;Gate), LINK_SELECTION",
                                      "LINK_SELECTION, OBJ_TYPE(Door; Gate)"},
                    SPropertyFlagCase{"template", "", "TEMPLATE_TYPE()"},
                    SPropertyFlagCase{"enum", "ENUM(red;green)", "ENUM(red; green)"},
                    SPropertyFlagCase{"string", "SOUND, SYNC_MATERIAL_LOCAL, SYNC_STRINGS",
                                      "SYNC_STRINGS, SYNC_MATERIAL_LOCAL, SOUND"}));

// ---- Fixture with the singletons the templates reach ----

class GameObjectTemplateTest : public testing::Test {
 protected:
  // The configured range is 100 to 200 in all tests of this fixture, and their id numbers are
  // chosen around it. The counter is static and outlives each test, so it is reset here, after the
  // range is set, to make every test start from 100 whatever ran before.
  GameObjectTemplateTest() {
    mLog.EnableConsole(false);
    mSettings.GetConfiguredIdMin() = 100;
    mSettings.GetConfiguredIdMax() = 200;
    CGameObjectTemplate::ResetIdCounter();
  }

  // The caller owns the result until it goes to AddProperty; after that the tests never delete it.
  // The last three texts of CreateProperty are left empty, as no test here depends on them.
  static CBaseProperty* Make(const char* name, const char* type, const char* value, const char* flags) {
    return CreateProperty(name, type, value, flags, "", "", "");
  }

  // Counts the entries of one kind whose text contains the given one. Every text contains the
  // empty text, so passing "" counts all entries of that kind.
  size_t CountEntries(int kind, const char* text) const {
    size_t n = 0;
    for (const SLogEntry* entry : mLog.GetEntries())
      if (entry->m_kind == kind && entry->m_text.Contains(text)) ++n;
    return n;
  }

  // Copies the bytes out, so that they can still be compared after the stream has been rewound or
  // has gone. The length is what was written and not the capacity of 1024 that the tests ask for.
  static std::vector<unsigned char> Bytes(const CMemoryStream& stream) {
    return std::vector<unsigned char>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
  }

  // Members are built in this order and destroyed in reverse: the log and the settings exist
  // before the manager and are still there when it goes. Templates local to a test are destroyed
  // before all three.
  CLogManager mLog;
  CEditorProperties mSettings;
  CGameObjectsManager mManager;
};

// ---- Ids ----

TEST_F(GameObjectTemplateTest, SetIdMovesTheCounterOnlyForIdsInRangeAndAhead) {
  // The loop tries one id above the range, one below it, the -1 of a template without an id, and
  // 110, which is in range but behind the counter at 120. The id is taken each time and the
  // counter stays, for only an id in range that is not behind it may push it on.
  CGameObjectTemplate::SetIdCounter(120);
  CGameObjectTemplate tmpl;
  EXPECT_EQ(tmpl.GetId(), -1);
  for (int id : {250, 50, -1, 110}) {
    tmpl.SetId(id);
    EXPECT_EQ(tmpl.GetId(), id);
    EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 120) << id;
  }
  // An accepted id moves the counter to the next number: 150 gives 151 and 199 gives 200. The
  // maximum itself no longer counts as in range here, so an id of 200 leaves the counter at 200
  // instead of taking it to 201.
  tmpl.SetId(150);
  EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 151);
  tmpl.SetId(199);
  EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 200);
  tmpl.SetId(200);
  EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 200);
}

// CheckIdRange gives the template the counter's value as its id and then advances the counter. At
// 199 that is silent and leaves 200. The next call finds the maximum reached, logs one error with
// the template's name, and still hands out 200 and moves on to 201, so an overflow is reported but
// does not leave the template without an id.
TEST_F(GameObjectTemplateTest, CheckIdRangeLogsOverflowAndStillUsesTheId) {
  EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 100);
  CGameObjectTemplate first("First", "");
  CGameObjectTemplate::SetIdCounter(199);
  first.CheckIdRange();
  EXPECT_EQ(first.GetId(), 199);
  EXPECT_TRUE(mLog.GetEntries().empty());

  CGameObjectTemplate second("Second", "");
  second.CheckIdRange();
  EXPECT_EQ(second.GetId(), 200);
  EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 201);
  ASSERT_EQ(mLog.GetEntries().size(), 1u);
  EXPECT_EQ(mLog.GetEntries()[0]->m_kind, SLogEntry::KIND_ERROR);
  EXPECT_EQ(mLog.GetEntries()[0]->m_text, "Object Templates: Object \"Second\" - Ids range overflow");
}

// ---- Sync roles ----

TEST_F(GameObjectTemplateTest, SyncRolesFollowFirstOrLastRule) {
  // Two properties compete for each of two roles, and the rules differ: the first animation is
  // kept, while a later position replaces the earlier one. The order in which they are added is
  // therefore part of the test.
  CGameObjectTemplate tmpl;
  CBaseProperty* anim1 = Make("anim1", "string", "walk", "SYNC_ANIMATION");
  CBaseProperty* anim2 = Make("anim2", "string", "run", "SYNC_ANIMATION");
  CBaseProperty* pos1 = Make("pos1", "vector3d", "1,2,3", "SYNC_POSITION");
  CBaseProperty* pos2 = Make("pos2", "vector3d", "4,5,6", "SYNC_POSITION");
  // With both marks on one property only the mesh file role is filled, so the animation file
  // getter returns null further down.
  CBaseProperty* mesh = Make("mesh", "string", "a.bdae", "SYNC_MESHFILE, SYNC_ANIMFILE");
  // A role also needs the right type of property. SYNC_ID on a string is ignored, even though its
  // text "7" would read as a number.
  CBaseProperty* wrongKind = Make("idText", "string", "7", "SYNC_ID");
  for (CBaseProperty* p : {anim1, anim2, pos1, pos2, mesh, wrongKind}) tmpl.AddProperty(p);

  EXPECT_EQ(tmpl.GetSyncAnimationProperty(), anim1->AsString());
  EXPECT_EQ(tmpl.GetSyncPositionProperty(), pos2->AsVector3d());
  EXPECT_EQ(tmpl.GetSyncMeshFileProperty(), mesh->AsString());
  EXPECT_EQ(tmpl.GetSyncAnimFileProperty(), nullptr);
  EXPECT_EQ(tmpl.GetSyncIdProperty(), nullptr);

  orvane::core::vector3df position;
  EXPECT_TRUE(tmpl.GetSyncPosition(position));
  EXPECT_EQ(position, orvane::core::vector3df(4, 5, 6));
  // The odd starting values, 77 here and "untouched" below, prove that a getter without a property
  // behind it returns false and leaves the caller's variable alone. Callers may thus set a default
  // first and ignore the result.
  int id = 77;
  EXPECT_FALSE(tmpl.GetSyncId(id));
  EXPECT_EQ(id, 77);
  wxString anim = "untouched";
  EXPECT_FALSE(tmpl.GetSyncAnimFile(anim));
  EXPECT_EQ(anim, "untouched");
  EXPECT_FALSE(tmpl.SetSyncGroup(3));
  EXPECT_FALSE(tmpl.HasSyncGroup());
}

TEST_F(GameObjectTemplateTest, BatchPropertyMakesTheTemplateDontExportAndCollisionIsNoted) {
  CGameObjectTemplate tmpl("T", "EXPORT");
  EXPECT_FALSE(tmpl.HasCollision());
  // Adding a SYNC_BATCH property changes the template's own flags: DONT_EXPORT joins EXPORT, and
  // the written order puts it in front.
  tmpl.AddProperty(Make("batch", "bool", "true", "SYNC_BATCH"));
  tmpl.AddProperty(Make("coll", "int", "0", "SYNC_COLLISION"));
  EXPECT_TRUE(tmpl.IsDontExport());
  EXPECT_EQ(tmpl.GetFlagsText(), "DONT_EXPORT, EXPORT");
  EXPECT_TRUE(tmpl.HasCollision());
  // The mark alone is enough for HasCollision, even on an int whose value is 0, but this property
  // does not fill the collision role, so the getter stays null. Code that needs the property must
  // test the pointer and not rely on HasCollision.
  EXPECT_EQ(tmpl.GetSyncCollisionProperty(), nullptr);
}

// The setters keep no value of their own in the template. They write into the property that holds
// the role, and the getters read it from there, so a change made on the property itself is seen by
// the template too.
TEST_F(GameObjectTemplateTest, SyncAccessorsWriteThroughTheirProperties) {
  CGameObjectTemplate tmpl;
  tmpl.AddProperty(Make("id", "int", "0", "SYNC_ID"));
  tmpl.AddProperty(Make("group", "int", "0", "SYNC_GROUP"));
  tmpl.AddProperty(Make("rot", "vector3d", "0,0,0", "SYNC_ROTATION"));
  EXPECT_TRUE(tmpl.SetSyncId(42));
  int id = 0;
  EXPECT_TRUE(tmpl.GetSyncId(id));
  EXPECT_EQ(id, 42);
  EXPECT_TRUE(tmpl.SetSyncGroup(5));
  EXPECT_EQ(tmpl.GetSyncGroupProperty()->GetValue(), 5);

  // The identity comes out as whole turns or zeros; whole turns are stored as 0.
  EXPECT_TRUE(tmpl.SetSyncRotation(orvane::core::quaternion()));
  const orvane::core::vector3df& stored = tmpl.GetSyncRotationProperty()->GetValue();
  EXPECT_EQ(stored, orvane::core::vector3df(0, 0, 0));

  // A quarter turn about Y is sent through a quaternion and back. The tolerance is for the float
  // rounding of the two conversions, which need not return exactly 90.
  tmpl.GetSyncRotationProperty()->SetValue(orvane::core::vector3df(0, 90, 0));
  orvane::core::quaternion q;
  EXPECT_TRUE(tmpl.GetSyncRotation(q));
  EXPECT_TRUE(tmpl.SetSyncRotation(q));
  EXPECT_NEAR(tmpl.GetSyncRotationProperty()->GetValue().Y, 90.0f, 1e-3f);
}

// ---- Components ----

TEST_F(GameObjectTemplateTest, FindPropertyTellsOwnPropertiesFromComponentOnes) {
  // The component is declared before the template so that it outlives it: the template keeps a
  // pointer to the component itself and takes copies of its properties only.
  CComponentTemplate logic("Logic", false);
  logic.AddProperty(Make("hp", "int", "10", ""));
  CGameObjectTemplate tmpl("T", "");
  // The component's "hp" is copied in before the own one is added, so the copy is at the front and
  // is what "*" finds.
  tmpl.AddComponent(&logic);
  CBaseProperty* own = Make("hp", "int", "3", "");
  tmpl.AddProperty(own);

  // A template's own property has no component: the empty component name
  // finds it, "*" the first of either, and names nobody used find nothing.
  EXPECT_EQ(tmpl.FindProperty("hp", ""), own);
  ASSERT_NE(tmpl.FindProperty("hp", "Logic"), nullptr);
  EXPECT_NE(tmpl.FindProperty("hp", "Logic"), own);
  EXPECT_EQ(tmpl.FindProperty("hp", "*"), tmpl.GetProperties().front());
  EXPECT_EQ(tmpl.FindProperty("never used anywhere", "*"), nullptr);
  EXPECT_EQ(tmpl.FindProperty("hp", "never used anywhere"), nullptr);
  EXPECT_EQ(tmpl.FindProperty("", "*"), nullptr);
}

TEST_F(GameObjectTemplateTest, EveryCopyOfAComponentCarriesItsNameAndAnEmptyComponentInternsNone) {
  // The string table is shared by the whole test program. This name has to be one that no other
  // test interns, or the lookup below would find an id left by someone else.
  CComponentTemplate empty("ComponentWithoutAnyProperty", false);
  CComponentTemplate logic("Logic", false);
  logic.AddProperty(Make("speed", "float", "2", ""));
  logic.AddProperty(Make("hp", "int", "10", ""));
  logic.AddProperty(Make("name", "string", "x", ""));
  CGameObjectTemplate tmpl("T", "");
  tmpl.AddComponent(&empty);
  EXPECT_EQ(CStringManager::GetSingleton()->FindString(STRING_COMPONENT_NAME, "ComponentWithoutAnyProperty"),
            kNoStringId);
  tmpl.AddComponent(&logic);
  ASSERT_EQ(tmpl.GetProperties().size(), 3u);
  // The id is looked up after the component was added, since its name need not be in the table
  // before a property carries it. All three copies must share this one id, whatever their types.
  const StringId logicId = CStringManager::GetSingleton()->FindString(STRING_COMPONENT_NAME, "Logic");
  ASSERT_NE(logicId, kNoStringId);
  for (const CBaseProperty* property : tmpl.GetProperties()) {
    EXPECT_EQ(property->GetComponentName(), "Logic") << property->GetName();
    EXPECT_EQ(property->GetComponentId(), logicId) << property->GetName();
  }
  EXPECT_NE(tmpl.FindProperty("name", "Logic"), nullptr);
}

// The search by interned ids finds what the search by texts finds: the ids
// are those the string table gives the texts (none for a text it lacks).
TEST_F(GameObjectTemplateTest, FindPropertyByIdsFindsWhatTheTextsFind) {
  CComponentTemplate logic("Logic", false);
  logic.AddProperty(Make("hp", "int", "10", ""));
  logic.AddProperty(Make("speed", "float", "2", ""));
  CGameObjectTemplate tmpl("T", "");
  tmpl.AddComponent(&logic);
  CBaseProperty* own = Make("hp", "int", "3", "");
  tmpl.AddProperty(own);
  // Copies from the component stand first, in the order of its definitions, and the own "hp"
  // follows at index 2. The expected pointers rest on that order.
  CBaseProperty* logicHp = tmpl.GetProperties()[0];
  CBaseProperty* logicSpeed = tmpl.GetProperties()[1];

  struct SCase {
    const char* name;
    const char* component;
    CBaseProperty* expected;
  };
  const SCase cases[] = {
      {"hp", "", own},
      {"hp", "Logic", logicHp},
      {"hp", "*", logicHp},
      {"speed", "Logic", logicSpeed},
      {"speed", "", nullptr},
      {"speed", "*", logicSpeed},
      {"never used anywhere", "*", nullptr},
      {"never used anywhere", "", nullptr},
      {"hp", "never used anywhere", nullptr},
      {"", "*", nullptr},
      {"", "", nullptr},
  };
  CStringManager* strings = CStringManager::GetSingleton();
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in \"" + c.component + "\"");
    const wxString name(c.name);
    const wxString component(c.component);
    // The ids come from a plain lookup, so a name the table lacks gives kNoStringId and matches
    // nothing. The empty property name is given that id directly, in line with the rows that
    // expect null for it.
    const StringId nameId = name.empty() ? kNoStringId : strings->FindString(STRING_PROPERTY_NAME, name);
    const StringId componentId = strings->FindString(STRING_COMPONENT_NAME, component);
    EXPECT_EQ(tmpl.FindProperty(name, component), c.expected);
    // The component's text goes along with its id because the id cannot carry the whole question:
    // "*" means any component, and "" means none, whereas an unknown name must find nothing even
    // if the table has no id for it either.
    EXPECT_EQ(tmpl.FindProperty(nameId, component, componentId), c.expected);
  }
}

// Follows components through their whole stay in a template: added as linked copies, found by name
// and by type, given values, marked global, and removed along with the sync roles their copies had
// filled.
TEST_F(GameObjectTemplateTest, ComponentsBringLinkedCopiesAndLeaveCleanly) {
  CComponentTemplate mesh("Mesh", true);
  mesh.AddProperty(Make("file", "string", "a.bdae", "SYNC_MESHFILE"));
  mesh.AddProperty(Make("scale", "vector3d", "1,1,1", "SYNC_SCALE"));
  CComponentTemplate logic("Logic", false);
  logic.AddProperty(Make("speed", "float", "2", "DONT_EXPORT"));
  logic.AddProperty(Make("hp", "int", "10", ""));

  CGameObjectTemplate tmpl("T", "");
  // A null component is passed over, which the count of 4 properties below confirms: two from each
  // of the real components.
  tmpl.AddComponent(nullptr);
  tmpl.AddComponent(&mesh);
  tmpl.AddComponent(&logic);
  // One of the two components was made with true and the other with false; the later one does not
  // undo the built-in mark.
  EXPECT_TRUE(tmpl.IsBuiltin());
  ASSERT_EQ(tmpl.GetProperties().size(), 4u);
  EXPECT_EQ(tmpl.FindComponent("Logic"), &logic);
  EXPECT_EQ(tmpl.FindComponent(""), nullptr);
  CBaseProperty* file = tmpl.FindProperty("file", "Mesh");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetComponentName(), "Mesh");
  EXPECT_EQ(tmpl.FindProperty("file", "Logic"), nullptr);
  EXPECT_EQ(tmpl.FindProperty("hp", "*"), tmpl.FindProperty("hp", "Logic"));
  EXPECT_EQ(tmpl.FindPropertyByType(PROPERTY_FLOAT), tmpl.FindProperty("speed", "Logic"));
  tmpl.SetPropertyValue("hp", "Logic", "25");
  // Setting a property that does not exist is harmless: nothing is created, and the value of "hp"
  // set just before stays 25.
  tmpl.SetPropertyValue("missing", "Logic", "1");
  EXPECT_EQ(tmpl.FindProperty("hp", "Logic")->AsInt()->GetValue(), 25);

  // Marking the component global reaches into its copies. "hp" becomes global while "speed", which
  // carries DONT_EXPORT, stays as it was, so the component's mark does not hold for each of its
  // properties.
  tmpl.SetComponentGlobal(&logic, true);
  EXPECT_TRUE(tmpl.IsComponentGlobal("Logic"));
  EXPECT_TRUE(tmpl.IsComponentGlobal(logic.GetId()));
  EXPECT_TRUE(tmpl.FindProperty("hp", "Logic")->IsGlobal());
  EXPECT_FALSE(tmpl.FindProperty("speed", "Logic")->IsGlobal());
  tmpl.SetComponentGlobal(&logic, false);
  EXPECT_FALSE(tmpl.IsComponentGlobal(&logic));
  EXPECT_FALSE(tmpl.FindProperty("hp", "Logic")->IsGlobal());

  // Removal takes the component's properties along and also clears the roles they held. A role
  // left behind would point at a property the template no longer has. The pointer in file must not
  // be used from here on either.
  tmpl.RemoveComponent(&mesh);
  EXPECT_EQ(tmpl.GetComponents().size(), 1u);
  EXPECT_EQ(tmpl.GetProperties().size(), 2u);
  EXPECT_EQ(tmpl.GetSyncMeshFileProperty(), nullptr);
  EXPECT_EQ(tmpl.GetSyncScaleProperty(), nullptr);
  wxString file2;
  EXPECT_FALSE(tmpl.GetSyncMeshFile(file2));
}

// None of these components is in the manager's library. They still sort by the order in which they
// were made, not by name or by when they were added: "Second" was made first and leads. The own
// properties surround "b" when added and end up behind it, with own1 still before own2.
TEST_F(GameObjectTemplateTest, SortPutsOwnPropertiesLastAndKeepsEqualOrder) {
  CComponentTemplate second("Second", false);
  second.AddProperty(Make("b", "int", "0", ""));
  CComponentTemplate first("First", false);  // created later: sorts later
  CGameObjectTemplate tmpl;
  tmpl.AddProperty(Make("own1", "int", "0", ""));
  tmpl.AddComponent(&first);
  tmpl.AddComponent(&second);
  tmpl.AddProperty(Make("own2", "int", "0", ""));
  tmpl.SortComponentsAndProperties();
  ASSERT_EQ(tmpl.GetComponents().size(), 2u);
  EXPECT_EQ(tmpl.GetComponents()[0], &second);
  std::vector<wxString> names;
  for (const CBaseProperty* p : tmpl.GetProperties()) names.push_back(p->GetName());
  EXPECT_EQ(names, (std::vector<wxString>{"b", "own1", "own2"}));
}

// With the components in the library: a component's properties follow its
// definitions, a name it does not define after those, components by their
// order, an unknown component after the known ones, no component last.
TEST_F(GameObjectTemplateTest, SortFollowsTheLibrarysComponentsAndTheirDefinitions) {
  // The manager takes over both components, which is why they are made with new and never deleted
  // here.
  auto* hull = new CComponentTemplate("Hull", false);  // made first: sorts first
  // "level" exists in both components, at different places. A sort that looked at the property
  // name without its component would put one of the two wrong.
  for (const char* name : {"size", "level", "mast"}) hull->AddProperty(Make(name, "int", "0", ""));
  auto* crew = new CComponentTemplate("Crew", false);
  for (const char* name : {"cook", "level"}) crew->AddProperty(Make(name, "int", "0", ""));
  ASSERT_TRUE(mManager.AddComponent(hull));
  ASSERT_TRUE(mManager.AddComponent(crew));

  CGameObjectTemplate tmpl;
  // The order is mixed on purpose, with the property without a component first and Hull's spread
  // to the end. "extra" is no definition of Hull, and "Ghost" is no component of the library.
  const std::pair<const char*, const char*> added[] = {
      {"note", ""},      {"level", "Crew"}, {"mast", "Hull"}, {"x", "Ghost"},
      {"size", "Hull"},  {"cook", "Crew"},  {"extra", "Hull"}, {"level", "Hull"},
  };
  for (const auto& [name, component] : added) {
    CBaseProperty* property = Make(name, "int", "0", "");
    // The name is set directly on the property and no component is added to the template, so the
    // sort has to work from the properties' component names and the library.
    if (*component != '\0') property->SetComponentName(component);
    tmpl.AddProperty(property);
  }
  tmpl.SortComponentsAndProperties();
  std::vector<wxString> order;
  for (const CBaseProperty* p : tmpl.GetProperties()) order.push_back(p->GetComponentName() + "." + p->GetName());
  EXPECT_EQ(order, (std::vector<wxString>{"Hull.size", "Hull.level", "Hull.mast", "Hull.extra", "Crew.cook",
                                          "Crew.level", "Ghost.x", ".note"}));
}

// ---- Clone and child templates ----

TEST_F(GameObjectTemplateTest, CloneCopiesValuesAndKeepsSelfParenthood) {
  CGameObjectTemplate::SetIdCounter(130);
  // The counter stands at 130 before the source takes id 120, so that id is behind it and moves
  // nothing. The clone's id of 120 must not move it either; a clone shares its source's id and
  // does not draw a new one.
  CGameObjectTemplate source("Door", "ALLOW_CHILDREN, EXPORT_TO(doors.bin)");
  source.SetId(120);
  source.SetGroup("Props");
  source.SetLibraryIndex(2);
  source.AddProperty(Make("pos", "vector3d", "1,2,3", "SYNC_POSITION"));
  source.AddChildName("Handle");
  // Global marks are kept by component id, so 99 needs no component behind it and still has to
  // reach the clone.
  source.MarkComponentGlobal(99, true);
  STemplateItemStyle style;
  style.goBold = true;
  style.goColour = wxColour(10, 20, 30, 40);
  style.loColour = wxColour(1, 2, 3, 4);
  source.SetDisplayStyle(style);

  CGameObjectTemplate* clone = source.Clone(true);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), "Door");
  EXPECT_TRUE(clone->GetDisplayStyle().goBold);
  EXPECT_FALSE(clone->GetDisplayStyle().loBold);
  EXPECT_EQ(clone->GetDisplayStyle().goColour, wxColour(10, 20, 30, 40));
  EXPECT_EQ(clone->GetDisplayStyle().loColour, wxColour(1, 2, 3, 4));
  // The clone's style is its own.
  source.SetDisplayStyle(STemplateItemStyle());
  EXPECT_EQ(clone->GetDisplayStyle().goColour, wxColour(10, 20, 30, 40));
  EXPECT_EQ(clone->GetId(), 120);
  EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 130);
  EXPECT_EQ(clone->GetFlags(), source.GetFlags());
  EXPECT_EQ(clone->GetExportTarget(), "doors.bin");
  // The group is the exception among the copied values: "Props" stays with the source and the
  // clone starts without one.
  EXPECT_EQ(clone->GetGroup(), "");
  EXPECT_EQ(clone->GetLibraryIndex(), 2);
  EXPECT_TRUE(clone->IsComponentGlobal(99));
  EXPECT_EQ(clone->GetChildNames().size(), 1u);
  ASSERT_NE(clone->GetSyncPositionProperty(), nullptr);
  // The role must point at the clone's own copy. A pointer taken over from the source would change
  // the source's position through the clone and dangle once the source is gone.
  EXPECT_NE(clone->GetSyncPositionProperty(), source.GetSyncPositionProperty());
  // A template may be its own parent. Copying the pointer as it is would make the clone a child of
  // its source, so self-parenthood is carried over as a relation: the clone is its own parent, and
  // so is the clone's clone. A parent that is another template is kept as it is, as the child
  // below shows.
  EXPECT_EQ(clone->GetParent(), clone);

  CGameObjectTemplate* cloneOfClone = clone->Clone(false);
  EXPECT_EQ(cloneOfClone->GetParent(), cloneOfClone);
  CGameObjectTemplate parent;
  clone->SetParent(&parent);
  CGameObjectTemplate* child = clone->Clone(false);
  EXPECT_EQ(child->GetParent(), &parent);
  delete child;
  delete cloneOfClone;
  delete clone;
}

// A copy's properties keep their component: one in "Mesh" stays in "Mesh",
// one without a component stays without, and the empty component name finds it.
TEST_F(GameObjectTemplateTest, CloneKeepsEachPropertysComponent) {
  // One property has its component name set by hand and the other has none. No component is added,
  // so the clone can only learn the names from the properties themselves.
  CGameObjectTemplate source("Lamp", "");
  CBaseProperty* inMesh = Make("size", "float", "2", "");
  inMesh->SetComponentName("Mesh");
  source.AddProperty(inMesh);
  source.AddProperty(Make("glow", "float", "0.5", ""));

  CGameObjectTemplate* clone = source.Clone(false);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->GetProperties().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Ids are compared place by place, which also requires the clone to keep the order of the
    // properties.
    EXPECT_EQ(clone->GetProperties()[i]->GetComponentId(), source.GetProperties()[i]->GetComponentId()) << i;
  }
  EXPECT_EQ(clone->GetProperties()[0]->GetComponentName(), "Mesh");
  EXPECT_EQ(clone->GetProperties()[1]->GetComponentName(), "");
  EXPECT_EQ(clone->FindProperty("size", "Mesh"), clone->GetProperties()[0]);
  EXPECT_EQ(clone->FindProperty("glow", ""), clone->GetProperties()[1]);
  EXPECT_EQ(clone->FindProperty("glow", "Mesh"), nullptr);
  delete clone;
}

// The array property called "sceneSeg" is the template's scene segments and
// the one called "collisionSeg" its collision segments; the last property of
// such a name decides, and one of another kind leaves none. Clones, linked or
// not, point at their own copies in the same places.
TEST_F(GameObjectTemplateTest, SegmentArraysAreFoundByNameInTemplatesAndTheirClones) {
  struct SProp {
    const char* name;
    const char* type;
  };
  struct SCase {
    const char* what;
    std::vector<SProp> properties;
    // An index rather than a pointer, because one case is checked on the source and on two clones,
    // whose properties are different objects in the same places.
    int scene;  // index of the scene segments property, -1 for none
    int collision;
  };
  // Names must match exactly, case included, so "SceneSeg" and "sceneSeg2" leave no segments. In
  // the fourth case the array at index 0 is given up again once an int of the same name follows;
  // in the fifth an int comes first and the array at index 1 takes the role.
  const SCase cases[] = {
      {"both arrays", {{"hp", "int"}, {"sceneSeg", "array"}, {"collisionSeg", "array"}}, 1, 2},
      {"scene only", {{"sceneSeg", "array"}, {"speed", "float"}}, 0, -1},
      {"not an array", {{"sceneSeg", "int"}, {"collisionSeg", "string"}}, -1, -1},
      {"a later one of another kind", {{"sceneSeg", "array"}, {"sceneSeg", "int"}}, -1, -1},
      {"a later array", {{"collisionSeg", "int"}, {"collisionSeg", "array"}}, -1, 1},
      {"other names", {{"SceneSeg", "array"}, {"sceneSeg2", "array"}, {"collision", "array"}}, -1, -1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    CGameObjectTemplate source("Segments", "");
    for (const SProp& p : c.properties) source.AddProperty(Make(p.name, p.type, "", ""));
    ASSERT_EQ(source.GetProperties().size(), c.properties.size());
    for (const bool linked : {false, true}) {
      CGameObjectTemplate* clone = source.Clone(linked);
      ASSERT_NE(clone, nullptr);
      for (const CGameObjectTemplate* each : {static_cast<const CGameObjectTemplate*>(&source),
                                              static_cast<const CGameObjectTemplate*>(clone)}) {
        // The list is taken from the template being checked, so a clone that still pointed at its
        // source's property would fail here even though the names agree.
        const auto& list = each->GetProperties();
        EXPECT_EQ(each->GetSceneSegmentsProperty(), c.scene < 0 ? nullptr : list[c.scene]);
        EXPECT_EQ(each->GetCollisionSegmentsProperty(), c.collision < 0 ? nullptr : list[c.collision]);
      }
      delete clone;
    }
  }
}

// Components copied into templates find their segment arrays and name their
// copies after themselves whatever the texts' ids are at the time: after the
// texts were cleared and numbered anew, after a segment name was first
// interned between two copies, and after the component was renamed.
TEST_F(GameObjectTemplateTest, ComponentCopiesFindSegmentsAndTheirComponentAsTheTextsStandNow) {
  CStringManager* strings = CStringManager::GetSingleton();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Declared before the components and templates of the round, so it is destroyed after them and
    // the table stays in place while they still use their ids.
    lanthorn::test::ScopedStringTable table;
    // Other texts first in one round, so that every id differs from the others'.
    if (round == 1)
      for (const char* name : {"x", "y", "collisionSeg", "hp", "sceneSeg"})
        strings->AddString(STRING_PROPERTY_NAME, name);

    CComponentTemplate plain("Plain", false);
    plain.AddProperty(Make("hp", "int", "1", ""));
    CGameObjectTemplate before("Before", "");
    before.AddComponent(&plain);
    EXPECT_EQ(before.GetSceneSegmentsProperty(), nullptr);
    EXPECT_EQ(before.GetCollisionSegmentsProperty(), nullptr);

    // "sceneSeg" is interned only now, after a copy found no such name.
    CComponentTemplate segments("Segments", false);
    segments.AddProperty(Make("hp", "int", "1", ""));
    segments.AddProperty(Make("sceneSeg", "array", "", ""));
    segments.AddProperty(Make("collisionSeg", "int", "", ""));
    for (const char* name : {"Segments", "Renamed"}) {
      segments.SetName(name);
      // A new template is made for each name, for the copies take the component's name at the time
      // they are made. After the rename the same component must yield copies called "Renamed".
      CGameObjectTemplate tmpl("T", "");
      tmpl.AddComponent(&plain);
      tmpl.AddComponent(&segments);
      const auto& list = tmpl.GetProperties();
      ASSERT_EQ(list.size(), 4u);
      // Index 0 is the "hp" of Plain, and 1 to 3 are the second component's "hp", "sceneSeg" and
      // "collisionSeg". The last one is an int, so the collision role stays empty although the
      // name fits.
      EXPECT_EQ(tmpl.GetSceneSegmentsProperty(), list[2]) << name;
      EXPECT_EQ(tmpl.GetCollisionSegmentsProperty(), nullptr) << name;
      EXPECT_EQ(list[0]->GetComponentName(), "Plain") << name;
      for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i]->GetComponentName(), name) << i;
      EXPECT_EQ(tmpl.FindProperty("sceneSeg", name), list[2]) << name;
    }
  }
}

// A clone made while no property was named "sceneSeg" yet, or before the
// table of names was emptied, does not hide the array from later clones.
TEST_F(GameObjectTemplateTest, SegmentArraysAreFoundInClonesMadeAfterTheNameFirstAppears) {
  lanthorn::test::ScopedStringTable texts;
  CGameObjectTemplate plain("Plain", "");
  plain.AddProperty(Make("hp", "int", "", ""));
  // The clone is made for its side effect alone: it has to look for segment names while the table
  // knows none, and anything remembered from that must not mislead the clones below.
  delete plain.Clone(false);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Clearing makes the ids handed out so far meaningless, so the second round builds its source
    // afterwards and does not touch the earlier template's names again.
    if (round == 1) CStringManager::GetSingleton()->Clear();
    CGameObjectTemplate source("Segments", "");
    source.AddProperty(Make("speed", "float", "", ""));
    source.AddProperty(Make("sceneSeg", "array", "", ""));
    CGameObjectTemplate* clone = source.Clone(false);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSceneSegmentsProperty(), clone->GetProperties()[1]);
    EXPECT_EQ(clone->GetCollisionSegmentsProperty(), nullptr);
    delete clone;
  }
}

// Unresolved names go to the end in the order they came, so that a library
// read and written again keeps them as they were.
TEST_F(GameObjectTemplateTest, UnresolvedChildNamesMoveToTheEndInTheirOrderWithOneWarning) {
  CGameObjectTemplate* known = new CGameObjectTemplate("Known", "");
  // From here the manager owns the template, and the test must not delete it.
  mManager.AddTemplate(known);
  CGameObjectTemplate tmpl("T", "");
  for (const char* name : {"a", "Known", "b"}) tmpl.AddChildName(name);
  tmpl.ResolveChildTemplates();
  // The resolved templates run parallel to the front of the name list: one template, matching the
  // name at index 0. Moving "a" and "b" behind "Known" is what keeps the two lists in step.
  ASSERT_EQ(tmpl.GetChildTemplates().size(), 1u);
  EXPECT_EQ(tmpl.GetChildTemplates()[0], known);
  ASSERT_EQ(tmpl.GetChildNames().size(), 3u);
  EXPECT_EQ(tmpl.GetChildNames()[0], "Known");
  EXPECT_EQ(tmpl.GetChildNames()[1], "a");
  EXPECT_EQ(tmpl.GetChildNames()[2], "b");
  // Both missing names share one warning, so a template with many missing children adds a single
  // line to the log.
  ASSERT_EQ(mLog.GetEntries().size(), 1u);
  EXPECT_EQ(mLog.GetEntries()[0]->m_kind, SLogEntry::KIND_WARNING);
  EXPECT_EQ(mLog.GetEntries()[0]->m_text, "Template [T] have unresolved reference(s): a, b.");

  EXPECT_EQ(tmpl.RenameChildTemplate("b", "c"), 3);
  EXPECT_EQ(tmpl.GetChildNames()[2], "c");
}

// ---- Stream record ----

void PutInt(std::vector<unsigned char>& out, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Builds a string as the record stores it: a length in bytes, not in characters, then two bytes
// per character with the low one first and no terminator. "Lamp" becomes the length 8 and then
// 'L', 0, 'a', 0 and so on. The fixed zero for the high byte is right for ASCII only.
void PutString(std::vector<unsigned char>& out, const std::string& ascii) {
  PutInt(out, uint32_t(ascii.size() * 2));
  for (char c : ascii) {
    out.push_back(static_cast<unsigned char>(c));
    out.push_back(0);
  }
}

// New templates share one default item colour: a colour set in one
// template's style leaves the others', and the default, as they were.
TEST_F(GameObjectTemplateTest, AColourSetInOneStyleLeavesTheOtherTemplatesDefault) {
  CGameObjectTemplate first("First", "");
  CGameObjectTemplate second("Second", "");
  STemplateItemStyle style = first.GetDisplayStyle();
  // The change is made in place on a copied style. wxColour shares its data between copies on some
  // platforms, so this is where a change could leak into the default that the other templates
  // started from.
  style.goColour.Set(10, 20, 30, 40);
  first.SetDisplayStyle(style);
  STemplateItemStyle other = second.GetDisplayStyle();
  other.loColour = wxColour(1, 2, 3, 4);
  second.SetDisplayStyle(other);

  const wxColour black(0, 0, 0, 255);
  EXPECT_EQ(first.GetDisplayStyle().goColour, wxColour(10, 20, 30, 40));
  EXPECT_EQ(first.GetDisplayStyle().loColour, black);
  EXPECT_EQ(second.GetDisplayStyle().goColour, black);
  EXPECT_EQ(second.GetDisplayStyle().loColour, wxColour(1, 2, 3, 4));
  EXPECT_EQ(DefaultTemplateItemColour(), black);
  // A template made after both changes shows that the default itself was left alone, and not just
  // the templates that already existed.
  CGameObjectTemplate third("Third", "");
  EXPECT_EQ(third.GetDisplayStyle().goColour, black);
  EXPECT_EQ(third.GetDisplayStyle().loColour, black);
}

// Spells the record out byte by byte, apart from the code that writes it. A round trip would still
// pass if writing and reading changed together, yet existing data would no longer load; this
// comparison catches that.
TEST_F(GameObjectTemplateTest, RecordBytesFollowTheFixedLayout) {
  CGameObjectTemplate tmpl("Lamp", "ALLOW_CHILDREN, IS_ROOT");
  tmpl.SetId(7);
  // Marked in the order 300, 5 but expected as 5, 300: the ids are written in ascending order, so
  // the bytes do not depend on the order of marking.
  tmpl.MarkComponentGlobal(300, true);
  tmpl.MarkComponentGlobal(5, true);
  STemplateItemStyle style;
  style.goBold = true;
  style.goColour = wxColour(10, 20, 30, 40);
  tmpl.SetDisplayStyle(style);
  tmpl.AddChildName("Bulb");
  // The static counter is part of each record, so it is fixed here to a known number just before
  // writing.
  CGameObjectTemplate::SetIdCounter(123);

  CMemoryStream stream(1024);
  tmpl.Serialize(stream);

  std::vector<unsigned char> expected;
  PutInt(expected, 7);
  expected.push_back(0);  // built-in mark
  PutString(expected, "Lamp");
  // IS_ROOT and ALLOW_CHILDREN, 0x80 | 0x01.
  PutInt(expected, 0x81);
  PutInt(expected, 123);
  // Counts take two bytes, while the ids that follow them take four.
  PutInt(expected, 2, 2);
  PutInt(expected, 5);
  PutInt(expected, 300);
  PutInt(expected, 0, 2);  // properties
  PutInt(expected, 0, 2);  // components
  // Each style half is a bold mark of one byte and then the colour as text with its alpha, so the
  // untouched half still writes its default, "0, 0, 0, 255".
  expected.push_back(1);
  PutString(expected, "10, 20, 30, 40");
  expected.push_back(0);
  PutString(expected, "0, 0, 0, 255");
  PutInt(expected, 1, 2);
  PutString(expected, "Bulb");
  EXPECT_EQ(Bytes(stream), expected);
}

TEST_F(GameObjectTemplateTest, RecordRoundTripsAndRestoresTheCounter) {
  CGameObjectTemplate source("Crate", "COLLISION, EXPORT_FIRST");
  source.SetId(150);
  source.MarkComponentGlobal(12, true);
  source.AddProperty(Make("id", "int", "150", "SYNC_ID"));
  source.AddProperty(Make("mesh", "string", "crate.bdae", "SYNC_MESHFILE, FILE(*.bdae)"));
  source.AddProperty(Make("pos", "vector3d", "1,2,3", "SYNC_POSITION"));
  STemplateItemStyle style;
  style.loBold = true;
  style.loColour = wxColour(1, 2, 3, 4);
  source.SetDisplayStyle(style);
  source.AddChildName("Lid");
  CMemoryStream stream(1024);
  source.Serialize(stream);
  // SetId(150) lies in the range and ahead of the counter, so 151 is the number the record
  // carries.
  const int counterAtWrite = CGameObjectTemplate::GetIdCounter();
  const std::vector<unsigned char> first = Bytes(stream);

  // The counter is moved away first; otherwise the check after reading would pass even if the
  // record's counter were never applied.
  CGameObjectTemplate::SetIdCounter(100);
  stream.Seek(0);
  CGameObjectTemplate copy;
  ASSERT_TRUE(copy.Deserialize(stream));
  EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), counterAtWrite);
  EXPECT_EQ(copy.GetName(), "Crate");
  EXPECT_EQ(copy.GetId(), 150);
  EXPECT_EQ(copy.GetFlags(), source.GetFlags());
  EXPECT_TRUE(copy.IsComponentGlobal(12));
  EXPECT_TRUE(copy.GetDisplayStyle().loBold);
  EXPECT_EQ(copy.GetDisplayStyle().loColour, wxColour(1, 2, 3, 4));
  wxString mesh;
  EXPECT_TRUE(copy.GetSyncMeshFile(mesh));
  EXPECT_EQ(mesh, "crate.bdae");
  ASSERT_EQ(copy.GetChildNames().size(), 1u);
  EXPECT_EQ(copy.GetChildNames()[0], "Lid");
  // The unresolved child was reported once; nothing else went wrong.
  EXPECT_EQ(CountEntries(SLogEntry::KIND_ERROR, ""), 0u);

  CMemoryStream again(1024);
  // Writing the copy again and comparing bytes covers what the single checks leave out, such as
  // the property flags and the order of the lists. It also needs the counter to be restored, since
  // that is in the bytes too.
  copy.Serialize(again);
  EXPECT_EQ(Bytes(again), first);
}

TEST_F(GameObjectTemplateTest, ComponentIdsNoComponentHasAreSkipped) {
  CComponentTemplate unknown("NotInTheLibrary", false);
  CGameObjectTemplate source("T", "");
  // The entry is added without going through AddComponent, and the component is never given to the
  // manager, so the record holds an id that the library cannot resolve. That is no reason to
  // refuse the record: reading succeeds and drops the entry.
  source.AddComponentEntry(&unknown);
  CMemoryStream stream(1024);
  source.Serialize(stream);
  stream.Seek(0);
  CGameObjectTemplate copy;
  ASSERT_TRUE(copy.Deserialize(stream));
  EXPECT_TRUE(copy.GetComponents().empty());
}

TEST_F(GameObjectTemplateTest, BadRecordsAreRefusedWithALogLineAndChangeNothing) {
  CGameObjectTemplate source("Crate", "COLLISION");
  source.SetId(150);
  source.AddProperty(Make("mesh", "string", "crate.bdae", "SYNC_MESHFILE"));
  source.AddChildName("Lid");
  CMemoryStream stream(1024);
  source.Serialize(stream);
  const std::vector<unsigned char> bytes = Bytes(stream);

  std::vector<std::vector<unsigned char>> bad;
  // The cuts end the record at different depths: with nothing at all, inside the 4-byte id, inside
  // the name (9 bytes of id, mark and length come before it, so 12 leaves 3 bytes of it), halfway,
  // and one byte short of complete.
  for (size_t cut : {size_t(0), size_t(3), size_t(12), bytes.size() / 2, bytes.size() - 1})
    bad.emplace_back(bytes.begin(), bytes.begin() + long(cut));
  std::vector<unsigned char> negative = bytes;
  // The global-component count (after id, mark, name "Crate", flags, counter).
  const size_t globalsAt = 4 + 1 + 4 + 10 + 4 + 4;
  // Both bytes of the count become 0xFF, which is -1 as a signed 16-bit number and must not be
  // taken as a length.
  negative[globalsAt] = 0xFF;
  negative[globalsAt + 1] = 0xFF;
  bad.push_back(negative);
  std::vector<unsigned char> badType = bytes;
  // Skips the global count and the property count, two bytes each. This holds because the source
  // marks no component global, so no ids stand between the two counts.
  badType[globalsAt + 2 + 2] = 99;  // the first property's type id
  bad.push_back(badType);

  for (size_t i = 0; i < bad.size(); ++i) {
    mLog.Clear();
    // 111 differs from the 151 in the record, so a counter taken over before the reading failed
    // would show up in the last check of the loop.
    CGameObjectTemplate::SetIdCounter(111);
    CGameObjectTemplate target("Target", "DONT_SAVE");
    target.AddProperty(Make("keep", "int", "3", "SYNC_ID"));
    CMemoryStream input(bad[i].data(), int(bad[i].size()), false);
    EXPECT_FALSE(target.Deserialize(input)) << i;
    // At least one, and not exactly one, because the parts read inside the record may log errors
    // of their own beside this line.
    EXPECT_GE(
        CountEntries(SLogEntry::KIND_ERROR, "Object Templates: Template record of \"Target\" cannot be read"),
        1u)
        << i;
    // The target keeps its name, flags, property and sync role even when the record breaks off at
    // its last byte. Whatever was read before the failure must not reach the template, so values
    // may be applied only after the whole record has proved readable.
    EXPECT_EQ(target.GetName(), "Target");
    EXPECT_EQ(target.GetFlags(), uint32_t(TEMPLATE_DONT_SAVE));
    ASSERT_EQ(target.GetProperties().size(), 1u);
    int id = 0;
    EXPECT_TRUE(target.GetSyncId(id));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(CGameObjectTemplate::GetIdCounter(), 111);
  }
}

// ---- Pool and temporary templates ----

TEST_F(GameObjectTemplateTest, TemplatesComeFromTheirPool) {
  // The caller owns the temporary template and deletes it like any other made with new.
  CGameObjectTemplate* tmpl = CreateTemporaryTemplate();
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->GetName(), "tempTemplate");
  EXPECT_EQ(tmpl->GetFlags(), 0u);
  EXPECT_TRUE(tmpl->GetComponents().empty());
  EXPECT_STREQ(CGameObjectTemplate::s_objectPool.GetName(), "CGameObjectTemplate");
  EXPECT_EQ(CGameObjectTemplate::s_objectPool.GetCount(), 1000u);
  // A lower bound, because the pool is static and earlier tests may already have made it grow.
  EXPECT_GE(CGameObjectTemplate::s_objectPool.GetBlocks(), 1u);
  delete tmpl;
}

}  // namespace
