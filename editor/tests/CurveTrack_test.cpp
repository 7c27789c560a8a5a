// The curve model: values of step, linear and bezier segments, the
// discretised copy, copies and pens, and the edits: adding keys, tangent
// types, selection, deletion, moves with handle rescaling, handle drags, and
// tracks built from bad data.
#include "CurveEditor/CurveTrack.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/pen.h>

#include "LogManager/LogManager.h"

namespace {

struct SKeyPoint {
  float time;
  float value;
};

// A track without range or colour whose keys arrive in time order, each
// with the default handles of the given types.
std::unique_ptr<CurveTrack> MakeTrack(const std::vector<SKeyPoint>& keys, int type = TANGENT_BEZIER) {
  auto track = std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr);
  // Time order matters: a key put between two others gets new handles and reshapes its
  // neighbours', while one added after the last keeps its own.
  for (const SKeyPoint& key : keys) track->AddKey(new CurveKey(key.time, key.value, type, type));
  return track;
}

std::vector<float> TimesOf(const std::vector<CurveKey*>& keys) {
  std::vector<float> times;
  for (const CurveKey* key : keys) times.push_back(key->m_time);
  return times;
}

float Length(const CurveTangent& tangent) { return std::hypot(tangent.m_dx, tangent.m_dy); }

// Every handle of the track made horizontal and of length 1, so that a
// rescaled handle's length is its factor.
void UnitHandles(CurveTrack& track) {
  // The fields are written directly and no Update follows, so the discretised copy keeps the old
  // shape until a later edit or Update rebuilds it.
  for (CurveKey* key : track.m_keys) {
    key->m_left.m_dx = -1.0f;
    key->m_left.m_dy = 0.0f;
    key->m_right.m_dx = 1.0f;
    key->m_right.m_dy = 0.0f;
  }
}

CurveKey* KeyAt(CurveTrack& track, float time) {
  for (CurveKey* key : track.m_keys)
    if (key->m_time == time) return key;
  ADD_FAILURE() << "no key at " << time;
  return track.m_keys.front();
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------
// Values

struct SValueCase {
  // Becomes part of the test's name, so it must be unique within the suite and made of letters and
  // digits.
  const char* name;
  int firstRight;  // the first key's right type
  int secondLeft;  // the second key's left type
  float time;
  // Asks for the value as time approaches from the left. It makes a difference where a step ends:
  // at time 1 the step cases give 0 from the left and 1 otherwise.
  bool fromLeft;
  float expected;
};

class CurveValue : public ::testing::TestWithParam<SValueCase> {};

// Keys (0, 0) and (1, 1) with the default handles (-0.5, 0) and (0.5, 0).
TEST_P(CurveValue, OfTwoKeys) {
  const SValueCase& c = GetParam();
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
  // The order counts. The track's setter carries a step over to the facing side of the second key,
  // so the second key's type is set afterwards, through the key's own setter, which touches that
  // side alone. Update then refreshes the track, which the direct call went around.
  track->SetRightTangentType(track->m_keys[0], c.firstRight);
  track->m_keys[1]->SetLeftType(c.secondLeft);
  track->Update();
  EXPECT_NEAR(track->Evaluate(c.time, c.fromLeft), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurveValue,
    ::testing::Values(SValueCase{"LinearMiddle", TANGENT_LINEAR, TANGENT_LINEAR, 0.5f, false, 0.5f},
                      SValueCase{"BezierMiddle", TANGENT_BEZIER, TANGENT_BEZIER, 0.5f, false, 0.5f},
                      SValueCase{"BezierQuarter", TANGENT_BEZIER, TANGENT_BEZIER, 0.25f, false, 0.1059f},
                      SValueCase{"BezierThreeQuarters", TANGENT_BEZIER, TANGENT_BEZIER, 0.75f, false,
                                 0.8941f},
                      SValueCase{"StepAtStart", TANGENT_STEP, TANGENT_STEP, 0.0f, false, 0.0f},
                      SValueCase{"StepInside", TANGENT_STEP, TANGENT_STEP, 0.5f, false, 0.0f},
                      SValueCase{"StepJustBeforeEnd", TANGENT_STEP, TANGENT_STEP, 0.999f, false, 0.0f},
                      SValueCase{"StepEndFromLeft", TANGENT_STEP, TANGENT_STEP, 1.0f, true, 0.0f},
                      SValueCase{"StepEnd", TANGENT_STEP, TANGENT_STEP, 1.0f, false, 1.0f},
                      SValueCase{"BezierIntoLinear", TANGENT_BEZIER, TANGENT_LINEAR, 0.25f, false, 0.1419f},
                      SValueCase{"LinearIntoBezier", TANGENT_LINEAR, TANGENT_BEZIER, 0.25f, false, 0.2140f},
                      SValueCase{"BeforeFirstKey", TANGENT_BEZIER, TANGENT_BEZIER, -3.0f, false, 0.0f},
                      SValueCase{"AfterLastKey", TANGENT_STEP, TANGENT_STEP, 7.0f, false, 1.0f},
                      SValueCase{"FirstKeyFromLeft", TANGENT_LINEAR, TANGENT_LINEAR, 0.0f, true, 0.0f}),
    [](const ::testing::TestParamInfo<SValueCase>& info) { return std::string(info.param.name); });

TEST(CurveTrack, WithoutKeysAnswersZeroAndSkipsWhatNeedsAKey) {
  // The values 5 and 6 differ from zero, so a value left over from a deleted key would show in the
  // answers below.
  auto track = MakeTrack({{0.0f, 5.0f}, {1.0f, 6.0f}});
  track->DeleteAllKeys();
  EXPECT_EQ(track->Evaluate(0.5f, false), 0.0f);
  EXPECT_EQ(track->Evaluate(0.5f, true), 0.0f);
  track->SortKeys();
  track->Update();
  // Both extension segments must let go of the deleted keys, or they would point at keys that are
  // gone.
  EXPECT_EQ(track->m_leadIn->Next(), nullptr);
  EXPECT_EQ(track->m_leadOut->m_key, nullptr);
  EXPECT_TRUE(track->m_discreteKeys.empty());
  const CurveTrack copy(*track);
  EXPECT_TRUE(copy.m_keys.empty());
  EXPECT_EQ(copy.Evaluate(2.0f, false), 0.0f);
}

// A segment belongs to the key it starts at and ends at Next(). The lead-in has no start key and
// the lead-out no end. The last key has a segment of its own too, which ends nowhere.
TEST(CurveTrack, LeadInAndLeadOutHangOnTheEndKeysAndSegmentsOnTheirNextKey) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
  EXPECT_EQ(track->m_leadIn->m_key, nullptr);
  EXPECT_EQ(track->m_leadIn->Next(), track->m_keys[0]);
  EXPECT_EQ(track->m_leadOut->m_key, track->m_keys[2]);
  EXPECT_EQ(track->m_leadOut->Next(), nullptr);
  EXPECT_EQ(track->m_keys[0]->m_segment->Next(), track->m_keys[1]);
  EXPECT_EQ(track->m_keys[1]->m_segment->Next(), track->m_keys[2]);
  EXPECT_EQ(track->m_keys[2]->m_segment->Next(), nullptr);
  EXPECT_EQ(track->m_keys[1]->m_segment->m_key, track->m_keys[1]);
}

// ---------------------------------------------------------------------------
// The discretised copy

TEST(CurveTrack, TwoBezierKeysDiscretiseToElevenKeysWithTimeZeroTwice) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
  ASSERT_EQ(track->GetDiscretizationStep(), 0.1f);
  const std::vector<CurveKey*>& keys = track->m_discreteKeys;
  ASSERT_EQ(keys.size(), 11u);
  // Eleven is the two keys plus nine samples. The samples start at the first key's own time, hence
  // 0 twice, and go up in steps of 0.1 to 0.8; the next entry is the key at 1.
  const std::vector<float> expected = {0.0f, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f};
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_NEAR(keys[i]->m_time, expected[i], 1e-5f) << i;
    EXPECT_NEAR(keys[i]->m_value, track->Evaluate(keys[i]->m_time, false), 1e-6f) << i;
    EXPECT_EQ(keys[i]->m_left.m_type, TANGENT_LINEAR) << i;
    EXPECT_EQ(keys[i]->m_right.m_type, TANGENT_LINEAR) << i;
    // The discrete keys form a chain of their own: their segments lead to other discrete keys, not
    // to the track's keys.
    EXPECT_EQ(keys[i]->m_segment->Next(), i + 1 < keys.size() ? keys[i + 1] : nullptr) << i;
  }
}

