// The effects project file: the bytes of an empty project, the version check
// of the first element, filters and effects placed in the tree as the file
// nests them, emitters read from every attribute set, and a saved project
// read back whole.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EffectsWindow/EffectsProjectTree.h"
#include "EffectsWindow/EffectsProjectXml.h"
#include "IO/MemoryStream.h"
#include "Orvane/EditorFileSystem.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "effectsFilesFixture.h"
#include "effectsFixtureProject.h"
#include "buildPaths.h"

namespace effects_project_xml_test {

using Bytes = std::vector<unsigned char>;

// UTF-16LE with its byte-order mark, as the engine's XML writer stores text.
Bytes Utf16File(const std::u16string& text) {
  // The mark is U+FEFF stored low byte first, so a text of n units gives 2 + 2n bytes: "A" becomes
  // FF FE 41 00. Whole-file comparisons in the tests include these two bytes.
  Bytes bytes = {0xFF, 0xFE};
  for (char16_t unit : text) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return bytes;
}

// ASCII text widened to UTF-16.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Binary mode keeps each CR LF as it is on disk, which the byte-for-byte comparisons rely on. A
// file that can't be opened gives an empty vector and no error, so a caller that must tell
// "missing" from "different" checks for empty first.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The offset of the first byte that differs, or of the shorter's end.
size_t FirstDifference(const Bytes& a, const Bytes& b) {
  // For {1, 2} and {1, 2, 3} the answer is 2, and for equal inputs it is their size. The number
  // therefore says something only once the two are known to differ, as in the failure messages
  // that print it.
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return at;
}

using effects_fixture_project::ProjectEffect;

// Gives an effect's serialized form as plain bytes, so two effects can be compared in every value
// they store without naming the fields. The string table is opened before the effect is written
// and closed before the buffer is read.
Bytes BodyOf(const CPSEffect& effect) {
  CMemoryStream stream(1024);
  stream.BeginStringTable(false);
  effect.Serialize(stream);
  stream.EndStringTable();
  // Copied out here because the buffer belongs to the local stream, which ends with this function.
  return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// Joins the temporary folder and log of the base fixture with one scene, one manager and one tree.
// GoogleTest builds a new object for each test, so no effects or items carry over from one test to
// the next.
class EffectsProjectXmlTest : public effects_files_test::CEffectsFilesFixture {
 protected:
  // The members are already constructed when this body runs, so the manager can be given the scene
  // here. Emitters that a load creates are expected under this scene's root node.
  EffectsProjectXmlTest() : CEffectsFilesFixture("lanthorn-effects-project") { m_manager.SetSceneManagers(m_scene); }

  std::string PathOf(const char* name) const { return (m_folder.path() / name).string(); }
  std::string WriteProject(const std::string& text, const char* name = "project.xml") {
    // Text must be ASCII, since each char is widened by itself: a two-byte UTF-8 character would
    // end up as two separate units. The tests of other characters therefore start from a saved
    // project instead of a written text.
    return WriteFile(Utf16File(Wide(text)), name);
  }
  // An index past the end throws and fails the test. The cast gives null for an entry that is not
  // a CPSEffect, and callers use the result without a check.
  CPSEffect* Effect(size_t index) const { return dynamic_cast<CPSEffect*>(m_manager.Effects.at(index)); }
  // The labels of the item's children, in order.
  std::vector<wxString> Children(const wxTreeItemId& item) const {
    std::vector<wxString> labels;
    // Visits direct children only; the end is an item that is not ok, so an item without children
    // gives an empty list.
    for (wxTreeItemId child = m_tree.GetFirstChild(item); child.IsOk(); child = m_tree.GetNextSibling(child))
      labels.push_back(m_tree.GetItemText(child));
    return labels;
  }
  // Counts from zero. An index past the last child gives an item that is not ok: with one child,
  // index 1 steps once beyond it and the loop stops there.
  wxTreeItemId Child(const wxTreeItemId& item, size_t index) const {
    wxTreeItemId child = m_tree.GetFirstChild(item);
    for (size_t i = 0; i < index && child.IsOk(); ++i) child = m_tree.GetNextSibling(child);
    return child;
  }
  // Hands the effect to the project and places its item in the tree.
  CPSEffect* AddEffect(std::unique_ptr<CPSEffect> effect, const wxTreeItemId& parent) {
    // From here the unique_ptr no longer deletes the effect. The same raw pointer goes into the
    // manager's list and into the item data of the effect and its emitters.
    CPSEffect* added = effect.release();
    m_manager.Effects.push_back(added);
    // Puts the emitters under the scene root, where a load places those it reads, so built and
    // loaded effects start from the same arrangement.
    for (const cindel::CEmitterInstancePtr& emitter : added->GetEmitters())
      m_scene->getRootSceneNode()->addChild(emitter.get());
    // The effect's item has to exist first, as the emitters' items are appended below it. Names
    // are held as UTF-8 in the effect and converted for the label.
    const wxTreeItemId item = m_tree.AppendItem(parent, wxString::FromUTF8(added->GetName()),
                                                new CEffectTreeItemData(added));
    for (const cindel::CEmitterInstancePtr& emitter : added->GetEmitters())
      m_tree.AppendItem(item, emitter->getName(), new CEffectTreeItemData(emitter, added));
    return added;
  }

  // Declared before the manager and the tree, so it is built before them and destroyed after them.
  // Keep this order, since the manager is given the scene.
  orvane::scene::CSceneManagerPtr m_scene{new orvane::scene::CSceneManager()};
  CEffectsManagerCQE m_manager;
  CEffectsProjectItems m_tree;
};

// The root element carries the version and closes at once. In the project texts below, filters and
// effects follow it as further top-level elements and are not nested in it.
constexpr const char* kEmptyProject =
    "<?xml version=\"1.0\"?>\r\n"
    "\r\n"
    "<CindelEffectsEditor major_version=\"2\" minor_version=\"21\">\r\n"
    "</CindelEffectsEditor>\r\n"
    "\r\n";

TEST_F(EffectsProjectXmlTest, EmptyProjectIsTheHeaderAndTheRootElementAndReadsBackEmpty) {
  const std::string path = PathOf("empty.xml");
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
  EXPECT_EQ(ReadFile(path), Utf16File(Wide(kEmptyProject)));
  EXPECT_EQ(m_manager.GetProjectPath(), wxString::FromUTF8(path));

  // A different version is set first, so the last check can only pass if the load took it from the
  // file. Major sits in the upper 16 bits and minor in the lower: 2 and 21 (0x15) give 0x00020015.
  m_manager.SetVersion(0x00020006);
  EXPECT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
  EXPECT_TRUE(m_manager.Effects.empty());
  EXPECT_TRUE(Children(m_tree.GetRootItem()).empty());
  EXPECT_EQ(m_manager.GetVersion(), 0x00020015);
}

// One first element and what loading it must do. A result of 0 means read and 1 means refused;
// refusedLine tells whether the "older version" error is expected in the log.
struct SVersionCase {
  // Becomes part of the test's name, so it must be unique in the list and hold only letters,
  // digits or underscores.
  const char* label;
  const char* firstElement;
  int32_t result;
  int32_t versionAfter;  // the version held before is 0x00020010
  bool refusedLine;
};

// Keeps all the fixture's members and adds GetParam, so the table below can drive the same load
// code.
class EffectsProjectVersion : public EffectsProjectXmlTest, public testing::WithParamInterface<SVersionCase> {};

TEST_P(EffectsProjectVersion, FirstElementDecides) {
  // No readable case in the table gives 0x00020010, so finding it afterwards shows that a refused
  // file left the held version alone.
  m_manager.SetVersion(0x00020010);
  // The same effect follows each first element, so any difference in outcome comes from that
  // element.
  const std::string path = WriteProject(std::string(GetParam().firstElement) +
                                        "\r\n<effect name=\"Fire\">\r\n</effect>\r\n");
  EXPECT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), GetParam().result);
  EXPECT_EQ(m_manager.GetVersion(), GetParam().versionAfter);
  EXPECT_EQ(LoggedError("Can't load older version. Use Convert."), GetParam().refusedLine);
  // A refused file gives nothing; a read one its effect.
  EXPECT_EQ(m_manager.Effects.size(), GetParam().result == 0 ? 1u : 0u);
  // Holds for refused files too: the project path follows the file that was asked for, not the
  // success of the load.
  EXPECT_EQ(m_manager.GetProjectPath(), wxString::FromUTF8(path));
}

