#include "CGUIEnvironment.h"

#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

namespace {

core::rect<s32> screenOf(video::IVideoDriver* driver) {
  if (!driver) return core::rect<s32>();
  const core::dimension2d<s32>& size = driver->getScreenSize();
  return core::rect<s32>(0, 0, size.Width, size.Height);
}

}  // namespace

CGUIEnvironment::CGUIEnvironment(video::IVideoDriver* driver, s32 skinType)
    : IGUIEnvironment(screenOf(driver)), mDriver(driver), mSkin(new CGUISkin(skinType, driver)) {}

CGUIEnvironment::~CGUIEnvironment() {
  mFocus = nullptr;
  mBanks.clear();
  mSkin = nullptr;
}

bool CGUIEnvironment::setFocus(IGUIElement* element) {
  mFocus = element == this ? nullptr : element;
  return true;
}

bool CGUIEnvironment::removeFocus(IGUIElement* element) {
  if (mFocus && mFocus.get() == element) mFocus = nullptr;
  return true;
}

bool CGUIEnvironment::hasFocus(const IGUIElement* element) const {
  return element && mFocus.get() == element;
}

IGUISpriteBankPtr CGUIEnvironment::addSpriteBank(const char* name) {
  const std::string key = name ? name : "";
  if (mBanks.count(key)) return nullptr;
  IGUISpriteBankPtr bank(new CGUISpriteBank(this));
  mBanks.emplace(key, bank);
  return bank;
}

IGUIEnvironmentPtr createGUIEnvironment(video::IVideoDriver* driver, s32 skinType) {
  return new CGUIEnvironment(driver, skinType);
}

}  // namespace orvane::gui
