// The particle page over a real emitter in a frame under openbox: the fill,
// the controls each particle type uses, texts applied when the keyboard
// focus leaves them, the texture animation, the sounds and the dialogs the
// page opens.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/CSInfluenceDialogImpl.h"
#include "EffectsWindow/ColorAnimDialogImpl.h"
#include "EffectsWindow/PSPropertiesParticle.h"
#include "EffectsWindow/SizeAnimDialogImpl.h"
#include "Orvane/EditorFileSystem.h"
#include "effectsFormsFixture.h"
#include "emitterTestSupport.h"

namespace {

// The using-declarations make the page's inherited controls public, so the tests can read and
// drive the real widgets. Nothing is overridden: whatever a test sees comes from the page's own
// handlers. A control that a new test needs must be added to this list first.
class CParticlePageUnderTest : public PSPropertiesParticle {
 public:
  using PSPropertiesParticle::m_buttonAddSound;
  using PSPropertiesParticle::m_buttonColorAnimation;
  using PSPropertiesParticle::m_buttonCSInfluences;
  using PSPropertiesParticle::m_buttonRemoveSound;
  using PSPropertiesParticle::m_buttonSizeAnimation;
  using PSPropertiesParticle::m_buttonUVMapping;
  using PSPropertiesParticle::m_checkBoxDirectionalRotation;
  using PSPropertiesParticle::m_checkBoxLoopable;
  using PSPropertiesParticle::m_checkBoxTextureAnimation;
  using PSPropertiesParticle::m_choiceAlign;
  using PSPropertiesParticle::m_choiceSound;
  using PSPropertiesParticle::m_choiceType;
  using PSPropertiesParticle::m_colourPickerMax;
  using PSPropertiesParticle::m_colourPickerMin;
  using PSPropertiesParticle::m_filePickerMesh;
  using PSPropertiesParticle::m_filePickerSound;
  using PSPropertiesParticle::m_listBoxSounds;
  using PSPropertiesParticle::m_sliderMaxAlpha;
  using PSPropertiesParticle::m_sliderMaxRotation;
  using PSPropertiesParticle::m_sliderMinAlpha;
  using PSPropertiesParticle::m_sliderMinRotation;
  using PSPropertiesParticle::m_sliderSizeVariation;
  using PSPropertiesParticle::m_staticTextAlign;
  using PSPropertiesParticle::m_staticTextHeight;
  using PSPropertiesParticle::m_staticTextInitialRotation;
  using PSPropertiesParticle::m_staticTextMaxRotation;
  using PSPropertiesParticle::m_staticTextMesh;
  using PSPropertiesParticle::m_staticTextMinRotation;
  using PSPropertiesParticle::m_staticTextWidth;
  using PSPropertiesParticle::m_textAnimationLength;
  using PSPropertiesParticle::m_textFramesX;
  using PSPropertiesParticle::m_textFramesY;
  using PSPropertiesParticle::m_textHeight;
  using PSPropertiesParticle::m_textInitialRotationX;
  using PSPropertiesParticle::m_textInitialRotationY;
  using PSPropertiesParticle::m_textInitialRotationZ;
  using PSPropertiesParticle::m_textLayer;
  using PSPropertiesParticle::m_textMaxAlpha;
  using PSPropertiesParticle::m_textMaxLifeTime;
  using PSPropertiesParticle::m_textMaxRotation;
  using PSPropertiesParticle::m_textMinAlpha;
  using PSPropertiesParticle::m_textMinLifeTime;
  using PSPropertiesParticle::m_textMinRotation;
  using PSPropertiesParticle::m_textSizeVariation;
  using PSPropertiesParticle::m_textSoundFadeIn;
  using PSPropertiesParticle::m_textSoundFadeOut;
  using PSPropertiesParticle::m_textSoundRadius;
  using PSPropertiesParticle::m_textWidth;
  using PSPropertiesParticle::PSPropertiesParticle;
};

// Each test gets a fresh page and a fresh emitter that are not yet connected. A test first stores
// its values in mEmitter and then calls SetEmitter, which fills the controls. Values changed
// directly on the emitter afterwards need another SetEmitter call to show up.
class PSPropertiesParticleGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    // A skip or a fatal failure inside the base SetUp only returns from that function, so it has
    // to be tested here. Without the check the page would be built on a frame that may not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    // The page is a child of the frame, and wxWidgets parents delete their children, so the
    // fixture keeps a plain pointer and never deletes it.
    mPage = new CParticlePageUnderTest(TestFrame(wxSize(1000, 900)));
    ASSERT_NO_FATAL_FAILURE(ShowInFrame(mPage));
    mEmitter = emitter_test_support::MakeEditorEmitter();
  }

  // SetSelection changes the choice without sending an event, so the event is sent by hand to run
  // the page's handler.
  void ChooseType(int type) {
    mPage->m_choiceType->SetSelection(type);
    lanthorn::test::SendCommand(mPage->m_choiceType, wxEVT_CHOICE);
  }

  // An emitter holding sounds "s0" ... "s(count-1)", sound i with radius i.
  void AddSounds(int count) {
    // The radius repeats the number in the name, so a radius text tells which sound the fields
    // show: "4" can only belong to "s4".
    for (int i = 0; i < count; ++i) {
      cindel::SEmitterSound sound;
      sound.name = "s" + std::to_string(i);
      sound.radius = i;
      mEmitter->addSound(sound);
    }
  }

  // The names come back in index order, so comparing the result checks the order of the sounds as
  // well as which ones are left.
  std::vector<std::string> SoundNames() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < mEmitter->getSoundCount(); ++i) names.push_back(mEmitter->getSoundName(i));
    return names;
  }

  CParticlePageUnderTest* mPage = nullptr;
  // A test may replace this with a new emitter, but must then pass the new one to SetEmitter, as
  // the page does not look here.
  cindel::CEmitterInstancePtr mEmitter;
};

