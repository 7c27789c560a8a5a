// The animation-set editor's model: animation files gathered into one engine
// set, their clips under display names, clip animators, a template's
// animation file, the mesh's node tree and the relative paths of the set's
// XML element.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindow/AnimSetEditor.h"
#include "MainWindow/AnimTreeEditor.h"
#include "Utils/Utils.h"
#include "animationEditorsModelFixture.h"
#include "logCapture.h"

namespace lanthorn::test::anim_editors {
namespace {

// The tests write small animation files through the fixture, add them to a fresh editor and look
// at the set, names and animators that come out. The order of calls matters: AddAnimationFile
// builds the engine set, GetClipNames makes the display names known, and only then does
// CreateClipAnimator accept such a name. Playing turns an animator into a pair of zero-based
// indexes, the library in the set and the clip in that library. Files the engine refuses stay in
// the editor's file list but take no library index.
class AnimSetEditorTest : public CAnimationModelFixture {
 protected:
  CAnimSetEditor m_editor;
};

TEST_F(AnimSetEditorTest, FilesAreAppendedAndTheirClipsListedUnderDisplayNames) {
  // Nothing here joins the two models by hand: adding a file to the set editor is enough for the
  // tree model to see the set.
  CAnimTreeEditor tree;
  m_editor.AddAnimationFile(Write("anims/hero.bdae", ClipsDocument({"walk", "run"})));
  // The file holds two clips and the count is 1, so getClipCount counts the added libraries, not
  // the clips inside them.
  EXPECT_EQ(m_editor.GetAnimationSet()->getClipCount(), 1);
  EXPECT_EQ(tree.GetAnimationSet(), m_editor.GetAnimationSet());
  m_editor.AddAnimationFile(Write("anims/monster.bdae", ClipsDocument({"idle", "jump", "wave"})));
  // The set is built again from both.
  EXPECT_EQ(m_editor.GetAnimationSet()->getClipCount(), 2);
  // Checked again after the rebuild, because the tree model must follow to the current set and not
  // hold on to the one from the first add.
  EXPECT_EQ(tree.GetAnimationSet(), m_editor.GetAnimationSet());
  EXPECT_EQ(Texts(m_editor.GetClipNames()),
            (std::vector<std::string>{"walk(hero.bdae)", "run(hero.bdae)", "idle(monster.bdae)",
                                      "jump(monster.bdae)", "wave(monster.bdae)"}));
  // "jump" is entry 3 of the flat list, but the animator needs it split: library 1 (monster.bdae),
  // clip 1 within it.
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("jump(monster.bdae)").get()), std::make_pair(1, 1));
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("run(hero.bdae)").get()), std::make_pair(0, 1));
  // A name the list never gave.
  EXPECT_FALSE(m_editor.CreateClipAnimator("swim(hero.bdae)"));
}

TEST_F(AnimSetEditorTest, ClipNamesInUtf8AndTheFilesOfALaterAddAreListedAndPlayed) {
  m_editor.AddAnimationFile(Write("hero.bdae", ClipsDocument({"walk", "l\xc3\xa4ufer"})));
  const std::vector<std::string> hero{"walk(hero.bdae)", "l\xc3\xa4ufer(hero.bdae)"};
  EXPECT_EQ(Texts(m_editor.GetClipNames()), hero);
  // Asked again, the same list.
  EXPECT_EQ(Texts(m_editor.GetClipNames()), hero);
  // FromUTF8 is needed here, since a wxString made from a plain char pointer is decoded by the
  // current locale and might not match the listed name.
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator(wxString::FromUTF8("l\xc3\xa4ufer(hero.bdae)")).get()),
            std::make_pair(0, 1));
  m_editor.AddAnimationFile(Write("monster.bdae", ClipsDocument({"idle"})));
  // The file is in the set already, but the names have not been asked for since it was added, so
  // its display name is still unknown.
  EXPECT_FALSE(m_editor.CreateClipAnimator("idle(monster.bdae)"));
  EXPECT_EQ(Texts(m_editor.GetClipNames()),
            (std::vector<std::string>{"walk(hero.bdae)", "l\xc3\xa4ufer(hero.bdae)", "idle(monster.bdae)"}));
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("idle(monster.bdae)").get()), std::make_pair(1, 0));
  // Names from before the second add keep their indexes, because files are appended and hero.bdae
  // stays library 0.
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("walk(hero.bdae)").get()), std::make_pair(0, 0));
}

