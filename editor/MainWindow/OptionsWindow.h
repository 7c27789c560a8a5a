// The editor's options dialog: every control shows one editor setting (or
// one setting of the effects editor's preview) and writes it the moment it
// changes, applying it to the running editor where it can. The last page also
// holds the effects preview's mesh, its animation player and the background
// texture.
#pragma once

#include <memory>

#include "Forms/DlgOptions.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/ITexture.h"

class CEditorProperties;
class CEffectsConfig;
class IAnimatedObject;
namespace orvane::collada {
class CColladaDatabase;
}
namespace orvane::scene {
class CSceneManager;
}

class COptionsWindow : public DlgOptions {
 public:
  // The title argument is not used: the dialog is always "Options".
  COptionsWindow(wxWindow* parent, wxWindowID id, const wxString& title);
  ~COptionsWindow() override;

  // Refills the ten choices of the "Selection" page: "[none]", then every
  // template of the library by name, each showing its stored entry.
  void RefreshSelectionMap();
  // Reload the preview mesh and its animation from the pickers' paths. A
  // mesh that still has the stored link node keeps it (the same mesh loaded
  // again, as at start-up); any other mesh starts with none.
  void LoadEnvMesh();
  void LoadEnvAnim();
  // The texture of the effects preview's background image, held.
  void LoadEnvBGImage();
  // The node of the preview mesh named by the "Link Node" choice; null
  // without a mesh or such a node.
  orvane::scene::ISceneNode* FindEnvLinkNode() const;
  // The grid's unit scale from the grid unit and the system unit and scale.
  void UpdateGridUnitScale();
  // Reads the leading decimal integer of the field. Accepted (true, stored
  // into value) when it lies in the range, the text ends in a digit and is
  // not "0". A refused text is replaced by the stored value ("%d"), brought
  // into the range first; an empty text, or one not starting with a number,
  // is left as it is and nothing is stored.
  bool ValidateIntText(wxTextCtrl* field, int& value, int lowest, int highest);

  // What the preview holds, for the effects editor and for tests.
  const orvane::scene::ISceneNodePtr& GetEnvMesh() const { return m_envMesh; }
  IAnimatedObject* GetEnvAnimation() const { return m_envAnimation.get(); }
  const orvane::video::ITexturePtr& GetBackgroundTexture() const { return m_backgroundTexture; }