// Minimum and maximum, width and height, and the three rotations all get different values, so a
// control filled from its neighbour's property fails the comparison.
TEST_F(PSPropertiesParticleGui, FillsEveryControlFromTheEmitterAndWritesNothingBack) {
  mEmitter->ParticlesType = 0;
  mEmitter->setAxisAlignment(2);
  mEmitter->setParticleWidth(2.5f);
  mEmitter->setParticleHeight(0.75f);
  mEmitter->setInitialRotationX(10.f);
  mEmitter->setInitialRotationY(-20.f);
  mEmitter->setInitialRotationZ(0.5f);
  mEmitter->setSizeVariation(35);
  // SColor takes alpha first, then red, green and blue. This colour must therefore appear as alpha
  // 40 and as the picker colour (10, 20, 30).
  mEmitter->setMinStartColor(orvane::video::SColor(40, 10, 20, 30));
  mEmitter->setMaxStartColor(orvane::video::SColor(200, 250, 240, 230));
  mEmitter->setMinLifeTime(1500);
  // This is above 2147483647, the largest signed 32-bit number. A fill that went through a signed
  // int would show -294967296 instead.
  mEmitter->setMaxLifeTime(4000000000u);
  mEmitter->setInitialRotMin(-45);
  mEmitter->setInitialRotMax(90);
  mEmitter->setDirectionalRotation(false);
  mEmitter->setRenderingLayer(3, false);
  mEmitter->setHasTextureAnimation(true);
  mEmitter->setTextureAnimationTiles(4, 2);
  mEmitter->setTextureAnimationLength(800);
  mEmitter->setMeshFile("meshes/rock.bdae");
  mPage->SetEmitter(mEmitter);

  // Float properties are shown with six decimals, the integer ones as plain digits. The texts are
  // compared exactly, so a change of format fails here too.
  const lanthorn::test::FieldTexts shown = {
      {mPage->m_textWidth, "2.500000"},
      {mPage->m_textHeight, "0.750000"},
      {mPage->m_textInitialRotationX, "10.000000"},
      {mPage->m_textInitialRotationY, "-20.000000"},
      {mPage->m_textInitialRotationZ, "0.500000"},
      {mPage->m_textSizeVariation, "35"},
      {mPage->m_textMinAlpha, "40"},
      {mPage->m_textMaxAlpha, "200"},
      {mPage->m_textMinLifeTime, "1500"},
      {mPage->m_textMaxLifeTime, "4000000000"},
      {mPage->m_textMinRotation, "-45"},
      {mPage->m_textMaxRotation, "90"},
      {mPage->m_textLayer, "3"},
      {mPage->m_textFramesX, "4"},
      {mPage->m_textFramesY, "2"},
      {mPage->m_textAnimationLength, "800"},
  };
  lanthorn::test::ExpectFieldTexts(shown);
  EXPECT_EQ(mPage->m_choiceType->GetSelection(), 0);
  EXPECT_EQ(mPage->m_choiceAlign->GetSelection(), 2);
  EXPECT_EQ(mPage->m_sliderSizeVariation->GetValue(), 35);
  // The pickers carry only red, green and blue; the alpha of the same stored colour is shown by
  // its own slider and text.
  EXPECT_EQ(mPage->m_colourPickerMin->GetColour(), wxColour(10, 20, 30));
  EXPECT_EQ(mPage->m_colourPickerMax->GetColour(), wxColour(250, 240, 230));
  EXPECT_EQ(mPage->m_sliderMinAlpha->GetValue(), 40);
  EXPECT_EQ(mPage->m_sliderMaxAlpha->GetValue(), 200);
  EXPECT_EQ(mPage->m_sliderMinRotation->GetValue(), -45);
  EXPECT_EQ(mPage->m_sliderMaxRotation->GetValue(), 90);
  EXPECT_FALSE(mPage->m_checkBoxDirectionalRotation->GetValue());
  EXPECT_TRUE(mPage->m_checkBoxTextureAnimation->GetValue());
  EXPECT_TRUE(mPage->m_textFramesX->IsEnabled());
  // The picker is filled although type 0 hides the mesh row, so the path is already there when the
  // user switches to the mesh type.
  EXPECT_EQ(mPage->m_filePickerMesh->GetPath(), "meshes/rock.bdae");
  EXPECT_EQ(mPage->GetEmitter(), mEmitter);
  SaveScreenshot(mFrame, "psproperties-particle-filled.png");

  // Without texture animation the frame and length fields read 1.
  mEmitter->setHasTextureAnimation(false);
  // The same emitter is passed again on purpose: SetEmitter has to refill the controls even when
  // the pointer has not changed.
  mPage->SetEmitter(mEmitter);
  // The 1 is for display only. The emitter still holds 4 by 2 tiles and a length of 800, which is
  // why the tile count is read again below.
  for (wxTextCtrl* field : {mPage->m_textFramesX, mPage->m_textFramesY, mPage->m_textAnimationLength}) {
    EXPECT_EQ(field->GetValue(), "1");
    EXPECT_FALSE(field->IsEnabled());
  }
  EXPECT_TRUE(mPage->m_buttonUVMapping->IsEnabled());
  // Refreshing wrote nothing back.
  EXPECT_EQ(mEmitter->getTextureAnimationHorizontalTiles(), 4);
  // Alpha and rotation are shown by both a slider and a text, so filling one could trigger the
  // handler of the other; the stored values must survive that.
  EXPECT_EQ(mEmitter->getMinStartColor().getAlpha(), 40u);
  EXPECT_EQ(mEmitter->getInitialRotMax(), 90);
}

