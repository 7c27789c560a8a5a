// The curve track: ordered keys and the pens of the curve editor.
#include "CurveEditor/Track.h"

#include <algorithm>

namespace CurveEditor {

namespace {

// Solid and short-dashed pens of the six default colours, shared by every
// track that has no colour of its own. Only the GUI thread makes tracks.
SPen sDefaultPens[Track::kDefaultPenPairs][2] = {
    {{220, 40, 40, 2, false}, {220, 40, 40, 2, true}},   {{40, 160, 40, 2, false}, {40, 160, 40, 2, true}},
    {{40, 80, 220, 2, false}, {40, 80, 220, 2, true}},   {{200, 160, 0, 2, false}, {200, 160, 0, 2, true}},
    {{160, 40, 180, 2, false}, {160, 40, 180, 2, true}}, {{0, 160, 170, 2, false}, {0, 160, 170, 2, true}},
};
int sNextDefaultPens = 0;

}  // namespace

Key::Key(float time, float value, const STangent& left, const STangent& right)
    : m_time(time), m_value(value), m_left(left), m_right(right), m_segmentDirty(true) {}

void Key::SetRightTangentType(int type) {
  if (m_right.type != type) {
    m_right.type = type;
    m_segmentDirty = true;
  }
}

Track::Track(float minValue, float maxValue, void* pOwner)
    : m_minValue(minValue), m_maxValue(maxValue), m_pOwner(pOwner), m_ownsPens(false) {
  const int pair = sNextDefaultPens;
  sNextDefaultPens = (sNextDefaultPens + 1) % kDefaultPenPairs;
  m_pPen = &sDefaultPens[pair][0];
  m_pDashedPen = &sDefaultPens[pair][1];
}

Track::Track(const Track& other)
    : m_minValue(other.m_minValue),
      m_maxValue(other.m_maxValue),
      m_pOwner(other.m_pOwner),
      m_pPen(new SPen(*other.m_pPen)),
      m_pDashedPen(new SPen(*other.m_pDashedPen)),
      m_ownsPens(true) {
  m_keys.reserve(other.m_keys.size());
  for (const Key* pKey : other.m_keys) m_keys.push_back(new Key(*pKey));
}

Track::~Track() {
  ClearKeys();
  if (m_ownsPens) {
    delete m_pPen;
    delete m_pDashedPen;
  }
}

void Track::AddKey(Key* pKey) {
  const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), pKey->GetTime(),
                                   [](float time, const Key* pOther) { return time < pOther->GetTime(); });
  m_keys.insert(at, pKey);
}

void Track::ClearKeys() {
  for (Key* pKey : m_keys) delete pKey;
  m_keys.clear();
}

void Track::Update() {
  std::stable_sort(m_keys.begin(), m_keys.end(),
                   [](const Key* a, const Key* b) { return a->GetTime() < b->GetTime(); });
  // The segment shapes are drawn by the curve editor window from the keys and
  // their tangents; here they only stop being stale.
  for (Key* pKey : m_keys) pKey->MarkSegmentDirty(false);
}

Key* Track::GetKey(int index) const {
  if (index < 0 || index >= GetKeyCount()) return nullptr;
  return m_keys[static_cast<size_t>(index)];
}

void Track::MakeOwnPens() {
  if (m_ownsPens) return;
  m_pPen = new SPen{0, 0, 0, 2, false};
  m_pDashedPen = new SPen{0, 0, 0, 2, true};
  m_ownsPens = true;
}

void Track::SetPenColour(unsigned char red, unsigned char green, unsigned char blue) {
  // Borrowed pens are shared by other tracks: never recolour them.
  if (!m_ownsPens) return;
  for (SPen* pPen : {m_pPen, m_pDashedPen}) {
    pPen->red = red;
    pPen->green = green;
    pPen->blue = blue;
  }
}

int Track::GetNextDefaultPenPair() { return sNextDefaultPens; }

}  // namespace CurveEditor
