// The GUI environment: construction with the built-in font and skin, its two
// reference counts, sprite banks and factories, focus and look-ups,
// tooltips on the engine clock and the routing of framework input events.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/CGUIBuiltInFont.h"
#include "guiEnvironmentTestSupport.h"
#include "orvane/gui/IGUIElementFactory.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/io/CTbxFileSystem.h"
#include "testSupport.h"

namespace orvane::gui {
namespace {

using Rect = core::rect<s32>;
using test::CProbe;
using test::CProbePtr;
using test::GUIEnvironmentWorld;
using test::keyEvent;
using test::mouseEvent;

// Puts the value together low byte first, so the result depends neither on the host's byte order
// nor on the pointer's alignment.
u16 readU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// The top byte is cast before its shift, because as a plain int a byte of 128 or more would be
// shifted into the sign bit.
u32 readU32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

// ---- construction ----

TEST(GUIEnvironmentConstruction, TheBuiltInFontImageIsTheSmallFourBitBitmap) {
  // The offsets are those of a BMP file: a file header of 14 bytes, then an info header of 40
  // bytes that begins at offset 14.
  const u8* bmp = BUILT_IN_FONT_DATA;
  EXPECT_EQ(std::memcmp(bmp, "BM", 2), 0);
  // The pixel data begins at 74 and takes 128 x 128 pixels at half a byte each: 74 + 8192 = 8266.
  EXPECT_EQ(readU32(bmp + 2), 8266u) << "file size";
  // The two headers take 14 + 40 = 54 bytes and the five palette entries 4 bytes each, which gives
  // 54 + 20 = 74.
  EXPECT_EQ(readU32(bmp + 10), 74u) << "pixel data offset";
  EXPECT_EQ(static_cast<s32>(readU32(bmp + 18)), 128) << "width";
  EXPECT_EQ(static_cast<s32>(readU32(bmp + 22)), 128) << "height";
  EXPECT_EQ(readU16(bmp + 28), 4u) << "bits per pixel";
  EXPECT_EQ(readU32(bmp + 30), 0u) << "uncompressed";
  EXPECT_EQ(readU32(bmp + 46), 5u) << "palette colours";
}

TEST(GUIEnvironmentConstruction, HoldsTheDefaultFontTheMetallicSkinAndARootTabGroup) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  EXPECT_EQ(environment.getFontNames(), std::vector<std::string>{"#DefaultFont"});
  IGUIFontPtr font = environment.getBuiltInFont();
  ASSERT_TRUE(font);
  // Every printable ASCII character has its own glyph.
  auto* bitmap = dynamic_cast<CGUIFont*>(font.get());
  ASSERT_NE(bitmap, nullptr);
  // The codes 32 to 126 make 95 characters, the space included.
  EXPECT_EQ(bitmap->getAreas().size(), 95u);
  EXPECT_GT(font->getDimension(L"W").Width, font->getDimension(L"i").Width);
  EXPECT_GT(font->getDimension(L"A").Height, 8u);
  EXPECT_EQ(world.Log->count("Error: Could not load built-in Font. Did you compile without the BMP loader?"), 0);

  IGUISkinPtr skin = environment.getSkin();
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->getType(), EGST_WINDOWS_METALLIC);
  EXPECT_EQ(skin->getFont(EGDF_DEFAULT), font);
  // The skin draws its icons from the bank of the built-in font, so both must point to the same
  // object and not to two equal ones.
  EXPECT_EQ(skin->getSpriteBank(), bitmap->getSpriteBank());

  EXPECT_EQ(environment.getType(), 23);
  EXPECT_TRUE(environment.isTabGroup());
  // The environment is itself the root of its tree, so its own rectangle is the screen's.
  EXPECT_EQ(environment.getRootElement(), &environment);
  EXPECT_EQ(environment.getAbsoluteRect(), Rect(0, 0, 640, 480));
  EXPECT_EQ(environment.getEnvironment(), &environment);
  ASSERT_EQ(environment.getElementFactoryCount(), 1u);
  EXPECT_TRUE(dynamic_cast<CGUIBuiltInElementFactory*>(environment.getDefaultElementFactory().get()));
}

TEST(GUIEnvironmentConstruction, WithoutADriverTheRootIsEmptyAndNoFontLoads) {
  // Created before the environment, so that it catches what the constructor logs.
  orvane::test::LogCapture log;
  IGUIEnvironmentPtr environment = createGUIEnvironment(nullptr, nullptr, nullptr);
  EXPECT_EQ(environment->getAbsoluteRect(), Rect(0, 0, 0, 0));
  EXPECT_FALSE(environment->getBuiltInFont());
  // The failure is logged once and the construction goes on. The environment is usable and has a
  // skin, but a caller must be ready for a null font.
  EXPECT_EQ(log->count("Error: Could not load built-in Font. Did you compile without the BMP loader?", ELL_ERROR), 1);
  EXPECT_TRUE(environment->getSkin());
}