// 2.5 against 2.6 fixes the lowest version read. 3.0 is read although its minor is 0, so the minor
// alone does not decide. The last case has good numbers under another element name and is still
// refused, so the name counts as well.
INSTANTIATE_TEST_SUITE_P(
    Elements, EffectsProjectVersion,
    testing::Values(
        SVersionCase{"Minor5Refused",
                     "<CindelEffectsEditor major_version=\"2\" minor_version=\"5\"></CindelEffectsEditor>", 1,
                     0x00020010, true},
        SVersionCase{"Minor6Read",
                     "<CindelEffectsEditor major_version=\"2\" minor_version=\"6\"></CindelEffectsEditor>", 0,
                     0x00020006, false},
        SVersionCase{"Major3Read",
                     "<CindelEffectsEditor major_version=\"3\" minor_version=\"0\"></CindelEffectsEditor>", 0,
                     0x00030000, false},
        // Taken by position: major 21, minor 2.
        SVersionCase{"SwappedReadSwapped",
                     "<CindelEffectsEditor minor_version=\"21\" major_version=\"2\"></CindelEffectsEditor>", 0,
                     0x00150002, false},
        // Major 5, minor 2: read although "minor_version" says 5.
        SVersionCase{"SwappedMinor5Read",
                     "<CindelEffectsEditor minor_version=\"5\" major_version=\"2\"></CindelEffectsEditor>", 0,
                     0x00050002, false},
        SVersionCase{"MissingMinorIsZero", "<CindelEffectsEditor major_version=\"2\"></CindelEffectsEditor>", 1,
                     0x00020010, true},
        SVersionCase{"OtherRootRefused", "<Effects major_version=\"2\" minor_version=\"21\"></Effects>", 1,
                     0x00020010, true}),
    [](const auto& info) { return std::string(info.param.label); });

