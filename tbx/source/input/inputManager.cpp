// The input manager: device lookups by player, the set of changed devices and
// the per-frame update around the platform layer.
#include "tbx/input/inputManager.h"

#include "tbx/core/assert.h"

namespace tbx {

// Passes input between callers, the devices and a platform layer that this object creates and
// owns. Devices that changed register through AddUpdatedDevice; Update then steps them under the
// lock, empties the set and pumps new platform events. The index look-ups go the other way, from a
// device back to its player, and answer 0 when nothing matches.
InputManager::InputManager() : mImpl(new InputManagerImplSdl(this)) {}

InputManager::~InputManager() {
  delete mImpl;
  mImpl = nullptr;
}

bool InputManager::OnEvent(const CoreEvent& event) { return mImpl ? mImpl->OnEvent(event) : false; }

void InputManager::Update() {
  // The layer reads button presses and releases before the devices step. PumpEvents comes last, so
  // what it feeds in is stepped by a later Update.
  mImpl->PreUpdate();
  {
    LockScope<Mutex> lock(mMutex);
    for (InputDevice* device : mUpdatedDevices) device->Update();
    mUpdatedDevices.clear();
  }
  mImpl->PumpEvents();
}

namespace {
bool IsPlayer(int player) { return player >= 0 && player < InputManager::PLAYER_COUNT; }
}  // namespace

Keyboard* InputManager::GetKeyboard(int player) { return IsPlayer(player) ? mImpl->GetKeyboard(player) : nullptr; }

Mouse* InputManager::GetMouse(int player) { return IsPlayer(player) ? mImpl->GetMouse(player) : nullptr; }

int InputManager::GetKeyboardIndex(InputDevice* inputDevice) {
  TBX_ASSERT(inputDevice->GetInputManager() == this);
  for (int i = 0; i < PLAYER_COUNT; ++i)
    if (mImpl->GetKeyboard(i) == inputDevice) return i;
  return 0;
}

int InputManager::GetMouseIndex(InputDevice* inputDevice) {
  TBX_ASSERT(inputDevice->GetInputManager() == this);
  for (int i = 0; i < PLAYER_COUNT; ++i)
    if (mImpl->GetMouse(i) == inputDevice) return i;
  return 0;
}

int InputManager::GetGamepadIndex(InputDevice* inputDevice) {
  TBX_ASSERT(inputDevice->GetInputManager() == this);
  // Only the current gamepad kind is compared, so a device of another kind also ends up as 0.
  for (int i = 0; i < PLAYER_COUNT; ++i)
    if (mImpl->GetGamepad(i, mImpl->GetGamepadKind()) == inputDevice) return i;
  return 0;
}

void InputManager::AddUpdatedDevice(InputDevice* device) {
  TBX_ASSERT(device->GetInputManager() == this);
  LockScope<Mutex> lock(mMutex);
  mUpdatedDevices.insert(device);
}

void InputManager::SetGamepadKind(int32_t kind) { mImpl->SetGamepadKind(kind); }

}  // namespace tbx
