// Which thread may talk to the graphics API: the one that owns the rendering
// context, the framework's main thread (the editor's GUI thread).
#pragma once

namespace orvane::thread::this_thread {

bool isRenderContextOwner();

}  // namespace orvane::thread::this_thread
