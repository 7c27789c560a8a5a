// The spin box on the recording driver: steps by its buttons within the
// range, Return in its edit box, the decimals and their limits, the button
// column and captions without a skin or sprite bank, values read from
// partly numeric text, ranges that hold no value, and its attributes.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/CGUIEditBox.h"
#include "gui/CGUISpinBox.h"
#include "gui/GUIControlSupport.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;

class GUISpinBoxTest : public ::testing::Test {
 protected:
  // The hook answers false, so the probe never claims a core event as handled.
  GUISpinBoxTest() { mParent->OnInput = [](const tbx::CoreEvent&) { return false; }; }

  // The environment hands back the interface, and the cast gives the tests the concrete class. The
  // returned intrusive pointer takes its own reference before the temporary one is released, so
  // the box stays alive for the caller.
  boost::intrusive_ptr<CGUISpinBox> spinBox(const wchar_t* text, const Rect& r = Rect(10, 10, 110, 30)) {
    return static_cast<CGUISpinBox*>(mWorld.Environment->addSpinBox(text, r, mParent.get(), 4).get());
  }
  // What a button's click does: it tells its parent, the spin box.
  static void click(const IGUIButtonPtr& button) { control::postToParent(button.get(), EGEK_BUTTON_CLICKED); }
  // Counts from the start of the test, over every spin box made under mParent, so a later
  // expectation includes the earlier events.
  s32 changes() const {
    s32 n = 0;
    for (const s32 kind : mParent->guiKinds()) n += kind == EGEK_SPINBOX_CHANGED;
    return n;
  }

  // Must stay above mParent, whose initializer makes the probe through this world.
  test::GUIEnvironmentWorld mWorld;
  test::CProbePtr mParent = mWorld.probe(Rect(0, 0, 640, 480));
};

// The value goes 1.00, 1.50, 2.00, 2.50. A half is exact in binary, so repeated steps add no
// rounding error to the compared text.
TEST_F(GUISpinBoxTest, ThreeUpClicksOfHalfAStepFromOneGiveTwoAndAHalf) {
  const auto spin = spinBox(L"1");
  spin->setDecimalPlaces(2);
  spin->setRange(0.f, 10.f);
  spin->setStepSize(0.5f);
  EXPECT_STREQ(spin->getText(), L"1.00");
  for (int i = 0; i < 3; ++i) click(spin->getUpButton());
  EXPECT_STREQ(spin->getText(), L"2.50");
  EXPECT_EQ(changes(), 3);
  // The whole list is compared: the buttons' own EGEK_BUTTON_CLICKED has to end at the spin box
  // and not reach its parent.
  EXPECT_EQ(mParent->guiKinds(), (std::vector<s32>{EGEK_SPINBOX_CHANGED, EGEK_SPINBOX_CHANGED, EGEK_SPINBOX_CHANGED}));
}

// The step keeps its default. Zero less a positive step falls below the range and is clamped back
// to 0, and the event is sent although the value is the same as before.
TEST_F(GUISpinBoxTest, DownAtTheMinimumWritesTheMinimumAndStillTells) {
  const auto spin = spinBox(L"0");
  spin->setDecimalPlaces(2);
  spin->setRange(0.f, 10.f);
  click(spin->getDownButton());
  EXPECT_STREQ(spin->getText(), L"0.00");
  EXPECT_EQ(changes(), 1);
}

TEST_F(GUISpinBoxTest, ReturnInTheEditBoxClampsTheTypedValueAndTells) {
  const auto spin = spinBox(L"");
  spin->setDecimalPlaces(1);
  spin->setRange(-2.f, 4.f);
  auto* edit = static_cast<CGUIEditBox*>(spin->getEditBox().get());
  // Text put straight into the edit box bypasses the spin box's own setText, so 12 stays out of
  // range until Return commits it.
  edit->setText(L"12");
  EXPECT_TRUE(edit->OnEvent(test::keyEvent(tbx::IET_KEY_PRESSED, control::KEY_RETURN)));
  EXPECT_STREQ(spin->getText(), L"4.0");
  EXPECT_EQ(changes(), 1);
  edit->setText(L"-7.25");
  edit->OnEvent(test::keyEvent(tbx::IET_KEY_PRESSED, control::KEY_RETURN));
  EXPECT_STREQ(spin->getText(), L"-2.0");
  EXPECT_EQ(changes(), 2);
}

