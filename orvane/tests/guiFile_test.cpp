// The GUI file: a saved tree against a golden file, the edge cases of
// saving and loading, and refused input (missing files, unknown types,
// hostile nesting, failing writes).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attributesTestSupport.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/gui/IGUIComboBox.h"
#include "orvane/gui/IGUIContextMenu.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using io::test::MemoryWriteFile;

// An element that writes no attributes of its own.
class CSilentElement : public IGUIElement {
 public:
  CSilentElement(IGUIEnvironment* environment, IGUIElement* parent)
      : IGUIElement(EGUIET_ELEMENT, environment, parent, -1, Rect(0, 0, 10, 10)) {}
  // Leaves the attribute set empty. The saver then writes no element for it and puts its children
  // one level up.
  void serializeAttributes(io::CAttributes*, const io::SAttributeExchangeOptions*) const override {}
};

// Takes the first bytes, then refuses every write.
class CFullWriteFile : public MemoryWriteFile {
 public:
  explicit CFullWriteFile(size_t room) : mRoom(room) {}
  // A write that would pass the limit is refused whole and reports 0 bytes. With room for 100 and
  // 90 stored, 20 more are refused while 10 still fit.
  s32 write(const void* buffer, u32 size) override {
    if (bytes().size() + size > mRoom) return 0;
    return MemoryWriteFile::write(buffer, size);
  }

 private:
  size_t mRoom;
};

// A file system whose XML reader refuses every file.
class CNoXMLFileSystem : public io::CTbxFileSystem {
 public:
  using io::CTbxFileSystem::createXMLReader;
  // Declaring this overload hides the base class's others of the same name, so the using line
  // above brings them back.
  boost::intrusive_ptr<io::IXMLReader> createXMLReader(const io::IReadFilePtr&) override { return nullptr; }
};

// The buffer is not freed here: the last argument hands it to the read file. It has the exact size
// of the text without a closing zero, so the length must be passed along.
io::IReadFilePtr memoryFile(const std::string& text, const char* name = "gui.xml") {
  auto* memory = new u8[text.size()];
  std::memcpy(memory, text.data(), text.size());
  return io::createMemoryReadFile(memory, static_cast<u32>(text.size()), name, true);
}

// The UTF-16LE bytes of the file as ASCII text (the BOM dropped).
std::string asciiOf(const std::string& bytes) {
  // Takes the low byte of each pair, so the bytes 3C 00 become "<", and an odd last byte is
  // ignored. Only the first byte-order mark is skipped. A later one leaves a single FF character,
  // so callers search for parts of the text and don't compare it whole.
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
  return text;
}

// The search moves on by one character, so overlapping matches count too: "aa" is found twice in
// "aaa".
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class GUIFile : public ::testing::Test {
 protected:
  CGUIEnvironment& environment() { return *mWorld.Environment; }
  // A null start saves from the root. The check is an EXPECT because an ASSERT can't be used in a
  // function that returns a value.
  std::string save(IGUIElement* start = nullptr) {
    boost::intrusive_ptr<MemoryWriteFile> file(new MemoryWriteFile());
    EXPECT_TRUE(environment().saveGUI(file, start));
    return file->bytes();
  }
  // The rectangle is fixed, and the loading test compares against the same numbers.
  IGUIStaticTextPtr label(const wchar_t* text, IGUIElement* parent = nullptr, s32 id = -1) {
    return environment().addStaticText(text, Rect(10, 20, 110, 40), true, true, parent, id, false);
  }
  // Gives null both for an index past the end and for a child of another type, so callers test the
  // result before using it.
  static IGUIStaticText* textChild(IGUIElement* parent, size_t index = 0) {
    if (parent->getChildren().size() <= index) return nullptr;
    return dynamic_cast<IGUIStaticText*>(parent->getChildren()[index].get());
  }

  test::GUIEnvironmentWorld mWorld;
};

