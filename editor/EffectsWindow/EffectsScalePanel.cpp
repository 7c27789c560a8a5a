// The effects window's scale panel.
#include "EffectsWindow/EffectsScalePanel.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PSPropertiesPanel.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/EmitterShape.h"
#include "ParticlesSystem/ForceField.h"
#include "tbx/core/numberFormat.h"

namespace {

// The product as an unsigned count, truncated toward zero and held within
// the count's range.
uint32_t ScaledCount(uint32_t value, double factor) {
  const double product = std::trunc(static_cast<double>(value) * factor);
  // The negated test sends NaN to 0 along with zero and negative products. A count of 3 at factor
  // 0.5 gives 1.5 and is cut to 1.
  if (!(product > 0.0)) return 0;
  // Tested before the cast, because converting a double beyond the target's range is undefined.
  if (product >= static_cast<double>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(product);
}

// The product as a float, held within float's range.
float ScaledFloat(float value, double factor) {
  const double product = static_cast<double>(value) * factor;
  // A finite factor still gives NaN when the value is NaN, or infinite with a factor of 0. Both
  // range tests below are false for NaN, so it has to be caught here, and the value stays as it
  // was.
  if (std::isnan(product)) return value;
  if (product > FLT_MAX) return FLT_MAX;
  if (product < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(product);
}

}  // namespace

EffectsScalePanel::EffectsScalePanel(wxWindow* parent)
    : ScalePanel(parent, wxID_ANY, wxDefaultPosition, wxSize(283, 346), wxTAB_TRAVERSAL) {
  SelectAll();
}

std::vector<wxCheckBox*> EffectsScalePanel::Boxes() const {
  // All, None and Invert work over this list, so a box left out of it would keep its tick through
  // all three. OnApply reads the boxes by name instead.
  return {m_checkBoxEmitterPosition,    m_checkBoxEmitterSize,     m_checkBoxEmitterSpeed,
          m_checkBoxParticlesPerSecond, m_checkBoxParticleSize,    m_checkBoxParticleLife,
          m_checkBoxAttractionPoint,    m_checkBoxAttractionSpeed, m_checkBoxGravity};
}

void EffectsScalePanel::SelectAll() {
  for (wxCheckBox* box : Boxes()) box->SetValue(true);
}

void EffectsScalePanel::OnInitDialog(wxInitDialogEvent& event) { (void)event; }

void EffectsScalePanel::OnAll(wxCommandEvent& event) {
  (void)event;
  SelectAll();
}

void EffectsScalePanel::OnNone(wxCommandEvent& event) {
  (void)event;
  for (wxCheckBox* box : Boxes()) box->SetValue(false);
}

void EffectsScalePanel::OnInvert(wxCommandEvent& event) {
  (void)event;
  for (wxCheckBox* box : Boxes()) box->SetValue(!box->GetValue());
}

// Each press multiplies the emitter's current values, so factor 2 applied twice gives four times
// the start. Count fields lose their fraction each time: 5 halved gives 2, and doubling that gives
// 4, not 5.
void EffectsScalePanel::OnApply(wxCommandEvent& event) {
  (void)event;
  // The emitter being edited, as the property notebook holds it.
  const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  const cindel::CEmitterInstancePtr emitter = manager != nullptr && manager->PropertiesPanel != nullptr
                                                  ? manager->PropertiesPanel->GetEmitter()
                                                  : cindel::CEmitterInstancePtr();
  if (!emitter) return;
  // A text that begins with a number gives that number, whatever follows;
  // without one nothing is scaled.
  const std::string text = m_textCtrlMultiplier->GetValue().utf8_string();
  const char* end = text.c_str();
  const double factor = tbx::ParseDouble(text.c_str(), &end);
  // An unmoved end means no number was read. Infinity and NaN are refused here because the shape
  // and the force fields receive the factor as it is, without the clamping of ScaledFloat.
  if (end == text.c_str() || !std::isfinite(factor)) return;

  // Position and size go through the same shape call and differ only in its second argument, 1 or
  // 2, so either can be scaled without the other.
  if (m_checkBoxEmitterPosition->GetValue() && emitter->getShape() != nullptr)
    emitter->getShape()->scale(factor, 1);
  if (m_checkBoxEmitterSize->GetValue() && emitter->getShape() != nullptr)
    emitter->getShape()->scale(factor, 2);
  if (m_checkBoxEmitterSpeed->GetValue()) {
    // Speed is carried by the length of the direction vector. One factor on all three components
    // keeps the heading, and a negative one reverses it; a component held at float's limit would
    // bend it.
    const orvane::core::vector3df direction = emitter->getDirection();
    emitter->setDirection(orvane::core::vector3df(ScaledFloat(direction.X, factor),
                                                  ScaledFloat(direction.Y, factor),
                                                  ScaledFloat(direction.Z, factor)));
  }
  if (m_checkBoxParticlesPerSecond->GetValue()) {
    // Minimum and maximum take the same factor and the same truncation, so a minimum not above the
    // maximum stays so: 10 and 15 at 0.5 become 5 and 7. A negative factor makes both 0.
    emitter->setMinParticlesPerSecond(ScaledCount(emitter->getMinParticlesPerSecond(), factor));
    emitter->setMaxParticlesPerSecond(ScaledCount(emitter->getMaxParticlesPerSecond(), factor));
  }
  if (m_checkBoxParticleSize->GetValue()) {
    emitter->setParticleWidth(ScaledFloat(emitter->getParticleWidth(), factor));
    emitter->setParticleHeight(ScaledFloat(emitter->getParticleHeight(), factor));
  }
  if (m_checkBoxParticleLife->GetValue()) {
    emitter->setMinLifeTime(ScaledCount(emitter->getMinLifeTime(), factor));
    emitter->setMaxLifeTime(ScaledCount(emitter->getMaxLifeTime(), factor));
  }
  const std::vector<cindel::IForceFieldPtr> fields = emitter->getForceFields();
  for (const cindel::IForceFieldPtr& field : fields) {
    // Attraction fields have two separately chosen quantities, picked by the second argument;
    // gravity uses only 2. Fields of other types are left alone.
    if (field->getType() == cindel::EFF_ATTRACTION) {
      if (m_checkBoxAttractionPoint->GetValue()) field->scale(factor, 1);
      if (m_checkBoxAttractionSpeed->GetValue()) field->scale(factor, 2);
    } else if (field->getType() == cindel::EFF_GRAVITY && m_checkBoxGravity->GetValue()) {
      field->scale(factor, 2);
    }
  }
}

void EffectsScalePanel::OnCancel(wxCommandEvent& event) {
  (void)event;
  // The pane "Batch scale" of the effects window's docking layout.
  if (wxAuiManager* docking = wxAuiManager::GetManager(this)) {
    // The pane is hidden, not destroyed, so ticks and multiplier are still there when it is shown
    // again. The manager lays the window out anew only on Update.
    docking->GetPane(this).Hide();
    docking->Update();
  }
}
