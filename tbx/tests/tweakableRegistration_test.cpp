// Registering integer and float variables in a tweak group, and attaching
// range and description texts to them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/debugger/tweakable.h"

namespace {

using namespace tbx::debugger;

TEST(TweakableRegistration, ASecondRegistrationKeepsItsPlaceTakesTheNewKindAndEmptiesTheTexts) {
  Tweakable tweakable;
  int32_t a = 1;
  int32_t b = 2;
  float again = 3.0f;
  tweakable.AddInt("A", &a);
  tweakable.AddInt("B", &b);
  ASSERT_TRUE(tweakable.SetVariableInfo("A", "0=off;1=on", "the first"));
  tweakable.AddFloat("A", &again);

  const TweakGroup* group = tweakable.GetCurrentGroup();
  EXPECT_EQ(group->mValueNames, (std::vector<std::string>{"A", "B"}));
  const TweakValue& value = group->mValues.at("A");
  EXPECT_EQ(value.mType, TWEAK_FLOAT);
  EXPECT_EQ(value.mVariable, &again);
  EXPECT_EQ(value.mRange, "");
  EXPECT_EQ(value.mDescription, "");
  EXPECT_EQ(group->mValues.at("B").mType, TWEAK_INT);
}

TEST(TweakableRegistration, VariableInfoReachesOnlyRegisteredNamesAndKeepsTheTextAsGiven) {
  const char* const legend =
      "0=Same or none;1=Same or trivial;2=Same or derived;3=Force none;4=Force trivial;5=Force derived";
  Tweakable tweakable;
  tweakable.BeginGroup("VideoDriver");
  EXPECT_FALSE(tweakable.SetVariableInfo("Shader Subsitute Type", legend, "before"));
  EXPECT_TRUE(tweakable.GetCurrentGroup()->mValues.empty());
  EXPECT_TRUE(tweakable.GetCurrentGroup()->mValueNames.empty());

  int32_t type = 0;
  tweakable.AddInt("Shader Subsitute Type", &type);
  EXPECT_TRUE(tweakable.SetVariableInfo("Shader Subsitute Type", legend, "Which shader stands in"));
  const TweakValue& value = tweakable.GetCurrentGroup()->mValues.at("Shader Subsitute Type");
  EXPECT_EQ(value.mRange, legend);
  EXPECT_EQ(value.mDescription, "Which shader stands in");

  EXPECT_TRUE(tweakable.SetVariableInfo("Shader Subsitute Type", nullptr, nullptr));
  EXPECT_EQ(value.mRange, "");
  EXPECT_EQ(value.mDescription, "");
}

}  // namespace
