// The emitter-shape page: fills its controls from the selected emitter's
// shape and writes each edit back into it.
#include "EffectsWindow/PSPropertiesEmitterShape.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "EffectsWindow/PageText.h"
#include "tbx/core/numberFormat.h"

namespace {

using orvane::core::vector3df;

// Moves values between the shape page's controls and the emitter's current shape. SetEmitter reads
// the shape, fills the fields and calls ShowGroups to reveal the groups its kind uses. The focus
// handlers hand a field and a component index to the Apply methods, which fetch the shape anew
// from m_emitter, check its kind, parse the text and call a setter. A new choice of kind replaces
// the whole shape and runs SetEmitter again. Boxes are stored as two corners, so their centre and
// extent are converted in both directions.
void ShapePageShow(wxTextCtrl* field, float value) {
  field->ChangeValue(wxString::FromUTF8(tbx::FormatF(value)));
}

// Returns a reference so that callers can assign to the chosen axis. 0 is X, 1 is Y and every
// other index falls through to Z.
float& ShapePageComponent(vector3df& vector, int component) {
  return component == 0 ? vector.X : component == 1 ? vector.Y : vector.Z;
}

// The type tag is checked before the static_cast, which does no check of its own. No shape and a
// shape of another kind both give null.
cindel::CEmitter_Box* ShapePageBox(cindel::IEmitterShape* shape) {
  return shape != nullptr && shape->getType() == cindel::EST_BOX ? static_cast<cindel::CEmitter_Box*>(shape)
                                                                 : nullptr;
}

// Sphere, disc and cylinder share the radii base class, so one cast serves all three. Points,
// boxes and a missing shape give null.
cindel::CEmitterRadii* ShapePageRadii(cindel::IEmitterShape* shape) {
  if (shape == nullptr) return nullptr;
  const int type = shape->getType();
  return type == cindel::EST_SPHERE || type == cindel::EST_DISC || type == cindel::EST_CYLINDER
             ? static_cast<cindel::CEmitterRadii*>(shape)
             : nullptr;
}

// A new shape of the kind with the page's starting values.
cindel::IEmitterShapePtr ShapePageNewShape(int type) {
  const vector3df origin(0.f, 0.f, 0.f);
  // A second, non-owning pointer to the object in shape, kept because the radius setters belong to
  // CEmitterRadii and not to the general interface.
  cindel::CEmitterRadii* round = nullptr;
  cindel::IEmitterShapePtr shape;
  switch (type) {
    case cindel::EST_POINT:
      return new cindel::CEmitter_Point(origin);
    case cindel::EST_BOX:
      // In the page's terms this box has the centre (-2.5, 15, 0) and the extent (15, 30, 20).
      return new cindel::CEmitter_Box(
          orvane::core::aabbox3df(vector3df(-10.f, 0.f, -10.f), vector3df(5.f, 30.f, 10.f)));
    case cindel::EST_SPHERE:
      shape = round = new cindel::CEmitter_Sphere(origin);
      break;
    case cindel::EST_DISC:
      shape = round = new cindel::CEmitter_Disc(origin);
      break;
    case cindel::EST_CYLINDER: {
      auto* cylinder = new cindel::CEmitter_Cylinder(origin);
      cylinder->setHeight(40.f);
      shape = round = cylinder;
      break;
    }
    // An empty selection (wxNOT_FOUND) ends here too; the null result makes OnShapeChoice leave
    // the emitter's shape alone.
    default:
      return nullptr;
  }
  // Only the three round kinds get this far, the other cases having returned, so round is set.
  round->setRadiusInner(10.f);
  round->setRadiusOuter(20.f);
  return shape;
}

}  // namespace

// m_groupsShown stays at -1, which equals no combination of groups, so the first ShowGroups call
// sets all four whatever it is asked for.
PSPropertiesEmitterShape::PSPropertiesEmitterShape(wxWindow* parent) : EmitterShape(parent) {
  m_sizerExtent->ShowItems(false);
  m_sizerRadius->ShowItems(false);
  m_sizerHeight->ShowItems(false);
}

void PSPropertiesEmitterShape::ShowGroups(bool extent, bool radius, bool height, bool degree) {
  // The groups already shown so: nothing to lay out again.
  const int groups = (extent ? 1 : 0) | (radius ? 2 : 0) | (height ? 4 : 0) | (degree ? 8 : 0);
  // A disc asks for radius and degree, 2 | 8 = 10, and a cylinder for radius and height, 2 | 4 =
  // 6. Going from one sphere to another gives 2 both times and stops here.
  if (groups == m_groupsShown) return;
  m_groupsShown = groups;
  m_sizerExtent->ShowItems(extent);
  m_sizerRadius->ShowItems(radius);
  m_sizerHeight->ShowItems(height);
  m_sizerDegree->ShowItems(degree);
  Layout();
  m_scrolledWindow->Layout();
  // Comes after the layouts because it derives the scrollable area from the sizer's new size;
  // otherwise the scroll bars would still fit the former groups.
  m_scrolledWindow->FitInside();
}

