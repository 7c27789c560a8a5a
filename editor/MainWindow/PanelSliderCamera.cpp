#include "MainWindow/PanelSliderCamera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "MainWindow/EditorProperties.h"

CCameraPropertiesDialog::CCameraPropertiesDialog(wxWindow* parent) : CameraPropertiesDlg(parent) {}

void CCameraPropertiesDialog::FillPanels() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  m_panelLevel->Fill(settings->GetCameraProperties(0));
  m_panelGOL->Fill(settings->GetCameraProperties(2));
  m_panelEffects->Fill(settings->GetCameraProperties(1));
}

void CCameraPropertiesDialog::OnOkClick(wxCommandEvent&) { Hide(); }

CCameraPropertiesPanel::CCameraPropertiesPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style)
    : CPanelCamera(parent, id, pos, size, style) {}

CCameraPropertiesPanel::~CCameraPropertiesPanel() = default;

void CCameraPropertiesPanel::Fill(CCameraProperties* record) {
  // A refill with the record shown already keeps the connections that are
  // still in place and only shows the record's values again.
  const bool same = record != nullptr && record == m_record;
  if (!same || !IsSchemeViewAttached()) m_schemeView.reset();
  if (!same)
    for (CPanelSliderCamera* panel : {m_panelFarClip, m_panelFOV, m_panelZNear, m_panelPanSensitivity,
                                      m_panelZoomSensitivity, m_panelRotateSensitivity})
      panel->Release();
  m_record = record;
  if (record == nullptr) {
    m_schemeController.Bind(nullptr, nullptr);
    return;
  }
  SelectScheme(record->GetScheme());
  if (m_schemeView == nullptr) {
    m_schemeView =
        std::make_unique<CallbackHolderViewer<int>>([this](const int& scheme) { SelectScheme(scheme); });
    record->GetSchemeModel().AttachView(m_schemeView.get());
  }
  m_schemeController.Bind(&record->GetSchemeModel(), [record](const int& scheme) { record->SetScheme(scheme); });
  m_panelFarClip->Attach(record->GetFarClip());
  m_panelFOV->Attach(record->GetFov());
  m_panelZNear->Attach(record->GetZNear());
  m_panelPanSensitivity->Attach(record->GetPanSensitivity());
  m_panelZoomSensitivity->Attach(record->GetZoomSensitivity());
  m_panelRotateSensitivity->Attach(record->GetRotateSensitivity());
}

bool CCameraPropertiesPanel::IsSchemeViewAttached() const {
  if (m_schemeView == nullptr || m_record == nullptr) return false;
  const Model<int>& scheme = m_record->GetSchemeModel();
  const auto& views = scheme.GetViews();
  return m_schemeView->GetModel() == &scheme &&
         std::count(views.begin(), views.end(), m_schemeView.get()) == 1;
}

void CCameraPropertiesPanel::SelectScheme(int scheme) {
  const int current = m_choiceCameraStyle->GetSelection();
  // A selected entry exists: counting the entries, which the toolkit does
  // by walking them, is left to a scheme not selected yet.
  if (scheme >= 0 && current == scheme) return;
  const bool hasEntry = scheme >= 0 && static_cast<unsigned>(scheme) < m_choiceCameraStyle->GetCount();
  const int selection = hasEntry ? scheme : wxNOT_FOUND;
  if (current != selection) m_choiceCameraStyle->SetSelection(selection);
}

void CCameraPropertiesPanel::OnCameraStyleSelected(wxCommandEvent&) {
  const int selection = m_choiceCameraStyle->GetSelection();
  if (selection != wxNOT_FOUND) m_schemeController.SetValue(selection);
}