TEST(CurveTrack, DiscretisedStepHoldsItsValueUntilTheNextKey) {
  auto track = MakeTrack({{0.0f, 2.0f}, {1.0f, 5.0f}}, TANGENT_STEP);
  const std::vector<CurveKey*>& keys = track->m_discreteKeys;
  ASSERT_EQ(keys.size(), 3u);
  // A step needs no samples between its ends, but one extra key: (0, 2), (1, 2), (1, 5). The
  // middle one holds the old value up to time 1, and the two keys at that time make the vertical
  // jump.
  EXPECT_EQ(TimesOf(keys), (std::vector<float>{0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(keys[1]->m_value, 2.0f);
  EXPECT_EQ(keys[1]->m_left.m_type, TANGENT_STEP);
  EXPECT_EQ(keys[1]->m_right.m_type, TANGENT_LINEAR);
  EXPECT_EQ(keys[2]->m_value, 5.0f);
}

TEST(CurveTrack, RangeDropsDiscreteKeysOutsideAndAddsBothEnds) {
  // The two end keys lie on no sample, so their times can be compared exactly, and their values
  // are those of the curve at 0.25 and 0.75. The list is 0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75; the
  // track's own keys at 0 and 1 fall outside.
  CurveTrack track(0.25f, 0.75f, nullptr);
  ASSERT_TRUE(track.m_hasRange);
  track.AddKey(new CurveKey(0.0f, 0.0f, TANGENT_BEZIER, TANGENT_BEZIER));
  track.AddKey(new CurveKey(1.0f, 1.0f, TANGENT_BEZIER, TANGENT_BEZIER));
  const std::vector<CurveKey*>& keys = track.m_discreteKeys;
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys.front()->m_time, 0.25f);
  EXPECT_NEAR(keys.front()->m_value, 0.1059f, 1e-4f);
  EXPECT_EQ(keys.back()->m_time, 0.75f);
  EXPECT_NEAR(keys.back()->m_value, 0.8941f, 1e-4f);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_GE(keys[i]->m_time, 0.25f);
    EXPECT_LE(keys[i]->m_time, 0.75f);
    if (i > 0) {
      EXPECT_LE(keys[i - 1]->m_time, keys[i]->m_time);
    }
  }
  // The samples at 0.3 ... 0.7 lie inside: five of them between the ends.
  EXPECT_EQ(keys.size(), 7u);
}

TEST(CurveTrack, StepsThatAreNotPositiveAreRefusedAndTinyOnesAreBounded) {
  // Exists before the track, so that the warning raised during Update is among its entries.
  CLogManager log;
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
  // NaN fails every comparison and infinity passes a plain test for being positive, so neither is
  // caught by checking for values at or below zero. A refused step leaves the old one in force.
  for (const float bad : {0.0f, -0.5f, kNaN, kInf}) {
    EXPECT_FALSE(track->SetDiscretizationStep(bad)) << bad;
    EXPECT_EQ(track->GetDiscretizationStep(), 0.1f) << bad;
  }
  track->Update();
  EXPECT_EQ(track->m_discreteKeys.size(), 11u);

  // A step far below what a float time can add to itself.
  ASSERT_TRUE(track->SetDiscretizationStep(1e-30f));
  track->Update();
  // Adding 1e-30 to a time soon changes nothing, so a loop that waits to reach the next key would
  // not end; the sample bound ends it. The two track keys come on top of the bound.
  EXPECT_EQ(track->m_discreteKeys.size(), 2u + CurveTrack::kMaxSegmentSamples);
  track->Update();
  int warnings = 0;
  for (const SLogEntry* entry : log.GetEntries())
    warnings += entry->m_kind == SLogEntry::KIND_WARNING ? 1 : 0;
  // Both updates ran into the bound, yet one warning is expected: repeated updates of a track must
  // not flood the log.
  EXPECT_EQ(warnings, 1);
  for (const CurveKey* key : track->m_discreteKeys) ASSERT_TRUE(std::isfinite(key->m_value));
}

TEST(CurveTrack, HugeSpansStopAtTheTrackBound) {
  // Each segment would take 10^8 samples; three of them pass the track bound.
  std::vector<SKeyPoint> keys;
  for (int i = 0; i < 4; ++i) keys.push_back({i * 1e7f, static_cast<float>(i % 2)});
  auto track = MakeTrack(keys);
  // The bound counts samples over all three segments together; the four keys are extra.
  EXPECT_LE(track->m_discreteKeys.size(), keys.size() + CurveTrack::kMaxTrackSamples);
}

// ---------------------------------------------------------------------------
// Copies and pens

TEST(CurveTrack, CopyHasNewPensOfTheSameColoursAndNoSelection) {
  const wxColour colour(10, 20, 30);
  CurveTrack source(0.0f, 2.0f, &colour);
  source.AddKey(new CurveKey(0.0f, 1.0f, TANGENT_LINEAR, TANGENT_BEZIER));
  source.AddKey(new CurveKey(2.0f, 3.0f, TANGENT_STEP, TANGENT_LINEAR));
  // Written past the track's methods, so the Update below is needed before the discretised copy
  // can be compared with that of the copied track.
  source.m_keys[1]->m_left = {-0.25f, 0.5f, TANGENT_BEZIER};
  ASSERT_EQ(source.SetDiscretizationStep(0.5f), true);
  source.m_hideLeadIn = 1;
  source.Update();
  // The rectangle holds the key at (0, 1) but neither the key at (2, 3) nor its handles, so
  // exactly one key is selected and the copy has a selection to drop.
  source.SelectInRect(-1.0f, -1.0f, 1.0f, 2.0f);
  ASSERT_EQ(source.m_selection.size(), 1u);

  const CurveTrack copy(source);
  EXPECT_TRUE(copy.m_ownsPens);
  // Both tracks own their pens, so they must not share one: a common pen would have two owners.
  EXPECT_NE(copy.m_curvePen, source.m_curvePen);
  EXPECT_NE(copy.m_extensionPen, source.m_extensionPen);
  EXPECT_EQ(copy.m_curvePen->GetColour(), wxColour(10, 20, 30, 255));
  EXPECT_EQ(copy.m_extensionPen->GetColour(), wxColour(10, 20, 30, 255));
  EXPECT_EQ(copy.m_curvePen->GetStyle(), wxPENSTYLE_SOLID);
  EXPECT_EQ(copy.m_extensionPen->GetStyle(), wxPENSTYLE_SHORT_DASH);
  EXPECT_EQ(copy.m_curvePen->GetWidth(), 2);
  EXPECT_TRUE(copy.m_selection.empty());
  // The list and the flags are separate state. An empty list with flags still set would make hit
  // tests answer that a key is already selected.
  for (const CurveKey* key : copy.m_keys) EXPECT_EQ(key->m_selected, KEY_SEL_NONE);
  EXPECT_TRUE(copy.m_hasRange);
  EXPECT_EQ(copy.m_rangeMax, 2.0f);
  EXPECT_EQ(copy.m_hideLeadIn, 1);
  EXPECT_EQ(copy.GetDiscretizationStep(), 0.5f);
  ASSERT_EQ(copy.m_keys.size(), 2u);
  EXPECT_NE(copy.m_keys[1], source.m_keys[1]);
  EXPECT_EQ(copy.m_keys[1]->m_left.m_dx, -0.25f);
  EXPECT_EQ(copy.m_keys[1]->m_left.m_dy, 0.5f);
  EXPECT_EQ(copy.m_keys[1]->m_left.m_type, TANGENT_BEZIER);
  // The copy's segments must lead to the copy's keys; a link into the source would dangle once the
  // source is gone.
  EXPECT_EQ(copy.m_keys[0]->m_segment->Next(), copy.m_keys[1]);
  EXPECT_EQ(copy.m_discreteKeys.size(), source.m_discreteKeys.size());
  for (const float t : {0.0f, 0.3f, 1.0f, 1.9f})
    EXPECT_EQ(copy.Evaluate(t, false), source.Evaluate(t, false));
}

TEST(CurveTrack, TracksWithoutColourTakeTheStockPairsInTurn) {
  const unsigned char colours[CurveTrack::kStockPenPairs][3] = {
      {128, 25, 128}, {128, 200, 25}, {25, 128, 200}, {128, 25, 25}, {25, 128, 25}, {25, 25, 128},
  };
  std::vector<std::unique_ptr<CurveTrack>> tracks;
  for (int i = 0; i < CurveTrack::kStockPenPairs + 1; ++i)
    tracks.push_back(std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr));
  // The counter is shared by the whole process: find the first track's pair.
  int first = -1;
  // The six colours differ, so a colour names its pair. With first = 4, the seven tracks take
  // pairs 4, 5, 0, 1, 2, 3, 4.
  for (int pair = 0; pair < CurveTrack::kStockPenPairs; ++pair)
    if (tracks[0]->m_curvePen->GetColour() == wxColour(colours[pair][0], colours[pair][1], colours[pair][2]))
      first = pair;
  ASSERT_NE(first, -1);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const unsigned char* rgb = colours[(first + i) % CurveTrack::kStockPenPairs];
    const CurveTrack& track = *tracks[i];
    EXPECT_FALSE(track.m_ownsPens);
    EXPECT_EQ(track.m_curvePen->GetColour(), wxColour(rgb[0], rgb[1], rgb[2], 255)) << i;
    EXPECT_EQ(track.m_extensionPen->GetColour(), wxColour(rgb[0], rgb[1], rgb[2], 255)) << i;
    EXPECT_EQ(track.m_curvePen->GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(track.m_extensionPen->GetStyle(), wxPENSTYLE_SHORT_DASH);
    EXPECT_EQ(track.m_curvePen->GetWidth(), 2);
    EXPECT_EQ(track.m_extensionPen->GetWidth(), 2);
  }
  // Pairs are shared by pointer, not merely equal in colour. That is why such tracks must not
  // count as owners of their pens.
  EXPECT_EQ(tracks[6]->m_curvePen, tracks[0]->m_curvePen);

  // A colour gives pens of the track's own, and copies do not count.
  const wxColour red(255, 0, 0);
  const CurveTrack coloured(0.0f, 0.0f, &red);
  const CurveTrack copy(*tracks[0]);
  const CurveTrack next(0.0f, 0.0f, nullptr);
  EXPECT_TRUE(coloured.m_ownsPens);
  EXPECT_EQ(coloured.m_curvePen->GetColour(), red);
  // Seven tracks without a colour came before this one; the coloured track and the copy took no
  // turn. With first = 4 the pair is (4 + 7) % 6 = 5.
  const unsigned char* rgb = colours[(first + 7) % CurveTrack::kStockPenPairs];
  EXPECT_EQ(next.m_curvePen->GetColour(), wxColour(rgb[0], rgb[1], rgb[2]));
}

