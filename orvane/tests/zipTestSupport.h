// Helpers of the file tests: zip archives built in memory with zlib (stored,
// deflated and scrambled), and a logger that keeps the engine's log lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "logCapture.h"
#include "orvane/ILogger.h"
#include "orvane/io/CZipReader.h"
#include "orvane/os.h"
#include "zipWriter.h"

namespace orvane::test {

using lanthorn::test::BuildZip;
using lanthorn::test::Crc;
using lanthorn::test::Deflate;
using lanthorn::test::Get16;
using lanthorn::test::Get32;
using lanthorn::test::Put16;
using lanthorn::test::Put32;
using lanthorn::test::Set16;
using lanthorn::test::Set32;
using lanthorn::test::ZipLayout;
using lanthorn::test::ZipTestEntry;

// A copy of an archive with the central record and the local header of every
// entry in the scrambled variant: their own signatures, the other fields
// XOR-ed with the masks, and the local header's name XOR-ed byte by byte.
inline std::string ScrambleZip(const std::string& zip) {
  std::string out = zip;
  const size_t end = zip.size() - 22;
  const uint16_t count = Get16(zip, end + 10);
  size_t central = Get32(zip, end + 16);
  const auto scramble16 = [&out](size_t at) { Set16(out, at, Get16(out, at) ^ io::ZIP_SCRAMBLE_MASK16); };
  const auto scramble32 = [&out](size_t at) { Set32(out, at, Get32(out, at) ^ io::ZIP_SCRAMBLE_MASK32); };
  for (uint16_t i = 0; i < count; ++i) {
    const size_t local = Get32(zip, central + 42);
    const size_t nameLength = Get16(zip, local + 26);
    Set32(out, local, io::ZIP_SCRAMBLED_LOCAL_HEADER_SIGNATURE);
    for (size_t at : {4, 6, 8, 10, 12, 26, 28}) scramble16(local + at);
    for (size_t at : {14, 18, 22}) scramble32(local + at);
    for (size_t k = 0; k < nameLength; ++k)
      out[local + 30 + k] ^= static_cast<char>(io::ZIP_SCRAMBLE_NAME_MASK);

    const size_t next =
        central + 46 + Get16(zip, central + 28) + Get16(zip, central + 30) + Get16(zip, central + 32);
    Set32(out, central, io::ZIP_SCRAMBLED_CENTRAL_DIRECTORY_SIGNATURE);
    for (size_t at : {4, 6, 8, 10, 12, 14, 28, 30, 32, 34, 36}) scramble16(central + at);
    for (size_t at : {16, 20, 24, 38, 42}) scramble32(central + at);
    central = next;
  }
  return out;
}

}  // namespace orvane::test
