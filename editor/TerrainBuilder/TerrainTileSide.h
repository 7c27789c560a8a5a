// One of a ground tile's six sides (four edges, two diagonals) and the cliff
// faces standing on it, one face tile per level step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CMemoryStream;
class CTerrainTile;

class CTerrainTileSide {
 public:
  CTerrainTileSide(int sideIndex, int faceCount, CTerrainTile* owner);
  ~CTerrainTileSide();
  CTerrainTileSide(const CTerrainTileSide&) = delete;
  CTerrainTileSide& operator=(const CTerrainTileSide&) = delete;

  int GetTop() const { return m_Base + m_Count; }
  int GetBase() const { return m_Base; }
  int GetCount() const { return m_Count; }
  int GetIndex() const { return m_Index; }
  int GetOverflow() const { return m_Overflow; }
  CTerrainTile* GetOwner() const { return m_Owner; }
  CTerrainTile* GetFaceAt(int k) const {
    return k >= 0 && k < static_cast<int>(m_Faces.size()) ? m_Faces[static_cast<size_t>(k)] : nullptr;
  }
  bool IsInOverflowList() const { return m_InOverflowList; }
  void SetInOverflowList(bool in) {
    m_InOverflowList = in;
    NoteInOwner();
  }

  // Sets the base level and the face count, creating, deleting and painting
  // faces; whether anything changed. False on the border tile's sides.
  bool SetLevels(int base, int count);
  void AddFaces(int n);
  void RemoveFaces(int from, int to);
  void ResolveOverflow(bool raiseLower);

  void Write(CMemoryStream& stream, uint32_t flags) const;
  // The face count, or -1 when the record is refused (a CMemoryStream or a
  // CTerrainRecordReader).
  template <typename Source>
  int Read(Source& stream);
  // Whether Read of the side record at `at` (index, face count, base level)
  // would only step over it: a record of no faces for a side that holds
  // none at that base and awaits no overflow.
  bool StandsAsRecorded(const unsigned char* at) const {
    const int base = static_cast<signed char>(at[2]);
    // Every difference ORed together, one test at the end.
    const unsigned differs = static_cast<unsigned>(at[0] ^ m_Index) | at[1] | static_cast<unsigned>(base ^ m_Base) |
                             static_cast<unsigned>(m_Count) | static_cast<uint8_t>(m_Overflow) |
                             static_cast<unsigned>(m_InOverflowList) | static_cast<unsigned>(base + 10 > 19) |
                             static_cast<unsigned>(base + 10 < 0);
    return differs == 0;
  }

 private:
  // Copies the base level and whether the side is settled (no overflow
  // awaited, a base inside -10..9) into the owner's note of its sides.
  void NoteInOwner();

  std::vector<CTerrainTile*> m_Faces;
  int32_t m_Count = 0;
  int32_t m_Base = 0;
  int32_t m_Index;
  CTerrainTile* m_Owner;
  int8_t m_Overflow = 0;
  bool m_InOverflowList = false;
};
