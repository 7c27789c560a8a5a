// Every one of the 22 kinds as the environment's factory makes them, by type
// name and by code, and drawn in an environment without a skin.
#include <string>

#include <gtest/gtest.h>

#include "gui/CGUIMessageBox.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUICheckBox.h"
#include "orvane/gui/IGUIColorSelectDialog.h"
#include "orvane/gui/IGUIComboBox.h"
#include "orvane/gui/IGUIContextMenu.h"
#include "orvane/gui/IGUIEditBox.h"
#include "orvane/gui/IGUIElementFactory.h"
#include "orvane/gui/IGUIFileOpenDialog.h"
#include "orvane/gui/IGUIImage.h"
#include "orvane/gui/IGUIInOutFader.h"
#include "orvane/gui/IGUIListBox.h"
#include "orvane/gui/IGUIMeshViewer.h"
#include "orvane/gui/IGUIScrollBar.h"
#include "orvane/gui/IGUISpinBox.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/gui/IGUITabControl.h"
#include "orvane/gui/IGUITable.h"
#include "orvane/gui/IGUIToolBar.h"
#include "orvane/gui/IGUIWindow.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::GUIEnvironmentWorld;

// The check goes by runtime type, so an element that reports the right code but is built from
// another class fails it. A null element casts to null and gives false. The instantiations share
// one signature, which lets their addresses stand in the table below.
template <class Kind>
bool isControlKind(IGUIElement* element) {
  return dynamic_cast<Kind*>(element) != nullptr;
}

// Each type code 0 to 21 with its name and the interface of its element.
struct SControlKind {
  const char* Name;
  s32 Code;
  bool (*IsKind)(IGUIElement*);
};

// The codes are written out as numbers, so renumbering an enumerator shows up as a failure. Two
// rows share IGUIContextMenu, and the message box is checked as a plain window. For the modal
// screen the cast proves only that an element exists, so its code and its name have to tell it
// apart.
const SControlKind CONTROL_KINDS[] = {
    {"button", 0, isControlKind<IGUIButton>},
    {"checkBox", 1, isControlKind<IGUICheckBox>},
    {"comboBox", 2, isControlKind<IGUIComboBox>},
    {"contextMenu", 3, isControlKind<IGUIContextMenu>},
    {"menu", 4, isControlKind<IGUIContextMenu>},
    {"editBox", 5, isControlKind<IGUIEditBox>},
    {"fileOpenDialog", 6, isControlKind<IGUIFileOpenDialog>},
    {"colorSelectDialog", 7, isControlKind<IGUIColorSelectDialog>},
    {"inOutFader", 8, isControlKind<IGUIInOutFader>},
    {"image", 9, isControlKind<IGUIImage>},
    {"listBox", 10, isControlKind<IGUIListBox>},
    {"meshViewer", 11, isControlKind<IGUIMeshViewer>},
    {"messageBox", 12, isControlKind<IGUIWindow>},
    {"modalScreen", 13, isControlKind<IGUIElement>},
    {"scrollBar", 14, isControlKind<IGUIScrollBar>},
    {"spinBox", 15, isControlKind<IGUISpinBox>},
    {"staticText", 16, isControlKind<IGUIStaticText>},
    {"tab", 17, isControlKind<IGUITab>},
    {"tabControl", 18, isControlKind<IGUITabControl>},
    {"table", 19, isControlKind<IGUITable>},
    {"toolbar", 20, isControlKind<IGUIToolBar>},
    {"window", 21, isControlKind<IGUIWindow>},
};

class GUIControlKinds : public ::testing::TestWithParam<SControlKind> {};

// Both routes must lead to the same kind: the environment looks the name up, the factory takes the
// code directly.
TEST_P(GUIControlKinds, TheFactoryMakesTheKindByNameAndByCode) {
  const SControlKind& kind = GetParam();
  GUIEnvironmentWorld world;
  const IGUIElementFactoryPtr factory = world.Environment->getDefaultElementFactory();
  EXPECT_STREQ(factory->getCreatableTypeName(kind.Code), kind.Name);
  const test::CProbePtr parent = world.probe(Rect(0, 0, 640, 480));
  // Each checked as soon as it is made: a context menu closes when the
  // next one takes the focus.
  for (const bool byName : {true, false}) {
    const IGUIElementPtr made =
        byName ? world.Environment->addElement(kind.Name, parent.get()) : factory->addElement(kind.Code, parent.get());
    // A failed ASSERT leaves the test body here, before the null pointer is used below.
    ASSERT_TRUE(made) << (byName ? "by name" : "by code");
    EXPECT_EQ(made->getType(), kind.Code);
    EXPECT_STREQ(made->getTypeName(), kind.Name);
    EXPECT_TRUE(kind.IsKind(made.get())) << "the kind's interface";
    EXPECT_EQ(made->getID(), -1);
    // The modal ones stand on a modal screen of their own.
    IGUIElement* above = made->getParent();
    // For codes 6 and 7 the chain is element, modal screen, probe, so the walk goes up one step
    // more. The message box is not in this branch: made this way, its parent is the probe itself.
    if (kind.Code == EGUIET_FILE_OPEN_DIALOG || kind.Code == EGUIET_COLOR_SELECT_DIALOG) {
      ASSERT_NE(above, nullptr);
      EXPECT_EQ(above->getType(), EGUIET_MODAL_SCREEN);
      above = above->getParent();
    }
    EXPECT_EQ(above, parent.get());
  }
}

TEST_P(GUIControlKinds, WithoutASkinTheKindDrawsNothingAndStillTakesInput) {
  const SControlKind& kind = GetParam();
  GUIEnvironmentWorld world;
  IGUIElementPtr element;
  if (kind.Code == EGUIET_MESSAGE_BOX) {
    // The environment makes no message box without a skin; one made
    // directly takes the built-in sizes.
    world.Environment->setSkin(nullptr);
    element = new CGUIMessageBox(world.Environment.get(), L"Caption", L"Text", 3, world.Environment.get(), -1,
                                 Rect(70, 140, 570, 340));
    EXPECT_EQ(static_cast<CGUIMessageBox*>(element.get())->getOkButton()->getRelativeRect().getWidth(), 80);
  } else {
    // The skin is still there while the element is made and goes away afterwards, so a kind that
    // looked up sizes or fonts at creation must also cope with losing them.
    element = world.Environment->addElement(kind.Name);
    ASSERT_TRUE(element);
    world.Environment->setSkin(nullptr);
  }
  // Whatever was recorded while the element was made is dropped, so the two empty lists speak for
  // drawAll alone.
  world.Driver->Rectangles.clear();
  world.Driver->Textures.clear();
  world.Environment->drawAll();
  EXPECT_TRUE(world.Driver->Rectangles.empty());
  EXPECT_TRUE(world.Driver->Textures.empty());
  // Nothing is asserted about the answers to these events. The loops pass when the handlers return
  // without touching the skin that is gone.
  for (const u16 type : {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_UP})
    world.Environment->OnEvent(test::mouseEvent(type, 0, 320, 240));
  for (const u16 type : {tbx::IET_KEY_PRESSED, tbx::IET_KEY_RELEASED})
    world.Environment->OnEvent(test::keyEvent(type, 55));
}

// The suffix of a test's name comes from the kind, as in "/comboBox". GoogleTest wants these
// suffixes unique and made of letters, digits or underscores, which holds for the names in the
// table.
INSTANTIATE_TEST_SUITE_P(Kinds, GUIControlKinds, ::testing::ValuesIn(CONTROL_KINDS),
                         [](const ::testing::TestParamInfo<SControlKind>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orvane::gui