// With no element there is nothing for the version check to judge, so the load answers 0 and logs
// no refusal, unlike a file whose first element is wrong.
TEST_F(EffectsProjectXmlTest, FileWithoutElementsIsAnEmptyProject) {
  const std::string path = WriteProject("<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n");
  EXPECT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
  EXPECT_TRUE(m_manager.Effects.empty());
  EXPECT_TRUE(m_log.GetEntries().empty());
}

// The answer is the same 1 as for a refused version, and the path is taken although nothing was
// read. A caller can't tell from the project path that a load worked.
TEST_F(EffectsProjectXmlTest, MissingFileAnswersOneWithTheProjectNamedAfterIt) {
  const std::string path = PathOf("absent.xml");
  EXPECT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 1);
  EXPECT_EQ(m_manager.GetProjectPath(), wxString::FromUTF8(path));
  EXPECT_TRUE(m_manager.Effects.empty());
}

TEST_F(EffectsProjectXmlTest, FiltersNestThreeDeepAndAnEffectAfterAClosingFilterLandsInItsParent) {
  const std::string path = WriteProject(
      "<?xml version=\"1.0\"?>\r\n"
      "<CindelEffectsEditor major_version=\"2\" minor_version=\"21\">\r\n</CindelEffectsEditor>\r\n"
      "<filter name=\"A\">\r\n"
      "\t<filter name=\"B\">\r\n"
      "\t\t<filter name=\"C\">\r\n"
      "\t\t\t<effect name=\"Deep\">\r\n\t\t\t</effect>\r\n"
      "\t\t</filter>\r\n"
      "\t\t<effect name=\"InB\">\r\n\t\t</effect>\r\n"
      "\t</filter>\r\n"
      "</filter>\r\n"
      "<effect name=\"Top\">\r\n</effect>\r\n"
      "<filter />\r\n"
      "</filter>\r\n"  // a closing tag of no filter keeps the root
      "<effect>\r\n</effect>\r\n");  // no name: an empty one
  ASSERT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);

  const wxTreeItemId root = m_tree.GetRootItem();
  // The empty label is the filter written without a name. The two top-level effects are absent
  // because a load makes tree items for filters only; an effect just remembers its parent item.
  EXPECT_EQ(Children(root), (std::vector<wxString>{"A", ""}));
  const wxTreeItemId a = Child(root, 0);
  const wxTreeItemId b = Child(a, 0);
  const wxTreeItemId c = Child(b, 0);
  EXPECT_EQ(Children(a), (std::vector<wxString>{"B"}));
  EXPECT_EQ(Children(b), (std::vector<wxString>{"C"}));
  // C is empty in the tree although "Deep" was read inside it; the effect's link to C is checked
  // through GetTreeParent below.
  EXPECT_TRUE(Children(c).empty());
  for (const wxTreeItemId& filter : {a, b, c, Child(root, 1)}) {
    // Stops the test on null, since the next line dereferences the data.
    ASSERT_NE(m_tree.GetItemData(filter), nullptr);
    EXPECT_TRUE(m_tree.GetItemData(filter)->IsFilter());
  }

  ASSERT_EQ(m_manager.Effects.size(), 4u);
  // Effects are listed in file order, whatever their depth: "Deep" comes before "InB" because
  // filter C stands before that effect inside B.
  const struct {
    const char* name;
    wxTreeItemId parent;
  } expected[] = {{"Deep", c}, {"InB", b}, {"Top", root}, {"", root}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Effect(i)->GetName(), expected[i].name);
    EXPECT_EQ(Effect(i)->GetTreeParent(), expected[i].parent) << expected[i].name;
    EXPECT_TRUE(Effect(i)->GetEmitters().empty());
  }
}

