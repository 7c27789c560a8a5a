// The draw compiler's texture atlas pass: texture arrays from draw requests
// and their consolidation, packing into atlases, atlas layers and the
// rebinding of materials to regions of them.
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "atlasTestSupport.h"
#include "logCapture.h"
#include "orvane/scene/CDefaultAtlasRules.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CTextureAtlasCompilePass.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CSubTexture.h"
#include "orvane/video/IBuffer.h"
#include "video/texturePixelFormat.h"

namespace orvane::scene {
namespace {

using video::CMaterialPtr;
using video::ITexturePtr;
namespace pf = video::pixel_format;

// Rules that answer what the test scripted per material: each slot names a
// texture parameter, its coordinates and its verdict.
class CScriptedRules : public IAtlasRules {
 public:
  // One scripted answer. The defaults suit tests that care only about the parameter and its
  // verdict.
  struct SSlot {
    u16 Parameter;
    bool Atlassable;
    s32 TexCoord = 1;
    u8 Pass = 0;
  };
  // Appends one info per scripted slot, in slot order, and ignores the attribute map and streams.
  // A material without a script gets an empty entry through operator[] and adds nothing.
  void collectAtlasInfos(const CMaterialPtr& material, video::CMaterialVertexAttributeMap*,
                         const video::CVertexStreamsPtr&, std::vector<SAtlasInfo>& out) override {
    // Counts calls, not infos, so a test can tell how often the pass skipped asking.
    ++Asked;
    for (const SSlot& slot : Slots[material.get()]) {
      SAtlasInfo info;
      info.Material = material;
      info.TextureParameter = slot.Parameter;
      info.TexCoordAttribute = slot.TexCoord;
      info.Atlassable = slot.Atlassable;
      info.Technique = 0;
      info.Pass = slot.Pass;
      out.push_back(info);
    }
  }
  // Keyed by address without owning the material; the fixture's material list keeps the keys from
  // being reused within a test.
  std::map<const video::CMaterial*, std::vector<SSlot>> Slots;
  int Asked = 0;
};

// By name rather than identity, so two objects with one name match; a null on either side never
// matches.
bool sameName(ITexturePtr a, ITexturePtr b) { return a && b && a->getName() == b->getName(); }

// Gives each test a null driver, a pass with scripted rules and caches of textures and materials.
// Tests either run single steps of the pass on arrays they can inspect, or call compile and look
// at what the materials hold afterwards.
class AtlasPass : public ::testing::Test {
 protected:
  AtlasPass()
      : driver(new video::CNullDriver(nullptr)), sceneManager(new CSceneManager(nullptr, driver.get())),
        pass(driver.get(), &rules, 512, 512) {
    // Three sampler parameters with indices 0 to 2, so material() takes at most three names, and
    // the position of a name is its parameter index.
    renderer = atlas_test::defineAtlasRenderer(driver.get(), "Atlassed",
                                               {{{"t0", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D, 0},
                                                 {"t1", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D, 1},
                                                 {"t2", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D, 2}}},
                                               700);
    pass.TextureMatcher = sameName;
  }
  // Fails a test during which an engine assertion was captured, even if its own expectations held.
  void TearDown() override { EXPECT_TRUE(asserts.empty()) << (asserts.empty() ? "" : asserts.reports()[0]); }