// ---------------------------------------------------------------------------
// Adding keys

TEST(CurveEditing, AddedKeyBetweenTwoKeysTakesHandlesTowardsThem) {
  auto track = MakeTrack({{0.0f, 0.0f}, {2.0f, 2.0f}});
  auto* key = new CurveKey(1.0f, 0.0f, TANGENT_BEZIER, TANGENT_LINEAR);
  track->AddKey(key);
  ASSERT_EQ(track->m_keys[1], key);
  // Each handle reaches half way to the neighbour it faces. From (1, 0) to (2, 2) the way is (1,
  // 2), so the right handle is (0.5, 1), and the last key's left handle is its opposite. The
  // handles facing the new key are replaced as well.
  EXPECT_FLOAT_EQ(key->m_left.m_dx, -0.5f);
  EXPECT_FLOAT_EQ(key->m_left.m_dy, 0.0f);
  EXPECT_FLOAT_EQ(key->m_right.m_dx, 0.5f);
  EXPECT_FLOAT_EQ(key->m_right.m_dy, 1.0f);
  EXPECT_FLOAT_EQ(track->m_keys[0]->m_right.m_dx, 0.5f);
  EXPECT_FLOAT_EQ(track->m_keys[0]->m_right.m_dy, 0.0f);
  EXPECT_FLOAT_EQ(track->m_keys[2]->m_left.m_dx, -0.5f);
  EXPECT_FLOAT_EQ(track->m_keys[2]->m_left.m_dy, -1.0f);
  // Types stay as they came.
  EXPECT_EQ(key->m_left.m_type, TANGENT_BEZIER);
  EXPECT_EQ(key->m_right.m_type, TANGENT_LINEAR);
  EXPECT_EQ(track->m_keys[0]->m_segment->Next(), key);
  EXPECT_EQ(key->m_segment->Next(), track->m_keys[2]);
}