// Values an effects file may hold: the page shows them and stores nothing.
TEST_F(PSPropertiesParticleGui, ValuesOutOfRangeAreShownWithoutBeingWrittenBack) {
  // Type 9 and alignment -4 match no entry of their choices. Both choices must then show no
  // selection at all, not the nearest entry, while the emitter keeps the odd numbers.
  mEmitter->ParticlesType = 9;
  mEmitter->setAxisAlignment(-4);
  // NaN compares unequal even to itself, so the check below has to use std::isnan; EXPECT_EQ could
  // not pass.
  mEmitter->setParticleWidth(std::numeric_limits<float>::quiet_NaN());
  // A slider holds its position to its own range. If the fill copied that position back, the
  // stored number would change, so the text and the emitter are both checked for -30.
  mEmitter->setSizeVariation(-30);
  mEmitter->setInitialRotMin(720);
  mEmitter->setHasTextureAnimation(true);
  // Zero tiles would be refused if typed into the field, but a stored zero is still shown as it
  // is. 255 is the largest count that typing accepts.
  mEmitter->setTextureAnimationTiles(0, 255);
  mPage->SetEmitter(mEmitter);
  EXPECT_EQ(mPage->m_choiceType->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(mPage->m_choiceAlign->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(mPage->m_textFramesX->GetValue(), "0");
  EXPECT_EQ(mPage->m_textFramesY->GetValue(), "255");
  EXPECT_EQ(mPage->m_textSizeVariation->GetValue(), "-30");
  EXPECT_EQ(mPage->m_textMinRotation->GetValue(), "720");
  EXPECT_EQ(mEmitter->ParticlesType, 9);
  EXPECT_EQ(mEmitter->getAxisAlignment(), -4);
  EXPECT_TRUE(std::isnan(mEmitter->getParticleWidth()));
  EXPECT_EQ(mEmitter->getSizeVariation(), -30);
  EXPECT_EQ(mEmitter->getInitialRotMin(), 720);
  EXPECT_EQ(mEmitter->getTextureAnimationHorizontalTiles(), 0);
}

// All rows run on one page, so each type starts from the state the previous one left behind. The
// final return from type 6 to type 1 checks that the width label, the height row and the two
// buttons come back after the mesh layout.
TEST_F(PSPropertiesParticleGui, EachParticleTypeShowsTheControlsItUses) {
  mPage->SetEmitter(mEmitter);
  // One row gives the complete expected state for a type. Row 2, for example, expects the rotation
  // sliders off, the alignment row shown, the three rotation texts off and the normal width and
  // height rows.
  struct SCase {
    int type;
    bool rotationSliders;  // the initial-rotation sliders, texts and labels enabled
    bool alignment;        // "&Align by:" shown and enabled
    bool initialRotation;  // the three initial-rotation texts enabled
    bool mesh;             // the mesh row shown, the height row hidden
  };
  const SCase cases[] = {
      {0, true, false, true, false}, {1, true, false, false, false}, {2, false, true, false, false},
      {3, true, false, true, false}, {4, true, false, false, false}, {5, false, true, false, false},
      {6, true, false, false, true}, {1, true, false, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.type);
    ChooseType(c.type);
    // The index of the choice entry is stored directly as the particle type, so the order of the
    // entries must match the type numbers.
    EXPECT_EQ(mEmitter->ParticlesType, c.type);
    // The casts give the list a single element type; a braced list of slider, text and label
    // pointers could not be deduced in a range-for.
    for (wxWindow* rotation :
         {static_cast<wxWindow*>(mPage->m_sliderMinRotation),
          static_cast<wxWindow*>(mPage->m_sliderMaxRotation),
          static_cast<wxWindow*>(mPage->m_textMinRotation), static_cast<wxWindow*>(mPage->m_textMaxRotation),
          static_cast<wxWindow*>(mPage->m_staticTextMinRotation),
          static_cast<wxWindow*>(mPage->m_staticTextMaxRotation)})
      EXPECT_EQ(rotation->IsEnabled(), c.rotationSliders);
    EXPECT_EQ(mPage->m_choiceAlign->IsShown(), c.alignment);
    EXPECT_EQ(mPage->m_choiceAlign->IsEnabled(), c.alignment);
    EXPECT_EQ(mPage->m_staticTextAlign->IsShown(), c.alignment);
    // GetLabel keeps the mnemonic ampersand, so it belongs in the expected text. The label stays
    // the same for all types, including those that hide it.
    EXPECT_EQ(mPage->m_staticTextAlign->GetLabel(), "&Align by:");
    EXPECT_EQ(mPage->m_textInitialRotationX->IsEnabled(), c.initialRotation);
    EXPECT_EQ(mPage->m_textInitialRotationZ->IsEnabled(), c.initialRotation);
    EXPECT_EQ(mPage->m_staticTextInitialRotation->IsEnabled(), c.initialRotation);
    // For the mesh type the width row stays visible and only changes its label, while the height
    // row makes way for the mesh row.
    EXPECT_EQ(mPage->m_staticTextWidth->GetLabel(), c.mesh ? "Particle scale:" : "Particle &width:");
    EXPECT_EQ(mPage->m_textHeight->IsShown(), !c.mesh);
    EXPECT_EQ(mPage->m_staticTextHeight->IsShown(), !c.mesh);
    EXPECT_EQ(mPage->m_filePickerMesh->IsShown(), c.mesh);
    EXPECT_EQ(mPage->m_staticTextMesh->IsShown(), c.mesh);
    // The UV mapping and colour animation buttons are disabled for the mesh type alone.
    EXPECT_EQ(mPage->m_buttonUVMapping->IsEnabled(), !c.mesh);
    EXPECT_EQ(mPage->m_buttonColorAnimation->IsEnabled(), !c.mesh);
    if (c.type == 6) SaveScreenshot(mFrame, "psproperties-particle-mesh.png");
  }
}

// The cases run in order on one emitter and build on each other. "tall" is expected to leave the
// height at 2 because "2x" has just stored that, and the later alpha cases still expect the red,
// green and blue set at the start.
TEST_F(PSPropertiesParticleGui, TextsApplyWhenTheFocusLeavesThem) {
  mEmitter->ParticlesType = 0;  // free quads: every field enabled
  mEmitter->setMinStartColor(orvane::video::SColor(40, 10, 20, 30));
  // The frame and length fields are disabled without texture animation, and a disabled field
  // cannot take the focus for typing.
  mEmitter->setHasTextureAnimation(true);
  mEmitter->setTextureAnimationTiles(4, 2);
  mPage->SetEmitter(mEmitter);
  // Each entry names a field, the text typed into it and a check of the emitter afterwards.
  // Entries that capture this also compare the slider paired with the field.
  const std::vector<lanthorn::test::STypedText<cindel::CEmitterInstance>> cases = {
      {mPage->m_textWidth, "3.5",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getParticleWidth(), 3.5f); }},
      // The leading number is applied, the rest ignored.
      {mPage->m_textHeight, "2x",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getParticleHeight(), 2.f); }},
      {mPage->m_textHeight, "tall",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getParticleHeight(), 2.f); }},
      {mPage->m_textInitialRotationY, "-12.25",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getInitialRotationY(), -12.25f); }},
      {mPage->m_textSizeVariation, "70",
       [this](const cindel::CEmitterInstance& e) {
         // The slider has to follow the typed text, or the two controls would show different
         // values for one property.
         EXPECT_EQ(e.getSizeVariation(), 70);
         EXPECT_EQ(mPage->m_sliderSizeVariation->GetValue(), 70);
       }},
      {mPage->m_textMinAlpha, "128",
       [this](const cindel::CEmitterInstance& e) {
         // Only the alpha part of the colour may change; red, green and blue stay 10, 20 and 30.
         EXPECT_EQ(e.getMinStartColor(), orvane::video::SColor(128, 10, 20, 30));
         EXPECT_EQ(mPage->m_sliderMinAlpha->GetValue(), 128);
       }},
      // Alpha has one byte: held to 0-255.
      {mPage->m_textMinAlpha, "300",
       [](const cindel::CEmitterInstance& e) {
         // The limit has to be applied before the value is cut to a byte: 300 would otherwise wrap
         // to 44.
         EXPECT_EQ(e.getMinStartColor(), orvane::video::SColor(255, 10, 20, 30));
       }},
      {mPage->m_textMinAlpha, "-5",
       [](const cindel::CEmitterInstance& e) {
         // Likewise -5 would wrap to 251, almost opaque, where 0 is expected.
         EXPECT_EQ(e.getMinStartColor(), orvane::video::SColor(0, 10, 20, 30));
       }},
      {mPage->m_textMaxLifeTime, "3000",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getMaxLifeTime(), 3000u); }},
      {mPage->m_textMinRotation, "-90",
       [this](const cindel::CEmitterInstance& e) {
         EXPECT_EQ(e.getInitialRotMin(), -90);
         EXPECT_EQ(mPage->m_sliderMinRotation->GetValue(), -90);
       }},
      {mPage->m_textLayer, "7",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getRenderingLayer(), 7); }},
      {mPage->m_textFramesX, "8",
       [](const cindel::CEmitterInstance& e) {
         // The emitter's setter takes both tile counts at once, so storing a new horizontal count
         // must pass the other one on unchanged.
         EXPECT_EQ(e.getTextureAnimationHorizontalTiles(), 8);
         EXPECT_EQ(e.getTextureAnimationVerticalTiles(), 2);
       }},
      // Frame counts outside 1-255 are not stored.
      {mPage->m_textFramesY, "0",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getTextureAnimationVerticalTiles(), 2); }},
      {mPage->m_textFramesY, "300",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getTextureAnimationVerticalTiles(), 2); }},
      {mPage->m_textFramesY, "255",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getTextureAnimationVerticalTiles(), 255); }},
      {mPage->m_textAnimationLength, "640",
       [](const cindel::CEmitterInstance& e) { EXPECT_EQ(e.getTextureAnimationLength(), 640); }},
  };
  ASSERT_NO_FATAL_FAILURE(
      lanthorn::test::ExpectTypedTextsApply(cases, *mEmitter, mPage->m_textWidth, mPage->m_textHeight));
}

