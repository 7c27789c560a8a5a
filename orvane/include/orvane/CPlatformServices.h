// What the engine asks of the operating system besides files and windows: a
// version text, the text clipboard, the processor speed and the physical
// memory. The engine device makes one and keeps it while it lives.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane {

class CPlatformServices : public IReferenceCounted {
 public:
  explicit CPlatformServices(core::stringw versionText) : mVersionText(std::move(versionText)) {}

  virtual const core::stringw& getVersionText() const { return mVersionText; }
  // An empty text leaves the clipboard as it is.
  virtual void copyTextToClipboard(const char* text);
  // The clipboard's text, valid until the next call; null when it cannot be
  // read.
  virtual const char* getClipboardText();
  // False (mhz untouched) when the speed is not known.
  virtual bool getProcessorSpeed(u32* mhz);
  // Total and available physical memory in KiB, into whichever outputs are
  // given; false only when the system cannot be asked.
  virtual bool getMemorySize(u32* totalKiB, u32* availableKiB);

 protected:
  // The machine's memory in bytes; false when unknown.
  virtual bool queryMemory(u64& totalBytes, u64& availableBytes);

 private:
  core::stringw mVersionText;
  std::string mClipboardText;
};

using CPlatformServicesPtr = boost::intrusive_ptr<CPlatformServices>;

}  // namespace orvane
