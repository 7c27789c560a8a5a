// The baseline the file benchmarks compare with: a file read whole with
// open() and a read() loop into one block.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The number of bytes read, or -1 when the file cannot be opened.
inline int64_t PlainReadLoop(const std::string& path, std::vector<char>& block) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int64_t total = 0;
  ssize_t n;
  while ((n = read(fd, block.data(), block.size())) > 0) total += n;
  close(fd);
  return total;
}

}  // namespace bench