// Here the input comes from the other controls, and the paired text has to follow the slider. The
// steps share one emitter: the alpha of 77 set first is what the colour picker step later expects
// to find.
TEST_F(PSPropertiesParticleGui, SlidersColoursAndBoxesApply) {
  mEmitter->setMaxStartColor(orvane::video::SColor(200, 1, 2, 3));
  mEmitter->setDirectionalRotation(false);
  mPage->SetEmitter(mEmitter);
  lanthorn::test::EndScrollAt(mPage->m_sliderMaxAlpha, 77);
  EXPECT_EQ(mEmitter->getMaxStartColor(), orvane::video::SColor(77, 1, 2, 3));
  EXPECT_EQ(mPage->m_textMaxAlpha->GetValue(), "77");
  lanthorn::test::EndScrollAt(mPage->m_sliderMaxRotation, 150);
  EXPECT_EQ(mEmitter->getInitialRotMax(), 150);
  EXPECT_EQ(mPage->m_textMaxRotation->GetValue(), "150");
  lanthorn::test::EndScrollAt(mPage->m_sliderSizeVariation, 10);
  EXPECT_EQ(mEmitter->getSizeVariation(), 10);

  // A picked colour keeps the stored alpha.
  mPage->m_colourPickerMax->SetColour(wxColour(90, 80, 70));
  // SetColour sends no event, so the event a user's pick would cause is built here and given to
  // the picker's handler.
  wxColourPickerEvent picked(mPage->m_colourPickerMax, mPage->m_colourPickerMax->GetId(),
                             wxColour(90, 80, 70));
  mPage->m_colourPickerMax->GetEventHandler()->ProcessEvent(picked);
  // Red, green and blue come from the picker and 77 from the alpha slider moved earlier. Taking
  // the picker's own alpha would make the colour opaque.
  EXPECT_EQ(mEmitter->getMaxStartColor(), orvane::video::SColor(77, 90, 80, 70));

  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxDirectionalRotation));
  // The click arrives through the event loop, so the test pumps events until the emitter has
  // changed.
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mEmitter->getDirectionalRotation(); }));

  // Ticking the texture animation stores the frame and length texts.
  mPage->m_textFramesX->ChangeValue("3");
  // ChangeValue sends no text event. The emitter therefore learns of 3, 5 and 900 only when the
  // box is ticked, which is what this step checks.
  mPage->m_textFramesY->ChangeValue("5");
  mPage->m_textAnimationLength->ChangeValue("900");
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxTextureAnimation));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mEmitter->getHasTextureAnimation(); }));
  EXPECT_EQ(mEmitter->getTextureAnimationHorizontalTiles(), 3);
  EXPECT_EQ(mEmitter->getTextureAnimationVerticalTiles(), 5);
  EXPECT_EQ(mEmitter->getTextureAnimationLength(), 900);
  EXPECT_TRUE(mPage->m_textFramesY->IsEnabled());
  // This event arrives while the box is still ticked, so the animation must stay on. The handler
  // has to read the state of the box: one that flipped the setting on each event would switch it
  // off here and on again with the next event, failing the check for false.
  lanthorn::test::SendCommand(mPage->m_checkBoxTextureAnimation, wxEVT_CHECKBOX);
  mPage->m_checkBoxTextureAnimation->SetValue(false);
  lanthorn::test::SendCommand(mPage->m_checkBoxTextureAnimation, wxEVT_CHECKBOX);
  EXPECT_FALSE(mEmitter->getHasTextureAnimation());
  EXPECT_FALSE(mPage->m_textFramesY->IsEnabled());
  // Unticking disables the fields but leaves their texts, unlike a refill by SetEmitter, which
  // puts 1 into them.
  EXPECT_EQ(mPage->m_textFramesY->GetValue(), "5");

  // The mesh picker stores a picked path; an empty one changes nothing.
  mEmitter->setMeshFile("old.bdae");
  for (const char* path : {"", "meshes/new.bdae"}) {
    mPage->m_filePickerMesh->SetPath(path);
    wxFileDirPickerEvent changed(wxEVT_FILEPICKER_CHANGED, mPage->m_filePickerMesh,
                                 mPage->m_filePickerMesh->GetId(), path);
    mPage->m_filePickerMesh->GetEventHandler()->ProcessEvent(changed);
  }
  EXPECT_EQ(mEmitter->getMeshFile(), "meshes/new.bdae");
}

