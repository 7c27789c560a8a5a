// The content browser window and its hooks.
#include "EditComponentsWindow/CContentBrowserWindow.h"

// Routes the close event of the dialog to a handler that hides it, and gives the hooks bodies that
// ignore their arguments and return 0, so passing null to them is harmless.
wxBEGIN_EVENT_TABLE(CContentBrowserWindow, wxDialog)
  EVT_CLOSE(CContentBrowserWindow::OnClose)
wxEND_EVENT_TABLE()

CContentBrowserWindow::CContentBrowserWindow(wxWindow* owner)
    : wxDialog(owner, wxID_ANY, "Content Browser", wxDefaultPosition, wxSize(1024, 768),
               wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, "dialog") {}

// The same object can be shown again later; it goes away only through Destroy() or together with
// its owner.
void CContentBrowserWindow::OnClose(wxCloseEvent&) { Hide(); }

int ContentBrowserObjectCreated(const void*) { return 0; }
int ContentBrowserObjectChanged(const void*) { return 0; }
int ContentBrowserChildAdded(const void*, const void*) { return 0; }
int ContentBrowserChildrenChanged(const void*, const void*) { return 0; }
int ContentBrowserPropertyApplied(const void*, const void*) { return 0; }
int ContentBrowserViewChanged(const void*) { return 0; }
int ContentBrowserVisibilityChanged(const void*, const void*) { return 0; }
int ContentBrowserCanvasInput(const void*) { return 0; }
int ContentBrowserPreviewInput(const void*) { return 0; }