  // Returns the cached texture when the name is known, ignoring the size and format passed then. A
  // test that needs another size must therefore create the texture before it names it in
  // material().
  ITexturePtr texture(const std::string& name, u32 width = 64, u32 height = 64, u32 format = pf::EPF_R8G8B8A8) {
    auto found = textures.find(name);
    if (found != textures.end()) return found->second;
    return textures[name] = atlas_test::makeTexture(driver.get(), name.c_str(), width, height, format);
  }
  // A material whose parameters t0, t1 ... hold the named textures ("" for
  // none), each slot atlassable as flagged.
  CMaterialPtr material(const std::vector<std::string>& names, const std::vector<bool>& atlassable) {
    const CMaterialPtr m = video::CMaterial::allocate(renderer, "m");
    // The slots start empty: a material a test let go of may have left
    // its slots under the address this one now has.
    std::vector<CScriptedRules::SSlot>& slots = rules.Slots[m.get()];
    slots.clear();
    for (size_t i = 0; i < names.size(); ++i) {
      // An empty name leaves the parameter unset, but the slot is still scripted, so the pass
      // meets a slot without a texture.
      if (!names[i].empty()) m->setParameter(u16(i), 0, texture(names[i]));
      // The two lists run in parallel: atlassable needs an entry for each name.
      slots.push_back({u16(i), atlassable[i]});
    }
    // Keeps the material alive and in creation order; tests index this list to find the material
    // of their nth call.
    materials.push_back(m);
    return m;
  }
  // Each array as its textures' names sorted ("!" after one that may not be
  // atlassed) and its user count; the arrays sorted.
  static std::vector<std::string> describe(const std::vector<STextureArray>& arrays) {
    // For example {A, B} with B not atlassable and two users reads "A,B!/2".
    std::vector<std::string> out;
    for (const STextureArray& array : arrays) {
      std::vector<std::string> names;
      for (const SArrayTexture& t : array.Textures)
        names.push_back((t.Texture ? t.Texture->getName() : std::string("null")) + (t.Atlassable ? "" : "!"));
      // Sorted, so the expectations do not depend on the order of textures or arrays; contents()
      // below is the form that does.
      std::sort(names.begin(), names.end());
      std::string text;
      for (const std::string& n : names) text += (text.empty() ? "" : ",") + n;
      out.push_back(text + "/" + std::to_string(array.Users.size()));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The captures come first so that they are in place before the driver is built. The rules
  // precede the pass, which is handed their address.
  orvane::test::AssertCapture asserts;
  orvane::test::LogCapture log;
  video::CNullDriverPtr driver;
  CSceneManagerPtr sceneManager;
  CScriptedRules rules;
  CTextureAtlasCompilePass pass;
  video::CMaterialRendererPtr renderer;
  std::map<std::string, ITexturePtr> textures;
  std::vector<CMaterialPtr> materials;
};

using Arrays = std::vector<std::string>;

// Runs the consolidation steps in sequence on one list of arrays and describes it after each, so a
// failure points at the step that went wrong.
TEST_F(AtlasPass, ArraysAfterEachConsolidationStep) {
  struct SDraw {
    std::vector<std::string> Textures;
    std::vector<bool> Atlassable;
    // Index of an earlier draw whose material is reused; the two lists are then ignored. -1 makes
    // a new material.
    int SameMaterialAs = -1;
  };
  struct Case {
    const char* name;
    std::vector<SDraw> draws;
    // The arrays expected after collecting, after merging identical ones, after dropping conflicts
    // and after merging subsets.
    Arrays collected, merged, kept, final;
  };
  // Users are counted per slot and draw, so [A, B] in one draw has two. With B refused in one of
  // two materials, collecting already marks it in both arrays ("A,B!/2" twice), merging adds the
  // users to 4, and the drop step removes the result. [C, A] lies within [A, B, C], so its 2 users
  // join the 3 there; [A, B] and [A, D] share A but neither contains the other, so both stay.
  const Case cases[] = {
      {"a texture not atlassable in one material is atlassed nowhere, names compared without case",
       {{{"Wall.TGA"}, {true}}, {{"wall.tga"}, {false}}},
       {"Wall.TGA!/1", "wall.tga!/1"},
       {"Wall.TGA!/1", "wall.tga!/1"},
       {},
       {}},
      {"two requests with one material merge with both users",
       {{{"A"}, {true}}, {{}, {}, 0}},
       {"A/1", "A/1"},
       {"A/2"},
       {"A/2"},
       {"A/2"}},
      {"[A, B] with (true, true) and (true, false) are both removed",
       {{{"A", "B"}, {true, true}}, {{"A", "B"}, {true, false}}},
       {"A,B!/2", "A,B!/2"},
       {"A,B!/4"},
       {},
       {}},
      {"[A, B, C] then [C, A]: the second merges into the first",
       {{{"A", "B", "C"}, {true, true, true}}, {{"C", "A"}, {true, true}}},
       {"A,B,C/3", "A,C/2"},
       {"A,B,C/3", "A,C/2"},
       {"A,B,C/3", "A,C/2"},
       {"A,B,C/5"}},
      {"[A, B] and [A, D] are both kept",
       {{{"A", "B"}, {true, true}}, {{"A", "D"}, {true, true}}},
       {"A,B/2", "A,D/2"},
       {"A,B/2", "A,D/2"},
       {"A,B/2", "A,D/2"},
       {"A,B/2", "A,D/2"}},
      {"a slot without a texture", {{{""}, {false}}}, {"null!/1"}, {"null!/1"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SDrawInfo> draws;
    // Draws are built in order, so SameMaterialAs can only point backwards.
    for (const SDraw& d : c.draws)
      draws.push_back(atlas_test::makeDraw(d.SameMaterialAs >= 0 ? draws[d.SameMaterialAs].Material
                                                                 : material(d.Textures, d.Atlassable)));
    std::vector<STextureArray> arrays;
    pass.collectTextureArrays(draws, arrays);
    EXPECT_EQ(c.collected, describe(arrays));
    // Joins arrays only when their textures are the same; [A, B, C] and [C, A] pass through
    // unchanged.
    pass.mergeIdenticalArrays(arrays);
    EXPECT_EQ(c.merged, describe(arrays));
    // An array goes as a whole if even one of its textures may not be atlassed.
    pass.dropConflictingArrays(arrays);
    EXPECT_EQ(c.kept, describe(arrays));
    // Comes last, so only arrays that survived the drop can absorb others.
    pass.mergeSubsetArrays(arrays);
    EXPECT_EQ(c.final, describe(arrays));
  }
}

// Each array's textures in order with their flags, and its users once each.
struct SArrayContents {
  // Plain pointers, used only for comparing while the arrays are alive. Users is a set, so the
  // same user recorded twice counts as one.
  std::vector<std::pair<const video::ITexture*, bool>> Textures;
  std::set<std::tuple<const video::CMaterial*, u8, u8>> Users;
  bool operator==(const SArrayContents& o) const { return Textures == o.Textures && Users == o.Users; }
};

// Keeps the order of arrays and textures as found, so comparing two results also compares their
// order.
std::vector<SArrayContents> contents(const std::vector<STextureArray>& arrays) {
  std::vector<SArrayContents> out;
  for (const STextureArray& array : arrays) {
    SArrayContents c;
    for (const SArrayTexture& t : array.Textures) c.Textures.emplace_back(t.Texture.get(), t.Atlassable);
    for (const SArrayUser& u : array.Users) c.Users.emplace(u.Material.get(), u.Technique, u.Pass);
    out.push_back(c);
  }
  return out;
}

// Compares the one-step collection with the two separate steps as reference. The arrays must agree
// in content and order; only repeated users may differ, because the one-step form asks the rules
// once for draws that are alike.
TEST_F(AtlasPass, MergedCollectionIsCollectingThenMergingWithUsersOfAlikeDrawsOnce) {
  using video::CMaterialVertexAttributeMap;
  // Entries 1 and 2 have the same layout but are separate objects, which shows that draws on
  // different streams are not treated as alike.
  const video::CVertexStreamsPtr streams[] = {
      nullptr, video::CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0)),
      video::CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0))};
  // OWN_MAP creates a new map with the default contents for each draw; MOVED_STREAM then changes
  // one entry. This separates comparing maps by content from comparing them by address.
  enum EMap { NO_MAP, OWN_MAP, MOVED_STREAM };
  struct SDraw {
    std::vector<std::string> Textures;
    std::vector<bool> Atlassable;
    int SameMaterialAs = -1;
    int Streams = 0;
    EMap Map = NO_MAP;
  };
  struct Case {
    const char* name;
    std::vector<SDraw> draws;
    Arrays reference, merged;
    // How many calls to the rules the one-step collection may make.
    int asked;
  };
  // In the row with a moved stream, draws 0 and 2 have equal maps and draw 1 differs: two calls
  // and "A/2", where the reference counts all three as "A/3". With [A, B] drawn twice, each draw
  // brings two users, so the reference has 4 and the single call leaves 2. A repeat need not
  // follow directly: the second row has another material in between.
  const Case cases[] = {
      {"two draws of one material", {{{"A"}, {true}}, {{}, {}, 0}}, {"A/2"}, {"A/1"}, 1},
      {"a material drawn again after another",
       {{{"A"}, {true}}, {{"B"}, {true}}, {{}, {}, 0}},
       {"A/2", "B/1"},
       {"A/1", "B/1"},
       2},
      {"two materials with one texture", {{{"A"}, {true}}, {{"A"}, {true}}}, {"A/2"}, {"A/2"}, 2},
      {"one material on two vertex streams", {{{"A"}, {true}, -1, 1}, {{}, {}, 0, 2}}, {"A/2"}, {"A/2"}, 2},
      {"a map of its own for each draw, alike",
       {{{"A"}, {true}, -1, 1, OWN_MAP}, {{}, {}, 0, 1, OWN_MAP}, {{}, {}, 0, 1, OWN_MAP}},
       {"A/3"},
       {"A/1"},
       1},
      {"maps that feed a coordinate from another stream",
       {{{"A"}, {true}, -1, 1, OWN_MAP}, {{}, {}, 0, 1, MOVED_STREAM}, {{}, {}, 0, 1, OWN_MAP}},
       {"A/3"},
       {"A/2"},
       2},
      {"a draw with a map and one without", {{{"A"}, {true}, -1, 1, OWN_MAP}, {{}, {}, 0, 1}}, {"A/2"}, {"A/2"}, 2},
      {"a texture that may not be atlassed, drawn twice",
       {{{"A", "B"}, {true, false}}, {{}, {}, 0}},
       {"A,B!/4"},
       {"A,B!/2"},
       1},
      {"no draws", {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SDrawInfo> draws;
    for (const SDraw& d : c.draws) {
      SDrawInfo draw = atlas_test::makeDraw(d.SameMaterialAs >= 0 ? draws[d.SameMaterialAs].Material
                                                                  : material(d.Textures, d.Atlassable),
                                            streams[d.Streams]);
      // A map is created from the draw's streams, so a row with a map has to choose stream set 1
      // or 2, not the null one.
      if (d.Map != NO_MAP) {
        draw.MaterialVertexAttributeMap =
            CMaterialVertexAttributeMap::create(draw.Material->getMaterialRenderer(), *streams[d.Streams]);
        if (d.Map == MOVED_STREAM) {
          // Feeds the coordinate from stream 0 instead of the stream the map was created with.
          ASSERT_TRUE(draw.MaterialVertexAttributeMap->setStreamIndex(0, video::EVA_TEXCOORD0, 0));
        }
      }
      draws.push_back(draw);
    }
    std::vector<STextureArray> reference;
    pass.collectTextureArrays(draws, reference);
    pass.mergeIdenticalArrays(reference);
    EXPECT_EQ(c.reference, describe(reference));

    // Reset because collecting the reference has called the same rules.
    rules.Asked = 0;
    std::vector<STextureArray> merged;
    pass.collectMergedTextureArrays(draws, merged);
    EXPECT_EQ(c.merged, describe(merged));
    EXPECT_EQ(c.asked, rules.Asked) << "the rules are asked once per draw they can tell apart";
    // The counts above may differ between the two forms; this comparison folds repeated users and
    // so must hold for every row.
    EXPECT_TRUE(contents(reference) == contents(merged)) << "the same arrays in the same order, the same users";
  }
}

// Uses the default rules on real coordinates. All draws of a row share one material, so a single
// mesh that leaves the 0 to 1 range must keep that material out of the atlas, wherever it stands
// in the list.
TEST_F(AtlasPass, AMaterialIsAtlassedOnlyWhereEveryMeshKeepsItsCoordinatesInside) {
  // Its sampler parameter names the coordinate set it reads, which ties the texture to the stream
  // whose range matters.
  const video::CMaterialRendererPtr meshRenderer = atlas_test::defineAtlasRenderer(
      driver.get(), "MeshCoordinates",
      {{{"t0", video::ESPT_TEXTURE, video::ESPVT_SAMPLER_2D, 0, video::EVA_TEXCOORD0}}}, 720);
  ASSERT_NE(nullptr, meshRenderer);
  // Each mesh keeps its coordinates in a buffer of its own.
  std::vector<std::vector<f32>> data;
  // The buffer descriptions point into these vectors, so they live as long as the test. Five
  // meshes are made in all, so the outer vector never has to grow.
  data.reserve(8);
  const auto mesh = [&](std::vector<f32> uv) {
    data.push_back(std::move(uv));
    video::SBufferDescription description;
    // In bytes: three vertices with two floats each are 24.
    description.Size = static_cast<u32>(data.back().size() * sizeof(f32));
    description.ClientData = data.back().data();
    video::IBufferPtr buffer;
    driver->createBuffer(buffer, description);
    const video::CVertexStreamsPtr s =
        video::CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0));
    s->setStream(s->getStreamIndex(video::EVA_TEXCOORD0), video::SVertexStream{buffer, 0, video::EVAVT_FLOAT, 2, 0, 8});
    s->setVertexCount(static_cast<u32>(data.back().size() / 2));
    return s;
  };
  // Coordinates of exactly 0 and exactly 1 count as inside.
  const video::CVertexStreamsPtr inside = mesh({0, 0, 1, 1, 0.5f, 0}), insideToo = mesh({0.25f, 0.25f, 0.75f, 1});
  // Reaches 3, which repeats the texture three times and would run into its neighbours within an
  // atlas.
  const video::CVertexStreamsPtr tiled = mesh({0, 0, 3, 3, 0, 3});
  // One mesh for two draws: its first coordinate set stays inside, its
  // second tiles, and a map can feed either to the sampler.
  const video::CVertexStreamsPtr twoSets = video::CVertexStreams::createFromMask(
      (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << (video::EVA_TEXCOORD0 + 1)));
  {
    // These two only lend their coordinate streams; the streams hold the buffers, so the meshes
    // themselves can go at the end of the block.
    const video::CVertexStreamsPtr inner = mesh({0, 0, 1, 1, 0.5f, 0}), tiling = mesh({0, 0, 3, 3, 0, 3});
    twoSets->setStream(twoSets->getStreamIndex(video::EVA_TEXCOORD0),
                       inner->getStream(inner->getStreamIndex(video::EVA_TEXCOORD0)));
    twoSets->setStream(twoSets->getStreamIndex(video::EVA_TEXCOORD0 + 1),
                       tiling->getStream(tiling->getStreamIndex(video::EVA_TEXCOORD0)));
    twoSets->setVertexCount(3);
  }
  struct Case {
    const char* name;
    std::vector<video::CVertexStreamsPtr> meshes;
    bool mapPerDraw;
    size_t kept;
    // Makes the last draw's map feed the sampler from the second coordinate set of twoSets. It
    // needs a map per draw and twoSets as the last mesh.
    bool lastReadsPosition = false;
  };
  // The last two rows draw the same mesh twice and differ in one map entry, so the verdict has to
  // follow the map and not the mesh alone.
  const Case cases[] = {
      {"two meshes inside the unit square", {inside, insideToo, inside}, false, 1},
      {"the second mesh tiles the texture", {inside, tiled, inside}, false, 0},
      {"the same with a map per draw", {inside, tiled, inside}, true, 0},
      {"the tiling mesh first", {tiled, inside}, true, 0},
      {"one mesh, both draws reading coordinates inside", {twoSets, twoSets}, true, 1},
      {"one mesh, the second draw's map feeding the tiling stream", {twoSets, twoSets}, true, 0, true},
  };
  CDefaultAtlasRules meshRules(true);
  CTextureAtlasCompilePass meshPass(driver.get(), &meshRules, 512, 512);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CMaterialPtr m = video::CMaterial::allocate(meshRenderer, "m");
    m->setParameter(0, 0, texture("ground"));
    std::vector<SDrawInfo> draws;
    for (const video::CVertexStreamsPtr& s : c.meshes) {
      draws.push_back(atlas_test::makeDraw(m, s));
      // A separate map for every draw, so changing the last one leaves the others as they are.
      if (c.mapPerDraw) draws.back().MaterialVertexAttributeMap = video::CMaterialVertexAttributeMap::create(meshRenderer, *s);
    }
    if (c.lastReadsPosition) {
      ASSERT_TRUE(draws.back().MaterialVertexAttributeMap->setStreamIndex(
          0, video::EVA_TEXCOORD0, twoSets->getStreamIndex(video::EVA_TEXCOORD0 + 1)));
    }
    std::vector<STextureArray> arrays;
    meshPass.collectMergedTextureArrays(draws, arrays);
    // Collecting only marks the texture; this step removes the marked array, which makes the count
    // 0 or 1.
    meshPass.dropConflictingArrays(arrays);
    EXPECT_EQ(c.kept, arrays.size());
  }
}

// Built by hand, since collecting would have marked B in both arrays already. The first array has
// no refused texture of its own and must still go, because the second has the same textures and
// refuses one. The arrays have no users, hence "C/0".
TEST_F(AtlasPass, ArraysWithTheSameTexturesAndOtherFlagsAreDropped) {
  const ITexturePtr a = texture("A"), b = texture("B"), c = texture("C");
  std::vector<STextureArray> arrays(3);
  arrays[0].Textures = {{a, true}, {b, true}};
  arrays[1].Textures = {{a, true}, {b, false}};
  arrays[2].Textures = {{c, true}};
  pass.dropConflictingArrays(arrays);
  EXPECT_EQ((Arrays{"C/0"}), describe(arrays));
}

TEST_F(AtlasPass, LayoutsOfEqualRatiosShareASlot) {
  // Created first with their sizes, as material() would otherwise make them 64 x 64.
  texture("diffuse256", 256, 256);
  texture("normal128", 128, 128);
  texture("diffuse512", 512, 512);
  texture("normal256", 256, 256);
  // 256 to 128 and 512 to 256 are both 2 to 1, so the pairs can share one layout although their
  // sizes differ. The third draw's single texture is part of the first pair.
  std::vector<SDrawInfo> draws{atlas_test::makeDraw(material({"diffuse256", "normal128"}, {true, true})),
                               atlas_test::makeDraw(material({"diffuse512", "normal256"}, {true, true})),
                               atlas_test::makeDraw(material({"normal128"}, {true}))};
  std::vector<STextureArray> arrays;
  pass.collectTextureArrays(draws, arrays);
  pass.mergeIdenticalArrays(arrays);
  pass.dropConflictingArrays(arrays);
  pass.mergeSubsetArrays(arrays);
  // Works on the consolidated arrays: before the subset step the single texture would still be an
  // array with a layout of its own.
  pass.assignLayoutSlots(arrays);
  ASSERT_EQ(2u, arrays.size()) << "the lone normal map joined its pair";
  EXPECT_EQ(arrays[0].Slot, arrays[1].Slot);
  EXPECT_EQ(0, arrays[0].Slot);
  // Bits 0 and 1: each array fills two layers.
  EXPECT_EQ(3, arrays[0].LayerMask);
  EXPECT_EQ(3, arrays[1].LayerMask);
  for (const STextureArray& array : arrays) {
    // The larger texture is at index 0, so it goes to layer 0 and the smaller one to layer 1.
    EXPECT_GT(array.Textures[0].Texture->getWidth(), array.Textures[1].Texture->getWidth()) << "larger first";
  }
}

TEST_F(AtlasPass, ConvertedTexturesStandForTheirTgaSource) {
  // Has to exist before collecting, because the pass looks for the source by name.
  const ITexturePtr source = texture("rock.tga");
  for (const char* name : {"rock.pvx", "rock.pvx.old"}) {
    SCOPED_TRACE(name);
    std::vector<SDrawInfo> draws{atlas_test::makeDraw(material({name}, {true}))};
    std::vector<STextureArray> arrays;
    pass.collectTextureArrays(draws, arrays);
    ASSERT_EQ(1u, arrays.size());
    // The array holds the source object although the material holds the converted texture.
    EXPECT_EQ(source, arrays[0].Textures[0].Texture);
  }
  // No sand.tga was created, so the lookup fails: the pass logs one error and goes on with the
  // texture the material has.
  std::vector<SDrawInfo> draws{atlas_test::makeDraw(material({"sand.pvx"}, {true}))};
  std::vector<STextureArray> arrays;
  pass.collectTextureArrays(draws, arrays);
  ASSERT_EQ(1u, arrays.size());
  EXPECT_EQ(texture("sand.pvx"), arrays[0].Textures[0].Texture) << "no source: the material's own";
  EXPECT_EQ(1, log.count("constructTextureArrays, no source texture found sand.tga", ELL_ERROR));
}

// Single-texture arrays as the layout step leaves them.
std::vector<STextureArray> singles(const std::vector<ITexturePtr>& textures) {
  std::vector<STextureArray> arrays(textures.size());
  for (size_t i = 0; i < textures.size(); ++i) {
    arrays[i].Textures = {{textures[i], true}};
    // Bit 0 only, a single layer. The packing tests start here and skip the collecting steps.
    arrays[i].LayerMask = 1;
  }
  return arrays;
}

// Four textures of 64 x 64 cover 16384 texels, exactly 128 x 128, so a limit of 512 can shrink
// that far. With a limit of 128 the fifth finds no room and gets a second atlas, which shrinks to
// 64.
TEST_F(AtlasPass, PackingShrinksAtlasesWhileEverythingFits) {
  struct Case {
    const char* name;
    s32 atlasSize;
    u32 textureCount;
    std::vector<s32> atlasSizes;
    std::vector<u32> arraysPerAtlas;
  };
  const Case cases[] = {
      {"four 64 x 64 into 512 shrink to 128", 512, 4, {128}, {4}},
      {"five 64 x 64 into 128: a full atlas and one of 64", 128, 5, {128, 64}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ITexturePtr> list;
    // Later rows get the same textures from the cache; only the arrays are new.
    for (u32 i = 0; i < c.textureCount; ++i) list.push_back(texture("p" + std::to_string(i)));
    std::vector<STextureArray> arrays = singles(list);
    std::vector<SAtlas> atlases;
    // The atlas size is fixed when a pass is made, so each row needs its own.
    CTextureAtlasCompilePass packing(driver.get(), &rules, c.atlasSize, c.atlasSize);
    packing.packArrays(arrays, atlases);
    ASSERT_EQ(c.atlasSizes.size(), atlases.size());
    for (size_t k = 0; k < atlases.size(); ++k) {
      EXPECT_EQ(c.atlasSizes[k], atlases[k].Packer->getRoot().Width);
      EXPECT_EQ(c.atlasSizes[k], atlases[k].Packer->getRoot().Height);
      EXPECT_EQ(0, atlases[k].Packer->getFreeArea()) << "exactly full";
      ASSERT_EQ(1u, atlases[k].Layers.size());
      EXPECT_EQ(1.f, atlases[k].Layers[0].RatioX);
      // After packing, Slot holds the index of the atlas the array went into.
      const auto inAtlas = std::count_if(arrays.begin(), arrays.end(), [&](const STextureArray& a) { return a.Slot == s16(k); });
      EXPECT_EQ(c.arraysPerAtlas[k], u32(inAtlas));
    }
    std::set<std::pair<f32, f32>> corners;
    for (const STextureArray& a : arrays) {
      // Atlas 0 holds four textures in both rows; the offsets are fractions of its 128 texels, so
      // 64 becomes 0.5.
      if (a.Slot != 0) continue;
      EXPECT_TRUE(a.OffsetU == 0.f || a.OffsetU == 0.5f) << a.OffsetU;
      EXPECT_TRUE(a.OffsetV == 0.f || a.OffsetV == 0.5f) << a.OffsetV;
      corners.insert({a.OffsetU, a.OffsetV});
    }
    // Four different corners of equal squares: no two textures overlap.
    EXPECT_EQ(4u, corners.size());
  }
}

// After placing 100 x 50 in 128 x 128, 78 rows remain below and 28 columns beside it. The larger
// remainder is kept whole: the first cut is horizontal, giving 128 x 50 and 128 x 78, and the
// second splits the 128 x 50 strip into 100 x 50 and 28 x 50.
TEST_F(AtlasPass, PackerSplitsAlongTheDirectionWithMoreRoomLeft) {
  CRectPacker packer(128, 128);
  const auto placed = packer.insert(100, 50);
  ASSERT_TRUE(placed);
  EXPECT_EQ(core::recti(0, 0, 100, 50), *placed);
  const SPackNode& root = packer.getRoot();
  ASSERT_NE(nullptr, root.Child0);
  EXPECT_EQ((std::vector<s32>{0, 0, 128, 50}), (std::vector<s32>{root.Child0->X, root.Child0->Y, root.Child0->Width, root.Child0->Height}));
  EXPECT_EQ((std::vector<s32>{0, 50, 128, 78}), (std::vector<s32>{root.Child1->X, root.Child1->Y, root.Child1->Width, root.Child1->Height}));
  const SPackNode& cut = *root.Child0;
  ASSERT_NE(nullptr, cut.Child0);
  EXPECT_EQ((std::vector<s32>{0, 0, 100, 50}), (std::vector<s32>{cut.Child0->X, cut.Child0->Y, cut.Child0->Width, cut.Child0->Height}));
  // The rectangle sits in a leaf two levels down; its sibling stays free for later inserts.
  EXPECT_TRUE(cut.Child0->Used);
  EXPECT_EQ((std::vector<s32>{100, 0, 28, 50}), (std::vector<s32>{cut.Child1->X, cut.Child1->Y, cut.Child1->Width, cut.Child1->Height}));
  // Counts every free leaf: 28 * 50 + 128 * 78 = 11384.
  EXPECT_EQ(128 * 128 - 100 * 50, packer.getFreeArea());

  CRectPacker square(128, 128);
  ASSERT_TRUE(square.insert(64, 64));
  // 64 is left both ways here, so this pins down the tie.
  EXPECT_EQ(64, square.getRoot().Child0->Height) << "equal room left cuts horizontally";
  EXPECT_EQ(128, square.getRoot().Child0->Width);
  // One pixel too wide for the whole area gives an empty result, however much is free.
  EXPECT_FALSE(square.insert(129, 1));
}

TEST_F(AtlasPass, SingleTexturesGroupByCompatibleFormats) {
  struct Case {
    const char* name;
    u32 first, second;
    size_t atlases;
    // One per texture of each group's first array.
    int warnings;
  };
  // Equal component counts are enough for uncompressed formats to share an atlas, while compressed
  // ones need the same format. Only a group's first array warns: two DXT1 textures give one
  // warning, DXT1 with DXT5 form two groups and give two.
  const Case cases[] = {
      {"R5G6B5 and R8G8B8: three components each", pf::EPF_R5G6B5, pf::EPF_R8G8B8, 1, 0},
      {"DXT1 and DXT1", pf::EPF_COMPRESSED_RGB_S3TC_DXT1, pf::EPF_COMPRESSED_RGB_S3TC_DXT1, 1, 1},
      {"DXT1 and DXT5", pf::EPF_COMPRESSED_RGB_S3TC_DXT1, pf::EPF_COMPRESSED_RGBA_S3TC_DXT5, 2, 2},
      {"R8G8B8 and DXT1", pf::EPF_R8G8B8, pf::EPF_COMPRESSED_RGB_S3TC_DXT1, 2, 1},
  };
  // Runs on across the rows so that each texture has a new name; a repeated name would return the
  // cached texture in its old format.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    std::vector<STextureArray> arrays = singles({texture("f" + std::to_string(n++), 64, 64, c.first),
                                                 texture("f" + std::to_string(n++), 64, 64, c.second)});
    std::vector<SAtlas> atlases;
    pass.packArrays(arrays, atlases);
    EXPECT_EQ(c.atlases, atlases.size());
    int warnings = 0;
    // rfind with position 0 matches only at the start of the line.
    for (const auto& line : log.lines()) warnings += line.text.rfind("Found compressed texture ", 0) == 0;
    EXPECT_EQ(c.warnings, warnings);
  }
  log.clear();
  std::vector<STextureArray> dxt = singles({texture("dxt", 64, 64, pf::EPF_COMPRESSED_RGB_S3TC_DXT1)});
  std::vector<SAtlas> atlases;
  pass.packArrays(dxt, atlases);
  EXPECT_EQ(1, log.count("Found compressed texture dxt[" + std::string(pf::getName(pf::EPF_COMPRESSED_RGB_S3TC_DXT1)) + "]", ELL_WARNING));
  // Compressed textures are packed in blocks, so the packer's sizes here are not texels.
  EXPECT_EQ(16, atlases.at(0).Packer->getRoot().Width) << "64 x 64 texels are 16 x 16 blocks of 4 x 4";
}

