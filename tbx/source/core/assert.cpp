// Assertion state, the assertion dialog, and the per-thread scope messages it
// prints with the LIFO buffer they live in.
#include "tbx/core/assert.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/dialogs.h"
#include "tbx/core/alloc.h"
#include "tbx/core/inlines.h"
#include "tbx/core/strings.h"
#include "tbx/core/threadLocal.h"
#include "tbx/debug/logger.h"

namespace tbx {

namespace assert_detail {
// On, with levels 1 and 2.
std::atomic<unsigned char> sState{ON | 0x2 | 0x4};
}  // namespace assert_detail

namespace {

std::atomic<int> sBehaviour{0};

// Thread-local registries are built on first use, so that an assertion that
// fails during static initialisation finds them.
ThreadLocalValue<ScopeMsg*>& ScopeStack() {
  static ThreadLocalValue<ScopeMsg*> stack(nullptr);
  return stack;
}

void CreateMessageBuffer(void* value) { new (value) AssertMessageBuffer{}; }

void DestroyMessageBuffer(void* value) {
  auto* buffer = static_cast<AssertMessageBuffer*>(value);
  if (buffer->mBuffer) TbxFree(buffer->mBuffer);
  buffer->mBuffer = nullptr;
}

ThreadLocal& MessageBuffers() {
  static ThreadLocal buffers(CreateMessageBuffer, DestroyMessageBuffer, sizeof(AssertMessageBuffer));
  return buffers;
}

}  // namespace

namespace {
// Each change sets or clears its own bit alone, so that two threads changing
// different bits at once both keep theirs.
void SetStateBits(unsigned bits, bool on) {
  if (on)
    assert_detail::sState.fetch_or(static_cast<unsigned char>(bits), std::memory_order_relaxed);
  else
    assert_detail::sState.fetch_and(static_cast<unsigned char>(~bits), std::memory_order_relaxed);
}
}  // namespace

void SetAssertsEnabled(bool enabled) { SetStateBits(assert_detail::ON, enabled); }

void SetAssertLevelEnabled(int level, bool enabled) {
  if (static_cast<unsigned>(level) < 4) SetStateBits(1u << level, enabled);
}

int GetAssertBehaviour() { return sBehaviour.load(std::memory_order_relaxed); }

void SetAssertBehaviour(int flags) { sBehaviour.store(flags, std::memory_order_relaxed); }

void AssertLog(int level, const char* format, ...) {
  if (GetAssertBehaviour() & ASSERT_BEHAVIOUR_NO_LOG) return;
  const int logLevel = level <= 0 ? LOG_INFO : (level == 1 ? LOG_WARNING : LOG_ERROR);
  va_list args;
  va_start(args, format);
  LogV("assert", logLevel, format, args);
  va_end(args);
}

int AssertFailed(int level, const char* file, int line, const char* format, ...) {
  if (GetAssertBehaviour() & ASSERT_BEHAVIOUR_NO_DIALOG) return ASSERT_CONTINUE;
  va_list args;
  va_start(args, format);
  const int answer = AssertFailedV(level, file, line, format, args);
  va_end(args);
  return answer;
}

int AssertFailedV(int level, const char* file, int line, const char* format, va_list args) {
  char message[2048];
  Vsprintf(message, sizeof(message), format, args);
  return ShowAssertDialog(level, file, line, message);
}

int AssertFailedDefaultLevel(const char* file, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int answer = AssertFailedV(2, file, line, format, args);
  va_end(args);
  return answer;
}

int ShowAssertDialog(int level, const char* file, int line, const char* message) {
  char caption[256];
  Sprintf(caption, "assert failed at: %s(%d)", file ? file : "", line);

  std::string scope;
  CollectScopeMessages(scope);

  platform::dialogs::MessageBoxRequest request;
  request.caption = caption;
  request.text = message ? message : "";
  request.text += "\n";
  if (!scope.empty()) {
    request.text += "ScopeMsg stack:\n";
    request.text += scope;
  }
  request.text += "\nPress BREAK to debug\nPress IGNORE to never see this assert again\nor Press CONTINUE";
  request.icon = level == 0   ? platform::dialogs::Icon::Information
                 : level == 1 ? platform::dialogs::Icon::Warning
                              : platform::dialogs::Icon::Error;
  request.buttons = platform::dialogs::Buttons::YesNoCancel;
  request.defaultAnswer = platform::dialogs::Answer::Cancel;
  request.labels[0] = "break";
  request.labels[1] = "ignore";
  request.labels[2] = "continue";
  // The box would be owned by the application's window when shown on the
  // window thread; no window thread is ever recorded, so it has no owner.

  switch (platform::dialogs::ShowMessageBox(request)) {
    case platform::dialogs::Answer::Yes:
      return ASSERT_BREAK;
    case platform::dialogs::Answer::No:
      return ASSERT_IGNORE;
    default:
      return ASSERT_CONTINUE;
  }
}

void BreakIntoDebugger() { platform::dialogs::BreakIntoDebugger(); }

bool IsDebuggerAttached() { return platform::dialogs::IsDebuggerAttached(); }

void* AssertMessageBuffer::Alloc(size_t size) {
  if (!mBuffer) {
    mBuffer = static_cast<char*>(TbxAlloc(kSize));
    if (!mBuffer) return nullptr;
    mBufferSize = kSize;
    mCurrent = mBuffer;
    mLast = nullptr;
  }
  // Blocks are rounded to the pointer size so that every link and payload
  // stays aligned for the objects placed in it.
  const size_t s = AlignUp(size, static_cast<uint32_t>(sizeof(void*)));
  const bool fits =
      static_cast<size_t>(mCurrent - mBuffer) + sizeof(void*) + s < static_cast<size_t>(mBufferSize);
  TBX_ASSERT_MSG(fits, "mCurrent + sizeof(void*) + s < mBuffer + mBufferSize");
  if (!fits) return nullptr;
  std::memcpy(mCurrent, &mLast, sizeof(void*));
  char* payload = mCurrent + sizeof(void*);
  mLast = payload;
  mCurrent = payload + s;
  return payload;
}

void AssertMessageBuffer::Free(void* p) {
  if (!p) return;
  TBX_ASSERT(p == mLast);
  if (p != mLast) return;
  char* link = mLast - sizeof(void*);
  std::memcpy(&mLast, link, sizeof(void*));
  mCurrent = link;
}

AssertMessageBuffer* GetAssertMessageBuffer() {
  return static_cast<AssertMessageBuffer*>(MessageBuffers().Get());
}

ScopeMsg::ScopeMsg(const char* message) : mMessage(message ? message : ""), mNext(nullptr) {
  if (ScopeMsg** top = ScopeStack().get()) {
    mNext = *top;
    *top = this;
  }
}

ScopeMsg::~ScopeMsg() {
  ScopeMsg** top = ScopeStack().get(false);
  if (!top) return;
  // Unlinked wherever it stands, so that an object destroyed out of order
  // leaves no dangling entry behind.
  for (ScopeMsg** link = top; *link; link = &(*link)->mNext) {
    if (*link == this) {
      *link = mNext;
      break;
    }
  }
}

void ScopeMsg::AppendTo(std::string& text) const { text += mMessage; }

void* ScopeMsg::operator new(size_t size) noexcept {
  AssertMessageBuffer* buffer = GetAssertMessageBuffer();
  return buffer ? buffer->Alloc(size) : nullptr;
}

void ScopeMsg::operator delete(void* p) noexcept {
  if (!p) return;
  if (AssertMessageBuffer* buffer = GetAssertMessageBuffer()) buffer->Free(p);
}

void CollectScopeMessages(std::string& text) {
  ScopeMsg** top = ScopeStack().get(false);
  for (const ScopeMsg* msg = top ? *top : nullptr; msg; msg = msg->GetNext()) msg->AppendTo(text);
}

}  // namespace tbx