 protected:
  void OnShowTriggerWireframeChecked(wxCommandEvent& event) override;
  void OnShowCollisionsWireframeChecked(wxCommandEvent& event) override;
  void OnBoundingBoxPivotChecked(wxCommandEvent& event) override;
  void OnRandomScaleChanged(wxCommandEvent& event) override;
  void OnRandomRotateChanged(wxCommandEvent& event) override;
  void OnSnapCollisionChanged(wxCommandEvent& event) override;
  void OnAutoLinkWaypointsChecked(wxCommandEvent& event) override;
  void OnShowAllLinksChecked(wxCommandEvent& event) override;
  void OnShowPathChecked(wxCommandEvent& event) override;
  void OnShowLinksOverGeometryChecked(wxCommandEvent& event) override;
  void OnLinksLineWidthChanged(wxCommandEvent& event) override;
  void OnDisableMipmapsChecked(wxCommandEvent& event) override;
  void OnUsePvxChecked(wxCommandEvent& event) override;
  void OnDisableFogChecked(wxCommandEvent& event) override;
  void OnCenterOnMainWindowChecked(wxCommandEvent& event) override;
  void OnCenterOnObjectTreeChecked(wxCommandEvent& event) override;
  void OnBackupOnSaveChecked(wxCommandEvent& event) override;
  void OnAllowForceLoadChecked(wxCommandEvent& event) override;
  void OnAutosaveChecked(wxCommandEvent& event) override;
  void OnAutosaveIntervalChanged(wxCommandEvent& event) override;
  void OnViewHiddenPropertiesChecked(wxCommandEvent& event) override;
  void OnViewSelectionProjectionChecked(wxCommandEvent& event) override;
  void OnCollisionDisplaySelected(wxCommandEvent& event) override;
  void OnGeometryDisplaySelected(wxCommandEvent& event) override;
  void OnNavmeshDisplaySelected(wxCommandEvent& event) override;
  void OnAutocenterDistanceChanged(wxCommandEvent& event) override;
  void OnCameraXChanged(wxCommandEvent& event) override;
  void OnCameraYChanged(wxCommandEvent& event) override;
  void OnCameraZChanged(wxCommandEvent& event) override;
  void OnBackgroundColourChanged(wxColourPickerEvent& event) override;
  void OnHideSmallObjectsChecked(wxCommandEvent& event) override;
  void OnSmallObjectsSizeScroll(wxScrollEvent& event) override;
  void OnGolAutocenterDistanceChanged(wxCommandEvent& event) override;
  void OnGolCameraXChanged(wxCommandEvent& event) override;
  void OnGolCameraYChanged(wxCommandEvent& event) override;
  void OnGolCameraZChanged(wxCommandEvent& event) override;
  void OnGolBackgroundColourChanged(wxColourPickerEvent& event) override;
  void OnGridSizeChanged(wxCommandEvent& event) override;
  void OnUnitSubdivisionsChanged(wxCommandEvent& event) override;
  void OnUnitSizeChanged(wxCommandEvent& event) override;
  void OnUnitSizeUnitSelected(wxCommandEvent& event) override;
  void OnHideUnitSubdivisionsChecked(wxCommandEvent& event) override;
  void OnShowFullGridChecked(wxCommandEvent& event) override;
  void OnSystemUnitsScaleChanged(wxCommandEvent& event) override;
  void OnSystemUnitsSelected(wxCommandEvent& event) override;
  void OnMeshFileChanged(wxFileDirPickerEvent& event) override;
  void OnClearMeshClick(wxCommandEvent& event) override;
  void OnAnimFileChanged(wxFileDirPickerEvent& event) override;
  void OnClearAnimClick(wxCommandEvent& event) override;
  void OnAnimationSelected(wxCommandEvent& event) override;
  void OnLoopAnimChecked(wxCommandEvent& event) override;
  void OnLinkNodeSelected(wxCommandEvent& event) override;
  void OnVisibleChecked(wxCommandEvent& event) override;
  void OnMeshScaleKillFocus(wxFocusEvent& event) override;
  void OnBackgroundImageChanged(wxFileDirPickerEvent& event) override;
  void OnClearBackgroundImageClick(wxCommandEvent& event) override;
  void OnEffectsBackgroundColourChanged(wxColourPickerEvent& event) override;

  // A choice of the "Selection" page (ids 6222 to 6231).
  void OnSelectionChoice(wxCommandEvent& event);

  // The scene of the effects editor's window, null while there is no such
  // window; the preview mesh is shown there.
  virtual orvane::scene::CSceneManager* GetEffectsEditorScene() const;
  // The scene of a mesh file, null when it cannot be loaded.
  virtual orvane::scene::ISceneNodePtr LoadMeshScene(const wxString& path);
  // Hands a display type (kind 0 geometry, 1 collision, 2 navigation mesh;
  // choice 0 "Normal", 1 "Wireframe", 2 "Overlay") to the level.
  virtual void SetDisplayType(int kind, int choice);

 private:
  // Puts every emitter of the effects project under the "Link Node"
  // choice's node, or under the emitter scene's root when none is chosen.
  void AttachEmittersToLinkNode();

  // No placeholder caption; the notebook takes the dialog's height above
  // the button bar.
  void FillWithTheNotebook();
  void BuildSelectionRows();
  void MoveLevelCamera();
  void StoreDisplayType(wxComboBox* combo, int kind, void (CEditorProperties::*store)(const wxString&));
  void DropEnvAnimation();

  orvane::scene::ISceneNodePtr m_envMesh;
  std::unique_ptr<IAnimatedObject> m_envAnimation;
  // The database the player's clips come from, kept with the player.
  std::shared_ptr<orvane::collada::CColladaDatabase> m_envAnimationDatabase;
  bool m_initialised = false;
  orvane::video::ITexturePtr m_backgroundTexture;
};
