// The program side of a traced GL program: each scene runs between two
// debug markers ("begin <scene>", "end <scene>") so that a trace of its GL
// calls can be cut into the calls of each scene.
#pragma once

#include <string>

#include "platform/gl.h"
#include "video/openGL.h"

namespace orvane::test {

class CTraceMarkers {
 public:
  // False when the context cannot insert debug messages.
  bool load() {
    mInsert = reinterpret_cast<PFNGLDEBUGMESSAGEINSERTPROC>(platform::gl::GetProcAddress("glDebugMessageInsert"));
    return mInsert != nullptr;
  }
  void mark(const char* text) const {
    mInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1, text);
  }
  // The calls of one scene are those between its markers.
  template <typename Scene>
  void scene(const char* name, Scene&& body) const {
    mark((std::string("begin ") + name).c_str());
    body();
    mark((std::string("end ") + name).c_str());
  }

 private:
  PFNGLDEBUGMESSAGEINSERTPROC mInsert = nullptr;
};

}  // namespace orvane::test
