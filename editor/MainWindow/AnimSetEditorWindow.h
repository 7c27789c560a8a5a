// The "Animation Sets" page of the library editors frame: a template's mesh
// in a 3D preview, the mesh's node hierarchy in a tree and the clips of its
// animation files in a list, a chosen clip played on the mesh; its menus add
// animation files and pick another mesh. Also the 3D preview both animation
// pages show: a canvas with a scene of its own holding one mesh and playing
// one animator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "LevelWindow/OrvaneCanvas.h"
#include "MainWindow/GridInterface.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/ISceneNodeAnimator.h"

class CAnimSetEditor;
class CCustomSceneManager;
class CLevelObject;
class wxListBox;
class wxMenu;
class wxMenuBar;
class wxTreeCtrl;
class wxTreeItemId;
struct SAnimSetNode;

namespace orvane::scene {
class CSceneManager;
}
namespace orvane::collada {
class CSceneNodeAnimatorBase;
}

class CAnimPreview : public COrvaneCanvas {
 public:
  // Makes the canvas's own scene; without a render device there is none and
  // the canvas draws nothing.
  CAnimPreview(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, const wxString& name);
  // The scene goes before the canvas.
  ~CAnimPreview() override;
  CAnimPreview(const CAnimPreview&) = delete;
  CAnimPreview& operator=(const CAnimPreview&) = delete;

  // Shows the scene of the mesh file in place of the shown node; a path that
  // does not load (the empty one too) shows nothing.
  virtual void LoadMesh(const char* path);
  virtual void SetNode(const orvane::scene::ISceneNodePtr& node);
  // Replaces the shown node's animators; null changes nothing.
  virtual void SetAnimator(const orvane::scene::ISceneNodeAnimatorPtr& animator);
  virtual void Redraw();
  // To "GOLEditorCameraPosX", "GOLEditorCameraPosY", "GOLEditorCameraPosZ".
  virtual void PlaceCamera();

  // A camera at the origin target with a 50 degree view, a debug object in
  // the given mode, bound to camera record 2, placed and put into the scene.
  void Init(int windowIndex) override;
  CCameraProperties* GetCameraProperties() override;
  // The viewport and the active camera first, then the camera sees it.
  void OnCanvasMouseEvent(const tbx::MouseEvent& event) override;
  void OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) override;
  // One frame of the preview's scene on "GolBGColor".
  void Render() override;

  // Animates the scene by the time.
  void Animate(uint32_t elapsedMs);
  // The milliseconds the scene was animated by, in all.
  uint64_t GetAnimatedMs() const { return m_animatedMs; }

  // The shown mesh's node names, each node before its children.
  std::vector<std::string> GetNodeNames() const;
  orvane::scene::ISceneNode* GetShownNode() const { return m_node.get(); }
  // Null without a render device.
  CCustomSceneManager* GetSceneManager() const;

 private:
  void PrepareView();
  // The played animator at the time reached.
  void PlayAnimator();

  boost::intrusive_ptr<orvane::scene::CSceneManager> m_sceneManager;
  orvane::scene::ISceneNodePtr m_node;
  // The shown node's animator (the node holds it) and its time played.
  orvane::collada::CSceneNodeAnimatorBase* m_played = nullptr;
  double m_playedMs = 0.0;
  uint64_t m_animatedMs = 0;
};

class CAnimSetEditorWindow : public wxPanel, public IGrid {
 public:
  // The frame makes it with id -1 and the name "Animation Set Editor".
  CAnimSetEditorWindow(wxWindow* parent, int id, const wxString& name);
  ~CAnimSetEditorWindow() override;
  CAnimSetEditorWindow(const CAnimSetEditorWindow&) = delete;
  CAnimSetEditorWindow& operator=(const CAnimSetEditorWindow&) = delete;

  // The frame step while the page is selected: the preview animates by the
  // frame clock's time since the previous step (0 at the first) and draws.
  void Update() override;
  // The game-objects page's object (or none): its animation file added, its
  // mesh shown and edited, the tree and the clip list refilled.
  void SetLevelObject(CLevelObject* object);
  CLevelObject* GetLevelObject() const;
  // Installed on the frame while the page is selected; the page owns it.
  wxMenuBar* GetMenuBar() const { return m_menuBar; }
  wxString GetTitle() const { return GetName(); }

  // Menu commands and the clip list's selection.
  void OnAddAnimation(wxCommandEvent& event);
  void OnExport(wxCommandEvent& event);
  void OnPickMesh(wxCommandEvent& event);
  void OnClipSelected(wxCommandEvent& event);

  CAnimSetEditor* GetEditor() const { return m_editor.get(); }
  CAnimPreview* GetPreview() const { return m_preview; }
  wxTreeCtrl* GetNodeTree() const { return m_nodeTree; }
  wxListBox* GetClipList() const { return m_clipList; }
  int GetAddCommand() const { return m_addId; }
  int GetExportCommand() const { return m_exportId; }
  int GetPickMeshCommand() const { return m_pickMeshId; }

 private:
  void RefreshNodeTree();
  void AddNodeItems(const wxTreeItemId& item, const SAnimSetNode& node);
  void RefreshClipList();

  std::unique_ptr<CAnimSetEditor> m_editor;
  CAnimPreview* m_preview = nullptr;
  wxTreeCtrl* m_nodeTree = nullptr;
  wxListBox* m_clipList = nullptr;
  wxMenuBar* m_menuBar = nullptr;
  wxMenu* m_animationsMenu = nullptr;
  wxMenu* m_meshMenu = nullptr;
  int m_addId = -1;
  int m_exportId = -1;
  int m_pickMeshId = -1;
  uint64_t m_lastTick = 0;
  bool m_hasTicked = false;
};
