// The solution and its exports, as far as they exist: the single instance and
// honest failures.
#include "Solution/Solution.h"

#include "LogManager/LogManager.h"
#include "tbx/core/assert.h"

namespace {
CSolution* sSingleton = nullptr;

void LogError(const wxString& text) {
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogError(text);
}
}  // namespace

CSolution::CSolution() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CSolution::~CSolution() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CSolution* CSolution::GetSingleton() { return sSingleton; }

bool CSolution::Open(const wxString& fileName) {
  LogError("Cannot open the solution '" + fileName + "': this editor cannot read solution files yet.");
  return false;
}

bool CSolution::ReportNoSolution(const char* what) const {
  LogError(wxString::Format("Cannot export %s: no solution is open.", what));
  return false;
}

bool CSolution::ExportSolution() { return ReportNoSolution("the solution"); }
bool CSolution::ExportGameObjectsLibrary() { return ReportNoSolution("the game objects library"); }
bool CSolution::ExportTemplateHeaders() { return ReportNoSolution("the template headers"); }
bool CSolution::ExportLevels() { return ReportNoSolution("the levels"); }
bool CSolution::ExportCollisions() { return ReportNoSolution("the collisions"); }
bool CSolution::ExportNavMeshes() { return ReportNoSolution("the navigation meshes"); }
bool CSolution::ExportDynamicOcclusion() { return ReportNoSolution("the dynamic occlusion"); }
bool CSolution::ExportBatches() { return ReportNoSolution("the batch streaming data"); }
