// The controls' kinds as the environment's factory makes them, by type name
// and by code, and every kind drawn in an environment without a skin.
#include <string>

#include <gtest/gtest.h>

#include "gui/CGUIMessageBox.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/gui/IGUIElementFactory.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::GUIEnvironmentWorld;

struct SControlKind {
  const char* Name;
  s32 Code;
};

const SControlKind CONTROL_KINDS[] = {{"button", EGUIET_BUTTON},          {"checkBox", EGUIET_CHECK_BOX},
                               {"fileOpenDialog", EGUIET_FILE_OPEN_DIALOG}, {"image", EGUIET_IMAGE},
                               {"listBox", EGUIET_LIST_BOX},       {"meshViewer", EGUIET_MESH_VIEWER},
                               {"messageBox", EGUIET_MESSAGE_BOX}, {"modalScreen", EGUIET_MODAL_SCREEN},
                               {"scrollBar", EGUIET_SCROLL_BAR},   {"window", EGUIET_WINDOW},
                               {"inOutFader", EGUIET_IN_OUT_FADER}, {"toolbar", EGUIET_TOOL_BAR},
                               {"contextMenu", EGUIET_CONTEXT_MENU}, {"menu", EGUIET_MENU}, {"tab", EGUIET_TAB},
                               {"tabControl", EGUIET_TAB_CONTROL}, {"comboBox", EGUIET_COMBO_BOX}};

class GUIControlKinds : public ::testing::TestWithParam<SControlKind> {};

TEST_P(GUIControlKinds, TheFactoryMakesTheKindByNameAndByCode) {
  const SControlKind& kind = GetParam();
  GUIEnvironmentWorld world;
  const IGUIElementPtr byName = world.Environment->addElement(kind.Name);
  ASSERT_TRUE(byName);
  // The modal ones stand on a modal screen of their own.
  EXPECT_EQ(byName->getType(), kind.Code);
  EXPECT_STREQ(byName->getTypeName(), kind.Name);
  const IGUIElementPtr byCode = world.Environment->getDefaultElementFactory()->addElement(kind.Code, nullptr);
  ASSERT_TRUE(byCode);
  EXPECT_EQ(byCode->getType(), kind.Code);
  EXPECT_EQ(world.Log.count("This GUI element kind is not available in this build yet"), 0);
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
    element = world.Environment->addElement(kind.Name);
    ASSERT_TRUE(element);
    world.Environment->setSkin(nullptr);
  }
  world.Driver->Rectangles.clear();
  world.Driver->Textures.clear();
  world.Environment->drawAll();
  EXPECT_TRUE(world.Driver->Rectangles.empty());
  EXPECT_TRUE(world.Driver->Textures.empty());
  for (const u16 type : {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_UP})
    world.Environment->OnEvent(test::mouseEvent(type, 0, 320, 240));
  for (const u16 type : {tbx::IET_KEY_PRESSED, tbx::IET_KEY_RELEASED})
    world.Environment->OnEvent(test::keyEvent(type, 55));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GUIControlKinds, ::testing::ValuesIn(CONTROL_KINDS),
                         [](const ::testing::TestParamInfo<SControlKind>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orvane::gui
