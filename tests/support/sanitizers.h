// Which sanitizer the build runs under, for the few tests whose checks take
// another form there: g++ defines __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang answers __has_feature.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define LANTHORN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LANTHORN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef LANTHORN_ADDRESS_SANITIZER
#define LANTHORN_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define LANTHORN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LANTHORN_THREAD_SANITIZER 1
#endif
#endif
#ifndef LANTHORN_THREAD_SANITIZER
#define LANTHORN_THREAD_SANITIZER 0
#endif

#if LANTHORN_ADDRESS_SANITIZER || LANTHORN_THREAD_SANITIZER
// The sanitizer runtimes' count of the heap's bytes in use (g++ ships no
// header that declares it). A sanitizer's heap keeps freed blocks back for a
// while and puts red zones around each: resident memory grows there however
// much is given back, and this count is what a test of memory given back
// compares instead.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace lanthorn::test {

inline constexpr bool kAddressSanitizer = LANTHORN_ADDRESS_SANITIZER;
inline constexpr bool kThreadSanitizer = LANTHORN_THREAD_SANITIZER;

// What ThreadSanitizer leaves out of its reports, in every test program and
// in each editor a test starts: only system libraries that synchronise in
// ways it cannot see, being built without it.
// - GTK starts fontconfig on a thread of glib's pool and hands its results
//   back through glib's futex locks.
// - Mesa's software rasteriser hands work to its threads and stops them
//   through its own futex-based semaphores and barriers: a context's mutexes
//   and condition variables destroyed at its end look unordered with their
//   last use on those threads.
// - GLib's type registry takes its type lock and its class lock in either
//   order while types register, which it orders itself: a lock-order
//   inversion only inside libgobject.
inline constexpr char kThreadSanitizerSuppressions[] =
    "race:libfontconfig.so\n"
    "race:libglib-2.0.so\n"
    "race:swrast_dri.so\n"
    "deadlock:libgobject-2.0.so\n";

}  // namespace lanthorn::test
