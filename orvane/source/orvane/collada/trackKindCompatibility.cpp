/*
 * Answers whether two track kinds are compatible by testing one bit in a square table with a row
 * of bits per kind. The table is filled from the group ranges and kept behind a function-local
 * static. Separately, filter entries are reset and later completed with a record of their object's
 * name and value.
 */
#include "orvane/collada/trackKindCompatibility.h"

#include <array>

namespace orvane::collada {
namespace {

struct SGroup {
  s32 first;
  s32 last;
};

// Kinds of a group are mutually compatible.
constexpr SGroup kGroups[] = {{1, 4},     {5, 9},     {10, 13},   {29, 33},
                              {103, 107}, {108, 112}, {113, 117}, {119, 123}};

const CTrackKindRow* table() {
  static const CTrackKindRow* built = buildTrackKindCompatibility();
  return built;
}

// Built before the program's main code runs, so lookups never race the
// construction.
[[maybe_unused]] const CTrackKindRow* const kBuiltAtStart = table();

}  // namespace

// The rows are static, so the returned pointer stays valid; another call refills the same storage.
const CTrackKindRow* buildTrackKindCompatibility() {
  static std::array<CTrackKindRow, kTrackKindCount> rows;
  for (CTrackKindRow& row : rows) row.reset();
  // Kinds outside the groups, such as 14, match only themselves.
  for (s32 kind = 0; kind < kTrackKindCount; ++kind) rows[kind].set(static_cast<size_t>(kind));
  for (const SGroup& group : kGroups)
    for (s32 a = group.first; a <= group.last; ++a)
      for (s32 b = group.first; b <= group.last; ++b) rows[a].set(static_cast<size_t>(b));
  return rows.data();
}

bool areTrackKindsCompatible(s32 a, s32 b) {
  if (a < 0 || a >= kTrackKindCount || b < 0 || b >= kTrackKindCount) return false;
  return table()[a].test(static_cast<size_t>(b));
}

void resetFilterEntries(std::vector<STrackFilterEntry>& entries) {
  for (STrackFilterEntry& entry : entries) {
    entry.counter = 0;
    entry.record.reset();
    entry.recordMade = false;
  }
}

void completeFilterEntries(std::vector<STrackFilterEntry>& entries) {
  for (STrackFilterEntry& entry : entries) {
    // Finished entries keep their record until resetFilterEntries clears the mark.
    if (entry.recordMade) continue;
    const char* name = entry.object ? entry.object->getName() : nullptr;
    entry.record = std::make_unique<STrackFilterRecord>(STrackFilterRecord{name ? name : "", entry.value});
    entry.recordMade = true;
  }
}

}  // namespace orvane::collada
