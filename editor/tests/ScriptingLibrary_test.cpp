// The game-objects manager's scripting and strings libraries: the script
// functions, game functions, declarations and the two word lists handed to
// the script editor's Lua highlighting.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameObjects/GameObjectsManager.h"
#include "LogManager/LogManager.h"
#include "Solution/Solution.h"
#include "platform/textEdit.h"
#include "testSupport.h"
#include "buildPaths.h"

namespace {

using lanthorn::test::ScopedTempDir;
using lanthorn::test::WriteAll;

// Keyword list 4 of the shared Lua language object holds the game function words, and list 5 below
// holds the string words. Reading them here shows what the editor was given, which can differ from
// what the manager holds.
const std::string& GameWordsInEditor() { return wxSTEditorLanguage::Lua().GetKeyWords(4); }
const std::string& StringWordsInEditor() { return wxSTEditorLanguage::Lua().GetKeyWords(5); }

// Gives each test its own log, manager and temporary folder. The manager is never passed the log,
// yet its warnings are read back from m_log.
class ScriptingLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_log.EnableConsole(false);
    // The Lua word lists belong to the shared language object and outlive a test, so both are
    // emptied here. Otherwise a check could see words left by an earlier test.
    SetLuaGameFunctionKeywords("");
    SetLuaStringKeywords("");
  }

  // Ends in a slash because callers append file names directly, as in Folder() + "strings.xml".
  wxString Folder() const { return wxString::FromUTF8(m_dir.path().string()) + "/"; }
  void Write(const char* name, const std::string& text) { WriteAll(m_dir.path() / name, text); }
  void LoadScripts(const std::vector<wxString>& files) { m_manager.LoadScriptingLibrary(Folder(), files); }
  void LoadStrings(const std::string& text) {
    Write("strings.xml", text);
    m_manager.LoadStringLibrary(Folder() + "strings.xml");
  }

  // Collects the warnings logged since the test began, in log order. Several loads in one test add
  // up, so a check after a loop covers every row of its table.
  std::vector<wxString> Warnings() const {
    std::vector<wxString> texts;
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_kind == SLogEntry::KIND_WARNING) texts.push_back(entry->m_text);
    return texts;
  }

  // Declared before the manager, so the log is constructed first and destroyed after it.
  CLogManager m_log;
  CGameObjectsManager m_manager;
  ScopedTempDir m_dir{"lanthorn-scripting-library"};
};