TEST(CurveEditing, KeysAddedBeforeTheFirstOrAfterTheLastKeepTheirHandles) {
  for (const float time : {-1.0f, 5.0f}) {
    SCOPED_TRACE(time);
    auto track = MakeTrack({{0.0f, 0.0f}, {2.0f, 2.0f}});
    // Handles unlike the defaults, so that any recalculation would show. A key outside the old
    // ends has a neighbour on one side only, and that neighbour keeps its handles too.
    auto* key = new CurveKey(time, 3.0f, CurveTangent{-0.1f, 0.2f, TANGENT_LINEAR},
                             CurveTangent{0.3f, 0.4f, TANGENT_STEP});
    track->AddKey(key);
    EXPECT_EQ(key->m_left.m_dx, -0.1f);
    EXPECT_EQ(key->m_left.m_dy, 0.2f);
    EXPECT_EQ(key->m_right.m_dx, 0.3f);
    EXPECT_EQ(key->m_right.m_dy, 0.4f);
    for (const CurveKey* other : track->m_keys) {
      if (other == key) continue;
      EXPECT_EQ(other->m_left.m_dx, -0.5f);
      EXPECT_EQ(other->m_right.m_dx, 0.5f);
      EXPECT_EQ(other->m_left.m_dy, 0.0f);
      EXPECT_EQ(other->m_right.m_dy, 0.0f);
    }
    // For the key at -1 the first key has changed, so the lead-in must be hung on the new one.
    EXPECT_EQ(track->m_leadIn->Next(), track->m_keys.front());
  }
}

TEST(CurveEditing, KeyAddedOnTopOfANeighbourGetsAZeroHandleNotNaN) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
  // Same time and value as the key already there, so the way between them is (0, 0) and has no
  // direction to normalise.
  auto* key = new CurveKey(1.0f, 1.0f, TANGENT_BEZIER, TANGENT_BEZIER);
  track->AddKey(key);
  for (const CurveKey* k : track->m_keys)
    for (const float f : {k->m_left.m_dx, k->m_left.m_dy, k->m_right.m_dx, k->m_right.m_dy})
      EXPECT_TRUE(std::isfinite(f));
  // Steps of 0.125 are exact in binary, so the loop lands precisely on the key times 0, 1 and 2,
  // where the segment between the two equal keys has no length to divide by.
  for (float t = -0.5f; t < 2.5f; t += 0.125f) {
    EXPECT_TRUE(std::isfinite(track->Evaluate(t, false))) << t;
    EXPECT_TRUE(std::isfinite(track->Evaluate(t, true))) << t;
  }
}

// ---------------------------------------------------------------------------
// Tangent types

struct STypeCase {
  const char* name;
  bool left;         // the setter: left side of the middle key, else right side
  int neighbourWas;  // the facing side of the neighbour before
  int type;          // the type set
  int neighbourIs;   // the facing side of the neighbour after
};

class CurveTangentTypes : public ::testing::TestWithParam<STypeCase> {};

// Three keys; the middle key's side is set, the neighbour it faces follows
// the step rule.
TEST_P(CurveTangentTypes, ShareAStepWithTheNeighbour) {
  const STypeCase& c = GetParam();
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
  CurveKey* middle = track->m_keys[1];
  CurveKey* neighbour = c.left ? track->m_keys[0] : track->m_keys[2];
  // The key's own setter leaves the other end of the segment alone, so the neighbour really starts
  // with neighbourWas. The track's setter, called next, is the one that applies the rule.
  if (c.left)
    neighbour->SetRightType(c.neighbourWas);
  else
    neighbour->SetLeftType(c.neighbourWas);
  if (c.left)
    track->SetLeftTangentType(middle, c.type);
  else
    track->SetRightTangentType(middle, c.type);
  EXPECT_EQ(c.left ? middle->m_left.m_type : middle->m_right.m_type, c.type);
  EXPECT_EQ(c.left ? neighbour->m_right.m_type : neighbour->m_left.m_type, c.neighbourIs);
  // A new right type gives the key a new segment that ends nowhere, so the track's setters have to
  // link the segments again before they return.
  EXPECT_EQ(track->m_keys[0]->m_segment->Next(), middle);
  EXPECT_EQ(middle->m_segment->Next(), track->m_keys[2]);
}

// A step belongs to the whole segment, so both of its ends show it. Setting a step makes the
// facing side a step, and setting linear against a step turns that side linear. Between bezier and
// linear the sides are independent: bezier set against linear leaves it linear.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveTangentTypes,
    ::testing::Values(
        STypeCase{"LeftStepMakesPreviousStep", true, TANGENT_BEZIER, TANGENT_STEP, TANGENT_STEP},
        STypeCase{"LeftLinearEndsPreviousStep", true, TANGENT_STEP, TANGENT_LINEAR, TANGENT_LINEAR},
        STypeCase{"LeftBezierLeavesPreviousLinear", true, TANGENT_LINEAR, TANGENT_BEZIER, TANGENT_LINEAR},
        STypeCase{"RightStepMakesNextStep", false, TANGENT_LINEAR, TANGENT_STEP, TANGENT_STEP},
        STypeCase{"RightLinearEndsNextStep", false, TANGENT_STEP, TANGENT_LINEAR, TANGENT_LINEAR},
        STypeCase{"RightBezierLeavesNextLinear", false, TANGENT_LINEAR, TANGENT_BEZIER, TANGENT_LINEAR}),
    [](const ::testing::TestParamInfo<STypeCase>& info) { return std::string(info.param.name); });

