// The extension library's tweakables: the begin/end pair, and parameter sets
// published group by group with the values in name order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/Tweaker.h"
#include "cpputils/CParamHandlers.h"
#include "extTestSupport.h"
#include "logCapture.h"

namespace ext_tweakables_test {

using tbx::debugger::TweakGroup;

// Checks named tweakables by reading back the group trees behind them. Two tests load a parameter
// set from XML text through loadedSet; once a set is published, its tweakable is opened again by
// name with tweakableNamed and its child and value names are compared. One current tweakable is
// shared by the begin/end pairs, so a pair has to be closed before the next one opens. A tweakable
// outlasts its pair and is found by name, which is why the tests publish under names of their own.
int sCalls = 0;
void countingCallback(const char*, void*) { ++sCalls; }
void otherCallback(const char*, void*) {}

// The tweakable of the name, looked up by reopening it.
comext::CCustomTweakable* tweakableNamed(const std::string& name) {
  // Null here leaves the callback of an existing tweakable in place, since reopening keeps the
  // first one.
  comext::TK_BEGIN(name, nullptr, nullptr);
  // Has to be asked for between begin and end: outside a pair the answer is null and an assert is
  // raised.
  comext::CCustomTweakable* tweakable = comext::GetCurrentTweakable();
  comext::TK_END();
  return tweakable;
}

// Keeps the order of the children, so comparing the result checks order as well as names.
std::vector<std::string> childNames(const TweakGroup& group) {
  std::vector<std::string> names;
  for (const auto& child : group.mChildren) names.push_back(child->mName);
  return names;
}

// The handlers go in before the load, so that texts such as REGEX(...) or RTO(...) meet a set that
// knows them. A failed load is reported without ending the test, and the set handed in is the one
// returned.
cpputils::CParamSetFile& loadedSet(cpputils::CParamSetFile& set, const std::string& body,
                                   const char* fileName) {
  set.addHandler(new comext::CParamHandler_REGEX, true);
  set.addHandler(new comext::CParamHandler_MTL_PARAM, true);
  set.addHandler(new comext::CParamHandler_STR_TOKENS, true);
  set.addHandler(new comext::CParamHandler_RTO, true);
  set.addHandler(new comext::CParamHandler_PRET, true);
  comext::CParamHandler_MTL_Register materials(nullptr, nullptr);
  materials.registerHandlers(&set);
  EXPECT_TRUE(set.load(ext_test::readFileOf(ext_test::paramSetFileOf(body), fileName)));
  return set;
}

TEST(ExtTweakables, ASecondBeginReopensTheTweakableWithItsFirstCallback) {
  orvane::test::AssertCapture asserts;
  bool flag = false;
  comext::TK_BEGIN("ReopenedTweakable", &countingCallback, nullptr);
  comext::CCustomTweakable* first = comext::GetCurrentTweakable();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "ReopenedTweakable");
  first->AddBool("Enabled", &flag);
  comext::TK_END();

  // A different callback is passed so that the check below can tell keeping the first from taking
  // the second.
  comext::TK_BEGIN("ReopenedTweakable", &otherCallback, nullptr);
  EXPECT_EQ(comext::GetCurrentTweakable(), first);
  EXPECT_EQ(first->getCallback(), &countingCallback);
  EXPECT_EQ(first->GetRoot().mValueNames, (std::vector<std::string>{"Enabled"}));
  comext::TK_END();

  const int before = sCalls;
  first->OnValueChanged("Enabled");
  EXPECT_EQ(sCalls, before + 1);
  EXPECT_TRUE(asserts.empty());

  // Up to here each begin had its end and no assert was raised; the steps from here on break the
  // pairing and count the asserts that follow.
  EXPECT_EQ(comext::GetCurrentTweakable(), nullptr);
  EXPECT_EQ(asserts.count("Not enclosed by TK_BEGIN and TK_END."), 1);
  comext::TK_END();
  EXPECT_EQ(asserts.count("TK_BEGIN/TK_END not match!"), 1);
  comext::TK_BEGIN("NestOuter", nullptr, nullptr);
  // A begin inside an open pair raises the same message as an unmatched end, so the count goes
  // from 1 to 2.
  comext::TK_BEGIN("NestInner", nullptr, nullptr);
  EXPECT_EQ(asserts.count("TK_BEGIN/TK_END not match!"), 2);
  comext::TK_END();
}

TEST(ExtTweakables, PatternsChooseTheGroupsAndUngroupedValuesStayAtTheTop) {
  cpputils::CParamSetFile set;
  loadedSet(set,
            "<group name=\"a_fog\"><float name=\"Density\" value=\"0.5\" /></group>"
            "<group name=\"b_sky\"><float name=\"Height\" value=\"2\" /></group>"
            "<int name=\"Loose\" value=\"3\" />",
            "fogsky.xml");
  // Found inside a name as well: fog picks a_fog, which does not start with it.
  cpputils::SPatternNode* fog = cpputils::compilePattern("fog");
  comext::TweakParamSetMatching(set, fog, nullptr, nullptr, "FogOnly");
  comext::TweakParamSetExcluding(set, fog, nullptr, nullptr, "FogLess");
  cpputils::freePattern(fog);

  const TweakGroup& matching = tweakableNamed("FogOnly")->GetRoot();
  EXPECT_EQ(childNames(matching), (std::vector<std::string>{"a_fog"}));
  EXPECT_TRUE(matching.mValueNames.empty());
  EXPECT_EQ(matching.mChildren[0]->mValueNames, (std::vector<std::string>{"Density"}));
  const TweakGroup& excluding = tweakableNamed("FogLess")->GetRoot();
  EXPECT_EQ(childNames(excluding), (std::vector<std::string>{"b_sky"}));
  // Loose is in no group, so the matching call leaves it out and the excluding call puts it in the
  // root.
  EXPECT_EQ(excluding.mValueNames, (std::vector<std::string>{"Loose"}));

  // Without a name, the set's file name names the tweakable.
  comext::TweakParamSet(set, nullptr, nullptr, nullptr);
  EXPECT_EQ(childNames(tweakableNamed("fogsky.xml")->GetRoot()),
            (std::vector<std::string>{"a_fog", "b_sky"}));
}

