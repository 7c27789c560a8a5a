// Material vertex attribute maps: one shared attribute map per pass of the
// renderer, made empty or from a stream set, cloned shallow or deep, and
// entries replaced by technique and pass.
#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video::test {
namespace {

class MaterialVertexAttributeMap : public CRendererTest {
 protected:
  // Three techniques of two passes each.
  CMaterialRendererPtr sixPasses() {
    // Entries are numbered through all passes in technique order: a has 0 and 1, b has 2 and 3, c
    // has 4 and 5. With two passes each, an entry is 2 x technique + pass.
    return defineRenderer(driver.get(), "six", nullptr, {{"a", 2, 10}, {"b", 2, 20}, {"c", 2, 30}}, {});
  }
};

TEST_F(MaterialVertexAttributeMap, HasOneEntryPerPassOfTheRenderer) {
  const CMaterialRendererPtr renderer = sixPasses();
  ASSERT_TRUE(renderer);
  // Made without streams, the map has its full number of entries but each is null, so callers must
  // test an entry before using it.
  const CMaterialVertexAttributeMapPtr empty = CMaterialVertexAttributeMap::create(renderer);
  EXPECT_EQ(empty->getEntryCount(), 6u);
  EXPECT_EQ(empty->getMaterialRenderer(), renderer);
  for (u32 i = 0; i < 6; ++i) EXPECT_FALSE(empty->getAttributeMap(i)) << i;

  // The position is not in the mask and still gets stream 0. The requested attributes follow it,
  // texture coordinates at 1 and colour at 2, and one that is absent reads as NO_STREAM.
  CVertexStreamsPtr streams = CVertexStreams::createFromMask((1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0));
  const CMaterialVertexAttributeMapPtr made = CMaterialVertexAttributeMap::create(renderer, *streams);
  ASSERT_EQ(made->getEntryCount(), 6u);
  for (u32 i = 0; i < 6; ++i) {
    ASSERT_TRUE(made->getAttributeMap(i)) << i;
    EXPECT_EQ(made->getAttributeMap(i)->getStreamIndex(EVA_POSITION), 0);
    EXPECT_EQ(made->getAttributeMap(i)->getStreamIndex(EVA_TEXCOORD0), 1);
    EXPECT_EQ(made->getAttributeMap(i)->getStreamIndex(EVA_COLOR0), 2);
    EXPECT_EQ(made->getAttributeMap(i)->getStreamIndex(EVA_NORMAL), CVertexAttributeMap::NO_STREAM);
  }
  EXPECT_NE(made->getAttributeMap(0), made->getAttributeMap(1)) << "every pass has its own map";
}

TEST_F(MaterialVertexAttributeMap, AShallowCloneSharesEntriesUntilOneIsReplaced) {
  const CMaterialRendererPtr renderer = sixPasses();
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << EVA_NORMAL);
  const CMaterialVertexAttributeMapPtr original = CMaterialVertexAttributeMap::create(renderer, *streams);
  // Only the deep clone gets attribute maps of its own. The shallow one has its own list of
  // entries but points to the same maps as the original.
  const CMaterialVertexAttributeMapPtr shallow = original->clone(false);
  const CMaterialVertexAttributeMapPtr deep = original->clone(true);
  for (u32 i = 0; i < 6; ++i) {
    EXPECT_EQ(shallow->getAttributeMap(i), original->getAttributeMap(i)) << i;
    EXPECT_NE(deep->getAttributeMap(i), original->getAttributeMap(i)) << i;
    EXPECT_EQ(deep->getAttributeMap(i)->getStreamIndex(EVA_NORMAL), 1) << i;
  }

  // Technique 1, pass 1 is the renderer's fourth pass.
  const CVertexAttributeMapPtr before = original->getAttributeMap(3);
  const CVertexAttributeMapPtr replacement = new CVertexAttributeMap();
  // Technique 1, pass 1 is entry 2 x 1 + 1 = 3. The replacement goes into the clone's list only,
  // so the original still returns the map it had.
  ASSERT_TRUE(shallow->setAttributeMap(1, 1, replacement));
  EXPECT_EQ(shallow->getAttributeMap(3), replacement);
  EXPECT_EQ(original->getAttributeMap(3), before);
  EXPECT_EQ(original->getStreamIndex(3, EVA_NORMAL), 1);
  EXPECT_FALSE(shallow->setAttributeMap(3, 0, replacement)) << "no technique 3";
  // Numbered straight through, technique 0 and pass 2 would land on entry 2, the first pass of b.
  // The pass must be checked against its own technique.
  EXPECT_FALSE(shallow->setAttributeMap(0, 2, replacement)) << "no pass 2";

