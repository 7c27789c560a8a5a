// The effects editor's manager: the project path and its folder, effects
// handed out by name as linked clones, showing one effect, taking effects
// and emitters out of the project, and the snapshot that tells whether the
// project changed.
#include "ParticleSystem_CQE/EffectsManagerCQE.h"

#include <functional>

#include <gtest/gtest.h>

#include "EffectsWindow/EffectsProjectTree.h"
#include "IO/MemoryStream.h"
#include "ParticlesSystem/CPSEffect.h"
#include "emitterTestSupport.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace effects_manager_cqe_test {

// Each test gets a fresh scene and a manager built on it, fills the manager's project through
// AddEffect, calls one group of manager methods and checks the result in the manager, the effects
// and the scene graph. An emitter is reachable in two ways, from its effect's list and as a child
// of the scene's root, so the deletion tests look at both. The snapshot tests go in a fixed order:
// build the project, TakeSnapshot, change something, SerializeEffects into a new stream, then
// CompareWithSnapshot on that stream.
class EffectsManagerCQETest : public testing::Test {
 protected:
  // A project effect of the given emitters, each under the scene's root.
  CPSEffect* AddEffect(const char* name, int emitters) {
    auto* effect = new CPSEffect(wxString(name));
    // The effect goes straight into the manager's list as a raw pointer, and nothing in the
    // fixture deletes it. The pointer returned must not be used once the manager has been told to
    // delete or clear the effect.
    mManager.Effects.push_back(effect);
    for (int i = 0; i < emitters; ++i) {
      cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
      mScene->getRootSceneNode()->addChild(emitter.get());
      effect->AddEmitter(emitter);
    }
    return effect;
  }

  // Declared before the manager because members are built in order of declaration: mManager's
  // initialiser reads mScene. Swapping the two would hand it an unbuilt pointer.
  orvane::scene::CSceneManagerPtr mScene{new orvane::scene::CSceneManager()};
  CEffectsManagerCQE mManager{mScene};
};

struct SProjectPathCase {
  // Becomes the end of the test's name, so it must be unique in the list and hold just letters,
  // digits or underscores, as GoogleTest demands.
  const char* label;
  const char* path;
  const char* folder;
  // Differs from folder when the path has no separator: "fire.xml" gives an empty folder but "."
  // as base folder.
  const char* baseFolder;
};

// The parameter comes through WithParamInterface, since the fixture already derives from
// testing::Test and TestWithParam would bring that base in a second time.
class ProjectPathTest : public EffectsManagerCQETest, public testing::WithParamInterface<SProjectPathCase> {};

TEST_P(ProjectPathTest, FolderIsTheTextBeforeTheLastSeparator) {
  mManager.SetProjectPath(wxString::FromUTF8(GetParam().path));
  EXPECT_EQ(mManager.GetProjectPath(), wxString::FromUTF8(GetParam().path));
  // Either kind of slash counts and the later one wins: "C:\fx/work/fire.xml" is cut at the slash
  // before fire.xml, leaving "C:\fx/work" with its mixed separators unchanged.
  EXPECT_EQ(mManager.GetProjectFolder(), wxString::FromUTF8(GetParam().folder));
  EXPECT_EQ(mManager.GetBaseFolder(), wxString::FromUTF8(GetParam().baseFolder));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProjectPathTest,
    testing::Values(SProjectPathCase{"Backslashes", "C:\\fx\\work\\fire.xml", "C:\\fx\\work", "C:\\fx\\work"},
                    SProjectPathCase{"ForwardSlashes", "/home/ann/fx/fire.xml", "/home/ann/fx", "/home/ann/fx"},
                    SProjectPathCase{"MixedLastIsForward", "C:\\fx/work/fire.xml", "C:\\fx/work", "C:\\fx/work"},
                    SProjectPathCase{"MixedLastIsBack", "/fx/work\\fire.xml", "/fx/work", "/fx/work"},
                    SProjectPathCase{"BareName", "fire.xml", "", "."},
                    SProjectPathCase{"Empty", "", "", "."}),
    [](const auto& info) { return std::string(info.param.label); });

