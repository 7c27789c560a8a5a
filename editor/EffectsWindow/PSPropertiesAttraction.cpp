// The attraction force field's page.
#include "EffectsWindow/PSPropertiesAttraction.h"

#include <cmath>

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PageText.h"
#include "tbx/core/numberFormat.h"

namespace {

// Moves values between one attraction field and the controls of its page. ShowField copies the
// whole field into the controls, and each handler writes one edited value back when a text loses
// focus, a box is clicked or a slider moves. The field holds its times as fractions while the
// sliders hold whole percentages, so small helpers convert between them. Texts are filled with
// ChangeValue, which, unlike SetValue, sends no text event. Without a field the handlers only pass
// their event on.
void AttractionPageShow(wxTextCtrl* text, float value) {
  text->ChangeValue(wxString::FromUTF8(tbx::FormatF(value)));
}

// Adding a half before floor rounds to the nearest percentage: 0.29f is held as about 0.28999999,
// so 28.999999 plus 0.5 floors to 29.
int AttractionPageNearest(float fraction) {
  return static_cast<int>(std::floor(static_cast<double>(fraction) * 100.0 + 0.5));
}

// The cast drops the fraction, so the same 0.29f gives 28 here.
int AttractionPageTruncated(float fraction) {
  return static_cast<int>(static_cast<double>(fraction) * 100.0);
}

// The long double divisor keeps the division out of integers, where 29 / 100 would be 0; the
// result is rounded to float once, at the end.
float AttractionPageFraction(int position) {
  return static_cast<float>(static_cast<long double>(position) / 100.0L);
}

}  // namespace

// The base constructor has made the controls by the time ShowField fills them.
PSPropertiesAttraction::PSPropertiesAttraction(wxWindow* parent, cindel::CFFAttraction* field)
    : Attraction(parent), m_field(field) {
  ShowField();
}

void PSPropertiesAttraction::SetField(cindel::CFFAttraction* field) {
  m_field = field;
  ShowField();
}

void PSPropertiesAttraction::ShowField() {
  if (!m_field) return;
  const orvane::core::vector3df& point = m_field->getPoint();
  AttractionPageShow(m_textPointX, point.X);
  AttractionPageShow(m_textPointY, point.Y);
  AttractionPageShow(m_textPointZ, point.Z);
  AttractionPageShow(m_textSpeed, m_field->getSpeed());
  m_checkBoxAttract->SetValue(m_field->getAttract());
  m_checkBoxAttractX->SetValue(m_field->getAffectX());
  m_checkBoxAttractY->SetValue(m_field->getAffectY());
  m_checkBoxAttractZ->SetValue(m_field->getAffectZ());
  m_sliderStart->SetValue(AttractionPageNearest(m_field->getStartTime()));
  m_sliderEnd->SetValue(AttractionPageNearest(m_field->getEndTime()));
}

// Changes one component of a copy and sets the whole point, so the other two keep their values:
// with (1, 2, 3), component 1 and the number 5, the field gets (1, 5, 3). Any component other than
// 0 or 1 means Z.
void PSPropertiesAttraction::ApplyPoint(wxTextCtrl* text, int component) {
  double number = 0;
  if (!m_field || !effects_pages::ReadLeadingNumber(text, number)) return;
  orvane::core::vector3df point = m_field->getPoint();
  (component == 0 ? point.X : component == 1 ? point.Y : point.Z) = static_cast<float>(number);
  m_field->setPoint(point);
}

void PSPropertiesAttraction::OnPointXKillFocus(wxFocusEvent& event) {
  ApplyPoint(m_textPointX, 0);
  event.Skip();
}

void PSPropertiesAttraction::OnPointYKillFocus(wxFocusEvent& event) {
  ApplyPoint(m_textPointY, 1);
  event.Skip();
}

void PSPropertiesAttraction::OnPointZKillFocus(wxFocusEvent& event) {
  ApplyPoint(m_textPointZ, 2);
  event.Skip();
}

void PSPropertiesAttraction::OnSpeedKillFocus(wxFocusEvent& event) {
  double number = 0;
  if (m_field && effects_pages::ReadLeadingNumber(m_textSpeed, number))
    m_field->setSpeed(static_cast<float>(number));
  event.Skip();
}

void PSPropertiesAttraction::OnAttract(wxCommandEvent& event) {
  if (m_field) m_field->setAttract(m_checkBoxAttract->GetValue());
  event.Skip();
}

void PSPropertiesAttraction::OnAttractX(wxCommandEvent& event) {
  if (m_field) m_field->setAffectX(m_checkBoxAttractX->GetValue());
  event.Skip();
}

void PSPropertiesAttraction::OnAttractY(wxCommandEvent& event) {
  if (m_field) m_field->setAffectY(m_checkBoxAttractY->GetValue());
  event.Skip();
}

void PSPropertiesAttraction::OnAttractZ(wxCommandEvent& event) {
  if (m_field) m_field->setAffectZ(m_checkBoxAttractZ->GetValue());
  event.Skip();
}

void PSPropertiesAttraction::OnStartChanged(wxScrollEvent& event) {
  if (m_field) {
    // The field is set before its end is read back, because setting the start can affect the end
    // that the other slider has to show.
    m_field->setStartTime(AttractionPageFraction(m_sliderStart->GetValue()));
    m_sliderEnd->SetValue(AttractionPageTruncated(m_field->getEndTime()));
  }
  event.Skip();
}

void PSPropertiesAttraction::OnEndChanged(wxScrollEvent& event) {
  if (m_field) {
    // The same order as in OnStartChanged, with the two bounds exchanged.
    m_field->setEndTime(AttractionPageFraction(m_sliderEnd->GetValue()));
    m_sliderStart->SetValue(AttractionPageTruncated(m_field->getStartTime()));
  }
  event.Skip();
}