TEST_F(EffectsProjectXmlTest, EveryAttributesElementInsideAPsGivesAHiddenEmitterInTheEffectsScene) {
  const std::string path = WriteProject(
      "<CindelEffectsEditor major_version=\"2\" minor_version=\"21\">\r\n</CindelEffectsEditor>\r\n"
      "<effect name=\"Fire\">\r\n"
      "\t<ps>\r\n"
      "\t\t<attributes>\r\n\t\t\t<string name=\"Name\" value=\"first\" />\r\n\t\t</attributes>\r\n"
      "\t\t<unknown value=\"1\" />\r\n"
      "\t\t<attributes>\r\n\t\t\t<string name=\"Name\" value=\"second\" />\r\n\t\t</attributes>\r\n"
      "\t</ps>\r\n"
      "\t<ps>\r\n\t</ps>\r\n"  // no attributes: no emitter
      "\t<attributes>\r\n\t\t<string name=\"Name\" value=\"outside\" />\r\n\t</attributes>\r\n"
      "\t<ps>\r\n"
      "\t\t<attributes>\r\n\t\t\t<string name=\"Name\" value=\"third\" />\r\n\t\t</attributes>\r\n"
      "\t</ps>\r\n"
      "</effect>\r\n");
  ASSERT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
  ASSERT_EQ(m_manager.Effects.size(), 1u);
  const std::vector<cindel::CEmitterInstancePtr>& emitters = Effect(0)->GetEmitters();
  // Two come from the first ps, none from the empty one and one from the last. The set named
  // "outside" is passed over because no ps encloses it, and the unknown element between the first
  // two does no harm.
  ASSERT_EQ(emitters.size(), 3u);
  const char* const names[] = {"first", "second", "third"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(emitters[i]->getName()), names[i]);
    // Emitters read from a file start hidden. Tests that save a loaded project again therefore
    // call SetVisible(true) first.
    EXPECT_FALSE(emitters[i]->isVisible());
    EXPECT_EQ(emitters[i]->getParent(), m_scene->getRootSceneNode());
    // A set without "Emitter" leaves the emitter's default box.
    ASSERT_NE(emitters[i]->getShape(), nullptr);
    EXPECT_EQ(emitters[i]->getShape()->getType(), 1);
  }
}

