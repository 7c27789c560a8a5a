// The GUI's menu bar: the context menu's items shown as titles side by side
// across the parent's top, each dropping its sub-menu down below it.
#pragma once

#include "CGUIContextMenu.h"

namespace orvane::gui {

class CGUIMenu : public CGUIContextMenu {
 public:
  CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

  void layoutItems() override;
  core::rect<s32> getItemHoverRect(const SMenuItem& item, const core::rect<s32>& base) const override;
  core::rect<s32> getItemTextRect(const SMenuItem& item, const core::rect<s32>& base) const override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void draw() override;
};

}  // namespace orvane::gui
