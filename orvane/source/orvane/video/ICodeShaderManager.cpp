// The code-shader managers' list of the drivers that use them.
#include "orvane/video/ICodeShaderManager.h"

#include <algorithm>

#include "CShaderBatcher.h"

namespace orvane::video {

void ICodeShaderManager::registerDriver(IVideoDriver* driver, bool registered) {
  const auto it = std::find(mDrivers.begin(), mDrivers.end(), driver);
  if (registered && it == mDrivers.end())
    mDrivers.push_back(driver);
  else if (!registered && it != mDrivers.end())
    mDrivers.erase(it);
}

bool ICodeShaderManager::isDriverRegistered(const IVideoDriver* driver) const {
  return std::find(mDrivers.begin(), mDrivers.end(), driver) != mDrivers.end();
}

IShaderBatcherPtr ICodeShaderManager::getShaderBatcher(const IShaderPtr& shader) {
  if (!shader) return nullptr;
  IShaderBatcherPtr& batcher = mBatchers[shader->getID()];
  if (!batcher) batcher = new CShaderBatcher(shader);
  return batcher;
}

}  // namespace orvane::video
