// The curve of the curve editor as data: keys ordered by time, each with two
// tangents, and the two pens the track is drawn with.
#pragma once

#include <vector>

namespace CurveEditor {

// A tangent handle of a key: its offset from the key and its type.
struct STangent {
  float x = 0.0f;
  float y = 0.0f;
  int type = 0;
};

// A pen of the curve editor: colour, width and whether it draws short dashes.
struct SPen {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  int width = 2;
  bool shortDash = false;
};

class Key {
 public:
  Key(float time, float value, const STangent& left, const STangent& right);

  float GetTime() const { return m_time; }
  float GetValue() const { return m_value; }
  const STangent& GetLeftTangent() const { return m_left; }
  const STangent& GetRightTangent() const { return m_right; }

  void SetTime(float time) { m_time = time; }
  void SetValue(float value) { m_value = value; }
  void SetLeftTangent(float x, float y) {
    m_left.x = x;
    m_left.y = y;
  }
  void SetRightTangent(float x, float y) {
    m_right.x = x;
    m_right.y = y;
  }
  void SetLeftTangentType(int type) { m_left.type = type; }
  // A changed right type changes the shape of the segment that leaves the key.
  void SetRightTangentType(int type);

  // True while the segment leaving the key has to be recomputed by Track::Update.
  bool IsSegmentDirty() const { return m_segmentDirty; }
  void MarkSegmentDirty(bool dirty) { m_segmentDirty = dirty; }

 private:
  float m_time;
  float m_value;
  STangent m_left;
  STangent m_right;
  bool m_segmentDirty;
};

class Track {
 public:
  // Number of shared default pen pairs handed to new tracks in turn.
  static constexpr int kDefaultPenPairs = 6;

  // A track over a value range, without keys, that borrows the next shared
  // default pen pair. The owner is the editor window showing it, or null.
  Track(float minValue, float maxValue, void* pOwner = nullptr);
  // Deep copy of keys and settings; the copy owns pens in the source's colours.
  Track(const Track& other);
  Track& operator=(const Track&) = delete;
  ~Track();

  // Takes ownership of the key and inserts it after every key of the same or
  // an earlier time.
  void AddKey(Key* pKey);
  void ClearKeys();
  // After keys were added or changed: keeps the keys ordered by time and
  // recomputes every segment.
  void Update();

  int GetKeyCount() const { return static_cast<int>(m_keys.size()); }
  // The key at the index, or null when out of range.
  Key* GetKey(int index) const;

  float GetMinValue() const { return m_minValue; }
  float GetMaxValue() const { return m_maxValue; }
  void* GetOwner() const { return m_pOwner; }

  const SPen& GetPen() const { return *m_pPen; }
  const SPen& GetDashedPen() const { return *m_pDashedPen; }
  bool OwnsPens() const { return m_ownsPens; }
  // Replaces borrowed pens by black ones of the track's own (solid and
  // short-dashed, width 2); nothing when the pens are already its own.
  void MakeOwnPens();
  // Sets the red, green and blue of both pens; only for owned pens.
  void SetPenColour(unsigned char red, unsigned char green, unsigned char blue);

  // The shared default pen pair that the next new track borrows.
  static int GetNextDefaultPenPair();

 private:
  std::vector<Key*> m_keys;
  float m_minValue;
  float m_maxValue;
  void* m_pOwner;
  SPen* m_pPen;
  SPen* m_pDashedPen;
  bool m_ownsPens;
};

}  // namespace CurveEditor