TEST(GUIEnvironmentConstruction, TheForceCommitTextureOptionKeepsItsState) {
  // Both states are tried, since a constructor that simply left the option off would pass with
  // false alone.
  for (const bool on : {false, true}) {
    boost::intrusive_ptr<test::CGUIRecordingDriver> driver(new test::CGUIRecordingDriver());
    driver->setOption(video::EVDO_FORCE_COMMIT_TEXTURE, on);
    IGUIEnvironmentPtr environment = createGUIEnvironment(nullptr, driver.get(), nullptr);
    EXPECT_TRUE(environment->getBuiltInFont()) << on;
    EXPECT_EQ(driver->getOption(video::EVDO_FORCE_COMMIT_TEXTURE), on);
  }
}

// Counts its destruction, to see when the environment's teardown releases
// the element factories.
class CCountedFactory : public CGUIBuiltInElementFactory {
 public:
  // The counter belongs to the test and not to the factory, so it can still be read after the
  // factory is gone.
  CCountedFactory(IGUIEnvironment* environment, int* destroyed)
      : CGUIBuiltInElementFactory(environment), mDestroyed(destroyed) {}
  ~CCountedFactory() override { ++*mDestroyed; }

 private:
  int* mDestroyed;
};

TEST(GUIEnvironmentConstruction, OnlyTheEnvironmentsOwnCountDestroysIt) {
  boost::intrusive_ptr<test::CGUIRecordingDriver> driver(new test::CGUIRecordingDriver());
  int destroyed = 0;
  IGUIEnvironmentPtr environment = createGUIEnvironment(nullptr, driver.get(), nullptr);
  // No pointer is kept here, so the environment holds the only reference and the factory's end
  // marks the moment it is released.
  environment->addElementFactory(new CCountedFactory(environment.get(), &destroyed));
  const int32_t driverCount = driver->getReferenceCount();
  const int32_t rootCount = environment->getRootElement()->getReferenceCount();
  EXPECT_GE(rootCount, 1) << "the environment's own reference to its root";
  {
    // The root and the environment are one object with two counts. This pointer raises the root's
    // count only, and dropping it must not end the object.
    IGUIElementPtr root(environment->getRootElement());
    EXPECT_EQ(root->getReferenceCount(), rootCount + 1);
  }
  // The last outside reference to the root is gone; the environment lives.
  EXPECT_EQ(environment->getRootElement()->getReferenceCount(), rootCount);
  EXPECT_EQ(environment->getSkin()->getType(), EGST_WINDOWS_METALLIC);
  EXPECT_EQ(destroyed, 0);
  // The last reference to the environment itself; this one does destroy it.
  environment = nullptr;
  EXPECT_EQ(destroyed, 1) << "the teardown released the factories";
  // Shows that the environment really held the driver, without which the count of 1 below would
  // prove nothing.
  EXPECT_GT(driverCount, 1);
  EXPECT_EQ(driver->getReferenceCount(), 1) << "and the driver, with the fonts that held it";
}

TEST(GUIEnvironmentConstruction, SpriteBanksAndFactoriesRegister) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  IGUISpriteBankPtr first = environment.addSpriteBank("icons");
  EXPECT_TRUE(first);
  // A taken name gives null, not the bank that already has it; that one is reached through
  // getSpriteBank.
  EXPECT_FALSE(environment.addSpriteBank("icons")) << "the name is taken";
  IGUISpriteBankPtr other = environment.addSpriteBank("Icons");
  EXPECT_TRUE(other) << "another letter case is another name";
  EXPECT_NE(other, first);
  EXPECT_EQ(environment.getSpriteBank("icons"), first);

  // A null factory is ignored and takes no place in the list.
  environment.addElementFactory(nullptr);
  EXPECT_EQ(environment.getElementFactoryCount(), 1u);
  IGUIElementFactoryPtr factory(new CGUIBuiltInElementFactory(&environment));
  environment.addElementFactory(factory);
  environment.addElementFactory(factory);
  // The same factory may be registered twice and then fills two places: one built-in plus two
  // makes 3.
  ASSERT_EQ(environment.getElementFactoryCount(), 3u);
  EXPECT_EQ(environment.getElementFactory(1), factory);
  EXPECT_EQ(environment.getElementFactory(2), factory);
  // The index is checked, so a place past the end gives null.
  EXPECT_FALSE(environment.getElementFactory(3));
}