TEST_F(GUISpinBoxTest, DecimalPlacesChooseTheFormatWithinTheirLimits) {
  struct SCase {
    s32 Places;
    const wchar_t* Format;
    const wchar_t* Text;
  };
  // A negative count selects plain %f, which prints six decimals, and -5 is raised to -1. 10000 is
  // cut to 20. With no decimals the tie 1.5 rounds to the even 2.
  const SCase cases[] = {
      {-1, L"%f", L"1.500000"}, {0, L"%.0f", L"2"},       {3, L"%.3f", L"1.500"},
      {-5, L"%f", L"1.500000"}, {10000, L"%.20f", L"1.50000000000000000000"},
  };
  for (const SCase& c : cases) {
    const auto spin = spinBox(L"1.5");
    spin->setDecimalPlaces(c.Places);
    EXPECT_EQ(spin->getFormatString(), c.Format) << c.Places;
    EXPECT_STREQ(spin->getText(), c.Text) << c.Places;
  }
  const auto widest = spinBox(L"0");
  widest->setDecimalPlaces(10000);
  // The largest f32 is about 3.4e38, so it has 39 digits before the point; with the point and 20
  // decimals that makes 60 characters. No range is set, so the default one must let this value
  // through whole.
  widest->setValue(std::numeric_limits<f32>::max());
  EXPECT_EQ(std::wstring(widest->getText()).size(), 39u + 1u + 20u) << "the largest value with 20 decimals";
}

TEST_F(GUISpinBoxTest, WithoutASkinTheButtonColumnIs16AndWithoutSpritesTheButtonsRead) {
  mWorld.Environment->setSkin(nullptr);
  const auto bare = spinBox(L"0", Rect(0, 0, 100, 20));
  // The column takes the right 16 of 100 pixels, so it starts at 84. One pixel is left free
  // between the two buttons and another between the column and the edit box, which ends at 83.
  EXPECT_EQ(bare->getUpButton()->getRelativeRect(), Rect(84, 0, 100, 10));
  EXPECT_EQ(bare->getDownButton()->getRelativeRect(), Rect(84, 11, 100, 20));
  EXPECT_EQ(bare->getEditBox()->getRelativeRect(), Rect(0, 0, 83, 20));
  EXPECT_STREQ(bare->getUpButton()->getText(), L"+");
  EXPECT_STREQ(bare->getDownButton()->getText(), L"-");
  EXPECT_TRUE(bare->getUpButton()->isSubElement());
  EXPECT_FALSE(bare->getDownButton()->isTabStop());
  EXPECT_TRUE(bare->getEditBox()->isSubElement());

  const IGUISkinPtr skin = mWorld.Environment->createSkin(EGST_WINDOWS_CLASSIC);
  skin->setSize(EGDS_SCROLLBAR_SIZE, 12);
  skin->setSpriteBank(mWorld.Environment->addSpriteBank("spin-sprites"));
  // The skin has to be in place before the next box is made, as that box is expected to take its
  // column width from it: 100 - 12 = 88.
  mWorld.Environment->setSkin(skin);
  const auto skinned = spinBox(L"0", Rect(0, 0, 100, 20));
  EXPECT_EQ(skinned->getUpButton()->getRelativeRect(), Rect(88, 0, 100, 10));
  EXPECT_STREQ(skinned->getUpButton()->getText(), L"") << "the skin's arrows instead";
}