TEST_F(AnimSetEditorTest, NoAnimatorForANameBeforeTheListGaveIt) {
  m_editor.AddAnimationFile(Write("hero.bdae", ClipsDocument({"walk", "run"})));
  EXPECT_FALSE(m_editor.CreateClipAnimator("walk(hero.bdae)"));
  // Called for its effect alone: producing the list is what makes the names playable.
  m_editor.GetClipNames();
  EXPECT_TRUE(m_editor.CreateClipAnimator("walk(hero.bdae)"));
}

TEST_F(AnimSetEditorTest, AFileAddedTwiceListsItsClipsTwiceAndPlaysTheFirst) {
  const std::string hero = Write("hero.bdae", ClipsDocument({"walk", "run"}));
  m_editor.AddAnimationFile(hero);
  m_editor.AddAnimationFile(hero);
  // The editor does not merge equal paths; both entries are kept and both are loaded as libraries.
  EXPECT_EQ(m_editor.GetAnimationFiles().size(), 2u);
  EXPECT_EQ(Texts(m_editor.GetClipNames()),
            (std::vector<std::string>{"walk(hero.bdae)", "run(hero.bdae)", "walk(hero.bdae)", "run(hero.bdae)"}));
  // "run(hero.bdae)" stands at entries 1 and 3 of the list. The lookup settles on the earlier one,
  // hence library 0 and not 2 or 1.
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("run(hero.bdae)").get()), std::make_pair(0, 1));
}

TEST_F(AnimSetEditorTest, FilesOfOneNameInTwoFoldersPlayTheFirstLibraryOfThatName) {
  m_editor.AddAnimationFile(Write("a/hero.bdae", ClipsDocument({"walk", "run"})));
  m_editor.AddAnimationFile(Write("b/hero.bdae", ClipsDocument({"jump", "walk"})));
  EXPECT_EQ(Texts(m_editor.GetClipNames()), (std::vector<std::string>{"walk(hero.bdae)", "run(hero.bdae)",
                                                                        "jump(hero.bdae)", "walk(hero.bdae)"}));
  // The later entry names the same file name and clip: the first library
  // plays, with its own "walk".
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("walk(hero.bdae)").get()), std::make_pair(0, 0));
  // Only "b/hero.bdae" has a "jump", yet the file name alone picks the library, which gives 0. The
  // clip index is left unchecked, as library 0 has no clip of that name.
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("jump(hero.bdae)").get()).first, 0);
}

TEST_F(AnimSetEditorTest, AFileTheEngineCannotAddIsLoggedGivesNoClipsAndStaysListed) {
  const std::string missing = PathOf("missing.bdae");
  const std::string notBdae = PathOf("notes.bdae");
  WriteAll(notBdae, "these are no animations");
  // The capture has to exist before the first add, or the errors logged while the set is built
  // would be missed.
  orvane::test::LogCapture log;
  m_editor.AddAnimationFile(missing);
  m_editor.AddAnimationFile(Write("hero.bdae", ClipsDocument({"walk", "run"})));
  m_editor.AddAnimationFile(notBdae);
  m_editor.AddAnimationFile("");
  // At least one, not exactly one: the set is built again on later adds, so the same file can be
  // refused more than once.
  EXPECT_GE(log.count("CAnimationSet::addAnimationLibrary: Unable to add url: " + missing + "\n",
                      orvane::ELL_ERROR),
            1);
  EXPECT_GE(log.count("CAnimationSet::addAnimationLibrary: Unable to add url: \n", orvane::ELL_ERROR), 1);
  EXPECT_EQ(m_editor.GetAnimationFiles().size(), 4u);
  // The refused file before it does not shift the names of the clips.
  EXPECT_EQ(Texts(m_editor.GetClipNames()), (std::vector<std::string>{"walk(hero.bdae)", "run(hero.bdae)"}));
  // hero.bdae is the second file in the list but library 0 in the set, because the missing file
  // before it made no library.
  EXPECT_EQ(Playing(m_editor.CreateClipAnimator("run(hero.bdae)").get()), std::make_pair(0, 1));
}

