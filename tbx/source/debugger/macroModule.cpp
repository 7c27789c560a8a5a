// The macro module's packets: recorders configured, selected and driven by
// the client, their texts sent both ways, and the listings it asks for.
#include "tbx/debugger/macroModule.h"

#include "tbx/core/event.h"
#include "tbx/core/eventMacro.h"
#include "tbx/fs2/fileSystemPosix.h"
#include "tbx/io/fs.h"
#include "tbx/io/stream.h"

namespace tbx::debugger {

namespace {

bool EndsWithMacroExtension(const std::string& path) {
  static const std::string kExtension = ".macro";
  return path.size() >= kExtension.size() &&
         path.compare(path.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

}  // namespace

MacroModule* MacroModule::GetInstance() {
  static MacroModule* module = new MacroModule();
  return module;
}

MacroModule::~MacroModule() { DeleteRecorders(); }

void MacroModule::DeleteRecorders() {
  mCurrent = nullptr;
  for (EventMacro* recorder : mRecorders) delete recorder;
  mRecorders.clear();
}

void* MacroModule::OnRecorderChange(EventMacro* macro, int code, int, void* user) {
  auto* module = static_cast<MacroModule*>(user);
  if (macro == module->mCurrent && code == EventMacro::PLAYBACK_ENDED)
    Debugger::GetInstance()->Send(*module, kPacketPlaybackEnded, [](PacketWriter&) {});
  return nullptr;
}

std::vector<std::string> MacroModule::ListMacroFiles(const std::string& root) {
  std::vector<std::string> found;
  if (root.empty()) return found;
  intrusive_ptr<fs2::FileSystem> fs(new fs2::FileSystemPosix(fs2::Path(root)));
  // A work list of folders below the root; links are listed as files, so a
  // link that loops back is never entered.
  std::vector<std::string> folders{""};
  for (size_t next = 0; next < folders.size(); ++next) {
    const std::string folder = folders[next];
    std::vector<fs2::DirEntry> directories, files;
    fs->ListDirectory(fs2::Path(folder.empty() ? root : root + "/" + folder), fs2::kDirFiles | fs2::kDirDirectories,
                      directories, files);
    const std::string prefix = folder.empty() ? "" : folder + "/";
    for (const fs2::DirEntry& entry : files)
      if (EndsWithMacroExtension(entry.name)) found.push_back(prefix + entry.name);
    for (const fs2::DirEntry& entry : directories) folders.push_back(prefix + entry.name);
  }
  return found;
}

void MacroModule::SendFiles(uint32_t location) {
  Fs* fs = GetFs();
  const char* root = fs ? fs->GetRoot(location & LocationMask) : nullptr;
  const std::string rootText = root ? root : "";
  const std::vector<std::string> files = ListMacroFiles(rootText);
  Debugger::GetInstance()->Send(*this, kPacketFiles, [&](PacketWriter& packet) {
    packet.WriteUInt32(location);
    packet.WriteString(rootText.c_str());
    packet.WriteUInt32(static_cast<uint32_t>(files.size()));
    for (const std::string& file : files) packet.WriteString(file.c_str());
  });
}

void MacroModule::SendText() {
  if (mCurrent == nullptr) return;
  Debugger::GetInstance()->Send(*this, kPacketText, [this](PacketWriter& packet) { mCurrent->Serialize(packet); });
}

void MacroModule::SaveCurrent() {
  // A local recorder's name was checked to stay below its location's root
  // when its configuration was read.
  if (mCurrent && mCurrent->IsLocal() && !mCurrent->GetFileName().empty()) mCurrent->SaveToFile();
}

void MacroModule::OnPacket(uint32_t type, PacketReader& reader) {
  switch (type) {
    case kListFiles:
      if (reader.Available() >= 4) SendFiles(reader.ReadUInt32());
      return;
    case kPlay:
      if (mCurrent) mCurrent->StartPlayback();
      return;
    case kPause:
      if (mCurrent) mCurrent->TogglePause();
      return;
    case kStop:
      if (mCurrent == nullptr) return;
      if (mCurrent->IsRecording()) {
        mCurrent->StopRecording();
        SaveCurrent();
        SendText();
      } else if (mCurrent->IsPlaying() || mCurrent->IsPaused()) {
        mCurrent->Stop();
      }
      return;
    case kRecord:
      if (mCurrent == nullptr) return;
      mCurrent->ClearRecordedTypes();
      mCurrent->AddRecordedTypes(IET_MOUSE_BTN_DOWN, IET_TOUCHPAD_ENDED + 1);
      mCurrent->StartRecording();
      return;
    case kSelect: {
      const uint32_t index = reader.Available() >= 4 ? reader.ReadUInt32() : 0xFFFFFFFFu;
      const bool send = reader.Available() >= 4 && reader.ReadUInt32() != 0;
      mCurrent = index < mRecorders.size() ? mRecorders[index] : nullptr;
      if (send && mCurrent && mCurrent->IsLocal()) SendText();
      return;
    }
    case kConfigure: {
      // The old recorders go, and with them the selection.
      DeleteRecorders();
      const uint32_t count = reader.Available() >= 4 ? reader.ReadUInt32() : 0;
      // A count the body cannot hold ends where the body does.
      for (uint32_t i = 0; i < count && reader.Available() > 0; ++i) {
        auto* recorder = new EventMacro(GetEventManager(), reader);
        recorder->AddListener(OnRecorderChange, this);
        mRecorders.push_back(recorder);
      }
      return;
    }
    case kListExtensions:
      Debugger::GetInstance()->Send(*this, kPacketExtensions, [](PacketWriter& packet) {
        packet.WriteUInt32(static_cast<uint32_t>(MacroNameEntry::GetCount()));
        for (auto it = MacroNameEntry::begin(); it != MacroNameEntry::end(); ++it) packet.WriteString((*it).GetName());
      });
      return;
    case kListEventTypes: {
      EventManager* events = GetEventManager();
      Debugger::GetInstance()->Send(*this, kPacketEventTypes, [events](PacketWriter& packet) {
        if (events == nullptr) {
          packet.WriteUInt32(0);
          return;
        }
        packet.WriteUInt32(static_cast<uint32_t>(events->GetUserEventTypeCount()));
        for (auto it = events->UserEventTypesBegin(); it != events->UserEventTypesEnd(); ++it) {
          packet.WriteString(it->first.c_str());
          packet.WriteUInt32(static_cast<uint32_t>(it->second));
        }
      });
      return;
    }
    case kSetRecorder:
      if (mCurrent == nullptr) return;
      mCurrent->Deserialize(reader);
      SaveCurrent();
      return;
    case kGetText:
      if (mCurrent && mCurrent->IsLocal()) SendText();
      return;
    default:
      return;
  }
}

void MacroModule::Update() {
  if (mCurrent == nullptr || !mCurrent->IsPlaying() || !Debugger::GetInstance()->IsConnected())
    return;
  const uint32_t played = static_cast<uint32_t>(mCurrent->GetCurrentEntry());
  const uint32_t total = static_cast<uint32_t>(mCurrent->GetEntryCount());
  Debugger::GetInstance()->Send(*this, kPacketProgress, [=](PacketWriter& packet) {
    packet.WriteUInt32(played);
    packet.WriteUInt32(total);
  });
}

}  // namespace tbx::debugger