// Removing a sound moves the later ones down, so the selected indexes go stale during the removal.
// With 2 and 5 selected, removing index 2 first puts "s6" at index 5, and a simple ascending loop
// would delete "s6" instead of "s5".
TEST_F(PSPropertiesParticleGui, RemovingSelectedSoundsRemovesExactlyThose) {
  struct SCase {
    std::vector<int> selected;
    int shown;  // the sound chosen in the sound choice before
    std::vector<std::string> left;
    std::string shownAfter;
  };
  // The rows also fix which sound is shown afterwards. A shown sound that survives stays shown,
  // even at a new index. If it was removed, the next one left takes its place: "s5" gives way to
  // "s6". With nothing left after it, the last one is shown: "s4" once 5 and 6 are gone. With no
  // sounds left, nothing is shown.
  const SCase cases[] = {
      {{2, 5}, 3, {"s0", "s1", "s3", "s4", "s6"}, "s3"},
      {{2, 5}, 5, {"s0", "s1", "s3", "s4", "s6"}, "s6"},
      {{2, 5}, 6, {"s0", "s1", "s3", "s4", "s6"}, "s6"},
      {{5, 6}, 6, {"s0", "s1", "s2", "s3", "s4"}, "s4"},
      {{0, 1, 2, 3, 4, 5, 6}, 0, {}, ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.selected.size());
    // Removal changes the emitter, so each row needs a new one with all seven sounds.
    mEmitter = emitter_test_support::MakeEditorEmitter();
    AddSounds(7);
    mPage->SetEmitter(mEmitter);
    mPage->m_choiceSound->SetSelection(c.shown);
    // Selecting by code sends no event, so the fields are refreshed directly to match the chosen
    // sound before the removal.
    mPage->UpdateSoundFields();
    // The list allows several selections, and each call adds one to those already made.
    for (int i : c.selected) mPage->m_listBoxSounds->SetSelection(i);
    lanthorn::test::SendCommand(mPage->m_buttonRemoveSound);
    EXPECT_EQ(SoundNames(), c.left);
    // The counts are fatal checks, so a list that was not refilled stops the test before the shown
    // entry is compared.
    ASSERT_EQ(mPage->m_listBoxSounds->GetCount(), c.left.size());
    ASSERT_EQ(mPage->m_choiceSound->GetCount(), c.left.size());
    wxArrayInt stillSelected;
    // No row stays selected, so the old row numbers do not carry over to the sounds that moved
    // into them.
    EXPECT_EQ(mPage->m_listBoxSounds->GetSelections(stillSelected), 0);
    EXPECT_EQ(mPage->m_choiceSound->GetStringSelection().utf8_string(), c.shownAfter);
    EXPECT_EQ(mPage->m_textSoundRadius->IsEnabled(), !c.left.empty());
    if (!c.left.empty()) {
      // Dropping the leading "s" leaves the radius that AddSounds stored, so the field must have
      // been refilled for the sound now shown.
      EXPECT_EQ(mPage->m_textSoundRadius->GetValue(), c.shownAfter.substr(1));
    }
  }
}

