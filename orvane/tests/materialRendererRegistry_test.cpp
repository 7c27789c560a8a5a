// The registry of material renderers: ids from the lowest free slot, the
// name table growing past its buckets, removal and its refusals, shared
// materials, built-in ids, unique random names, and look-ups while other
// threads register.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"

namespace orvane::video::test {
namespace {

// Exercises the registry through small renderers that share one shader, checking which ids are
// handed out and who keeps a renderer alive. Most tests let go of the pointer at once, so that
// removal depends on the references held by materials and shared materials; a pointer kept by a
// test would count as a holder as well. The last test registers from several threads while others
// look up, and checks the results after joining them.
class RendererRegistry : public CRendererTest {
 public:
  // Defines the renderer and keeps only the registry's reference.
  u16 defineAndLetGo(const char* name) { return defineSimple(name)->getID(); }
};

TEST_F(RendererRegistry, MoreRenderersThanBucketsDoubleTheBucketsAndStayReachable) {
  EXPECT_EQ(32u, manager().getBucketCount());
  std::vector<u16> ids;
  for (int i = 0; i < 70; ++i) ids.push_back(defineAndLetGo(("R" + std::to_string(i)).c_str()));
  // The count doubles from 32 to 64 and again to 128, because 70 names exceed both earlier sizes.
  EXPECT_EQ(128u, manager().getBucketCount());
  // Every entry is checked after the growth, since one left in a wrong bucket would be lost by
  // name while still reachable by id. Both look-ups must give the same object.
  for (int i = 0; i < 70; ++i) {
    const std::string name = "R" + std::to_string(i);
    EXPECT_EQ(ids[i], manager().getMaterialRendererID(name.c_str())) << name;
    const CMaterialRendererPtr renderer = manager().getMaterialRenderer(name.c_str());
    ASSERT_NE(nullptr, renderer) << name;
    EXPECT_STREQ(name.c_str(), renderer->getName());
    EXPECT_EQ(renderer, manager().getMaterialRenderer(ids[i]));
  }
}

TEST_F(RendererRegistry, IdsComeFromTheLowestFreeSlot) {
  std::vector<u16> ids;
  for (int i = 0; i < 20; ++i) ids.push_back(defineAndLetGo(("R" + std::to_string(i)).c_str()));
  // No id is kept back: the built-in renderers take ordinary ids.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(i, ids[i]);

  ASSERT_TRUE(manager().removeMaterialRenderer(5));
  ASSERT_TRUE(manager().removeMaterialRenderer(3));
  // The two holes are filled from the lowest up, 3 before 5. With 0 to 19 taken again, the next
  // renderer is appended as 20.
  EXPECT_EQ(3, defineAndLetGo("again3"));
  EXPECT_EQ(5, defineAndLetGo("again5"));
  EXPECT_EQ(20, defineAndLetGo("next"));

  // Removing the highest ids shrinks the table.
  EXPECT_EQ(21u, manager().getRendererSlotCount());
  // Removed from the top down, so each removal frees the last slot and the table ends at ids 0 to
  // 17.
  for (u16 id : {20, 19, 18}) ASSERT_TRUE(manager().removeMaterialRenderer(id)) << id;
  EXPECT_EQ(18u, manager().getRendererSlotCount());
  ASSERT_TRUE(manager().removeMaterialRenderer(16));
  EXPECT_EQ(18u, manager().getRendererSlotCount()) << "a hole below the top";
  // Slot 16 is already empty, so freeing 17 drops both and the count goes from 18 to 16 in one
  // step.
  ASSERT_TRUE(manager().removeMaterialRenderer(17));
  EXPECT_EQ(16u, manager().getRendererSlotCount()) << "trailing empty slots go";
  // Slots 0 to 15 are all taken, so the new id equals the slot count.
  EXPECT_EQ(16, defineAndLetGo("after"));
}

TEST_F(RendererRegistry, RemovalFailsWhileAMaterialHoldsTheRendererUnlessForced) {
  const u16 id = defineAndLetGo("Held");
  CMaterialPtr material = manager().createMaterialInstance(driver.get(), id, 0, "m");
  ASSERT_NE(nullptr, material);
  // The material's reference is enough to refuse the removal, and the renderer stays registered
  // under its name.
  EXPECT_FALSE(manager().removeMaterialRenderer(id));
  EXPECT_NE(nullptr, manager().getMaterialRenderer("Held"));
  EXPECT_EQ(0, manager().removeUnreferencedMaterialRenderers());

  // Forcing takes the renderer out of the registry without destroying it: the material's reference
  // keeps the object alive, as its name shows below.
  EXPECT_TRUE(manager().removeMaterialRenderer(id, true));
  EXPECT_EQ(nullptr, manager().getMaterialRenderer("Held"));
  EXPECT_EQ(CMaterialRendererManager::INVALID_ID, manager().getMaterialRendererID("Held"));
  EXPECT_STREQ("Held", material->getMaterialRenderer()->getName()) << "the material keeps its renderer";
  EXPECT_EQ(nullptr, manager().updateSharedMaterial(material)) << "no longer registered";
}

TEST_F(RendererRegistry, LookUpPastTheTableIsEmptyWithoutAnyReport) {
  defineAndLetGo("Only");
  // "Only" has id 0, so 1 is the first id past the table.
  EXPECT_EQ(nullptr, manager().getMaterialRenderer(u16(1)));
  EXPECT_EQ(nullptr, manager().getMaterialRenderer(u16(500)));
  EXPECT_EQ(nullptr, manager().getMaterialRenderer(CMaterialRendererManager::INVALID_ID));
  // The cast gives the null the type of a name, so this goes to the look-up by name. Any assertion
  // raised by these calls would fail the test in TearDown.
  EXPECT_EQ(nullptr, manager().getMaterialRenderer(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(manager().removeMaterialRenderer(500));
}

TEST_F(RendererRegistry, SharedMaterialIsMadeOnceAndResetOnRequest) {
  SContext context;
  manager().beginMaterialRenderer(driver.get(), "Two", nullptr, true, context);
  SParameter* alpha = context.addParameter("alpha", ESPT_CONSTANT, ESPVT_FLOAT, 1);
  const IShaderPtr plain = shader("plain", {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
  for (const char* name : {"first", "second"}) {
    context.beginTechnique(name);
    context.addRenderPass(plain, SRenderState());
    // endTechnique() runs as an argument, so the technique is closed first and its builder is then
    // used for the binding.
    context.bindParameter(alpha, ESPT_UNKNOWN, context.endTechnique(), 0, "alpha", ESS_VERTEX);
  }
  const u16 id = manager().endMaterialRenderer(context)->getID();
  const f32 half = 0.5f;
  // Set before the shared material exists; this is the value that the reset has to bring back.
  ASSERT_TRUE(manager().getMaterialRenderer(id)->setParameter(0, &half, 0, 1));

  EXPECT_EQ(nullptr, manager().getSharedMaterial(CMaterialRendererManager::INVALID_ID));
  const CMaterialPtr shared = manager().getSharedMaterial(id);
  ASSERT_NE(nullptr, shared);
  EXPECT_EQ(shared, manager().getSharedMaterial(id));
  // Technique and value are both moved away from their defaults, so that the reset has something
  // to undo in each.
  shared->setBaseTechnique(1);
  ASSERT_TRUE(shared->setParameter(0, 0, 2.0f));
  // The reset works on the existing object, so pointers handed out earlier stay valid and see the
  // defaults again.
  EXPECT_EQ(shared, manager().getSharedMaterial(id, true));
  EXPECT_EQ(0, shared->getTechniqueByte());
  f32 value = 0;
  ASSERT_TRUE(shared->getParameter(0, 0, value));
  EXPECT_EQ(0.5f, value) << "the renderer's default";
}

TEST_F(RendererRegistry, UpdatedSharedMaterialIsACopyThenTakesLaterValues) {
  const u16 id = defineRenderer(driver.get(), "R", nullptr, {{"a", 1, 100}, {"b", 1, 101}},
                                {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT, 1}})
                     ->getID();
  const CMaterialPtr material = manager().createMaterialInstance(driver.get(), id, 1, "m");
  ASSERT_TRUE(material->setParameter(0, 0, 3.0f));
  // No shared material exists yet, so this makes one, as a separate object that takes over the
  // technique and the values.
  const CMaterialPtr shared = manager().updateSharedMaterial(material);
  ASSERT_NE(nullptr, shared);
  EXPECT_NE(material, shared);
  EXPECT_EQ(shared, manager().getSharedMaterial(id));
  f32 value = 0;
  ASSERT_TRUE(shared->getParameter(0, 0, value));
  EXPECT_EQ(3.0f, value);
  EXPECT_EQ(1, shared->getTechniqueByte());

  material->setBaseTechnique(0);
  ASSERT_TRUE(material->setParameter(0, 0, 4.0f));
  // This time the shared material exists and is written in place: the pointer stays the same while
  // the value goes from 3 to 4 and the technique from 1 to 0.
  EXPECT_EQ(shared, manager().updateSharedMaterial(material));
  ASSERT_TRUE(shared->getParameter(0, 0, value));
  EXPECT_EQ(4.0f, value);
  EXPECT_EQ(0, shared->getTechniqueByte());
}

TEST_F(RendererRegistry, ReleasingSharedMaterialsLetsUnusedRenderersGo) {
  const u16 used = defineAndLetGo("Used");
  const u16 idle = defineAndLetGo("Idle");
  const CMaterialPtr material = manager().createMaterialInstance(driver.get(), used, 0, "m");
  manager().getSharedMaterial(used);
  manager().getSharedMaterial(idle);
  // The return value is the number of renderers removed.
  EXPECT_EQ(0, manager().removeUnreferencedMaterialRenderers()) << "shared materials hold both";

  manager().releaseSharedMaterial(idle);
  manager().releaseSharedMaterial(used);
  // "Idle" has no holder left, whereas "Used" is still held by the material, so one renderer goes.
  EXPECT_EQ(1, manager().removeUnreferencedMaterialRenderers());
  EXPECT_EQ(nullptr, manager().getMaterialRenderer("Idle"));
  // The material holds "Used": its shared material is only dropped when no
  // one but the entry holds it.
  const CMaterialPtr shared = manager().getSharedMaterial(used);
  manager().releaseUnreferencedSharedMaterials();
  // The local pointer is a second holder next to the registry's entry, so the entry is kept and
  // the same object comes back.
  EXPECT_EQ(shared, manager().getSharedMaterial(used)) << "still held by the test";
}

TEST_F(RendererRegistry, BuiltinIdIsClearedWhenItsRendererGoes) {
  for (u8 index = 0; index < CMaterialRendererManager::BUILTIN_RENDERER_COUNT; ++index)
    EXPECT_EQ(CMaterialRendererManager::INVALID_ID, manager().getBuiltinMaterialRendererID(index));
  const u16 id = defineAndLetGo("Unlit Textured");
  // The index 5 names a built-in entry and is independent of the renderer's id.
  ASSERT_TRUE(manager().setBuiltinMaterialRendererID(5, id));
  EXPECT_EQ(id, manager().getBuiltinMaterialRendererID(5));
  ASSERT_TRUE(manager().removeMaterialRenderer(id));
  // Ids are reused from the lowest free slot, so an entry left in place could later lead to an
  // unrelated renderer.
  EXPECT_EQ(CMaterialRendererManager::INVALID_ID, manager().getBuiltinMaterialRendererID(5));
}

TEST_F(RendererRegistry, UniqueNamesAreThePrefixAndTenRandomCharacters) {
  const core::stringc name = manager().createUniqueMaterialRendererName("Batch");
  // Five letters of the prefix, one underscore and ten random characters make 16.
  ASSERT_EQ(16u, name.size());
  EXPECT_EQ(0, std::strncmp(name.c_str(), "Batch_", 6));
  for (size_t i = 6; i < name.size(); ++i)
    EXPECT_NE(nullptr, std::strchr("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", name[i]));
  // Making a name registers nothing; it is merely not in use yet.
  EXPECT_EQ(CMaterialRendererManager::INVALID_ID, manager().getMaterialRendererID(name.c_str()));
  EXPECT_NE(name, manager().createUniqueMaterialRendererName("Batch"));
}

TEST_F(RendererRegistry, LookUpsAreSafeWhileOtherThreadsRegister) {
  constexpr int WRITERS = 2;
  constexpr int PER_WRITER = 60;
  // Made before the threads start, so the writers share one finished shader and do not add to the
  // shader manager.
  const IShaderPtr plain = shader("plain", {{"alpha", ESPT_CONSTANT, ESPVT_FLOAT}});
  // Counts the writers still running; the readers loop until it reaches 0.
  std::atomic<int> writing{WRITERS};
  std::atomic<bool> mismatch{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < WRITERS; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < PER_WRITER; ++i) {
        const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
        // Each definition has its own context, so the writers share the manager but no half-built
        // renderer.
        SContext context;
        manager().beginMaterialRenderer(driver.get(), name.c_str(), nullptr, true, context);
        context.beginTechnique("main");
        context.addRenderPass(plain, SRenderState());
        context.endTechnique(true);
        manager().endMaterialRenderer(context);
      }
      writing.fetch_sub(1);
    });
  }
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&, r] {
      int i = 0;
      while (writing.load() > 0) {
        // Reader r follows the names of writer r, which needs as many readers as writers at most.
        // The modulo wraps after 59, so early names are looked up again while the table grows.
        const std::string name = "W" + std::to_string(r) + "_" + std::to_string(i++ % PER_WRITER);
        const u16 id = manager().getMaterialRendererID(name.c_str());
        // The name may not be registered yet, which is expected and not a mismatch.
        if (id == CMaterialRendererManager::INVALID_ID) continue;
        const CMaterialRendererPtr renderer = manager().getMaterialRenderer(id);
        // Nothing is removed during the test, so an id once found must lead to a renderer of that
        // very name.
        if (!renderer || name != renderer->getName()) mismatch = true;
      }
    });
  }
  // The threads use this function's locals by reference, so they must end before the results are
  // read and the locals go.
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(mismatch);
  // All 120 renderers must be reachable, which shows that no registration was lost between the two
  // writers.
  for (int w = 0; w < WRITERS; ++w)
    for (int i = 0; i < PER_WRITER; ++i)
      EXPECT_NE(nullptr, manager().getMaterialRenderer(("W" + std::to_string(w) + "_" + std::to_string(i)).c_str()));
}

}  // namespace
}  // namespace orvane::video::test
