// The emitter-shape page over a real emitter in a frame under openbox: the
// shape chosen in the list, centre and extent of a box, the groups shown by
// kind, and fields applied when the keyboard focus leaves them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "EffectsWindow/PSPropertiesEmitterShape.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;

class COpenShapePage : public PSPropertiesEmitterShape {
 public:
  using PSPropertiesEmitterShape::m_checkBoxEmitGlobal;
  using PSPropertiesEmitterShape::m_choiceShape;
  using PSPropertiesEmitterShape::m_textCenterX;
  using PSPropertiesEmitterShape::m_textCenterY;
  using PSPropertiesEmitterShape::m_textCenterZ;
  using PSPropertiesEmitterShape::m_textDegreeX;
  using PSPropertiesEmitterShape::m_textDegreeY;
  using PSPropertiesEmitterShape::m_textDegreeZ;
  using PSPropertiesEmitterShape::m_textExtentX;
  using PSPropertiesEmitterShape::m_textExtentY;
  using PSPropertiesEmitterShape::m_textExtentZ;
  using PSPropertiesEmitterShape::m_textHeight;
  using PSPropertiesEmitterShape::m_textInnerRadius;
  using PSPropertiesEmitterShape::m_textOuterRadius;
  using PSPropertiesEmitterShape::PSPropertiesEmitterShape;
};

cindel::CEmitter_Box* BoxOf(const cindel::CEmitterInstancePtr& emitter) {
  cindel::IEmitterShape* shape = emitter->getShape();
  return shape != nullptr && shape->getType() == cindel::EST_BOX ? static_cast<cindel::CEmitter_Box*>(shape)
                                                                 : nullptr;
}

class PSPropertiesEmitterShapeGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mPage = new COpenShapePage(TestFrame());
    ASSERT_NO_FATAL_FAILURE(ShowInFrame(mPage));
    mEmitter = emitter_test_support::MakeEditorEmitter();
  }

  // Picks the item of the shape list as a user does: the list takes the
  // keyboard focus (a field holding it loses it first), then the selection
  // is reported. The list's pop-up menu is not opened.
  void Choose(int item) {
    mPage->m_choiceShape->SetFocus();
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return wxWindow::FindFocus() == mPage->m_choiceShape; }));
    mPage->m_choiceShape->SetSelection(item);
    lanthorn::test::SendCommand(mPage->m_choiceShape, wxEVT_COMMAND_CHOICE_SELECTED);
  }
  void TypeAndLeave(wxTextCtrl* field, const std::string& text) {
    wxTextCtrl* other = field == mPage->m_textCenterY ? mPage->m_textCenterZ : mPage->m_textCenterY;
    ASSERT_TRUE(lanthorn::test::TypeAndLeave(field, text, other));
  }
  std::vector<std::string> Texts(const std::vector<wxTextCtrl*>& fields) const {
    std::vector<std::string> texts;
    for (wxTextCtrl* field : fields) texts.push_back(field->GetValue().utf8_string());
    return texts;
  }

  COpenShapePage* mPage = nullptr;
  cindel::CEmitterInstancePtr mEmitter;
};

TEST_F(PSPropertiesEmitterShapeGui, BoxOnASphereGetsTheStartingEdgesShownAsCentreAndExtent) {
  auto* sphere = new cindel::CEmitter_Sphere(vector3df(1.f, 2.f, 3.f));
  mEmitter->setShape(sphere);
  mPage->SetEmitter(mEmitter);
  ASSERT_NO_FATAL_FAILURE(Choose(cindel::EST_BOX));
  cindel::CEmitter_Box* box = BoxOf(mEmitter);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getBox().MinCorner, vector3df(-10.f, 0.f, -10.f));
  EXPECT_EQ(box->getBox().MaxCorner, vector3df(5.f, 30.f, 10.f));
  EXPECT_EQ(Texts({mPage->m_textCenterX, mPage->m_textCenterY, mPage->m_textCenterZ}),
            (std::vector<std::string>{"-2.500000", "15.000000", "0.000000"}));
  EXPECT_EQ(Texts({mPage->m_textExtentX, mPage->m_textExtentY, mPage->m_textExtentZ}),
            (std::vector<std::string>{"15.000000", "30.000000", "20.000000"}));
  EXPECT_TRUE(mPage->m_textExtentX->IsShown());
  EXPECT_FALSE(mPage->m_textInnerRadius->IsShown());
  SaveScreenshot(mFrame, "psproperties-shape-box.png");

  // The centre moves both edges; the extent resizes around the centre.
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textCenterX, "1.5"));
  EXPECT_EQ(box->getBox().MinCorner, vector3df(-6.f, 0.f, -10.f));
  EXPECT_EQ(box->getBox().MaxCorner, vector3df(9.f, 30.f, 10.f));
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textExtentX, "40"));
  EXPECT_EQ(box->getBox().MinCorner, vector3df(-18.5f, 0.f, -10.f));
  EXPECT_EQ(box->getBox().MaxCorner, vector3df(21.5f, 30.f, 10.f));
  // A text that begins with no number keeps the box.
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textExtentZ, "wide"));
  EXPECT_EQ(box->getBox().MaxCorner, vector3df(21.5f, 30.f, 10.f));
}

