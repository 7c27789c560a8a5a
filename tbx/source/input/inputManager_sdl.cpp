// The input manager's desktop layer over SDL 1.2: mouse and key events from
// SDL's queue, the mouse standing in for a finger (with a mirrored second
// finger for two-finger gestures), and joysticks polled through mapping records.
#include <cstring>
#include <iterator>

#include <SDL.h>

#include "tbx/core/assert.h"
#include "tbx/debug/console.h"
#include "tbx/debug/debugDisplay.h"
#include "tbx/input/inputManager.h"

namespace tbx {

// ---------------------------------------------------------------------------
// Key symbols and mouse buttons

namespace {

// Turns SDL 1.2 input into calls on the keyboard, mouse and gamepad devices of each player's
// block. PumpEvents drains mouse and key events into the current player's block, translating SDL
// numbers through the tables here, and then polls the joysticks of all players. Each joystick is
// matched by name to a mapping record, whose rows say, for each gamepad kind, which button, hat or
// axis drives which control. PreUpdate works on input already delivered and decides whether mouse
// touches get a mirrored second finger; that state lives in the player's block and is used by the
// next PumpEvents.
struct SingleKey {
  int sym;
  int code;
};

// In the order the lookup tries them.
constexpr SingleKey kSingleKeys[] = {
    {SDLK_UP, 36},          {SDLK_RIGHT, 37},       {SDLK_DOWN, 38},         {SDLK_LEFT, 39},
    {SDLK_ESCAPE, 52},      {SDLK_BACKSPACE, 54},   {SDLK_TAB, 53},          {SDLK_RETURN, 55},
    {SDLK_SPACE, 73},       {SDLK_INSERT, 87},      {SDLK_HOME, 89},         {SDLK_PAGEUP, 91},
    {SDLK_DELETE, 88},      {SDLK_END, 90},         {SDLK_PAGEDOWN, 92},     {SDLK_LSHIFT, 99},
    {SDLK_RSHIFT, 100},     {SDLK_LCTRL, 93},       {SDLK_RCTRL, 94},        {SDLK_LALT, 95},
    {SDLK_LSUPER, 97},      {SDLK_RSUPER, 98},      {SDLK_PAUSE, 72},        {SDLK_CAPSLOCK, 101},
    {SDLK_NUMLOCK, 102},    {SDLK_KP_DIVIDE, 68},   {SDLK_KP_MULTIPLY, 69},  {SDLK_KP_MINUS, 67},
    {SDLK_KP_PLUS, 66},     {SDLK_KP_PERIOD, 71},   {SDLK_PLUS, 74},         {SDLK_MINUS, 75},
    {SDLK_PERIOD, 76},      {SDLK_SLASH, 77},       {SDLK_HASH, 78},         {SDLK_EQUALS, 79},
    {SDLK_QUOTE, 80},       {SDLK_BACKQUOTE, 81},   {SDLK_SEMICOLON, 82},    {SDLK_LEFTBRACKET, 83},
    {SDLK_RIGHTBRACKET, 84}, {SDLK_BACKSLASH, 85},  {SDLK_COMMA, 86},
};
static_assert(std::size(kSingleKeys) == 43);

// Indexed by SDL button number: left (1) gives 0, middle (2) gives 2, right (3) gives 1, and the
// wheel steps 4 and 5 give 3 and 4.
constexpr int kMouseButtons[8] = {-1, 0, 2, 1, 3, 4, -1, -1};

}  // namespace

// The ranges rely on SDL numbering each group without gaps: SDLK_c gives 12, SDLK_F12 gives 51 and
// SDLK_KP3 gives 59. Other symbols go through the table, and one that is not there gives -1, which
// PumpEvents drops.
int KeyFromSdl(int sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return 10 + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return sym - SDLK_0;
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return 40 + (sym - SDLK_F1);
  if (sym >= SDLK_KP0 && sym <= SDLK_KP9) return 56 + (sym - SDLK_KP0);
  for (const SingleKey& key : kSingleKeys)
    if (key.sym == sym) return key.code;
  return -1;
}

int MouseButtonFromSdl(int button) {
  return button >= 0 && button < static_cast<int>(std::size(kMouseButtons)) ? kMouseButtons[button] : -1;
}

// ---------------------------------------------------------------------------
// Joystick mapping records

namespace {

constexpr uint8_t kNone = 255;
// An analog entry holds a half-axis flag plus the axis number in its low six bits: 0x82 is axis 2
// above zero, 0x42 the same axis below zero. kNone has both flags set as well, so it must be ruled
// out before they are tested.
constexpr uint8_t kPositive = 0x80;
constexpr uint8_t kNegative = 0x40;

constexpr JoystickRow EmptyRow() {
  JoystickRow row{};
  for (int8_t& b : row.buttons) b = -1;
  for (int8_t& h : row.hatSticks) h = -1;
  for (uint8_t& h : row.hatButtons) h = kNone;
  for (auto& axes : row.stickAxes) axes[0] = axes[1] = kNone;
  for (uint8_t& a : row.analog) a = kNone;
  return row;
}

struct ButtonMap {
  int sdl;
  int framework;
};

// Each stick index is followed by its x and y axis. The two analog buttons share triggerAxis, one
// on each side of zero, and a negative button number leaves that side unmapped.
template <size_t N>
constexpr JoystickRow MakeRow(const ButtonMap (&buttons)[N], int8_t hat0Stick, const uint8_t (&hatButtons)[4],
                              int stickA, uint8_t ax, uint8_t ay, int stickB, uint8_t bx, uint8_t by,
                              int positiveButton, int negativeButton, uint8_t triggerAxis) {
  JoystickRow row = EmptyRow();
  for (const ButtonMap& map : buttons) row.buttons[map.sdl] = static_cast<int8_t>(map.framework);
  row.hatSticks[0] = hat0Stick;
  for (int i = 0; i < 4; ++i) row.hatButtons[i] = hatButtons[i];
  row.stickAxes[stickA][0] = ax;
  row.stickAxes[stickA][1] = ay;
  row.stickAxes[stickB][0] = bx;
  row.stickAxes[stickB][1] = by;
  if (positiveButton >= 0) row.analog[positiveButton] = kPositive | triggerAxis;
  if (negativeButton >= 0) row.analog[negativeButton] = kNegative | triggerAxis;
  return row;
}

constexpr ButtonMap kXboxButtons[] = {{0, 0}, {1, 1}, {2, 2},  {3, 3},  {4, 8},
                                      {5, 11}, {6, 15}, {7, 14}, {8, 10}, {9, 13}};
constexpr ButtonMap kPsp2Buttons[] = {{0, 2}, {1, 1}, {2, 3}, {3, 0}, {4, 5}, {5, 4}, {6, 7}, {7, 6}};
constexpr ButtonMap kMp8866Buttons[] = {{0, 3}, {1, 1}, {2, 0},  {3, 2},  {4, 9},
                                        {5, 12}, {6, 8}, {7, 11}, {8, 14}, {9, 15}};
constexpr uint8_t kHatButtons[4] = {4, 5, 6, 7};
constexpr uint8_t kPsp2HatButtons[4] = {8, 10, 11, 9};

JoystickMapping MakeXbox360(const char* name) {
  JoystickMapping mapping{name, {}};
  for (JoystickRow& row : mapping.rows) row = EmptyRow();
  // Hat 0 drives stick 0, axes 0 and 1 drive stick 1, and axes 4 and 3 drive stick 2. Axis 2
  // presses button 9 when above zero and button 12 when below.
  mapping.rows[GAMEPAD_XBOX] = MakeRow(kXboxButtons, 0, kHatButtons, 1, 0, 1, 2, 4, 3, 9, 12, 2);
  mapping.rows[GAMEPAD_PS3] = MakeRow(kXboxButtons, 0, kHatButtons, 1, 0, 1, 2, 4, 3, 9, 13, 2);
  mapping.rows[GAMEPAD_PSP2] = MakeRow(kPsp2Buttons, -1, kPsp2HatButtons, 0, 0, 1, 1, 4, 3, 9, 13, 2);
  return mapping;
}

JoystickMapping MakeMp8866() {
  JoystickMapping mapping{"MP-8866 Dual USB Joypad", {}};
  for (JoystickRow& row : mapping.rows) row = EmptyRow();
  // With -1 for both analog buttons, no analog slot is filled and the trailing axis 0 is never
  // used.
  mapping.rows[GAMEPAD_XBOX] = MakeRow(kMp8866Buttons, 0, kHatButtons, 1, 0, 1, 2, 2, 3, -1, -1, 0);
  mapping.rows[GAMEPAD_PS3] = MakeRow(kXboxButtons, 0, kHatButtons, 1, 0, 1, 2, 4, 3, -1, -1, 0);
  return mapping;
}

JoystickMapping MakeEmpty() {
  JoystickMapping mapping{"empty", {}};
  for (JoystickRow& row : mapping.rows) row = EmptyRow();
  return mapping;
}

// Rows a record does not list read as "none", so a joystick leaves those
// gamepad kinds alone instead of driving button 0, stick 0 and axis 0.
const JoystickMapping kMappings[] = {
    MakeXbox360("XBOX 360 For Windows (Controller)"),
    MakeXbox360("Controller (XBOX 360 For Windows)"),
    MakeMp8866(),
    MakeEmpty(),
};

// Joysticks through SDL.
class SdlJoystickReader : public JoystickReader {
 public:
  void* Open(int index) override { return SDL_JoystickOpen(index); }
  void Close(void* joystick) override { SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick)); }
  void Update() override { SDL_JoystickUpdate(); }
  const char* GetName(void* joystick) override {
    // SDL 1.2 looks names up by device index, so the handle is turned back into its index first.
    return SDL_JoystickName(SDL_JoystickIndex(static_cast<SDL_Joystick*>(joystick)));
  }
  int GetButtonCount(void* joystick) override { return SDL_JoystickNumButtons(static_cast<SDL_Joystick*>(joystick)); }
  bool GetButton(void* joystick, int button) override {
    return SDL_JoystickGetButton(static_cast<SDL_Joystick*>(joystick), button) != 0;
  }
  int GetHatCount(void* joystick) override { return SDL_JoystickNumHats(static_cast<SDL_Joystick*>(joystick)); }
  uint8_t GetHat(void* joystick, int hat) override {
    return SDL_JoystickGetHat(static_cast<SDL_Joystick*>(joystick), hat);
  }
  int16_t GetAxis(void* joystick, int axis) override {
    return SDL_JoystickGetAxis(static_cast<SDL_Joystick*>(joystick), axis);
  }
};