// ---- focus and look-ups ----

TEST(GUIEnvironmentFocus, SettingTheCurrentFocusSendsNothingAndTheRootClearsIt) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  // The result tells whether the focus changed, not whether the call was valid; asking for what is
  // already so gives false.
  EXPECT_FALSE(environment.setFocus(nullptr)) << "no focus and none asked";
  CProbePtr a = world.probe(Rect(0, 0, 50, 50));
  ASSERT_TRUE(environment.setFocus(a.get()));
  EXPECT_EQ(a->guiKinds(), std::vector<s32>{EGEK_ELEMENT_FOCUSED});
  // Forgets the event of the first change, so that any entry seen below would come from the
  // repeated call.
  a->Seen.clear();
  EXPECT_FALSE(environment.setFocus(a.get()));
  EXPECT_TRUE(a->Seen.empty());
  // Giving the focus to the root means having none: the old element is told of its loss and
  // getFocus() is null afterwards.
  EXPECT_TRUE(environment.setFocus(&environment));
  EXPECT_FALSE(environment.getFocus());
  EXPECT_EQ(a->guiKinds(), std::vector<s32>{EGEK_ELEMENT_FOCUS_LOST});
}

TEST(GUIEnvironmentFocus, AFocusThatRefusesToLoseItKeepsIt) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  CProbePtr a = world.probe(Rect(0, 0, 50, 50));
  CProbePtr b = world.probe(Rect(60, 0, 110, 50));
  ASSERT_TRUE(environment.setFocus(a.get()));
  // Set only now, after the element got the focus. The probe answers true to this kind, and that
  // answer is its refusal to let go.
  a->VetoKind = EGEK_ELEMENT_FOCUS_LOST;
  EXPECT_FALSE(environment.setFocus(b.get()));
  EXPECT_FALSE(environment.removeFocus(a.get()));
  EXPECT_EQ(environment.getFocus(), a);
  // The loser is asked before the winner, so a refusal stops the change with nothing to undo at
  // the other element.
  EXPECT_TRUE(b->guiKinds().empty()) << "the new element was never asked";
}

TEST(GUIEnvironmentFocus, RemovingTheFocusOfAnotherElementClearsItWithoutEvents) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  CProbePtr a = world.probe(Rect(0, 0, 50, 50));
  CProbePtr b = world.probe(Rect(60, 0, 110, 50));
  ASSERT_TRUE(environment.setFocus(a.get()));
  a->Seen.clear();
  // The argument need not be the element in focus. The focus is cleared all the same, and the
  // element that had it gets no event, so it cannot refuse.
  EXPECT_TRUE(environment.removeFocus(b.get()));
  EXPECT_FALSE(environment.getFocus());
  EXPECT_TRUE(a->Seen.empty());
  EXPECT_TRUE(b->Seen.empty());
}

TEST(GUIEnvironmentFocus, FindElementByIdIsPreOrderAndFindsTheRoot) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  CProbePtr parent = world.probe(Rect(0, 0, 100, 100), nullptr, 1);
  CProbePtr child = world.probe(Rect(0, 0, 10, 10), parent.get(), 7);
  CProbePtr later = world.probe(Rect(0, 0, 10, 10), nullptr, 7);
  EXPECT_EQ(environment.findElementById(7), child) << "the parent's child comes before a later sibling";
  // The search includes the element it starts from, not only what lies below it.
  EXPECT_EQ(environment.findElementById(7, later.get()), later);
  // The root carries id 0, while elements made without an id have -1, so 0 leads to the
  // environment itself.
  EXPECT_EQ(environment.findElementById(0).get(), &environment);
  EXPECT_FALSE(environment.findElementById(99));
  later->setName("named");
  EXPECT_EQ(environment.findElementByName("named"), later);
  // Names are compared with their letter case.
  EXPECT_FALSE(environment.findElementByName("Named"));
}