// Two paths in a row show that the base folder is not kept from the first call.
TEST_F(EffectsManagerCQETest, BaseFolderFollowsTheCurrentProject) {
  mManager.SetProjectPath("/first/a.xml");
  EXPECT_EQ(mManager.GetBaseFolder(), "/first");
  mManager.SetProjectPath("/second/b.xml");
  EXPECT_EQ(mManager.GetBaseFolder(), "/second");
}

TEST_F(EffectsManagerCQETest, ConstructionKeepsTheSceneAndTheEditorSceneReplacesIt) {
  EXPECT_EQ(mManager.GetPrimarySceneManager(), mScene);
  EXPECT_EQ(mManager.GetEffectsSceneManager(), nullptr);
  EXPECT_TRUE(mManager.ZUp);
  EXPECT_FALSE(mManager.ExportCm);
  EXPECT_TRUE(mManager.FileZUp);
  EXPECT_FALSE(mManager.FileInCm);
  EXPECT_EQ(mManager.PropertiesPanel, nullptr);
  // The singleton has to be the manager of this very test, as every test builds its own.
  EXPECT_EQ(CEffectsManagerCQE::GetSingleton(), &mManager);

  orvane::scene::CSceneManagerPtr preview(new orvane::scene::CSceneManager());
  // One call sets both scenes: the primary one given at construction is replaced too.
  mManager.SetSceneManagers(preview);
  EXPECT_EQ(mManager.GetPrimarySceneManager(), preview);
  EXPECT_EQ(mManager.GetEffectsSceneManager(), preview);
}

// The two effects named "Fire" have 2 and 1 emitters, so the count of 2 in the clone tells which
// of them was copied.
TEST_F(EffectsManagerCQETest, CreateEffectClonesTheFirstOfThatNameLinked) {
  CPSEffect* first = AddEffect("Fire", 2);
  AddEffect("Fire", 1);
  AddEffect("Smoke", 1);

  // The caller owns the clone. The manager does not list it, which is why Effects still holds 3
  // entries below.
  std::unique_ptr<IEffectInterface> made(mManager.CreateEffect("Fire"));
  auto* fire = dynamic_cast<CPSEffect*>(made.get());
  ASSERT_NE(fire, nullptr);
  EXPECT_NE(fire, first);
  EXPECT_EQ(fire->GetName(), "Fire");
  EXPECT_EQ(fire->GetParent(), nullptr);
  ASSERT_EQ(fire->GetEmitters().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fire->GetEmitters()[i]->getLinkSource(), first->GetEmitters()[i].get());
    // The clone's emitters start outside any scene, unlike their sources, which hang under the
    // root.
    EXPECT_EQ(fire->GetEmitters()[i]->getParent(), nullptr);
  }
  EXPECT_EQ(mManager.Effects.size(), 3u);

  // Names match with regard to case, and an unknown name gives null rather than an empty effect.
  EXPECT_EQ(mManager.CreateEffect("fire"), nullptr);
  EXPECT_EQ(mManager.CreateEffect("Glitter"), nullptr);
}

TEST_F(EffectsManagerCQETest, ShowEffectRestartsItKeepingParticlesAndHidesOthersOnlyWhenAsked) {
  CPSEffect* fire = AddEffect("Fire", 1);
  CPSEffect* smoke = AddEffect("Smoke", 1);
  CPSEffect* dust = AddEffect("Dust", 1);
  fire->SetVisible(false);
  dust->SetVisible(false);
  mScene->update(16.0f, false);
  // Without particles here, the later check that showing smoke again keeps them would prove
  // nothing.
  ASSERT_TRUE(smoke->HasParticles());

  mManager.ShowEffect(fire, false);
  EXPECT_TRUE(fire->IsVisible());
  EXPECT_TRUE(smoke->IsVisible());
  EXPECT_FALSE(dust->IsVisible());

  mManager.ShowEffect(smoke, false);
  EXPECT_TRUE(smoke->HasParticles());

  mManager.ShowEffect(dust, true);
  EXPECT_TRUE(dust->IsVisible());
  EXPECT_FALSE(fire->IsVisible());
  EXPECT_FALSE(smoke->IsVisible());

  // With no effect to show, the hiding still takes place, so this call hides the whole project.
  mManager.ShowEffect(nullptr, true);
  EXPECT_FALSE(dust->IsVisible());
}

