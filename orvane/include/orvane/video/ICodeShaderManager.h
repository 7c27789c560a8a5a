// The base of the code-shader managers: the shader manager of the drivers
// that build programs from source text, and the drivers that use it.
// Compiling and caching shader code belongs to the concrete flavour.
#pragma once

#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IShaderBatcher.h"
#include "orvane/video/IShaderManager.h"

namespace orvane::video {

class IVideoDriver;

class ICodeShaderManager : public IShaderManager {
 public:
  explicit ICodeShaderManager(IVideoDriver* driver) : IShaderManager(driver) {}

  // Adds (registered true) or removes a driver that uses the manager.
  void registerDriver(IVideoDriver* driver, bool registered);
  bool isDriverRegistered(const IVideoDriver* driver) const;

  // The second clean-up step of removeUnused: compiled codes no shader uses
  // any more; nothing to do here.
  virtual void releaseUnusedCodes() {}
  // Drops every batching object (the driver's context goes away).
  virtual void releaseAll() { mBatchers.clear(); }

  // The batching object of the shader's id, made on first request.
  IShaderBatcherPtr getShaderBatcher(const IShaderPtr& shader);

 private:
  std::vector<IVideoDriver*> mDrivers;
  std::unordered_map<u16, IShaderBatcherPtr> mBatchers;
};

using ICodeShaderManagerPtr = boost::intrusive_ptr<ICodeShaderManager>;

}  // namespace orvane::video
