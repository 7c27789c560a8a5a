// The GUI's combo box: a field with the selected item's text and a button
// that drops a list of the items down below it; a choice in the list is
// reported to the parent.
#pragma once

#include <vector>

#include "CGUIListBox.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIComboBox.h"
#include "orvane/gui/IGUIStaticText.h"

namespace orvane::gui {

class CGUIComboBox : public IGUIComboBox {
 public:
  CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
  ~CGUIComboBox() override;

  u32 getItemCount() const override { return static_cast<u32>(mItems.size()); }
  const wchar_t* getItem(u32 index) const override;
  u32 addItem(const wchar_t* text) override;
  void removeItem(u32 index) override;
  void clear() override;
  s32 getSelected() const override { return mSelected; }
  void setSelected(s32 index) override;
  void setTextAlignment(EGUIAlignment horizontal, EGUIAlignment vertical) override;

  // The selected item's text; null when nothing is selected.
  const wchar_t* getText() const override { return getItem(static_cast<u32>(mSelected)); }
  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  // Opens the list under the field, or closes it and focuses the box.
  void toggleListBox();
  void notifySelectionChanged();

  const IGUIButtonPtr& getDropDownButton() const { return mDropDownButton; }
  const IGUIStaticTextPtr& getTextField() const { return mTextField; }
  // Null while the list is closed.
  const boost::intrusive_ptr<CGUIListBox>& getPopUpList() const { return mPopUpList; }
  bool isShowingFocus() const { return mShowsFocus; }

 private:
  IGUIButtonPtr mDropDownButton;
  IGUIStaticTextPtr mTextField;
  boost::intrusive_ptr<CGUIListBox> mPopUpList;
  std::vector<core::stringw> mItems;
  s32 mSelected = -1;
  bool mShowsFocus = false;
  // Compared only, never followed. Until the first draw the field's colours
  // have not been chosen at all.
  const IGUIElement* mLastFocusSeen = nullptr;
  bool mFocusColoursChosen = false;
  EGUIAlignment mHTextAlign = EGUIA_UPPERLEFT;
  EGUIAlignment mVTextAlign = EGUIA_CENTER;
};

}  // namespace orvane::gui