TEST_F(EffectsManagerCQETest, DeleteEmitterTakesOnlyTheGivenEffectsEmitter) {
  CPSEffect* fire = AddEffect("Fire", 3);
  CPSEffect* smoke = AddEffect("Smoke", 1);
  // These pointers keep the emitters alive after the effect drops them, so the parent of the
  // deleted one can still be read.
  const cindel::CEmitterInstancePtr first = fire->GetEmitters()[0];
  const cindel::CEmitterInstancePtr middle = fire->GetEmitters()[1];
  const cindel::CEmitterInstancePtr last = fire->GetEmitters()[2];

  mManager.DeleteEmitter(fire, smoke->GetEmitters()[0].get());  // another effect's emitter
  EXPECT_EQ(fire->GetEmitters().size(), 3u);
  EXPECT_EQ(smoke->GetEmitters().size(), 1u);
  // It bears the name of a project effect, so a lookup by name instead of by address would wrongly
  // find Fire and remove its emitter.
  CPSEffect stranger(wxString("Fire"));
  mManager.DeleteEmitter(&stranger, middle.get());  // an effect of no project
  EXPECT_EQ(fire->GetEmitters().size(), 3u);

  mManager.DeleteEmitter(fire, middle.get());
  EXPECT_EQ(fire->GetEmitters(), (std::vector<cindel::CEmitterInstancePtr>{first, last}));
  EXPECT_EQ(middle->getParent(), nullptr);
  EXPECT_EQ(first->getParent(), mScene->getRootSceneNode());
}

TEST_F(EffectsManagerCQETest, DeleteEffectAndClearEffectsTakeEmittersOutOfTheScene) {
  CPSEffect* fire = AddEffect("Fire", 1);
  CPSEffect* smoke = AddEffect("Smoke", 1);
  CPSEffect* dust = AddEffect("Dust", 1);
  // Taken before the deletion, because smoke itself must not be touched afterwards.
  const cindel::CEmitterInstancePtr smokeEmitter = smoke->GetEmitters()[0];

  CPSEffect stranger(wxString("Fire"));
  // This effect lives on the stack, so the manager must find it in its list before freeing
  // anything.
  mManager.DeleteEffect(&stranger);
  EXPECT_EQ(mManager.Effects.size(), 3u);

  mManager.DeleteEffect(smoke);
  EXPECT_EQ(mManager.Effects, (std::vector<IEffectInterface*>{fire, dust}));
  EXPECT_EQ(smokeEmitter->getParent(), nullptr);

  mManager.ClearEffects();
  EXPECT_TRUE(mManager.Effects.empty());
  EXPECT_TRUE(mScene->getRootSceneNode()->getChildren().empty());
}

// ---- change detection ----

TEST_F(EffectsManagerCQETest, RightAfterConstructionAnEmptyTableMatchesTheSnapshot) {
  // A project without effects still serialises to a string table, so the initial snapshot equals
  // that table and a new project counts as unchanged.
  CMemoryStream empty(64);
  empty.BeginStringTable(false);
  empty.EndStringTable();
  EXPECT_EQ(mManager.CompareWithSnapshot(empty), 0);
}

