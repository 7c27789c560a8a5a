// The curve model behind the curve editor and the curve property: a track of
// keys ordered by time, each starting a segment that is a step, a line or a
// cubic bezier, with its evaluation, its discretised copy and its edits.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

class wxColour;
class wxPen;
class wxWindow;
class wxCurveEditorEvent;
class wxDC;
class CurveEditorCanvas;

enum TangentType {
  TANGENT_STEP = 0,  // the segment holds the key's value until the next key
  TANGENT_LINEAR = 1,
  TANGENT_BEZIER = 2,
};

// The selection state of one key; any nonzero state draws it selected.
enum KeySelection {
  KEY_SEL_NONE = 0,
  KEY_SEL_KEY = 1,
  KEY_SEL_LEFT_TANGENT = 2,  // its left handle was picked
  KEY_SEL_RIGHT_TANGENT = 3,
};

// The answer of a hit test.
enum KeyHit {
  HIT_NONE = 0,
  HIT_KEY_ALREADY_SELECTED = 1,
  HIT_KEY = 2,  // the key was not selected and the test has just selected it
  HIT_LEFT_TANGENT = 3,
  HIT_RIGHT_TANGENT = 4,
};

// One side of a key: the handle's offset from its key and the side's type.
struct CurveTangent {
  float m_dx;  // a left handle normally lies at negative offsets, a right one at positive ones
  float m_dy;
  int m_type;  // TangentType

  // Keeps the direction and makes the handle that long (a negative length
  // reverses it). A handle of length 0 has no direction and stays as it is.
  void SetLength(float length);
  // Makes this handle collinear with the other, keeping m_dx; straight up
  // (0, 1000) when the other handle is vertical.
  void AlignWith(const CurveTangent& other);
};

class Curve;
class CurveTrack;

struct CurveKey {
  // A key with the handles (-0.5, 0) and (+0.5, 0) of the given types.
  CurveKey(float time, float value, int leftType, int rightType);
  // A key with both tangents copied whole, types included.
  CurveKey(float time, float value, const CurveTangent& left, const CurveTangent& right);
  ~CurveKey();
  CurveKey(const CurveKey&) = delete;
  CurveKey& operator=(const CurveKey&) = delete;

  void SetLeftType(int type) { m_left.m_type = type; }
  // A new type starts a new segment, which ends nowhere until the track's
  // next Update.
  void SetRightType(int type);
  // Hit test against an open rectangle with x0 < x1 and y0 < y1: the key,
  // then its left handle, then its right one.
  KeyHit HitTest(float x0, float y0, float x1, float y1);
  // Moves the picked handle; a move that would carry it across its key is
  // ignored whole.
  void DragTangent(float dx, float dy);

  float m_time;
  float m_value;
  int m_selected;    // KeySelection
  Curve* m_segment;  // owned: the segment that starts here
  CurveTangent m_left;
  CurveTangent m_right;
};

// The segment from a key to the next one; a track also has a lead-in (no
// start key) and a lead-out (no next key).
class Curve {
 public:
  explicit Curve(CurveKey* key);
  virtual ~Curve() = default;

  // Ends the segment at the key after position index of the list, or nowhere
  // when index is the list's last position.
  virtual void LinkNext(const std::vector<CurveKey*>& keys, size_t index);
  virtual void LinkNext(const CurveTrack& track, size_t index);

  // The fraction of the segment's duration at a time.
  float ToLocal(float time) const;
  float EvaluateLocal(float u) const;
  float EvaluateAt(float time) const;

  CurveKey* Next() const { return m_next[0]; }

  // Draws the segment through the canvas when it reaches into the visible
  // times, with as many lines as its duration squared over the view's
  // half-width calls for.
  void Draw(wxDC& dc, const CurveEditorCanvas& canvas);

  // One element: the end key, null when none. A fixed array, so that the
  // thousands of segments of a discretised copy cost no allocation each.
  std::array<CurveKey*, 1> m_next;
  CurveKey* m_key;  // not owned; null for a track's lead-in
  int m_steps;      // line steps of the segment's last draw

 private:
  float Bezier(float u) const;
};

class CurveTrack {
 public:
  // Stock pen pairs handed in turn to tracks built without a colour.
  static constexpr int kStockPenPairs = 6;
  // Samples one segment, and one track, may add to the discretised copy: a
  // bound against steps too small for the time to advance.
  static constexpr int kMaxSegmentSamples = 100000;
  static constexpr int kMaxTrackSamples = 250000;

