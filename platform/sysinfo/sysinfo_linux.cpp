// Machine facts on Linux: gethostname, uname, getifaddrs with packet
// addresses, a locale object of its own (newlocale) for the user's texts, and
// sysconf, /proc/cpuinfo and /proc/meminfo with sysinfo(2) behind them.
#include "platform/sysinfo.h"

#include <ifaddrs.h>
#include <langinfo.h>
#include <linux/if_packet.h>
#include <locale.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace platform::sysinfo {

std::string GetHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return std::string();
  return name;
}

bool GetSystemVersion(int& major, int& minor, int& patch) {
  major = minor = patch = 0;
  utsname info{};
  if (uname(&info) != 0) return false;
  // "6.1.0-18-amd64": the numbers before the first character that is not a
  // digit or a dot.
  std::sscanf(info.release, "%d.%d.%d", &major, &minor, &patch);
  return true;
}

bool GetFirstAdapterAddress(uint8_t address[6]) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen != 6) continue;
    std::memcpy(address, link->sll_addr, 6);
    found = true;
  }
  freeifaddrs(list);
  return found;
}

bool GetUserLocale(LocaleTexts& texts) {
  bool ok = true;
  locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) {
    ok = false;
    user = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return false;
  }
  auto item = [user](nl_item which) {
    const char* text = nl_langinfo_l(which, user);
    return std::string(text ? text : "");
  };
  texts.countryCode = item(_NL_ADDRESS_COUNTRY_AB2);
  texts.languageCode = item(_NL_ADDRESS_LANG_AB);
  texts.currencySymbol = item(__CURRENCY_SYMBOL);
  texts.groupingSeparator = item(THOUSEP);
  texts.decimalSeparator = item(RADIXCHAR);
  freelocale(user);
  return ok;
}

int32_t GetProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int32_t>(count) : 1;
}

int32_t GetPageSize() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<int32_t>(size) : 4096;
}

bool GetProcessorSpeed(uint32_t& mhz, const char* cpuInfoPath) {
  std::ifstream in(cpuInfoPath ? cpuInfoPath : "/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    // "cpu MHz\t\t: 2400.000"
    if (line.compare(0, 7, "cpu MHz") != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    double value = 0;
    if (std::sscanf(line.c_str() + colon + 1, "%lf", &value) != 1 || !(value >= 0) || value > 4294967295.0)
      return false;
    mhz = static_cast<uint32_t>(value);
    return true;
  }
  return false;
}

bool GetMemoryStatus(MemoryStatus& status) {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return false;
  const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status.totalBytes = uint64_t(info.totalram) * unit;
  status.availableBytes = uint64_t(info.freeram) * unit;
  // Free memory leaves out the page cache the kernel gives back on demand;
  // MemAvailable (KiB) counts it.
  std::ifstream in("/proc/meminfo");
  for (std::string line; std::getline(in, line);) {
    unsigned long long kib = 0;
    if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kib) == 1) {
      status.availableBytes = uint64_t(kib) * 1024u;
      break;
    }
  }
  return true;
}

}  // namespace platform::sysinfo