TEST_F(GUIFile, ASavedTreeMatchesTheGoldenFile) {
  IGUIStaticTextPtr hello = label(L"Hello", nullptr, 5);
  label(L"Child", hello.get(), 6);
  // Marked as a sub-element, so it must leave no trace in the file, unlike its sibling.
  label(L"Hidden", hello.get(), 7)->setSubElement(true);
  const std::string bytes = save();

  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2)) << "UTF-16LE byte-order mark";
  const std::string text = asciiOf(bytes);
  // The writer's header opens the file and again each of the three blocks.
  EXPECT_EQ(occurrences(bytes, std::string("\xFF\xFE", 2)), 4u);
  EXPECT_EQ(occurrences(text, "<?xml version=\"1.0\"?>"), 4u);
  EXPECT_EQ(occurrences(text, "<orvane_gui>\r\n\r\n"), 1u) << "two line breaks after the opening tag";
  EXPECT_EQ(occurrences(text, "<element type=\"staticText\">\r\n\r\n"), 2u);
  EXPECT_EQ(occurrences(text, "</element>\r\n\r\n"), 2u);
  EXPECT_EQ(occurrences(text, "</orvane_gui>\r\n\r\n"), 1u);
  EXPECT_EQ(occurrences(text, "Hidden"), 0u) << "sub-elements are never written";
  EXPECT_EQ(occurrences(text, "windowsMetallic"), 1u) << "the skin's type";

  // Binary mode matters: the comparison is byte for byte, and text mode may change line breaks on
  // some platforms.
  std::ifstream golden(std::string(LANTHORN_TEST_DATA_DIR) + "/gui/savedTree.xml", std::ios::binary);
  ASSERT_TRUE(golden) << "golden file missing";
  std::stringstream expected;
  expected << golden.rdbuf();
  // On a difference the new output is kept in the test's temporary folder, where it can be
  // compared with the golden file.
  if (expected.str() != bytes) std::ofstream(::testing::TempDir() + "savedTree.xml", std::ios::binary) << bytes;
  // Compares inside EXPECT_TRUE, so a failure prints this message and not both UTF-16 texts.
  EXPECT_TRUE(expected.str() == bytes) << "differs from the golden file; written to " << ::testing::TempDir();
}

TEST_F(GUIFile, ATreeSavedAndLoadedComesBackUnderTheRoot) {
  IGUIStaticTextPtr hello = label(L"Hello", nullptr, 5);
  label(L"Child", hello.get(), 6);
  const std::string bytes = save();
  // The tree is emptied first, so whatever is found below can only have come from the file.
  environment().clear();
  // Lines logged before the load are dropped, because any line left at the end fails the test.
  mWorld.Log.clear();
  ASSERT_TRUE(environment().getChildren().empty());
  ASSERT_TRUE(environment().loadGUI(memoryFile(bytes)));
  IGUIStaticText* loaded = textChild(&environment());
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->getText(), L"Hello");
  EXPECT_EQ(loaded->getID(), 5);
  EXPECT_EQ(loaded->getRelativeRect(), Rect(10, 20, 110, 40));
  IGUIStaticText* child = textChild(loaded);
  ASSERT_NE(child, nullptr);
  EXPECT_STREQ(child->getText(), L"Child");
  for (const auto& line : mWorld.Log.lines()) ADD_FAILURE() << line.text << " / " << line.hint;
}

// One edge case of the GUI file: builds, saves or loads, and checks.
struct SFileCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters and
  // digits.
  const char* Name;
  // A plain function pointer, which the lambdas convert to because they capture nothing. They
  // return void, so an ASSERT may end a case early.
  void (*Run)(test::GUIEnvironmentWorld& world);
};

// One skin block and one label. Two cases load it, without and with a parent, to show what becomes
// of each part.
const char* const SKIN_FILE =
    "<?xml version=\"1.0\"?>\n<orvane_gui>\n<attributes>\n<enum name=\"Skin\" value=\"burning\" />\n"
    "</attributes>\n<element type=\"staticText\">\n<attributes>\n<string name=\"Caption\" value=\"In\" />\n"
    "<bool name=\"WordWrap\" value=\"true\" />\n</attributes>\n</element>\n</orvane_gui>\n";