TEST_F(ScriptingLibraryTest, SectionsRegisterScriptAndGameFunctionsWithTheirDeclarations) {
  Write("lib.xml",
        "<library><script_functions><function name=\"A\"/><function name=\"B\"/></script_functions>"
        "<game_functions><function name=\"C\"/></game_functions></library>");
  LoadScripts({"lib.xml"});
  ASSERT_EQ(m_manager.GetScriptFunctions().size(), 2u);
  EXPECT_EQ(m_manager.GetScriptFunctions()[0].name, "A");
  // The index is zero-based and follows the order in the file.
  EXPECT_EQ(m_manager.GetScriptFunctions()[0].index, 0);
  EXPECT_EQ(m_manager.GetScriptFunctions()[1].name, "B");
  EXPECT_EQ(m_manager.GetScriptFunctions()[1].index, 1);
  EXPECT_EQ(m_manager.GetGameFunctions(), std::vector<wxString>{"C"});
  // Each word is followed by a blank, the last one included, hence "C " and not "C".
  EXPECT_EQ(m_manager.GetGameFunctionWords(), "C ");
  EXPECT_EQ(GameWordsInEditor(), "C ");
  // A function without parameters declares its name, "()" and a line break;
  // the first declaration begins with a line break.
  EXPECT_EQ(m_manager.GetDeclarations(), (std::vector<wxString>{"\nA()\n", "B()\n", "C()\n"}));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(ScriptingLibraryTest, ParametersAreTypedNamedAndDescribed) {
  struct Case {
    const char* params;
    const char* declaration;
  };
  const Case cases[] = {
      {"<param name=\"count\" type=\"int\" description=\"how many\"/>", "\nSpawn(int count/*how many*/)\n"},
      {"<param name=\"a\" type=\"int\"/><param name=\"b\" type=\"float\" description=\"\"/>",
       "\nSpawn(int a, float b)\n"},
      {"<param/>", "\nSpawn( )\n"},  // missing attributes read as empty text
      {"<param name=\"gr\xC3\xB6\xC3\x9F" "e\" type=\"float\" description=\"in Metern\"/>",
       "\nSpawn(float gr\xC3\xB6\xC3\x9F" "e/*in Metern*/)\n"},
      // A parameter whose text is no UTF-8 adds nothing, its separator neither.
      {"<param name=\"a\" type=\"int\"/><param name=\"b\xFF\" type=\"int\"/><param name=\"c\" type=\"int\"/>",
       "\nSpawn(int a, int c)\n"},
  };
  for (const Case& c : cases) {
    // With a new manager per row, each row's declaration is the first one and so begins with a
    // line break.
    CGameObjectsManager manager;
    Write("lib.xml", std::string("<l><script_functions><function name=\"Spawn\">") + c.params +
                         "</function></script_functions></l>");
    manager.LoadScriptingLibrary(Folder(), {"lib.xml"});
    EXPECT_EQ(manager.GetDeclarations(), std::vector<wxString>{wxString::FromUTF8(c.declaration)}) << c.params;
  }
}

// The pair ")" plus line break ends a declaration, so the same pair inside a type, name or
// description is taken out. In the first row the type "a)\nb" becomes "ab", and the closing pair
// then follows "x", giving "\nF(ab x)\n".
TEST_F(ScriptingLibraryTest, ClosingPairsInsideTheTextAreRemovedBeforeTheClosing) {
  struct Case {
    const char* function;
    const char* declaration;
  };
  // "&#10;" is a line break inside an attribute value.
  const Case cases[] = {
      {"<function name=\"F\"><param type=\"a)&#10;b\" name=\"x\"/></function>", "\nF(ab x)\n"},
      {"<function name=\"G)&#10;\"><param type=\"int\" name=\"x\" "
       "description=\"one)&#10;two)&#10;\"/></function>",
       "\nG(int x/*onetwo*/)\n"},
      {"<function name=\"H)&#10;\"/>", "\nH()\n"},
      {"<function name=\"K\"><param type=\"int\" name=\"a\"/><param type=\"int\" "
       "name=\"b)&#10;\"/></function>",
       "\nK(int a, int b)\n"},
  };
  for (const Case& c : cases) {
    CGameObjectsManager manager;
    Write("lib.xml", std::string("<l><game_functions>") + c.function + "</game_functions></l>");
    manager.LoadScriptingLibrary(Folder(), {"lib.xml"});
    EXPECT_EQ(manager.GetDeclarations(), std::vector<wxString>{wxString::FromUTF8(c.declaration)})
        << c.function;
  }
}

// X comes before any section has opened, so there is no list to put it in; the nameless function
// has a section but nothing to register. Both still add a declaration, the nameless one as a bare
// "()". Neither uses up an index, so Y gets 0.
TEST_F(ScriptingLibraryTest, FunctionsOutsideASectionOrWithoutNameAreDeclaredButNotRegistered) {
  Write("lib.xml",
        "<l><function name=\"X\"/><script_functions><function/><function name=\"Y\"/></script_functions></l>");
  LoadScripts({"lib.xml"});
  EXPECT_EQ(Warnings(), (std::vector<wxString>{"Load Scripting Library: Function \"X\" is outside scripting",
                                               "Load Scripting Library: Function without name"}));
  ASSERT_EQ(m_manager.GetScriptFunctions().size(), 1u);
  EXPECT_EQ(m_manager.GetScriptFunctions()[0].name, "Y");
  EXPECT_EQ(m_manager.GetScriptFunctions()[0].index, 0);
  EXPECT_TRUE(m_manager.GetGameFunctions().empty());
  EXPECT_EQ(m_manager.GetDeclarations(), (std::vector<wxString>{"\nX()\n", "()\n", "Y()\n"}));
}

// A section stays in force after its closing tag and into the next file of the same load. B stands
// outside any section in two.xml, yet it joins the script functions because one.xml opened that
// section last. The empty game_functions element still switches the section, so H becomes a game
// function.
TEST_F(ScriptingLibraryTest, TwoFilesContinueTheIndexAndTheSection) {
  Write("one.xml",
        "<l><game_functions><function name=\"G\"/></game_functions>"
        "<other/><script_functions><function name=\"A\"><param type=\"int\" name=\"n\"/></function></script_functions></l>");
  Write("two.xml", "<l><function name=\"B\"/><game_functions/><function name=\"H\"/></l>");
  LoadScripts({"one.xml", "two.xml"});
  ASSERT_EQ(m_manager.GetScriptFunctions().size(), 2u);
  EXPECT_EQ(m_manager.GetScriptFunctions()[1].name, "B");
  EXPECT_EQ(m_manager.GetScriptFunctions()[1].index, 1);
  EXPECT_EQ(m_manager.GetGameFunctions(), (std::vector<wxString>{"G", "H"}));
  EXPECT_EQ(GameWordsInEditor(), "G H ");
  // Each declaration once, each ending in exactly one ")" and line break.
  EXPECT_EQ(m_manager.GetDeclarations(), (std::vector<wxString>{"\nG()\n", "A(int n)\n", "B()\n", "H()\n"}));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(ScriptingLibraryTest, AnUnreadableFileStopsTheLoadWithoutHandingWordsOver) {
  // A known word tells an untouched list apart from one that was emptied or refilled.
  SetLuaGameFunctionKeywords("Before");
  Write("one.xml", "<l><game_functions><function name=\"G\"/></game_functions></l>");
  Write("bad.xml", "this is not <xml");
  Write("three.xml", "<l><game_functions><function name=\"H\"/></game_functions></l>");
  // The load stops at bad.xml: G from the file before it stays in the manager, H is not read, and
  // missing.xml gives no warning of its own.
  LoadScripts({"one.xml", "bad.xml", "three.xml", "missing.xml"});
  EXPECT_EQ(Warnings(), std::vector<wxString>{"Load Scripting Library: invalid file \"bad.xml\""});
  EXPECT_EQ(m_manager.GetGameFunctions(), std::vector<wxString>{"G"});
  EXPECT_EQ(GameWordsInEditor(), "Before");
}

TEST_F(ScriptingLibraryTest, DeepNestingIsWalkedWithoutRecursion) {
  std::string deep = "<l><script_functions><function name=\"F\">";
  // Deep enough that a walk using one call frame per level would risk running out of stack. The
  // parameter still belongs to F although 200000 unknown elements lie between them.
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) deep += "<a>";
  deep += "<param type=\"int\" name=\"x\"/>";
  for (int i = 0; i < depth; ++i) deep += "</a>";
  deep += "</function></script_functions></l>";
  Write("deep.xml", deep);
  LoadScripts({"deep.xml"});
  EXPECT_EQ(m_manager.GetDeclarations(), std::vector<wxString>{"\nF(int x)\n"});

  std::string strings = "<s>";
  for (int i = 0; i < depth; ++i) strings += "<a>";
  strings += "<stringwarray count=\"1\" value0=\"deep\"/>";
  for (int i = 0; i < depth; ++i) strings += "</a>";
  LoadStrings(strings + "</s>");
  EXPECT_EQ(m_manager.GetStringWords(), "deep ");
}

TEST_F(ScriptingLibraryTest, StringArraysGiveTheirValuesInOrder) {
  struct Case {
    const char* file;
    const char* words;
  };
  // The count sets how many places are read, starting at value0. A place without a value still
  // adds its blank: value0 and value2 with count 3 give "first " + " " + "third ". A count that is
  // absent, not a number or negative gives no words, while one too long for an integer type still
  // acts as a large count.
  const Case cases[] = {
      {"<s><stringwarray count=\"3\" value0=\"first\" value2=\"third\"/></s>", "first  third "},
      {"<s><stringwarray count=\"many\" value0=\"a\"/></s>", ""},
      {"<s><stringwarray value0=\"a\"/></s>", ""},
      {"<s><stringwarray count=\"1\" value0=\"a\" value1=\"b\"/><g><stringwarray count=\"2\" value1=\"c\"/></g></s>",
       "a  c "},
      // A huge count adds nothing past the highest value present.
      {"<s><stringwarray count=\"2000000000\" value0=\"a\" value2=\"b\"/></s>", "a  b "},
      {"<s><stringwarray count=\"99999999999999999999999\" value1=\"z\"/></s>", " z "},
      {"<s><stringwarray count=\"-4\" value0=\"a\"/></s>", ""},
  };
  // The rows share one manager, so each row also shows that a load replaces the words of the row
  // before, even with an empty list.
  for (const Case& c : cases) {
    LoadStrings(c.file);
    EXPECT_EQ(m_manager.GetStringWords(), c.words) << c.file;
    EXPECT_EQ(StringWordsInEditor(), c.words) << c.file;
  }
  EXPECT_TRUE(Warnings().empty());
}

// One far value would otherwise fill every place before it with a blank:
// gigabytes from a single attribute. Values up to index 65535 keep their
// places; a farther one is left out with a warning.
TEST_F(ScriptingLibraryTest, AFarStringValueIsLeftOutWithAWarning) {
  // The far value lies within the count of 2000000000, so it is its index, not the count, that
  // leaves it out.
  LoadStrings("<s><stringwarray count=\"2000000000\" value0=\"a\" value1999999999=\"far\"/></s>");
  EXPECT_EQ(m_manager.GetStringWords(), "a ");
  EXPECT_EQ(Warnings(), std::vector<wxString>{"Load String Library: values past value65535 are left out"});

  // Index 65535 is the last place kept: 65535 blanks for places 0 to 65534, then the word. A count
  // of 70000 reaches past that limit but gives no warning, as no value lies there.
  LoadStrings("<s><stringwarray count=\"70000\" value65535=\"last\"/></s>");
  EXPECT_EQ(m_manager.GetStringWords(), wxString(' ', 65535) + "last ");
  EXPECT_EQ(Warnings().size(), 1u);  // no second warning
}

TEST_F(ScriptingLibraryTest, AnUnreadableStringsFileChangesNothing) {
  LoadStrings("<s><stringwarray count=\"1\" value0=\"kept\"/></s>");
  Write("bad.xml", "<s><unclosed>");
  const wxString bad = Folder() + "bad.xml";
  m_manager.LoadStringLibrary(bad);
  // The warning repeats the path as it was passed in, whereas the scripting library's warning
  // names the file as listed.
  EXPECT_EQ(Warnings(), std::vector<wxString>{"Load String Library: invalid file \"" + bad + "\""});
  // The earlier words survive in the manager and in the editor, so a failed parse must not clear
  // them first.
  EXPECT_EQ(m_manager.GetStringWords(), "kept ");
  EXPECT_EQ(StringWordsInEditor(), "kept ");
}

TEST_F(ScriptingLibraryTest, ClearingTheManagerEmptiesBothLibraries) {
  Write("lib.xml", "<l><script_functions><function name=\"A\"/></script_functions></l>");
  LoadScripts({"lib.xml"});
  LoadStrings("<s><stringwarray count=\"1\" value0=\"v\"/></s>");
  // Both libraries are filled beforehand, so the empty results come from this call.
  m_manager.Clear();
  EXPECT_TRUE(m_manager.GetScriptFunctions().empty());
  EXPECT_TRUE(m_manager.GetGameFunctions().empty());
  EXPECT_TRUE(m_manager.GetDeclarations().empty());
  EXPECT_EQ(m_manager.GetStringWords(), "");
}

TEST_F(ScriptingLibraryTest, OpeningTheSampleSolutionLoadsItsScriptingLibrary) {
  CSolution solution;
  // Two steps up from the test data folder, then into samples.
  const std::filesystem::path samples = std::filesystem::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";
  SLibraryFiles files;
  files.builtinFolder = wxString::FromUTF8(samples.string());
  // Set before the solution opens, since opening is what loads the library.
  m_manager.SetLibraryFiles(files);
  // The lambda is called on the spot, but the streamed message is evaluated only if the assertion
  // fails, so the log text is built just for that case.
  ASSERT_TRUE(solution.Open(wxString::FromUTF8((samples / "harbour.lvs").string()))) << [this] {
    std::string all;
    for (const SLogEntry* entry : m_log.GetEntries()) all += entry->m_text.utf8_string() + "\n";
    return all;
  }();
  std::vector<wxString> names;
  for (const SScriptLibraryFunction& function : m_manager.GetScriptFunctions()) names.push_back(function.name);
  EXPECT_EQ(names, (std::vector<wxString>{"SpawnBoat", "RingBell"}));
  EXPECT_EQ(m_manager.GetGameFunctions(), (std::vector<wxString>{"GetTideLevel"}));
  EXPECT_EQ(GameWordsInEditor(), "GetTideLevel ");
  solution.Close();
}

}  // namespace