TEST(CurveEditing, EndKeysOuterTypesChangeAlone) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
  // The first key's left side and the last key's right side face no neighbour, so a step set there
  // has nowhere to spread, and the inner sides stay bezier.
  track->SetLeftTangentType(track->m_keys[0], TANGENT_STEP);
  track->SetRightTangentType(track->m_keys[1], TANGENT_STEP);
  EXPECT_EQ(track->m_keys[0]->m_left.m_type, TANGENT_STEP);
  EXPECT_EQ(track->m_keys[1]->m_right.m_type, TANGENT_STEP);
  EXPECT_EQ(track->m_keys[0]->m_right.m_type, TANGENT_BEZIER);
  EXPECT_EQ(track->m_keys[1]->m_left.m_type, TANGENT_BEZIER);

  // A key of another track is left alone.
  CurveKey stranger(0.5f, 0.0f, TANGENT_LINEAR, TANGENT_LINEAR);
  track->SetLeftTangentType(&stranger, TANGENT_STEP);
  track->SetRightTangentType(&stranger, TANGENT_STEP);
  EXPECT_EQ(stranger.m_left.m_type, TANGENT_LINEAR);
  EXPECT_EQ(stranger.m_right.m_type, TANGENT_LINEAR);
}

TEST(CurveEditing, NewRightTypeStartsANewSegmentThatEndsNowhereUntilUpdate) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
  CurveKey* key = track->m_keys[0];
  const Curve* before = key->m_segment;
  // Setting the type the key already has keeps the segment and its link. A real change replaces
  // the segment, so a Curve pointer such as before must not be held across it, and Next() is null
  // until the track is updated.
  key->SetRightType(TANGENT_BEZIER);
  EXPECT_EQ(key->m_segment, before);
  key->SetRightType(TANGENT_LINEAR);
  EXPECT_EQ(key->m_segment->m_key, key);
  EXPECT_EQ(key->m_segment->Next(), nullptr);
  track->Update();
  EXPECT_EQ(key->m_segment->Next(), track->m_keys[1]);
}

// ---------------------------------------------------------------------------
// Selection and deletion

TEST(CurveEditing, KeyOnTheEdgeOfARectangleIsNotHit) {
  // The key sits at (1, 1) and each rectangle has one side running through it, so the comparison
  // must be strict on all four sides. The handles end at (-4, 1) and (6, 1), well outside, and
  // cannot answer in its place.
  const float edges[][4] = {
      {1.0f, 0.0f, 2.0f, 2.0f},  // left edge
      {0.0f, 1.0f, 2.0f, 2.0f},  // bottom edge
      {0.0f, 0.0f, 1.0f, 2.0f},  // right edge
      {0.0f, 0.0f, 2.0f, 1.0f},  // top edge
  };
  for (const auto& r : edges) {
    CurveKey key(1.0f, 1.0f, CurveTangent{-5.0f, 0.0f, TANGENT_BEZIER},
                 CurveTangent{5.0f, 0.0f, TANGENT_BEZIER});
    EXPECT_EQ(key.HitTest(r[0], r[1], r[2], r[3]), HIT_NONE);
    EXPECT_EQ(key.m_selected, KEY_SEL_NONE);
  }
  CurveKey key(1.0f, 1.0f, CurveTangent{-5.0f, 0.0f, TANGENT_BEZIER},
               CurveTangent{5.0f, 0.0f, TANGENT_BEZIER});
  EXPECT_EQ(key.HitTest(0.9f, 0.9f, 1.1f, 1.1f), HIT_KEY);
  EXPECT_EQ(key.m_selected, KEY_SEL_KEY);
  EXPECT_EQ(key.HitTest(0.9f, 0.9f, 1.1f, 1.1f), HIT_KEY_ALREADY_SELECTED);
  // Handles answer whatever their type, left before right.
  EXPECT_EQ(key.HitTest(-4.1f, 0.9f, -3.9f, 1.1f), HIT_LEFT_TANGENT);
  // A hit on another part replaces the recorded one; the values do not add up. DragTangent later
  // reads this field to know which handle to move.
  EXPECT_EQ(key.m_selected, KEY_SEL_LEFT_TANGENT);
  EXPECT_EQ(key.HitTest(5.9f, 0.9f, 6.1f, 1.1f), HIT_RIGHT_TANGENT);
  EXPECT_EQ(key.m_selected, KEY_SEL_RIGHT_TANGENT);
}

TEST(CurveEditing, SelectInRectAnswersTheLastKeysResult) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 5.0f}});
  // Corners in either order; the first two keys are inside, the last is not.
  EXPECT_EQ(track->SelectInRect(1.5f, 2.0f, -0.5f, -1.0f), HIT_NONE);
  EXPECT_EQ(track->m_selection, (std::vector<CurveKey*>{track->m_keys[0], track->m_keys[1]}));
  // Now the last key is in and the others already selected.
  EXPECT_EQ(track->SelectInRect(-0.5f, -1.0f, 2.2f, 6.0f), HIT_KEY);
  EXPECT_EQ(track->m_selection.size(), 3u);
  // A key that is already selected is not entered again, so repeating the rectangle leaves the
  // list at three.
  EXPECT_EQ(track->SelectInRect(-0.5f, -1.0f, 2.2f, 6.0f), HIT_KEY_ALREADY_SELECTED);
  EXPECT_EQ(track->m_selection.size(), 3u);
  track->ClearSelection();
  EXPECT_TRUE(track->m_selection.empty());
  for (const CurveKey* key : track->m_keys) EXPECT_EQ(key->m_selected, KEY_SEL_NONE);
}

TEST(CurveEditing, PickInRectTakesTheFirstHit) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 5.0f}});
  // Stops at the first key that answers, in time order. All three keys lie in this rectangle and
  // one is selected. An already selected key also ends the search, so repeating the pick does not
  // move on to the next key.
  EXPECT_EQ(track->PickInRect(-1.0f, -1.0f, 3.0f, 6.0f), HIT_KEY);
  EXPECT_EQ(track->m_selection, (std::vector<CurveKey*>{track->m_keys[0]}));
  EXPECT_EQ(track->PickInRect(-1.0f, -1.0f, 3.0f, 6.0f), HIT_KEY_ALREADY_SELECTED);
  EXPECT_EQ(track->m_selection.size(), 1u);
  // The right handle of the key at 1 lies at (1.5, 1).
  EXPECT_EQ(track->PickInRect(1.4f, 0.9f, 1.6f, 1.1f), HIT_RIGHT_TANGENT);
  EXPECT_EQ(track->m_selection.back(), track->m_keys[1]);
  EXPECT_EQ(track->PickInRect(10.0f, 10.0f, 11.0f, 11.0f), HIT_NONE);
}

TEST(CurveEditing, DeletingEveryKeyLeavesTheFirstAndTheLast) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}, {3.0f, 1.0f}});
  CurveKey* first = track->m_keys.front();
  CurveKey* last = track->m_keys.back();
  track->SelectInRect(-1.0f, -1.0f, 4.0f, 2.0f);
  // A key picked by its handle stands in the selection a second time.
  track->m_selection.push_back(track->m_keys[1]);
  track->DeleteSelectedKeys();
  EXPECT_EQ(track->m_keys, (std::vector<CurveKey*>{first, last}));
  EXPECT_TRUE(track->m_selection.empty());
  EXPECT_EQ(first->m_selected, 0);
  EXPECT_EQ(last->m_selected, 0);
  EXPECT_EQ(first->m_segment->Next(), last);
  EXPECT_EQ(track->m_leadOut->m_key, last);
}