// The text breaks off inside a tag while a filter, an effect and a second ps are still open. The
// load still answers 0, so its result does not tell a cut file from a complete one.
TEST_F(EffectsProjectXmlTest, TruncatedFileKeepsWhatWasRead) {
  const std::string path = WriteProject(
      "<CindelEffectsEditor major_version=\"2\" minor_version=\"21\">\r\n</CindelEffectsEditor>\r\n"
      "<filter name=\"Open\">\r\n"
      "\t<effect name=\"Fire\">\r\n"
      "\t\t<ps>\r\n\t\t\t<attributes>\r\n\t\t\t\t<string name=\"Name\" value=\"kept\" />\r\n\t\t\t</attributes>\r\n"
      "\t\t</ps>\r\n\t\t<ps>\r\n\t\t\t<attri");
  ASSERT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
  ASSERT_EQ(m_manager.Effects.size(), 1u);
  EXPECT_EQ(Effect(0)->GetName(), "Fire");
  // The second ps was opened, but its attributes element is cut off in the middle of its name, so
  // it adds no emitter.
  ASSERT_EQ(Effect(0)->GetEmitters().size(), 1u);
  EXPECT_EQ(std::string(Effect(0)->GetEmitters()[0]->getName()), "kept");
  EXPECT_EQ(Children(m_tree.GetRootItem()), (std::vector<wxString>{"Open"}));
}

// A filter holding an effect, an effect at the top and a filter inside a
// filter come back as they were: the same tree, the same effects in tree
// order with the same emitters in order and every stored value.
TEST_F(EffectsProjectXmlTest, SavedProjectReadsBackWithItsTreeEffectsAndEmitters) {
  const wxTreeItemId root = m_tree.GetRootItem();
  const wxTreeItemId sparks = m_tree.AppendFilter(root, "Sparks");
  AddEffect(ProjectEffect("Fire", 0), sparks);
  // Added after "Fire" and before "Smoke", so the manager's list and a walk down the tree give the
  // same order: Fire, Hollow, Smoke. The comparisons by index below depend on that.
  const wxTreeItemId inner = m_tree.AppendFilter(sparks, "Inner");
  // Gets no emitters here, which covers an effect with nothing inside it.
  AddEffect(std::make_unique<CPSEffect>(wxString("Hollow")), inner);
  AddEffect(ProjectEffect("Smoke", 2), root);
  // Taken before the effects are cleared, as these bytes are all that remains to compare the
  // loaded effects with.
  std::vector<Bytes> bodies;
  for (size_t i = 0; i < 3; ++i) bodies.push_back(BodyOf(*Effect(i)));

  const std::string path = PathOf("fixture.xml");
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
  const Bytes saved = ReadFile(path);

  // Both the list and the tree are emptied, so whatever is found after the load came from the
  // file.
  m_manager.ClearEffects();
  m_tree.DeleteAllItems();
  ASSERT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
  // Asked for anew because the items held from before DeleteAllItems no longer stand for anything
  // in the tree.
  const wxTreeItemId readRoot = m_tree.GetRootItem();
  EXPECT_EQ(Children(readRoot), (std::vector<wxString>{"Sparks"}));
  const wxTreeItemId readSparks = Child(readRoot, 0);
  EXPECT_EQ(Children(readSparks), (std::vector<wxString>{"Inner"}));
  ASSERT_EQ(m_manager.Effects.size(), 3u);
  EXPECT_EQ(Effect(0)->GetName(), "Fire");
  EXPECT_EQ(Effect(0)->GetTreeParent(), readSparks);
  EXPECT_EQ(Effect(1)->GetName(), "Hollow");
  EXPECT_EQ(Effect(1)->GetTreeParent(), Child(readSparks, 0));
  EXPECT_EQ(Effect(2)->GetName(), "Smoke");
  EXPECT_EQ(Effect(2)->GetTreeParent(), readRoot);
  for (size_t i = 0; i < 3; ++i) {
    const Bytes body = BodyOf(*Effect(i));
    EXPECT_EQ(body, bodies[i]) << Effect(i)->GetName() << " differs at " << FirstDifference(body, bodies[i]);
  }

  // Saving what was read, in the same tree and shown as before, writes the
  // same file again.
  for (size_t i = 0; i < 3; ++i) Effect(i)->SetVisible(true);
  // A second tree is built by hand, as the loaded one holds filters but no effect items. It gets
  // no emitter items either, and the file must still match, so the emitters written come from the
  // effect and not from the tree.
  CEffectsProjectItems again;
  const auto effectItem = [&again, this](const wxTreeItemId& parent, size_t index) {
    again.AppendItem(parent, wxString::FromUTF8(Effect(index)->GetName()), new CEffectTreeItemData(Effect(index)));
  };
  const wxTreeItemId againSparks = again.AppendFilter(again.GetRootItem(), "Sparks");
  effectItem(againSparks, 0);
  effectItem(again.AppendFilter(againSparks, "Inner"), 1);
  effectItem(again.GetRootItem(), 2);
  const std::string copy = PathOf("copy.xml");
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(copy.c_str(), again));
  EXPECT_EQ(ReadFile(copy), saved);
}

