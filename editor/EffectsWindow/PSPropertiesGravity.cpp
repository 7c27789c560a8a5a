// The gravity force field's page.
#include "EffectsWindow/PSPropertiesGravity.h"

#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PageText.h"
#include "tbx/core/numberFormat.h"

namespace {

// Shows a gravity field's vector and active span, and writes edits back to it. ShowField fills the
// controls, the text handlers go through ApplyGravity, and the scroll handlers turn whole
// percentages into fractions while keeping the start at or before the end.
void GravityPageShow(wxTextCtrl* text, float value) {
  text->ChangeValue(wxString::FromUTF8(tbx::FormatF(value)));
}

// The cast drops the decimals: 0.257 becomes position 25.
int GravityPageTruncated(float fraction) { return static_cast<int>(static_cast<double>(fraction) * 100.0); }

float GravityPageFraction(int position) {
  return static_cast<float>(static_cast<long double>(position) / 100.0L);
}

}  // namespace

PSPropertiesGravity::PSPropertiesGravity(wxWindow* parent, cindel::CFFGravity* field)
    : Gravity(parent), m_field(field) {
  ShowField();
}

// With null the controls keep their last values and edits have no effect.
void PSPropertiesGravity::SetField(cindel::CFFGravity* field) {
  m_field = field;
  ShowField();
}

void PSPropertiesGravity::ShowField() {
  if (!m_field) return;
  const orvane::core::vector3df& gravity = m_field->getGravity();
  GravityPageShow(m_textGravityX, gravity.X);
  GravityPageShow(m_textGravityY, gravity.Y);
  GravityPageShow(m_textGravityZ, gravity.Z);
  m_sliderStart->SetValue(GravityPageTruncated(m_field->getStartTime()));
  m_sliderEnd->SetValue(GravityPageTruncated(m_field->getEndTime()));
}

void PSPropertiesGravity::ApplyGravity(wxTextCtrl* text, int component) {
  double number = 0;
  if (!m_field || !effects_pages::ReadLeadingNumber(text, number)) return;
  // A copy, so that the two other components go back unchanged through setGravity.
  orvane::core::vector3df gravity = m_field->getGravity();
  (component == 0 ? gravity.X : component == 1 ? gravity.Y : gravity.Z) = static_cast<float>(number);
  m_field->setGravity(gravity);
}

void PSPropertiesGravity::OnGravityXKillFocus(wxFocusEvent& event) {
  ApplyGravity(m_textGravityX, 0);
  event.Skip();
}

void PSPropertiesGravity::OnGravityYKillFocus(wxFocusEvent& event) {
  ApplyGravity(m_textGravityY, 1);
  event.Skip();
}

void PSPropertiesGravity::OnGravityZKillFocus(wxFocusEvent& event) {
  ApplyGravity(m_textGravityZ, 2);
  event.Skip();
}

void PSPropertiesGravity::OnStartChanged(wxScrollEvent& event) {
  if (m_field) {
    const int position = m_sliderStart->GetValue();
    const float start = GravityPageFraction(position);
    m_field->setStartTime(start);
    // With the end at 40, moving the start to 60 sets both to 0.6. SetValue sends no scroll event,
    // so OnEndChanged does not run in turn.
    if (m_field->getEndTime() < start) {
      m_field->setEndTime(start);
      m_sliderEnd->SetValue(position);
    }
  }
  event.Skip();
}

void PSPropertiesGravity::OnEndChanged(wxScrollEvent& event) {
  if (m_field) {
    const int position = m_sliderEnd->GetValue();
    const float end = GravityPageFraction(position);
    m_field->setEndTime(end);
    // The mirror case: an end moved to 20 pulls a start of 50 down to 20.
    if (m_field->getStartTime() > end) {
      m_field->setStartTime(end);
      m_sliderStart->SetValue(position);
    }
  }
  event.Skip();
}
