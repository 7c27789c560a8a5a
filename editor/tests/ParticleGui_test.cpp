// The particle page's form on a frame: its members in their grid, the
// start values, the forty-five handlers each reached by its own event and
// no other, the six fields that also take Enter, through the display, and
// the form used alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EffectsWindow/Particle.h"
#include "effectsFormsFixture.h"

namespace {

using lanthorn::test::SConnectRow;

// The names of the called handlers, in call order. It lives at file scope, outside the form, so it
// outlasts each form and each test and has to be emptied before a count is taken from it.
std::vector<std::string> sParticleCalls;

// The form with its members open to the test.
class COpenParticle : public Particle {
 public:
  using Particle::m_buttonAddSound;
  using Particle::m_buttonColorAnimation;
  using Particle::m_buttonCSInfluences;
  using Particle::m_buttonRemoveSound;
  using Particle::m_buttonSizeAnimation;
  using Particle::m_buttonUVMapping;
  using Particle::m_checkBoxDirectionalRotation;
  using Particle::m_checkBoxLoopable;
  using Particle::m_checkBoxTextureAnimation;
  using Particle::m_choiceAlign;
  using Particle::m_choiceSound;
  using Particle::m_choiceType;
  using Particle::m_colourPickerMax;
  using Particle::m_colourPickerMin;
  using Particle::m_filePickerMesh;
  using Particle::m_filePickerSound;
  using Particle::m_listBoxSounds;
  using Particle::m_scrolledWindow;
  using Particle::m_sliderMaxAlpha;
  using Particle::m_sliderMaxRotation;
  using Particle::m_sliderMinAlpha;
  using Particle::m_sliderMinRotation;
  using Particle::m_sliderSizeVariation;
  using Particle::m_staticTextAlign;
  using Particle::m_staticTextAnimationLength;
  using Particle::m_staticTextFrames;
  using Particle::m_staticTextHeight;
  using Particle::m_staticTextInitialRotation;
  using Particle::m_staticTextLayer;
  using Particle::m_staticTextMaxAlpha;
  using Particle::m_staticTextMaxColor;
  using Particle::m_staticTextMaxLifeTime;
  using Particle::m_staticTextMaxRotation;
  using Particle::m_staticTextMesh;
  using Particle::m_staticTextMinAlpha;
  using Particle::m_staticTextMinColor;
  using Particle::m_staticTextMinLifeTime;
  using Particle::m_staticTextMinRotation;
  using Particle::m_staticTextSizeVariation;
  using Particle::m_staticTextSoundParams;
  using Particle::m_staticTextSounds;
  using Particle::m_staticTextType;
  using Particle::m_staticTextWidth;
  using Particle::m_textAnimationLength;
  using Particle::m_textFramesX;
  using Particle::m_textFramesY;
  using Particle::m_textHeight;
  using Particle::m_textInitialRotationX;
  using Particle::m_textInitialRotationY;
  using Particle::m_textInitialRotationZ;
  using Particle::m_textLayer;
  using Particle::m_textMaxAlpha;
  using Particle::m_textMaxLifeTime;
  using Particle::m_textMaxRotation;
  using Particle::m_textMinAlpha;
  using Particle::m_textMinLifeTime;
  using Particle::m_textMinRotation;
  using Particle::m_textSizeVariation;
  using Particle::m_textSoundFadeIn;
  using Particle::m_textSoundFadeOut;
  using Particle::m_textSoundRadius;
  using Particle::m_textWidth;
  using Particle::Particle;
};

// Records every handler call and lets the event go on, as the form does.
class CRecordingParticle : public COpenParticle {
 public:
  using COpenParticle::COpenParticle;