TEST_F(GUISpinBoxTest, LeadingNumericTextCountsAndTheRestReadsZero) {
  const struct {
    // Parsing skips the leading space, accepts a sign and an exponent (-3.5e1 is -35) and stops at
    // the first character that cannot belong to a number. The raised dot in the last case is not a
    // decimal point, so 1 is read.
    const wchar_t* Text;
    f32 Value;
  } cases[] = {{L"12abc", 12.f}, {L"abc", 0.f}, {L"", 0.f}, {L" -3.5e1x", -35.f}, {L"1\u00B72", 1.f}};
  for (const auto& c : cases) {
    const auto spin = spinBox(L"0");
    spin->getEditBox()->setText(c.Text);
    EXPECT_EQ(spin->getValue(), c.Value) << std::wstring(c.Text).size();
  }
}

TEST_F(GUISpinBoxTest, AMinimumAboveTheMaximumHoldsTheMinimumAndNotANumberStays) {
  const auto spin = spinBox(L"3");
  spin->setDecimalPlaces(1);
  // With the limits crossed, 3 is both above the maximum of 1 and below the minimum of 5. The
  // minimum has the last word, so a step up from 5 also ends at 5.
  spin->setRange(5.f, 1.f);
  EXPECT_STREQ(spin->getText(), L"5.0");
  click(spin->getUpButton());
  EXPECT_STREQ(spin->getText(), L"5.0");

  spin->setRange(0.f, 10.f);
  // Comparisons with not-a-number are false, so neither limit replaces it, and subtracting a step
  // leaves it as it is.
  spin->setValue(std::nanf(""));
  EXPECT_TRUE(std::isnan(spin->getValue()));
  click(spin->getDownButton());
  EXPECT_TRUE(std::isnan(spin->getValue())) << "not a number minus a step";
}

TEST_F(GUISpinBoxTest, SetTextRewritesAndClampsTheValue) {
  const auto spin = spinBox(L"0");
  spin->setDecimalPlaces(2);
  spin->setRange(0.f, 5.f);
  // 7.129 is clamped to 5 and then formatted; 3.14159 is within the range and is just rounded to
  // two decimals.
  spin->setText(L"7.129");
  EXPECT_STREQ(spin->getText(), L"5.00");
  spin->setText(L"3.14159");
  EXPECT_STREQ(spin->getText(), L"3.14");
  EXPECT_EQ(changes(), 0) << "only the buttons and Return tell";
}

TEST_F(GUISpinBoxTest, AttributesCarryTheRangeStepAndDecimals) {
  const auto spin = spinBox(L"2");
  spin->setRange(-1.f, 8.f);
  spin->setStepSize(0.25f);
  spin->setDecimalPlaces(3);
  io::CAttributes out;
  spin->serializeAttributes(&out);
  EXPECT_STREQ(out.getAttributeName(0), "Id") << "the element base's first";
  EXPECT_FLOAT_EQ(out.getAttributeAsFloat("Min"), -1.f);
  EXPECT_EQ(out.getAttributeAsInt("DecimalPlaces"), 3);
  EXPECT_EQ(out.getAttributeAsStringW("Caption"), L"2.000");

  const auto read = spinBox(L"0");
  // The reader starts with another value and default settings, so each expected number must come
  // from the attributes.
  read->deserializeAttributes(&out);
  EXPECT_FLOAT_EQ(read->getMin(), -1.f);
  EXPECT_FLOAT_EQ(read->getMax(), 8.f);
  EXPECT_FLOAT_EQ(read->getStepSize(), 0.25f);
  EXPECT_EQ(read->getDecimalPlaces(), 3);
  EXPECT_STREQ(read->getText(), L"2.000");

  // Just three entries are given, and they pass through the same limits as the setters: -5
  // decimals become -1, hence six digits, and the crossed range gives its minimum of 4.
  io::CAttributes bad;
  bad.addInt("DecimalPlaces", -5);
  bad.addFloat("Min", 4.f);
  bad.addFloat("Max", -4.f);
  const auto damaged = spinBox(L"1");
  damaged->deserializeAttributes(&bad);
  EXPECT_EQ(damaged->getDecimalPlaces(), -1);
  EXPECT_STREQ(damaged->getText(), L"4.000000");
}

}  // namespace
}  // namespace orvane::gui
