// The compiled code of one shader stage, as the code shader managers share
// it between programs: reference counted, with its source file name, options
// text, entry point and name (the manager's cache key).
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/io/IAttributeExchangingObject.h"

namespace orvane::video {

class IShaderCode : public io::IAttributeExchangingObject {
 public:
  explicit IShaderCode(const char* name) : mName(name ? name : "") {}

  const char* getName() const { return mName.c_str(); }
  const std::string& getSourceFileName() const { return mSourceFileName; }
  const std::string& getOptions() const { return mOptions; }
  const std::string& getEntryPoint() const { return mEntryPoint; }

 protected:
  std::string mSourceFileName;
  std::string mOptions;
  std::string mEntryPoint;
  std::string mName;
};

using IShaderCodePtr = boost::intrusive_ptr<IShaderCode>;

// The 23 shader profile names, "vs_1_1" to "3DS Vertex" (vertex profiles,
// 0 to 9) then "ps_1_1" to "CG Fragment" (fragment profiles, 10 to 22),
// null-terminated.
const char* const* getShaderTypeNames();

}  // namespace orvane::video