TEST(GUIEnvironmentFocus, SpriteBankLookUpLowerCasesAndLogsOnlyMissingFiles) {
  // The look-up asks for the lower-cased name: the files lie in the
  // working directory, under lower-case names.
  lanthorn::test::ScopedTempDir folder("lanthorn-gui-banks");
  // Declared after the folder, so it is destroyed first and the working directory is left before
  // the folder goes.
  lanthorn::test::ScopedWorkingDirectory here(folder.path());
  // An empty file: it exists, so it is not reported as missing, but it holds no sprite bank to
  // load.
  const std::string existing = "bank.xml";
  FILE* f = std::fopen(existing.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  tbx::Globals globals;
  tbx::SetGlobals(&globals);
  orvane::test::LogCapture log;
  {
    // The inner block destroys the environment while the framework globals are still set.
    IGUIEnvironmentPtr environment = createGUIEnvironment(new io::CTbxFileSystem(), nullptr, nullptr);
    log.clear();  // no driver, so no built-in font
    IGUISpriteBankPtr bank = environment->addSpriteBank("icons.xml");
    // The bank was added under a lower-case name, and the look-up lowers the case of what it is
    // asked for, so both spellings meet.
    EXPECT_EQ(environment->getSpriteBank("ICONS.xml"), bank);
    // Becomes bank.xml, which exists but yields no bank. The result is null, as for a missing
    // file, yet nothing is logged.
    EXPECT_FALSE(environment->getSpriteBank("Bank.XML"));
    EXPECT_TRUE(log.lines().empty()) << "an existing file is not an error: "
                                      << (log.lines().empty() ? "" : log.lines()[0].text);
    const std::string missing = "Missing.XML";
    EXPECT_FALSE(environment->getSpriteBank(missing.c_str()));
    // The message carries the name as the caller wrote it, not the lower-cased one used for the
    // search.
    EXPECT_EQ(log->count("Could not load sprite bank because the file does not exist", missing, ELL_ERROR), 1);
  }
  tbx::SetGlobals(nullptr);
}

// ---- tooltips ----

class GUIToolTip : public ::testing::Test {
 protected:
  GUIToolTip() {
    mProbe = mWorld.probe(Rect(100, 100, 300, 200));
    mProbe->setToolTipText(L"Tip");
  }
  // Hovers the point at the time, then draws at the times.
  void hoverAt(s16 x, s16 y, u32 time) {
    // The clock is set before the event, because the start of the hover is taken from it.
    os::setTime(time);
    tbx::MouseEvent move = mouseEvent(tbx::IET_MOUSE_MOVED, -1, x, y);
    mWorld.Environment->OnEvent(move);
  }
  // A tooltip is launched while drawing, so moving the clock alone shows nothing.
  void drawAt(u32 time) {
    os::setTime(time);
    mWorld.Environment->drawAll();
  }
  IGUIStaticTextPtr tip() const { return mWorld.Environment->getToolTip(); }

  // Declared before the probe: the probe is made from this world, and as the later member it is
  // released first.
  GUIEnvironmentWorld mWorld;
  CProbePtr mProbe;
};

TEST_F(GUIToolTip, AppearsAfterOneSecondOverAnElementWithATooltipText) {
  hoverAt(150, 150, 5000);
  // 999 milliseconds after the hover began, one short of the delay; at 6000 the full 1000 have
  // passed.
  drawAt(5999);
  EXPECT_FALSE(tip());
  drawAt(6000);
  ASSERT_TRUE(tip());
  EXPECT_STREQ(tip()->getText(), L"Tip");
  EXPECT_TRUE(tip()->isSubElement());
  EXPECT_EQ(tip()->getParent(), mWorld.Environment.get());
  IGUISkinPtr skin = mWorld.Environment->getSkin();
  // The tooltip is an ordinary static text, so the skin's tooltip colour and font are set on it as
  // overrides.
  EXPECT_EQ(tip()->getOverrideColor(), skin->getColor(EGDC_TOOLTIP));
  EXPECT_EQ(tip()->getOverrideFont(), skin->getFont(EGDF_TOOLTIP));
  // Above the pointer: the bottom ends 2 pixels over it at first, then the
  // height becomes the text's.
  const Rect& r = tip()->getRelativeRect();
  EXPECT_EQ(r.UpperLeftCorner.X, 150);
  EXPECT_LT(r.UpperLeftCorner.Y, 150);
  EXPECT_EQ(r.getHeight(), tip()->getTextHeight());
  // Wide enough for its text on one line, ending above the pointer.
  EXPECT_EQ(static_cast<CGUIStaticText*>(tip().get())->getLines(), std::vector<core::stringw>{L"Tip"});
  EXPECT_LT(r.LowerRightCorner.Y, 150);
}

TEST_F(GUIToolTip, NearTheTopItMovesDownIntoTheRootAndAWideOneStaysAsComputed) {
  CProbePtr top = mWorld.probe(Rect(0, 0, 300, 20));
  top->setToolTipText(L"Top");
  // With the pointer at 5 there is no room for a line of text above it. The top would be negative,
  // so the tip is moved down to 0.
  hoverAt(10, 5, 5000);
  drawAt(6000);
  ASSERT_TRUE(tip());
  EXPECT_EQ(tip()->getRelativeRect().UpperLeftCorner.Y, 0);

  const std::wstring wide(200, L'W');
  top->setToolTipText(wide.c_str());
  // Leaves for the other probe and comes back at the same time. The change of hover removes the
  // old tip and starts the wait again, so the next one is built from the new text.
  hoverAt(150, 150, 7000);
  hoverAt(10, 5, 7000);
  drawAt(20000);
  ASSERT_TRUE(tip());
  IGUIFontPtr font = mWorld.Environment->getSkin()->getFont(EGDF_TOOLTIP);
  // The height is the text's plus the skin's distance above and below it. The top is then 5 - h -
  // 1; a height of 12, for example, would put it at -8, off the screen, and it stays there.
  const s32 h = static_cast<s32>(font->getDimension(wide.c_str()).Height) +
                2 * mWorld.Environment->getSkin()->getSize(EGDS_TEXT_DISTANCE_Y);
  EXPECT_EQ(tip()->getRelativeRect().UpperLeftCorner, core::position2d<s32>(10, 5 - h - 1))
      << "wider than the screen: not moved";
}

TEST_F(GUIToolTip, NoTooltipWithoutTextOrWithoutATooltipFont) {
  // An empty text counts as none: even four seconds of resting launch nothing.
  mProbe->setToolTipText(L"");
  hoverAt(150, 150, 5000);
  drawAt(9000);
  EXPECT_FALSE(tip());

  mProbe->setToolTipText(L"Tip");
  // Moves to a point over no probe, so the hover below begins anew, under the new skin.
  hoverAt(5, 5, 9000);
  // This skin is given no font, so it has none to offer for tooltips and the text alone is not
  // enough.
  mWorld.Environment->setSkin(new CGUISkin(EGST_WINDOWS_CLASSIC, mWorld.Driver.get()));
  hoverAt(150, 150, 9000);
  drawAt(20000);
  EXPECT_FALSE(tip());
}

TEST_F(GUIToolTip, AHoverChangeRemovesItAtOnce) {
  CProbePtr other = mWorld.probe(Rect(400, 100, 500, 200));
  hoverAt(150, 150, 5000);
  drawAt(6000);
  ASSERT_TRUE(tip());
  // Keeps the removed tip alive, so that it can still be asked for its parent.
  IGUIStaticTextPtr shown = tip();
  hoverAt(450, 150, 6100);
  // No draw came in between, so the mouse event itself took the tip away.
  EXPECT_FALSE(tip());
  EXPECT_EQ(shown->getParent(), nullptr);
}

TEST_F(GUIToolTip, AfterAResizeTheNextDrawSizesTheRootFirst) {
  // The driver does not tell the environment of its new size. The root keeps the old rectangle
  // until the next draw compares the two.
  mWorld.Driver->onResize(core::dimension2d<s32>(800, 600));
  EXPECT_EQ(mWorld.Environment->getAbsoluteRect(), Rect(0, 0, 640, 480));
  drawAt(1);
  EXPECT_EQ(mWorld.Environment->getAbsoluteRect(), Rect(0, 0, 800, 600));
  EXPECT_EQ(mWorld.Environment->getAbsoluteClippingRect(), Rect(0, 0, 800, 600));
}

// ---- routing ----

// The scene of the routing cases: a and b side by side, empty screen right
// of them.
struct SRoutingScene {
  // Must stay the first member: the two probes are made from it, and it has to outlive them.
  GUIEnvironmentWorld World;
  CProbePtr A = World.probe(Rect(10, 10, 110, 110));
  CProbePtr B = World.probe(Rect(200, 10, 300, 110));
};

// One event sent into a fresh scene, with the focus before and after it and the inputs each probe
// must see. An empty list means that the probe must see none.
struct SRoutingCase {
  const char* Name;
  // 0: no focus, 1: a, 2: b.
  int FocusBefore;
  // A function and not a stored event, since events of different types are built and sent by value
  // and a copy as the common base would cut them.
  std::function<bool(CGUIEnvironment&)> Route;
  bool Result;
  int FocusAfter;
  std::vector<test::SSeen> InputsOfA;
  std::vector<test::SSeen> InputsOfB;
};

bool route(CGUIEnvironment& environment, tbx::CoreEvent&& event) { return environment.OnEvent(event); }

// Touches are a type of their own. The environment turns them into mouse events, so the probes
// expect DOWN and UP with button 0 and never see a touch.
bool touch(CGUIEnvironment& environment, u16 type, s16 x, s16 y) {
  tbx::TouchEvent event(type);
  event.mPosition.x = x;
  event.mPosition.y = y;
  return environment.OnEvent(event);
}

constexpr s32 DOWN = tbx::IET_MOUSE_BTN_DOWN;
constexpr s32 UP = tbx::IET_MOUSE_BTN_UP;
constexpr s32 MOVED = tbx::IET_MOUSE_MOVED;
constexpr s32 PRESSED = tbx::IET_KEY_PRESSED;
constexpr s32 RELEASED = tbx::IET_KEY_RELEASED;

class GUIRouting : public ::testing::TestWithParam<SRoutingCase> {};

TEST_P(GUIRouting, DeliversToTheRightElement) {
  const SRoutingCase& c = GetParam();
  SRoutingScene scene;
  CGUIEnvironment& environment = *scene.World.Environment;
  IGUIElement* elements[] = {nullptr, scene.A.get(), scene.B.get()};
  // Setting no focus where there is none answers false, so a case that starts without focus must
  // skip the assertion.
  if (c.FocusBefore) {
    ASSERT_TRUE(environment.setFocus(elements[c.FocusBefore]));
  }
  // Forgets what the preparation caused, so that only the routed event is compared.
  scene.A->Seen.clear();
  scene.B->Seen.clear();
  EXPECT_EQ(c.Route(environment), c.Result);
  EXPECT_EQ(environment.getFocus().get(), elements[c.FocusAfter]);
  // The sizes are compared first, since the loop reads both lists with one index.
  auto same = [](const std::vector<test::SSeen>& a, const std::vector<test::SSeen>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].Type != b[i].Type || a[i].Detail != b[i].Detail) return false;
    return true;
  };
  EXPECT_TRUE(same(scene.A->inputs(), c.InputsOfA)) << "a saw " << scene.A->inputs().size() << " inputs";
  EXPECT_TRUE(same(scene.B->inputs(), c.InputsOfB)) << "b saw " << scene.B->inputs().size() << " inputs";
}

