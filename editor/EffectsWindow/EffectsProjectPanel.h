// The effects editor's project panel: the tree of the open effects project
// (filters, effects and their particle systems) over the effects manager's
// effect list, the file commands of the effects editor, the check boxes that
// show single emitters in the preview, the playback and view switches, the
// live particle counts, and the tree's editing commands with drag and drop.
#pragma once

#include <string>
#include <vector>

#include "EffectsWindow/EffectsEditorForms.h"
#include "EffectsWindow/EffectsProjectTree.h"

class CEditorCamera;
class CEffectsManagerCQE;
class IEffectInterface;
class PSPropertiesPanel;
namespace orvane::scene {
class ISceneNode;
}

// What the panel asks of the preview it controls: the effects window gives
// its canvas's camera, grid and axes switch.
class IEffectsPreviewHost {
 public:
  virtual ~IEffectsPreviewHost() = default;
  virtual CEditorCamera* GetPreviewCamera() = 0;
  virtual orvane::scene::ISceneNode* GetPreviewGridNode() = 0;
  virtual void SetPreviewShowAxes(bool show) = 0;
};

// The project file's view of a tree control: the landed reader and writer of
// project files run on the panel's tree through it.
class CEffectsTreeCtrlItems : public IEffectsProjectTree {
 public:
  explicit CEffectsTreeCtrlItems(wxTreeCtrl* tree) : m_tree(tree) {}

  wxTreeItemId GetRootItem() const override;
  wxTreeItemId GetItemParent(const wxTreeItemId& item) const override;
  wxTreeItemId GetFirstChild(const wxTreeItemId& item) const override;
  wxTreeItemId GetNextSibling(const wxTreeItemId& item) const override;
  wxString GetItemText(const wxTreeItemId& item) const override;
  CEffectTreeItemData* GetItemData(const wxTreeItemId& item) const override;
  wxTreeItemId AppendFilter(const wxTreeItemId& parent, const wxString& label) override;

 private:
  wxTreeCtrl* m_tree;
};

class EffectsProjectPanel : public ProjectPanel {
 public:
  // Context-menu commands.
  enum { kMenuDelete = 10000, kMenuNewEffect = 10001, kMenuNewParticleSystem = 10002, kMenuClone = 10003 };
  // Item images: particle system, root and filter, effect.
  enum {
    kImageParticleSystem = 0,
    kImageParticleSystemSelected = 1,
    kImageFilter = 2,
    kImageFilterSelected = 3,
    kImageFilterExpanded = 4,
    kImageEffect = 5,
    kImageEffectSelected = 6,
    kImageEffectExpanded = 7,
  };

  explicit EffectsProjectPanel(wxWindow* parent);
  ~EffectsProjectPanel() override;

  // The preview the panel's switches and activations act on; none in a
  // panel without the effects window.
  void SetPreviewHost(IEffectsPreviewHost* host) { m_previewHost = host; }

  // Per frame while the effects window has the focus.
  void UpdateParticleCounts();
  void OnFrame();

  // ---- file commands ----
  void NewProject(bool ask);
  void OpenProject();
  void OpenProjectFile(const std::string& path);
  void SaveProject();
  void SaveProjectAs();
  void ImportEffects();
  void ExportEffects();
  void ConvertProject(bool inMeters);

  wxTreeCtrl* GetTreeCtrl() const { return m_treeCtrl; }
  IEffectsProjectTree& GetProjectTree() { return m_items; }
  int GetParticleCount() const { return m_particleCountValue; }
  int GetMaxParticleCount() const { return m_maxParticleCountValue; }
  bool IsTreeChanged() const { return m_treeChanged; }
  // The entries of the context menu for the item with the present selection.
  wxMenu* MakeItemMenu(const wxTreeItemId& item) const;

 protected:
  void OnAddFilter(wxCommandEvent& event) override;
  void OnTreeBeginDrag(wxTreeEvent& event) override;
  void OnTreeEndDrag(wxTreeEvent& event) override;
  void OnTreeEndLabelEdit(wxTreeEvent& event) override;
  void OnTreeItemActivated(wxTreeEvent& event) override;
  void OnTreeItemMenu(wxTreeEvent& event) override;
  void OnTreeSelChanged(wxTreeEvent& event) override;
  void OnTreeStateImageClick(wxTreeEvent& event) override;
  void OnLoop(wxCommandEvent& event) override;
  void OnRestart(wxCommandEvent& event) override;
  void OnPause(wxCommandEvent& event) override;
  void OnGrid(wxCommandEvent& event) override;
  void OnAxes(wxCommandEvent& event) override;

  void OnDelete(wxCommandEvent& event);
  void OnNewEffect(wxCommandEvent& event);
  void OnNewParticleSystem(wxCommandEvent& event);
  void OnClone(wxCommandEvent& event);

  // Appends an item for every listed effect and its emitters, then sorts the
  // whole tree.
  void FillTree();

 private:
  CEffectTreeItemData* DataOf(const wxTreeItemId& item) const;
  // The data of the first selected item; none when nothing is selected or
  // that item is the root.
  CEffectTreeItemData* GetSelectedItemData() const;
  wxTreeItemId GetFirstSelection() const;
  void ApplyVisibility(const wxTreeItemId& item);
  void ToggleItemCheck(const wxTreeItemId& item);
  void SortTree(const wxTreeItemId& item, bool recursive);
  void AddRootItem();
  void SetWindowTitle(const wxString& project);
  void ResetParticleCounts();

  void AddFilter();
  // Makes the name differ from every listed effect's.
  void MakeUniqueName(std::string& name) const;
  wxTreeItemId MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent);
  void MoveSiblings(const wxTreeItemId& item, const wxTreeItemId& newParent);
  // The item recreated under the new parent, with data for its new place.
  wxTreeItemId RecreateItem(const wxTreeItemId& item, const wxTreeItemId& newParent);
  void DeleteFilterContents(const wxTreeItemId& item);
  // The property panel lets go of the effect and the emitter before they are
  // destroyed.
  void ReleaseFromProperties(IEffectInterface* effect, const cindel::CEmitterInstance* emitter);
  bool HasSelectedAncestor(const wxTreeItemId& item) const;
  void SaveTo(const std::string& path);

  CEffectsTreeCtrlItems m_items;
  IEffectsPreviewHost* m_previewHost = nullptr;
  std::vector<wxTreeItemId> m_draggedItems;
  int m_particleCountValue = 0;
  int m_maxParticleCountValue = 0;
  bool m_treeChanged = false;
};