 protected:
  // The names must match the strings in ParticleRows letter for letter, as the log is compared
  // with them. A handler left out here would still run in the form but leave no entry in the log.
  // The last argument is the event class of the handler's signature, so scroll, focus, colour and
  // file handlers each need their own.
  RECORD_FORM_HANDLER(sParticleCalls, OnTypeChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnAlignChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnWidthKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnHeightKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnInitialRotationXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnInitialRotationYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnInitialRotationZKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSizeVariationChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSizeVariationKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMinColourChanged, wxColourPickerEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMinAlphaChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMinAlphaKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMaxColourChanged, wxColourPickerEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMaxAlphaChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMaxAlphaKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMinLifeTimeKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMaxLifeTimeKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMinRotationChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMinRotationKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMaxRotationChanged, wxScrollEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMaxRotationKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnDirectionalRotation, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnLayerKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnTextureAnimation, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnFramesXTextEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnFramesXKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnFramesYTextEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnFramesYKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnAnimationLengthTextEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnAnimationLengthKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnUVMapping, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnColorAnimation, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSizeAnimation, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnCSInfluences, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnMeshFileChanged, wxFileDirPickerEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnAddSound, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnRemoveSound, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSoundChoice, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSoundRadiusTextEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSoundRadiusKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSoundFadeInTextEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSoundFadeInKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSoundFadeOutTextEnter, wxCommandEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnSoundFadeOutKillFocus, wxFocusEvent)
  RECORD_FORM_HANDLER(sParticleCalls, OnLoopable, wxCommandEvent)
};

// The connection table as data: the control, the event type and the handler it must reach. It is a
// template because the members are open only through the using declarations of the test classes,
// and it serves both the recording form and the plain open one. The rows hold pointers into the
// form, so they are good only while the form lives.
template <class Form>
std::vector<SConnectRow> ParticleRows(Form& f) {
  // There is one row per handler, 45 in all: 19 for leaving a field, 6 for Enter, 5 for sliders, 3
  // for choices, 2 for colours, 3 for check boxes, 6 for buttons and 1 for the mesh file. A field
  // that takes Enter has two rows with the same source, as m_textFramesX does; the handler test
  // relies on that to tell the two kinds of field apart.
  return {
      {f.m_choiceType, wxEVT_COMMAND_CHOICE_SELECTED, "OnTypeChoice"},
      {f.m_choiceAlign, wxEVT_COMMAND_CHOICE_SELECTED, "OnAlignChoice"},
      {f.m_textWidth, wxEVT_KILL_FOCUS, "OnWidthKillFocus"},
      {f.m_textHeight, wxEVT_KILL_FOCUS, "OnHeightKillFocus"},
      {f.m_textInitialRotationX, wxEVT_KILL_FOCUS, "OnInitialRotationXKillFocus"},
      {f.m_textInitialRotationY, wxEVT_KILL_FOCUS, "OnInitialRotationYKillFocus"},
      {f.m_textInitialRotationZ, wxEVT_KILL_FOCUS, "OnInitialRotationZKillFocus"},
      {f.m_sliderSizeVariation, wxEVT_SCROLL_CHANGED, "OnSizeVariationChanged"},
      {f.m_textSizeVariation, wxEVT_KILL_FOCUS, "OnSizeVariationKillFocus"},
      {f.m_colourPickerMin, wxEVT_COMMAND_COLOURPICKER_CHANGED, "OnMinColourChanged"},
      {f.m_sliderMinAlpha, wxEVT_SCROLL_CHANGED, "OnMinAlphaChanged"},
      {f.m_textMinAlpha, wxEVT_KILL_FOCUS, "OnMinAlphaKillFocus"},
      {f.m_colourPickerMax, wxEVT_COMMAND_COLOURPICKER_CHANGED, "OnMaxColourChanged"},
      {f.m_sliderMaxAlpha, wxEVT_SCROLL_CHANGED, "OnMaxAlphaChanged"},
      {f.m_textMaxAlpha, wxEVT_KILL_FOCUS, "OnMaxAlphaKillFocus"},
      {f.m_textMinLifeTime, wxEVT_KILL_FOCUS, "OnMinLifeTimeKillFocus"},
      {f.m_textMaxLifeTime, wxEVT_KILL_FOCUS, "OnMaxLifeTimeKillFocus"},
      {f.m_sliderMinRotation, wxEVT_SCROLL_CHANGED, "OnMinRotationChanged"},
      {f.m_textMinRotation, wxEVT_KILL_FOCUS, "OnMinRotationKillFocus"},
      {f.m_sliderMaxRotation, wxEVT_SCROLL_CHANGED, "OnMaxRotationChanged"},
      {f.m_textMaxRotation, wxEVT_KILL_FOCUS, "OnMaxRotationKillFocus"},
      {f.m_checkBoxDirectionalRotation, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnDirectionalRotation"},
      {f.m_textLayer, wxEVT_KILL_FOCUS, "OnLayerKillFocus"},
      {f.m_checkBoxTextureAnimation, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnTextureAnimation"},
      {f.m_textFramesX, wxEVT_COMMAND_TEXT_ENTER, "OnFramesXTextEnter"},
      {f.m_textFramesX, wxEVT_KILL_FOCUS, "OnFramesXKillFocus"},
      {f.m_textFramesY, wxEVT_COMMAND_TEXT_ENTER, "OnFramesYTextEnter"},
      {f.m_textFramesY, wxEVT_KILL_FOCUS, "OnFramesYKillFocus"},
      {f.m_textAnimationLength, wxEVT_COMMAND_TEXT_ENTER, "OnAnimationLengthTextEnter"},
      {f.m_textAnimationLength, wxEVT_KILL_FOCUS, "OnAnimationLengthKillFocus"},
      {f.m_buttonUVMapping, wxEVT_COMMAND_BUTTON_CLICKED, "OnUVMapping"},
      {f.m_buttonColorAnimation, wxEVT_COMMAND_BUTTON_CLICKED, "OnColorAnimation"},
      {f.m_buttonSizeAnimation, wxEVT_COMMAND_BUTTON_CLICKED, "OnSizeAnimation"},
      {f.m_buttonCSInfluences, wxEVT_COMMAND_BUTTON_CLICKED, "OnCSInfluences"},
      {f.m_filePickerMesh, wxEVT_COMMAND_FILEPICKER_CHANGED, "OnMeshFileChanged"},
      {f.m_buttonAddSound, wxEVT_COMMAND_BUTTON_CLICKED, "OnAddSound"},
      {f.m_buttonRemoveSound, wxEVT_COMMAND_BUTTON_CLICKED, "OnRemoveSound"},
      {f.m_choiceSound, wxEVT_COMMAND_CHOICE_SELECTED, "OnSoundChoice"},
      {f.m_textSoundRadius, wxEVT_COMMAND_TEXT_ENTER, "OnSoundRadiusTextEnter"},
      {f.m_textSoundRadius, wxEVT_KILL_FOCUS, "OnSoundRadiusKillFocus"},
      {f.m_textSoundFadeIn, wxEVT_COMMAND_TEXT_ENTER, "OnSoundFadeInTextEnter"},
      {f.m_textSoundFadeIn, wxEVT_KILL_FOCUS, "OnSoundFadeInKillFocus"},
      {f.m_textSoundFadeOut, wxEVT_COMMAND_TEXT_ENTER, "OnSoundFadeOutTextEnter"},
      {f.m_textSoundFadeOut, wxEVT_KILL_FOCUS, "OnSoundFadeOutKillFocus"},
      {f.m_checkBoxLoopable, wxEVT_COMMAND_CHECKBOX_CLICKED, "OnLoopable"},
  };
}

// Gives each test of the form an empty call log on top of what the shared fixture for the effects
// forms sets up.
class ParticleGui : public EffectsFormsGui {
 protected:
  void SetUp() override {
    EffectsFormsGui::SetUp();
    // The log is shared by the tests of one process, so calls recorded by an earlier test would
    // otherwise still be in it when the next one starts.
    sParticleCalls.clear();
  }
};

TEST_F(ParticleGui, LaysOutItsControlsRowByRow) {
  // The form is made with new and not deleted here: it is a child of the test frame, and wxWidgets
  // destroys child windows together with their parent.
  auto* form = new CRecordingParticle(TestFrame());
  CRecordingParticle& f = *form;
  // Only the parent is passed to the constructor, so this id and the size below are the form's own
  // defaults.
  EXPECT_EQ(form->GetId(), 1006);
  EXPECT_EQ(form->GetSize(), wxSize(954, 702));
  // The form itself holds a single item, the scrolled window. With proportion 1 and wxEXPAND it
  // takes all the room of the vertical box, less a border of 5; the other controls sit inside it.
  lanthorn::test::ExpectControlTree(form, "box V",
                                    {{0, "wxScrolledWindow", f.m_scrolledWindow, 1, wxEXPAND | wxALL, 5}});
  auto* grid = dynamic_cast<wxFlexGridSizer*>(f.m_scrolledWindow->GetSizer());
  // The cast gives null when the window has no sizer as well as when it has one of another class,
  // so the test stops here before the grid is used.
  ASSERT_NE(grid, nullptr);
  // Eighteen rows of five make 90 cells, but the last row below lists only a spacer and the check
  // box. The grid is therefore expected to hold 17 * 5 + 2 = 87 items.
  EXPECT_EQ(grid->GetRows(), 18);
  EXPECT_EQ(grid->GetCols(), 5);
  // The grid's cells, row by row: a member, or null for a spacer.
  const std::vector<std::vector<wxWindow*>> rows = {
      {f.m_staticTextType, f.m_choiceType, f.m_staticTextAlign, f.m_choiceAlign, nullptr},
      {f.m_staticTextWidth, f.m_textWidth, f.m_staticTextHeight, f.m_textHeight, nullptr},
      {f.m_staticTextInitialRotation, f.m_textInitialRotationX, f.m_textInitialRotationY,
       f.m_textInitialRotationZ, nullptr},
      {f.m_staticTextSizeVariation, f.m_sliderSizeVariation, f.m_textSizeVariation, nullptr, nullptr},
      {f.m_staticTextMinColor, f.m_colourPickerMin, f.m_staticTextMinAlpha, f.m_sliderMinAlpha,
       f.m_textMinAlpha},
      {f.m_staticTextMaxColor, f.m_colourPickerMax, f.m_staticTextMaxAlpha, f.m_sliderMaxAlpha,
       f.m_textMaxAlpha},
      {f.m_staticTextMinLifeTime, f.m_textMinLifeTime, f.m_staticTextMaxLifeTime, f.m_textMaxLifeTime,
       nullptr},
      {f.m_staticTextMinRotation, f.m_sliderMinRotation, f.m_textMinRotation, nullptr, nullptr},
      {f.m_staticTextMaxRotation, f.m_sliderMaxRotation, f.m_textMaxRotation, nullptr, nullptr},
      {f.m_checkBoxDirectionalRotation, nullptr, f.m_staticTextLayer, f.m_textLayer, nullptr},
      {f.m_checkBoxTextureAnimation, nullptr, nullptr, nullptr, nullptr},
      {f.m_staticTextFrames, f.m_textFramesX, f.m_textFramesY, nullptr, nullptr},
      {f.m_staticTextAnimationLength, f.m_textAnimationLength, nullptr, nullptr, nullptr},
      {f.m_buttonUVMapping, f.m_buttonColorAnimation, f.m_buttonSizeAnimation, f.m_buttonCSInfluences,
       nullptr},
      {f.m_staticTextMesh, f.m_filePickerMesh, nullptr, nullptr, nullptr},
      {f.m_staticTextSounds, f.m_listBoxSounds, f.m_filePickerSound, f.m_buttonAddSound,
       f.m_buttonRemoveSound},
      {f.m_staticTextSoundParams, f.m_choiceSound, f.m_textSoundRadius, f.m_textSoundFadeIn,
       f.m_textSoundFadeOut},
      {nullptr, f.m_checkBoxLoopable},
  };
  // A grid sizer keeps its items as one flat list, filled row by row, so the index runs on across
  // the rows and is not reset. Item 5, for example, is the first of the second row,
  // m_staticTextWidth. Spacers count as items too, so a missing one would shift all that follow.
  size_t index = 0;
  for (size_t r = 0; r < rows.size(); ++r)
    for (wxWindow* member : rows[r]) {
      SCOPED_TRACE("row " + std::to_string(r + 1) + " item " + std::to_string(index));
      // A grid with too few items ends the test here, before GetItem is asked for an index it does
      // not have.
      ASSERT_LT(index, grid->GetItemCount());
      wxSizerItem* item = grid->GetItem(index++);
      if (member == nullptr) {
        EXPECT_TRUE(item->IsSpacer());
        // Spacers are checked for stretching, proportion 1 with wxEXPAND, and the loop then goes
        // on, since they have no window, parent or border to compare.
        EXPECT_EQ(item->GetProportion(), 1);
        EXPECT_EQ(item->GetFlag(), FormSizerFlags(grid, wxEXPAND));
        continue;
      }
      EXPECT_EQ(item->GetWindow(), member);
      // The sizer belongs to the scrolled window, so the controls it places must be that window's
      // children; as children of the form they would not scroll with it.
      EXPECT_EQ(member->GetParent(), f.m_scrolledWindow);
      EXPECT_EQ(item->GetBorder(), 5);
    }
  // The loop proves only that the expected items are there. This comparison also catches extra
  // items after the last one.
  EXPECT_EQ(index, grid->GetItemCount());
  // The items the table gives flags or a proportion of their own.
  struct SItem {
    wxWindow* member;
    int proportion;
    int flags;
  };
  // Neighbours that look alike differ here on purpose of the check: of the two alpha sliders only
  // the maximum one expands, and of the three sound fields only the radius and the fade in are
  // aligned right. The mesh picker is the one entry with a proportion of 1. Controls not listed
  // have had only their place, parent and border checked.
  const SItem items[] = {
      {f.m_staticTextType, 0, wxALL},
      {f.m_sliderMinAlpha, 0, wxALL},
      {f.m_sliderMaxAlpha, 0, wxALL | wxEXPAND},
      {f.m_filePickerMesh, 1, wxALL | wxEXPAND},
      {f.m_listBoxSounds, 0, wxALL | wxEXPAND},
      {f.m_buttonAddSound, 0, wxALL | wxALIGN_RIGHT},
      {f.m_choiceSound, 0, wxALL | wxEXPAND},
      {f.m_textSoundRadius, 0, wxALL | wxALIGN_RIGHT},
      {f.m_textSoundFadeIn, 0, wxALL | wxALIGN_RIGHT},
      {f.m_textSoundFadeOut, 0, wxALL},
  };
  for (const SItem& expected : items) {
    // This looks the item up by its window, not by its index, so the list above may stand in any
    // order. It gives null for a window that is not in the grid.
    wxSizerItem* item = grid->GetItem(expected.member);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetProportion(), expected.proportion) << expected.member->GetName();
    // The expected flags pass through FormSizerFlags together with the grid, as for the spacers
    // above; a new entry in the list takes the plain wx flags.
    EXPECT_EQ(item->GetFlag(), FormSizerFlags(grid, expected.flags)) << expected.member->GetName();
  }
}

TEST_F(ParticleGui, OpensWithTheStartValues) {
  auto* form = new CRecordingParticle(TestFrame());
  CRecordingParticle& f = *form;
  // The ampersands mark the keyboard mnemonics and are part of the expected text. The two alpha
  // labels differ in this: the minimum one has a mnemonic, the maximum one has none.
  const std::vector<std::pair<wxStaticText*, const char*>> labels = {
      {f.m_staticTextType, "Particle &type:"},
      {f.m_staticTextAlign, "&Align by:"},
      {f.m_staticTextWidth, "Particle &width:"},
      {f.m_staticTextHeight, "Particle &height:"},
      {f.m_staticTextInitialRotation, "&Initial rotation (x, y, z):"},
      {f.m_staticTextSizeVariation, "Particle &size variation:"},
      {f.m_staticTextMinColor, "Particle minimum start c&olor:"},
      {f.m_staticTextMinAlpha, "A&lpha:"},
      {f.m_staticTextMaxColor, "Particle maximum start color:"},
      {f.m_staticTextMaxAlpha, "Alpha:"},
      {f.m_staticTextMinLifeTime, "Minimum li&fe time (ms):"},
      {f.m_staticTextMaxLifeTime, "Maximum life time (ms):"},
      {f.m_staticTextMinRotation, "Minimum initial rotation (around &Z-axis):"},
      {f.m_staticTextMaxRotation, "Maximum initial rotation (around Z-axis):"},
      {f.m_staticTextLayer, "Renderin&g layer:"},
      {f.m_staticTextFrames, "Texture animation frames (x, y):"},
      {f.m_staticTextAnimationLength, "Texture animation length (ms):"},
      {f.m_staticTextMesh, "Mes&h file:"},
      {f.m_staticTextSounds, "Sounds:"},
      {f.m_staticTextSoundParams, "Sound Radius, Fade In and Fade Out:"},
  };
  for (const auto& [label, text] : labels) {
    // GetLabel keeps the ampersand and GetLabelText drops it: "Particle &type:" must come back
    // whole from the first and as "Particle type:" from the second.
    EXPECT_EQ(label->GetLabel(), text);
    EXPECT_EQ(label->GetLabelText(), wxStripMenuCodes(text));
  }
  // The order matters as well as the words, because a choice reports its selection as an index: 0
  // is "Quad (free)" and 6 is "Mesh".
  const char* types[] = {"Quad (free)",
                         "Quad (billboard)",
                         "Quad (axis aligned)",
                         "Triangle (free)",
                         "Triangle (billboard)",
                         "Triangle (axis aligned)",
                         "Mesh"};
  // The count is asserted, not just expected, so that the loop never asks for a string past the
  // end.
  ASSERT_EQ(f.m_choiceType->GetCount(), 7u);
  for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(f.m_choiceType->GetString(i), types[i]);
  EXPECT_EQ(f.m_choiceType->GetSelection(), 0);
  ASSERT_EQ(f.m_choiceAlign->GetCount(), 3u);
  // Of the three alignments only the middle one is checked by name; it is also the one selected at
  // the start.
  EXPECT_EQ(f.m_choiceAlign->GetString(1), "Y-axis");
  EXPECT_EQ(f.m_choiceAlign->GetSelection(), 1);
  // A new form has no sounds, so both the choice for the sound parameters and the list start
  // empty.
  EXPECT_EQ(f.m_choiceSound->GetCount(), 0u);
  EXPECT_EQ(f.m_listBoxSounds->GetCount(), 0u);
  EXPECT_TRUE(f.m_listBoxSounds->HasMultipleSelection());
  EXPECT_EQ(f.m_listBoxSounds->GetMinSize().y, 100);

  // Every text field empty; right-aligned but for the layer, frame,
  // animation-length and sound fields, which alone take Enter (not the layer).
  struct SField {
    wxTextCtrl* field;
    bool right;
    bool enter;
    const char* tip;
  };
  // There are 19 fields. The first twelve are right-aligned and do not take Enter, the last six
  // are the other way round, and the layer field is neither. A null tip stands for no tooltip and
  // is compared as an empty string.
  const SField fields[] = {
      {f.m_textWidth, true, false, nullptr},
      {f.m_textHeight, true, false, nullptr},
      {f.m_textInitialRotationX, true, false, nullptr},
      {f.m_textInitialRotationY, true, false, nullptr},
      {f.m_textInitialRotationZ, true, false, nullptr},
      {f.m_textSizeVariation, true, false, nullptr},
      {f.m_textMinAlpha, true, false, nullptr},
      {f.m_textMaxAlpha, true, false, nullptr},
      {f.m_textMinLifeTime, true, false, nullptr},
      {f.m_textMaxLifeTime, true, false, nullptr},
      {f.m_textMinRotation, true, false, nullptr},
      {f.m_textMaxRotation, true, false, nullptr},
      {f.m_textLayer, false, false, nullptr},
      {f.m_textFramesX, false, true, nullptr},
      {f.m_textFramesY, false, true, nullptr},
      {f.m_textAnimationLength, false, true, nullptr},
      {f.m_textSoundRadius, false, true, "Sound radius (m)"},
      {f.m_textSoundFadeIn, false, true, "Sound fade in time (ms)"},
      {f.m_textSoundFadeOut, false, true, "Sound fade out time (ms)"},
  };
  for (const SField& field : fields) {
    SCOPED_TRACE(field.field->GetId());
    EXPECT_TRUE(field.field->GetValue().empty());
    EXPECT_EQ(field.field->HasFlag(wxTE_RIGHT), field.right);
    // Without wxTE_PROCESS_ENTER a text control sends no text-enter event, so the Enter rows of
    // ParticleRows could not be reached from the keyboard in a field that lacks the style.
    EXPECT_EQ(field.field->HasFlag(wxTE_PROCESS_ENTER), field.enter);
    EXPECT_EQ(field.field->GetToolTipText(), field.tip ? wxString(field.tip) : wxString());
  }
  EXPECT_EQ(f.m_buttonCSInfluences->GetToolTipText(), "Set weights for local and world space influences");
  struct SSlider {
    wxSlider* slider;
    int value, min, max, width;
  };
  // The start values are not all in the middle of their range: the size variation stands at 50 of
  // 100, but both alphas stand at 50 of 255. A width of -1 is the wxWidgets default, no minimum
  // set. The text fields beside the sliders are empty at this point, although the sliders already
  // have values.
  const SSlider sliders[] = {{f.m_sliderSizeVariation, 50, 0, 100, 200},
                             {f.m_sliderMinAlpha, 50, 0, 255, -1},
                             {f.m_sliderMaxAlpha, 50, 0, 255, -1},
                             {f.m_sliderMinRotation, 0, -180, 180, 200},
                             {f.m_sliderMaxRotation, 0, -180, 180, 200}};
  for (const SSlider& slider : sliders) {
    EXPECT_EQ(slider.slider->GetValue(), slider.value);
    EXPECT_EQ(slider.slider->GetMin(), slider.min);
    EXPECT_EQ(slider.slider->GetMax(), slider.max);
    EXPECT_EQ(slider.slider->GetMinSize().x, slider.width);
  }
  for (wxColourPickerCtrl* picker : {f.m_colourPickerMin, f.m_colourPickerMax}) {
    // Both pickers start at opaque black; the alpha of 255 here is the colour's own and is
    // separate from the alpha sliders, which start at 50.
    EXPECT_EQ(picker->GetColour(), wxColour(0, 0, 0, 255));
    EXPECT_TRUE(picker->HasFlag(wxCLRP_SHOW_LABEL));
  }
  for (wxCheckBox* box :
       {f.m_checkBoxDirectionalRotation, f.m_checkBoxTextureAnimation, f.m_checkBoxLoopable})
    EXPECT_FALSE(box->GetValue());
  using lanthorn::test::SPickerDialog;
  EXPECT_EQ(SPickerDialog::Message(f.m_filePickerMesh), "Select a mesh");
  EXPECT_EQ(SPickerDialog::Wildcard(f.m_filePickerMesh), "*.bdae");
  EXPECT_EQ(SPickerDialog::Message(f.m_filePickerSound), "Select a file");
  // A wildcard is a list of description and pattern pairs parted by bars, so this one offers three
  // filters with the wave files first. The mesh picker has a bare pattern without a description.
  EXPECT_EQ(SPickerDialog::Wildcard(f.m_filePickerSound), "Wave files|*.wav|BRUM files|*.brn|All files|*");
  // The form is put on the screen only for the picture, after the start values have been checked,
  // so showing it cannot change what was compared.
  ShowInFrame(form);
  SaveScreenshot(mFrame, "ParticleGui.png");
}

TEST_F(ParticleGui, EveryHandlerIsReachedByItsOwnEventOnly) {
  auto* form = new CRecordingParticle(TestFrame());
  CRecordingParticle& f = *form;
  lanthorn::test::ExpectConnectTable(ParticleRows(f), sParticleCalls);
  // One entry for each of the 45 rows: a handler that was missed or called twice would change the
  // count.
  EXPECT_EQ(sParticleCalls.size(), 45u);
  // Enter reaches nothing in the fields without an Enter row; the sound
  // file picker reaches nothing at all.
  std::vector<wxWindow*> focusOnly;
  // Picks out the fields that report only the loss of focus. The width field is kept, as its
  // single row is wxEVT_KILL_FOCUS; m_textFramesX is dropped, as another row has the same source
  // with the Enter event. That leaves 19 - 6 = 13 fields. Both loops build their own table, but
  // the rows name the same controls, so the sources can be compared as pointers.
  for (const SConnectRow& row : ParticleRows(f)) {
    if (row.type != wxEVT_KILL_FOCUS) continue;
    bool enter = false;
    for (const SConnectRow& other : ParticleRows(f))
      enter = enter || (other.source == row.source && other.type == wxEVT_COMMAND_TEXT_ENTER);
    if (!enter) focusOnly.push_back(row.source);
  }
  EXPECT_EQ(focusOnly.size(), 13u);
  // Text updates are sent as well, so typing in these fields must not call a handler before the
  // focus leaves them.
  lanthorn::test::ExpectNoHandler(focusOnly, {wxEVT_COMMAND_TEXT_ENTER, wxEVT_COMMAND_TEXT_UPDATED},
                                  sParticleCalls);
  // Choosing a sound file or a list entry calls nothing by itself; the two sound buttons have
  // handlers of their own in the table.
  lanthorn::test::ExpectNoHandler({f.m_filePickerSound, f.m_listBoxSounds},
                                  {wxEVT_COMMAND_FILEPICKER_CHANGED, wxEVT_COMMAND_LISTBOX_SELECTED},
                                  sParticleCalls);
  // The sliders are connected to wxEVT_SCROLL_CHANGED alone. A connection to all scroll events
  // would also call the handler while the thumb is dragged, and this check would then fail.
  lanthorn::test::ExpectNoHandler({f.m_sliderSizeVariation, f.m_sliderMinAlpha, f.m_sliderMinRotation},
                                  {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_LINEDOWN},
                                  sParticleCalls);
}

// Through the display: Enter in a frame field reports it at once, and again
// when the focus leaves; Enter in the width field reports nothing.
TEST_F(ParticleGui, SixFieldsAlsoTakeEnter) {
  auto* form = new CRecordingParticle(TestFrame());
  ShowInFrame(form);
  // Simulated keys go to whichever window has the keyboard focus, so the form must be shown and
  // the field clicked before anything is typed.
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textFramesX));
  // A field the frame first gave the focus to may have reported leaving it.
  sParticleCalls.clear();
  wxUIActionSimulator input;
  {
    // The filter is made before the keys are sent and lives only for this block, so each block
    // counts its own key releases from the start.
    CInputFilter keys;
    input.Text("4");
    input.Char(WXK_RETURN);
    // The simulated input arrives through the event loop, not during the calls above. Two
    // releases, one for the digit and one for Return, mean that both keys have come through and
    // the log can be read.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return keys.keyUps >= 2; }));
  }
  // The focus is still in the field, so Enter alone is logged, once.
  EXPECT_EQ(sParticleCalls, std::vector<std::string>{"OnFramesXTextEnter"});
  // The click into the width field takes the focus away from the frame field, which adds the
  // second entry.
  ASSERT_TRUE(lanthorn::test::ClickInto(form->m_textWidth));
  EXPECT_EQ(sParticleCalls, (std::vector<std::string>{"OnFramesXTextEnter", "OnFramesXKillFocus"}));
  {
    CInputFilter keys;
    input.Text("3");
    input.Char(WXK_RETURN);
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return keys.keyUps >= 2; }));
  }
  // Still the two entries from before: Enter in the width field adds none, and as the focus has
  // not left it, OnWidthKillFocus has not been called either.
  EXPECT_EQ(sParticleCalls.size(), 2u);
  // Shows that the keys did reach the field, so the unchanged log is not due to lost input.
  EXPECT_EQ(form->m_textWidth->GetValue(), "3");
  SaveScreenshot(mFrame, "ParticleTypedGui.png");
}

TEST_F(ParticleGui, TheFormAloneLetsEveryEventGoOn) {
  // The plain open form is used here because it overrides no handler: the events reach the form's
  // own ones. These must skip the event, since wxWidgets otherwise stops looking for further
  // handlers, and a text control needs to see its own loss of focus.
  auto* form = new COpenParticle(TestFrame());
  lanthorn::test::ExpectEveryRowSkipped(ParticleRows(*form));
}

}  // namespace