// The height of 256 would fit, but the width of 1024 exceeds 512. The array is skipped with a
// warning and the next one is still packed.
TEST_F(AtlasPass, AnArrayLargerThanTheAtlasIsLeftOutAndTheRestPacked) {
  std::vector<STextureArray> arrays = singles({texture("huge", 1024, 256), texture("small", 64, 64)});
  std::vector<SAtlas> atlases;
  pass.packArrays(arrays, atlases);
  ASSERT_EQ(1u, atlases.size());
  for (const STextureArray& a : arrays) {
    // Looked up by name, so the result holds even if packing reorders the arrays. -1 marks an
    // array without an atlas.
    EXPECT_EQ(a.Textures[0].Texture->getName() == "small" ? 0 : -1, a.Slot) << a.Textures[0].Texture->getName();
  }
  EXPECT_EQ(1, log.count("texture atlas: huge (1024 x 256 blocks) does not fit an atlas of 512 x 512 and is not atlassed",
                         ELL_WARNING));
}

// The whole pass by way of compile: the materials' own parameters end up holding regions of one
// new texture.
TEST_F(AtlasPass, FourTexturesShareOneLayerOfRegions) {
  std::vector<SDrawInfo> draws;
  for (const char* name : {"a", "b", "c", "d"})
    draws.push_back(atlas_test::makeDraw(material({name}, {true})));
  pass.compile(sceneManager.get(), draws, 0);

  std::set<std::pair<s32, s32>> corners;
  ITexturePtr atlas;
  // Materials are in creation order, so index i belongs to the texture named 'a' + i.
  for (size_t i = 0; i < materials.size(); ++i) {
    ITexturePtr held;
    ASSERT_TRUE(materials[i]->getParameter(0, 0, held));
    auto* region = dynamic_cast<video::CSubTexture*>(held.get());
    ASSERT_NE(nullptr, region) << "material " << i;
    EXPECT_EQ(std::string(1, char('a' + i)) + "_virtual", region->getName());
    EXPECT_EQ(64, region->getWidth());
    EXPECT_EQ(64, region->getHeight());
    // Gathered in a set because which texture lands in which corner is not fixed; only the four
    // positions are.
    corners.insert({region->getX(), region->getY()});
    if (!atlas) atlas = region->getParent();
    EXPECT_EQ(atlas, region->getParent()) << "one atlas";
  }
  EXPECT_EQ((std::set<std::pair<s32, s32>>{{0, 0}, {64, 0}, {0, 64}, {64, 64}}), corners);
  ASSERT_NE(nullptr, atlas);
  EXPECT_EQ("atlas", atlas->getName());
  // Shrunk from the 512 limit, since four textures of 64 x 64 need no more.
  EXPECT_EQ(128, atlas->getWidth());
  EXPECT_EQ(128, atlas->getHeight());
}

