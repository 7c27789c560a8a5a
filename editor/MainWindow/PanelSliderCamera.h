// The "Camera Properties" dialog, which edits the three camera records of
// the editor settings one notebook page each. A page shows its record's
// control scheme in a choice and each of its six bounded values in a slider
// panel; every edit goes straight into the record and through it to every
// camera bound to it: there is no apply step and nothing to undo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Forms/CameraPropertiesDlg.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/ValueModel.h"

class CCameraPropertiesDialog : public CameraPropertiesDlg {
 public:
  explicit CCameraPropertiesDialog(wxWindow* parent);

  // Binds the pages to the settings' camera records 0, 2 and 1, in page
  // order; called before each show.
  void FillPanels();

 protected:
  // OK hides the dialog; Cancel keeps the standard handling, which hides it
  // as well. Neither undoes an edit.
  void OnOkClick(wxCommandEvent& event) override;
};

// One page: a camera record's scheme and its six values.
class CCameraPropertiesPanel : public CPanelCamera {
 public:
  CCameraPropertiesPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
  ~CCameraPropertiesPanel() override;

  // Binds the page to the record, releasing the binding it had.
  void Fill(CCameraProperties* record);
  // Selects the scheme's entry; a scheme without an entry selects none.
  void SelectScheme(int scheme);

 protected:
  void OnCameraStyleSelected(wxCommandEvent& event) override;

 private:
  // The scheme view is in the shown record's scheme model, once.
  bool IsSchemeViewAttached() const;

  CCameraProperties* m_record = nullptr;
  std::unique_ptr<CallbackHolderViewer<int>> m_schemeView;
  Controller<int> m_schemeController;
};

// One bounded value: the slider over 0..10000 and the three texts.
class CPanelSliderCamera : public CPanelSlider, public View<SClampedVal> {
 public:
  CPanelSliderCamera(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
  ~CPanelSliderCamera() override;

  // Shows and edits the value from now on, leaving the one shown before.
  void Attach(LimitedValueFloat& value);
  // Leaves the value, if any.
  void Release();
  View<SClampedVal>::Callback GetCallback() const override;
  void OnValueChanged(const SClampedVal& value);

 protected:
  void OnValueScroll(wxScrollEvent& event) override;
  void OnMinEnter(wxCommandEvent& event) override;
  void OnValueEnter(wxCommandEvent& event) override;
  void OnMaxEnter(wxCommandEvent& event) override;
  // A text the user edited is taken when the focus leaves it, as Enter takes
  // it: Tab to the next field keeps what was typed.
  void OnTextKillFocus(wxFocusEvent& event) override;
  void OnLogScaleChecked(wxCommandEvent& event) override;

 private:
  // A typed number to the controller; a text that converts to no finite
  // float changes nothing and the texts show the value's fields again.
  void EnterNumber(const wxTextCtrl& text, Controller<float>& controller);
  // This panel is the value's view, once, and its controllers are bound to
  // the value and in its item list.
  bool IsAttachedTo(LimitedValueFloat& value) const;

  // The number each text (value, minimum, maximum) was last given by
  // OnValueChanged, as float bits; unset once the user's text may be in it.
  // A text not edited since then and given the same number again is left
  // as it is, without formatting the number or reading the text back.
  struct SShownNumber {
    bool set = false;
    uint32_t bits = 0;
  };
  SShownNumber& ShownNumberOf(const wxTextCtrl& text);

  // The slider's positions.
  static constexpr int kSliderFirst = 0;
  static constexpr int kSliderLast = 10000;

  Controller<float> m_valueController;
  Controller<float> m_minController;
  Controller<float> m_maxController;
  Controller<bool> m_logarithmicController;
  SShownNumber m_shownNumbers[3];
  // The value name the box's label was last given.
  bool m_labelled = false;
  std::string m_labelName;
};
