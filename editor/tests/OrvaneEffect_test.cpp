// Effects of engine particle systems loaded from binary COLLADA archives, and
// the list of particle-system nodes kept apart from their effects.
#include "ParticleSystem_CQE/OrvaneEffect.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "LogManager/LogManager.h"
#include "Orvane/CustomColladaFactory.h"
#include "ParticleSystem_CQE/OrphanParticleSystemsManager.h"
#include "bdaeWriter.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/particlesystem/CParticleSystemSceneNode.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/video/CNullDriver.h"
#include "testSupport.h"

namespace orvane_effect_test {

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

// A scene of one node, "box", and nothing else.
std::string OrvaneEffectBoxDocument() {
  bdae::DocumentWriter doc;
  // The library call reserves room for one visual scene, and visualScene then reserves its single
  // node in turn, so the counts given here must match the entries that follow.
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  doc.node(doc.visualScene(scenes, "scene", 1), "box", "box");
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// A scene of one node, "Emitter", with the particle system "smoke": at most
// 64 particles from a point, 20 a second, living 10 s.
std::string OrvaneEffectSmokeDocument() {
  bdae::DocumentWriter doc;
  doc.effect(doc.library(format::kRootEffects, 1, format::kEffectSize), "effect");
  doc.material(doc.library(format::kRootMaterials, 1, format::kMaterialSize), "spark", 0);
  // The record's fields are written at byte offsets from its start: 64 at offset 56 is the
  // particle limit, 20 at offset 72 the rate and 10 at offset 88 the life in seconds. An offset
  // that no longer matches the engine's layout would set another field without any compile error.
  const bdae::Place entry = doc.library(format::kRootParticleSystems, 1, format::kParticleSystemSize);
  bdae::ImageWriter& image = doc.image();
  doc.idEntry(entry, "smoke");
  image.text(entry.at(8), "SmokeNode");
  image.put32(entry.at(56), 64);
  image.put32(entry.at(64), 3);
  image.putF32(entry.at(72), 20.0f);
  image.putF32(entry.at(88), 10.0f);
  image.putF32(entry.at(160), 5.0f);
  image.putF32(entry.at(172), 1.0f);
  image.putF32(entry.at(180), 1.0f);
  // Three floats in a row, four bytes apart: offsets 108, 112 and 116.
  for (orvane::u32 i = 0; i < 3; ++i) image.putF32(entry.at(108 + 4 * i), 1.0f);
  const bdae::Place node =
      doc.visualScene(doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize), "scene", 1);
  doc.node(node, "emitter", "Emitter");
  bdae::MaterialBinding spark;
  spark.materialIndex = 0;
  // The node refers to the particle system by "#smoke", the id given to the library entry above,
  // and binds the only material, index 0. Renaming the entry means changing this reference too.
  doc.instance(doc.instances(node, 1), bdae::kParticleSystem, bdae::GeometryInstance(doc, "#smoke", {spark}, 0));
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// The engine's shared string heap, which material names live in, for the
// life of a test that made it.
class COrvaneEffectStringHeap {
 public:
  // The result of create tells whether this object made the heap. A heap that existed before is
  // used as it is and left standing by the destructor.
  COrvaneEffectStringHeap() : m_owned(orvane::core::CSharedStringHeap::create()) {}
  ~COrvaneEffectStringHeap() {
    if (m_owned) orvane::core::CSharedStringHeap::destroy();
  }
  // A copy would carry the same flag and destroy the heap a second time.
  COrvaneEffectStringHeap(const COrvaneEffectStringHeap&) = delete;
  COrvaneEffectStringHeap& operator=(const COrvaneEffectStringHeap&) = delete;

 private:
  bool m_owned;
};

class OrvaneEffectTest : public testing::Test {
 protected:
  OrvaneEffectTest() { m_log.EnableConsole(false); }
  ~OrvaneEffectTest() override {
    // The list is global and outlives the fixture, so entries left by a test that stopped at a
    // failed assertion would show up in the next one. This body runs before the members go, so the
    // files are unloaded while the string heap, driver and factory still exist.
    g_OrphanParticleSystems.Clear();
    m_files->unloadAll();
  }

  std::unique_ptr<COrvaneEffect> Load(const char* name, const std::string& document) {
    const std::string path = (m_dir.path() / name).string();
    // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and this
    // method returns one. Callers check the result for null themselves.
    EXPECT_TRUE(bdae::WriteFile(path, document));
    return std::unique_ptr<COrvaneEffect>(COrvaneEffect::Create(path.c_str(), m_driver.get(), &m_factory));
  }
  // Searches by substring through the entries logged since the fixture was made, so a match may
  // come from any earlier step of the same test.
  bool Logged(const wxString& text) const {
    for (const SLogEntry* entry : m_log.GetEntries())
      if (entry->m_text.Contains(text)) return true;
    return false;
  }

  // Members are built in this order and destroyed in reverse: the heap comes first so that it
  // outlasts whatever holds names in it, and the file system precedes the file manager and factory
  // that are given it.
  COrvaneEffectStringHeap m_strings;
  CLogManager m_log;
  lanthorn::test::ScopedTempDir m_dir{"lanthorn-orvane-effect"};
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> m_fileSystem{new orvane::io::CTbxFileSystem()};
  boost::intrusive_ptr<orvane::collada::CResFileManager> m_files{new orvane::collada::CResFileManager(m_fileSystem)};
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> m_streaming{
      new orvane::collada::CColladaAnimationStreamingManager};
  CCustomColladaFactory m_factory{m_fileSystem.get()};
  orvane::video::CNullDriverPtr m_driver{new orvane::video::CNullDriver(nullptr)};
};

TEST_F(OrvaneEffectTest, SceneWithoutParticleSystemsHangsUnderItsParentAndIsFinished) {
  std::unique_ptr<COrvaneEffect> effect = Load("box.bdae", OrvaneEffectBoxDocument());
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(effect->GetRootNode(), nullptr);

  const orvane::scene::ISceneNodePtr parent(new orvane::scene::CEmptySceneNode());
  effect->SetParent(parent);
  EXPECT_EQ(effect->GetRootNode()->getParent(), parent.get());
  // Hidden directly on the node first; otherwise the checks below would pass even if SetVisible
  // did nothing.
  effect->GetRootNode()->setVisible(false);
  effect->SetVisible(false);  // the argument is not used: the scene shows
  EXPECT_TRUE(effect->GetRootNode()->isVisible());
  EXPECT_TRUE(effect->IsVisible());

  EXPECT_FALSE(effect->HasParticleSystems());
  EXPECT_FALSE(effect->HasAliveParticles());
  EXPECT_FALSE(effect->HasParticles());
  EXPECT_FALSE(effect->Prewarm());
  EXPECT_FALSE(effect->UpdateTransformations());
  EXPECT_FALSE(effect->RegisterOrphans());
  EXPECT_FALSE(effect->UnregisterOrphans());
  // With no particle system nothing can be alive, so the effect counts as finished, yet it does
  // not count as finite.
  EXPECT_TRUE(effect->IsFinished());
  EXPECT_FALSE(effect->IsFinite());
  effect->Restart(false);
  EXPECT_TRUE(g_OrphanParticleSystems.GetNodes().empty());

  // No node: the scene leaves its parent.
  effect->SetParent(orvane::scene::ISceneNodePtr());
  EXPECT_EQ(effect->GetRootNode()->getParent(), nullptr);
  EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(OrvaneEffectTest, FileThatDoesNotLoadGivesNoEffectAndIsLogged) {
  const std::string missing = (m_dir.path() / "missing.bdae").string();
  EXPECT_EQ(COrvaneEffect::Create(missing.c_str(), m_driver.get(), &m_factory), nullptr);
  EXPECT_TRUE(Logged("Error loading file: " + wxString::FromUTF8(missing)));
  // Without a factory a missing file also gives null.
  EXPECT_EQ(COrvaneEffect::Create(missing.c_str(), m_driver.get(), nullptr), nullptr);
}

TEST_F(OrvaneEffectTest, ParticleSystemsLiveAfterPrewarmAndAreListedAsOrphansOnce) {
  std::unique_ptr<COrvaneEffect> effect = Load("smoke.bdae", OrvaneEffectSmokeDocument());
  ASSERT_NE(effect, nullptr);
  ASSERT_TRUE(effect->HasParticleSystems());
  // This pointer holds its own reference, so the node outlives the effect. The empty list at the
  // end therefore comes from the effect removing its entry, not from the node's destruction.
  const orvane::scene::ISceneNodePtr node =
      effect->GetRootNode()->findNodeByType(orvane::collada::ps::CParticleSystemSceneNode::kType);
  ASSERT_TRUE(node);

  // Nothing lives yet: the node is not listed.
  effect->Restart(false);
  EXPECT_FALSE(effect->HasParticles());
  EXPECT_TRUE(effect->IsFinished());
  effect->RegisterOrphans();
  EXPECT_TRUE(g_OrphanParticleSystems.GetNodes().empty());

  // False is returned here too, although particles live afterwards: the result does not tell
  // whether prewarming produced any.
  EXPECT_FALSE(effect->Prewarm());
  EXPECT_TRUE(effect->HasAliveParticles());
  EXPECT_TRUE(effect->HasParticles());
  EXPECT_FALSE(effect->IsFinished());
  EXPECT_FALSE(effect->IsFinite());

  effect->RegisterOrphans();
  ASSERT_EQ(g_OrphanParticleSystems.GetNodes(), (std::vector<orvane::scene::ISceneNode*>{node.get()}));
  // A second registration is refused with a log line; the list is unchanged.
  effect->RegisterOrphans();
  EXPECT_EQ(g_OrphanParticleSystems.GetNodes().size(), 1u);
  EXPECT_TRUE(Logged("listed already"));

  // The effect takes its nodes out of the list before it drops its scene.
  effect.reset();
  EXPECT_TRUE(g_OrphanParticleSystems.GetNodes().empty());
}

TEST_F(OrvaneEffectTest, OrphanListIgnoresOtherNodesAndUnlistedRemovals) {
  const orvane::scene::ISceneNodePtr plain(new orvane::scene::CEmptySceneNode());
  // Neither a node of another type nor null is taken into the list.
  g_OrphanParticleSystems.Add(plain.get());
  g_OrphanParticleSystems.Add(nullptr);
  EXPECT_TRUE(g_OrphanParticleSystems.GetNodes().empty());

  std::unique_ptr<COrvaneEffect> effect = Load("smoke.bdae", OrvaneEffectSmokeDocument());
  ASSERT_NE(effect, nullptr);
  effect->UnregisterOrphans();  // not listed: nothing happens
  // The node was refused by Add above, so this removes something that was never listed.
  g_OrphanParticleSystems.Remove(plain.get());
  EXPECT_TRUE(g_OrphanParticleSystems.GetNodes().empty());
}

}  // namespace orvane_effect_test