// Records what the writer receives; hands the layer back unchanged.
struct SWriterLog {
  struct SCall {
    ITexturePtr Texture;
    std::vector<SAtlasBlit> Blits;
  };
  std::vector<SCall> Calls;
  // A static function, as the pass takes a plain callback and hands the user pointer back; that
  // pointer is the log to append to.
  static ITexturePtr write(video::IVideoDriver*, const std::vector<SAtlasBlit>& blits, ITexturePtr texture, void* user) {
    static_cast<SWriterLog*>(user)->Calls.push_back({texture, blits});
    // Returned as received, so a test can compare it with the texture the atlas layer ends up
    // with.
    return texture;
  }
};

// Builds the one array into an atlas of size x size whose second layer is
// half the first, with the writer recording.
SAtlas buildTwoLayers(CTextureAtlasCompilePass& pass, video::IVideoDriver* driver, STextureArray& array, s32 size,
                      SWriterLog& writer) {
  SAtlas atlas;
  // The ratios divide the atlas size: with 512, layer 0 is 512 wide and layer 1 is 256.
  atlas.Layers = {{nullptr, 1.f, 1.f}, {nullptr, 2.f, 2.f}};
  // Nothing is inserted; the packer serves only to give the atlas its size.
  atlas.Packer = std::make_shared<CRectPacker>(size, size);
  pass.AtlasWriter = SWriterLog::write;
  // Points at the caller's log, which has to stay alive while the pass may write.
  pass.AtlasWriterUserData = &writer;
  array.Slot = 0;
  pass.buildAtlas({&array}, atlas, driver);
  return atlas;
}