// The sound fields are stricter than the size fields. There "2x" is applied as 2, whereas here
// "12m" and "1.5" are refused as a whole and the stored number stays.
TEST_F(PSPropertiesParticleGui, SoundFieldsApplyOnlyWholeNumbers) {
  mPage->SetEmitter(mEmitter);
  // No sounds: empty and disabled.
  for (wxTextCtrl* field : {mPage->m_textSoundRadius, mPage->m_textSoundFadeIn, mPage->m_textSoundFadeOut}) {
    EXPECT_EQ(field->GetValue(), "");
    EXPECT_FALSE(field->IsEnabled());
  }
  EXPECT_FALSE(mPage->m_checkBoxLoopable->IsEnabled());
  EXPECT_FALSE(mPage->m_checkBoxLoopable->GetValue());

  AddSounds(2);
  // AddSounds writes straight into the emitter, so the page must be filled again before its choice
  // lists the two sounds.
  mPage->SetEmitter(mEmitter);
  EXPECT_EQ(mPage->m_choiceSound->GetSelection(), 0);
  // Working on the second sound shows that edits go to the chosen index and not simply to the
  // first sound.
  mPage->m_choiceSound->SetSelection(1);
  lanthorn::test::SendCommand(mPage->m_choiceSound, wxEVT_CHOICE);
  EXPECT_EQ(mPage->m_textSoundRadius->GetValue(), "1");
  // Each row checks all three numbers, so a value written to the wrong property is noticed. The
  // expected numbers add up over the rows: 25 stays in the radius column after the first.
  struct SCase {
    wxTextCtrl* field;
    std::string typed;
    int radius, fadeIn, fadeOut;
  };
  const std::vector<SCase> cases = {
      {mPage->m_textSoundRadius, "25", 25, 0, 0},        {mPage->m_textSoundRadius, "12m", 25, 0, 0},
      {mPage->m_textSoundFadeIn, "-300", 25, -300, 0},   {mPage->m_textSoundFadeOut, "1.5", 25, -300, 0},
      {mPage->m_textSoundFadeOut, "400", 25, -300, 400},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // The focus moves on to the width text, which is outside the sound fields, so leaving the
    // field is the only thing that applies the text.
    ASSERT_TRUE(lanthorn::test::TypeAndLeave(c.field, c.typed, mPage->m_textWidth));
    EXPECT_EQ(mEmitter->getSoundRadius(1), c.radius);
    EXPECT_EQ(mEmitter->getSoundFadeIn(1), c.fadeIn);
    EXPECT_EQ(mEmitter->getSoundFadeOut(1), c.fadeOut);
  }
  // Enter applies as well; an empty text applies nothing.
  mPage->m_textSoundRadius->ChangeValue("");
  // No focus change is involved here: the Enter event alone has to run the handler. The empty text
  // must not be read as 0, so the radius stays 25.
  lanthorn::test::SendCommand(mPage->m_textSoundRadius, wxEVT_TEXT_ENTER);
  EXPECT_EQ(mEmitter->getSoundRadius(1), 25);
  mPage->m_textSoundRadius->ChangeValue("40");
  lanthorn::test::SendCommand(mPage->m_textSoundRadius, wxEVT_TEXT_ENTER);
  EXPECT_EQ(mEmitter->getSoundRadius(1), 40);
  ASSERT_TRUE(lanthorn::test::ClickAt(mPage->m_checkBoxLoopable));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mEmitter->getSoundLoopable(1); }));
  // The first sound must be untouched by everything typed and clicked for the second one.
  EXPECT_FALSE(mEmitter->getSoundLoopable(0));
  EXPECT_EQ(mEmitter->getSoundRadius(0), 0);
}

