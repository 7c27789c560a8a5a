// Owner of the framework's input devices: for each of four players a
// keyboard, a mouse and one gamepad of each kind. It keeps the set of devices
// whose state changed since the last frame and once per frame lets its
// platform layer (SDL 1.2 on the desktop) turn pending platform input into
// input events and poll the joysticks.
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "tbx/core/event.h"
#include "tbx/core/synchronization.h"
#include "tbx/input/inputDevice.h"

namespace tbx {

class InputManager;

// Gamepad kinds: the index into a player's gamepad list and the row of the
// joystick mapping records.
enum GamepadKind : int32_t {
  GAMEPAD_XBOX = 0,
  GAMEPAD_PS3 = 1,
  GAMEPAD_WII = 2,
  GAMEPAD_GAMECUBE = 3,
  GAMEPAD_DS = 4,
  GAMEPAD_IPHONE = 5,
  GAMEPAD_OPENKODE = 6,
  GAMEPAD_SDL = 7,
  GAMEPAD_PSP2 = 8,
  GAMEPAD_KIND_COUNT = 9,
};

// The framework key code of an SDL 1.2 key symbol; -1 for symbols without one.
int KeyFromSdl(int sym);
// The framework mouse button of an SDL button number; -1 for none.
int MouseButtonFromSdl(int button);

// The platform layer's interface.
class InputManagerImpl {
 public:
  explicit InputManagerImpl(InputManager* owner) : mOwner(owner) {}
  virtual ~InputManagerImpl() = default;
  InputManagerImpl(const InputManagerImpl&) = delete;
  InputManagerImpl& operator=(const InputManagerImpl&) = delete;

  // New platform input becomes posted events; joystick state goes straight
  // into the gamepads.
  virtual void PumpEvents() {}
  // Runs before the changed devices are reset.
  virtual void PreUpdate() {}
  virtual bool OnEvent(const CoreEvent&) { return false; }

  virtual Keyboard* GetKeyboard(int player) = 0;
  virtual Mouse* GetMouse(int player) = 0;
  // The player's gamepad of that kind; null for a kind outside 0-8.
  virtual InputDevice* GetGamepad(int player, int kind) = 0;

  int32_t GetGamepadKind() const { return mGamepadKind; }
  void SetGamepadKind(int32_t kind) { mGamepadKind = kind; }
  int32_t GetCurrentPlayer() const { return mCurrentPlayer; }

 protected:
  InputManager* mOwner;
  int32_t mGamepadKind = 0;
  int32_t mCurrentPlayer = 0;
};

// Where the desktop layer reads joysticks: SDL's joystick functions, or a
// table a test feeds. Handles are opaque.
class JoystickReader {
 public:
  virtual ~JoystickReader() = default;
  virtual void* Open(int index) = 0;
  virtual void Close(void* joystick) = 0;
  virtual void Update() = 0;
  virtual const char* GetName(void* joystick) = 0;
  virtual int GetButtonCount(void* joystick) = 0;
  virtual bool GetButton(void* joystick, int button) = 0;
  virtual int GetHatCount(void* joystick) = 0;
  virtual uint8_t GetHat(void* joystick, int hat) = 0;
  virtual int16_t GetAxis(void* joystick, int axis) = 0;
};

// One row of a joystick mapping record: how one physical joystick drives
// one gamepad kind. -1 and 255 mean none.
struct JoystickRow {
  int8_t buttons[32];      // SDL button -> framework button
  int8_t hatSticks[4];     // SDL hat -> stick
  uint8_t hatButtons[4];   // framework buttons of the up, right, down, left bits
  uint8_t stickAxes[4][2]; // SDL axes of x and y per stick
  uint8_t analog[32];      // per framework button: 0x80 positive / 0x40 negative side | axis
};

struct JoystickMapping {
  const char* name;
  JoystickRow rows[GAMEPAD_KIND_COUNT];
};

// The record whose name equals the joystick's name byte for byte; the
// "empty" record when none does.
const JoystickMapping& FindJoystickMapping(const char* name);

// The desktop layer over SDL 1.2.
class InputManagerImplSdl : public InputManagerImpl {
 public:
  static constexpr int PLAYER_COUNT = 4;

  struct PlayerBlock {
    PlayerBlock();

    Keyboard keyboard;
    Mouse mouse;
    void* joystick = nullptr;
    int32_t touchId = 0;
    bool touchDown = false;
    XboxController xbox;
    Ps3Controller ps3;
    WiiRemote wii;
    DsController ds;
    IPhoneController iphone;
    OpenKodeController openKode;
    GameCubeController gameCube;
    PSP2Controller psp2;
    SdlController sdl;
    std::array<InputDevice*, GAMEPAD_KIND_COUNT> gamepads;
    bool simulating = false;
    bool gathered = false;
    int32_t gatheredX = 0;
    int32_t gatheredY = 0;
  };

  // Starts SDL's joystick subsystem and selects the iPhone kind for player 0.
  explicit InputManagerImplSdl(InputManager* owner);
  // Closes the joysticks and stops the joystick subsystem.
  ~InputManagerImplSdl() override;

  void PumpEvents() override;
  void PreUpdate() override;

  Keyboard* GetKeyboard(int player) override { return &Block(player).keyboard; }
  Mouse* GetMouse(int player) override { return &Block(player).mouse; }
  InputDevice* GetGamepad(int player, int kind) override;
  PlayerBlock& GetPlayerBlock(int player) { return Block(player); }

  // Replaces the joystick reader (not owned); null goes back to SDL's. Open
  // joysticks are closed through the reader that opened them first.
  void SetJoystickReader(JoystickReader* reader);
  // Opens and polls the players' joysticks, as every pump does.
  void PollJoysticks();

 private:
  PlayerBlock& Block(int player);
  void CloseJoysticks();
  void PollJoystick(PlayerBlock& block);
  // The simulated finger (and its mirror while simulating) at an SDL position.
  void SendSimulatedTouch(PlayerBlock& block, int type, int x, int y);

  std::array<PlayerBlock, PLAYER_COUNT> mBlocks;
  JoystickReader* mReader;
};

class InputManager : public EventReceiver {
 public:
  static constexpr int PLAYER_COUNT = 4;

  InputManager();
  ~InputManager() override;
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // The platform layer's answer: false on the desktop.
  bool OnEvent(const CoreEvent& event) override;
  // Once per frame: the platform's pre-update, the reset of every changed
  // device, then the platform pump.
  void Update();

  // Players 0-3; other indices answer null.
  Keyboard* GetKeyboard(int player);
  Mouse* GetMouse(int player);
  InputDevice* GetGamepad(int player);
  int GetKeyboardCount() const { return PLAYER_COUNT; }
  int GetMouseCount() const { return PLAYER_COUNT; }
  int GetGamepadCount() const { return PLAYER_COUNT; }
  // The first player whose device of that sort is the given one; 0 when none.
  int GetKeyboardIndex(InputDevice* inputDevice);
  int GetMouseIndex(InputDevice* inputDevice);
  int GetGamepadIndex(InputDevice* inputDevice);

  // Records a device whose state changed; any thread.
  void AddUpdatedDevice(InputDevice* device);
  void SetGamepadKind(int32_t kind);

  InputManagerImpl* GetImpl() const { return mImpl; }

 private:
  Mutex mMutex{0};
  std::set<InputDevice*> mUpdatedDevices;
  InputManagerImpl* mImpl;
};

// The framework globals' input manager.
InputManager* GetInputManager();

}  // namespace tbx
