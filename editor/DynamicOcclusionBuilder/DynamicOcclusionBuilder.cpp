// The dynamic-occlusion builder: until it is built, it reports that it cannot
// run, so no export is taken for done.
#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"

CDynamicOcclusionBuilder* CDynamicOcclusionBuilder::GetSingleton() {
  static CDynamicOcclusionBuilder builder;
  return &builder;
}

bool CDynamicOcclusionBuilder::ExportDynamicOcclusion() {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  EditorLogError("Cannot export the dynamic occlusion of the level '" +
                 (levels != nullptr ? levels->GetLevelFullPath() : wxString()) +
                 "': this editor cannot build dynamic occlusion yet.");
  return false;
}