SdlJoystickReader sSdlReader;

// Hat bits: 1 up, 2 right, 4 down, 8 left.
PointF HatDirection(uint8_t hat) {
  // 3, 6, 9 and 12 are two neighbouring directions at once: 9 is up plus left, so (-1, 1). A
  // centred hat falls to the default.
  switch (hat) {
    case 1:
      return PointF(0, 1);
    case 2:
      return PointF(1, 0);
    case 3:
      return PointF(1, 1);
    case 4:
      return PointF(0, -1);
    case 6:
      return PointF(1, -1);
    case 8:
      return PointF(-1, 0);
    case 9:
      return PointF(-1, 1);
    case 12:
      return PointF(-1, -1);
    default:
      return PointF(0, 0);
  }
}

constexpr int kAnalogDeadZone = 10;

}  // namespace

const JoystickMapping& FindJoystickMapping(const char* name) {
  // The last record is the answer for a null or unknown name, so it must stay at the end of
  // kMappings; its own name is never compared.
  const size_t last = std::size(kMappings) - 1;
  if (name != nullptr)
    for (size_t i = 0; i < last; ++i)
      if (std::strcmp(kMappings[i].name, name) == 0) return kMappings[i];
  return kMappings[last];
}

// ---------------------------------------------------------------------------
// Player blocks and the layer