// A null emitter is kept as well: the controls hold their last values and the edit handlers then
// do nothing.
void PSPropertiesEmitterShape::SetEmitter(const cindel::CEmitterInstancePtr& emitter) {
  m_emitter = emitter;
  if (!m_emitter) return;
  cindel::IEmitterShape* shape = m_emitter->getShape();
  if (shape != nullptr) {
    vector3df center = shape->getCenter();
    float inner = 0.f;
    float outer = 0.f;
    // Done ahead of the switch because three kinds use the same two fields.
    if (cindel::CEmitterRadii* round = ShapePageRadii(shape)) {
      round->getRadius(inner, outer);
      ShapePageShow(m_textInnerRadius, inner);
      ShapePageShow(m_textOuterRadius, outer);
    }
    switch (shape->getType()) {
      case cindel::EST_BOX: {
        const orvane::core::aabbox3df& box = static_cast<cindel::CEmitter_Box*>(shape)->getBox();
        // Replaces the value from getCenter with the midpoint of the corners. Corners at X -10 and
        // 5 give a centre of -2.5 and an extent of 15.
        center = (box.MinCorner + box.MaxCorner) / 2.f;
        const vector3df extent = box.MaxCorner - box.MinCorner;
        ShapePageShow(m_textExtentX, extent.X);
        ShapePageShow(m_textExtentY, extent.Y);
        ShapePageShow(m_textExtentZ, extent.Z);
        ShowGroups(true, false, false, false);
        break;
      }
      case cindel::EST_SPHERE:
        ShowGroups(false, true, false, false);
        break;
      case cindel::EST_DISC: {
        const vector3df degree = static_cast<cindel::CEmitter_Disc*>(shape)->getDegree();
        ShapePageShow(m_textDegreeX, degree.X);
        ShapePageShow(m_textDegreeY, degree.Y);
        ShapePageShow(m_textDegreeZ, degree.Z);
        ShowGroups(false, true, false, true);
        break;
      }
      case cindel::EST_CYLINDER:
        ShapePageShow(m_textHeight, static_cast<cindel::CEmitter_Cylinder*>(shape)->getHeight());
        ShowGroups(false, true, true, false);
        break;
      // A point has no dimensions, so only the centre fields below apply to it.
      default:
        ShowGroups(false, false, false, false);
        break;
    }
    ShapePageShow(m_textCenterX, center.X);
    ShapePageShow(m_textCenterY, center.Y);
    ShapePageShow(m_textCenterZ, center.Z);
    const int type = shape->getType();
    // The list position is taken as the type number, so the order of the choice's entries must
    // follow the EST_ values. A type outside the list selects nothing.
    m_choiceShape->SetSelection(
        type >= 0 && type < static_cast<int>(m_choiceShape->GetCount()) ? type : wxNOT_FOUND);
  }
  m_checkBoxEmitGlobal->SetValue(m_emitter->getGlobalParticles());
}

void PSPropertiesEmitterShape::OnShapeChoice(wxCommandEvent& event) {
  cindel::IEmitterShapePtr shape = ShapePageNewShape(m_choiceShape->GetSelection());
  if (m_emitter && shape) {
    m_emitter->setShape(shape);
    // The new shape brings its own values and groups, so every control is filled again from it.
    SetEmitter(m_emitter);
  }
  event.Skip();
}

void PSPropertiesEmitterShape::OnEmitGlobal(wxCommandEvent& event) {
  if (m_emitter) m_emitter->setGlobalParticles(m_checkBoxEmitGlobal->GetValue());
  event.Skip();
}

void PSPropertiesEmitterShape::ApplyCenter(wxTextCtrl* field, int component) {
  double number = 0;
  // The text is parsed last, only once there is a shape to write to.
  if (!m_emitter || m_emitter->getShape() == nullptr || !effects_pages::ReadLeadingNumber(field, number))
    return;
  cindel::IEmitterShape* shape = m_emitter->getShape();
  // A box is moved by rewriting both corners, not through setCenter.
  if (cindel::CEmitter_Box* box = ShapePageBox(shape)) {
    const orvane::core::aabbox3df edges = box->getBox();
    vector3df center = (edges.MinCorner + edges.MaxCorner) / 2.f;
    const vector3df extent = edges.MaxCorner - edges.MinCorner;
    ShapePageComponent(center, component) = static_cast<float>(number);
    // With X edges -10 and 5, typing 0 keeps the extent of 15 and gives the edges -7.5 and 7.5.
    box->setBox(orvane::core::aabbox3df(center - extent / 2.f, center + extent / 2.f));
    return;
  }
  vector3df center = shape->getCenter();
  ShapePageComponent(center, component) = static_cast<float>(number);
  shape->setCenter(center);
}

