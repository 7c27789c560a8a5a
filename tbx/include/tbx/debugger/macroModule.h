// The "MACRO" debugger module: the desktop client's remote control of the
// framework's event recorders. It configures a set of recorders, selects one,
// records and plays back, moves macro texts both ways, lists the macro files
// of a location and names the registered event types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tbx/debugger/debugger.h"

namespace tbx {
class EventMacro;
}

namespace tbx::debugger {

class MacroModule : public Module {
 public:
  enum Message : uint32_t {
    kListFiles = 0,
    kPlay = 1,
    kPause = 2,
    kStop = 3,
    kRecord = 4,
    kSelect = 5,
    kConfigure = 6,
    kListExtensions = 7,
    kListEventTypes = 8,
    kSetRecorder = 9,
    kGetText = 10,
  };
  enum Packet : uint32_t {
    kPacketFiles = 11,
    kPacketPlaybackEnded = 12,
    kPacketProgress = 14,
    kPacketText = 15,
    kPacketExtensions = 16,
    kPacketEventTypes = 17,
  };

  static MacroModule* GetInstance();

  MacroModule() : Module("MACRO", "") {}
  ~MacroModule() override;

  void OnPacket(uint32_t type, PacketReader& reader) override;
  // While the client is connected and the current recorder plays: its progress.
  void Update() override;

  EventMacro* GetCurrent() const { return mCurrent; }
  const std::vector<EventMacro*>& GetRecorders() const { return mRecorders; }
  // The macro files below the location's root, as paths relative to it;
  // links are listed as files and never followed.
  static std::vector<std::string> ListMacroFiles(const std::string& root);

 private:
  static void* OnRecorderChange(EventMacro* macro, int code, int argument, void* user);
  void DeleteRecorders();
  void SendText();
  void SendFiles(uint32_t location);
  void SaveCurrent();

  EventMacro* mCurrent = nullptr;
  std::vector<EventMacro*> mRecorders;
};

}  // namespace tbx::debugger