InputManagerImplSdl::PlayerBlock::PlayerBlock()
    : gamepads{&xbox, &ps3, &wii, &gameCube, &ds, &iphone, &openKode, &sdl, &psp2} {}

InputManagerImplSdl::InputManagerImplSdl(InputManager* owner) : InputManagerImpl(owner), mReader(&sSdlReader) {
  mGamepadKind = GAMEPAD_IPHONE;
  mCurrentPlayer = 0;
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
}

InputManagerImplSdl::~InputManagerImplSdl() {
  // The handles have to be closed while the joystick subsystem is still running.
  CloseJoysticks();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

InputManagerImplSdl::PlayerBlock& InputManagerImplSdl::Block(int player) {
  // Players outside 0-3 (events from outside may name any) fall on player 0.
  return mBlocks[static_cast<unsigned>(player) < PLAYER_COUNT ? player : 0];
}

InputDevice* InputManagerImplSdl::GetGamepad(int player, int kind) {
  if (static_cast<unsigned>(kind) >= GAMEPAD_KIND_COUNT) return nullptr;
  // The kind is the array index, so the list in the PlayerBlock constructor must keep the order of
  // the GAMEPAD_ constants.
  return Block(player).gamepads[kind];
}

InputDevice* InputManager::GetGamepad(int player) {
  // Checked here because Block would answer with player 0's device instead of null.
  if (player < 0 || player >= PLAYER_COUNT) return nullptr;
  InputDevice* gamepad = mImpl->GetGamepad(player, mImpl->GetGamepadKind());
  TBX_ASSERT(gamepad);
  return gamepad;
}

// Handles must be closed by the reader that opened them, so closing comes before the switch. Null
// brings back the SDL reader. The layer does not delete a reader, and its destructor may still
// close through it, so a caller's reader must stay valid until it is replaced or the layer is
// gone.
void InputManagerImplSdl::SetJoystickReader(JoystickReader* reader) {
  CloseJoysticks();
  mReader = reader ? reader : &sSdlReader;
}

void InputManagerImplSdl::CloseJoysticks() {
  for (PlayerBlock& block : mBlocks) {
    if (block.joystick == nullptr) continue;
    mReader->Close(block.joystick);
    block.joystick = nullptr;
    for (InputDevice* gamepad : block.gamepads)
      if (gamepad) gamepad->SetConnected(false);
  }
}

// The second finger is the mouse mirrored through the gathered point: with that point at (100, 80)
// and the mouse at (130, 70), it lands on 2 * 100 - 130 = 70 and 2 * 80 - 70 = 90. A gamepad
// without a touch pad gets no touches.
void InputManagerImplSdl::SendSimulatedTouch(PlayerBlock& block, int type, int x, int y) {
  InputDevice* gamepad = GetGamepad(mCurrentPlayer, mGamepadKind);
  if (gamepad == nullptr || gamepad->GetTouchPadCount() == 0) return;
  gamepad->SendTouchEvent(0, type, block.touchId, static_cast<float>(x), static_cast<float>(y), 1);
  if (block.simulating)
    gamepad->SendTouchEvent(0, type, 1, static_cast<float>(2 * block.gatheredX - x),
                            static_cast<float>(2 * block.gatheredY - y), 1);
}

// Mouse events are all handled before key events, whatever order they came in. The masks take just
// these kinds out of the queue and leave the rest there.
void InputManagerImplSdl::PumpEvents() {
  SDL_PumpEvents();
  PlayerBlock& block = Block(mCurrentPlayer);
  SDL_Event event;
  // SDL answers -1 while it has no event queue (SDL video never started, as
  // in the editor): that ends the loop like an empty queue.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTIONMASK | SDL_MOUSEBUTTONDOWNMASK |
                                                     SDL_MOUSEBUTTONUPMASK) > 0) {
    if (event.type == SDL_MOUSEMOTION) {
      block.mouse.SendMovedEvent(event.motion.x, event.motion.y, 1);
      // Without a touch begun by button 0, movement is only a moving cursor and must not reach the
      // touch pad.
      if (block.touchDown) SendSimulatedTouch(block, IET_TOUCHPAD_MOVED, event.motion.x, event.motion.y);
    } else {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const int button = MouseButtonFromSdl(event.button.button);
      block.mouse.SendButtonEvent(button, down);
      // SDL 1.2 reports a wheel step as a press and a release, so counting presses alone moves the
      // wheel once per step.
      if (down && button == 3) block.mouse.SendWheelEvent(1.0f);
      if (down && button == 4) block.mouse.SendWheelEvent(-1.0f);
      if (button == 0) {
        InputDevice* gamepad = GetGamepad(mCurrentPlayer, mGamepadKind);
        if (gamepad && gamepad->GetTouchPadCount() > 0) {
          SendSimulatedTouch(block, down ? IET_TOUCHPAD_BEGAN : IET_TOUCHPAD_ENDED, event.button.x,
                             event.button.y);
          block.touchDown = down;
        }
      }
    }
  }
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWNMASK | SDL_KEYUPMASK) > 0) {
    const int code = KeyFromSdl(event.key.keysym.sym);
    if (code != -1) block.keyboard.SendKeyEvent(code, event.type == SDL_KEYDOWN);
  }
  PollJoysticks();
}

