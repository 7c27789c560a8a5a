// OpenGL contexts over GLX, seen through opaque handles: which context is
// current on the calling thread, making one current on a surface, presenting
// a surface, and looking up entry points.
#pragma once

namespace platform::gl {

// A GLXContext.
using Context = void*;

// Where a context draws: an X display connection (Display*) and a GLX
// drawable (a window or pbuffer id).
struct Surface {
  void* display = nullptr;
  unsigned long drawable = 0;
};

// The context current on the calling thread, or null.
Context GetCurrentContext();

// Makes `context` current on `surface` for the calling thread. With a null
// context the current one (if any) is released; that is safe without any
// display. Answers whether the request took effect.
bool MakeCurrent(const Surface* surface, Context context);

// A context that shares objects (textures, buffers) with `share`, for a
// worker thread: it draws into its own 1 x 1 off-screen drawable (a
// pbuffer) on the display and screen of `share`, written to `offscreen`.
// Null when GLX cannot make one.
Context CreateSharedContext(const Surface* surface, Context share, Surface& offscreen);
// Destroys a context of CreateSharedContext and its drawable; it must not be
// current on any thread.
void DestroySharedContext(Surface& offscreen, Context context);

// Presents the back buffer of the surface; false without a surface.
bool SwapBuffers(const Surface* surface);

// A number that changes whenever this layer makes a context current or
// releases one, and when told that a context changed elsewhere (a window
// library that makes its own): an answer of GetCurrentContext holds until
// it changes. Asking GLX costs a system call, a look at this number does not.
unsigned long GetContextGeneration();
void NoteContextChange();

// The address of a GL entry point by name, null for a null name. GLX may
// hand out an address for any name, also one the context does not have:
// callers check the version and extension strings before trusting it.
void* GetProcAddress(const char* name);

}  // namespace platform::gl
