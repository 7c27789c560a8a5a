// The owner of the transform gizmos that edit the selection; the main window
// derives from it. This build has no gizmos yet: there is no active control,
// and hiding them only remembers that they are hidden until the active one
// is placed again.
#pragma once

class IControlTransformation;

class IControlsInterface {
 public:
  virtual ~IControlsInterface() = default;
  virtual void DrawActiveControl() = 0;
};

class CControlsInterface : public IControlsInterface {
 public:
  void DrawActiveControl() override {}

  // The gizmo of the current transform tool; null while none is active.
  IControlTransformation* GetActiveControl() const { return nullptr; }
  void HideAllControls() { m_controlsHidden = true; }
  // Shows the active gizmo at the selection again.
  void UpdateActiveControl() { m_controlsHidden = false; }
  bool AreControlsHidden() const { return m_controlsHidden; }

 private:
  bool m_controlsHidden = false;
};