// Runs the two-finger simulation as a small state machine. A click with left Ctrl and Shift held
// stores the mirror centre, and letting the keys go starts simulating. Letting them go again
// without a new click stops it and forgets the centre. A chord click while simulating pauses it
// and moves the centre until the next release.
void InputManagerImplSdl::PreUpdate() {
  PlayerBlock& block = Block(mCurrentPlayer);
  Keyboard& keys = block.keyboard;
  Mouse& mouse = block.mouse;
  // These repeat the codes that kSingleKeys gives SDLK_LCTRL and SDLK_LSHIFT, and must change
  // along with them.
  constexpr int kLeftControl = 93;
  constexpr int kLeftShift = 99;

  if (mouse.GetButton(0).WasPressed() && keys.IsKeyDown(kLeftControl) && keys.IsKeyDown(kLeftShift)) {
    block.gathered = true;
    block.simulating = false;
    const Point16 centre = mouse.GetCursor(0).GetPosition();
    block.gatheredX = centre.x;
    block.gatheredY = centre.y;
    Console::PrintLine("position gathered: %d,%d\n", block.gatheredX, block.gatheredY);
  }
  // True when the last held key goes up: releasing Ctrl with Shift still down gives false, and
  // releasing Shift afterwards gives true. Keys released in the same frame still advance the state
  // only once.
  const bool chordLetGo = (keys.GetButton(kLeftControl).WasReleased() && keys.GetButton(kLeftShift).IsUp()) ||
                          (keys.GetButton(kLeftShift).WasReleased() && keys.GetButton(kLeftControl).IsUp());
  if (chordLetGo) {
    if (block.gathered && !block.simulating) {
      Console::PrintLine("start simulating\n");
      block.simulating = true;
    } else if (block.simulating) {
      Console::PrintLine("stop simulating\n");
      block.simulating = false;
      block.gathered = false;
    }
  }

  DebugDisplay* display = DebugDisplay::GetInstance();
  // Only the markers need a display; the state above has to advance without one too.
  if (display == nullptr) return;
  if (block.gathered) {
    display->SetColor(0xFFFF0000);
    display->DrawRect(block.gatheredX - 8, block.gatheredY - 8, 16, 16);
  }
  if (block.simulating && mouse.GetButton(0).IsDown()) {
    const Point16 p = mouse.GetCursor(0).GetPosition();
    display->SetColor(0xFF00FF00);
    display->DrawRect(p.x - 8, p.y - 8, 16, 16);
    display->SetColor(0xFF0000FF);
    display->DrawRect(2 * block.gatheredX - p.x - 8, 2 * block.gatheredY - p.y - 8, 16, 16);
  }
}

