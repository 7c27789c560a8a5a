// The rotation force field's page.
#include "EffectsWindow/PSPropertiesRotation.h"

#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PageText.h"
#include "tbx/core/numberFormat.h"

namespace {

// Shows a rotation force field's pivot, speed limits and active part of the life, and writes edits
// back into it. ShowField carries values from the field to the controls, on construction and on
// SetField. The other way, a text that loses the focus goes through ApplyComponent, one component
// at a time, and the two slider handlers store whole percentages as fractions. With a null field
// nothing is read or written, but the handlers still pass their events on.
void RotationPageShow(wxTextCtrl* field, float value) {
  field->ChangeValue(wxString::FromUTF8(tbx::FormatF(value)));
}

// A fraction of the life as a whole percentage, truncated.
int RotationPagePercent(float fraction) { return static_cast<int>(static_cast<double>(fraction) * 100.0); }

}  // namespace

PSPropertiesRotation::PSPropertiesRotation(wxWindow* parent, cindel::CFFRotation* field)
    : Rotation(parent), m_field(field) {
  // The controls already exist here, because the base class constructor has run before this body.
  ShowField();
}

void PSPropertiesRotation::SetField(cindel::CFFRotation* field) {
  m_field = field;
  ShowField();
}

void PSPropertiesRotation::ShowField() {
  // Without a field the controls keep the values they last showed.
  if (!m_field) return;
  const orvane::core::vector3df& pivot = m_field->getPivotPoint();
  const orvane::core::vector3df& low = m_field->getMinSpeed();
  const orvane::core::vector3df& high = m_field->getMaxSpeed();
  RotationPageShow(m_textPivotX, pivot.X);
  RotationPageShow(m_textPivotY, pivot.Y);
  RotationPageShow(m_textPivotZ, pivot.Z);
  RotationPageShow(m_textRotationMinX, low.X);
  RotationPageShow(m_textRotationMinY, low.Y);
  RotationPageShow(m_textRotationMinZ, low.Z);
  RotationPageShow(m_textRotationMaxX, high.X);
  RotationPageShow(m_textRotationMaxY, high.Y);
  RotationPageShow(m_textRotationMaxZ, high.Z);
  m_sliderStart->SetValue(RotationPagePercent(m_field->getStartTime()));
  m_sliderEnd->SetValue(RotationPagePercent(m_field->getEndTime()));
}

// A refused text leaves the field untouched and stays in the control as typed, since nothing is
// shown again from here.
void PSPropertiesRotation::ApplyComponent(wxTextCtrl* field, EVector which, int component) {
  double number = 0;
  if (!m_field || !effects_pages::ReadLeadingNumber(field, number)) return;
  // The vector is a copy with one component replaced, so the setter gets the other two back
  // unchanged. With a pivot of (1, 2, 3), component 1 and the text "5", setPivotPoint receives (1,
  // 5, 3).
  orvane::core::vector3df vector = which == EVector::kPivot ? m_field->getPivotPoint()
                                   : which == EVector::kMin ? m_field->getMinSpeed()
                                                            : m_field->getMaxSpeed();
  (component == 0 ? vector.X : component == 1 ? vector.Y : vector.Z) = static_cast<float>(number);
  if (which == EVector::kPivot) m_field->setPivotPoint(vector);
  if (which == EVector::kMin) m_field->setMinSpeed(vector);
  if (which == EVector::kMax) m_field->setMaxSpeed(vector);
}

void PSPropertiesRotation::OnPivotXKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textPivotX, EVector::kPivot, 0);
  // Skipping lets the toolkit do its own focus handling, which native text controls rely on. The
  // other focus handlers here do the same.
  event.Skip();
}

void PSPropertiesRotation::OnPivotYKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textPivotY, EVector::kPivot, 1);
  event.Skip();
}

void PSPropertiesRotation::OnPivotZKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textPivotZ, EVector::kPivot, 2);
  event.Skip();
}

void PSPropertiesRotation::OnRotationMinXKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textRotationMinX, EVector::kMin, 0);
  event.Skip();
}

void PSPropertiesRotation::OnRotationMinYKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textRotationMinY, EVector::kMin, 1);
  event.Skip();
}

void PSPropertiesRotation::OnRotationMinZKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textRotationMinZ, EVector::kMin, 2);
  event.Skip();
}

void PSPropertiesRotation::OnRotationMaxXKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textRotationMaxX, EVector::kMax, 0);
  event.Skip();
}

void PSPropertiesRotation::OnRotationMaxYKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textRotationMaxY, EVector::kMax, 1);
  event.Skip();
}

void PSPropertiesRotation::OnRotationMaxZKillFocus(wxFocusEvent& event) {
  ApplyComponent(m_textRotationMaxZ, EVector::kMax, 2);
  event.Skip();
}

void PSPropertiesRotation::OnStartChanged(wxScrollEvent& event) {
  if (m_field) {
    const int position = m_sliderStart->GetValue();
    const float start = static_cast<float>(position) / 100.f;
    m_field->setStartTime(start);
    // With the end at 0.5, moving the start to 70 stores 0.7 in both and sets the end slider to
    // 70, so the span becomes empty but not reversed.
    if (m_field->getEndTime() < start) {
      m_field->setEndTime(start);
      m_sliderEnd->SetValue(position);
    }
  }
  event.Skip();
}

void PSPropertiesRotation::OnEndChanged(wxScrollEvent& event) {
  if (m_field) {
    const int position = m_sliderEnd->GetValue();
    const float end = static_cast<float>(position) / 100.f;
    m_field->setEndTime(end);
    // The mirror case: with the start at 0.6, an end moved to 40 pulls the start down to 0.4,
    // slider included.
    if (m_field->getStartTime() > end) {
      m_field->setStartTime(end);
      m_sliderStart->SetValue(position);
    }
  }
  event.Skip();
}
