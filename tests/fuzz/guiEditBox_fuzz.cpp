// The edit box's keys and mouse on the GUI tests' recording driver: each
// input byte pair is one scripted step (a key with modifiers and a
// character, a press, move or release of the mouse, a new text, limit or
// mode, a clipboard text, a draw). After every step the cursor and both
// selection ends lie within the text and the kept lines start inside it.
// Inputs kept in the tree: tests/fuzz/findings/guiEditBox-*.bin (a limit
// that cut a wrapped text, multi-line turned on over lines of an older text):
//   build-fuzz/tests/fuzz/guiEditBox_fuzz tests/fuzz/findings/guiEditBox-*.bin
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui/CGUIEditBox.h"
#include "guiTestSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/os.h"
#include "platform/clipboard.h"
#include "tbx/app/globals.h"
#include "tbx/core/assert.h"

namespace {

using namespace orvane;

// Key codes the box treats apart, and a few it passes on.
constexpr s32 EDIT_FUZZ_KEYS[] = {10, 12, 31, 33, 89, 90, 55, 39, 37, 36, 38, 54, 88, 40, 52, 53, 99, 100, 0, 23};
constexpr const wchar_t* EDIT_FUZZ_TEXTS[] = {L"", L"abc", L"ab\r\ncd", L"one two three four five six seven",
                                              L"\n\n\r\r\n", L"x\ny\rz", L"\u00E9\u20AC\U0001F600"};
constexpr const char* EDIT_FUZZ_CLIPS[] = {"", "x", "line\r\nnext", "\xFF\xFE\xC3", "\xE2\x82\xAC\xE2\x82"};

void check(bool condition) {
  if (!condition) std::abort();
}

void checkInvariants(const gui::CGUIEditBox& box) {
  const s32 length = static_cast<s32>(std::wstring(box.getText()).size());
  check(box.getCursorPos() >= 0 && box.getCursorPos() <= length);
  check(box.getMarkStart() >= 0 && box.getMarkStart() <= length);
  check(box.getMarkEnd() >= 0 && box.getMarkEnd() <= length);
  check(box.getLines().size() == box.getLineStarts().size());
  // Lines are kept, and so meant to match the text, with either mode on.
  if (box.isMultiLineEnabled() || box.isWordWrapEnabled())
    for (const s32 start : box.getLineStarts()) check(start >= 0 && start <= length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (tbx::SetAssertsEnabled(false), os::setLogLevel(ELL_NONE), true);
  (void)quiet;
  static tbx::Globals* globals = (tbx::SetGlobals(new tbx::Globals()), tbx::GetGlobals());
  (void)globals;
  static boost::intrusive_ptr<gui::test::CGUIRecordingDriver> driver = [] {
    boost::intrusive_ptr<gui::test::CGUIRecordingDriver> d(new gui::test::CGUIRecordingDriver());
    d->onResize(core::dimension2d<s32>(640, 480));
    return d;
  }();
  static CPlatformServicesPtr services = new CPlatformServices(L"fuzz");
  static gui::IGUIEnvironmentPtr environment = gui::createGUIEnvironment(nullptr, driver.get(), services.get());
  if (size > 4096) return 0;
  environment->clear();
  gui::IGUIEditBoxPtr made = environment->addEditBox(L"start", core::rect<s32>(20, 20, 220, 120));
  auto* box = static_cast<gui::CGUIEditBox*>(made.get());
  u32 now = 1000;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const u8 op = data[i], arg = data[i + 1];
    os::setTime(now += op);
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {
        tbx::KeyboardEvent key(tbx::IET_KEY_PRESSED);
        key.mKeyCode = EDIT_FUZZ_KEYS[arg % std::size(EDIT_FUZZ_KEYS)];
        key.mModifiers = (op >> 3) & 0x5;
        key.mChar = static_cast<u16>(key.mKeyCode == 0 ? (arg < 32 ? arg : L'a' + arg % 26) : 0);
        environment->OnEvent(key);
        break;
      }
      case 3: {
        static const u16 kinds[] = {tbx::IET_MOUSE_BTN_DOWN, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_BTN_UP};
        tbx::MouseEvent mouse(kinds[(op >> 3) % 3]);
        mouse.mButton = mouse.mType == tbx::IET_MOUSE_MOVED ? -1 : 0;
        mouse.mPosition.x = static_cast<s16>(arg);
        mouse.mPosition.y = static_cast<s16>((op >> 5) * 20);
        environment->OnEvent(mouse);
        break;
      }
      case 4:
        box->setText(EDIT_FUZZ_TEXTS[arg % std::size(EDIT_FUZZ_TEXTS)]);
        break;
      case 5:
        switch (arg % 5) {
          case 0:
            box->setMaxChars(arg / 5 % 8);
            break;
          case 1:
            box->setMultiLine(!box->isMultiLineEnabled());
            break;
          case 2:
            box->setWordWrap(!box->isWordWrapEnabled());
            break;
          case 3:
            box->setPasswordBox(!box->isPasswordBox());
            break;
          default:
            box->setEnabled(!box->isEnabled());
            break;
        }
        break;
      case 6:
        platform::clipboard::SetText(EDIT_FUZZ_CLIPS[arg % std::size(EDIT_FUZZ_CLIPS)]);
        break;
      default:
        environment->drawAll();
        driver->Rectangles.clear();
        driver->Textures.clear();
        driver->Batches.clear();
        break;
    }
    checkInvariants(*box);
  }
  return 0;
}