// A covers x from 10 to 110 and B from 200 to 300, so an x of 50 hits A, 250 hits B and 500
// neither. The probes decline every input, so a result of true can only come from the environment,
// as when the cycle key moves the focus. While an element has the focus it alone gets mouse
// events, wherever the pointer is; only a left press changes the focus first. Keys are seen with a
// detail of -1, because only mouse events carry a button.
INSTANTIATE_TEST_SUITE_P(
    Cases, GUIRouting,
    ::testing::Values(
        SRoutingCase{"LeftPressFocusesThenDelivers", 0,
                     [](CGUIEnvironment& e) { return route(e, mouseEvent(DOWN, 0, 50, 50)); }, false, 1,
                     {{DOWN, 0}}, {}},
        SRoutingCase{"RightPressOverAnotherGoesToTheFocusOnly", 1,
                     [](CGUIEnvironment& e) { return route(e, mouseEvent(DOWN, 1, 250, 50)); }, false, 1,
                     {{DOWN, 1}}, {}},
        SRoutingCase{"WithoutFocusMouseGoesToTheHovered", 0,
                     [](CGUIEnvironment& e) { return route(e, mouseEvent(MOVED, -1, 250, 50)); }, false, 0, {},
                     {{MOVED, -1}}},
        SRoutingCase{"AFocusThatDeclinesIsNotFollowedByTheHovered", 1,
                     [](CGUIEnvironment& e) { return route(e, mouseEvent(MOVED, -1, 250, 50)); }, false, 1,
                     {{MOVED, -1}}, {}},
        SRoutingCase{"APressOverEmptyScreenClearsTheFocus", 1,
                     [](CGUIEnvironment& e) { return route(e, mouseEvent(DOWN, 0, 500, 400)); }, false, 0, {},
                     {}},
        SRoutingCase{"CycleKeyWithTheGroupBitAndNoGroupGivesTheRoot", 1,
                     [](CGUIEnvironment& e) { return route(e, keyEvent(PRESSED, 53, 0x1)); }, true, 0, {}, {}},
        SRoutingCase{"CycleKeyFindingNothingGoesToTheFocus", 1,
                     [](CGUIEnvironment& e) { return route(e, keyEvent(PRESSED, 53, 0)); }, false, 1,
                     {{PRESSED, -1}}, {}},
        SRoutingCase{"AKeyReleaseNeverMovesTheFocus", 1,
                     [](CGUIEnvironment& e) { return route(e, keyEvent(RELEASED, 53, 0x1)); }, false, 1,
                     {{RELEASED, -1}}, {}},
        SRoutingCase{"TouchBeganActsAsALeftPress", 1,
                     [](CGUIEnvironment& e) { return touch(e, tbx::IET_TOUCHPAD_BEGAN, 250, 50); }, false, 2, {},
                     {{DOWN, 0}}},
        SRoutingCase{"TouchEndedActsAsARelease", 2,
                     [](CGUIEnvironment& e) { return touch(e, tbx::IET_TOUCHPAD_ENDED, 250, 50); }, false, 2, {},
                     {{UP, 0}}},
        SRoutingCase{"GamepadEventsGiveFalse", 1,
                     [](CGUIEnvironment& e) {
                       // Neither probe sees it, although one has the focus, and the focus stays
                       // where it was.
                       return route(e, tbx::GamepadEvent(tbx::IET_GAMEPAD_BUTTON_PRESSED));
                     },
                     false, 1, {}, {}}),
    [](const ::testing::TestParamInfo<SRoutingCase>& info) { return std::string(info.param.Name); });

