// The GLSL manager's text work without a context: the uniform-properties
// preprocessor, the option-define parser, the preamble put before a stage's
// source, the vertex attribute names, the keys and the shader pak's index.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"
#include "video/CGLSLShaderManager.h"
#include "video/builtinShaderVariants.h"
#include "video/shaderPreprocessor.h"
#include "video/vertexAttributeNames.h"
#include "buildPaths.h"

namespace orvane::video::test {
namespace {

using orvane::test::AssertCapture;
using orvane::test::LogCapture;

// ---- preprocessor ----

struct SPreprocessCase {
  const char* name;
  const char* source;
  // A failing row leaves its expansions empty and they are not compared; for such a row the return
  // value and the logged errors are what count.
  bool succeeds;
  std::vector<std::string> expansions;
  std::vector<std::string> errors;
};

class Preprocessor : public testing::TestWithParam<SPreprocessCase> {};

// Runs one row: it preprocesses the source while the log is captured, then compares the result,
// the expansion texts and the error texts with the row's columns.
TEST_P(Preprocessor, ExpandsOrReports) {
  const SPreprocessCase& c = GetParam();
  LogCapture log;
  std::vector<SShaderSourceReplacement> replacements;
  EXPECT_EQ(c.succeeds, preprocessShaderSource(c.source, replacements));
  std::vector<std::string> expansions;
  // Each expansion is copied into a string of its own, so the comparison does not depend on the
  // replacements once they are released.
  for (const SShaderSourceReplacement& r : replacements) expansions.emplace_back(r.Expansion);
  if (c.succeeds) {
    EXPECT_EQ(c.expansions, expansions);
  }
  std::vector<std::string> errors;
  // Only error lines are kept, in the order they were logged. A row such as BlankBeforeListEnd
  // therefore fixes both its messages and their sequence.
  for (const auto& line : log.lines())
    if (line.level == ELL_ERROR) errors.push_back(line.text);
  EXPECT_EQ(c.errors, errors);
  // The EXPECT checks above do not leave the function, so the replacements are released after a
  // mismatch or a failed parse too.
  releaseShaderSourceReplacements(replacements);
}

// The suffix has a fixed order, semantic, texcoord, id, whatever the order in the macro. Two rows
// with opposite key orders share this one expected text.
const std::string DIFFUSE = "#define diffuseMap diffuseMap_orvaneprops_semtexture_tctexcoord0_id2";

// LastValueCounts shows two rules at once: id=3 is replaced by the later id=12, and id is written
// before inst although instancing came between them in the list. The row names become test names,
// so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Preprocessor,
    testing::Values(
        SPreprocessCase{"Documented", "ORVANE_UNIFORM_PROPERTIES(diffuseMap, (semantic=texture, texcoord=texcoord0, id=2))\n",
                        true, {DIFFUSE}, {}},
        SPreprocessCase{"KeysInAnyOrder",
                        "ORVANE_UNIFORM_PROPERTIES(diffuseMap, (id=2, texcoord=texcoord0, semantic=texture))\n", true,
                        {DIFFUSE}, {}},
        SPreprocessCase{"LastValueCounts", "ORVANE_UNIFORM_PROPERTIES(u, (id=3, instancing=1, id=12))", true,
                        {"#define u u_orvaneprops_id12_inst1"}, {}},
        SPreprocessCase{"InsideComment", "// ORVANE_UNIFORM_PROPERTIES(u,(semantic=color))\n", true,
                        {"#define u u_orvaneprops_semcolor"}, {}},
        SPreprocessCase{"TwoMacros",
                        "ORVANE_UNIFORM_PROPERTIES(a, (id=1))\nuniform float a;\nORVANE_UNIFORM_PROPERTIES(b, (id=2))\n",
                        true, {"#define a a_orvaneprops_id1", "#define b b_orvaneprops_id2"}, {}},
        SPreprocessCase{"BlankBeforeEquals", "ORVANE_UNIFORM_PROPERTIES(u, (semantic =color))", true,
                        {"#define u u_orvaneprops_semcolor"}, {}},
        SPreprocessCase{"NoMacro", "void main() {}\n", true, {}, {}},
        SPreprocessCase{"LongerNameIsNoUse", "ORVANE_UNIFORM_PROPERTIESX(u, (id=0))", true, {}, {}},
        SPreprocessCase{"LowerCaseCompletes", "ORVANE_UNIFORM_PROPERTIESx(u, (id=1))", false, {},
                        {"missing '(' after macro identifier"}},
        SPreprocessCase{"ZeroLeadingInteger", "ORVANE_UNIFORM_PROPERTIES(u, (id=0))", false, {},
                        {"integer parsing error"}},
        SPreprocessCase{"BlankBeforeListEnd", "ORVANE_UNIFORM_PROPERTIES(u, (semantic=color ))", false, {},
                        {"missing argument", "invalid keyword"}},
        SPreprocessCase{"MissingComma", "ORVANE_UNIFORM_PROPERTIES(u (semantic=color))", false, {},
                        {"missing '(' after macro identifier"}},
        SPreprocessCase{"MissingClose", "ORVANE_UNIFORM_PROPERTIES(u, (semantic=color)", false, {},
                        {"missing closing ')'"}},
        SPreprocessCase{"UnderscoreCompletesKey", "ORVANE_UNIFORM_PROPERTIES(u, (semantic_x=color))", false, {},
                        {"missing '(' after macro identifier"}},
        SPreprocessCase{"EndOfText", "ORVANE_UNIFORM_PROPERTIES", false, {},
                        {"unexpected end-of-file when parsing macro arguments"}},
        SPreprocessCase{"BadIdentifier", "ORVANE_UNIFORM_PROPERTIES(1u, (id=1))", false, {}, {"invalid identifier"}},
        SPreprocessCase{"UnknownKey", "ORVANE_UNIFORM_PROPERTIES(u, (colour=red))", false, {}, {"invalid keyword"}},
        SPreprocessCase{"NoList", "ORVANE_UNIFORM_PROPERTIES(u, )", false, {}, {"missing argument", "invalid keyword"}},
        SPreprocessCase{"EmptyList", "ORVANE_UNIFORM_PROPERTIES(u, ())", false, {}, {"invalid keyword"}}),
    [](const testing::TestParamInfo<SPreprocessCase>& info) { return std::string(info.param.name); });

TEST(PreprocessorScan, MacroEndingTheTextEndsTheScan) {
  const char* source = "uniform float u;\nORVANE_UNIFORM_PROPERTIES(u, (id=4))";
  std::vector<SShaderSourceReplacement> replacements;
  ASSERT_TRUE(preprocessShaderSource(source, replacements));
  ASSERT_EQ(1u, replacements.size());
  // The line before the macro is 16 characters and a newline, so the macro starts at offset 17.
  // Start and End point into the caller's text, which must outlive the replacements.
  EXPECT_EQ(source + 17, replacements[0].Start);
  // End is one past the closing parenthesis, here the terminating zero, so the scan has to stop
  // there instead of stepping over it.
  EXPECT_EQ(source + std::strlen(source), replacements[0].End);
  releaseShaderSourceReplacements(replacements);
}

// The second macro follows the first one's closing parenthesis with nothing between. The call
// still succeeds but yields one replacement; the TwoMacros row, with a line of other text between,
// yields two.
TEST(PreprocessorScan, MacroRightAfterAnotherIsNotRecognised) {
  std::vector<SShaderSourceReplacement> replacements;
  ASSERT_TRUE(preprocessShaderSource("ORVANE_UNIFORM_PROPERTIES(a, (id=1))ORVANE_UNIFORM_PROPERTIES(b, (id=2))",
                                     replacements));
  EXPECT_EQ(1u, replacements.size());
  releaseShaderSourceReplacements(replacements);
}

// ---- compiler options ----

TEST(GLSLCompilerOptions, ParsesDefineLines) {
  const char* text = "#define A 1\n#define B\n    // a comment line\n#define C(x) x // the value ends here\n";
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string name;
  std::string value;
  // Each call takes the position the last one returned, and null ends the loop. Null also stands
  // for a refused line, so the pairs are compared as a whole to show that the loop got through all
  // the text.
  const char* position = text;
  while ((position = parseGLSLCompilerOption(position, name, value))) pairs.emplace_back(name, value);
  // The name ends at the first character that cannot belong to an identifier, so C(x) splits into
  // C and a value starting with its parameter list. The value stops before the trailing comment
  // and its blank.
  const std::vector<std::pair<std::string, std::string>> expected = {{"A", "1"}, {"B", ""}, {"C", "(x) x"}};
  EXPECT_EQ(expected, pairs);
}

TEST(GLSLCompilerOptions, RefusesOtherLines) {
  for (const char* text : {"#undef A\n", "int a;\n", "#define\n", "#defineX 1\n", "#define A+ 1\n"}) {
    // A capture per line starts the count again, so each refused text must raise the assertion
    // exactly once by itself.
    AssertCapture asserts;
    std::string name;
    std::string value;
    EXPECT_EQ(nullptr, parseGLSLCompilerOption(text, name, value)) << text;
    EXPECT_EQ(1, asserts.count("unsupported GLSL compiler options; must only include \"#define MACRO def\" lines"))
        << text;
  }
}

TEST(GLSLCompilerOptions, CarriageReturnIsNotPartOfTheValue) {
  std::string name;
  std::string value;
  // The two blanks before the value and the blank and carriage return after it are dropped, while
  // the blank between x and y stays.
  ASSERT_NE(nullptr, parseGLSLCompilerOption("#define A  x y \r\n", name, value));
  EXPECT_EQ("x y", value);
}

// ---- the preamble ----

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps the line ends as they are stored. A file that cannot be opened gives an
  // empty string, which shows up as a mismatch with the golden text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The source is taken by value because makeGLSLPreamble may write into it: a version line is
// turned into a comment in place. It is appended only after the preamble was made, so the joined
// text holds the changed source.
std::string assemble(const SGLSLPreambleSettings& settings, std::string source) {
  std::string text;
  for (const std::string& piece : makeGLSLPreamble(settings, source.data())) text += piece;
  return text + source;
}

TEST(GLSLPreamble, FragmentWithAlphaTestGreaterMatchesGolden) {
  SGLSLPreambleSettings settings;
  settings.Stage = ESS_FRAGMENT;
  settings.AlphaTest = true;
  settings.AlphaFunc = ECF_GREATER;
  settings.Config = "#define CONFIGURED 1\n";
  settings.Options = "#define TEXTURE0\n";
  const std::string source = "ORVANE_ALPHA_REF_UNIFORM\nvoid main()\n{\n    ORVANE_ALPHA_TEST(0.5)\n}\n";
  EXPECT_EQ(readFile(std::filesystem::path(LANTHORN_GLSL_TEST_DATA) / "fragmentAlphaGreater.glsl"),
            assemble(settings, source));
}

TEST(GLSLPreamble, VersionLineMovesFirstWithItsProfile) {
  SGLSLPreambleSettings settings;
  std::string source = "#version 300 es\nvoid main() {}\n";
  const std::vector<std::string> pieces = makeGLSLPreamble(settings, source.data());
  EXPECT_EQ("#version 300 es\n", pieces[1]);
  // Only the first two characters are overwritten with slashes. The source keeps its length and
  // its lines, and the version directive is no longer met twice.
  EXPECT_EQ("//ersion 300 es\nvoid main() {}\n", source);
  EXPECT_EQ("", pieces[5]) << "no instancing block from version 140 on";

  std::string plain = "void main() {}\n";
  const std::vector<std::string> without = makeGLSLPreamble(settings, plain.data());
  EXPECT_EQ("", without[1]);
  // Without a version line piece 1 is empty and piece 5 holds the instancing block, the opposite
  // of the case above; the source is left untouched.
  EXPECT_NE(std::string::npos, without[5].find("GL_ARB_draw_instanced"));
  EXPECT_EQ("void main() {}\n", plain);
}

TEST(GLSLPreamble, GLESIsLeftUndefined) {
  const std::string text = assemble(SGLSLPreambleSettings(), "void main() {}\n");
  EXPECT_EQ(std::string::npos, text.find("define GL_ES"));
}

TEST(GLSLPreamble, AlphaPiecesByStageAndFunction) {
  SGLSLPreambleSettings settings;
  settings.Stage = ESS_FRAGMENT;
  settings.AlphaTest = true;
  settings.AlphaFunc = ECF_NEVER;
  std::string source;
  std::vector<std::string> pieces = makeGLSLPreamble(settings, source.data());
  // The expression tells when a fragment fails, not when it passes. ECF_NEVER lets nothing pass,
  // so it becomes true, just as ECF_GREATER becomes "a <= ref".
  EXPECT_EQ("#define ORVANE_ALPHA_FUNC(a, ref) true\n", pieces[13]);
  EXPECT_EQ("#define ORVANE_ALPHA_REF_UNIFORM\n", pieces[14]);
  EXPECT_NE(std::string::npos, pieces[15].find("#define ORVANE_ALPHA_TEST_ENABLED 1\n"));

  // With the test off the macro is still defined, but to nothing, so a shader that uses
  // ORVANE_ALPHA_TEST compiles without change.
  settings.AlphaTest = false;
  pieces = makeGLSLPreamble(settings, source.data());
  EXPECT_EQ("", pieces[13]);
  EXPECT_EQ("#define ORVANE_ALPHA_TEST(inAlpha)\n", pieces[15]);

  settings.Stage = ESS_VERTEX;
  pieces = makeGLSLPreamble(settings, source.data());
  // The reference macro is defined as empty for a vertex stage too, while the test macro of piece
  // 15 is not defined there at all.
  EXPECT_EQ("#define ORVANE_ALPHA_REF_UNIFORM\n", pieces[14]);
  EXPECT_EQ("", pieces[15]);
}

// ---- vertex attribute names ----

TEST(VertexAttributeNames, ResolvesAliasesWhateverTheirCase) {
  // 255 means that no attribute has the name, as for the empty one and for "positions". Texture
  // coordinates start at 1, so TexCoord10 is 11 and coord9 is 10.
  const std::vector<std::pair<const char*, int>> cases = {
      {"position", 0},     {"POSITION", 0},    {"pos", 0},         {"positions", 255}, {"TexCoord10", 11},
      {"coord9", 10},      {"skin_weights", 26}, {"SkinWeights", 26}, {"", 255},         {"Vertex", 0},
      {"alternatecolor", 17}, {"vertices", 0},  {"binormal3", 25},  {"sv_instanceid", 29}};
  for (const auto& [name, attribute] : cases) EXPECT_EQ(attribute, findVertexAttribute(name)) << name;
}

// ---- keys and the shader pak ----

class ShaderPakIndex : public testing::Test {
 protected:
  // The folder is added while still empty. Tests write their files afterwards, so the archive has
  // to find files that appear later.
  void SetUp() override {
    mFileSystem = new io::CTbxFileSystem();
    ASSERT_TRUE(mFileSystem->addFolderFileArchive(mFolder.path().string().c_str(), true, false));
  }
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((mFolder.path() / name).parent_path());
    // Binary mode keeps a newline from becoming two characters on Windows, which the line-end test
    // depends on. The temporary stream closes at the end of the statement, so the file is complete
    // before a manager reads it.
    std::ofstream(mFolder.path() / name, std::ios::binary) << text;
  }
  ICodeShaderManagerPtr makeManager() {
    ICodeShaderManagerPtr manager = new ICodeShaderManager(nullptr, false);
    manager->setFileSystem(mFileSystem);
    return manager;
  }

