// The debugger's own module "COMMON": the client's handshake, the
// announcement and module list requests, call stacks and their symbols, and
// the launch of the desktop debugger program on this machine.
//
// Return addresses travel as 32-bit handles: a process-wide table gives each
// captured address one handle for the life of the process (handle 0 is
// "none"), since 64-bit addresses do not fit the wire's u32 slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tbx/debugger/debugger.h"

namespace tbx::debugger {

struct SymbolInfo {
  std::string name;
  std::string file;
  uint32_t line = 0;
};

// Captures the calling thread's return addresses into `handles` (n entries):
// the 4 innermost frames (this function and three callers) are skipped, at
// most min(n, 256) + 3 frames are taken and the 3 outermost of them dropped.
// The n entries are zeroed, the captured handles copied to the front; the
// result is their number. `hash`, when given, receives a 32-bit hash of the
// stored handles (0 when none were stored). Callers may hold ScopedLock.
uint32_t CaptureCallStack(uint32_t* handles, uint32_t n, uint32_t* hash = nullptr);

// The handle of an address, made on first use; the same address always gets
// the same handle. Null gives 0.
uint32_t GetCallStackHandle(const void* address);
// The address behind a handle; null for 0 and for handles never given out.
const void* GetCallStackAddress(uint32_t handle);

// Function name, source file and line of the address behind `handle`. A
// failed name look-up (or an unknown handle) sets the name to "error",
// leaves file and line as they are and answers false. A name without a
// source line gives the file "error" and the line 666.
bool ResolveSymbol(uint32_t handle, SymbolInfo& symbol);

class CommonModule : public Module {
 public:
  // The one module, created on first use in debugger memory.
  static CommonModule* GetInstance();

  void OnPacket(uint32_t type, PacketReader& reader) override;

  // Packet 6: texts A and B, the count, then per handle its name, file and
  // line; the same lines go to the system's debugger output after
  // "call stack:\n".
  void SendCallStack(const char* a, const char* b, uint32_t count, const uint32_t* handles);
  // Packet 5 with one u32.
  void SendValue(uint32_t value);
  // Packet 9 with one text.
  void SendText(const char* text);
  // Packet 11, empty: the client opens its console window.
  void SendOpenConsole();
  // Packet 7 (colour) or 8 (depth): width, height, 4 bytes a pixel, for
  // depth the range 1000000.0 and -10000000.0, then the pixels.
  void SendImage(bool depth);
  // Where the images of packets 7 and 8 come from: (depth, width, height,
  // pixels, bytes) → false when there is none. Null, the default: no
  // source, 0 × 0 images.
  using ImageSource = bool (*)(bool depth, uint32_t& width, uint32_t& height, const uint8_t*& pixels,
                               size_t& bytes);
  void SetImageSource(ImageSource source) { mImageSource = source; }
  ImageSource GetImageSource() const { return mImageSource; }

  // How frames are captured: (frames out, frames to skip above the caller,
  // count) → frames stored, innermost first. Null captures nothing; the
  // system's backtrace is the default.
  using CaptureFunction = int (*)(void** frames, int skip, int count);
  void SetCaptureFunction(CaptureFunction capture) { mCapture = capture; }
  CaptureFunction GetCaptureFunction() const { return mCapture; }
  // Where the call-stack lines go; null restores the system's debugger
  // output.
  using OutputFunction = void (*)(const char* text);
  void SetDebugOutput(OutputFunction output);

 private:
  friend uint32_t CaptureCallStack(uint32_t* handles, uint32_t n, uint32_t* hash);
  CommonModule();
  ~CommonModule() override;
  // The image's size and pixels from the image source; 0 × 0 without one.
  void GetImageSize(bool depth, uint32_t& width, uint32_t& height, const uint8_t*& pixels, size_t& bytes) const;

  CaptureFunction mCapture;
  OutputFunction mOutput;
  ImageSource mImageSource = nullptr;
  // Shared by every capture: 256 frames and the 3 outermost ones dropped.
  void* mFrames[256 + 3] = {};
  char mText[2048] = {};
};

// Starts the desktop debugger program pointed at this debugger: with a
// client connected, asks it to open its console instead. The program is
// <tools path>/tools/debugger/tbxDebugger ("tbxDebuggerConsole" in console
// mode), the tools path being the one given to SetToolsPath or else the
// value "Path" of the registry key "Software\Hollenby\TBX". Without either
// it does nothing; a program that cannot be started is logged.
void LaunchDebuggerConsole(bool console);
// Overrides the registry's tools path; empty restores it.
void SetToolsPath(const char* path);
const std::string& GetToolsPath();

}  // namespace tbx::debugger