TEST(GUIRoutingEdges, AnEventRoutedAgainFromInsideItsRoutingChangesNothing) {
  SRoutingScene scene;
  CGUIEnvironment& environment = *scene.World.Environment;
  // Starts as true, so the false found later must have come from the inner call.
  bool inner = true;
  scene.A->OnInput = [&](const tbx::CoreEvent& event) {
    const IGUIElementPtr hoveredBefore = environment.getHovered();
    // Sends the same event in again while the outer call is still running. Without a guard the
    // environment would deliver it to this handler again, without end.
    inner = environment.OnEvent(event);
    EXPECT_EQ(environment.getHovered(), hoveredBefore);
    return false;
  };
  tbx::MouseEvent press = mouseEvent(DOWN, 0, 50, 50);
  environment.OnEvent(press);
  EXPECT_FALSE(inner);
  EXPECT_EQ(scene.A->inputs().size(), 1u) << "delivered once";
}

TEST(GUIRoutingEdges, AnElementMayRemoveItselfWhileItHandlesTheEvent) {
  SRoutingScene scene;
  CGUIEnvironment& environment = *scene.World.Environment;
  // A raw pointer, because a counted one captured here would itself keep the element alive and
  // hide what the test is about.
  IGUIElement* a = scene.A.get();
  bool handled = false;
  a->setID(42);
  // The handler is stored in the probe, so if the probe died during the call the running handler
  // would die with it.
  scene.A->OnInput = [&](const tbx::CoreEvent&) {
    // The press has just focused the element, so the focus is given up first and then the place in
    // the tree. After both, only what the routing holds keeps it alive.
    environment.removeFocus(a);
    a->remove();
    // Still alive while its own call runs.
    handled = a->getID() == 42;
    return true;
  };
  // Drops the scene's own reference, leaving the tree and the environment as the only holders.
  scene.A = nullptr;
  EXPECT_TRUE(route(environment, mouseEvent(DOWN, 0, 50, 50)));
  EXPECT_TRUE(handled);
  // Only the other probe is left under the root.
  EXPECT_TRUE(environment.getChildren().size() == 1u);
}

