// The render-thread commands: built in the caller's frame and waited for, or
// allocated as managed tasks that are deleted after they ran. On the render
// thread itself a command runs at once: waiting there for the queue it
// serves would never end.
#include "glRenderCommands.h"

#include <cstring>
#include <utility>

#include "orvane/CTaskHandler.h"
#include "orvane/core/orvaneAlloc.h"
#include "orvane/this_thread.h"
#include "tbx/task/task.h"

namespace orvane::video {

namespace {

constexpr unsigned int COPY_HINT = 0x3000;

template <typename F>
void post(F&& command, bool wait) {
  if (thread::this_thread::isRenderContextOwner()) {
    command();
    return;
  }
  if (wait) {
    tbx::Task task(std::forward<F>(command), false);
    pushTask(getRenderTaskManager(), &task);
    // The task lives in this frame: it must have run before the frame ends.
    task.Wait();
    return;
  }
  if (tbx::Task* task = new tbx::Task(std::forward<F>(command), true)) pushTask(getRenderTaskManager(), task);
}

}  // namespace

void postTextureBind(ITexture* texture, u32 flags, u32) {
  if (!texture) return;
  if (flags & 0x01) texture->setDirtyFlags(ETDF_UPLOAD_REQUEST, true);
  if (flags & 0x04) texture->setDirtyFlags(ETDF_UPLOAD_REQUEST_STAMP, true);
  const bool wait = (flags & ERCF_WAIT) != 0;
  const u32 stored = flags & ~u32(ERCF_WAIT);
  ITexturePtr target(texture);
  post([target, stored] { target->commit(stored, 0); }, wait);
}

void postBufferUpdate(IBuffer* buffer, u32 offset, u32 size, const void* data, u32 flags, u32) {
  if (!buffer) return;
  const bool wait = !(flags & ERCF_NO_WAIT);
  u32 stored = flags;
  const void* bytes = data;
  if (!wait && (flags & ERCF_COPY_DATA) && data && size) {
    void* copy = OrvaneAlloc(size, COPY_HINT);
    if (!copy) return;
    std::memcpy(copy, data, size);
    bytes = copy;
  } else if (flags & ERCF_COPY_DATA) {
    // Waited for: the caller's bytes outlive the command, nothing to free.
    stored &= ~u32(ERCF_COPY_DATA | ERCF_OWNS_DATA);
  }
  IBufferPtr target(buffer);
  post(
      [target, offset, size, bytes, stored] {
        target->updateRange(offset, size, bytes, stored & EBMF_UPLOAD_NOW);
        if ((stored & 0xFF) >= 0x40) FreeMemory(const_cast<void*>(bytes));
      },
      wait);
}

void postBufferCommand(IBuffer* buffer, u32 argument, u32) {
  if (!buffer) return;
  const bool wait = (argument & ERCF_WAIT) != 0;
  const u32 stored = argument & ~u32(ERCF_WAIT);
  IBufferPtr target(buffer);
  post([target, stored] { target->bind(stored, 0); }, wait);
}

}  // namespace orvane::video