// With OffsetU = 0.5, layer 0 is 512 wide and its copy runs from 256 to 256 + 256 = 512. Layer 1
// is half as wide, so the same offset gives 0.5 * 256 = 128. One offset thus serves both layers.
TEST_F(AtlasPass, LayersTakeEachTextureAtItsRatioAndGoToTheWriterOnce) {
  const ITexturePtr diffuse = texture("diffuse", 256, 256), normal = texture("normal", 128, 128);
  const CMaterialPtr m = material({"diffuse", "normal"}, {true, true});
  STextureArray array;
  array.Textures = {{diffuse, true}, {normal, true}};
  // The same user twice, as collecting two slots of one draw leaves it; each layer must still get
  // a single copy.
  array.Users = {{m, 0, 0}, {m, 0, 0}};
  array.LayerMask = 3;
  array.OffsetU = 0.5f;
  SWriterLog writer;
  const SAtlas atlas = buildTwoLayers(pass, driver.get(), array, 512, writer);

  ASSERT_EQ(2u, writer.Calls.size());
  ASSERT_EQ(1u, writer.Calls[0].Blits.size());
  EXPECT_EQ(diffuse, writer.Calls[0].Blits[0].Texture);
  EXPECT_EQ((std::vector<s32>{256, 0, 512, 256}), (std::vector<s32>{writer.Calls[0].Blits[0].X0, writer.Calls[0].Blits[0].Y0,
                                                                    writer.Calls[0].Blits[0].X1, writer.Calls[0].Blits[0].Y1}));
  EXPECT_EQ(512, writer.Calls[0].Texture->getWidth());
  ASSERT_EQ(1u, writer.Calls[1].Blits.size());
  EXPECT_EQ(normal, writer.Calls[1].Blits[0].Texture);
  EXPECT_EQ(128, writer.Calls[1].Blits[0].X0);
  EXPECT_EQ(0, writer.Calls[1].Blits[0].Y0);
  EXPECT_EQ(256, writer.Calls[1].Texture->getWidth());
  EXPECT_EQ(256, writer.Calls[1].Texture->getHeight());
  // The layer keeps the texture that the writer returned.
  EXPECT_EQ(writer.Calls[0].Texture, atlas.Layers[0].Texture);
  EXPECT_NE(writer.Calls[0].Texture->getName(), writer.Calls[1].Texture->getName()) << "layers have names of their own";

  ITexturePtr held;
  // Parameter 1 is the second name given to material(), the smaller texture.
  ASSERT_TRUE(m->getParameter(1, 0, held));
  auto* region = dynamic_cast<video::CSubTexture*>(held.get());
  ASSERT_NE(nullptr, region);
  EXPECT_EQ(atlas.Layers[1].Texture, region->getParent());
  EXPECT_EQ(128, region->getX());
}

