// The file-open dialog's interface: a small window listing the working
// directory, through which the user walks into folders and picks a file.
#pragma once

#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class IGUIFileOpenDialog : public IGUIElement {
 public:
  IGUIFileOpenDialog(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_FILE_OPEN_DIALOG, environment, parent, id, rectangle) {}

  // The full path of the chosen file; empty while a folder or nothing is chosen.
  virtual const wchar_t* getFileName() const = 0;
};

using IGUIFileOpenDialogPtr = boost::intrusive_ptr<IGUIFileOpenDialog>;

}  // namespace orvane::gui