// The first and last keys stay whatever is selected; a kept end is no
// longer shown selected, so what still looks selected after a delete is
// only what a next command would act on: nothing.
TEST(CurveEditing, DeletingKeepsTheEndsUnselectedAndRemovesTheSelectedInnerKeys) {
  // The selected entries are indices into five keys at times 0 to 4, so index and time agree. One
  // case lists them as 4, 2, 0 to show that the order of selection does not matter.
  const struct {
    const char* what;
    std::vector<int> selected;
    std::vector<float> timesLeft;
  } cases[] = {
      {"every key", {0, 1, 2, 3, 4}, {0.0f, 4.0f}},
      {"the first key alone", {0}, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
      {"the last key alone", {4}, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}},
      {"both ends and one inner key", {4, 2, 0}, {0.0f, 1.0f, 3.0f, 4.0f}},
      {"inner keys only", {1, 3}, {0.0f, 2.0f, 4.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}, {3.0f, 1.0f}, {4.0f, 0.0f}});
    for (const int i : c.selected) {
      // The flag and the list are set together, as a selection by rectangle would leave them,
      // because the delete has to clear both.
      track->m_keys[static_cast<size_t>(i)]->m_selected = KEY_SEL_KEY;
      track->m_selection.push_back(track->m_keys[static_cast<size_t>(i)]);
    }
    track->DeleteSelectedKeys();
    std::vector<float> times;
    for (const CurveKey* key : track->m_keys) {
      times.push_back(key->m_time);
      EXPECT_EQ(key->m_selected, 0) << "the key at " << key->m_time << " still looks selected";
    }
    EXPECT_EQ(times, c.timesLeft);
    EXPECT_TRUE(track->m_selection.empty());
  }
}

// ---------------------------------------------------------------------------
// Moves

TEST(CurveEditing, FirstKeyCannotPassTheSecondAndStopsAtZero) {
  auto track = MakeTrack({{1.0f, 0.0f}, {3.0f, 1.0f}});
  UnitHandles(*track);
  CurveKey* first = track->m_keys[0];
  // 1 + 2.5 = 3.5 would pass the key at 3, so the whole move is refused: time, value and handles
  // stay. Going below zero is treated differently: 1 - 4 = -3 is clamped to 0 and the value still
  // changes.
  track->MoveFirstKey(2.5f, 1.0f);
  EXPECT_EQ(first->m_time, 1.0f);
  EXPECT_EQ(first->m_value, 0.0f);
  EXPECT_EQ(Length(first->m_right), 1.0f);

  track->MoveFirstKey(-4.0f, 2.0f);
  EXPECT_EQ(first->m_time, 0.0f);
  EXPECT_EQ(first->m_value, 2.0f);
  // The new duration runs from 0: (3 - 0) / (3 - 1).
  EXPECT_FLOAT_EQ(first->m_right.m_dx, 1.5f);
  EXPECT_FLOAT_EQ(track->m_keys[1]->m_left.m_dx, -1.5f);
}

TEST(CurveEditing, LastKeyCannotPassTheOneBefore) {
  auto track = MakeTrack({{1.0f, 0.0f}, {3.0f, 1.0f}});
  UnitHandles(*track);
  // 3 - 2.5 = 0.5 would fall before the key at 1, so nothing changes. The next move stretches the
  // segment from 2 to 3, and both handles facing it grow by 3 / 2.
  track->MoveLastKey(-2.5f, 0.0f);
  EXPECT_EQ(track->m_keys[1]->m_time, 3.0f);
  track->MoveLastKey(1.0f, 0.5f);
  EXPECT_EQ(track->m_keys[1]->m_time, 4.0f);
  EXPECT_EQ(track->m_keys[1]->m_value, 1.5f);
  EXPECT_FLOAT_EQ(track->m_keys[1]->m_left.m_dx, -1.5f);
  EXPECT_FLOAT_EQ(track->m_keys[0]->m_right.m_dx, 1.5f);
}

struct SRescaleCase {
  const char* name;
  std::vector<float> times;
  float moved;  // time of the key moved by MoveSelectedKeys
  float dt;
  // (time after the move, right side?) -> factor
  struct SHandle {
    float time;
    bool right;
    float factor;
  };
  std::vector<SHandle> handles;
};

class CurveRescale : public ::testing::TestWithParam<SRescaleCase> {};

TEST_P(CurveRescale, MovedKeyRescalesTheHandlesAroundIt) {
  const SRescaleCase& c = GetParam();
  std::vector<SKeyPoint> keys;
  for (const float t : c.times) keys.push_back({t, 0.0f});
  auto track = MakeTrack(keys);
  UnitHandles(*track);
  KeyAt(*track, c.moved)->m_selected = KEY_SEL_KEY;
  track->m_selection.push_back(KeyAt(*track, c.moved));
  track->MoveSelectedKeys(c.dt, 0.0f);
  // The handles started with length 1, so the length found is the factor itself. Times are those
  // after the move, since the moved key may have changed places with a neighbour.
  for (const SRescaleCase::SHandle& h : c.handles) {
    CurveKey* key = KeyAt(*track, h.time);
    const CurveTangent& tangent = h.right ? key->m_right : key->m_left;
    EXPECT_NEAR(Length(tangent), h.factor, 1e-6f) << "key at " << h.time << (h.right ? " right" : " left");
    // Rescaling must not turn a handle round: right handles keep a positive dx and left ones a
    // negative dx.
    EXPECT_EQ(tangent.m_dx > 0.0f, h.right) << "key at " << h.time << " keeps its direction";
  }
  for (size_t i = 1; i < track->m_keys.size(); ++i)
    EXPECT_LE(track->m_keys[i - 1]->m_time, track->m_keys[i]->m_time);
}

