// The GUI's context menu: items laid out top to bottom, highlighted under
// the mouse, sub-menus opened by hovering, a chosen item reported to the
// parent (or, without one, to the fallback receiver); a menu that allows
// the focus closes when it loses it. The menu bar derives from it.
#pragma once

#include <vector>

#include "orvane/gui/IGUIContextMenu.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUISkin.h"

namespace orvane::gui {

class CGUIContextMenu;
using CGUIContextMenuPtr = boost::intrusive_ptr<CGUIContextMenu>;

class CGUIContextMenu : public IGUIContextMenu {
 public:
  struct SMenuItem {
    core::stringw Text;
    bool IsSeparator = false;
    bool Enabled = true;
    bool Checked = false;
    core::dimension2d<s32> Size{0, 0};
    // The item's top below the menu's top; the menu bar keeps its x here.
    s32 Top = 0;
    CGUIContextMenuPtr SubMenu;
    s32 CommandId = -1;
  };

  CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                  bool getFocus = true, bool allowFocus = true);
  ~CGUIContextMenu() override;

  u32 getItemCount() const override { return static_cast<u32>(mItems.size()); }
  u32 addItem(const wchar_t* text, s32 commandId = -1, bool enabled = true, bool hasSubMenu = false,
              bool checked = false) override;
  void addSeparator() override;
  const wchar_t* getItemText(u32 index) const override;
  void setItemText(u32 index, const wchar_t* text) override;
  bool isItemEnabled(u32 index) const override;
  void setItemEnabled(u32 index, bool enabled) override;
  void setItemChecked(u32 index, bool checked) override;
  bool isItemChecked(u32 index) const override;
  void removeItem(u32 index) override;
  void removeAllItems() override;
  s32 getSelectedItem() const override { return mHighlightedIndex; }
  s32 getItemCommandId(u32 index) const override;
  void setItemCommandId(u32 index, s32 id) override;
  IGUIContextMenuPtr getSubMenu(u32 index) const override;

  // Null, the menu itself, and a menu that holds this one somewhere below
  // it (as an ancestor in the tree or through its items' sub-menus) are
  // refused: hovering and clicking would recurse round the cycle for ever.
  virtual void setSubMenu(u32 index, const CGUIContextMenuPtr& menu);
  virtual void layoutItems();
  virtual bool hoverAt(const core::position2d<s32>& point, bool openSubMenu);
  // 0: not handled; 1: an item was chosen and reported; 2: inside, but the
  // highlighted item cannot be chosen.
  virtual u32 clickAt(const core::position2d<s32>& point);
  virtual core::rect<s32> getItemHoverRect(const SMenuItem& item, const core::rect<s32>& base) const;
  virtual core::rect<s32> getItemTextRect(const SMenuItem& item, const core::rect<s32>& base) const;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;
  void setVisible(bool visible) override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // Also on the sub-menus of every item, all the way down. The receiver is
  // not held: a receiver destroyed since is nobody.
  void setFallbackReceiver(IGUIElement* receiver);
  IGUIElement* getFallbackReceiver() const;
  bool isAnySubMenuVisible() const;
  void hideAllSubMenus();

  const std::vector<SMenuItem>& getItems() const { return mItems; }
  s32 getHighlightedIndex() const { return mHighlightedIndex; }
  u32 getHighlightTime() const { return mHighlightTime; }
  bool isFocusAllowed() const { return mAllowFocus; }
  const core::position2d<s32>& getPosition() const { return mPosition; }

 protected:
  // Reports the highlighted item as chosen: to the parent, else to the
  // fallback receiver.
  void sendItemSelected();
  // True when the menu holds the other somewhere below it.
  bool holdsBelow(const CGUIContextMenu* other) const;
  void setHighlight(s32 index);
  // The skin's menu font; the items are laid out again when it is another
  // than the last one drawn with.
  IGUIFontPtr followMenuFont(const IGUISkin& skin);

  std::vector<SMenuItem> mItems;
  s32 mHighlightedIndex = -1;
  core::position2d<s32> mPosition;
  u32 mHighlightTime = 0;
  // The handle in the table of live elements, so a destroyed receiver is
  // seen as gone.
  u32 mFallbackReceiver = 0;
  bool mAllowFocus;
  IGUIFontPtr mLastFont;
};

}  // namespace orvane::gui
