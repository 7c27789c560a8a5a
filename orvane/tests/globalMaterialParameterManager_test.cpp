// The registry of global material parameters: definitions with their slices
// of the value buffer, refusals and their log lines, typed values kept in
// 4-byte slots, clearing, the attribute dump, and copying parameter values
// between materials.
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "attributesTestSupport.h"
#include "logCapture.h"
#include "materialRendererTestSupport.h"
#include "orvane/io/CAttributes.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/materialParameterCopy.h"

namespace orvane::video::test {
namespace {

using orvane::test::LogCapture;

// The id a refused addParameter returns. Valid ids count up from 0, so 0 cannot mean failure here.
constexpr u16 INVALID = CGlobalMaterialParameterManager::INVALID_ID;

// Traces the byte bookkeeping through one manager: the sizes below add up across the whole test,
// so inserting a definition in the middle shifts the later offsets, ids and totals.
TEST(GlobalMaterialParameterManager, DefinitionsTakeIdsAndSlicesOfTheValueBuffer) {
  CGlobalMaterialParameterManager globals(nullptr, 4);
  LogCapture log;
  // Two four-float vectors take 2 * 16 = 32 bytes, so this slice covers bytes 0 to 31 and the next
  // definition starts at 32.
  const SGlobalParameterAddResult pair = globals.addParameter("offsets", 0, ESPVT_FLOAT_VECTOR_4, 2);
  EXPECT_EQ(pair.Id, 0);
  EXPECT_TRUE(pair.Added);
  EXPECT_EQ(globals.getParameterDef(0)->Offset, 0u);
  EXPECT_EQ(globals.getValueSize(), 32u);

  const SGlobalParameterAddResult fog = globals.addParameter("fog_color", 39, ESPVT_COLOR, 1);
  EXPECT_EQ(fog.Id, 1);
  EXPECT_TRUE(fog.Added);
  EXPECT_EQ(globals.getParameterDef(fog.Id)->Offset, 32u);
  // Taking a known name again with another semantic, type and array size is not an error: the
  // caller gets the existing id with Added false, and no second slice is reserved.
  const SGlobalParameterAddResult again = globals.addParameter("fog_color", 0, ESPVT_FLOAT, 3);
  EXPECT_EQ(again.Id, fog.Id);
  EXPECT_FALSE(again.Added);
  EXPECT_EQ(globals.getParameterDef(fog.Id)->ValueType, ESPVT_COLOR) << "the first definition stays";
  EXPECT_EQ(globals.getValueSize(), 36u);
  // The first definition filled 32 bytes exactly. The colour's 4 more make 36, which no longer
  // fit, so the buffer grows to the next doubling.
  EXPECT_EQ(globals.getValueCapacity(), 64u) << "doubled from 32";

  // A single "ubyte" takes one byte and is accepted.
  const SGlobalParameterAddResult flag = globals.addParameter("flag", 0, ESPVT_UBYTE, 1);
  EXPECT_TRUE(flag.Added);
  // Sizes are counted in bytes without rounding up: 36 + 1 = 37.
  EXPECT_EQ(globals.getValueSize(), 37u);
  // Covers all the calls so far, so neither the repeated name nor the single byte may write a log
  // line.
  EXPECT_TRUE(log.lines().empty());

  // This frees id 1 while 0 and 2 stay in use. The next definition therefore gets 1, and the one
  // after it has to take the new id 3.
  globals.removeParameter(fog.Id);
  EXPECT_EQ(globals.addParameter("fog_density", 40, ESPVT_FLOAT, 1).Id, fog.Id) << "the freed id is taken first";
  EXPECT_EQ(globals.addParameter("next", 0, ESPVT_FLOAT, 1).Id, 3);
}

TEST(GlobalMaterialParameterManager, InvalidDefinitionsAreLoggedAndRefused) {
  // One faulty definition and the log line it must produce. The other arguments of a case are
  // acceptable, so the refusal can only come from the one its label names.
  struct Case {
    const char* label;
    const char* name;
    u8 semantic, valueType;
    u16 arraySize;
    // The two texts of the expected log line. The first is the parameter's name, or the full name
    // of the method when there is no usable name to report.
    const char* logText;
    const char* logHint;
  };
  const Case cases[] = {
      {"null name", nullptr, 0, ESPVT_FLOAT, 1, "orvane::video::CGlobalMaterialParameterManager::addParameter",
       "invalid parameter name"},
      {"empty name", "", 0, ESPVT_FLOAT, 1, "orvane::video::CGlobalMaterialParameterManager::addParameter",
       "invalid parameter name"},
      {"semantic 255", "a", 255, ESPVT_FLOAT, 1, "a", "unknown parameter type"},
      {"value type 255", "b", 0, 255, 1, "b", "unknown parameter value type"},
      {"array size 0", "c", 0, ESPVT_FLOAT, 0, "c", "null array size"},
  };
  for (const Case& c : cases) {
    // A fresh manager and a fresh capture for each case keep the counts below independent of the
    // cases before.
    CGlobalMaterialParameterManager globals(nullptr, 4);
    LogCapture log;
    const SGlobalParameterAddResult result = globals.addParameter(c.name, c.semantic, c.valueType, c.arraySize);
    EXPECT_EQ(result.Id, INVALID) << c.label;
    EXPECT_FALSE(result.Added) << c.label;
    EXPECT_EQ(log.count(c.logText, c.logHint, ELL_ERROR), 1) << c.label;
    // A refusal must leave nothing behind: no definition is listed and no bytes of the value
    // buffer are taken.
    EXPECT_EQ(globals.getParameterCount(), 0u) << c.label;
    EXPECT_EQ(globals.getValueSize(), 0u) << c.label;
  }
}

// A texture of the given type without pixels. Only the type is set in the description, as that is
// what the sampler checks in these tests tell apart.
ITexturePtr texture(const char* name, u32 type) {
  STextureDesc desc;
  desc.Type = type;
  return new CNullTexture(name, nullptr, desc);
}

TEST(GlobalMaterialParameterManager, TypedValuesFollowTheDefinitions) {
  CGlobalMaterialParameterManager globals(nullptr, 8);
  const u16 direction = globals.addParameter("direction", 0, ESPVT_FLOAT_VECTOR_3, 2).Id;
  const u16 view = globals.addParameter("view", 0, ESPVT_FLOAT_MATRIX_4, 2).Id;
  const u16 map = globals.addParameter("map", 0, ESPVT_SAMPLER_2D, 1).Id;
  const u16 sun = globals.addParameter("sun", 16, ESPVT_LIGHT, 1).Id;
  // Known content for element 0, written first because the refused writes below are judged by
  // whether it survives them.
  ASSERT_TRUE(globals.setParameter(direction, 0, core::vector3df(1, 2, 3)));

  const ITexturePtr flat = texture("flat", ETT_2D);
  const ITexturePtr cube = texture("cube", ETT_CUBE_MAP);
  // A translation makes this matrix differ from identity, which is what a matrix element that was
  // never set reads as.
  core::matrix4 moved;
  moved.setTranslation(core::vector3df(4, 5, 6));
  struct Case {
    const char* label;
    bool written;
    bool expected;
  };
  // The writes run while this array is being initialised, from top to bottom, so the order of the
  // rows matters: the 2D texture is stored before the null one replaces it, and the reads after
  // the loop see the final state.
  const Case cases[] = {
      {"a float3 through the float4 form", globals.setParameter(direction, 0, core::vector4df(9, 9, 9, 9)), false},
      {"element 2 of an array of 2", globals.setParameter(direction, 2, core::vector3df(9, 9, 9)), false},
      {"element 1 of an array of 2", globals.setParameter(direction, 1, core::vector3df(7, 8, 9)), true},
      {"an unknown id", globals.setParameter(u16(40), 0, 1.0f), false},
      {"a cube texture into a sampler2D", globals.setParameter(map, 0, cube.get()), false},
      {"a 2D texture into a sampler2D", globals.setParameter(map, 0, flat.get()), true},
      {"a null texture into a sampler2D", globals.setParameter(map, 0, static_cast<ITexture*>(nullptr)), true},
      {"a matrix into a float4x4", globals.setParameter(view, 1, moved), true},
      {"a light", globals.setParameter(sun, 0, SLightPtr(new SLight())), true},
      {"a float through the type dispatch", globals.setParameterByType(direction, 0, ESPVT_FLOAT, &moved), false},
      {"an unknown type through the dispatch", globals.setParameterByType(direction, 0, 30, &moved), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.label;

  core::vector3df value;
  // Three of the refused rows aimed at this element, one as a float4 and two through the type
  // dispatch. None may have touched its three floats.
  EXPECT_TRUE(globals.getParameter(direction, 0, value));
  EXPECT_EQ(value, core::vector3df(1, 2, 3)) << "refused writes change nothing";
  EXPECT_TRUE(globals.getParameter(direction, 1, value));
  EXPECT_EQ(value, core::vector3df(7, 8, 9));
  // Starts as the moved matrix, so reading identity proves that the getter wrote its output and
  // did not merely return true.
  core::matrix4 matrix = moved;
  EXPECT_TRUE(globals.getParameter(view, 0, matrix));
  EXPECT_TRUE(matrix.isIdentity()) << "a matrix never set";
  EXPECT_TRUE(globals.getParameter(view, 1, matrix));
  EXPECT_EQ(matrix, moved);
  // Starts as a real texture for the same reason: the null read back must come from the stored
  // value, which the null row left there.
  ITexture* plain = flat.get();
  EXPECT_TRUE(globals.getParameter(map, 0, plain));
  EXPECT_EQ(plain, nullptr);
  // The dispatch form takes the value by address along with its type. It accepts the write only
  // when that type is the one defined, as here, where the float row above was refused.
  const core::vector3df byType(3, 3, 3);
  EXPECT_TRUE(globals.setParameterByType(direction, 0, ESPVT_FLOAT_VECTOR_3, &byType));
  EXPECT_TRUE(globals.getParameter(direction, 0, value));
  EXPECT_EQ(value, byType);
}

// Checks ownership from outside the manager: the matrix block count and the reference counts of
// two textures and a light are taken while values are held and compared again after clearing.
TEST(GlobalMaterialParameterManager, ReferencesAndMatrixBlocksAreHeldUntilCleared) {
  CGlobalMaterialParameterManager globals(nullptr, 8);
  const u16 view = globals.addParameter("view", 0, ESPVT_FLOAT_MATRIX_4, 1).Id;
  const u16 line = globals.addParameter("line", 0, ESPVT_SAMPLER_1D, 1).Id;
  const u16 map = globals.addParameter("map", 0, ESPVT_SAMPLER_2D, 1).Id;
  const u16 sun = globals.addParameter("sun", 16, ESPVT_LIGHT, 1).Id;
  const u16 plain = globals.addParameter("plain", 0, ESPVT_FLOAT, 1).Id;
  const ITexturePtr lineTexture = texture("line", ETT_1D);
  const ITexturePtr flat = texture("flat", ETT_2D);
  const SLightPtr light = new SLight();
  // The count comes from a free function and not from this manager, so the checks compare against
  // this starting value and not against zero.
  const u32 blocks = getLiveMatrixBlockCount();
  core::matrix4 moved;
  moved.setTranslation(core::vector3df(1, 0, 0));
  // Two writes to one element must cost a single block. A block taken per write would leave the
  // count at blocks + 2.
  ASSERT_TRUE(globals.setParameter(view, 0, moved));
  ASSERT_TRUE(globals.setParameter(view, 0, moved)) << "the element's block is reused";
  EXPECT_EQ(getLiveMatrixBlockCount(), blocks + 1);
  ASSERT_TRUE(globals.setParameter(line, 0, lineTexture.get()));
  ASSERT_TRUE(globals.setParameter(map, 0, flat.get()));
  ASSERT_TRUE(globals.setParameter(sun, 0, light));
  ASSERT_TRUE(globals.setParameter(plain, 0, 0.5f));
  // Taken after the writes, so these counts include the reference the manager holds. Clearing must
  // bring each down by exactly one.
  const s32 lineCount = lineTexture->getReferenceCount();
  const s32 flatCount = flat->getReferenceCount();
  const s32 lightCount = light->ReferenceCounter.load();

  for (u16 id : {view, line, map, sun, plain}) globals.clearParameter(id);
  EXPECT_EQ(getLiveMatrixBlockCount(), blocks);
  EXPECT_EQ(lineTexture->getReferenceCount(), lineCount - 1) << "sampler1D released like the others";
  EXPECT_EQ(flat->getReferenceCount(), flatCount - 1);
  EXPECT_EQ(light->ReferenceCounter.load(), lightCount - 1);
  // Preset to a non-identity value, so the check shows that a cleared matrix element still reads
  // successfully, as identity.
  core::matrix4 matrix = moved;
  EXPECT_TRUE(globals.getParameter(view, 0, matrix));
  EXPECT_TRUE(matrix.isIdentity());
  // Clearing lets go of references and matrix blocks but does not zero plain numbers, so a caller
  // cannot rely on it to reset a float.
  f32 number = 0;
  EXPECT_TRUE(globals.getParameter(plain, 0, number));
  EXPECT_EQ(number, 0.5f) << "numbers stay";

  // The destructor releases what is still held.
  {
    // The outer manager has already cleared its texture, so the count goes from flatCount - 1 up
    // to flatCount in this block and must return when the block ends.
    CGlobalMaterialParameterManager scoped(nullptr, 1);
    const u16 held = scoped.addParameter("held", 0, ESPVT_SAMPLER_2D, 1).Id;
    scoped.setParameter(held, 0, flat.get());
  }
  EXPECT_EQ(flat->getReferenceCount(), flatCount - 1);
}

// Both threads define the same 400 names in the same order, so they compete for nearly every name.
// One of them must create it and the other must find it.
TEST(GlobalMaterialParameterManager, TwoThreadsDefiningTheSameNamesGetOneDefinitionEach) {
  // Enough names to grow the value buffer, the id table and the name buckets
  // while the other thread reads definitions back.
  constexpr u32 NAMES = 400;
  CGlobalMaterialParameterManager globals(nullptr, 1);
  std::array<std::vector<SGlobalParameterAddResult>, 2> results;
  // A starting gate: each thread adds one and then yields until both have arrived, so that their
  // definitions overlap instead of running one after the other.
  std::atomic<int> ready{0};
  // Each thread fills its own vector, which needs no lock, and the main thread reads the vectors
  // only after both joins.
  auto define = [&](std::vector<SGlobalParameterAddResult>& out) {
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    for (u32 i = 0; i < NAMES; ++i) {
      out.push_back(globals.addParameter(("shared" + std::to_string(i)).c_str(), 0, ESPVT_FLOAT_VECTOR_4, 2));
      // Looked up at once, while the other thread may be growing the tables, so the returned
      // definition has to be complete and carry the name just asked for.
      const SGlobalParameterDef* def = globals.getParameterDef(out.back().Id);
      EXPECT_TRUE(def && def->Name == "shared" + std::to_string(i));
    }
  };
  std::thread first(define, std::ref(results[0]));
  std::thread second(define, std::ref(results[1]));
  first.join();
  second.join();

  EXPECT_EQ(globals.getParameterCount(), NAMES);
  // 400 names of two 16-byte elements make 12800 bytes. A slice reserved twice for one name would
  // show up here even if the ids agreed.
  EXPECT_EQ(globals.getValueSize(), NAMES * 2 * 16);
  for (u32 i = 0; i < NAMES; ++i) {
    const std::string name = "shared" + std::to_string(i);
    EXPECT_EQ(results[0][i].Id, results[1][i].Id) << name;
    // The two flags must differ, so exactly one thread is told that it added the name.
    EXPECT_NE(results[0][i].Added, results[1][i].Added) << name;
    EXPECT_EQ(globals.getId(name.c_str()), results[0][i].Id);
  }
}

// The drawing thread looks definitions up by id without the lock while
// another thread defines and removes them: it sees each id either undefined
// or with its definition, past the first 256 ids too.
TEST(GlobalMaterialParameterManager, IdLookupsOnAnotherThreadSeeNothingOrTheDefinition) {
  // Enough ids to pass both 256 and 512, so lookups also run while the table is extended.
  constexpr u32 NAMES = 700;
  CGlobalMaterialParameterManager globals(nullptr, 1);
  // Set after the last definition, which ends the sweeps below.
  std::atomic<bool> done{false};
  std::thread definer([&] {
    for (u32 i = 0; i < NAMES; ++i) globals.addParameter(("id" + std::to_string(i)).c_str(), 0, ESPVT_FLOAT, 1);
    done = true;
  });
  // The tally is not checked, because the definer may finish before the first sweep and leave it
  // at 0.
  u32 seen = 0;
  while (!done.load()) {
    for (u32 id = 0; id < NAMES; ++id) {
      // Ids not yet defined give null and are skipped. With a single definer and nothing removed
      // yet, id n can only belong to the name "id" + n, which makes the comparison below exact.
      const SGlobalParameterDef* def = globals.getParameterDef(static_cast<u16>(id));
      if (!def) continue;
      ASSERT_EQ(def->Name, "id" + std::to_string(id));
      ++seen;
    }
  }
  definer.join();
  // The first and last id and the neighbours on both sides of 256 and 512, now that the join
  // guarantees that all 700 exist.
  for (u32 id : {0u, 255u, 256u, 511u, 512u, 699u})
    EXPECT_EQ(globals.getParameterDef(static_cast<u16>(id))->Name, "id" + std::to_string(id));
  // One past the last id, and then a far larger one: both must give null and not read beyond the
  // table.
  EXPECT_EQ(globals.getParameterDef(700), nullptr);
  EXPECT_EQ(globals.getParameterDef(0xFFFE), nullptr);
  // With 0 to 699 in use, 300 becomes the only gap, so the next definition must land there and the
  // lookup must show the new name, not the old one.
  ASSERT_TRUE(globals.removeParameter(300));
  EXPECT_EQ(globals.getParameterDef(300), nullptr);
  EXPECT_EQ(globals.addParameter("again", 0, ESPVT_INT, 1).Id, 300);
  EXPECT_EQ(globals.getParameterDef(300)->Name, "again");
  (void)seen;
}

// Two grabs and one drop leave a count of 1.
TEST(GlobalMaterialParameterManager, UseCountsGrowAndShrink) {
  CGlobalMaterialParameterManager globals(nullptr, 1);
  const u16 id = globals.addParameter("x", 0, ESPVT_FLOAT, 1).Id;
  globals.grabParameter(id);
  globals.grabParameter(id);
  globals.dropParameter(id);
  EXPECT_EQ(globals.getUseCount(id), 1u);
  // Of the two drops that follow, the first takes the count from 1 to 0 without a report. The
  // second finds it at 0, is reported once, and leaves it at 0 instead of wrapping round.
  orvane::test::AssertCapture asserts;
  globals.dropParameter(id);
  globals.dropParameter(id);
  EXPECT_EQ(globals.getUseCount(id), 0u);
  EXPECT_EQ(asserts.reports().size(), 1u) << "a drop below zero is reported";
}

TEST(GlobalMaterialParameterManager, DumpsDefinitionsAndContent) {
  CGlobalMaterialParameterManager globals(nullptr, 4);
  const u16 fog = globals.addParameter("fog_color", 39, ESPVT_COLOR, 1).Id;
  const u16 offsets = globals.addParameter("offsets", 0, ESPVT_FLOAT, 2).Id;
  // Appears in the dump as ff302010: alpha stays in front and the three colour bytes come out in
  // reverse order.
  globals.setParameter(fog, 0, SColor(0xFF102030));
  // Only element 1 is written, so the dump also shows that an untouched float element reads as 0.
  globals.setParameter(offsets, 1, 2.5f);

  io::CAttributes attributes;
  // The dump goes into whichever group is open, so the expected text has both of its parts nested
  // one level inside this one.
  attributes.beginGroup("Global parameters");
  globals.serializeDefinitions(attributes);
  attributes.endGroup();
  const std::wstring expected =
      L"\t<group name=\"Global parameters\">\r\n"
      L"\t\t<group name=\"Definitions\">\r\n"
      L"\t\t\t<int name=\"ParameterCount\" value=\"2\" />\r\n"
      L"\t\t\t<group name=\"Param_0\">\r\n"
      L"\t\t\t\t<string name=\"Name\" value=\"fog_color\" />\r\n"
      L"\t\t\t\t<enum name=\"Type\" value=\"fog_color\" />\r\n"
      L"\t\t\t\t<enum name=\"ValueType\" value=\"color\" />\r\n"
      L"\t\t\t\t<int name=\"ArraySize\" value=\"1\" />\r\n"
      L"\t\t\t</group>\r\n"
      L"\t\t\t<group name=\"Param_1\">\r\n"
      L"\t\t\t\t<string name=\"Name\" value=\"offsets\" />\r\n"
      L"\t\t\t\t<enum name=\"Type\" value=\"constant\" />\r\n"
      L"\t\t\t\t<enum name=\"ValueType\" value=\"float\" />\r\n"
      L"\t\t\t\t<int name=\"ArraySize\" value=\"2\" />\r\n"
      L"\t\t\t</group>\r\n"
      L"\t\t</group>\r\n"
      L"\t\t<group name=\"Content\">\r\n"
      L"\t\t\t<group name=\"fog_color\">\r\n"
      L"\t\t\t\t<int name=\"Id\" value=\"0\" />\r\n"
      L"\t\t\t\t<enum name=\"Type\" value=\"fog_color\" />\r\n"
      L"\t\t\t\t<enum name=\"Value Type\" value=\"color\" />\r\n"
      L"\t\t\t\t<int name=\"Array Size\" value=\"1\" />\r\n"
      // The colour's text is alpha, red, green, blue.
      L"\t\t\t\t<color name=\"value\" value=\"ff302010\" />\r\n"
      L"\t\t\t</group>\r\n"
      L"\t\t\t<group name=\"offsets\">\r\n"
      L"\t\t\t\t<int name=\"Id\" value=\"1\" />\r\n"
      L"\t\t\t\t<enum name=\"Type\" value=\"constant\" />\r\n"
      L"\t\t\t\t<enum name=\"Value Type\" value=\"float\" />\r\n"
      L"\t\t\t\t<int name=\"Array Size\" value=\"2\" />\r\n"
      L"\t\t\t\t<float name=\"[0]\" value=\"0\" />\r\n"
      L"\t\t\t\t<float name=\"[1]\" value=\"2.5\" />\r\n"
      L"\t\t\t</group>\r\n"
      L"\t\t</group>\r\n"
      L"\t</group>\r\n";
  const std::wstring text = io::test::xmlTextOf(attributes);
  // A search and not a comparison, because the expected text is only the group and not the whole
  // XML document. Tabs and line ends inside it must still match exactly.
  EXPECT_NE(text.find(expected), std::wstring::npos) << text;

  // With the option bit of value 2 only the content, into the current group.
  io::CAttributes contentOnly;
  // Handed over by address. The call without options above wrote both parts, while this one must
  // leave out the definitions and the group that wraps the content.
  const u32 options = 2;
  globals.serializeDefinitions(contentOnly, &options);
  const std::wstring content = io::test::xmlTextOf(contentOnly);
  EXPECT_EQ(content.find(L"Definitions"), std::wstring::npos);
  EXPECT_EQ(content.find(L"\"Content\""), std::wstring::npos);
  EXPECT_NE(content.find(L"<group name=\"fog_color\">"), std::wstring::npos) << content;
}

// The dumps read the definitions (and the value buffer they grow) while a
// renderer's thread adds more; each dump shows one consistent list.
TEST(GlobalMaterialParameterManager, DumpsReadWhileAnotherThreadAddsDefinitions) {
  // The names are added one by one during the dumps, so the value buffer grows under the reader.
  constexpr u32 NAMES = 400;
  CGlobalMaterialParameterManager globals(nullptr, 1);
  std::atomic<bool> started{false}, done{false};
  std::thread definer([&] {
    started = true;
    for (u32 i = 0; i < NAMES; ++i)
      globals.addParameter(("added" + std::to_string(i)).c_str(), 0, i % 2 ? ESPVT_FLOAT : ESPVT_INT4, 2);
    done = true;
  });
  while (!started) std::this_thread::yield();
  u32 dumps = 0;
  // The body runs at least once even if the definer has already finished.
  do {
    io::CAttributes attributes;
    globals.serializeDefinitions(attributes);
    const std::wstring text = io::test::xmlTextOf(attributes);
    // As many definitions listed as counted, and as many groups of content.
    const size_t at = text.find(L"name=\"ParameterCount\" value=\"");
    ASSERT_NE(at, std::wstring::npos);
    // The searched text, from name= to the opening quote of the value, is 29 characters long, so
    // the number starts at at + 29. The conversion stops at the closing quote.
    const u32 count = u32(std::stoul(text.substr(at + 29)));
    size_t params = 0, ids = 0;
    // The underscore keeps ParameterCount out of this tally. Each definition has one Param_ group
    // and each content group one Id, so a dump that counts 12 definitions must contain 12 of both.
    for (size_t p = text.find(L"\"Param_"); p != std::wstring::npos; p = text.find(L"\"Param_", p + 1)) ++params;
    for (size_t p = text.find(L"name=\"Id\""); p != std::wstring::npos; p = text.find(L"name=\"Id\"", p + 1)) ++ids;
    EXPECT_EQ(params, count);
    EXPECT_EQ(ids, count);
    io::CAttributes content;
    // Also run against the definer by itself, outside the full dump. Its text is not examined.
    globals.serializeContent(content);
    ++dumps;
  } while (!done);
  definer.join();
  EXPECT_GE(dumps, 1u);
  // After the join no definition can be outstanding, so this dump must list all 400.
  io::CAttributes attributes;
  globals.serializeDefinitions(attributes);
  EXPECT_NE(io::test::xmlTextOf(attributes).find(L"name=\"ParameterCount\" value=\"400\""), std::wstring::npos);
}

// Adds nothing to the base fixture, whose driver the renderers below are defined on, but gives
// these tests a suite name of their own.
class MaterialParameterCopy : public CRendererTest {};

TEST_F(MaterialParameterCopy, CopiesTheElementsBothParametersHave) {
  CExplicitFactory factory({});
  // The two renderers list the same parameters in the same order and differ in the length of
  // tints, three elements here and two in the narrow one.
  const CMaterialRendererPtr wide = defineRenderer(
      driver.get(), "wide", &factory, {{"main", 1, 200}},
      {{"tints", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 3}, {"map", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
       {"world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4}, {"level", ESPT_CONSTANT, ESPVT_INT}});
  const CMaterialRendererPtr narrow = defineRenderer(
      driver.get(), "narrow", &factory, {{"main", 1, 210}},
      {{"tints", ESPT_CONSTANT, ESPVT_FLOAT_VECTOR_4, 2}, {"map", ESPT_TEXTURE, ESPVT_SAMPLER_2D},
       {"world", ESPT_CONSTANT, ESPVT_FLOAT_MATRIX_4}, {"level", ESPT_CONSTANT, ESPVT_INT}});
  ASSERT_TRUE(wide && narrow);
  CMaterialPtr source = CMaterial::allocate(wide, "source");
  CMaterialPtr target = CMaterial::allocate(narrow, "target");
  const u16 tints = wide->getParameterID("tints");
  // The first component carries the element's index, so a copy that mixes up elements is noticed.
  for (u32 e = 0; e < 3; ++e) source->setParameter(tints, e, core::vector4df(f32(e), 1, 2, 3));
  const ITexturePtr flat = texture("flat", ETT_2D);
  source->setParameter(wide->getParameterID("map"), 0, flat.get());
  core::matrix4 moved;
  moved.setTranslation(core::vector3df(0, 7, 0));
  source->setParameter(wide->getParameterID("world"), 0, moved);
  source->setParameter(wide->getParameterID("level"), 0, s32(5));

  // Source and target ids are looked up in their own renderers. The copy covers the smaller of the
  // two lengths, elements 0 and 1 here, and still reports success although the source has a third.
  EXPECT_TRUE(copyMaterialParameter(*target, narrow->getParameterID("tints"), *source, tints));
  core::vector4df value;
  for (u32 e = 0; e < 2; ++e) {
    EXPECT_TRUE(target->getParameter(narrow->getParameterID("tints"), e, value));
    EXPECT_EQ(value, core::vector4df(f32(e), 1, 2, 3)) << e;
  }
  // The narrow array ends at element 1, so the surplus source element has nowhere to be read from.
  EXPECT_FALSE(target->getParameter(narrow->getParameterID("tints"), 2, value));

  // The whole technique: every parameter position of the first pass.
  CMaterialPtr copy = CMaterial::allocate(narrow, "copy");
  // The target and its technique come first, then the source and its technique. The checks below
  // cover a texture, a matrix, an integer and an array, so one call has to handle all four kinds.
  copyMaterialTechniqueParameters(*copy, 0, *source, 0);
  ITexturePtr map;
  EXPECT_TRUE(copy->getParameter(narrow->getParameterID("map"), 0, map));
  EXPECT_EQ(map, flat);
  core::matrix4 world;
  EXPECT_TRUE(copy->getParameter(narrow->getParameterID("world"), 0, world));
  EXPECT_EQ(world, moved);
  s32 level = 0;
  EXPECT_TRUE(copy->getParameter(narrow->getParameterID("level"), 0, level));
  EXPECT_EQ(level, 5);
  EXPECT_TRUE(copy->getParameter(narrow->getParameterID("tints"), 1, value));
  EXPECT_EQ(value, core::vector4df(1, 1, 2, 3));

  // A missing technique copies nothing.
  CMaterialPtr untouched = CMaterial::allocate(narrow, "untouched");
  // The renderers define a single technique, so index 9 does not exist in the source. The variable
  // level still holds 5 from the check above, so reading 0 shows the target's own unset value.
  copyMaterialTechniqueParameters(*untouched, 0, *source, 9);
  EXPECT_TRUE(untouched->getParameter(narrow->getParameterID("level"), 0, level));
  EXPECT_EQ(level, 0);
}

}  // namespace
}  // namespace orvane::video::test
