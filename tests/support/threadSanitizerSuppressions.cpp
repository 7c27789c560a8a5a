// ThreadSanitizer's suppressions for the test programs that have no test main
// (the small programs the GL tests trace): the same system-library entries as
// every test's (sanitizers.h).
#include "sanitizers.h"

#if LANTHORN_THREAD_SANITIZER
extern "C" const char* __tsan_default_suppressions() { return lanthorn::test::kThreadSanitizerSuppressions; }
#endif
