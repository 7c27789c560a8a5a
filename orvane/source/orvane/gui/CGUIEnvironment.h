// The least GUI environment: the root element with the driver, the skin, the
// focus (set and removed without events) and the named sprite banks.
#pragma once

#include <map>
#include <string>

#include "orvane/gui/IGUIEnvironment.h"

namespace orvane::gui {

class CGUIEnvironment : public IGUIEnvironment {
 public:
  CGUIEnvironment(video::IVideoDriver* driver, s32 skinType);
  ~CGUIEnvironment() override;

  video::IVideoDriver* getVideoDriver() const override { return mDriver.get(); }
  IGUISkinPtr getSkin() const override { return mSkin; }
  void setSkin(const IGUISkinPtr& skin) override { mSkin = skin; }
  bool setFocus(IGUIElement* element) override;
  bool removeFocus(IGUIElement* element) override;
  bool hasFocus(const IGUIElement* element) const override;
  IGUIElementPtr getFocus() const override { return mFocus; }
  IGUISpriteBankPtr addSpriteBank(const char* name) override;

 private:
  boost::intrusive_ptr<video::IVideoDriver> mDriver;
  IGUISkinPtr mSkin;
  IGUIElementPtr mFocus;
  std::map<std::string, IGUISpriteBankPtr> mBanks;
};

}  // namespace orvane::gui
