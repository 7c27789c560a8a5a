// Which sanitizer the build runs under, for the few tests whose checks take
// another form there: g++ defines __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang answers __has_feature.
#pragma once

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

namespace lanthorn::test {

inline constexpr bool kAddressSanitizer = LANTHORN_ADDRESS_SANITIZER;
inline constexpr bool kThreadSanitizer = LANTHORN_THREAD_SANITIZER;

}  // namespace lanthorn::test
