// Feeds the "Curve Editor" pane with the curves of the selected objects: it
// follows the selection and the property changes as a level-object inspector.
#pragma once

#include "LevelManager/SelectionManager.h"

class CurveEditorFrame;

class CCurveEditorInspector : public CLevelObjectInspector {
 public:
  explicit CCurveEditorInspector(CurveEditorFrame* editor) : m_pEditor(editor) {}

  // Clears the editor, then adds every curve of every selected object made
  // from a template, array elements included.
  void OnSelectionChanged() override;
  // Rebuilds as on a selection change when a curve changed or the editor
  // holds no curve.
  void OnPropertyChanged(CLevelObject* object, CBaseProperty* property, const void* sender) override;

 private:
  CurveEditorFrame* m_pEditor;
};
