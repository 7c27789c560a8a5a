// The "Animation Tree" page of the library editors frame: the graph viewer
// in which nodes of the animation graph are placed from the "New" menu,
// linked and edited, a preview that plays the graph on a mesh, and a
// property grid of the selected node; two small dialogs choose a clip
// leaf's source and clip and a track blend's weights. The page keeps the
// graph model, the viewer and the preview in step.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "MainWindow/GraphViewerWindow.h"
#include "MainWindow/GridInterface.h"

class CAnimPreview;
class CAnimTreeEditor;
class CAnimTreeNode;
class CLevelObject;
class wxListBox;
class wxMenu;
class wxMenuBar;
class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;
class wxScrolledWindow;
class wxTextCtrl;
struct SAnimNodeParam;

class CAnimTreeWindow : public wxPanel, public IGrid {
 public:
  using ViewerNode = CGraphViewerWindow::Node;
  using ViewerEdge = CGraphViewerWindow::Edge;

  // Chooses the "Source" and "Clip" of a clip leaf.
  class InputSelectDialog : public wxDialog {
   public:
    InputSelectDialog(CAnimTreeWindow* owner, CAnimTreeNode* node, const std::vector<wxString>& sources);
    ~InputSelectDialog() override;
    InputSelectDialog(const InputSelectDialog&) = delete;
    InputSelectDialog& operator=(const InputSelectDialog&) = delete;

    // Shown without being modal, neither source nor clip chosen.
    void ShowNothingChosen();
    CAnimTreeNode* GetNode() const { return m_node; }
    wxListBox* GetSourceList() const { return m_sources; }
    wxListBox* GetClipList() const { return m_clips; }
    // The page no longer hears of the dialog.
    void Detach() { m_owner = nullptr; }

    void OnSourceSelected(wxCommandEvent& event);
    void OnClipSelected(wxCommandEvent& event);
    void OnClipActivated(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

   private:
    CAnimTreeWindow* m_owner;
    CAnimTreeNode* m_node;
    std::vector<wxString> m_sourceNames;
    std::vector<wxString> m_clipNames;
    wxListBox* m_sources = nullptr;
    wxListBox* m_clips = nullptr;
    int m_source = -1;
    int m_clip = -1;
  };

  // Edits the "WeightTable" of a track blend: a weight per track.
  class TrackBlenderSelectDialog : public wxDialog {
   public:
    TrackBlenderSelectDialog(CAnimTreeWindow* owner, CAnimTreeNode* node, const std::vector<wxString>& tracks);
    ~TrackBlenderSelectDialog() override;
    TrackBlenderSelectDialog(const TrackBlenderSelectDialog&) = delete;
    TrackBlenderSelectDialog& operator=(const TrackBlenderSelectDialog&) = delete;

    // Shown without being modal, no track chosen.
    void ShowNothingChosen();
    CAnimTreeNode* GetNode() const { return m_node; }
    wxListBox* GetTrackList() const { return m_tracks; }
    wxTextCtrl* GetWeightText() const { return m_weight; }
    void Detach() { m_owner = nullptr; }

    void OnWeightText(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

   private:
    CAnimTreeWindow* m_owner;
    CAnimTreeNode* m_node;
    std::vector<wxString> m_trackNames;
    std::vector<float> m_weights;
    wxListBox* m_tracks = nullptr;
    wxTextCtrl* m_weight = nullptr;
  };

  // The frame makes it with id -1 and the name "Animation Tree Editor".
  CAnimTreeWindow(wxWindow* parent, int id, const wxString& name);
  ~CAnimTreeWindow() override;
  CAnimTreeWindow(const CAnimTreeWindow&) = delete;
  CAnimTreeWindow& operator=(const CAnimTreeWindow&) = delete;

  wxMenuBar* GetMenuBar() const { return m_menuBar; }
  wxString GetTitle() const { return GetName(); }
  // The preview shows the mesh of the object's template (nothing for none).
  void ShowObjectMesh(CLevelObject* object);
  CLevelObject* GetLevelObject() const { return m_object; }
  // The frame step while the page is selected: the preview animates by the
  // time and draws.
  void Tick(uint32_t elapsedMs);

