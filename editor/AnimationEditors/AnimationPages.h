// The animation-set and animation-tree editors, the last two pages of the
// library editors frame, each with a menu bar of its own that the frame
// shows while the page is current. Their editors are not built yet: each page
// says so and only keeps the level object it was given.
#pragma once

#include <wx/menu.h>

#include "WxEx/PendingPanel.h"

class CLevelObject;

// A page that owns a menu bar the frame borrows.
class CMenuBarPage : public CPendingPanel {
 public:
  CMenuBarPage(wxWindow* parent, const wxString& title, const wxString& caption)
      : CPendingPanel(parent, wxID_ANY, caption), m_title(title), m_pMenuBar(new wxMenuBar) {
    auto* menu = new wxMenu;
    menu->Append(wxID_ANY, caption + ": not built yet")->Enable(false);
    m_pMenuBar->Append(menu, "&" + title);
  }
  // The frame gives the bar back before either goes.
  ~CMenuBarPage() override { delete m_pMenuBar; }
  CMenuBarPage(const CMenuBarPage&) = delete;
  CMenuBarPage& operator=(const CMenuBarPage&) = delete;

  wxMenuBar* GetMenuBar() const { return m_pMenuBar; }
  const wxString& GetTitle() const { return m_title; }
  CLevelObject* GetLevelObject() const { return m_pObject; }

 protected:
  CLevelObject* m_pObject = nullptr;

 private:
  wxString m_title;
  wxMenuBar* m_pMenuBar;
};

class CAnimSetEditorWindow : public CMenuBarPage {
 public:
  CAnimSetEditorWindow(wxWindow* parent, const wxString& title)
      : CMenuBarPage(parent, title, "Animation-set and animation-tree pages") {}
  // Hands the object (or none) to the page, which shows its mesh.
  void SetLevelObject(CLevelObject* object) { m_pObject = object; }
  // The page's frame step; it measures its own time.
  void Update() { ++m_updates; }
  int GetUpdateCount() const { return m_updates; }

 private:
  int m_updates = 0;
};

class CAnimTreeWindow : public CMenuBarPage {
 public:
  CAnimTreeWindow(wxWindow* parent, const wxString& title)
      : CMenuBarPage(parent, title, "Animation-set and animation-tree pages") {}
  // Shows the object's mesh file name ("" for none).
  void ShowObjectMesh(CLevelObject* object) { m_pObject = object; }
};