// A factor is the new duration over the old one on that side. InnerKey: (7 - 3.5) / (7 - 3) =
// 0.875 and (3.5 - 1) / (3 - 1) = 1.25. In PastNext the moved key's sides go from 2 to 3.5 and
// from 1 to 0.5, giving 1.75 and 0.5; the key at 7 gets 3.5 / 4 and the right side of the key at 3
// gets 0.5 / 4. Around the gap left behind, the key at 0 keeps its length and the key at 3 takes 9
// / 11 on its left.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveRescale,
    ::testing::Values(
        SRescaleCase{
            "InnerKey",
            {1.0f, 3.0f, 7.0f},
            3.0f,
            0.5f,
            {{3.5f, true, 0.875f}, {7.0f, false, 0.875f}, {3.5f, false, 1.25f}, {1.0f, true, 1.25f}}},
        SRescaleCase{"PastNext",
                     {0.0f, 1.0f, 3.0f, 7.0f},
                     1.0f,
                     2.5f,
                     {{3.5f, true, 1.75f},
                      {3.5f, false, 0.5f},
                      {7.0f, false, 0.875f},
                      {3.0f, true, 0.125f},
                      {3.0f, false, 9.0f / 11.0f},
                      {0.0f, true, 1.0f}}},
        // The mirror image: keys at 0, 4, 6, 7, the key at 6 moved by -2.5.
        SRescaleCase{"PastPrevious",
                     {0.0f, 4.0f, 6.0f, 7.0f},
                     6.0f,
                     -2.5f,
                     {{3.5f, false, 1.75f},
                      {3.5f, true, 0.5f},
                      {0.0f, true, 0.875f},
                      {4.0f, false, 0.125f},
                      {4.0f, true, 9.0f / 11.0f},
                      {7.0f, false, 1.0f}}}),
    [](const ::testing::TestParamInfo<SRescaleCase>& info) { return std::string(info.param.name); });

TEST(CurveEditing, InnerKeysStayBetweenTheEndKeys) {
  auto track = MakeTrack({{1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}});
  CurveKey* middle = track->m_keys[1];
  track->m_selection.push_back(middle);
  // The targets 0.5 and 3.5 lie outside the end keys at 1 and 3. The refusal covers the value as
  // well, which stays 0 although 1 was asked for.
  for (const float dt : {-1.5f, 1.5f}) {
    track->MoveSelectedKeys(dt, 1.0f);
    EXPECT_EQ(middle->m_time, 2.0f);
    EXPECT_EQ(middle->m_value, 0.0f);
  }
  track->MoveSelectedKeys(0.0f, 0.0f);
  track->MoveSelectedKeys(1.0f, 0.0f);  // onto the last key's time: still inner
  EXPECT_EQ(middle->m_time, 3.0f);
  // With equal times the moved key stays before the last one, so the end keys remain the ends.
  EXPECT_EQ(track->m_keys[1], middle);
}

TEST(CurveEditing, MovesBetweenKeysOfOneTimeKeepHandlesFinite) {
  // Keys that share a time give zero durations to divide by.
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 2.0f}, {1.0f, 3.0f}, {2.0f, 0.0f}});
  // Loops over a copy of the list, because moves sort m_keys again and that would upset iteration
  // over the list itself.
  for (CurveKey* key : std::vector<CurveKey*>(track->m_keys)) {
    track->ClearSelection();
    track->m_selection.push_back(key);
    for (const float dt : {0.0f, 0.25f, -0.25f, 1.5f, -1.5f}) track->MoveSelectedKeys(dt, 0.5f);
  }
  for (const CurveKey* key : track->m_keys) {
    for (const float f : {key->m_left.m_dx, key->m_left.m_dy, key->m_right.m_dx, key->m_right.m_dy})
      EXPECT_TRUE(std::isfinite(f));
  }
  for (float t = -0.5f; t < 2.5f; t += 0.0625f) {
    EXPECT_TRUE(std::isfinite(track->Evaluate(t, false))) << t;
    EXPECT_TRUE(std::isfinite(track->Evaluate(t, true))) << t;
  }
  for (const CurveKey* key : track->m_discreteKeys) EXPECT_TRUE(std::isfinite(key->m_value));
}

TEST(CurveEditing, LoneKeyMovesFreely) {
  auto track = MakeTrack({{1.0f, 0.0f}});
  track->m_selection.push_back(track->m_keys[0]);
  // This key is both first and last, with no neighbour to stop it or to rescale against. The limit
  // at zero still holds: 3 - 9 is clamped to 0.
  track->MoveSelectedKeys(2.0f, 3.0f);
  EXPECT_EQ(track->m_keys[0]->m_time, 3.0f);
  EXPECT_EQ(track->m_keys[0]->m_value, 3.0f);
  track->MoveSelectedKeys(-9.0f, 0.0f);
  EXPECT_EQ(track->m_keys[0]->m_time, 0.0f);
}

TEST(CurveEditing, SettingSelectedKeysSortsThemAndClampsTime) {
  auto track = MakeTrack({{0.5f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
  CurveKey* middle = track->m_keys[1];
  UnitHandles(*track);
  track->m_selection.push_back(middle);
  // Setting takes absolute numbers and may carry a key past the ends, which a move refuses; the
  // track is then sorted and the key becomes the last. The handles keep their lengths.
  track->SetSelectedKeysPosition(5.0f, 4.0f);
  EXPECT_EQ(track->m_keys.back(), middle);
  EXPECT_EQ(middle->m_value, 4.0f);
  EXPECT_EQ(middle->m_right.m_dx, 1.0f);  // no rescaling
  track->SetSelectedKeysPosition(-1.0f, 2.0f);
  EXPECT_EQ(track->m_keys.front(), middle);
  EXPECT_EQ(middle->m_time, 0.0f);
  track->SetSelectedKeysValue(-3.0f);
  EXPECT_EQ(middle->m_value, -3.0f);
  EXPECT_EQ(track->m_leadIn->Next(), track->m_keys.front());
}

TEST(CurveEditing, EditsWithNumbersThatAreNotFiniteAreRefused) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}});
  CurveKey* middle = track->m_keys[1];
  // The key is in the list and its right handle is marked, so every call below has something to
  // act on and the unchanged fields are due to the refusal alone.
  middle->m_selected = KEY_SEL_RIGHT_TANGENT;
  track->m_selection.push_back(middle);
  // Negative infinity matters on its own: set as a time it would be clamped to 0 and look like an
  // ordinary number if it were not refused first.
  for (const float bad : {kNaN, kInf, -kInf}) {
    track->MoveSelectedKeys(bad, 0.0f);
    track->MoveSelectedKeys(0.0f, bad);
    track->SetSelectedKeysValue(bad);
    track->SetSelectedKeysPosition(bad, 1.0f);
    track->SetSelectedKeysPosition(1.0f, bad);
    track->MoveSelectedTangent(bad, 0.0f);
    track->MoveSelectedTangent(0.0f, bad);
    middle->m_right.SetLength(bad);
  }
  EXPECT_EQ(middle->m_time, 1.0f);
  EXPECT_EQ(middle->m_value, 1.0f);
  EXPECT_EQ(middle->m_right.m_dx, 0.5f);
  EXPECT_EQ(middle->m_right.m_dy, 0.0f);
}

// ---------------------------------------------------------------------------
// Handles