  // Changing one stream index of a shared entry leaves the other map alone.
  ASSERT_TRUE(shallow->setStreamIndex(0, EVA_NORMAL, 7));
  // Entry 0 was still shared at this point, so the change had to be made on a copy that belongs to
  // the clone; otherwise the original would read 7 as well.
  EXPECT_EQ(shallow->getStreamIndex(0, EVA_NORMAL), 7);
  EXPECT_EQ(original->getStreamIndex(0, EVA_NORMAL), 1);
}

TEST_F(MaterialVertexAttributeMap, MapsAreAlikeWhenEveryPassGetsTheSameStreams) {
  const CMaterialRendererPtr renderer = sixPasses();
  const CMaterialRendererPtr other = defineRenderer(driver.get(), "other", nullptr, {{"a", 2, 40}, {"b", 2, 50}, {"c", 2, 60}}, {});
  const CVertexStreamsPtr uv = CVertexStreams::createFromMask(1u << EVA_TEXCOORD0);
  const CVertexStreamsPtr uvAgain = CVertexStreams::createFromMask(1u << EVA_TEXCOORD0);
  const CVertexStreamsPtr colour = CVertexStreams::createFromMask(1u << EVA_COLOR0);
  const CMaterialVertexAttributeMapPtr base = CMaterialVertexAttributeMap::create(renderer, *uv);
  const CMaterialVertexAttributeMapPtr changed = base->clone(true);
  // Entry 5 is the last one, so a comparison that stops early would miss the difference.
  ASSERT_TRUE(changed->setStreamIndex(5, EVA_TEXCOORD0, 2));
  const CMaterialVertexAttributeMapPtr oneNull = base->clone(false);
  ASSERT_TRUE(oneNull->setAttributeMap(4u, CVertexAttributeMapPtr()));
  const CMaterialVertexAttributeMapPtr emptyEntry = base->clone(false);
  ASSERT_TRUE(emptyEntry->setAttributeMap(4u, new CVertexAttributeMap()));
  // A deep clone has to get past the null entry at 4, as there is no map to copy there.
  const CMaterialVertexAttributeMapPtr oneNullToo = oneNull->clone(true);
  ASSERT_TRUE(oneNullToo->setAttributeMap(4u, CVertexAttributeMapPtr()));
  struct Case {
    const char* name;
    CMaterialVertexAttributeMapPtr other;
    bool alike;
  };
  // Likeness depends on the renderer and the stream indexes, not on identity: separate stream sets
  // of one layout match, while another renderer with the same technique layout does not.
  const Case cases[] = {
      {"itself", base, true},
      {"made from the same streams", CMaterialVertexAttributeMap::create(renderer, *uv), true},
      {"made from other streams of the same layout", CMaterialVertexAttributeMap::create(renderer, *uvAgain), true},
      {"a shallow clone", base->clone(false), true},
      {"a deep clone", base->clone(true), true},
      {"one stream index changed in the last pass", changed, false},
      {"streams of another layout", CMaterialVertexAttributeMap::create(renderer, *colour), false},
      {"another renderer, the same streams", CMaterialVertexAttributeMap::create(other, *uv), false},
      {"one entry null", oneNull, false},
      {"one entry without streams", emptyEntry, false},
      {"all entries null", CMaterialVertexAttributeMap::create(renderer), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.alike, base->hasSameStreams(*c.other));
    // Each pair is also compared the other way round, since a null entry may be on either side.
    EXPECT_EQ(c.alike, c.other->hasSameStreams(*base));
  }
  EXPECT_TRUE(oneNull->hasSameStreams(*oneNullToo)) << "null entries at the same pass";
  EXPECT_FALSE(oneNull->hasSameStreams(*emptyEntry)) << "a null entry is not an entry without streams";
  EXPECT_TRUE(CMaterialVertexAttributeMap::create(renderer)->hasSameStreams(*CMaterialVertexAttributeMap::create(renderer)));
}

TEST_F(MaterialVertexAttributeMap, EntriesAndTheRendererLiveAsLongAsTheMap) {
  CMaterialRendererPtr renderer = sixPasses();
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(0);
  CMaterialVertexAttributeMapPtr map = CMaterialVertexAttributeMap::create(renderer, *streams);
  const CVertexAttributeMapPtr entry = map->getAttributeMap(0);
  const s32 rendererCount = renderer->getReferenceCount();
  // One reference belongs to entry and one to the map. After the map goes only the first is left,
  // and the renderer loses the one the map held.
  EXPECT_EQ(entry->getReferenceCount(), 2);
  map = nullptr;
  EXPECT_EQ(entry->getReferenceCount(), 1);
  EXPECT_EQ(renderer->getReferenceCount(), rendererCount - 1);
}

}  // namespace
}  // namespace orvane::video::test