// The fixture's effects in nested filters, with names holding the characters
// XML escapes and characters outside ASCII, save byte for byte as checked in:
// every emitter's attribute set, the escaped names, the indentation and the
// blank lines between effects and filters.
TEST_F(EffectsProjectXmlTest, FixtureProjectSavesToTheCheckedInFile) {
  const wxTreeItemId root = m_tree.GetRootItem();
  // Holds an ampersand, both angle brackets, quotes, a two-byte UTF-8 letter and a line break at
  // the end, so escaping and conversion are tested in one name.
  const wxTreeItemId sparks = m_tree.AppendFilter(root, wxString::FromUTF8("Sparks & <Embers> \"h\xC3\xB6t\"\r\n"));
  AddEffect(ProjectEffect("Fire", 0), sparks);
  const wxTreeItemId inner = m_tree.AppendFilter(sparks, "Inner");
  // The last character takes four UTF-8 bytes, so it lies beyond 16 bits and becomes two units, a
  // surrogate pair, in the UTF-16 file.
  AddEffect(std::make_unique<CPSEffect>(wxString::FromUTF8("Hollow \xE2\x9C\xA6 \xF0\x9F\x94\xA5")), inner);
  AddEffect(ProjectEffect("Smoke <2> & \"grey\"", 2), root);

  const std::string path = PathOf("fixture.xml");
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
  const Bytes saved = ReadFile(path);
  const std::filesystem::path golden = std::filesystem::path(LANTHORN_CMAKE_MODULES).parent_path() /
                                       "editor/tests/data/effects/fixture-project.xml";
  const Bytes stored = ReadFile(golden);
  // A missing checked-in file reads as empty; without this check it would show up as a difference
  // at byte 0.
  ASSERT_FALSE(stored.empty()) << golden;
  EXPECT_EQ(saved, stored) << "first difference at byte " << FirstDifference(saved, stored);
}

TEST_F(EffectsProjectXmlTest, EffectAndFilterNamesOutsideAsciiComeBackExactly) {
  const std::string effectName = "Glut \xC3\xBC \xE2\x9C\xA6 \xF0\x9F\x94\xA5";  // ü, a star, a fire emoji
  const wxString filterLabel = wxString::FromUTF8("Fl\xC3\xA4mmchen \xE7\x81\xAB");
  const wxTreeItemId filter = m_tree.AppendFilter(m_tree.GetRootItem(), filterLabel);
  AddEffect(std::make_unique<CPSEffect>(wxString::FromUTF8(effectName)), filter);
  // Checks the name before saving, so a fault in the conversion to the effect's UTF-8 name is not
  // mistaken for one in the file.
  ASSERT_EQ(Effect(0)->GetName(), effectName);

  const std::string path = PathOf("names.xml");
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
  m_manager.ClearEffects();
  m_tree.DeleteAllItems();
  ASSERT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
  EXPECT_EQ(Children(m_tree.GetRootItem()), (std::vector<wxString>{filterLabel}));
  ASSERT_EQ(m_manager.Effects.size(), 1u);
  EXPECT_EQ(Effect(0)->GetName(), effectName);
}