// Records GUI events the framework delivers and answers as told.
class CFrameworkReceiver : public tbx::EventReceiver {
 public:
  // The answer is fixed for the receiver's life. True ends the delivery, so receivers of lower
  // priority are not reached.
  explicit CFrameworkReceiver(bool answer) : mAnswer(answer) {}
  bool OnEvent(const tbx::CoreEvent& event) override {
    if (event.mType == getGUIEventType()) ++Received;
    return mAnswer;
  }
  int Received = 0;

 private:
  bool mAnswer;
};

TEST(GUIRoutingEdges, AGUIEventClimbingToTheRootReachesTheFrameworkOnce) {
  SRoutingScene scene;
  CFrameworkReceiver first(true), second(false);
  tbx::EventManager* events = tbx::GetEventManager();
  // Added before the receiver of priority 20, so the order of delivery must follow the priority
  // and not the order of adding.
  events->AddEventReceiver(&second, 10);
  events->AddEventReceiver(&first, 20);
  GUIEvent event;
  event.setCaller(scene.A.get());
  event.Kind = EGEK_BUTTON_CLICKED;
  // An element that does not handle it passes it to its parent, the root.
  EXPECT_TRUE(scene.A->IGUIElement::OnEvent(event)) << "the first handler's answer comes back";
  EXPECT_EQ(first.Received, 1);
  EXPECT_EQ(second.Received, 0);
  events->RemoveEventReceiver(&first);
  // With the first receiver gone, the second one's false comes back. The qualified call runs the
  // base element's handling directly, past the probe's own recording.
  EXPECT_FALSE(scene.A->IGUIElement::OnEvent(event));
  EXPECT_EQ(second.Received, 1);
  // The receivers are locals, so they must leave the manager before the test ends, or it would
  // keep pointers to destroyed objects.
  events->RemoveEventReceiver(&second);
}