TEST_F(EffectsManagerCQETest, CompareOrdersBySizeFirstThenByTheFirstDifferingByte) {
  AddEffect("Fire", 1);
  mManager.TakeSnapshot();
  CMemoryStream same(1024);
  mManager.SerializeEffects(same);
  ASSERT_EQ(mManager.CompareWithSnapshot(same), 0);
  const int size = same.GetSize();
  // The last byte is a letter of the table's last text; the first after the
  // table's nine-byte header is the low byte of the effect's name index, 0.
  const int last = size - 1;
  const int first = CMemoryStream::kStringTableHeaderSize;
  ASSERT_EQ(same.GetBuffer()[first], 0);

  CMemoryStream lower(1024);
  lower.Write(same.GetBuffer(), size);
  // One less in the last byte, with all bytes before it equal, shows that the comparison runs to
  // the end. The sign is that of the stream against the snapshot.
  lower.GetBuffer()[last] = static_cast<unsigned char>(same.GetBuffer()[last] - 1);
  EXPECT_EQ(mManager.CompareWithSnapshot(lower), -1);
  CMemoryStream higher(1024);
  higher.Write(same.GetBuffer(), size);
  // The snapshot has 0 here. Compared unsigned, 128 is greater than 0 and gives 1; as signed chars
  // it would be -128 and give -1.
  higher.GetBuffer()[first] = 0x80;  // above every byte as unsigned, below as signed
  EXPECT_EQ(mManager.CompareWithSnapshot(higher), 1);
  // Any other size is -1, also a longer stream.
  CMemoryStream longer(1024);
  // The bytes shared with the snapshot are equal, so the extra one alone decides. The -1 therefore
  // means "different size", not "smaller".
  longer.Write(same.GetBuffer(), size);
  longer.WriteUChar(0xFF);
  EXPECT_EQ(mManager.CompareWithSnapshot(longer), -1);
}

struct SProjectChange {
  const char* label;
  // Takes the base fixture because SnapshotChange, whose parameter type is this struct, is
  // declared further down.
  std::function<void(EffectsManagerCQETest&, CPSEffect&)> change;
  bool changes;
};

// The using-declaration makes the protected AddEffect public, so that the lambdas in the case list
// can call it.
class SnapshotChange : public EffectsManagerCQETest, public testing::WithParamInterface<SProjectChange> {
 public:
  using EffectsManagerCQETest::AddEffect;
};

TEST_P(SnapshotChange, FreshSerialisationDiffersExactlyWhenStoredDataChanged) {
  CPSEffect* fire = AddEffect("Fire", 2);
  AddEffect("Smoke", 1);
  mManager.TakeSnapshot();
  GetParam().change(*this, *fire);
  CMemoryStream now(1024);
  mManager.SerializeEffects(now);
  // Any nonzero result counts as a change; the sign is left to the ordering test above.
  EXPECT_EQ(mManager.CompareWithSnapshot(now) != 0, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SnapshotChange,
    testing::Values(
        SProjectChange{"Nothing", [](EffectsManagerCQETest&, CPSEffect&) {}, false},
        SProjectChange{"RenameEffect", [](EffectsManagerCQETest&, CPSEffect& fire) { fire.SetName("Blaze"); },
                       true},
        SProjectChange{"NewEmitter",
                       [](EffectsManagerCQETest&, CPSEffect& fire) {
                         fire.AddEmitter(emitter_test_support::MakeEditorEmitter());
                       },
                       true},
        SProjectChange{"StoredSetting",
                       [](EffectsManagerCQETest&, CPSEffect& fire) {
                         // Index 1 exists because the test gives Fire two emitters. The value must
                         // differ from the one a new emitter has, or nothing would change.
                         fire.GetEmitters()[1]->setMinParticlesPerSecond(77);
                       },
                       true},
        SProjectChange{"NewEffect",
                       [](EffectsManagerCQETest& test, CPSEffect&) {
                         // The cast is valid because the test passes itself, a SnapshotChange.
                         // With no emitters, the effect's own record must be enough to make a
                         // difference.
                         static_cast<SnapshotChange&>(test).AddEffect("Dust", 0);
                       },
                       true},
        // Filters and the places of items live only in the tree.
        SProjectChange{"TreeOnly",
                       [](EffectsManagerCQETest&, CPSEffect& fire) {
                         CEffectsProjectItems tree;
                         const wxTreeItemId filter = tree.AppendFilter(tree.GetRootItem(), "Flames");
                         const wxTreeItemId nested = tree.AppendFilter(filter, "Inner");
                         tree.AppendItem(nested, "Fire", new CEffectTreeItemData(&fire));
                         // The place is noted on the effect too, so this case would fail if
                         // serialising an effect wrote its tree parent.
                         fire.SetTreeParent(nested);
                       },
                       false},
        // Visibility is not stored.
        SProjectChange{"HiddenEmitter",
                       [](EffectsManagerCQETest&, CPSEffect& fire) { fire.SetVisible(false); }, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace effects_manager_cqe_test
