// The GUI's file-open dialog: a small movable window listing the file
// system's working directory, with OK and Cancel; double selection walks
// into folders and picks files, and the parent hears of the choice.
#pragma once

#include "CGUIListBox.h"
#include "GUIDialogSupport.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIFileOpenDialog.h"
#include "orvane/gui/IGUIStaticText.h"
#include "orvane/io/CFileList.h"
#include "orvane/io/IFileSystem.h"

namespace orvane::gui {

class CGUIFileOpenDialog : public IGUIFileOpenDialog {
 public:
  static constexpr s32 WIDTH = 350;
  static constexpr s32 HEIGHT = 250;

  CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
  ~CGUIFileOpenDialog() override;

  const wchar_t* getFileName() const override { return mFileName.c_str(); }

  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;

  // Tell the parent of the chosen file and of a cancellation; nothing
  // without a parent.
  void sendSelectedEvent();
  void sendCancelEvent();

  const IGUIButtonPtr& getCloseButton() const { return mCloseButton; }
  const IGUIButtonPtr& getOkButton() const { return mOkButton; }
  const IGUIButtonPtr& getCancelButton() const { return mCancelButton; }
  const IGUIListBoxPtr& getFileBox() const { return mFileBox; }
  const IGUIStaticTextPtr& getPathText() const { return mPathText; }

 private:
  void fillListBox();

  core::stringw mFileName;
  dialog::SDrag mDrag;
  IGUIButtonPtr mCloseButton;
  IGUIButtonPtr mOkButton;
  IGUIButtonPtr mCancelButton;
  IGUIListBoxPtr mFileBox;
  IGUIStaticTextPtr mPathText;
  io::IFileSystemPtr mFileSystem;
  boost::intrusive_ptr<io::CFileList> mFileList;
};

}  // namespace orvane::gui
