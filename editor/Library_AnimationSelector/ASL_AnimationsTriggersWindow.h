// The "Animations Triggers Notebook" pane of the animation-selector library
// editor: the animations, triggers and (when the components library names
// dummies) dummies pages of the selected state in one notebook.
#pragma once

#include <wx/panel.h>

class CASL_AnimationWindow;
class CASL_DummiesWindow;
class CASL_TriggersWindow;
class wxAuiNotebook;

class CASL_AnimationsTriggersWindow : public wxPanel {
 public:
  // The library manager exists before the pane.
  explicit CASL_AnimationsTriggersWindow(wxWindow* parent);
  CASL_AnimationsTriggersWindow(const CASL_AnimationsTriggersWindow&) = delete;
  CASL_AnimationsTriggersWindow& operator=(const CASL_AnimationsTriggersWindow&) = delete;

  CASL_AnimationWindow* GetAnimationWindow() const { return m_pAnimations; }
  CASL_TriggersWindow* GetTriggersWindow() const { return m_pTriggers; }
  // Null when the library has no dummies.
  CASL_DummiesWindow* GetDummiesWindow() const { return m_pDummies; }
  wxAuiNotebook* GetNotebook() const { return m_pNotebook; }

 private:
  CASL_AnimationWindow* m_pAnimations = nullptr;
  CASL_TriggersWindow* m_pTriggers = nullptr;
  CASL_DummiesWindow* m_pDummies = nullptr;
  wxAuiNotebook* m_pNotebook = nullptr;
};