// A sound is added only if the file system finds its file, and it is stored under the name the
// file system returns, not as the picker's text.
TEST_F(PSPropertiesParticleGui, AddSoundStoresTheFileSystemsFullName) {
  mPage->SetEmitter(mEmitter);
  const std::filesystem::path file = mDir.path() / "boom.wav";
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before it is looked up. Its four characters are no playable sound: being found is enough.
  std::ofstream(file) << "RIFF";
  // The expected name comes from the editor's own file system, since its form of the path may
  // differ from the one std::filesystem gives.
  const std::string full = GetEditorFileSystem()->getAbsolutePath(file.string().c_str());
  // A path the file system does not find, then an empty one, add nothing.
  for (const std::string& path : {(mDir.path() / "missing.wav").string(), std::string()}) {
    mPage->m_filePickerSound->SetPath(wxString::FromUTF8(path));
    lanthorn::test::SendCommand(mPage->m_buttonAddSound);
  }
  EXPECT_EQ(mEmitter->getSoundCount(), 0);
  mPage->m_filePickerSound->SetPath(wxString::FromUTF8(file.string()));
  lanthorn::test::SendCommand(mPage->m_buttonAddSound);
  ASSERT_EQ(SoundNames(), std::vector<std::string>{full});
  // A new sound starts with radius 10, no fade-in and no looping.
  EXPECT_EQ(mEmitter->getSoundRadius(0), 10);
  EXPECT_EQ(mEmitter->getSoundFadeIn(0), 0);
  EXPECT_FALSE(mEmitter->getSoundLoopable(0));
  // The button must refresh the list, the choice and the fields itself, as SetEmitter is not
  // called again. The added sound becomes the chosen one, which enables the radius field.
  EXPECT_EQ(mPage->m_listBoxSounds->GetString(0).utf8_string(), full);
  EXPECT_EQ(mPage->m_choiceSound->GetStringSelection().utf8_string(), full);
  EXPECT_EQ(mPage->m_textSoundRadius->GetValue(), "10");
  EXPECT_TRUE(mPage->m_textSoundRadius->IsEnabled());
  SaveScreenshot(mFrame, "psproperties-particle-sound.png");
}

