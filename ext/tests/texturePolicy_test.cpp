// Texture policies from "TexturePolicy.xml": which group answers for a
// texture (name order, lower-cased names, "Enable", the fall-back to
// "DefaultPolicy"), the pool size in MiB, and files that are not what the
// policy expects.
#include "commonExtend/CTexturePolicySelector.h"

#include <string>

#include <gtest/gtest.h>

#include "extTestSupport.h"
#include "logCapture.h"

namespace {

using orvane::s32;
using orvane::u32;
using orvane::u64;

// Kept in 64 bits so that the expected sizes do not wrap themselves: 4096 * MiB is 4,294,967,296,
// one more than 32 bits can hold.
constexpr u64 MiB = 1048576;

std::string policyFile(const std::string& body) {
  return ext_test::utf16le("<?xml version=\"1.0\"?>\r\n<attributes>\r\n" + body + "</attributes>\r\n", true);
}

// Name and parameters go into the XML unescaped, so a name holding a quote, `<` or `&` would give
// a malformed file. The same goes for the values in the helpers below.
std::string group(const std::string& name, const std::string& params) {
  return "<group name=\"" + name + "\">" + params + "</group>\r\n";
}
std::string pat(const std::string& value) { return "<string name=\"Pat\" value=\"" + value + "\" />"; }
std::string enable(bool on) { return std::string("<bool name=\"Enable\" value=\"") + (on ? "true" : "false") + "\" />"; }
std::string integer(const std::string& name, s32 value) {
  return "<int name=\"" + name + "\" value=\"" + std::to_string(value) + "\" />";
}
std::string boolean(const std::string& name, bool value) {
  return "<bool name=\"" + name + "\" value=\"" + (value ? "true" : "false") + "\" />";
}

// The answers for one texture; the member initialisers are the policy's
// own defaults.
struct SAnswers {
  // The order of the members matters: the case "every key of the default group" fills them by
  // position, and the designated initialisers of the others must follow it too.
  s32 skip = 0;
  bool oneMipmap = true;
  bool smallSubstitute = true;
  bool queueOnLoad = false;
  bool streaming = true;
  s32 substituteMipmaps = 2;
};

// The table rows fill these members by position, so a new member needs a place in every row.
struct SCase {
  const char* name;
  // A string rather than a character pointer, because UTF-16LE text is full of zero bytes that
  // would end a C string early.
  std::string file;
  const char* texture;  // null: the question is asked about no texture
  u64 poolBytes;
  SAnswers answers;
  // Whether at least one line of warning level or above is expected, not how many.
  bool warns;
};

// Each source of an answer has its own skip count, so a wrong choice shows in the number: 0 is the
// built-in default, 1 the default group, 2 group A and 3 group B. With A and B both matching
// "rock_01", 2 proves that A decided; with A disabled, 3 proves that the search went on to B.
TEST(TexturePolicy, AnswersFromTheGroupThatPicksTheTextureElseFromTheDefaultGroup) {
  const std::string rockA = group("A", pat("REGEX(rock)") + enable(true) + integer("MipmapCountToSkip", 2));
  const std::string roB = group("B", pat("REGEX(ro)") + enable(true) + integer("MipmapCountToSkip", 3));
  // Both values differ from the built-in ones (256 MiB and 0), so an answer from this group cannot
  // be mistaken for a default.
  const std::string defaults = group("DefaultPolicy", integer("MemoryPoolSize", 64) + integer("MipmapCountToSkip", 1));
  // Empty but present: the built-in defaults then apply without the warning that a file with no
  // default group is expected to give.
  const std::string plainDefaults = group("DefaultPolicy", "");
  const SCase cases[] = {
      {"only the default group: its pool size, the defaults everywhere",
       policyFile(group("DefaultPolicy", integer("MemoryPoolSize", 64))), "Rock_01", 64 * MiB, {}, false},
      {"no pool size: 256 MiB", policyFile(group("DefaultPolicy", "")), "Rock_01", 256 * MiB, {}, false},
      {"the first group in name order decides; the name is lower-cased", policyFile(plainDefaults + rockA + roB),
       "Rock_01", 256 * MiB, {.skip = 2}, false},
      {"a pattern matches anywhere in the name", policyFile(plainDefaults + rockA + roB), "big_ROCK", 256 * MiB, {.skip = 2}, false},
      {"an upper-case pattern never matches",
       policyFile(defaults + group("A", pat("REGEX(Rock)") + enable(true) + integer("MipmapCountToSkip", 2))),
       "Rock_01", 64 * MiB, {.skip = 1}, false},
      {"a patterned group without Enable ends the search",
       policyFile(defaults + group("A", pat("REGEX(zzz)") + integer("MipmapCountToSkip", 7)) + roB), "Rock_01",
       64 * MiB, {.skip = 1}, false},
      {"the deciding group answers the keys it holds; for the others the default group, not a later group",
       policyFile(defaults + group("A", pat("REGEX(rock)") + enable(true) + boolean("UseTextureStreaming", false)) +
                  roB),
       "Rock_01", 64 * MiB, {.skip = 1, .streaming = false}, false},
      {"a disabled group is passed over",
       policyFile(defaults + group("A", pat("REGEX(rock)") + enable(false) + integer("MipmapCountToSkip", 2)) + roB),
       "Rock_01", 64 * MiB, {.skip = 3}, false},
      {"a group without Pat picks nothing",
       policyFile(defaults + group("A", enable(true) + integer("MipmapCountToSkip", 2))), "Rock_01", 64 * MiB,
       {.skip = 1}, false},
      {"an anchored pattern: ui_ textures out of streaming",
       policyFile(plainDefaults + group("UI", pat("REGEX(^ui_)") + enable(true) + boolean("UseTextureStreaming", false))), "UI_Button",
       256 * MiB, {.streaming = false}, false},
      {"an anchored pattern does not match inside the name",
       policyFile(plainDefaults + group("UI", pat("REGEX(^ui_)") + enable(true) + boolean("UseTextureStreaming", false))),
       "menu_ui_frame", 256 * MiB, {}, false},
      {"every key of the default group",
       policyFile(group("DefaultPolicy", integer("MipmapCountToSkip", 1) + boolean("UseOnlyOneMipmap", false) +
                                             boolean("UseOnlySmallSubstitute", false) +
                                             boolean("AddToStreamingQueueOnLoad", true) +
                                             boolean("UseTextureStreaming", false) +
                                             integer("MipmapCountForSubstitute", 4))),
       "Rock_01", 256 * MiB, {1, false, false, true, false, 4}, false},
      {"no texture: the default group answers", policyFile(defaults + rockA), nullptr, 64 * MiB, {.skip = 1}, false},
      // Pool sizes counted in 64 bits; sizes that are no size give 256 MiB.
      {"4,096 MiB does not wrap", policyFile(group("DefaultPolicy", integer("MemoryPoolSize", 4096))), "Rock_01",
       4096 * MiB, {}, false},
      {"zero MiB", policyFile(group("DefaultPolicy", integer("MemoryPoolSize", 0))), "Rock_01", 256 * MiB, {}, true},
      {"negative MiB", policyFile(group("DefaultPolicy", integer("MemoryPoolSize", -8))), "Rock_01", 256 * MiB, {},
       true},
      {"a pool size that is no int",
       policyFile(group("DefaultPolicy", "<float name=\"MemoryPoolSize\" value=\"64\" />")), "Rock_01", 256 * MiB, {},
       true},
      // Files that are not what the policy expects.
      {"no default group: 256 MiB and the defaults", policyFile(rockA), "Rock_01", 256 * MiB, {.skip = 2}, true},
      {"no default group, nothing picks", policyFile(rockA), "grass", 256 * MiB, {}, true},
      {"a pattern that does not compile",
       policyFile(defaults + group("A", pat("REGEX([z-a])") + enable(true) + integer("MipmapCountToSkip", 2))),
       "Rock_01", 64 * MiB, {.skip = 1}, true},
      {"a pattern that is no REGEX value",
       policyFile(defaults + group("A", pat("rock") + enable(true) + integer("MipmapCountToSkip", 2))), "Rock_01",
       64 * MiB, {.skip = 1}, true},
      {"a key of another type counts as absent",
       policyFile(defaults + group("A", pat("REGEX(rock)") + enable(true) + boolean("MipmapCountToSkip", true))),
       "Rock_01", 64 * MiB, {.skip = 1}, false},
      {"not a parameter-set file", "<attributes><group name=\"DefaultPolicy\"", "Rock_01", 256 * MiB, {}, true},
  };
  // Every case gets its own log capture, driver and selector, so no texture, policy or warning
  // carries over to the next one.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts before the selector exists, so that warnings given while the file is read are counted
    // as well.
    orvane::test::LogCapture log;
    // Declared before the selector, texture and policy, so it is destroyed after them; its
    // destructor still needs the texture manager to remove the textures.
    ext_test::CTestDriver driver;
    comext::CTexturePolicySelector selector(ext_test::readFileOf(c.file, "TexturePolicy.xml"),
                                            driver.getTextureManager());
    // A null texture name leaves the pointer null, and every question below is then asked with a
    // null texture.
    orvane::video::ITexturePtr texture = c.texture ? driver.makeTexture(c.texture) : nullptr;
    const orvane::video::ITexturePolicyPtr policy = selector.getPolicy(texture.get());
    // A failing ASSERT leaves the whole test, so the cases after it do not run; the EXPECT checks
    // below let the loop go on.
    ASSERT_TRUE(policy);
    // The pool is reached through the concrete class, hence the cast, which must succeed before
    // `own` is used.
    const auto* own = dynamic_cast<const comext::CTexturePolicy*>(policy.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getPool().getCapacity(), c.poolBytes);
    EXPECT_EQ(policy->getMipmapCountToSkip(texture.get()), static_cast<u32>(c.answers.skip));
    EXPECT_EQ(policy->useOnlyOneMipmap(texture.get()), c.answers.oneMipmap);
    EXPECT_EQ(policy->useOnlySmallSubstitute(texture.get()), c.answers.smallSubstitute);
    EXPECT_EQ(policy->addToStreamingQueueOnLoad(texture.get()), c.answers.queueOnLoad);
    EXPECT_EQ(policy->useTextureStreaming(texture.get()), c.answers.streaming);
    EXPECT_EQ(policy->getMipmapCountForSubstitute(texture.get()), static_cast<u32>(c.answers.substituteMipmaps));
    // These two answers are the same in every case, whatever the file holds.
    EXPECT_EQ(policy->getCustomSubstitute(texture.get()), nullptr);
    EXPECT_EQ(policy->getValue(texture.get()), 0u);
    int warnings = 0;
    // Counted after all the questions, so a warning given only while answering is included; lines
    // below warning level do not count.
    for (const auto& line : log.lines()) warnings += line.level >= orvane::ELL_WARNING ? 1 : 0;
    EXPECT_EQ(warnings > 0, c.warns);
  }
}

