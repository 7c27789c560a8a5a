// The interface of the tools that act on a navigation-mesh builder through
// its click and step operations.
#pragma once

class Sample;

// Tool types a builder can hold.
enum ESampleToolType {
  SAMPLE_TOOL_NONE = 0,
  SAMPLE_TOOL_TILE_EDIT = 1,
};

class SampleTool {
 public:
  virtual ~SampleTool() = default;

  virtual int Type() = 0;
  // Binds the tool to the builder it acts on (not owned).
  virtual void Init(Sample* sample) = 0;
  // Forgets what the tool gathered; the builder stays bound.
  virtual void Reset() = 0;
  // A click at `pos` (navigation space); `shift` when Shift was held.
  virtual void HandleClick(const float* pos, bool shift) = 0;
  // One step of the tool's work.
  virtual void HandleStep() = 0;
  // Time passing, in seconds.
  virtual void HandleUpdate(float dt) = 0;
  virtual void HandleRender() = 0;
  virtual void HandleRenderOverlay() = 0;
};
