// The file-open dialog: its buttons, file box and path line, the listing of
// the working directory, walking into folders, dragging, and its frame.
#include "CGUIFileOpenDialog.h"

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"

namespace orvane::gui {

namespace {

// Each byte of a narrow name becomes one character.
core::stringw widenFileName(const char* text) {
  core::stringw wide;
  for (const char* c = text ? text : ""; *c; ++c) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
  return wide;
}

core::rect<s32> dialogRect(IGUIElement* parent) {
  const core::rect<s32> area = parent ? parent->getAbsoluteRect() : core::rect<s32>();
  const s32 x = (area.getWidth() - CGUIFileOpenDialog::WIDTH) / 2;
  const s32 y = (area.getHeight() - CGUIFileOpenDialog::HEIGHT) / 2;
  return core::rect<s32>(x, y, x + CGUIFileOpenDialog::WIDTH, y + CGUIFileOpenDialog::HEIGHT);
}

}  // namespace

CGUIFileOpenDialog::CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent,
                                       s32 id)
    : IGUIFileOpenDialog(environment, parent, id, dialogRect(parent)) {
  if (title) setText(title);
  const IGUISkinPtr skin = environment->getSkin();
  // Without a skin the built-in button side and texts stand in.
  const s32 B = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
  const auto text = [&skin](s32 index, const wchar_t* builtIn) { return skin ? skin->getDefaultText(index) : builtIn; };
  const s32 W = mRelativeRect.getWidth();

  mCloseButton = environment->addButton(core::rect<s32>(W - B - 4, 3, W - 4, 3 + B), this, -1, L"",
                                        text(EGDT_WINDOW_CLOSE, L"Close"));
  mCloseButton->setSubElement(true);
  mCloseButton->setTabStop(false);
  if (const IGUISpriteBankPtr sprites = skin ? skin->getSpriteBank() : nullptr) {
    mCloseButton->setSpriteBank(sprites);
    const s32 icon = static_cast<s32>(skin->getIcon(EGDI_WINDOW_CLOSE));
    mCloseButton->setSprite(EGBS_BUTTON_UP, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
    mCloseButton->setSprite(EGBS_BUTTON_DOWN, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
  }
  mCloseButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);

  mOkButton = environment->addButton(core::rect<s32>(W - 80, 30, W - 10, 50), this, -1,
                                     text(EGDT_MSG_BOX_OK, L"OK"));
  mOkButton->setSubElement(true);
  mOkButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
  mCancelButton = environment->addButton(core::rect<s32>(W - 80, 55, W - 10, 75), this, -1,
                                         text(EGDT_MSG_BOX_CANCEL, L"Cancel"));
  mCancelButton->setSubElement(true);
  mCancelButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);

  mFileBox = environment->addListBox(core::rect<s32>(10, 55, W - 90, 230), this, -1, true);
  if (mFileBox) {
    mFileBox->setSubElement(true);
    mFileBox->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  }
  mPathText = environment->addStaticText(L"", core::rect<s32>(10, 30, W - 90, 50), true, false, this, -1, false);
  mPathText->setSubElement(true);
  mPathText->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);

  mFileSystem = environment->getFileSystem();
  setTabGroup(true);
  fillListBox();
}

CGUIFileOpenDialog::~CGUIFileOpenDialog() {
  mFileList = nullptr;
  mFileSystem = nullptr;
  mCloseButton = nullptr;
  mOkButton = nullptr;
  mCancelButton = nullptr;
  mFileBox = nullptr;
  mPathText = nullptr;
  mFileName.clear();
}

void CGUIFileOpenDialog::fillListBox() {
  const IGUISkinPtr skin = mEnvironment->getSkin();
  if (!mFileSystem || !mFileBox || !skin) return;
  mFileBox->clear();
  mFileList = mFileSystem->createFileList();
  const u32 count = mFileList ? mFileList->getFileCount() : 0;
  for (u32 i = 0; i < count; ++i) {
    const s32 icon = static_cast<s32>(skin->getIcon(mFileList->isDirectory(i) ? EGDI_DIRECTORY : EGDI_FILE));
    mFileBox->addItem(widenFileName(mFileList->getFileName(i)).c_str(), icon);
  }
  if (mPathText) mPathText->setText(widenFileName(mFileSystem->getWorkingDirectory()).c_str());
}

