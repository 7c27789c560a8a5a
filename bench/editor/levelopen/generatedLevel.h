// Levels generated in the sample's format for the level-open benchmarks:
// the sample's day level with N more objects (its crate and barrel copied,
// a hundred to a group, on a grid around the quay).
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "buildPaths.h"

namespace lanthorn::bench {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first object element of the template, whole, from its line's start
// to its closing tag, and the indentation of its first line.
inline bool ObjectBlock(const std::string& text, const std::string& name, std::string& block,
                        std::string& indent) {
  const size_t tag = text.find("<object name=\"" + name + "\"");
  if (tag == std::string::npos) return false;
  const size_t line = text.rfind('\n', tag) + 1;
  indent = text.substr(line, tag - line);
  const std::string close = "\n" + indent + "</object>";
  const size_t end = text.find(close, tag);
  if (end == std::string::npos) return false;
  block = text.substr(line, end + close.size() - line);
  return true;
}

// The block with each line's leading `from` replaced by `to`.
inline std::string Reindent(const std::string& block, const std::string& from, const std::string& to) {
  std::string out;
  size_t start = 0;
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(start, end - start);
    out += line.compare(0, from.size(), from) == 0 ? to + line.substr(from.size()) : line;
    if (end < block.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// The value of the first attribute `key="..."` after `anchor` replaced.
inline std::string ReplaceValue(std::string block, const std::string& anchor, const std::string& value) {
  const size_t at = block.find(anchor);
  if (at == std::string::npos) return block;
  const size_t open = block.find('"', at + anchor.size() - 1);
  const size_t close = block.find('"', open + 1);
  return block.replace(open + 1, close - open - 1, value);
}

// The objects of a generated level: the sample's 15 and the generated ones.
inline double ObjectsIn(int generated) { return generated + 15.0; }

// A copy of the samples in `copy` whose day level holds `count` more
// objects; the level's path, empty when the sample has no crate or barrel.
// An existing copy is used as it is.
inline fs::path MakeGeneratedLevel(const fs::path& copy, int count) {
  const fs::path level = copy / "levels" / "harbour_day.lv";
  if (fs::exists(level)) return level;
  fs::create_directories(copy.parent_path());
  fs::copy(LANTHORN_SAMPLES_DIR, copy, fs::copy_options::recursive);
  std::string text = ReadText(level);
  std::string patterns[2];
  for (int i = 0; i < 2; ++i) {
    std::string block, indent;
    if (!ObjectBlock(text, i == 0 ? "Crate" : "Barrel", block, indent)) return {};
    patterns[i] = Reindent(block, indent, "\t\t\t");
  }
  int side = 1;
  while (side * side < count) ++side;
  int nextId = 2000;
  std::string objects;
  char line[160];
  for (int start = 0; start < count; start += 100) {
    std::snprintf(line, sizeof line,
                  "\t\t<group name=\"Generated%d\" id=\"%d\" user=\"NONE\" hasfile=\"F\">\n", start / 100,
                  nextId++);
    objects += line;
    for (int i = start; i < std::min(count, start + 100); ++i) {
      std::string block = ReplaceValue(patterns[i % 2], "editorname=\"", "Generated" + std::to_string(i));
      block = ReplaceValue(block, "<p name=\"Id\" value=\"", std::to_string(nextId++));
      std::snprintf(line, sizeof line, "%.3f, %.3f, 100.000", (i % side - side / 2) * 12.0,
                    (i / side - side / 2) * 12.0);
      block = ReplaceValue(block, "<p name=\"Position\" value=\"", line);
      objects += block + "\n";
    }
    objects += "\t\t</group>\n";
  }
  const size_t end = text.find("\t</objects>");
  if (end == std::string::npos) return {};
  text.insert(end, objects);
  std::ofstream(level, std::ios::binary | std::ios::trunc) << text;
  return level;
}

}  // namespace lanthorn::bench