// ---------------------------------------------------------------------------
// Joysticks

void InputManagerImplSdl::PollJoysticks() {
  // Axes, hats and buttons are read as current state and not from events, so the reader must
  // refresh them before the loop.
  mReader->Update();
  for (int player = 0; player < PLAYER_COUNT; ++player) {
    PlayerBlock& block = mBlocks[player];
    // A slot without a handle tries to open again on each poll, with the player number as the
    // joystick index.
    if (block.joystick == nullptr) {
      block.joystick = mReader->Open(player);
      for (InputDevice* gamepad : block.gamepads)
        if (gamepad) gamepad->SetConnected(true);
    }
    if (block.joystick) PollJoystick(block);
  }
}

void InputManagerImplSdl::PollJoystick(PlayerBlock& block) {
  void* joystick = block.joystick;
  const JoystickMapping& mapping = FindJoystickMapping(mReader->GetName(joystick));
  // One joystick feeds every gamepad kind of its player, each through its own row, not just the
  // kind now selected.
  for (int kind = 0; kind < GAMEPAD_KIND_COUNT; ++kind) {
    InputDevice* device = block.gamepads[kind];
    if (device == nullptr) continue;
    const JoystickRow& row = mapping.rows[kind];
    const int buttonCount = static_cast<int>(device->GetButtonCount());
    if (buttonCount > 0) {
      for (int j = mReader->GetButtonCount(joystick) - 1; j >= 0; --j) {
        if (j >= 32) continue;
        const int button = row.buttons[j];
        if (button < 0) continue;
        device->SetButton(button, mReader->GetButton(joystick, j));
      }
      for (int i = 0; i < 32 && i < buttonCount; ++i) {
        const uint8_t code = row.analog[i];
        if (code == kNone) continue;
        // With code 0x82 and axis 2 at 16000, a becomes 32000 and the button goes down. At -16000
        // neither branch applies, a stays 0 and the button is released.
        const int v = mReader->GetAxis(joystick, code & 0x3F);
        int a = 0;
        if ((code & kPositive) && v > kAnalogDeadZone)
          a = 2 * v;
        else if ((code & kNegative) && v < -kAnalogDeadZone)
          a = -2 * v;
        // -32768 doubles to 65536: full travel stays full, not 0.
        if (a > 0xFFFF) a = 0xFFFF;
        SimpleButton& target = device->GetButtons()[i];
        target.SetAnalog(static_cast<uint16_t>(a));
        target.SetDown(a > kAnalogDeadZone);
      }
    }
    if (device->GetStickCount() > 0) {
      const int hats = mReader->GetHatCount(joystick);
      for (int h = 0; h < hats; ++h) {
        const uint8_t hat = mReader->GetHat(joystick, h);
        const uint8_t bits[4] = {1, 2, 4, 8};
        // Directions that are not held are written as well; otherwise a button would stay down
        // after the hat returns to centre.
        for (int d = 0; d < 4; ++d)
          if (row.hatButtons[d] != kNone) device->SetButton(row.hatButtons[d], (hat & bits[d]) != 0);
        if (h < 4 && row.hatSticks[h] >= 0) {
          const PointF direction = HatDirection(hat);
          device->SetStick(row.hatSticks[h], direction.x, direction.y);
        }
      }
      for (int j = 0; j < 4 && j < static_cast<int>(device->GetStickCount()); ++j) {
        const uint8_t ax = row.stickAxes[j][0];
        const uint8_t ay = row.stickAxes[j][1];
        // A stick needs both axes. If one is missing it is left alone, which keeps the value the
        // hat pass may have set.
        if (ax == kNone || ay == kNone) continue;
        const int16_t vx = mReader->GetAxis(joystick, ax);
        const int16_t vy = mReader->GetAxis(joystick, ay);
        // Up is positive: the complement of y kept in 16 bits (-vy - 1).
        const int16_t w = static_cast<int16_t>(~vy);
        device->SetStick(j, vx / 32767.0f, w / 32767.0f);
      }
    }
  }
}

}  // namespace tbx
