// The play state of a cinematic as its playback pane sees it: speed, length
// and pause.
#pragma once

class CCINED_AnimationsModel {
 public:
  virtual ~CCINED_AnimationsModel() = default;

  // The stored speed factor; 1 without a cinematic.
  virtual float ReadSpeed() = 0;
  virtual float GetSpeed() = 0;
  virtual void SetSpeed(float speed) = 0;
  // The stored length in milliseconds: 1 without a cinematic, 0 without the
  // property.
  virtual int ReadLength() = 0;
  virtual int GetLength() = 0;
  virtual void SetLength(int milliseconds) = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() = 0;
};
