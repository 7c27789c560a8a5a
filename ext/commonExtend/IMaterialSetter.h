// Named setter functions that write a material parameter from the arguments
// of an MTL_SETTER value, the registry that holds them and the delegates that
// fill the registry.
#pragma once

#include <string>

#include "orvane/core/orvaneTypes.h"

class FixedString;

namespace orvane::video {
class CMaterial;
}

namespace comext {

// (material, material parameter id, the value's four arguments, user object).
using MaterialSetterFunction = void (*)(orvane::video::CMaterial* material, orvane::u16 parameterId,
                                        const FixedString* arguments, void* user);

// A setter whose function is null stands for no setter.
struct SMaterialSetter {
  MaterialSetterFunction function = nullptr;
  void* user = nullptr;
};

class IMaterialSetter {
 public:
  virtual ~IMaterialSetter() = default;
  // Stores the setter under the name, replacing one registered before.
  virtual void registerSetter(const std::string& name, MaterialSetterFunction function, void* user) = 0;
  // The registered setter, or one with both fields null.
  virtual SMaterialSetter findSetter(const std::string& name) const = 0;
};

class IMaterialSetterDelegate {
 public:
  virtual ~IMaterialSetterDelegate() = default;
  virtual void registerSetters(IMaterialSetter* registry) = 0;
};

}  // namespace comext