TEST_F(PSPropertiesParticleGui, TheDialogButtonsOpenTheirDialogsModally) {
  mPage->SetEmitter(mEmitter);
  bool colour = false, size = false, influences = false;
  // A modal dialog blocks its caller until it closes, so the check is passed in as a callback that
  // runs while the dialog is open.
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<ColorAnimDialogImpl>(
      mPage->m_buttonColorAnimation,
      [&](ColorAnimDialogImpl* dialog) { colour = dialog->GetParent() == mPage; }));
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<SizeAnimDialogImpl>(
      mPage->m_buttonSizeAnimation,
      [&](SizeAnimDialogImpl* dialog) { size = dialog->GetParent() == mPage; }));
  ASSERT_TRUE(lanthorn::test::ClickIntoModal<cindel::CSInfluenceDialogImpl>(
      mPage->m_buttonCSInfluences,
      [&](cindel::CSInfluenceDialogImpl* dialog) { influences = dialog->GetParent() == mPage; }));
  // The flags start as false, so they also catch a callback that never ran, besides a dialog with
  // a parent other than the page.
  EXPECT_TRUE(colour);
  EXPECT_TRUE(size);
  EXPECT_TRUE(influences);
  // Each dialog was destroyed when it closed.
  for (wxWindow* window : wxTopLevelWindows) EXPECT_EQ(dynamic_cast<wxDialog*>(window), nullptr);
}

}  // namespace
