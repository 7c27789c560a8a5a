// The GUI's message box: a window showing a wrapped message and up to four
// buttons (OK, Cancel, Yes, No), sized to the message and centred in its
// parent; it tells the parent the user's answer and removes itself.
#pragma once

#include "CGUIWindow.h"
#include "orvane/gui/IGUIStaticText.h"

namespace orvane::gui {

// The message box's buttons, as flag bits.
enum EMESSAGE_BOX_FLAG : s32 {
  EMBF_OK = 0x1,
  EMBF_CANCEL = 0x2,
  EMBF_YES = 0x4,
  EMBF_NO = 0x8,
};

class CGUIMessageBox : public CGUIWindow {
 public:
  CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                 IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
  ~CGUIMessageBox() override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  // Lays out the message, the box and its buttons.
  void refreshControls();

  s32 getFlags() const { return mFlags; }
  bool isKeyPressed() const { return mPressed; }
  const IGUIButtonPtr& getOkButton() const { return mOkButton; }
  const IGUIButtonPtr& getCancelButton() const { return mCancelButton; }
  const IGUIButtonPtr& getYesButton() const { return mYesButton; }
  const IGUIButtonPtr& getNoButton() const { return mNoButton; }
  const IGUIStaticTextPtr& getStaticText() const { return mStaticText; }

 private:
  // Sends the answer to the parent and removes the box.
  bool answer(s32 kind);

  IGUIButtonPtr mOkButton;
  IGUIButtonPtr mCancelButton;
  IGUIButtonPtr mYesButton;
  IGUIButtonPtr mNoButton;
  IGUIStaticTextPtr mStaticText;
  s32 mFlags;
  core::stringw mMessageText;
  bool mPressed = false;
};

}  // namespace orvane::gui
