// Registering variables of each kind in a tweak group, and attaching range
// and description texts to them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tbx/debugger/tweakable.h"

namespace tweakable_registration_test {

using tbx::debugger::TWEAK_FLOAT;
using tbx::debugger::TWEAK_INT;
using tbx::debugger::Tweakable;
using tbx::debugger::TweakGroup;
using tbx::debugger::TweakValue;

// Registers variables by name and looks straight into the current group's two containers:
// mValueNames, which holds the order, and mValues, which holds the entry of each name. Registering
// a name again must rewrite its entry without moving it, and texts can be attached to a name only
// once it is registered. The last test repeats this through a table of colour and vector forms,
// and serializes the result to tie the kind to its XML element.
TEST(TweakableRegistration, ASecondRegistrationKeepsItsPlaceTakesTheNewKindAndEmptiesTheTexts) {
  Tweakable tweakable;
  int32_t a = 1;
  int32_t b = 2;
  float again = 3.0f;
  tweakable.AddInt("A", &a);
  tweakable.AddInt("B", &b);
  // Texts have to be in place before the second registration, or finding them empty afterwards
  // would prove nothing.
  ASSERT_TRUE(tweakable.SetVariableInfo("A", "0=off;1=on", "the first"));
  tweakable.AddFloat("A", &again);

  const TweakGroup* group = tweakable.GetCurrentGroup();
  // Neither {"B", "A"}, as if the name had been removed and added again, nor {"A", "B", "A"}, as
  // if it had been added twice.
  EXPECT_EQ(group->mValueNames, (std::vector<std::string>{"A", "B"}));
  const TweakValue& value = group->mValues.at("A");
  EXPECT_EQ(value.mType, TWEAK_FLOAT);
  EXPECT_EQ(value.mVariable, &again);
  EXPECT_EQ(value.mRange, "");
  EXPECT_EQ(value.mDescription, "");
  // The neighbour's entry is left alone when A changes its kind.
  EXPECT_EQ(group->mValues.at("B").mType, TWEAK_INT);
}

TEST(TweakableRegistration, VariableInfoReachesOnlyRegisteredNamesAndKeepsTheTextAsGiven) {
  const char* const legend =
      "0=Same or none;1=Same or trivial;2=Same or derived;3=Force none;4=Force trivial;5=Force derived";
  Tweakable tweakable;
  tweakable.BeginGroup("VideoDriver");
  // A failed call must not create an entry as a side effect, which is why both containers are
  // checked for being empty.
  EXPECT_FALSE(tweakable.SetVariableInfo("Shader Subsitute Type", legend, "before"));
  EXPECT_TRUE(tweakable.GetCurrentGroup()->mValues.empty());
  EXPECT_TRUE(tweakable.GetCurrentGroup()->mValueNames.empty());

  int32_t type = 0;
  tweakable.AddInt("Shader Subsitute Type", &type);
  EXPECT_TRUE(tweakable.SetVariableInfo("Shader Subsitute Type", legend, "Which shader stands in"));
  // A reference to the entry itself, so the checks after the second SetVariableInfo see the change
  // made in place.
  const TweakValue& value = tweakable.GetCurrentGroup()->mValues.at("Shader Subsitute Type");
  EXPECT_EQ(value.mRange, legend);
  EXPECT_EQ(value.mDescription, "Which shader stands in");

  // Null texts are accepted for a registered name and empty what was there. The call still returns
  // true, since the result tells whether the name was found.
  EXPECT_TRUE(tweakable.SetVariableInfo("Shader Subsitute Type", nullptr, nullptr));
  EXPECT_EQ(value.mRange, "");
  EXPECT_EQ(value.mDescription, "");
}

// The colour and float-vector forms behave as the integer and float ones: a
// name registered again keeps its place, takes the new kind and variable, and
// loses its texts; its XML element is named after the kind.
TEST(TweakableRegistration, ColourAndVectorFormsRegisterTheirKinds) {
  struct Case {
    // The forms take different pointer types. Lambdas that capture nothing convert to this one
    // function pointer, and the void pointer lets one loop drive them all.
    void (*add)(Tweakable&, const char*, void*);
    int32_t kind;
    const char* element;
  };
  const Case cases[] = {
      {[](Tweakable& t, const char* n, void* v) { t.AddColor(n, static_cast<uint8_t*>(v)); }, 5, "color"},
      {[](Tweakable& t, const char* n, void* v) { t.AddVector2d(n, static_cast<float*>(v)); }, 7, "vector2d"},
      {[](Tweakable& t, const char* n, void* v) { t.AddVector3d(n, static_cast<float*>(v)); }, 8, "vector3d"},
      {[](Tweakable& t, const char* n, void* v) { t.AddVector4d(n, static_cast<float*>(v)); }, 9, "vector4d"},
  };
  for (const Case& c : cases) {
    // Four floats are enough for the largest form in the table, and the colour form uses the first
    // four bytes.
    float first[4] = {};
    float second[4] = {};
    float other[4] = {};
    Tweakable tweakable;
    tweakable.BeginGroup("Params");
    c.add(tweakable, "A", first);
    // A second name between the two registrations of A makes a change of place visible.
    c.add(tweakable, "B", other);
    ASSERT_TRUE(tweakable.SetVariableInfo("A", "0;1", "the first"));
    c.add(tweakable, "A", second);

    const TweakGroup* group = tweakable.GetCurrentGroup();
    EXPECT_EQ(group->mValueNames, (std::vector<std::string>{"A", "B"})) << c.element;
    const TweakValue& value = group->mValues.at("A");
    EXPECT_EQ(value.mType, c.kind) << c.element;
    EXPECT_EQ(value.mVariable, static_cast<void*>(second)) << c.element;
    EXPECT_EQ(value.mRange, "") << c.element;
    EXPECT_EQ(value.mDescription, "") << c.element;

    // The second registration emptied the texts, so they are set again for the serialized text to
    // carry them. This works without opening the group again because Params is still the current
    // one.
    ASSERT_TRUE(tweakable.SetVariableInfo("A", "0;1", "the first"));
    std::string text;
    tweakable.Serialize(text);
    // The search text stops at the opening quote of the value, so the test does not depend on how
    // the number or colour is formatted.
    EXPECT_NE(text.find(std::string("<") + c.element + " name=\"A\" value=\""), std::string::npos) << text;
    EXPECT_NE(text.find("range=\"0;1\" desc=\"the first\""), std::string::npos) << text;
  }
}

}  // namespace tweakable_registration_test
