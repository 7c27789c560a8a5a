// The remote debugger's visualizer channels: named switches that its drawing
// commands test. The drawing itself goes to a remote client, which is not
// built yet; the channels register and switch.
#pragma once

#include <string>
#include <vector>

namespace tbx::debugger {

class VisualizerChannel {
 public:
  VisualizerChannel(const char* name, bool enabled);
  ~VisualizerChannel() = default;
  VisualizerChannel(const VisualizerChannel&) = delete;
  VisualizerChannel& operator=(const VisualizerChannel&) = delete;

  const char* GetName() const { return mName.c_str(); }
  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  int GetId() const { return mId; }

 private:
  friend class Visualizer;
  std::string mName;
  bool mEnabled;
  int mId = 0;
};

class Visualizer {
 public:
  static Visualizer& GetInstance();
  VisualizerChannel* FindChannel(const char* name);
  int GetChannelCount();
  // Whether the list changed since the last call.
  bool TakeChanged();

 private:
  friend class VisualizerChannel;
  Visualizer() = default;
  void Register(VisualizerChannel* channel);

  std::vector<VisualizerChannel*> mChannels;
  bool mChanged = false;
};

// The two channels that exist from start-up, both enabled: the default
// drawing object's and the one the immediate commands test.
VisualizerChannel& DefaultChannel();    // "<default>"
VisualizerChannel& ImmediateChannel();  // "<immediate>"

}  // namespace tbx::debugger
