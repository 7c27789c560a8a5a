// Facts about the machine that the framework reports: host name, kernel
// version, the first network adapter's address, the user's locale texts (read
// without changing the process locale), processor count and speed, page size
// and physical memory.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sysinfo {

// The host name; empty when it cannot be read.
std::string GetHostName();

// Major, minor and patch numbers of the running kernel (0 where the release
// text has no such number); false when the kernel cannot be asked.
bool GetSystemVersion(int& major, int& minor, int& patch);

// The hardware address of the first adapter that is not a loopback one;
// false when the adapters cannot be read or none has a 6-byte address.
bool GetFirstAdapterAddress(uint8_t address[6]);

// Texts of the user's locale (from the environment, as a program's locale
// would be set with setlocale(LC_ALL, "")); the process locale stays as it is.
struct LocaleTexts {
  std::string countryCode;        // ISO 3166 two letters, e.g. "US"
  std::string languageCode;       // ISO 639 two letters, e.g. "en"
  std::string currencySymbol;     // e.g. "$"
  std::string groupingSeparator;  // e.g. ","
  std::string decimalSeparator;   // e.g. "."
};
// False when the user's locale cannot be loaded; the texts are then those of
// the "C" locale.
bool GetUserLocale(LocaleTexts& texts);

// Online processors (at least 1) and the memory page size in bytes.
int32_t GetProcessorCount();
int32_t GetPageSize();

// The first processor's clock in MHz (rounded down) from the kernel's CPU
// information ("cpu MHz" in /proc/cpuinfo, or the file given); false, with
// mhz untouched, when the file or the line is missing.
bool GetProcessorSpeed(uint32_t& mhz, const char* cpuInfoPath = "/proc/cpuinfo");

// Physical memory in bytes: all of it, and what is free for programs now
// (the kernel's estimate of available memory, else the free memory).
struct MemoryStatus {
  uint64_t totalBytes = 0;
  uint64_t availableBytes = 0;
};
// False when the kernel cannot be asked.
bool GetMemoryStatus(MemoryStatus& status);

}  // namespace platform::sysinfo