// Resizes the box about its centre. With X edges -10 and 5, an extent of 20 keeps the centre at
// -2.5 and gives the edges -12.5 and 7.5.
void PSPropertiesEmitterShape::ApplyExtent(wxTextCtrl* field, int component) {
  double number = 0;
  cindel::CEmitter_Box* box = m_emitter ? ShapePageBox(m_emitter->getShape()) : nullptr;
  if (box == nullptr || !effects_pages::ReadLeadingNumber(field, number)) return;
  const orvane::core::aabbox3df edges = box->getBox();
  const vector3df center = (edges.MinCorner + edges.MaxCorner) / 2.f;
  vector3df extent = edges.MaxCorner - edges.MinCorner;
  ShapePageComponent(extent, component) = static_cast<float>(number);
  box->setBox(orvane::core::aabbox3df(center - extent / 2.f, center + extent / 2.f));
}

void PSPropertiesEmitterShape::ApplyRadius(wxTextCtrl* field, bool inner) {
  double number = 0;
  cindel::CEmitterRadii* round = m_emitter ? ShapePageRadii(m_emitter->getShape()) : nullptr;
  if (round == nullptr || !effects_pages::ReadLeadingNumber(field, number)) return;
  if (inner)
    round->setRadiusInner(static_cast<float>(number));
  else
    round->setRadiusOuter(static_cast<float>(number));
}

void PSPropertiesEmitterShape::ApplyDegree(wxTextCtrl* field, int component) {
  double number = 0;
  cindel::IEmitterShape* shape = m_emitter ? m_emitter->getShape() : nullptr;
  if (shape == nullptr || shape->getType() != cindel::EST_DISC ||
      !effects_pages::ReadLeadingNumber(field, number))
    return;
  // The cast relies on the type check above.
  auto* disc = static_cast<cindel::CEmitter_Disc*>(shape);
  const float value = static_cast<float>(number);
  if (component == 0) disc->setDegreeX(value);
  if (component == 1) disc->setDegreeY(value);
  if (component == 2) disc->setDegreeZ(value);
}

// The index passed on must match the field's axis. Skip lets the native control finish its own
// focus handling, which wxWidgets expects of focus handlers.
void PSPropertiesEmitterShape::OnCenterXKillFocus(wxFocusEvent& event) {
  ApplyCenter(m_textCenterX, 0);
  event.Skip();
}

void PSPropertiesEmitterShape::OnCenterYKillFocus(wxFocusEvent& event) {
  ApplyCenter(m_textCenterY, 1);
  event.Skip();
}

void PSPropertiesEmitterShape::OnCenterZKillFocus(wxFocusEvent& event) {
  ApplyCenter(m_textCenterZ, 2);
  event.Skip();
}

void PSPropertiesEmitterShape::OnExtentXKillFocus(wxFocusEvent& event) {
  ApplyExtent(m_textExtentX, 0);
  event.Skip();
}

void PSPropertiesEmitterShape::OnExtentYKillFocus(wxFocusEvent& event) {
  ApplyExtent(m_textExtentY, 1);
  event.Skip();
}

void PSPropertiesEmitterShape::OnExtentZKillFocus(wxFocusEvent& event) {
  ApplyExtent(m_textExtentZ, 2);
  event.Skip();
}

void PSPropertiesEmitterShape::OnInnerRadiusKillFocus(wxFocusEvent& event) {
  ApplyRadius(m_textInnerRadius, true);
  event.Skip();
}

void PSPropertiesEmitterShape::OnOuterRadiusKillFocus(wxFocusEvent& event) {
  ApplyRadius(m_textOuterRadius, false);
  event.Skip();
}

void PSPropertiesEmitterShape::OnHeightKillFocus(wxFocusEvent& event) {
  double number = 0;
  cindel::IEmitterShape* shape = m_emitter ? m_emitter->getShape() : nullptr;
  // The kind is tested before the cast, since the field may lose the focus while another shape is
  // current.
  if (shape != nullptr && shape->getType() == cindel::EST_CYLINDER &&
      effects_pages::ReadLeadingNumber(m_textHeight, number))
    static_cast<cindel::CEmitter_Cylinder*>(shape)->setHeight(static_cast<float>(number));
  event.Skip();
}

void PSPropertiesEmitterShape::OnDegreeXKillFocus(wxFocusEvent& event) {
  ApplyDegree(m_textDegreeX, 0);
  event.Skip();
}

void PSPropertiesEmitterShape::OnDegreeYKillFocus(wxFocusEvent& event) {
  ApplyDegree(m_textDegreeY, 1);
  event.Skip();
}

void PSPropertiesEmitterShape::OnDegreeZKillFocus(wxFocusEvent& event) {
  ApplyDegree(m_textDegreeZ, 2);
  event.Skip();
}
