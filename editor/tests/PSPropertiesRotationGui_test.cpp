// The rotation force field's page over a real field in a frame under
// openbox: the fill, texts applied when the focus leaves them, and the
// start and end sliders that never cross.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "EffectsWindow/PSPropertiesRotation.h"
#include "effectsFormsFixture.h"

namespace {

using orvane::core::vector3df;

// Publishes the two sliders and the text fields that the tests read or type into. The behaviour
// stays that of the page.
class COpenRotationPage : public PSPropertiesRotation {
 public:
  using PSPropertiesRotation::m_sliderEnd;
  using PSPropertiesRotation::m_sliderStart;
  using PSPropertiesRotation::m_textPivotX;
  using PSPropertiesRotation::m_textPivotZ;
  using PSPropertiesRotation::m_textRotationMaxX;
  using PSPropertiesRotation::m_textRotationMinX;
  using PSPropertiesRotation::m_textRotationMinY;
  using PSPropertiesRotation::m_textRotationMinZ;
  using PSPropertiesRotation::PSPropertiesRotation;
};

class PSPropertiesRotationGui : public EffectsFormsGui {
 protected:
  // The field is built before the page, which receives only a raw pointer to it; mField holds the
  // reference that keeps it alive. The vectors are minimum speed, maximum speed and pivot, with no
  // component repeated within a vector, so a mixed-up axis shows.
  void Open(float start, float end) {
    mField = new cindel::CFFRotation(nullptr, vector3df(1.f, 2.f, 3.f), vector3df(4.f, 5.f, 6.f),
                                     vector3df(0.5f, -0.5f, 0.f), start, end);
    mPage = new COpenRotationPage(TestFrame(), mField.get());
    ASSERT_NO_FATAL_FAILURE(ShowInFrame(mPage));
  }
  void TypeAndLeave(wxTextCtrl* field, const std::string& text) {
    // The focus needs a different field to go to, so the pivot's X text hands over to its Z text
    // and all others to X.
    wxTextCtrl* other = field == mPage->m_textPivotX ? mPage->m_textPivotZ : mPage->m_textPivotX;
    ASSERT_TRUE(lanthorn::test::TypeAndLeave(field, text, other));
  }

  boost::intrusive_ptr<cindel::CFFRotation> mField;
  COpenRotationPage* mPage = nullptr;
};

TEST_F(PSPropertiesRotationGui, ShowsTheFieldAndWritesTypedComponentsAlone) {
  ASSERT_NO_FATAL_FAILURE(Open(0.255f, 0.9f));
  EXPECT_EQ(mPage->m_textPivotX->GetValue(), "0.500000");
  EXPECT_EQ(mPage->m_textRotationMinX->GetValue(), "1.000000");
  EXPECT_EQ(mPage->m_textRotationMaxX->GetValue(), "4.000000");
  // The slider counts hundredths and cuts off the rest: 0.255 gives 25. The product needs more
  // than float precision, because 0.9f times 100 rounded to a float is exactly 90, not 89.
  EXPECT_EQ(mPage->m_sliderStart->GetValue(), 25);
  // Truncated: the float nearest 0.9 lies just below it.
  EXPECT_EQ(mPage->m_sliderEnd->GetValue(), 89);
  SaveScreenshot(mFrame, "psproperties-rotation.png");

  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textRotationMinY, "-7.5"));
  // Only Y changes; X and Z of the same vector and the whole maximum speed keep their values.
  EXPECT_EQ(mField->getMinSpeed(), vector3df(1.f, -7.5f, 3.f));
  EXPECT_EQ(mField->getMaxSpeed(), vector3df(4.f, 5.f, 6.f));
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textPivotX, "2"));
  EXPECT_EQ(mField->getPivotPoint(), vector3df(2.f, -0.5f, 0.f));
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textRotationMinZ, "spin"));
  // "spin" holds no number, so Z stays 3 and is not set to 0.
  EXPECT_EQ(mField->getMinSpeed(), vector3df(1.f, -7.5f, 3.f));
}

TEST_F(PSPropertiesRotationGui, StartAndEndDragEachOtherAlong) {
  ASSERT_NO_FATAL_FAILURE(Open(0.2f, 0.6f));
  // Moving the start to 0.8 passes the end at 0.6, so the end is pulled up to 0.8 as well.
  lanthorn::test::EndScrollAt(mPage->m_sliderStart, 80);
  EXPECT_FLOAT_EQ(mField->getStartTime(), 0.8f);
  EXPECT_FLOAT_EQ(mField->getEndTime(), 0.8f);
  EXPECT_EQ(mPage->m_sliderEnd->GetValue(), 80);
  // The same rule in reverse: an end of 0.3 lies before the start at 0.8 and pulls it down.
  lanthorn::test::EndScrollAt(mPage->m_sliderEnd, 30);
  EXPECT_FLOAT_EQ(mField->getEndTime(), 0.3f);
  EXPECT_FLOAT_EQ(mField->getStartTime(), 0.3f);
  EXPECT_EQ(mPage->m_sliderStart->GetValue(), 30);
  // Moves that keep the order move one end alone.
  lanthorn::test::EndScrollAt(mPage->m_sliderEnd, 70);
  EXPECT_FLOAT_EQ(mField->getEndTime(), 0.7f);
  EXPECT_FLOAT_EQ(mField->getStartTime(), 0.3f);
  EXPECT_EQ(mPage->m_sliderStart->GetValue(), 30);
}

}  // namespace
