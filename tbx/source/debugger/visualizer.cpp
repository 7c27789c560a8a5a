// Visualizer channels: registration by name with ids in registration order.
#include "tbx/debugger/visualizer.h"

#include <mutex>

namespace tbx::debugger {
namespace {

std::mutex& ChannelMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

VisualizerChannel::VisualizerChannel(const char* name, bool enabled) : mName(name ? name : ""), mEnabled(enabled) {
  Visualizer::GetInstance().Register(this);
}

Visualizer& Visualizer::GetInstance() {
  static Visualizer* visualizer = new Visualizer();  // lives until the process ends
  return *visualizer;
}

void Visualizer::Register(VisualizerChannel* channel) {
  std::lock_guard<std::mutex> lock(ChannelMutex());
  channel->mId = static_cast<int>(mChannels.size());
  mChannels.push_back(channel);
  mChanged = true;
}

VisualizerChannel* Visualizer::FindChannel(const char* name) {
  std::lock_guard<std::mutex> lock(ChannelMutex());
  for (VisualizerChannel* channel : mChannels)
    if (channel->mName == name) return channel;
  return nullptr;
}

int Visualizer::GetChannelCount() {
  std::lock_guard<std::mutex> lock(ChannelMutex());
  return static_cast<int>(mChannels.size());
}

bool Visualizer::TakeChanged() {
  std::lock_guard<std::mutex> lock(ChannelMutex());
  const bool changed = mChanged;
  mChanged = false;
  return changed;
}

}  // namespace tbx::debugger
