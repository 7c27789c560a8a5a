// The GUI's movable window: dragged by a left press anywhere no child
// takes, kept inside its parent, and closed by its close button unless the
// parent objects.
#pragma once

#include "orvane/gui/IGUIWindow.h"

namespace orvane::gui {

class CGUIWindow : public IGUIWindow {
 public:
  CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
  ~CGUIWindow() override;

  IGUIButtonPtr getCloseButton() const override { return mCloseButton; }
  IGUIButtonPtr getMinimizeButton() const override { return mMinimizeButton; }
  IGUIButtonPtr getRestoreButton() const override { return mRestoreButton; }

  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;

  bool isDragging() const { return mDragging; }

 protected:
  // The title-bar buttons a message box no longer has.
  void dropTitleBarButtons();

 private:
  core::position2d<s32> mDragStart{0, 0};
  bool mDragging = false;
  IGUIButtonPtr mCloseButton;
  IGUIButtonPtr mMinimizeButton;
  IGUIButtonPtr mRestoreButton;
};

}  // namespace orvane::gui