CPanelSliderCamera::CPanelSliderCamera(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : CPanelSlider(parent, id, pos, size, style) {
  m_sliderValue->SetRange(kSliderFirst, kSliderLast);
}

CPanelSliderCamera::~CPanelSliderCamera() { Release(); }

void CPanelSliderCamera::Release() {
  if (Model<SClampedVal>* model = GetModel()) {
    model->DetachView(this);
    ClearModel();
  }
  for (Controller<float>* controller : {&m_valueController, &m_minController, &m_maxController})
    controller->Bind(nullptr, nullptr);
  m_logarithmicController.Bind(nullptr, nullptr);
}

bool CPanelSliderCamera::IsAttachedTo(LimitedValueFloat& value) const {
  const auto& views = value.GetViews();
  if (GetModel() != &value || std::count(views.begin(), views.end(), this) != 1) return false;
  const auto& items = value.GetItems();
  const auto joined = [&](const ModelBase::Item& item) {
    return item.GetModel() == &value && std::find(items.begin(), items.end(), &item) != items.end();
  };
  return joined(m_valueController) && joined(m_minController) && joined(m_maxController) &&
         joined(m_logarithmicController) && m_valueController.IsBound() && m_minController.IsBound() &&
         m_maxController.IsBound() && m_logarithmicController.IsBound();
}

void CPanelSliderCamera::Attach(LimitedValueFloat& value) {
  // Attached to this value already (the dialog refilled with the same
  // record): the connections stay, the value is shown again.
  const bool attached = IsAttachedTo(value);
  if (!attached) Release();
  // The box's label is this panel's only: a name it shows already is not
  // converted and compared again.
  if (!m_labelled || value.GetName() != m_labelName) {
    const wxString name = wxString::FromUTF8(value.GetName());
    if (m_sizerBox->GetStaticBox()->GetLabel() != name) m_sizerBox->GetStaticBox()->SetLabel(name);
    m_labelName = value.GetName();
    m_labelled = true;
  }
  if (!attached) {
    LimitedValueFloat* target = &value;
    m_valueController.Bind(target, [target](const float& v) { target->SetValue(v); });
    m_minController.Bind(target, [target](const float& v) { target->SetMin(v); });
    m_maxController.Bind(target, [target](const float& v) { target->SetMax(v); });
    m_logarithmicController.Bind(target, [target](const bool& on) { target->SetLogarithmicScale(on); });
    value.AttachView(this);
  }
  OnValueChanged(value.Get());
}

View<SClampedVal>::Callback CPanelSliderCamera::GetCallback() const {
  auto* self = const_cast<CPanelSliderCamera*>(this);
  return [self](const SClampedVal& value) { self->OnValueChanged(value); };
}

void CPanelSliderCamera::OnValueChanged(const SClampedVal& value) {
  // The slider's range is this panel's own (set once): only its position is
  // asked of the toolkit, and a slider already there is left alone.
  const int position = ValueToSliderPosition(value.value, value.min, value.max, kSliderFirst, kSliderLast,
                                             m_checkBoxLogScale->GetValue());
  if (m_sliderValue->GetValue() != position) m_sliderValue->SetValue(position);
  // Texts that already show the number are left alone: refilling the
  // dialog then costs no redrawing. A text this panel gave the same number
  // and nobody edited since still shows it.
  const auto show = [this](wxTextCtrl* text, float number) {
    SShownNumber& last = ShownNumberOf(*text);
    const uint32_t bits = std::bit_cast<uint32_t>(number);
    if (last.set && last.bits == bits && !text->IsModified()) return;
    const wxString shown = wxString::Format("%f", static_cast<double>(number));
    if (text->GetValue() != shown) text->ChangeValue(shown);
    // What shows is the value's, not the user's edit.
    text->DiscardEdits();
    last.set = true;
    last.bits = bits;
  };
  show(m_textCtrlValue, value.value);
  show(m_textCtrlMin, value.min);
  show(m_textCtrlMax, value.max);
}

void CPanelSliderCamera::OnValueScroll(wxScrollEvent&) {
  if (Model<SClampedVal>* model = GetModel())
    m_valueController.SetValue(SliderToValue(model->Get(), *m_sliderValue, m_checkBoxLogScale->GetValue()));
}

CPanelSliderCamera::SShownNumber& CPanelSliderCamera::ShownNumberOf(const wxTextCtrl& text) {
  if (&text == m_textCtrlMin) return m_shownNumbers[1];
  if (&text == m_textCtrlMax) return m_shownNumbers[2];
  return m_shownNumbers[0];
}

void CPanelSliderCamera::EnterNumber(const wxTextCtrl& text, Controller<float>& controller) {
  // The text holds what the user typed, whatever number it was given.
  ShownNumberOf(text).set = false;
  const std::string typed = text.GetValue().utf8_string();
  // Text that does not start with a number gives 0.
  const float number = static_cast<float>(std::strtod(typed.c_str(), nullptr));
  if (!std::isfinite(number)) {
    if (Model<SClampedVal>* model = GetModel()) OnValueChanged(model->Get());
    return;
  }
  controller.SetValue(number);
}

void CPanelSliderCamera::OnMinEnter(wxCommandEvent&) { EnterNumber(*m_textCtrlMin, m_minController); }
void CPanelSliderCamera::OnValueEnter(wxCommandEvent&) { EnterNumber(*m_textCtrlValue, m_valueController); }
void CPanelSliderCamera::OnMaxEnter(wxCommandEvent&) { EnterNumber(*m_textCtrlMax, m_maxController); }

void CPanelSliderCamera::OnTextKillFocus(wxFocusEvent& event) {
  // Only typed text: the shown "%f" texts would round the values they show.
  auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
  if (text != nullptr && text->IsModified()) {
    text->DiscardEdits();
    if (text == m_textCtrlMin)
      EnterNumber(*text, m_minController);
    else if (text == m_textCtrlValue)
      EnterNumber(*text, m_valueController);
    else if (text == m_textCtrlMax)
      EnterNumber(*text, m_maxController);
  }
  event.Skip();
}

void CPanelSliderCamera::OnLogScaleChecked(wxCommandEvent&) {
  m_logarithmicController.SetValue(m_checkBoxLogScale->GetValue());
}