const SFileCase FILE_CASES[] = {
    {"WithoutASkinThereIsNoOrvaneGui",
     [](test::GUIEnvironmentWorld& world) {
       CGUIEnvironment& e = *world.Environment;
       // Without a skin there is nothing to put in the outer tag, so the file starts with the
       // elements themselves. Loading has to accept that form as well.
       e.setSkin(nullptr);
       e.addStaticText(L"Alone", Rect(0, 0, 50, 20));
       boost::intrusive_ptr<MemoryWriteFile> file(new MemoryWriteFile());
       ASSERT_TRUE(e.saveGUI(file));
       const std::string text = asciiOf(file->bytes());
       EXPECT_EQ(occurrences(text, "orvane_gui"), 0u);
       EXPECT_EQ(occurrences(text, "<element type=\"staticText\">"), 1u);
       e.clear();
       ASSERT_TRUE(e.loadGUI(memoryFile(file->bytes())));
       ASSERT_EQ(e.getChildren().size(), 1u);
       EXPECT_STREQ(e.getChildren()[0]->getText(), L"Alone");
     }},
    {"AnElementWithoutAttributesIsAbsentAndItsChildrenMoveUp",
     [](test::GUIEnvironmentWorld& world) {
       CGUIEnvironment& e = *world.Environment;
       IGUIElementPtr silent(new CSilentElement(&e, &e));
       // The label hangs below the silent element, so the one element tag counted below is the
       // label's, and it comes back directly under the root.
       e.addStaticText(L"Inner", Rect(0, 0, 50, 20), false, true, silent.get());
       boost::intrusive_ptr<MemoryWriteFile> file(new MemoryWriteFile());
       ASSERT_TRUE(e.saveGUI(file));
       EXPECT_EQ(occurrences(asciiOf(file->bytes()), "<element "), 1u);
       e.clear();
       ASSERT_TRUE(e.loadGUI(memoryFile(file->bytes())));
       ASSERT_EQ(e.getChildren().size(), 1u);
       EXPECT_STREQ(e.getChildren()[0]->getText(), L"Inner");
     }},
    {"LoadingWithoutAParentAppliesTheSkinAndResetsTheRoot",
     [](test::GUIEnvironmentWorld& world) {
       CGUIEnvironment& e = *world.Environment;
       // Shrunk on purpose: only a load that resets the root brings back the screen size of 640 by
       // 480.
       e.setRelativeRect(Rect(0, 0, 10, 10));
       ASSERT_TRUE(e.loadGUI(memoryFile(SKIN_FILE)));
       EXPECT_EQ(e.getSkin()->getType(), EGST_BURNING);
       EXPECT_EQ(e.getRelativeRect(), Rect(0, 0, 640, 480));
       EXPECT_EQ(e.getAbsoluteRect(), Rect(0, 0, 640, 480));
       IGUISkinPtr burning = e.getSkin();
       ASSERT_TRUE(e.loadGUI(memoryFile(SKIN_FILE)));
       EXPECT_EQ(e.getSkin(), burning) << "the same type keeps the skin";
       // Loading adds to the tree and does not replace it, so two loads leave two labels.
       EXPECT_EQ(e.getChildren().size(), 2u);
     }},
    {"WithAParentGivenTheChildrenLandUnderTheRoot",
     [](test::GUIEnvironmentWorld& world) {
       CGUIEnvironment& e = *world.Environment;
       IGUIStaticTextPtr parent = e.addStaticText(L"P", Rect(0, 0, 50, 20));
       // This file has the outer tag. The given parent then gets neither the skin nor the
       // children, and the label lands beside it as the root's second child.
       ASSERT_TRUE(e.loadGUI(memoryFile(SKIN_FILE), parent.get()));
       EXPECT_EQ(e.getSkin()->getType(), EGST_WINDOWS_METALLIC) << "the skin block is dropped";
       EXPECT_TRUE(parent->getChildren().empty());
       ASSERT_EQ(e.getChildren().size(), 2u);
       EXPECT_STREQ(e.getChildren()[1]->getText(), L"In");
     }},
    {"ATreeSavedFromAnotherStartIsRecreatedUnderTheParent",
     [](test::GUIEnvironmentWorld& world) {
       CGUIEnvironment& e = *world.Environment;
       IGUIStaticTextPtr start = e.addStaticText(L"Start", Rect(0, 0, 50, 20));
       e.addStaticText(L"Below", Rect(0, 0, 50, 20), false, true, start.get());
       boost::intrusive_ptr<MemoryWriteFile> file(new MemoryWriteFile());
       // The start element is written too, not only what is below it. A start other than the root
       // also leaves out the outer tag, which is why the load below honours its parent.
       ASSERT_TRUE(e.saveGUI(file, start.get()));
       EXPECT_EQ(occurrences(asciiOf(file->bytes()), "orvane_gui"), 0u);
       // The original "Start" is still under the root, so the checks go through this new parent to
       // reach the copy.
       IGUIStaticTextPtr parent = e.addStaticText(L"P", Rect(0, 0, 50, 20));
       ASSERT_TRUE(e.loadGUI(memoryFile(file->bytes()), parent.get()));
       ASSERT_EQ(parent->getChildren().size(), 1u);
       EXPECT_STREQ(parent->getChildren()[0]->getText(), L"Start");
       ASSERT_EQ(parent->getChildren()[0]->getChildren().size(), 1u);
       EXPECT_STREQ(parent->getChildren()[0]->getChildren()[0]->getText(), L"Below");
     }},
    {"ATypeInAnotherLetterCaseIsLoggedAsUnknown",
     [](test::GUIEnvironmentWorld& world) {
       CGUIEnvironment& e = *world.Environment;
       // The type is compared with its letter case. The outer element is not made, but reading
       // goes on, and the nested one takes the root as its parent.
       ASSERT_TRUE(e.loadGUI(memoryFile("<element type=\"StaticText\">\n<element type=\"staticText\" />\n"
                                        "</element>\n")));
       EXPECT_EQ(world.Log->count("Could not create GUI element of unknown type", "StaticText", ELL_INFORMATION),
                 1);
       EXPECT_EQ(e.getChildren().size(), 1u) << "its nested element is made under the root";
     }},
    {"AnUnknownTagIsLoggedOnceAndItsAttributesApplyToTheEnclosingElement",
     [](test::GUIEnvironmentWorld& world) {
       CGUIEnvironment& e = *world.Environment;
       // The unknown tag makes no element and opens no new level, so the caption inside it goes to
       // the label around it.
       ASSERT_TRUE(e.loadGUI(memoryFile("<element type=\"staticText\">\n<wrapper>\n<attributes>\n"
                                        "<string name=\"Caption\" value=\"Wrapped\" />\n</attributes>\n"
                                        "</wrapper>\n</element>\n")));
       EXPECT_EQ(world.Log->count("Found unknown element in orvane GUI file", "wrapper", ELL_INFORMATION), 1);
       ASSERT_EQ(e.getChildren().size(), 1u);
       EXPECT_STREQ(e.getChildren()[0]->getText(), L"Wrapped");
     }},
    {"FilesThatCannotBeOpenedOrReadAreLogged",
     [](test::GUIEnvironmentWorld& world) {
       lanthorn::test::ScopedTempDir folder("lanthorn-gui-file");
       // Declared after the folder, so the old working directory is restored before the folder is
       // removed.
       lanthorn::test::ScopedWorkingDirectory here(folder.path());
       IGUIEnvironmentPtr withFiles = createGUIEnvironment(new io::CTbxFileSystem(), world.Driver.get(), nullptr);
       EXPECT_FALSE(withFiles->loadGUI("missing.xml"));
       EXPECT_EQ(world.Log->count("Unable to open gui file", "missing.xml", ELL_ERROR), 1);
       IGUIEnvironmentPtr noXML = createGUIEnvironment(new CNoXMLFileSystem(), world.Driver.get(), nullptr);
       // The reader is null for this file system whatever the text holds, so this covers a refusal
       // by the reader and not a parsing error.
       EXPECT_FALSE(noXML->loadGUI(memoryFile("plain text", "plain.txt")));
       EXPECT_EQ(world.Log->count("GUI is not a valid XML file", "plain.txt", ELL_ERROR), 1);
       EXPECT_FALSE(noXML->loadGUI(io::IReadFilePtr()));
       EXPECT_EQ(world.Log->count("Unable to open GUI file", ELL_ERROR), 1);
     }},
};

