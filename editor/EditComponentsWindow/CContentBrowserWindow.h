// The "Content Browser" window: an empty top-level window that the main
// window keeps while it exists; closing it only hides it. Beside it, the
// hooks through which level objects, views and canvases report to the
// browser; with no browser content to keep up to date, each answers 0.
#pragma once

#include <wx/dialog.h>

class CContentBrowserWindow : public wxDialog {
 public:
  // Made hidden, 1024 × 768. The main window owns it: a window without
  // owner would outlive the main window and, under GTK, keeps the main
  // window's other tool windows from hiding.
  explicit CContentBrowserWindow(wxWindow* owner);

  // Hides the window; the event is not passed on, so it stays.
  void OnClose(wxCloseEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

// A level object was made or read.
int ContentBrowserObjectCreated(const void* object);
// A level object is being built or changed.
int ContentBrowserObjectChanged(const void* object);
// A child was added to a level object.
int ContentBrowserChildAdded(const void* parent, const void* child);
// Children of a level object were moved or detached.
int ContentBrowserChildrenChanged(const void* parent, const void* child);
// A property was applied to a level object.
int ContentBrowserPropertyApplied(const void* object, const void* property);
// The level view changed.
int ContentBrowserViewChanged(const void* view);
// A level object's visibility was set.
int ContentBrowserVisibilityChanged(const void* object, const void* state);
// Input events of the level canvas and of the library canvases.
int ContentBrowserCanvasInput(const void* event);
int ContentBrowserPreviewInput(const void* event);