  // A range with rangeMin < rangeMax limits the discretised copy. With a
  // colour the track owns a solid and a short-dashed pen of it; without one
  // it takes the next stock pair.
  CurveTrack(float rangeMin, float rangeMax, const wxColour* colour);
  CurveTrack(const CurveTrack& other);
  CurveTrack& operator=(const CurveTrack&) = delete;
  ~CurveTrack();

  // The value at a time; fromLeft asks for the limit from the left at a
  // key's exact time. 0 for a track without keys.
  float Evaluate(float time, bool fromLeft) const;
  // Sorts the keys by time (equal times keep their order) and hangs the
  // lead-in and lead-out on the first and last key.
  void SortKeys();
  // Links every key's segment to the next key, then Discretize.
  void Update();
  // Rebuilds m_discreteKeys, the polyline of linear keys that samples the
  // track every m_discretizationStep.
  void Discretize();

  float GetDiscretizationStep() const { return m_discretizationStep; }
  // Refuses (false, step kept) a step that is not a positive finite number.
  bool SetDiscretizationStep(float step);

  int GetKeyCount() const { return static_cast<int>(m_keys.size()); }
  // The key at the index, or null when out of range.
  CurveKey* GetKey(int index) const;
  // Replaces stock pens by black ones of the track's own (solid and short
  // dashed, width 2); nothing when the pens are already its own.
  void MakeOwnPens();
  // Recolours both pens; only pens of the track's own.
  void SetPenColour(unsigned char red, unsigned char green, unsigned char blue);

  // Edits. An edit given a time, value or offset that is not a finite number
  // is refused and changes nothing.
  // Takes ownership of the key as it is; a key that ends up between two keys
  // gets handles towards them, and they towards it.
  // The range extensions, the segments, the key boxes (selected ones with
  // their handles), optionally the key values and the discretised copy.
  void Draw(wxDC& dc, const CurveEditorCanvas& canvas, bool showValues, bool showDiscretization);
  // (min, max) of the keys' times or values; (32767, -32767) without keys.
  std::pair<float, float> GetTimeBounds() const;
  std::pair<float, float> GetValueBounds() const;

  void AddKey(CurveKey* key);
  // Deletes the selected keys but the first and the last, which stay and
  // are left unselected; the selection ends empty.
  void DeleteSelectedKeys();
  void DeleteAllKeys();
  // Selects every key inside the rectangle; answers with the last key's test.
  KeyHit SelectInRect(float x0, float y0, float x1, float y1);
  // Picks the first key, or handle, inside the rectangle.
  KeyHit PickInRect(float x0, float y0, float x1, float y1);
  void ClearSelection();
  // A step is shared by both sides of a segment: these also change the
  // neighbour's facing side where a step starts or ends.
  void SetLeftTangentType(CurveKey* key, int type);
  void SetRightTangentType(CurveKey* key, int type);
  void SetSelectedTangentTypes(int type);
  void SetSelectedKeysValue(float value);
  void SetSelectedKeysPosition(float time, float value);
  // Moves the selected keys, rescaling the handles of the segments whose
  // durations change.
  void MoveSelectedKeys(float dt, float dv);
  // Drags the picked handle of the first selected key.
  void MoveSelectedTangent(float dx, float dy);
  void MoveFirstKey(float dt, float dv);
  void MoveLastKey(float dt, float dv);
  void MoveInnerKey(size_t index, float dt, float dv);
  void MoveKeyPastNext(size_t index, float dt, float dv);
  void MoveKeyPastPrevious(size_t index, float dt, float dv);

  bool m_hasRange;
  float m_rangeMin;
  float m_rangeMax;
  wxPen* m_curvePen;
  wxPen* m_extensionPen;
  bool m_ownsPens;
  wxWindow* m_owner;                      // receives the notifications; null: none are sent
  std::vector<CurveKey*> m_selection;     // keys of m_keys in selection order
  std::vector<CurveKey*> m_keys;          // owned, ascending m_time
  std::vector<CurveKey*> m_discreteKeys;  // owned
  Curve* m_leadIn;                        // owned
  Curve* m_leadOut;                       // owned
  int m_hideLeadIn;
  int m_hideLeadOut;
  float m_markerTime;

 private:
  float m_discretizationStep;
  // The sample bound of Discretize has been reported for this track.
  bool m_reportedSampleBound = false;

  // The key's position in m_keys, or -1.
  int IndexOf(const CurveKey* key) const;
  // Sends the notification through the owner window, when there is one.
  void Notify(wxCurveEditorEvent& event, CurveKey* key);
  // Moves the key at index to T0 + dt (not below 0) and by dv, then sorts.
  void MoveKey(CurveKey* key, float dt, float dv);
  void FreeDiscreteKeys();
};
