// The file-open dialog: its buttons, file box and path line, the listing of
// the working directory, walking into folders, dragging, and its frame.
#include "CGUIFileOpenDialog.h"

#include "GUIControlSupport.h"
#include "GUIDialogSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"

namespace orvane::gui {

namespace {

// Each byte of a narrow name becomes one character.
core::stringw widenFileName(const char* text) {
  // The step through unsigned char matters where char is signed: byte 0xE9 becomes 233, while a
  // direct cast would start from -23. A two-byte UTF-8 letter comes out as two characters. Null
  // gives an empty string.
  core::stringw wide;
  for (const char* c = text ? text : ""; *c; ++c) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
  return wide;
}

}  // namespace

// Builds the child elements first and fills the list last, because fillListBox needs the list box,
// the path line and the file system in place.
CGUIFileOpenDialog::CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent,
                                       s32 id)
    : IGUIFileOpenDialog(environment, parent, id, dialog::centredRect(parent, WIDTH, HEIGHT)) {
  if (title) setText(title);
  const dialog::SButtons buttons = dialog::addButtons(environment, this);
  mCloseButton = buttons.Close;
  mOkButton = buttons.Ok;
  mCancelButton = buttons.Cancel;
  const s32 W = mRelativeRect.getWidth();

  mFileBox = environment->addListBox(core::rect<s32>(10, 55, W - 90, 230), this, -1, true);
  if (mFileBox) {
    mFileBox->setSubElement(true);
    // The right and bottom edges follow the dialog's lower right corner, so the list grows in both
    // directions when the dialog is resized. The path line below ties only its right edge that way
    // and keeps its height.
    mFileBox->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  }
  mPathText = environment->addStaticText(L"", core::rect<s32>(10, 30, W - 90, 50), true, false, this, -1, false);
  mPathText->setSubElement(true);
  mPathText->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);

  // Must come before fillListBox, which returns at once while this is null.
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

// Row i of the box is entry i of mFileList, and OnEvent uses the selected row directly as an index
// into that list. Sorting or filtering the rows alone would break this. With no skin it returns
// before clearing, so the old rows stay.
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

bool CGUIFileOpenDialog::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    IGUIElement* caller = gui.getCaller();
    switch (gui.Kind) {
      case EGEK_ELEMENT_FOCUS_LOST:
        // Ends a drag in progress, so that later mouse moves do not go on shifting the dialog.
        mDrag.Active = false;
        break;
      case EGEK_BUTTON_CLICKED:
        // The test for a null caller is needed because a missing button is null too, and the two
        // would compare equal and cancel the dialog.
        if (caller && (caller == mCloseButton.get() || caller == mCancelButton.get()))
          return dialog::answerAndClose(this, &CGUIFileOpenDialog::sendCancelEvent);
        // With no file chosen, OK does not close the dialog and the event goes on to the base
        // class.
        if (caller && caller == mOkButton.get() && !mFileName.empty())
          return dialog::answerAndClose(this, &CGUIFileOpenDialog::sendSelectedEvent);
        break;
      case EGEK_LISTBOX_CHANGED:
        if (mFileSystem && mFileList && mFileBox) {
          const s32 selected = mFileBox->getSelected();
          if (selected >= 0 && static_cast<u32>(selected) < mFileList->getFileCount()) {
            // Choosing a folder forgets the file picked earlier, so OK cannot answer with a name
            // that is no longer selected.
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
              // This is the environment's file system, so the new working directory applies to its
              // other users too.
              mFileSystem->changeWorkingDirectoryTo(folder.c_str());
              fillListBox();
              mFileName.clear();
            } else {
              // Selecting a file again only records its name and consumes the event; the dialog
              // stays open until OK is clicked.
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
  // Dragging sees the event first, and what it consumes reaches neither the list nor the base
  // class.
  if (mDrag.onMouse(this, event, false)) return true;
  // The wheel scrolls the list even when the pointer is elsewhere on the dialog.
  if (event.mType == tbx::IET_MOUSE_WHEEL) return mFileBox ? mFileBox->OnEvent(event) : false;
  return IGUIElement::OnEvent(event);
}

void CGUIFileOpenDialog::draw() {
  if (!isVisible()) return;
  // The frame goes first, so that the children drawn by the base class appear on top of it.
  dialog::drawFrame(this, mText.c_str());
  IGUIElement::draw();
}

}  // namespace orvane::gui
