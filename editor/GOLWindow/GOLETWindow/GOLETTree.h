// The components list of the template editor dialog: every component of the
// library under a hidden root "Components", in the library's name order,
// each with a check box ticked when the edited template has the component.
// Selection changes and clicks on a check box go to the dialog.
#pragma once

#include <wx/treectrl.h>

#include "WxEx/TreeCtrlFiltered.h"

class CGameObjectTemplate;
class CGOLETWindow;

class CGOLETTreeItemData : public wxTreeItemData {
 public:
  CGOLETTreeItemData() = default;
  CGOLETTreeItemData(const CGOLETTreeItemData& other) : wxTreeItemData(), m_flag(other.m_flag) {}
  CGOLETTreeItemData& operator=(const CGOLETTreeItemData&) = delete;

  bool GetFlag() const { return m_flag; }

 private:
  bool m_flag = false;
};

class GOLETTree : public TreeCtrlFiltered<CGOLETTreeItemData> {
 public:
  enum { kTreeId = 6302 };
  // Check-box states.
  enum { kUnchecked = 0, kChecked = 1 };

  GOLETTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize,
            long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);

  wxTreeItemId AppendComponentItem(const wxTreeItemId& parent, const wxString& name);
  // Appends every library component under the root, ticked when the
  // template has it. The tree is not emptied first.
  void FillComponents(const CGameObjectTemplate* tmpl);

  void CreateImageList(int size = 16);
  void CreateStateImageList();

 protected:
  int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

 private:
  CGOLETWindow* Dialog() const;
  void OnSelChanged(wxTreeEvent& event);
  void OnStateImageClick(wxTreeEvent& event);

  wxDECLARE_EVENT_TABLE();
};
