// The "Dummies" page of the animation-selector library editor: the switches
// that draw the library's dummies on the preview canvas (with or without
// depth testing) above the property window of the library's dummies.
#pragma once

#include <wx/panel.h>

class CASL_DummiesModel;
class CASL_PropertiesWindow;
class CBaseProperty;
class CLevelObject;
class wxCheckBox;
class wxCommandEvent;

class CASL_DummiesWindow : public wxPanel {
 public:
  enum : int { ID_PANEL = 6808, ID_PROPERTIES = 6813, ID_SHOW = 6814, ID_DEPTH_TEST = 6815 };

  CASL_DummiesWindow(CASL_DummiesModel* model, wxWindow* parent, wxWindowID id = ID_PANEL,
                     long style = wxTAB_TRAVERSAL);
  CASL_DummiesWindow(const CASL_DummiesWindow&) = delete;
  CASL_DummiesWindow& operator=(const CASL_DummiesWindow&) = delete;

  // The property (the library's dummies array) in the property window.
  void ShowProperty(CLevelObject* owner, CBaseProperty* property);

  CASL_PropertiesWindow* GetPropertiesWindow() const { return m_pProperties; }
  wxCheckBox* GetShowCheck() const { return m_pShow; }
  wxCheckBox* GetDepthTestCheck() const { return m_pDepthTest; }

 private:
  void OnShowDummies(wxCommandEvent& event);
  void OnDepthTest(wxCommandEvent& event);

  CASL_DummiesModel* m_pModel;
  CASL_PropertiesWindow* m_pProperties = nullptr;
  wxCheckBox* m_pShow = nullptr;
  wxCheckBox* m_pDepthTest = nullptr;
};
