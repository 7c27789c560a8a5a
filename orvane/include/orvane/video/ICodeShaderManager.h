// The base of the code-shader managers: it knows the drivers that use it and
// releases the shaders nothing references any more. Compiling and caching
// shader code belongs to the concrete flavour.
#pragma once

#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IShaderBatcher.h"

namespace orvane::video {

class IVideoDriver;

class ICodeShaderManager : public virtual IReferenceCounted {
 public:
  explicit ICodeShaderManager(IVideoDriver* driver) : mDriver(driver) {}
  ICodeShaderManager(const ICodeShaderManager&) = delete;
  ICodeShaderManager& operator=(const ICodeShaderManager&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }

  // Adds (registered true) or removes a driver that uses the manager.
  void registerDriver(IVideoDriver* driver, bool registered);
  bool isDriverRegistered(const IVideoDriver* driver) const;

  // Drops the shaders that nothing references; answers how many went.
  virtual u32 releaseUnusedShaders() { return 0; }
  // The second clean-up step of removeUnused; nothing to do here.
  virtual void releaseUnusedCodes() {}
  // Drops every shader and batching object (the driver's context goes away).
  virtual void releaseAll() { mBatchers.clear(); }

  // The batching object of the shader's id, made on first request.
  IShaderBatcherPtr getShaderBatcher(const IShaderPtr& shader);

 private:
  IVideoDriver* mDriver;
  std::vector<IVideoDriver*> mDrivers;
  std::unordered_map<u16, IShaderBatcherPtr> mBatchers;
};

using ICodeShaderManagerPtr = boost::intrusive_ptr<ICodeShaderManager>;

}  // namespace orvane::video