  // Handlers of the menus, the viewer's callbacks, the sliders, the node
  // dialogs and the property grid.
  void OnNewNodeCommand(wxCommandEvent& event);
  void OnCanvasMouse(wxMouseEvent& event);
  void OnNodeSelected(ViewerNode* node);
  void OnNodeDeleted(ViewerNode* node);
  void OnEdgeAdded(ViewerEdge* edge);
  // At most one link from each output, and no cycle anywhere.
  static bool ValidateGraph(const std::vector<ViewerNode*>& nodes, const std::vector<ViewerEdge*>& edges);
  void OnSliderChanged(CAnimTreeNode* node, float value);
  void OnEditInputNode(CAnimTreeNode* node);
  void OnEditTrackBlendNode(CAnimTreeNode* node);
  void OnPropertyChanged(wxPropertyGridEvent& event);
  void RefreshProperties();
  void OnImport(wxCommandEvent& event);
  void OnExport(wxCommandEvent& event);
  void OnSelectMesh(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  // The graph changed: the preview plays the model's animator built anew.
  void RebuildPreview();

  CGraphViewerWindow* GetViewer() const { return m_viewer; }
  CAnimPreview* GetPreview() const { return m_preview; }
  CAnimTreeEditor* GetModel() const { return m_model.get(); }
  wxPropertyGrid* GetPropertyGrid() const { return m_grid; }
  wxMenu* GetFileMenu() const { return m_fileMenu; }
  wxMenu* GetNewMenu() const { return m_newMenu; }
  int GetFileNewCommand() const { return m_fileNewId; }
  int GetImportCommand() const { return m_importId; }
  int GetExportCommand() const { return m_exportId; }
  int GetSelectMeshCommand() const { return m_selectMeshId; }
  int GetArmedCommand() const { return m_armed; }
  bool IsRepeatingPlacement() const { return m_repeat; }
  ViewerNode* GetSelectedNode() const { return m_selected; }
  CAnimTreeNode* GetModelNode(ViewerNode* node) const;
  ViewerNode* GetViewerNode(CAnimTreeNode* node) const;
  // The open dialogs, oldest first.
  const std::vector<wxDialog*>& GetDialogs() const { return m_dialogs; }
  void ForgetDialog(wxDialog* dialog);

 private:
  // What a row of the property grid edits.
  struct SRow {
    enum EKind { NAME, PARAM, INPUT_NAME, SLOT_PARAM } kind = NAME;
    size_t slot = 0;
    size_t index = 0;
  };
  void BuildMenus();
  // A row of the parameter's type word under the parent; null for a word the
  // grid does not know.
  wxPGProperty* AddParamRow(wxPGProperty* parent, const SAnimNodeParam& param, const SRow& row);
  // The fed node's model inputs that the viewer no longer links to it leave
  // its list.
  void DropUnlinkedInputs(CAnimTreeNode* fed);

  CGraphViewerWindow* m_viewer = nullptr;
  wxScrolledWindow* m_propertiesPanel = nullptr;
  wxPropertyGrid* m_grid = nullptr;
  CAnimPreview* m_preview = nullptr;
  std::unique_ptr<CAnimTreeEditor> m_model;
  wxMenuBar* m_menuBar = nullptr;
  wxMenu* m_fileMenu = nullptr;
  wxMenu* m_newMenu = nullptr;
  int m_fileNewId = -1;
  int m_importId = -1;
  int m_exportId = -1;
  int m_selectMeshId = -1;
  int m_armed = -1;
  bool m_repeat = false;
  ViewerNode* m_selected = nullptr;
  std::map<ViewerNode*, CAnimTreeNode*> m_modelOf;
  std::map<CAnimTreeNode*, ViewerNode*> m_viewerOf;
  std::map<wxPGProperty*, SRow> m_rows;
  std::vector<wxDialog*> m_dialogs;
  CLevelObject* m_object = nullptr;
};
