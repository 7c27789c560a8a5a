// The light builder, as far as it exists: the single instance and its
// settings file.
#include "LightBuilder/LightBuilder.h"

#include "LogManager/LogManager.h"
#include "tbx/core/assert.h"

namespace {
CLightBuilder* sSingleton = nullptr;
}

CLightBuilder::CLightBuilder() {
  TBX_ASSERT_MSG(sSingleton == nullptr, "0 == Singleton");
  sSingleton = this;
}

CLightBuilder::~CLightBuilder() {
  TBX_ASSERT_MSG(sSingleton != nullptr, "Singleton");
  if (sSingleton == this) sSingleton = nullptr;
}

CLightBuilder* CLightBuilder::GetSingleton() { return sSingleton; }

void CLightBuilder::LoadSettings(const wxString& path) {
  if (CLogManager* log = CLogManager::GetSingleton())
    log->LogMessage("Load " + path + " failed, using default values.");
}

void CLightBuilder::SaveSettings(const wxString& path) {
  if (CLogManager* log = CLogManager::GetSingleton())
    log->LogMessage("Save " + path + " skipped: the bake settings have no file form yet.");
}