TEST_F(AnimSetEditorTest, ALevelObjectAddsItsTemplatesAnimationFile) {
  const std::string hero = Write("hero.bdae", ClipsDocument({"walk", "run"}));
  CLevelObject* object = ObjectWithFiles("Hero", hero.c_str());
  m_editor.SetLevelObject(object);
  EXPECT_EQ(m_editor.GetLevelObject(), object);
  EXPECT_EQ(Texts(m_editor.GetAnimationFiles()), std::vector<std::string>{hero});
  // None: kept, nothing added.
  m_editor.SetLevelObject(nullptr);
  EXPECT_EQ(m_editor.GetLevelObject(), nullptr);
  // Clearing the object does not take back the file that the earlier object added.
  EXPECT_EQ(m_editor.GetAnimationFiles().size(), 1u);
  // A template without an animation file adds the empty text.
  m_editor.SetLevelObject(ObjectWithFiles("Crate", nullptr));
  EXPECT_EQ(Texts(m_editor.GetAnimationFiles()), (std::vector<std::string>{hero, ""}));
  // The empty path counts as a file but gives no clips, so the two names are those of hero.bdae.
  EXPECT_EQ(m_editor.GetClipNames().size(), 2u);
}

TEST_F(AnimSetEditorTest, NodeTreeOfTheMeshDepthFirst) {
  // Without a mesh the tree is a nameless node with no children, so callers need no null check. A
  // document without a scene gives the same result below.
  EXPECT_TRUE(m_editor.GetNodeTree().name.empty());
  EXPECT_TRUE(m_editor.GetNodeTree().children.empty());
  m_editor.SetMesh(wxString::FromUTF8(Write("scene-less.bdae", SceneLessDocument())));
  EXPECT_TRUE(m_editor.GetNodeTree().name.empty());
  EXPECT_TRUE(m_editor.GetNodeTree().children.empty());
  m_editor.SetMesh(wxString::FromUTF8(Write("hero-mesh.bdae", HierarchyDocument())));
  // Held as a copy, so the checks below read one fixed tree. Children are compared by position,
  // which pins down their order as well as their names.
  const SAnimSetNode tree = m_editor.GetNodeTree();
  EXPECT_EQ(tree.name, "hero");
  ASSERT_EQ(tree.children.size(), 2u);
  EXPECT_EQ(tree.children[0].name, "body");
  EXPECT_EQ(tree.children[1].name, "head");
  ASSERT_EQ(tree.children[0].children.size(), 2u);
  EXPECT_EQ(tree.children[0].children[0].name, "arm");
  EXPECT_EQ(tree.children[0].children[1].name, "leg");
  EXPECT_TRUE(tree.children[1].children.empty());
  // A path that does not load leaves no mesh.
  m_editor.SetMesh(wxString::FromUTF8(PathOf("nothing-here.bdae")));
  // The failed load also drops the mesh that was shown before; "hero" does not stay.
  EXPECT_TRUE(m_editor.GetNodeTree().name.empty());
}

TEST(AnimSetEditorRelativePath, CommonFoldersDroppedOneStepUpPerFolderLeft) {
  // The base is a folder and the file a full path. In the first row "C:", "game" and "data" are
  // shared, "sets" is left over in the base and gives one "../", and the rest of the file path
  // follows with its own separators: "../anims\walk.bdae". In the "Game" row only "C:" is shared,
  // so the two folders left give "../../".
  const struct {
    const char* base;
    const char* file;
    const char* relative;
  } cases[] = {
      {"C:\\game\\data\\sets", "C:\\game\\data\\anims\\walk.bdae", "../anims\\walk.bdae"},
      {"C:\\game\\data\\anims", "C:\\game\\data\\anims\\walk.bdae", "walk.bdae"},
      {"C:\\game\\data\\anims\\sets", "C:\\game\\data\\anims\\walk.bdae", "../walk.bdae"},
      // Either separator counts, in either path.
      {"/game/data/sets", "/game/data\\anims/walk.bdae", "../anims/walk.bdae"},
      {"C:/game/data/anims", "C:\\game\\data\\anims\\walk.bdae", "walk.bdae"},
      // Names are compared exactly: case counts.
      {"C:\\Game\\data", "C:\\game\\data\\walk.bdae", "../../game\\data\\walk.bdae"},
      {"/a/b/c", "/x/walk.bdae", "../../../x/walk.bdae"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CAnimSetEditor::MakeRelativePath(c.base, c.file).utf8_string(), c.relative)
        << c.base << " | " << c.file;
  // The editor's other relative path keeps its own rule.
  EXPECT_NE(MakeRelativePath("C:\\game\\data\\sets", "C:\\game\\data\\anims\\walk.bdae"), "../anims\\walk.bdae");
}

}  // namespace
}  // namespace lanthorn::test::anim_editors
