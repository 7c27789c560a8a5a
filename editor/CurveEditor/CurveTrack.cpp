// Curve tracks: keys and segments, pens, evaluation of steps, lines and
// beziers, and the discretised copy.
#include "CurveEditor/CurveTrack.h"

#include <algorithm>
#include <cmath>

#include <wx/pen.h>
#include <wx/window.h>

#include "CurveEditor/wxCurveEditorEvent.h"
#include "LogManager/LogManager.h"

namespace {

// Key times compare with NaN after every number, so that sorting stays a
// strict weak order whatever a file put into a key.
bool TimeLess(float a, float b) { return std::isnan(b) ? !std::isnan(a) : a < b; }

bool KeyTimeLess(const CurveKey* a, const CurveKey* b) { return TimeLess(a->m_time, b->m_time); }

// Solutions outside [-0.001, 1.001] lie off the segment.
bool InRange(float s) { return s >= -0.001f && s <= 1.001f; }

// Signed cube root with the exponent 1/3 rounded to single precision.
float Cbrt(float x) {
  const float third = 1.0f / 3.0f;
  return x < 0.0f ? -std::pow(-x, third) : std::pow(x, third);
}

// Keeps the smaller of best and candidate when the candidate lies in range.
float SmallerInRange(float best, float candidate) {
  return InRange(candidate) && candidate < best ? candidate : best;
}

float SolveQuadratic(float a, float b, float c) {
  const float h = b * b - 4.0f * a * c;
  if (h > 0.0f) {
    const float root = std::sqrt(h);
    const float s1 = (root - b) * 0.5f / a;
    const float s2 = (-b - root) * 0.5f / a;
    const float best = SmallerInRange(InRange(s1) ? s1 : 2.0f, s2);
    return InRange(best) ? best : 0.0f;
  }
  if (h == 0.0f) return -b * 0.5f / a;
  return 0.0f;
}

// Cardano's method; with three real roots the smallest one in range.
float SolveCubic(float a, float b, float c, float d) {
  const float p = (3.0f * c / a - b * b / (a * a)) / 3.0f;
  const float q = (2.0f * b * b * b / (a * a * a) - 9.0f * b * c / (a * a) + 27.0f * d / a) / 27.0f;
  const float delta = p * p * p / 27.0f + q * q / 4.0f;
  if (p == 0.0f && q == 0.0f && delta == 0.0f) return -Cbrt(d / a);
  const float e = -b / (3.0f * a);
  if (delta <= 0.0f) {
    const float sqrt3 = 1.73205080756888f;
    const float r = std::sqrt(q * q / 4.0f - delta);
    const float m = Cbrt(r);
    const float phi = std::acos(-q / (2.0f * r)) / 3.0f;
    const float cosPhi = std::cos(phi);
    const float sinPhi = std::sin(phi);
    const float x = 2.0f * m * cosPhi + e;
    const float y = e - m * (cosPhi + sqrt3 * sinPhi);
    const float z = e - m * (cosPhi - sqrt3 * sinPhi);
    float best = InRange(x) ? x : 2.0f;
    best = SmallerInRange(best, y);
    best = SmallerInRange(best, z);
    return InRange(best) ? best : 0.0f;
  }
  const float root = std::sqrt(delta);
  return Cbrt(root - q / 2.0f) + Cbrt(-q / 2.0f - root) + e;
}

// The pens of a track: a solid curve pen and a short-dashed extension pen.
wxPen* NewCurvePen(const wxColour& colour) { return new wxPen(colour, 2, wxPENSTYLE_SOLID); }
wxPen* NewExtensionPen(const wxColour& colour) { return new wxPen(colour, 2, wxPENSTYLE_SHORT_DASH); }

// The stock pairs, made on first use and kept for the life of the process;
// only the GUI thread builds tracks.
wxPen* StockPen(int pair, bool extension) {
  static wxPen* pens[CurveTrack::kStockPenPairs][2] = {};
  static const unsigned char colours[CurveTrack::kStockPenPairs][3] = {
      {128, 25, 128}, {128, 200, 25}, {25, 128, 200}, {128, 25, 25}, {25, 128, 25}, {25, 25, 128},
  };
  if (!pens[pair][0]) {
    const wxColour colour(colours[pair][0], colours[pair][1], colours[pair][2], 255);
    pens[pair][0] = NewCurvePen(colour);
    pens[pair][1] = NewExtensionPen(colour);
  }
  return pens[pair][extension ? 1 : 0];
}

int sTracksWithoutColour = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Tangents and keys

void CurveTangent::SetLength(float length) {
  const float current = std::hypot(m_dx, m_dy);
  if (!(current > 0.0f) || !std::isfinite(current) || !std::isfinite(length)) return;
  m_dx = m_dx / current * length;
  m_dy = m_dy / current * length;
}

void CurveTangent::AlignWith(const CurveTangent& other) {
  if (other.m_dx == 0.0f) {
    m_dx = 0.0f;
    m_dy = 1000.0f;
    return;
  }
  m_dy = other.m_dy * m_dx / other.m_dx;
}

CurveKey::CurveKey(float time, float value, int leftType, int rightType)
    : CurveKey(time, value, CurveTangent{-0.5f, 0.0f, leftType}, CurveTangent{0.5f, 0.0f, rightType}) {}

CurveKey::CurveKey(float time, float value, const CurveTangent& left, const CurveTangent& right)
    : m_time(time),
      m_value(value),
      m_selected(KEY_SEL_NONE),
      m_segment(new Curve(this)),
      m_left(left),
      m_right(right) {}

CurveKey::~CurveKey() { delete m_segment; }

void CurveKey::SetRightType(int type) {
  if (m_right.m_type == type) return;
  delete m_segment;
  m_segment = nullptr;
  m_right.m_type = type;
  m_segment = new Curve(this);
}

// ---------------------------------------------------------------------------
// Segments

Curve::Curve(CurveKey* key) : m_next{nullptr}, m_key(key), m_steps(0) {}

void Curve::LinkNext(const std::vector<CurveKey*>& keys, size_t index) {
  m_next[0] = index + 1 < keys.size() ? keys[index + 1] : nullptr;
}

void Curve::LinkNext(const CurveTrack& track, size_t index) { LinkNext(track.m_keys, index); }

float Curve::ToLocal(float time) const {
  if (!m_key || !Next()) return 0.0f;
  return (time - m_key->m_time) / (Next()->m_time - m_key->m_time);
}

float Curve::EvaluateAt(float time) const {
  const CurveKey* next = Next();
  if (!m_key || !next) return 0.0f;
  // A segment between keys of one time has no inside: it holds its start
  // value instead of dividing by its zero duration.
  if (!(next->m_time > m_key->m_time)) return m_key->m_value;
  return EvaluateLocal(ToLocal(time));
}

float Curve::EvaluateLocal(float u) const {
  const CurveKey* k = m_key;
  const CurveKey* n = Next();
  if (!k || !n) return 0.0f;
  const int out = k->m_right.m_type;
  const int in = n->m_left.m_type;
  if (in == TANGENT_STEP || out == TANGENT_STEP) return k->m_value;
  const float lerp = k->m_value + (n->m_value - k->m_value) * u;
  if (out == TANGENT_LINEAR && in == TANGENT_LINEAR) return lerp;
  if (out == TANGENT_BEZIER && in == TANGENT_BEZIER) return Bezier(u);
  if (out == TANGENT_BEZIER && in == TANGENT_LINEAR) return (1.0f - u) * Bezier(u) + u * lerp;
  if (out == TANGENT_LINEAR && in == TANGENT_BEZIER) return (1.0f - u) * lerp + u * Bezier(u);
  return 0.0f;
}

float Curve::Bezier(float u) const {
  const CurveKey* k = m_key;
  const CurveKey* n = Next();
  const float x0 = k->m_time, y0 = k->m_value;
  const float x1 = x0 + k->m_right.m_dx, y1 = y0 + k->m_right.m_dy;
  const float x3 = n->m_time, y3 = n->m_value;
  const float x2 = x3 + n->m_left.m_dx, y2 = y3 + n->m_left.m_dy;
  // The handles bend time as well as value: the time of the point at u is
  // solved for the curve parameter s first.
  const float x = x0 + (x3 - x0) * u;
  const float a = x3 + 3.0f * x1 - x0 - 3.0f * x2;
  const float b = 3.0f * x2 + 3.0f * x0 - 6.0f * x1;
  const float c = 3.0f * x1 - 3.0f * x0;
  const float d = x0 - x;
  float s;
  if (a != 0.0f)
    s = SolveCubic(a, b, c, d);
  else if (b == 0.0f)
    s = -d / c;
  else
    s = SolveQuadratic(b, c, d);
  const float r = 1.0f - s;
  return r * r * r * y0 + 3.0f * s * r * r * y1 + 3.0f * s * s * r * y2 + s * s * s * y3;
}

// ---------------------------------------------------------------------------
// Tracks

CurveTrack::CurveTrack(float rangeMin, float rangeMax, const wxColour* colour)
    : m_hasRange(rangeMin < rangeMax),
      m_rangeMin(rangeMin),
      m_rangeMax(rangeMax),
      m_curvePen(nullptr),
      m_extensionPen(nullptr),
      m_ownsPens(colour != nullptr),
      m_owner(nullptr),
      m_leadIn(new Curve(nullptr)),
      m_leadOut(new Curve(nullptr)),
      m_hideLeadIn(0),
      m_hideLeadOut(0),
      m_markerTime(0.0f),
      m_discretizationStep(0.1f) {
  if (colour) {
    const wxColour opaque(colour->Red(), colour->Green(), colour->Blue(), 255);
    m_curvePen = NewCurvePen(opaque);
    m_extensionPen = NewExtensionPen(opaque);
  } else {
    const int pair = sTracksWithoutColour++ % kStockPenPairs;
    m_curvePen = StockPen(pair, false);
    m_extensionPen = StockPen(pair, true);
  }
}

CurveTrack::CurveTrack(const CurveTrack& other)
    : m_hasRange(other.m_hasRange),
      m_rangeMin(other.m_rangeMin),
      m_rangeMax(other.m_rangeMax),
      m_curvePen(NewCurvePen(other.m_curvePen->GetColour())),
      m_extensionPen(NewExtensionPen(other.m_extensionPen->GetColour())),
      m_ownsPens(true),
      m_owner(other.m_owner),
      m_leadIn(new Curve(nullptr)),
      m_leadOut(new Curve(nullptr)),
      m_hideLeadIn(other.m_hideLeadIn),
      m_hideLeadOut(other.m_hideLeadOut),
      m_markerTime(0.0f),
      m_discretizationStep(other.m_discretizationStep) {
  // The other track's keys are in time order, so adding them one by one
  // would append each last with its own handles: the same as appending them
  // all and updating once.
  m_keys.reserve(other.m_keys.size());
  for (const CurveKey* key : other.m_keys)
    m_keys.push_back(new CurveKey(key->m_time, key->m_value, key->m_left, key->m_right));
  SortKeys();
  Update();
}

CurveTrack::~CurveTrack() {
  delete m_leadIn;
  delete m_leadOut;
  for (CurveKey* key : m_keys) delete key;
  FreeDiscreteKeys();
  if (m_ownsPens) {
    delete m_curvePen;
    delete m_extensionPen;
  }
}

CurveKey* CurveTrack::GetKey(int index) const {
  if (index < 0 || index >= GetKeyCount()) return nullptr;
  return m_keys[static_cast<size_t>(index)];
}

void CurveTrack::MakeOwnPens() {
  if (m_ownsPens) return;
  m_curvePen = NewCurvePen(*wxBLACK);
  m_extensionPen = NewExtensionPen(*wxBLACK);
  m_ownsPens = true;
}

void CurveTrack::SetPenColour(unsigned char red, unsigned char green, unsigned char blue) {
  // Stock pens are shared by other tracks: never recolour them.
  if (!m_ownsPens) return;
  const wxColour colour(red, green, blue, 255);
  m_curvePen->SetColour(colour);
  m_extensionPen->SetColour(colour);
}

bool CurveTrack::SetDiscretizationStep(float step) {
  // A step that is not positive never advances the sampling time.
  if (!(step > 0.0f) || !std::isfinite(step)) return false;
  m_discretizationStep = step;
  return true;
}

int CurveTrack::IndexOf(const CurveKey* key) const {
  const auto at = std::find(m_keys.begin(), m_keys.end(), key);
  return at == m_keys.end() ? -1 : static_cast<int>(at - m_keys.begin());
}

void CurveTrack::Notify(wxCurveEditorEvent& event, CurveKey* key) {
  if (!m_owner) return;
  event.m_track = this;
  event.m_key = key;
  m_owner->GetEventHandler()->ProcessEvent(event);
}

float CurveTrack::Evaluate(float time, bool fromLeft) const {
  const size_t count = m_keys.size();
  if (count == 0) return 0.0f;
  const CurveKey* first = m_keys.front();
  const CurveKey* last = m_keys.back();
  if (time < first->m_time) return first->m_value;
  if (time > last->m_time) return last->m_value;
  if (time == last->m_time) {
    if (!fromLeft || count == 1) return last->m_value;
    return m_keys[count - 2]->m_segment->EvaluateAt(time);
  }
  // The first key later than the time ends the segment that holds it.
  const auto later = std::upper_bound(m_keys.begin() + 1, m_keys.end(), time,
                                      [](float t, const CurveKey* key) { return t < key->m_time; });
  if (later == m_keys.end()) return last->m_value;  // no order to search (a NaN time)
  const size_t i = static_cast<size_t>(later - m_keys.begin());
  const CurveKey* previous = m_keys[i - 1];
  if (time != previous->m_time || !fromLeft) return previous->m_segment->EvaluateAt(time);
  if (i == 1) return first->m_value;
  return m_keys[i - 2]->m_segment->EvaluateAt(time);
}

void CurveTrack::SortKeys() {
  // A stable sort is one of the orders an unstable one may give; keeping
  // equal times in their order lets a track refilled from stored keys keep
  // every stored handle.
  std::stable_sort(m_keys.begin(), m_keys.end(), KeyTimeLess);
  m_leadIn->m_next[0] = m_keys.empty() ? nullptr : m_keys.front();
  m_leadOut->m_key = m_keys.empty() ? nullptr : m_keys.back();
}

void CurveTrack::Update() {
  for (size_t i = 0; i < m_keys.size(); ++i) m_keys[i]->m_segment->LinkNext(*this, i);
  Discretize();
}

void CurveTrack::FreeDiscreteKeys() {
  for (CurveKey* key : m_discreteKeys) delete key;
  m_discreteKeys.clear();
}

void CurveTrack::Discretize() {
  FreeDiscreteKeys();
  if (m_keys.size() < 2) return;
  const auto linearFor = [](int type) { return type == TANGENT_BEZIER ? TANGENT_LINEAR : type; };
  int trackSamples = 0;
  bool bounded = false;
  for (size_t i = 0; i < m_keys.size(); ++i) {
    const CurveKey* key = m_keys[i];
    m_discreteKeys.push_back(new CurveKey(key->m_time, key->m_value, linearFor(key->m_left.m_type),
                                          linearFor(key->m_right.m_type)));
    if (i + 1 == m_keys.size()) break;
    const CurveKey* next = m_keys[i + 1];
    if (key->m_right.m_type == TANGENT_STEP)
      m_discreteKeys.push_back(new CurveKey(next->m_time, key->m_value, TANGENT_STEP, TANGENT_LINEAR));
    if (key->m_right.m_type != TANGENT_BEZIER && next->m_left.m_type != TANGENT_BEZIER) continue;
    // A step too small for the time to advance, or a huge segment, would
    // sample without end: both stop at a bound.
    int segmentSamples = 0;
    for (float t = key->m_time; m_discretizationStep < next->m_time - t; t += m_discretizationStep) {
      if (segmentSamples == kMaxSegmentSamples || trackSamples == kMaxTrackSamples) {
        bounded = true;
        break;
      }
      m_discreteKeys.push_back(new CurveKey(t, Evaluate(t, false), TANGENT_LINEAR, TANGENT_LINEAR));
      ++segmentSamples;
      ++trackSamples;
    }
  }
  if (bounded && !m_reportedSampleBound) {
    m_reportedSampleBound = true;
    EditorLogWarning(wxString::Format(
        "Curve: the interval %g gives too many samples; the discretised curve stops after %d samples a "
        "segment and %d a curve.",
        static_cast<double>(m_discretizationStep), kMaxSegmentSamples, kMaxTrackSamples));
  }
  if (m_hasRange) {
    const auto outside = [this](CurveKey* key) {
      if (key->m_time >= m_rangeMin && key->m_time <= m_rangeMax) return false;
      delete key;
      return true;
    };
    m_discreteKeys.erase(std::remove_if(m_discreteKeys.begin(), m_discreteKeys.end(), outside),
                         m_discreteKeys.end());
    for (const float end : {m_rangeMin, m_rangeMax})
      m_discreteKeys.push_back(new CurveKey(end, Evaluate(end, false), TANGENT_LINEAR, TANGENT_LINEAR));
    std::stable_sort(m_discreteKeys.begin(), m_discreteKeys.end(), KeyTimeLess);
  }
  for (size_t i = 0; i < m_discreteKeys.size(); ++i)
    m_discreteKeys[i]->m_segment->LinkNext(m_discreteKeys, i);
}
