// The handlers of the eight basic parameter types (bool, int, float, the three
// vectors, colour, string) and the texture handler of "TEX" values.
#pragma once

#include "cpputils/IParamHandler.h"

namespace orvane::video {
class IVideoDriver;
}

namespace cpputils {

// Starting values stored when a number does not read (also when it is out of
// range); a warning says so.
inline constexpr s32 PARAM_INT_UNREAD = static_cast<s32>(0xABAD1DEAu);
inline constexpr orvane::f32 PARAM_FLOAT_UNREAD = 12345.6f;

class CParamHandler_bool : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

class CParamHandler_int : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

class CParamHandler_float : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

class CParamHandler_vector2d : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

class CParamHandler_vector3d : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

class CParamHandler_vector4d : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

class CParamHandler_color : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

class CParamHandler_string : public IParamHandler {
 public:
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;
};

// "TEX": a texture file name with options, "Textures/Rock.tga,WRAP=CLAMP,
// FILTER=NEAREST". The options change the sampling state of the texture
// object itself, which every holder of the texture shares.
class CParamHandler_TEX : public IParamHandler {
 public:
  explicit CParamHandler_TEX(orvane::video::IVideoDriver* driver) : mDriver(driver) {}
  bool canHandle(const std::string& typeName, const std::string& tag) const override;
  bool parse(const std::string& text, CParamMap& map, const FixedString& key) override;
  std::string format(const CParamMap& map, CParamMap::Handle handle) const override;

 private:
  orvane::video::IVideoDriver* mDriver;  // not owned
};

// The process-wide basic handlers, in the order in which parameter-set files
// register them: bool, int, float, vector2d, vector3d, vector4d, color, string.
IParamHandler* const* getBasicParamHandlers();
inline constexpr int BASIC_PARAM_HANDLER_COUNT = 8;

}  // namespace cpputils