TEST_F(EffectsProjectXmlTest, SaveRetakesTheSnapshot) {
  AddEffect(effects_fixture_project::RichEffect("Fire", 0), m_tree.GetRootItem());
  // The same serialized state is compared before and after the save with no change in between, so
  // only the save can turn the answer from different to 0, which means equal.
  CMemoryStream now(1024);
  m_manager.SerializeEffects(now);
  EXPECT_NE(m_manager.CompareWithSnapshot(now), 0);
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(PathOf("fire.xml").c_str(), m_tree));
  EXPECT_EQ(m_manager.CompareWithSnapshot(now), 0);
}

TEST_F(EffectsProjectXmlTest, SaveThatCannotWriteIsLoggedAndChangesNothing) {
  AddEffect(effects_fixture_project::RichEffect("Fire", 0), m_tree.GetRootItem());
  // Stands for a project opened earlier. A failed save must leave this path alone, while a failed
  // load takes the new one.
  m_manager.SetProjectPath("/projects/old.xml");
  // The folder "missing" is never created, so the file can't be either.
  const std::string path = (m_folder.path() / "missing" / "fire.xml").string();
  EXPECT_FALSE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
  EXPECT_TRUE(LoggedError("Save Effects: Cannot create file \"" + wxString::FromUTF8(path) + "\""));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(m_manager.GetProjectPath(), "/projects/old.xml");
  CMemoryStream now(1024);
  m_manager.SerializeEffects(now);
  // Still different from the snapshot: a failed save must not make unsaved effects count as saved.
  EXPECT_NE(m_manager.CompareWithSnapshot(now), 0);
}

TEST_F(EffectsProjectXmlTest, SaveOverAnOldFileReplacesItWhole) {
  const std::string path = PathOf("over.xml");
  // The temporary stream closes at the end of this statement, so all the bytes are on disk before
  // the save. The empty project takes 224 bytes (2 for the mark and 2 for each of 111 characters),
  // so without truncation 3872 old bytes would remain.
  std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
  EXPECT_EQ(ReadFile(path), Utf16File(Wide(kEmptyProject)));
}

// Every key of the colour, size and direction tracks as plain numbers, in
// order: time, then the value's components.
std::vector<float> TrackKeys(const cindel::CEmitterInstance& emitter) {
  // A colour key adds five numbers, a size key three and a direction key four. With 3, 3 and 2
  // keys, as in the test below, that is 15 + 9 + 8 = 32 numbers.
  std::vector<float> keys;
  float t = 0, a = 0, b = 0, c = 0, d = 0;
  for (int32_t key = 0; key < emitter.getColorAnim()->getNumKeyFrames(); ++key) {
    emitter.getColorAnim()->getKeyFrame(key, t, a, b, c, d);
    keys.insert(keys.end(), {t, a, b, c, d});
  }
  for (int32_t key = 0; key < emitter.getSizeAnim()->getNumKeyFrames(); ++key) {
    emitter.getSizeAnim()->getKeyFrame(key, t, a, b);
    keys.insert(keys.end(), {t, a, b});
  }
  for (int32_t key = 0; key < emitter.getDirAnim()->getNumKeyFrames(); ++key) {
    emitter.getDirAnim()->getKeyFrame(key, t, a, b, c);
    keys.insert(keys.end(), {t, a, b, c});
  }
  return keys;
}