class GUIFileEdge : public ::testing::TestWithParam<SFileCase> {
 protected:
  // The framework builds a new fixture for each case, so a skin, elements or log lines from one
  // case can't reach the next.
  test::GUIEnvironmentWorld mWorld;
};

TEST_P(GUIFileEdge, Holds) { GetParam().Run(mWorld); }

INSTANTIATE_TEST_SUITE_P(Cases, GUIFileEdge, ::testing::ValuesIn(FILE_CASES),
                         [](const ::testing::TestParamInfo<SFileCase>& info) { return std::string(info.param.Name); });

TEST_F(GUIFile, HostileNestingIsCutAtTheDepthLimitWithALogLine) {
  std::string xml;
  // Far deeper than the limit, so a loader that recursed without a bound would risk running out of
  // stack.
  const int depth = 5000;
  for (int i = 0; i < depth; ++i) xml += "<element type=\"staticText\">";
  for (int i = 0; i < depth; ++i) xml += "</element>";
  ASSERT_TRUE(environment().loadGUI(memoryFile(xml)));
  int levels = 0;
  // Follows the first child down from the root and counts the steps, so the root itself is not a
  // level.
  for (IGUIElement* e = &environment(); !e->getChildren().empty(); e = e->getChildren()[0].get()) ++levels;
  EXPECT_EQ(levels, CGUIEnvironment::MAX_FILE_DEPTH);
  // One line for the whole file, though every element past the limit is skipped.
  EXPECT_EQ(mWorld.Log->count("GUI file nests elements too deeply; the deeper ones are skipped", ELL_ERROR), 1);
}