TEST_F(AtlasPass, ALayerWithoutCopiesGetsNoTextureAndNoWriterCall) {
  const ITexturePtr normal = texture("normal", 128, 128);
  STextureArray array;
  array.Textures = {{normal, true}};
  // Bit 1 only: the array's first texture belongs to layer 1, so an index into Textures is not a
  // layer number.
  array.LayerMask = 2;
  SWriterLog writer;
  const SAtlas atlas = buildTwoLayers(pass, driver.get(), array, 256, writer);
  // Layer 0 is skipped entirely, which makes call 0 the one for layer 1.
  ASSERT_EQ(1u, writer.Calls.size()) << "only layer 1 has copies";
  EXPECT_EQ(normal, writer.Calls[0].Blits.at(0).Texture);
  EXPECT_EQ(nullptr, atlas.Layers[0].Texture);
  EXPECT_NE(nullptr, atlas.Layers[1].Texture);
}

TEST_F(AtlasPass, AParameterTheMatcherDoesNotRecogniseIsLeftAlone) {
  std::vector<SDrawInfo> draws;
  for (const char* name : {"keep", "move"}) draws.push_back(atlas_test::makeDraw(material({name}, {true})));
  // Replaces the fixture's matcher. The pass asks it before rebinding a parameter, so refusing
  // "keep" leaves that material with its own texture while the other is moved.
  pass.TextureMatcher = [](ITexturePtr held, ITexturePtr array) { return held->getName() != "keep" && held == array; };
  pass.compile(sceneManager.get(), draws, 0);
  ITexturePtr held;
  ASSERT_TRUE(materials[0]->getParameter(0, 0, held));
  EXPECT_EQ(texture("keep"), held);
  ASSERT_TRUE(materials[1]->getParameter(0, 0, held));
  EXPECT_EQ("move_virtual", held->getName());
}