TEST(ExtTweakables, ValuesAppearInNameOrderAndOnlyThePublishedKinds) {
  cpputils::CParamSetFile set;
  loadedSet(
      set,
      "<group name=\"G\">"
      "<float name=\"zeta\" value=\"1\" range=\"0..2\" /><int name=\"alpha\" value=\"2\" />"
      "<bool name=\"mid\" value=\"true\" />"
      "<vector3d name=\"offset\" value=\"1,2,3\" /><color name=\"tint\" value=\"ff102030\" />"
      "<string name=\"pattern\" value=\"REGEX(PP_.*)\" /><string name=\"param\" value=\"PARAM(Diffuse)\" />"
      "<string name=\"tokens\" value=\"STR_TOKENS(a,b)\" /><string name=\"material\" value=\"MTL(m,x.bdae)\" "
      "/>"
      "<string name=\"target\" value=\"RTO(Scene)\" /><string name=\"result\" value=\"PRET(blur,Color)\" />"
      "</group>",
      "kinds.xml");
  comext::TweakParamSet(set, nullptr, nullptr, "KindsAndOrder");
  const TweakGroup& root = tweakableNamed("KindsAndOrder")->GetRoot();
  ASSERT_EQ(root.mChildren.size(), 1u);
  const TweakGroup& group = *root.mChildren[0];
  // Eleven values are in the group and seven come out: the REGEX, PARAM, STR_TOKENS and MTL
  // strings are left out, while the RTO and PRET strings stay.
  EXPECT_EQ(group.mValueNames,
            (std::vector<std::string>{"alpha", "mid", "offset", "result", "target", "tint", "zeta"}));
  using namespace tbx::debugger;
  EXPECT_EQ(group.mValues.at("offset").mType, TWEAK_VECTOR3);
  EXPECT_EQ(static_cast<const float*>(group.mValues.at("offset").mVariable)[2], 3.0f);
  EXPECT_EQ(group.mValues.at("tint").mType, TWEAK_COLOR);
  EXPECT_EQ(group.mValues.at("target").mType, TWEAK_STRING);
  EXPECT_EQ(*static_cast<const std::string*>(group.mValues.at("target").mVariable), "RTO(Scene)");
  EXPECT_EQ(*static_cast<const std::string*>(group.mValues.at("result").mVariable), "PRET(blur,Color)");
  EXPECT_EQ(group.mValues.at("zeta").mRange, "0..2");
}

TEST(ExtTweakables, ATextureTextStaysValidAfterTheMapIsRebuilt) {
  // Declared before the set and so released after it, as the set's handler is given the bare
  // driver pointer.
  boost::intrusive_ptr<ext_test::CTestDriver> driver(new ext_test::CTestDriver);
  cpputils::CParamSetFile set;
  set.addHandler(new cpputils::CParamHandler_TEX(driver.get()), true);
  cpputils::CParamMap& map = set.getParams("Textures");
  const FixedString key("Diffuse");
  map.set(key, driver->makeTexture("rock"));
  const std::string expected = set.findHandler("string", "TEX")->format(map, map.find(key));
  ASSERT_NE(expected, "");
  comext::TweakParamSet(set, nullptr, nullptr, "TextureTexts");
  const TweakGroup& group = *tweakableNamed("TextureTexts")->GetRoot().mChildren[0];
  const auto* text = static_cast<const std::string*>(group.mValues.at("Diffuse").mVariable);
  // Clearing drops the entry the text was made from, and the two calls after it fill the map anew.
  // A text pointer into the map's own storage would not survive this.
  map.clear();
  map.set(key, driver->getTextureManager()->getTexture("rock"));
  map.set(FixedString("Other"), 1);
  EXPECT_EQ(*text, expected);
}

TEST(ExtTweakables, MaterialParametersPublishPostProcessAndTheirFiles) {
  boost::intrusive_ptr<ext_test::CTestDriver> driver(new ext_test::CTestDriver);
  comext::CMaterialParams params;
  ASSERT_TRUE(params.init(
      driver.get(), ext_test::readFileOf(ext_test::paramSetFileOf(""), "tweakMaterials.xml"),
      ext_test::readFileOf(
          ext_test::paramSetFileOf("<group name=\"PP_Bloom\"><float name=\"Strength\" value=\"1\" /></group>"
                                   "<group name=\"Fog\"><float name=\"Density\" value=\"0.1\" /></group>"),
          "tweakGlobals.xml"),
      nullptr, nullptr, nullptr, nullptr));
  params.registerTweakables();
  // PP_Bloom goes to the PostProcess tweakable and is missing from the one named after its file,
  // which keeps Fog.
  EXPECT_EQ(childNames(tweakableNamed("PostProcess")->GetRoot()), (std::vector<std::string>{"PP_Bloom"}));
  EXPECT_EQ(childNames(tweakableNamed("tweakGlobals.xml")->GetRoot()), (std::vector<std::string>{"Fog"}));
  EXPECT_TRUE(tweakableNamed("tweakMaterials.xml")->GetRoot().mChildren.empty());
}

}  // namespace ext_tweakables_test
