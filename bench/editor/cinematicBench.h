// The set-up of the cinematic benchmarks: the sample solution's managers
// with an undo manager, a cinematic object of the sample's cinematic
// template in an empty level, and window hooks that give the manager a
// timeline sizer and an editor camera.
#pragma once

#include <memory>
#include <vector>

#include <wx/sizer.h>

#include "../../editor/tests/cinematicComponents.h"
#include "Camera/EditorCamera.h"
#include "CinematicEditor/CINED_Manager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "UndoRedo/UndoManager.h"
#include "sampleLevelSetUp.h"

namespace lanthorn::bench {

struct SCinematicHooks : CCINED_WindowHooks {
  wxSizer* sizer = nullptr;
  CEditorCamera* camera = nullptr;
  wxSizer* GetTimelineSizer() override { return sizer; }
  CEditorCamera* GetEditorCamera() override { return camera; }
};

struct SCinematicSetUp : SSampleLevelSetUp {
  SCinematicSetUp() {
    cinematicTemplate = objects.FindTemplate(wxT("HarbourCinematic"));
    childTemplate = objects.FindTemplate(wxT("Crate"));
    if (!cinematicTemplate || !childTemplate) {
      std::fprintf(stderr, "editor_bench: the sample's cinematic template was not found\n");
      std::exit(1);
    }
    root = level->CreateRoot();
    cinematic = level->CreateObject(root, cinematicTemplate);
  }
  ~SCinematicSetUp() { CCINED_Manager::DestroySingleton(); }

  // The cinematic's array of tracks of the type ("Camera", ...).
  CArrayProperty* Tracks(const char* type) const {
    CBaseProperty* property = cinematic->GetTemplate()->FindProperty(wxString(wxT("Tracks_")) + type, wxT("Cinematic"));
    return property ? property->AsArrayProperty() : nullptr;
  }

  static void SetInt(CArrayProperty* array, int index, const wchar_t* name, int value) {
    CBaseProperty* property = array->GetElement(index)->FindPropertyByName(name);
    if (property && property->IsInt()) property->AsInt()->SetValue(value);
  }
  static void SetVector(CArrayProperty* array, int index, const wchar_t* name, const orvane::core::vector3df& value) {
    CBaseProperty* property = array->GetElement(index)->FindPropertyByName(name);
    if (property && property->IsVector3d()) property->AsVector3d()->SetValue(value);
  }

  CUndoManager undo{1u << 20};
  CGameObjectTemplate* cinematicTemplate = nullptr;
  CGameObjectTemplate* childTemplate = nullptr;
  CLevelObject* root = nullptr;
  CLevelObject* cinematic = nullptr;
  SCinematicHooks hooks;
};

}  // namespace lanthorn::bench