void CGUIFileOpenDialog::sendSelectedEvent() { control::postToParent(this, EGEK_DIALOG_ACCEPTED); }

void CGUIFileOpenDialog::sendCancelEvent() { control::postToParent(this, EGEK_DIALOG_CANCELLED); }

bool CGUIFileOpenDialog::close() {
  const SKeepAlive keep(this);
  remove();
  return true;
}

bool CGUIFileOpenDialog::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    IGUIElement* caller = gui.getCaller();
    switch (gui.Kind) {
      case EGEK_ELEMENT_FOCUS_LOST:
        mDragging = false;
        break;
      case EGEK_BUTTON_CLICKED:
        if (caller && (caller == mCloseButton.get() || caller == mCancelButton.get())) {
          const SKeepAlive keep(this);
          sendCancelEvent();
          return close();
        }
        if (caller && caller == mOkButton.get() && !mFileName.empty()) {
          const SKeepAlive keep(this);
          sendSelectedEvent();
          return close();
        }
        break;
      case EGEK_LISTBOX_CHANGED:
        if (mFileSystem && mFileList && mFileBox) {
          const s32 selected = mFileBox->getSelected();
          if (selected >= 0 && static_cast<u32>(selected) < mFileList->getFileCount()) {
            if (mFileList->isDirectory(selected))
              mFileName.clear();
            else
              mFileName = widenFileName(mFileList->getFullFileName(selected));
          }
        }
        break;
      case EGEK_LISTBOX_SELECTED_AGAIN:
        if (mFileSystem && mFileList && mFileBox) {
          const s32 selected = mFileBox->getSelected();
          if (selected >= 0 && static_cast<u32>(selected) < mFileList->getFileCount()) {
            if (mFileList->isDirectory(selected)) {
              // The folder by its full name: the file system takes the text
              // as the whole new working directory, so a bare name would
              // lose the folders walked through before. Copied: refilling
              // replaces the list that holds it.
              const std::string folder = mFileList->getFullFileName(selected);
              mFileSystem->changeWorkingDirectoryTo(folder.c_str());
              fillListBox();
              mFileName.clear();
            } else {
              mFileName = widenFileName(mFileList->getFullFileName(selected));
              return true;
            }
          }
        }
        break;
      default:
        break;
    }
    return IGUIElement::OnEvent(event);
  }
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (control::asMouse(event).mButton != 0) break;
      mDragStart = control::mousePosition(event);
      mDragging = true;
      mEnvironment->setFocus(this);
      return true;
    case tbx::IET_MOUSE_BTN_UP:
      if (control::asMouse(event).mButton != 0) break;
      mDragging = false;
      return true;
    case tbx::IET_MOUSE_MOVED: {
      if (!mDragging) break;
      const core::position2d<s32> p = control::mousePosition(event);
      if (mParent) {
        const core::rect<s32>& r = mParent->getAbsoluteRect();
        if (p.X < r.UpperLeftCorner.X + 1 || p.Y < r.UpperLeftCorner.Y + 1 || p.X > r.LowerRightCorner.X - 1 ||
            p.Y > r.LowerRightCorner.Y - 1)
          return true;
      }
      move(p - mDragStart);
      mDragStart = p;
      return true;
    }
    case tbx::IET_MOUSE_WHEEL:
      return mFileBox ? mFileBox->OnEvent(event) : false;
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

void CGUIFileOpenDialog::draw() {
  if (!isVisible()) return;
  if (const IGUISkinPtr skin = mEnvironment->getSkin()) {
    core::rect<s32> title = skin->drawWindowBackground(this, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                       mAbsoluteRect, &mAbsoluteClippingRect);
    if (!mText.empty()) {
      title.UpperLeftCorner.X += 2;
      title.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
      if (const IGUIFontPtr font = skin->getFont(EGDF_WINDOW))
        font->draw(mText.c_str(), title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &mAbsoluteClippingRect);
    }
  }
  IGUIElement::draw();
}

}  // namespace orvane::gui