// A project keeps what the user set on every key, the two start keys
// included: saved and read twice, the second file is the first byte for
// byte and every key holds its values.
TEST_F(EffectsProjectXmlTest, StartKeysOfEveryTrackKeepTheirValuesThroughTwoSaves) {
  std::unique_ptr<CPSEffect> effect = effects_fixture_project::RichEffect("Fire", 0);
  // Needs at least one emitter in the effect, as front() of an empty list is undefined.
  const cindel::CEmitterInstancePtr& emitter = effect->GetEmitters().front();
  // The count is set first so that each index written below exists; the same goes for the size and
  // direction tracks.
  emitter->getColorAnim()->setNumKeyFrames(3);
  emitter->getColorAnim()->setKeyFrame(0, 0.0f, 255, 128, 64, 32);
  emitter->getColorAnim()->setKeyFrame(1, 0.25f, 1, 2, 3, 4);
  emitter->getColorAnim()->setKeyFrame(2, 1.0f, 255, 0, 0, 255);
  emitter->getSizeAnim()->setNumKeyFrames(3);
  emitter->getSizeAnim()->setKeyFrame(0, 0.0f, 1.5f, 2.5f);
  emitter->getSizeAnim()->setKeyFrame(1, 0.5f, 3.5f, 4.5f);
  emitter->getSizeAnim()->setKeyFrame(2, 1.0f, 6.0f, 7.0f);
  emitter->getDirAnim()->setNumKeyFrames(2);
  // Starts at 0.125 and not at 0, and the track ends before 1, so a save or load that forced the
  // usual end times would be noticed.
  emitter->getDirAnim()->setKeyFrame(0, 0.125f, 0.5f, -0.25f, 2.0f);
  emitter->getDirAnim()->setKeyFrame(1, 0.75f, -1.0f, 0.0f, 3.0f);
  // Compared exactly after each load. The values set above are all exact in binary, so no
  // tolerance is needed.
  const std::vector<float> keys = TrackKeys(*emitter);
  AddEffect(std::move(effect), m_tree.GetRootItem());

  std::vector<Bytes> files;
  // The first round saves the effect built by hand, the second saves what the first round read. A
  // value that changes on reading would show in the keys or in the second file.
  for (const char* name : {"first.xml", "second.xml"}) {
    SCOPED_TRACE(name);
    const std::string path = PathOf(name);
    ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
    files.push_back(ReadFile(path));
    m_manager.ClearEffects();
    m_tree.DeleteAllItems();
    ASSERT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
    ASSERT_EQ(m_manager.Effects.size(), 1u);
    ASSERT_FALSE(Effect(0)->GetEmitters().empty());
    EXPECT_EQ(TrackKeys(*Effect(0)->GetEmitters().front()), keys);
    // The read effect goes back in the tree, shown as before, for the next save.
    Effect(0)->SetVisible(true);
    m_tree.AppendItem(m_tree.GetRootItem(), "Fire", new CEffectTreeItemData(Effect(0)));
  }
  EXPECT_EQ(files[1], files[0]) << "first difference at byte " << FirstDifference(files[1], files[0]);
}

TEST_F(EffectsProjectXmlTest, ReadingLeavesTheWorkingDirectoryAsItWas) {
  CEditorFileSystem* files = GetEditorFileSystem();
  ASSERT_NE(files, nullptr);
  const std::string previous = files->getWorkingDirectory();
  const std::filesystem::path process = std::filesystem::current_path();
  // Lies beside the project file and not around it, so a load that switched to the file's own
  // folder and stayed there would be caught.
  const std::filesystem::path elsewhere = m_folder.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  ASSERT_TRUE(files->changeWorkingDirectoryTo(elsewhere.string().c_str()));
  const std::string path = PathOf("empty.xml");
  ASSERT_TRUE(CEffectsProjectXml::SaveProjectXml(path.c_str(), m_tree));
  ASSERT_EQ(CEffectsProjectXml::LoadProjectXml(path.c_str(), m_tree), 0);
  EXPECT_EQ(std::string(files->getWorkingDirectory()), elsewhere.string());
  // The file system object and the process each have a working directory; both are put back, since
  // later tests in the same run share them.
  files->changeWorkingDirectoryTo(previous.c_str());
  std::filesystem::current_path(process);
}

}  // namespace effects_project_xml_test