TEST(CurveEditing, HandleDragThatWouldCrossItsKeyIsIgnoredWhole) {
  CurveKey key(1.0f, 0.0f, TANGENT_BEZIER, TANGENT_BEZIER);
  key.m_selected = KEY_SEL_LEFT_TANGENT;
  // -0.5 + 0.6 = 0.1 would put the left handle on the right side of its key. The vertical part of
  // the drag is dropped along with it.
  key.DragTangent(0.6f, 2.0f);
  EXPECT_EQ(key.m_left.m_dx, -0.5f);
  EXPECT_EQ(key.m_left.m_dy, 0.0f);
  key.m_selected = KEY_SEL_RIGHT_TANGENT;
  // 0.5 - 0.5 = 0 is refused too, so a right handle cannot be dragged to vertical.
  key.DragTangent(-0.5f, 2.0f);
  EXPECT_EQ(key.m_right.m_dx, 0.5f);
  EXPECT_EQ(key.m_right.m_dy, 0.0f);
  // With the key itself marked there is no handle to drag, and the call leaves both alone.
  key.m_selected = KEY_SEL_KEY;
  key.DragTangent(1.0f, 1.0f);
  EXPECT_EQ(key.m_left.m_dx, -0.5f);
  EXPECT_EQ(key.m_right.m_dx, 0.5f);
}

TEST(CurveEditing, DraggedHandleMakesTheOtherCollinear) {
  CurveKey key(1.0f, 0.0f, TANGENT_BEZIER, TANGENT_BEZIER);
  key.m_selected = KEY_SEL_LEFT_TANGENT;
  key.DragTangent(-0.5f, 1.0f);  // left handle to (-1, 1)
  EXPECT_EQ(key.m_left.m_dx, -1.0f);
  EXPECT_EQ(key.m_left.m_dy, 1.0f);
  // The other handle keeps its dx and takes the slope: 0.5 * (1 / -1) = -0.5. Its length changes
  // as a result.
  EXPECT_EQ(key.m_right.m_dx, 0.5f);
  EXPECT_EQ(key.m_right.m_dy, -0.5f);
  key.m_selected = KEY_SEL_RIGHT_TANGENT;
  key.DragTangent(1.5f, 2.5f);  // right handle to (2, 2)
  EXPECT_EQ(key.m_right.m_dx, 2.0f);
  EXPECT_EQ(key.m_right.m_dy, 2.0f);
  EXPECT_EQ(key.m_left.m_dx, -1.0f);
  EXPECT_EQ(key.m_left.m_dy, -1.0f);
}

TEST(CurveEditing, TangentLengthAndAlignment) {
  CurveTangent tangent{3.0f, 4.0f, TANGENT_BEZIER};
  // (3, 4) has length 5 and is scaled by 2. A negative length then turns the handle round: -5 / 10
  // gives (-3, -4). A zero handle has no direction to scale along and stays zero.
  tangent.SetLength(10.0f);
  EXPECT_FLOAT_EQ(tangent.m_dx, 6.0f);
  EXPECT_FLOAT_EQ(tangent.m_dy, 8.0f);
  tangent.SetLength(-5.0f);
  EXPECT_FLOAT_EQ(tangent.m_dx, -3.0f);
  EXPECT_FLOAT_EQ(tangent.m_dy, -4.0f);
  CurveTangent zero{0.0f, 0.0f, TANGENT_BEZIER};
  zero.SetLength(2.0f);
  EXPECT_EQ(zero.m_dx, 0.0f);
  EXPECT_EQ(zero.m_dy, 0.0f);

  CurveTangent left{-2.0f, 0.0f, TANGENT_BEZIER};
  // Keeps its own dx and takes the slope 3 / 1, so -2 gives -6. A vertical partner has no finite
  // slope, so the handle becomes vertical with the fixed dy of 1000.
  left.AlignWith(CurveTangent{1.0f, 3.0f, TANGENT_BEZIER});
  EXPECT_EQ(left.m_dx, -2.0f);
  EXPECT_EQ(left.m_dy, -6.0f);
  left.AlignWith(CurveTangent{0.0f, 3.0f, TANGENT_BEZIER});
  EXPECT_EQ(left.m_dx, 0.0f);
  EXPECT_EQ(left.m_dy, 1000.0f);
}

TEST(CurveEditing, MoveSelectedTangentDragsTheFirstSelectedKeysHandle) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
  ASSERT_EQ(track->PickInRect(0.4f, -0.1f, 0.6f, 0.1f), HIT_RIGHT_TANGENT);
  // From (0.5, 0) to (1, 1). The left handle keeps its dx of -0.5 and follows the slope of 1,
  // which gives dy -0.5.
  track->MoveSelectedTangent(0.5f, 1.0f);
  EXPECT_EQ(track->m_keys[0]->m_right.m_dx, 1.0f);
  EXPECT_EQ(track->m_keys[0]->m_right.m_dy, 1.0f);
  EXPECT_EQ(track->m_keys[0]->m_left.m_dy, -0.5f);
  // The discretised copy follows the new shape.
  EXPECT_NEAR(track->m_discreteKeys[3]->m_value, track->Evaluate(track->m_discreteKeys[3]->m_time, false),
              1e-6f);
}

// ---------------------------------------------------------------------------
// Keys from bad data

TEST(CurveTrack, KeysThatAreNotNumbersNeitherHangNorCrash) {
  auto track = MakeTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
  track->AddKey(new CurveKey(kNaN, 1.0f, TANGENT_BEZIER, TANGENT_BEZIER));
  track->AddKey(new CurveKey(kInf, 2.0f, TANGENT_BEZIER, TANGENT_BEZIER));
  track->AddKey(new CurveKey(-kInf, 3.0f, TANGENT_BEZIER, TANGENT_BEZIER));
  track->AddKey(new CurveKey(0.5f, kNaN, TANGENT_BEZIER, TANGENT_BEZIER));
  track->AddKey(new CurveKey(0.5f, 0.5f, CurveTangent{kNaN, kInf, 2}, CurveTangent{kInf, kNaN, 9}));
  // NaN sorts last; everything else in order.
  EXPECT_TRUE(std::isnan(track->m_keys.back()->m_time));
  EXPECT_EQ(track->m_keys.front()->m_time, -kInf);
  // The results are not checked, since they depend on keys without usable numbers. The point is
  // that each call returns.
  for (const float t : {-1.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 2.0f, kNaN, kInf}) {
    (void)track->Evaluate(t, false);
    (void)track->Evaluate(t, true);
  }
  track->SelectInRect(-10.0f, -10.0f, 10.0f, 10.0f);
  track->MoveSelectedKeys(0.25f, 0.25f);
  track->DeleteSelectedKeys();
  const CurveTrack copy(*track);
  // Twice the key count leaves room for the extra discrete key that a step puts at its end; the
  // samples stay under the track bound.
  EXPECT_LE(copy.m_discreteKeys.size(), copy.m_keys.size() * 2 + CurveTrack::kMaxTrackSamples);
}

}  // namespace
