// The io layer's path authority: one root folder per location. This object
// only registers itself as the single instance; the roots, path resolution,
// the manifest and the directory operations come with the full file layer.
#pragma once

namespace tbx {

class Fs {
 public:
  Fs();
  ~Fs();
  Fs(const Fs&) = delete;
  Fs& operator=(const Fs&) = delete;
};

// The one Fs; null while none exists.
Fs* GetFs();

}  // namespace tbx
