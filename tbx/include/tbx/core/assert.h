// The framework's assertion: TBX_ASSERT logs the failing place on the "assert"
// channel and asks the user (or, without a display, takes the default answer).
// A site never ends the program by itself.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tbx {

// Answers of AssertFailed / ShowAssertDialog.
enum AssertAnswer {
  ASSERT_IGNORE = 1,    // silence this site from now on
  ASSERT_CONTINUE = 2,  // go on
  ASSERT_BREAK = 3,     // break into an attached debugger
  ASSERT_DISABLE = 4,   // switch every assertion off
};

// Behaviour flags.
enum AssertBehaviour {
  ASSERT_BEHAVIOUR_NO_DIALOG = 1,  // AssertFailed answers ASSERT_CONTINUE at once
  ASSERT_BEHAVIOUR_NO_LOG = 2,     // AssertLog writes nothing
};

namespace assert_detail {
// The switch and the four levels in one word: bit n is level n, ON the
// switch. Read by every site on every thread, written rarely: a relaxed
// atomic costs a plain load and keeps the reads race-free, and one word
// answers both questions of a site with that one load.
constexpr unsigned ON = 0x80;
extern std::atomic<unsigned char> sState;
// Whether sites of the level test their conditions: the switch is on and
// so is the level (never for levels outside 0-3).
inline bool IsActive(int level) {
  const unsigned wanted = ON | (1u << (static_cast<unsigned>(level) & 3));
  return static_cast<unsigned>(level) < 4 && (sState.load(std::memory_order_relaxed) & wanted) == wanted;
}
}  // namespace assert_detail

inline bool AreAssertsEnabled() {
  return (assert_detail::sState.load(std::memory_order_relaxed) & assert_detail::ON) != 0;
}
void SetAssertsEnabled(bool enabled);
// Levels outside 0-3 are never enabled.
inline bool IsAssertLevelEnabled(int level) {
  return static_cast<unsigned>(level) < 4 &&
         (assert_detail::sState.load(std::memory_order_relaxed) & (1u << (static_cast<unsigned>(level) & 3))) != 0;
}
void SetAssertLevelEnabled(int level, bool enabled);
int GetAssertBehaviour();
void SetAssertBehaviour(int flags);

void AssertLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int AssertFailed(int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int AssertFailedV(int level, const char* file, int line, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
int AssertFailedDefaultLevel(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int ShowAssertDialog(int level, const char* file, int line, const char* message);

// Raises a breakpoint trap when a debugger is attached; does nothing otherwise.
void BreakIntoDebugger();
bool IsDebuggerAttached();

// Per-thread LIFO buffer of 2048 bytes from which scope messages are taken:
// each block is a link to the previous block followed by its payload.
struct AssertMessageBuffer {
  static constexpr int32_t kSize = 2048;

  char* mBuffer;
  int32_t mBufferSize;
  char* mCurrent;  // first free byte
  char* mLast;     // payload of the most recent block, null when empty

  // Null when the block does not fit (after the assertion saying so).
  void* Alloc(size_t size);
  // Only the most recent block can be freed.
  void Free(void* p);
};

// The calling thread's buffer, made on first use and released when the thread ends.
AssertMessageBuffer* GetAssertMessageBuffer();

// A message shown in the assertion dialog of its thread while it lives. Objects
// made with new come from the thread's AssertMessageBuffer and must be deleted
// in the reverse order of their creation.
class ScopeMsg {
 public:
  // The text is borrowed and must outlive the object.
  explicit ScopeMsg(const char* message);
  virtual ~ScopeMsg();
  ScopeMsg(const ScopeMsg&) = delete;
  ScopeMsg& operator=(const ScopeMsg&) = delete;

  virtual void AppendTo(std::string& text) const;
  ScopeMsg* GetNext() const { return mNext; }

  // Null when the thread's buffer is full.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

 protected:
  const char* mMessage;
  ScopeMsg* mNext;  // the next outer object
};

// Appends the messages of the calling thread's live scope messages, innermost first.
void CollectScopeMessages(std::string& text);

namespace assert_detail {
// Acts on the answer of AssertFailed for one site.
inline void Handle(int answer, std::atomic<bool>& ignored) {
  if (answer == ASSERT_IGNORE)
    ignored.store(true, std::memory_order_relaxed);
  else if (answer == ASSERT_BREAK)
    BreakIntoDebugger();
  else if (answer == ASSERT_DISABLE)
    SetAssertsEnabled(false);
}
}  // namespace assert_detail

}  // namespace tbx

#define TBX_STRINGIFY_RAW(x) #x
#define TBX_STRINGIFY(x) TBX_STRINGIFY_RAW(x)

// The log line shows the condition after macro expansion, the dialog the
// condition as written (both texts are made by the outermost macro, before its
// argument is expanded). The condition text is passed as an argument, never as
// part of a format, so a '%' in it is printed as it is. The condition is
// evaluated only after the ignore flag, the switch and the level were tested.
#define TBX_ASSERT_IMPL_(level, cond, written, expanded)                                          \
  do {                                                                                            \
    static ::std::atomic<bool> tbx_assert_ignored_{false};                                        \
    if (!tbx_assert_ignored_.load(::std::memory_order_relaxed) &&                                 \
        ::tbx::assert_detail::IsActive(level) && !(cond)) {                                       \
      ::tbx::AssertLog(level, "%s(%d): %s", __FILE__, __LINE__, expanded);                        \
      ::tbx::assert_detail::Handle(::tbx::AssertFailed(level, __FILE__, __LINE__, "%s", written), \
                                   tbx_assert_ignored_);                                          \
    }                                                                                             \
  } while (0)

#define TBX_ASSERT_LEVEL(level, cond) TBX_ASSERT_IMPL_(level, cond, #cond, TBX_STRINGIFY(cond))

// Form with a printf-style message in place of the condition text.
#define TBX_ASSERT_MSG_LEVEL(level, cond, format, ...)                                           \
  do {                                                                                           \
    static ::std::atomic<bool> tbx_assert_ignored_{false};                                       \
    if (!tbx_assert_ignored_.load(::std::memory_order_relaxed) &&                                \
        ::tbx::assert_detail::IsActive(level) && !(cond)) {                                      \
      ::tbx::AssertLog(level, "%s(%d): " format, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__); \
      ::tbx::assert_detail::Handle(                                                              \
          ::tbx::AssertFailed(level, __FILE__, __LINE__, format __VA_OPT__(, ) __VA_ARGS__),     \
          tbx_assert_ignored_);                                                                  \
    }                                                                                            \
  } while (0)

#define TBX_ASSERT(cond) TBX_ASSERT_IMPL_(2, cond, #cond, TBX_STRINGIFY(cond))
#define TBX_ASSERT_MSG(cond, format, ...) TBX_ASSERT_MSG_LEVEL(2, cond, format __VA_OPT__(, ) __VA_ARGS__)