TEST_F(PSPropertiesEmitterShapeGui, EveryKindShowsItsGroupsAndStartingValues) {
  struct SCase {
    int type;
    bool extent, radius, height, degree;
    std::vector<std::string> shown;  // inner, outer radius, height when shown
  };
  const std::vector<SCase> cases = {
      {cindel::EST_POINT, false, false, false, false, {}},
      {cindel::EST_BOX, true, false, false, false, {}},
      {cindel::EST_SPHERE, false, true, false, false, {"10.000000", "20.000000"}},
      {cindel::EST_DISC, false, true, false, true, {"10.000000", "20.000000"}},
      {cindel::EST_CYLINDER, false, true, true, false, {"10.000000", "20.000000", "40.000000"}},
  };
  mPage->SetEmitter(mEmitter);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_NO_FATAL_FAILURE(Choose(c.type));
    ASSERT_NE(mEmitter->getShape(), nullptr);
    EXPECT_EQ(mEmitter->getShape()->getType(), c.type);
    EXPECT_EQ(mPage->m_choiceShape->GetSelection(), c.type);
    EXPECT_EQ(mPage->m_textExtentY->IsShown(), c.extent);
    EXPECT_EQ(mPage->m_textOuterRadius->IsShown(), c.radius);
    EXPECT_EQ(mPage->m_textHeight->IsShown(), c.height);
    EXPECT_EQ(mPage->m_textDegreeZ->IsShown(), c.degree);
    EXPECT_TRUE(mPage->m_textCenterX->IsShown());
    if (c.radius) {
      std::vector<std::string> shown = Texts({mPage->m_textInnerRadius, mPage->m_textOuterRadius});
      if (c.height) shown.push_back(mPage->m_textHeight->GetValue().utf8_string());
      EXPECT_EQ(shown, c.shown);
    }
  }
  SaveScreenshot(mFrame, "psproperties-shape-cylinder.png");
}

TEST_F(PSPropertiesEmitterShapeGui,
       TheCurrentKindChosenAgainStartsAfreshAfterTheTypedCentreReachedTheOldShape) {
  auto* sphere = new cindel::CEmitter_Sphere(vector3df(0.f, 0.f, 0.f));
  sphere->setRadiusInner(1.f);
  sphere->setRadiusOuter(2.f);
  cindel::IEmitterShapePtr old(sphere);
  mEmitter->setShape(old);
  mPage->SetEmitter(mEmitter);
  // Typed, then the list clicked: the field loses the focus first.
  ASSERT_TRUE(lanthorn::test::ClickInto(mPage->m_textCenterY));
  mPage->m_textCenterY->SelectAll();
  wxUIActionSimulator keys;
  keys.Text("7");
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mPage->m_textCenterY->GetValue() == "7"; }));
  ASSERT_NO_FATAL_FAILURE(Choose(cindel::EST_SPHERE));
  EXPECT_EQ(old->getCenter(), vector3df(0.f, 7.f, 0.f));
  ASSERT_NE(mEmitter->getShape(), old.get());
  EXPECT_EQ(mEmitter->getShape()->getCenter(), vector3df(0.f, 0.f, 0.f));
  EXPECT_EQ(mPage->m_textCenterY->GetValue(), "0.000000");
  EXPECT_EQ(mPage->m_textOuterRadius->GetValue(), "20.000000");
}

TEST_F(PSPropertiesEmitterShapeGui, RadiiHeightDegreeAndFlagReachTheShape) {
  auto* disc = new cindel::CEmitter_Disc(vector3df(0.f, 0.f, 0.f));
  mEmitter->setShape(disc);
  mEmitter->setGlobalParticles(false);
  mPage->SetEmitter(mEmitter);
  // An inner radius above the outer is kept as typed.
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textOuterRadius, "5"));
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textInnerRadius, "12abc"));
  float inner = 0, outer = 0;
  disc->getRadius(inner, outer);
  EXPECT_EQ(inner, 12.f);
  EXPECT_EQ(outer, 5.f);
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textDegreeY, "90"));
  EXPECT_EQ(disc->getDegree(), vector3df(0.f, 90.f, 0.f));
  // A centre of a shape other than a box is its own centre.
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textCenterZ, "-3"));
  EXPECT_EQ(disc->getCenter(), vector3df(0.f, 0.f, -3.f));
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxEmitGlobal));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mEmitter->getGlobalParticles(); }));

  auto* cylinder = new cindel::CEmitter_Cylinder(vector3df(0.f, 0.f, 0.f));
  mEmitter->setShape(cylinder);
  mPage->SetEmitter(mEmitter);
  EXPECT_TRUE(mPage->m_checkBoxEmitGlobal->GetValue());
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(mPage->m_textHeight, "33"));
  EXPECT_EQ(cylinder->getHeight(), 33.f);
}

}  // namespace