// The policy is shared, so an answer for one texture must come from the texture passed with the
// question, not from the one `getPolicy` was called with. Comparing the pointers checks that it is
// the same object, also for a null texture.
TEST(TexturePolicy, OneSelectorHandsOutOnePolicyForEveryTexture) {
  ext_test::CTestDriver driver;
  comext::CTexturePolicySelector selector(
      ext_test::readFileOf(policyFile(group("DefaultPolicy", integer("MemoryPoolSize", 64))), "TexturePolicy.xml"),
      driver.getTextureManager());
  const orvane::video::ITexturePtr rock = driver.makeTexture("Rock_01");
  const orvane::video::ITexturePtr grass = driver.makeTexture("grass");
  const orvane::video::ITexturePolicyPtr first = selector.getPolicy(rock.get());
  // Without this check, a selector that returned null each time would pass the comparisons below.
  ASSERT_TRUE(first);
  EXPECT_EQ(selector.getPolicy(grass.get()), first);
  EXPECT_EQ(selector.getPolicy(nullptr), first);
}

// Runs one texture through a pool of 1 MiB; the steps build on each other, as each result depends
// on what the pool holds by then.
TEST(TexturePolicy, PoolAccountsTexturesUpToItsCapacity) {
  ext_test::CTestDriver driver;
  comext::CTexturePolicySelector selector(
      ext_test::readFileOf(policyFile(group("DefaultPolicy", integer("MemoryPoolSize", 1))), "TexturePolicy.xml"),
      driver.getTextureManager());
  const orvane::video::ITexturePolicyPtr policy = selector.getPolicy(nullptr);
  const orvane::video::ITexturePtr texture = driver.makeTexture("rock");
  // A texture of size 0 would take no room, and the accounting below would show nothing.
  ASSERT_GT(texture->getDataSize(), 0u);
  // The 2x2 texture is far smaller than the pool, so the second add is refused because the texture
  // is already held, not for lack of room. Likewise, the second removal fails because the first
  // one took it out.
  EXPECT_TRUE(policy->addToMemoryPool(texture.get()));
  EXPECT_FALSE(policy->addToMemoryPool(texture.get()));
  EXPECT_TRUE(policy->removeFromMemoryPool(texture.get()));
  EXPECT_FALSE(policy->removeFromMemoryPool(texture.get()));
  // Nothing is held: the whole capacity can be made room for, never more.
  EXPECT_TRUE(policy->makeRoomInMemoryPool(static_cast<u32>(MiB)));
  // One byte over the capacity, 1,048,577, is refused even though the pool is empty.
  EXPECT_FALSE(policy->makeRoomInMemoryPool(static_cast<u32>(MiB) + 1));
}

}  // namespace
