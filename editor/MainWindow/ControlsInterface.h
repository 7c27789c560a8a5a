// The owner of the gizmos that edit the selection; the main window derives
// from it. The gizmo of the current transform tool (from the editor
// settings) is the active one: it is drawn after the scene, gets the level
// canvases' mouse events, and is placed at the selection whenever the
// selection or a selected object's placement changes.
#pragma once

#include <array>

class IControlTransformation;
class CControlTranslation;
class CControlScale;
class CControlRotate;
class CControlAlign;

namespace tbx {
struct MouseEvent;
}
namespace orvane::scene {
class ISceneNode;
}

class IControlsInterface {
 public:
  virtual ~IControlsInterface() = default;
  virtual void DrawActiveControl() = 0;
};

class CControlsInterface : public IControlsInterface {
 public:
  CControlsInterface() = default;
  CControlsInterface(const CControlsInterface&) = delete;
  CControlsInterface& operator=(const CControlsInterface&) = delete;
  // Does not delete the gizmos: DestroyControls does.
  ~CControlsInterface() override = default;

  // Makes the five gizmos, once, while the main window is built: the
  // translation, uniform scale, non-uniform scale, rotation and align
  // gizmos, in this order.
  void CreateControls();
  void DestroyControls();

  // The gizmo of the transform tool: 2 translation, 3 rotation, 4 uniform
  // scale, 5 non-uniform scale, 6 align; null for any other tool.
  IControlTransformation* GetActiveControl() const;
  // Draws the active gizmo when it is shown.
  void DrawActiveControl() override;
  // Hands the event to the active gizmo when it is shown, with the camera
  // node's world position, and stores its answer in `proceed`; otherwise
  // `proceed` keeps the caller's value.
  void ProcessMouse(const tbx::MouseEvent& event, bool& proceed, orvane::scene::ISceneNode* camera);
  // Hides every gizmo, then places the active one again.
  void HideAllControls();
  // Shows the active gizmo at the selection centre in the chosen reference
  // space, or hides it when nothing is selected.
  void UpdateActiveControl();
  // True when no gizmo is shown.
  bool AreControlsHidden() const;

  CControlTranslation* GetTranslationControl() const { return m_pTranslation; }
  CControlScale* GetUniformScaleControl() const { return m_pUniformScale; }
  CControlScale* GetNonUniformScaleControl() const { return m_pNonUniformScale; }
  CControlRotate* GetRotateControl() const { return m_pRotate; }
  CControlAlign* GetAlignControl() const { return m_pAlign; }

 private:
  // The five slots in their order; null ones included.
  std::array<IControlTransformation*, 5> Controls() const;

  CControlTranslation* m_pTranslation = nullptr;
  CControlScale* m_pUniformScale = nullptr;
  CControlScale* m_pNonUniformScale = nullptr;
  CControlRotate* m_pRotate = nullptr;
  CControlAlign* m_pAlign = nullptr;
};