TEST_F(GUIFile, SavingReportsAFailedWrite) {
  label(L"Hello");
  // Too small for this tree. A header takes 2 + 21 * 2 = 44 bytes, and the file, the skin block
  // and the label's block have one each, 132 bytes in all.
  boost::intrusive_ptr<CFullWriteFile> full(new CFullWriteFile(100));
  EXPECT_FALSE(environment().saveGUI(full));
  EXPECT_FALSE(environment().saveGUI(io::IWriteFilePtr()));
}

// A menu bar whose titles open menus and a combo box, each of several
// items, saved to a GUI file in a test folder and read back whole.
TEST_F(GUIFile, MenusAndComboBoxesKeepEveryItemThroughAFile) {
  lanthorn::test::ScopedTempDir folder("lanthorn-gui-items");
  IGUIEnvironmentPtr e = createGUIEnvironment(new io::CTbxFileSystem(), mWorld.Driver.get(), nullptr);
  {
    // The handles end with this block, so only the tree keeps these elements until it is cleared.
    IGUIContextMenuPtr bar = e->addMenu(nullptr, 50);
    // The last argument asks for a submenu, which getSubMenu(0) returns below. "View" is added
    // without one.
    bar->addItem(L"File", 51, true, true);
    bar->addItem(L"Edit", 52, true, true);
    bar->addItem(L"View", 53);
    IGUIContextMenuPtr file = bar->getSubMenu(0);
    file->addItem(L"Open", 1);
    file->addSeparator();
    file->addItem(L"Save", 2, false);
    // Enabled, without a submenu, and checked: the one item whose check mark has to survive the
    // file.
    file->addItem(L"Snap", 3, true, false, true);
    bar->getSubMenu(1)->addItem(L"Undo", 61);
    bar->getSubMenu(1)->addItem(L"Redo", 62);
    IGUIComboBoxPtr box = e->addComboBox(Rect(300, 10, 500, 30), nullptr, 70);
    for (const wchar_t* item : {L"Dawn", L"Noon", L"Dusk", L"Night"}) box->addItem(item);
    box->setSelected(2);
  }
  const std::string path = (folder.path() / "items.xml").string();
  ASSERT_TRUE(e->saveGUI(path.c_str()));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // FD FF is U+FFFD in UTF-16LE, the character that stands in for one that could not be written.
  EXPECT_EQ(bytes.find("\xFD\xFF"), std::string::npos) << "no name lost a character to the replacement";
  e->clear();
  ASSERT_TRUE(e->loadGUI(path.c_str()));

  // Found by the id it was saved with. The raw pointer stays valid because the tree holds the
  // element.
  auto* bar = dynamic_cast<IGUIContextMenu*>(e->findElementById(50).get());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->getItemCount(), 3u);
  EXPECT_STREQ(bar->getItemText(0), L"File");
  EXPECT_STREQ(bar->getItemText(2), L"View");
  EXPECT_EQ(bar->getItemCommandId(1), 52);
  EXPECT_EQ(bar->getItemCommandId(2), 53);

  const IGUIContextMenuPtr file = bar->getSubMenu(0);
  ASSERT_TRUE(file) << "the saved menus attached themselves to their titles";
  ASSERT_EQ(file->getItemCount(), 4u);
  EXPECT_STREQ(file->getItemText(0), L"Open");
  // The separator keeps its place among the items, so "Save" stays at index 2 and "Snap" at index
  // 3.
  EXPECT_EQ(std::wstring(file->getItemText(1)), L"") << "the separator";
  EXPECT_EQ(file->getItemCommandId(1), -1);
  EXPECT_STREQ(file->getItemText(2), L"Save");
  EXPECT_TRUE(file->isItemEnabled(0));
  EXPECT_FALSE(file->isItemEnabled(2));
  EXPECT_FALSE(file->isItemChecked(0));
  EXPECT_TRUE(file->isItemChecked(3));
  EXPECT_EQ(file->getItemCommandId(3), 3);
  // The second menu is checked too, since items could come back under the wrong title.
  const IGUIContextMenuPtr edit = bar->getSubMenu(1);
  ASSERT_TRUE(edit);
  ASSERT_EQ(edit->getItemCount(), 2u);
  EXPECT_STREQ(edit->getItemText(1), L"Redo");
  EXPECT_EQ(edit->getItemCommandId(1), 62);

  auto* box = dynamic_cast<IGUIComboBox*>(e->findElementById(70).get());
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->getItemCount(), 4u);
  EXPECT_STREQ(box->getItem(0), L"Dawn");
  EXPECT_STREQ(box->getItem(1), L"Noon");
  EXPECT_STREQ(box->getItem(3), L"Night");
  EXPECT_EQ(box->getSelected(), 2);
  // The box shows the text of its selected item, so index 2 gives "Dusk".
  EXPECT_STREQ(box->getText(), L"Dusk");
}

// A file whose writer kept the older names' control characters as they are.
TEST_F(GUIFile, AFileOfItemsNamedByOneCharacterOfTheirIndexIsRead) {
  // The first item is plain "Item", as a character of value zero would end the name there. The
  // escapes stop before "Text" only because T is not a hex digit; a letter from A to F would be
  // taken into the number.
  const std::string xml =
      "<element type=\"comboBox\">\n<attributes>\n<int name=\"Id\" value=\"9\" />\n"
      "<int name=\"Selected\" value=\"0\" />\n<int name=\"ItemCount\" value=\"3\" />\n"
      "<string name=\"Item\" value=\"Dawn\" />\n<string name=\"Item\x01Text\" value=\"Noon\" />\n"
      "<string name=\"Item\x02Text\" value=\"Dusk\" />\n</attributes>\n</element>\n";
  ASSERT_TRUE(environment().loadGUI(memoryFile(xml)));
  auto* box = dynamic_cast<IGUIComboBox*>(environment().findElementById(9).get());
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->getItemCount(), 3u);
  EXPECT_STREQ(box->getItem(1), L"Noon");
  EXPECT_STREQ(box->getItem(2), L"Dusk");
}

}  // namespace
}  // namespace orvane::gui
