// The object a shader manager keeps beside each registered shader for the
// driver's per-shader bookkeeping; made on first request and released when
// nothing but the manager holds it.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

class IShader;

class CShaderCompanion : public IReferenceCounted {
 public:
  // Takes no reference: the manager's entry holds both the shader and this.
  explicit CShaderCompanion(IShader* shader);

  IShader* getShader() const { return mShader; }
  // Whether a parameter of either stage's normal set varies per instance.
  bool hasInstanciableParameters() const { return mInstanciable; }

 private:
  IShader* mShader;
  bool mInstanciable;
};

using CShaderCompanionPtr = boost::intrusive_ptr<CShaderCompanion>;

}  // namespace orvane::video