TEST_F(AtlasPass, ScenesWithoutAtlassableTexturesChangeNothing) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> materials;
  };
  // The last row shows that one texture alone is not worth an atlas: it stays bound as it was.
  const Case cases[] = {{"no draws", {}}, {"no texture slots", {{}}}, {"a lone texture", {{"lone"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied so that index i means the same material here and in the row.
    materials.clear();
    std::vector<SDrawInfo> draws;
    for (const auto& names : c.materials)
      draws.push_back(atlas_test::makeDraw(material(names, std::vector<bool>(names.size(), true))));
    // Compared before and after, so the test need not know what the lookup returns for a missing
    // name.
    const u32 before = driver->getTextureManager()->getTextureId("atlas");
    pass.compile(sceneManager.get(), draws, 0);
    EXPECT_EQ(before, driver->getTextureManager()->getTextureId("atlas")) << "no atlas";
    for (size_t i = 0; i < materials.size(); ++i) {
      // A material without slots has no parameter to read back.
      if (c.materials[i].empty()) continue;
      ITexturePtr held;
      materials[i]->getParameter(0, 0, held);
      EXPECT_EQ(texture(c.materials[i][0]), held);
    }
  }
}

// Textures come from the cache in both rounds, while the materials are new and start out holding
// the originals again.
TEST_F(AtlasPass, RepeatedCompilationsMakeNewAtlasesWithoutAWriter) {
  std::vector<ITexturePtr> atlases;
  for (int round = 0; round < 2; ++round) {
    // Makes materials[0] this round's first material.
    materials.clear();
    std::vector<SDrawInfo> draws;
    for (const char* name : {"x", "y"}) draws.push_back(atlas_test::makeDraw(material({name}, {true})));
    pass.compile(sceneManager.get(), draws, 0);
    ITexturePtr held;
    ASSERT_TRUE(materials[0]->getParameter(0, 0, held));
    ASSERT_NE(nullptr, held->getParent());
    // Holding the first atlas keeps it alive through the second round, so different pointers
    // really mean different atlases.
    atlases.push_back(held->getParent());
  }
  EXPECT_NE(atlases[0], atlases[1]);
  EXPECT_EQ("atlas", atlases[0]->getName());
  // The name "atlas" is already taken by then, so the second gets a letter appended.
  EXPECT_EQ("atlasA", atlases[1]->getName());
}

}  // namespace
}  // namespace orvane::scene