TEST(GUIRoutingEdges, TabAndShiftTabCycleThreeTabStops) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  std::vector<CProbePtr> stops;
  for (s32 i = 0; i < 3; ++i) {
    stops.push_back(world.probe(Rect(10 + 60 * i, 10, 60 + 60 * i, 60)));
    stops.back()->setTabStop(true);
    // The root is a tab group, so -1 numbers the stops as they are made: the first counts itself
    // with 0 and gets 1, the next two get 2 and 3.
    stops.back()->setTabOrder(-1);
  }
  auto tab = [&](s32 modifiers) { return route(environment, keyEvent(PRESSED, 53, modifiers)); };
  // With no focus the first press reaches the lowest order. The fourth one wraps from the last
  // stop back to the first.
  const std::vector<int> forwards = {0, 1, 2, 0};
  for (int expected : forwards) {
    EXPECT_TRUE(tab(0));
    EXPECT_EQ(environment.getFocus(), stops[expected]) << "forwards to " << expected;
  }
  // Starts from the first stop, where the forward round ended, so the very first step backwards
  // already wraps to the last.
  const std::vector<int> backwards = {2, 1, 0, 2};
  for (int expected : backwards) {
    EXPECT_TRUE(tab(0x4));
    EXPECT_EQ(environment.getFocus(), stops[expected]) << "backwards to " << expected;
  }
}

// ---- factories ----

TEST(GUIElementFactories, TheBuiltInFactoryAndTheRegistry) {
  GUIEnvironmentWorld world;
  CGUIEnvironment& environment = *world.Environment;
  IGUIElementPtr text = environment.addElement("staticText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->getType(), EGUIET_STATIC_TEXT);
  EXPECT_EQ(text->getParent(), &environment);
  // An element made by name alone gets a default place of 100 x 100 and no id, and hangs directly
  // under the root. The caller has to set the real values.
  EXPECT_EQ(text->getRelativeRect(), Rect(0, 0, 100, 100));
  EXPECT_EQ(text->getID(), -1);
  EXPECT_FALSE(environment.addElement("StaticText"));

  IGUIElementFactoryPtr factory = environment.getDefaultElementFactory();
  EXPECT_EQ(factory->getCreatableTypeCount(), 22);
  EXPECT_EQ(factory->getCreatableType(21), 21);
  // An index past the 22 creatable types is not an error: any such index gives 23, the type the
  // environment reports for itself.
  EXPECT_EQ(factory->getCreatableType(22), 23);
  EXPECT_EQ(factory->getCreatableType(30), 23);
  EXPECT_STREQ(factory->getCreatableTypeName(0), "button");
  // The factory answers null for a code without a name, where an element's own getTypeName answers
  // "unknown". Callers must test for it.
  EXPECT_EQ(factory->getTypeName(22), nullptr);
  EXPECT_EQ(factory->getTypeName(255), nullptr);
  // Types that cannot be created give null, by number as well as by name, and names are compared
  // with their letter case.
  EXPECT_FALSE(factory->addElement(22, nullptr));
  EXPECT_FALSE(factory->addElement(23, nullptr));
  EXPECT_FALSE(factory->addElement("Window", nullptr));
  EXPECT_FALSE(environment.getElementFactory(1));

  const char* const* names = getElementTypeNameTable();
  int count = 0;
  while (names[count]) ++count;
  EXPECT_EQ(count, 22);
  EXPECT_STREQ(names[16], "staticText");
  EXPECT_STREQ(names[20], "toolbar");
}

// A second factory that also knows "staticText".
class CCountingFactory : public CGUIBuiltInElementFactory {
 public:
  using CGUIBuiltInElementFactory::CGUIBuiltInElementFactory;
  // Overriding this overload would hide the one that takes a number; the using declaration after
  // it keeps both callable.
  IGUIElementPtr addElement(const char* typeName, IGUIElement* parent) override {
    ++Asked;
    return CGUIBuiltInElementFactory::addElement(typeName, parent);
  }
  using CGUIBuiltInElementFactory::addElement;
  int Asked = 0;
};

TEST(GUIElementFactories, ASecondFactoryKnowingTheSameNameIsNeverAsked) {
  GUIEnvironmentWorld world;
  boost::intrusive_ptr<CCountingFactory> second(new CCountingFactory(world.Environment.get()));
  world.Environment->addElementFactory(second);
  // The built-in factory was registered first and knows the name, so the search ends there.
  EXPECT_TRUE(world.Environment->addElement("staticText"));
  EXPECT_EQ(second->Asked, 0);
  EXPECT_FALSE(world.Environment->addElement("nothing"));
  // Only a name the first factory does not know is passed on, and then the second is asked just
  // once.
  EXPECT_EQ(second->Asked, 1);
}

}  // namespace
}  // namespace orvane::gui
