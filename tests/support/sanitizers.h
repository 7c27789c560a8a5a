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

}  // namespace lanthorn::test