  // Declared before the file system, so the fixture's reference to the file system is dropped
  // before the folder is removed.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-pak"};
  boost::intrusive_ptr<io::CTbxFileSystem> mFileSystem;
};

TEST_F(ShaderPakIndex, WindowsLineEndsGiveTheSameEntries) {
  const std::string lines = "water_17;0;1;water.frag;;#define FOG 1^-at=greater\nsky;1;0;sky.vert;x;\n";
  std::string crlf;
  for (char c : lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write("bare/file.map", lines);
  write("crlf/file.map", crlf);
  ICodeShaderManagerPtr bare = makeManager();
  ICodeShaderManagerPtr windows = makeManager();
  bare->loadShaderPak("bare");
  windows->loadShaderPak("crlf");
  for (ICodeShaderManager* manager : {bare.get(), windows.get()}) {
    ASSERT_EQ(2u, manager->getPakEntryCount());
    // The lookup builds its key without an alpha test, but the stored key ends in "-at=greater",
    // so the entry is not found even though name and options agree.
    const char* water = manager->findPakEntry("water", ESS_FRAGMENT, "", "#define FOG 1\n", false, 7);
    EXPECT_EQ(nullptr, water) << "the key holds the alpha test";
    EXPECT_STREQ("water_17", manager->findPakEntryName("water.frag;;#define FOG 1^-at=greater"));
    const char* sky = manager->findPakEntry("sky", ESS_VERTEX, "x", "", false, 7);
    ASSERT_NE(nullptr, sky);
    // The two numbers of the line, 1 and 0 for sky, are kept just before the returned text, at
    // offsets -4 and -2.
    EXPECT_EQ(1, sky[-4]);
    EXPECT_EQ(0, sky[-2]);
  }
}

// Five lines are refused: no semicolon, stage 2, too few fields, a long line without fields, and a
// last line without a line end. The good and the long entry remain, so one bad line does not stop
// the reading.
TEST_F(ShaderPakIndex, MalformedLinesAreRefusedAndTheRestRead) {
  // A key of 102400 characters must be kept whole, since it is looked up by its full text below.
  const std::string longKey(100 * 1024, 'k');
  write("GLSL/file.map", "nosemicolon\n"
                         "bad;2;0;flag.vert;;\n"
                         "short;0\n"
                         "good;0;1;good.frag;;\n"
                         "long;0;0;" + longKey + "\n" +
                         std::string(100 * 1024, 'x') + "\n"
                         "last;0;0;last.vert;;");
  LogCapture log;
  ICodeShaderManagerPtr manager = makeManager();
  manager->loadShaderPak("GLSL");
  EXPECT_EQ(2u, manager->getPakEntryCount());
  EXPECT_STREQ("good", manager->findPakEntryName("good.frag;;"));
  EXPECT_STREQ("long", manager->findPakEntryName(longKey.c_str()));
  EXPECT_EQ(nullptr, manager->findPakEntryName("last.vert;;"));
  int refused = 0;
  for (const auto& line : log.lines()) refused += line.level == ELL_ERROR;
  EXPECT_EQ(5, refused);
}

TEST_F(ShaderPakIndex, EqualKeysKeepTheFirstEntry) {
  write("GLSL/file.map", "first;0;0;a.vert;;\nsecond;1;1;a.vert;;\n");
  ICodeShaderManagerPtr manager = makeManager();
  manager->loadShaderPak("GLSL");
  EXPECT_STREQ("first", manager->findPakEntryName("a.vert;;"));
}

TEST_F(ShaderPakIndex, ConfigurationLinesJoinKeysAndComeBackAsCaretsInPakKeys) {
  // Carets in the file stand for line ends. The manager turns them into newlines when it loads the
  // configuration and back into carets when it writes a pak key.
  write("glsl.config", "#define A 1^#define B 2");
  ICodeShaderManagerPtr manager = makeManager();
  manager->loadConfig("glsl.config");
  EXPECT_STREQ("#define A 1\n#define B 2", manager->getConfig());
  EXPECT_EQ("s.glsl#define X\n#define A 1\n#define B 2", manager->makeCodeKey("s.glsl", "", "#define X\n", false, 7));
  EXPECT_EQ("s.glsl.frag;e;#define X^#define A 1^#define B 2-at=greater",
            manager->makePakKey("s.glsl", ESS_FRAGMENT, "e", "#define X\n", true, ECF_GREATER));
  EXPECT_EQ("s.glsl.vert;;#define X^#define A 1^#define B 2",
            manager->makePakKey("s.glsl", ESS_VERTEX, "", "#define X\n", false, ECF_ALWAYS));
}

TEST_F(ShaderPakIndex, MissingPakWarnsOncePerProcess) {
  // The warning is given once per process, and other tests may have used it up. This style runs
  // the binary afresh for the death test, so the count starts at zero.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LogCapture log;
        const std::string warning =
            "GLSL/file.map not found; if you do not use a shader pak, provide an GLSL/file.map (which can be "
            "empty in some cases)";
        ICodeShaderManagerPtr first = makeManager();
        ICodeShaderManagerPtr second = makeManager();
        first->loadShaderPak("GLSL");
        first->loadShaderPak("GLSL");
        second->loadShaderPak("GLSL");
        const bool ok = log.count(warning, ELL_WARNING) == 1 && first->isShaderPakLoaded() &&
                        !second->isShaderPakLoaded();
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(CodeShaderKeys, AlphaFunctionTexts) {
  EXPECT_STREQ("a <= ref", ICodeShaderManager::getAlphaFuncExpression(ECF_GREATER));
  AssertCapture asserts;
  // Starts at a value that cannot be the answer, to show that the length is set to 0 when there is
  // no expression.
  u32 length = 99;
  EXPECT_EQ(nullptr, ICodeShaderManager::getAlphaFuncExpression(8, &length));
  EXPECT_EQ(0u, length);
  EXPECT_EQ(1, asserts.count("corrupt alpha func value"));
  EXPECT_STREQ("unknown", ICodeShaderManager::getAlphaFuncName(255));
}

TEST(CodeShaderKeys, AlphaTestOnAVertexStageIsReportedAndStillKeyed) {
  ICodeShaderManagerPtr manager = new ICodeShaderManager(nullptr, false);
  AssertCapture asserts;
  EXPECT_EQ("v.vert;;-at=less", manager->makePakKey("v", ESS_VERTEX, "", "", true, ECF_LESS));
  EXPECT_EQ(1, asserts.count("alpha test should always be set as disabled for vertex shaders; review code logic!"));
}

TEST(CodeShaderKeys, ProgramKeyJoinsBothStagesAndTheAlphaTest) {
  ICodeShaderManager::SCodeDescription vertex = makeBuiltinDescription("v.glsl", "B A");
  ICodeShaderManager::SCodeDescription fragment = makeBuiltinDescription("f.glsl", "");
  fragment.Extra = "x";
  fragment.Options["C"] = "3";
  // Each stage gives file, extra text, then option names with their values, and nothing separates
  // the stages. The options given as "B A" come out as AB, so their order does not change the key.
  EXPECT_EQ("v.glslABf.glslxC3-at=greater",
            ICodeShaderManager::makeProgramKey(vertex, fragment, true, ECF_GREATER));
  EXPECT_EQ("v.glslABf.glslxC3", ICodeShaderManager::makeProgramKey(vertex, fragment, false, ECF_GREATER));
}

}  // namespace
}  // namespace orvane::video::test
