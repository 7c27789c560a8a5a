// The base of the code-shader managers: the shader manager of the drivers
// that build programs from source text, and the drivers that use it.
// Compiling and caching shader code belongs to the concrete flavour.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IShaderManager.h"

namespace orvane::video {

class IVideoDriver;

class ICodeShaderManager : public IShaderManager {
 public:
  explicit ICodeShaderManager(IVideoDriver* driver) : IShaderManager(driver) {}

  // Adds (registered true) or removes a driver that uses the manager.
  void registerDriver(IVideoDriver* driver, bool registered);
  bool isDriverRegistered(const IVideoDriver* driver) const;

 private:
  std::vector<IVideoDriver*> mDrivers;
};

using ICodeShaderManagerPtr = boost::intrusive_ptr<ICodeShaderManager>;

}  // namespace orvane::video
