// Animation playback of one scene node.
#include "LevelManager/Animation/IAnimatedObject.h"

#include <cmath>
#include <cstdint>

#include "LevelManager/Animation/AnimEvent.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CEventsManager.h"
#include "orvane/core/equalsIgnoringCase.h"
#include "tbx/core/assert.h"

namespace {

using orvane::collada::CSceneNodeAnimatorSet;

void IgnoreEvent(const orvane::scene::SEvent*, void*) {}

// The controller, when its clip table names the clips.
orvane::collada::ITimelineController* NamedClips(const CSceneNodeAnimatorSet& animator) {
  // A controller with an empty clip table counts as none, so every clip helper below falls back to
  // the animation set's documents. They all ask here, which keeps one index meaning the same clip
  // for count, name, times and selection.
  orvane::collada::ITimelineController* controller = animator.getTimelineController().get();
  return controller && controller->getClipCount() > 0 ? controller : nullptr;
}

// The animation set's documents are clips when each has a clip header.
int DocumentClipCount(const CSceneNodeAnimatorSet& animator) {
  // Reached when there are no named clips; the animator must then have an animation set, because
  // it is dereferenced without a check. A single document without a clip header makes the count 0.
  const orvane::collada::CAnimationSet& set = *animator.getAnimationSet();
  for (int i = 0; i < set.getClipCount(); ++i)
    if (!set.getClipHeader(i)) return 0;
  return set.getClipCount();
}

int ClipCount(const CSceneNodeAnimatorSet& animator) {
  if (const orvane::collada::ITimelineController* named = NamedClips(animator)) return named->getClipCount();
  return DocumentClipCount(animator);
}

bool HasClip(const CSceneNodeAnimatorSet& animator, int index) { return index >= 0 && index < ClipCount(animator); }

// The clip must exist.
std::string ClipName(const CSceneNodeAnimatorSet& animator, int index) {
  if (const orvane::collada::ITimelineController* named = NamedClips(animator)) return named->getClipName(index);
  // For example, "anims/hero.walk.dae" gives "hero.walk": only the last extension is cut. A name
  // whose sole dot comes first, such as ".dae", is kept whole.
  const char* file = animator.getAnimationSet()->Libraries[static_cast<size_t>(index)].getFileName();
  std::string name = file ? file : "";
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.erase(dot);
  return name;
}

float ClipStart(const CSceneNodeAnimatorSet& animator, int index) {
  if (const orvane::collada::ITimelineController* named = NamedClips(animator)) return named->getClipStart(index);
  // The index must have passed HasClip: at() throws std::out_of_range for one outside the table.
  return animator.getAnimationSet()->StartTimes.at(static_cast<size_t>(index));
}

float ClipEnd(const CSceneNodeAnimatorSet& animator, int index) {
  if (const orvane::collada::ITimelineController* named = NamedClips(animator)) return named->getClipEnd(index);
  return animator.getAnimationSet()->EndTimes.at(static_cast<size_t>(index));
}

int ClipIndex(const CSceneNodeAnimatorSet& animator, const char* name) {
  // With duplicate names the lowest index wins.
  for (int i = 0; i < ClipCount(animator); ++i)
    if (orvane::core::equalsIgnoringCase(ClipName(animator, i).c_str(), name)) return i;
  return -1;
}

void SelectClip(CSceneNodeAnimatorSet& animator, int index) {
  if (orvane::collada::ITimelineController* named = NamedClips(animator))
    named->setClip(index);
  else
    animator.setCurrentClip(index);
}

orvane::collada::CSceneNodeAnimatorSetPtr DatabaseAnimator(orvane::collada::CColladaDatabase& database) {
  const orvane::scene::ISceneNodeAnimatorPtr animator = database.constructAnimator();
  // The returned pointer takes its own reference before the local one is released, so the animator
  // outlives this function. An animator of another type gives null.
  return dynamic_cast<CSceneNodeAnimatorSet*>(animator.get());
}

}  // namespace

OBJECT_POOL_IMPLEMENT(IAnimatedObject)

IAnimatedObject::IAnimatedObject(orvane::scene::ISceneNode* node, CSceneNodeAnimatorSet* animator)
    : m_finished(false), m_node(node), m_animator(animator), m_loop(false), m_reverse(false) {
  if (m_node) {
    if (!m_animator)
      for (const orvane::scene::ISceneNodeAnimatorPtr& candidate : m_node->getAnimators()) {
        // The first animator of the node, when it is an animator set.
        m_animator = dynamic_cast<CSceneNodeAnimatorSet*>(candidate.get());
        break;
      }
    // m_animator must already hold its reference here, since the node drops its own.
    m_node->removeAnimators();
  }
  if (m_animator) {
    if (m_node) m_animator->onAttachedToNode(m_node.get());
    // The animator dispatches its current clip's own events, to a callback
    // that reports nothing; this object dispatches only a track it is given
    // (SetEventsTrack), so no span is dispatched twice.
    m_animator->setEventsCallback(&IgnoreEvent, nullptr);
  }
  // Without clips there is nothing to select.
  SetAnimation(m_animator && ClipCount(*m_animator) > 0 ? 0 : -1, true);
}

IAnimatedObject::~IAnimatedObject() = default;

void IAnimatedObject::SetAnimation(int clip, bool loop) {
  // A negative clip is accepted and means no clip; Advance then does nothing.
  const bool known = clip < 0 || (m_animator && HasClip(*m_animator, clip));
  TBX_ASSERT_MSG(known, "clip %d is not a clip of the animator", clip);
  // Speed and direction are reset only when the clip changes; selecting the current clip again
  // just restarts it. An unknown clip leaves the current one in place, yet the loop switch, time
  // and finished flag below are still set.
  if (clip != m_state.clip && known) {
    m_state.clip = clip;
    if (clip >= 0) {
      // Times are cut to whole milliseconds before the length is taken: a clip from 1000.0 to
      // 1500.9 has length 500.
      m_state.start = static_cast<int>(ClipStart(*m_animator, clip));
      m_state.end = static_cast<int>(ClipEnd(*m_animator, clip));
      m_state.length = m_state.end - m_state.start;
      m_state.speed = 1.0f;
      m_reverse = false;
      SelectClip(*m_animator, clip);
    }
  }
  m_loop = loop;
  m_state.time = 0;
  m_finished = false;
}

void IAnimatedObject::PlayAnimation(int clip, float speed, bool loop) {
  // Must come first, because a change of clip resets speed and direction. A speed of -2 is then
  // kept as reverse play at speed 2.
  SetAnimation(clip, loop);
  m_reverse = speed < 0.0f;
  m_state.speed = std::fabs(speed);
}

void IAnimatedObject::Rewind() {
  // Only the time and the flag change; the node keeps its pose until the next Advance.
  m_state.time = 0;
  m_finished = false;
}

bool IAnimatedObject::IsFinishedAfter(int step) const {
  return m_state.clip >= 0 && step + m_state.time >= m_state.length;
}

void IAnimatedObject::Advance(int elapsedTime) {
  // A clip on an invisible node stands still: its time does not move and no events are dispatched.
  if (!m_animator || !m_node || !m_node->isTrulyVisible() || m_state.clip < 0) return;
  const int step = static_cast<int>(static_cast<float>(elapsedTime) * m_state.speed);
  const bool ended = IsFinishedAfter(step);
  const int previous = m_state.start + m_state.time;
  m_state.time += step;
  // A one-shot clip is held at length - 1. A looping one wraps and keeps the excess: length 1000,
  // time 990 and step 30 give 1020, so 20. Zero length is handled apart because the modulo would
  // divide by zero.
  if (ended) {
    if (!m_loop)
      m_state.time = m_state.length - 1;
    else
      m_state.time = m_state.length != 0 ? m_state.time % m_state.length : -1;
  }
  // The stored time always counts upwards; reverse play mirrors it from the end. In a clip from
  // 2000 to 3000, time 200 is shown at 2800 in reverse and at 2200 forwards.
  const int t = m_reverse ? m_state.end - m_state.time : m_state.start + m_state.time;
  const float time = static_cast<float>(static_cast<uint32_t>(t));
  if (m_animator->getBinding())
    m_animator->animateNode(m_node.get(), time);
  else
    m_animator->advanceTimeline(time);
  // Advance(0) applies a pose without dispatching events. A held one-shot clip ends again on each
  // later step of 1 or more, and the ended test keeps those steps from dispatching.
  if (m_eventsManager && elapsedTime > 0 && (!ended || m_loop))
    m_eventsManager->dispatchLooped(static_cast<float>(previous), static_cast<float>(t),
                                    static_cast<float>(m_state.start), static_cast<float>(m_state.end));
  if (ended) {
    // Set before the hook, so that a hook that starts another clip through SetAnimation leaves the
    // flag cleared.
    m_finished = true;
    OnAnimationEnded();
  }
}

void IAnimatedObject::Prefetch() const {
  // Only a cache hint: the addresses may be null, since a prefetch does not fault.
  __builtin_prefetch(m_node.get());
  __builtin_prefetch(m_animator.get());
  __builtin_prefetch(m_eventsManager.get());
}

int IAnimatedObject::GetAnimationIndex(const char* name) const {
  if (!name || wxString::FromUTF8(name) == wxT("-- NONE --") || !m_animator) return -1;
  return ClipIndex(*m_animator, name);
}

int IAnimatedObject::GetAnimationCount() const { return m_animator ? ClipCount(*m_animator) : -1; }

void IAnimatedObject::GetAnimationName(int index, wxString& out) const {
  if (m_animator && HasClip(*m_animator, index)) out = wxString::FromUTF8(ClipName(*m_animator, index));
}

int IAnimatedObject::GetClipLength(int index) const {
  if (!m_animator || !HasClip(*m_animator, index)) return -1;
  // Both ends are truncated before subtracting, as in SetAnimation, so the result agrees with the
  // playback state's length.
  return static_cast<int>(ClipEnd(*m_animator, index)) - static_cast<int>(ClipStart(*m_animator, index));
}

int IAnimatedObject::GetClipStart(int index) const {
  return m_animator && HasClip(*m_animator, index) ? static_cast<int>(ClipStart(*m_animator, index)) : -1;
}

orvane::scene::IEventsManager* IAnimatedObject::GetEventsManager() const {
  if (m_eventsManager) return m_eventsManager.get();
  return m_animator ? m_animator->getEventsManager().get() : nullptr;
}

void IAnimatedObject::SetEventsTrack(orvane::scene::EventCallback callback, CAnimEventTrack* track, void* userData) {
  // The replacement comes before the callback is set, so the callback reaches the new manager. A
  // null track keeps the manager in use and changes only its callback, or the animator's when
  // there is none.
  if (track) m_eventsManager = new orvane::collada::CEventsManager(track->GetData(), track);
  if (m_eventsManager)
    m_eventsManager->setEventsCallback(callback, userData);
  else if (m_animator)
    m_animator->setEventsCallback(callback, userData);
}

int GetAnimatorClipCount(const CSceneNodeAnimatorSet& animator) { return ClipCount(animator); }

int GetDatabaseAnimationCount(orvane::collada::CColladaDatabase& database) {
  // Each call constructs an animator just for this query and releases it on return.
  const orvane::collada::CSceneNodeAnimatorSetPtr animator = DatabaseAnimator(database);
  return animator ? ClipCount(*animator) : 0;
}

void GetDatabaseAnimationName(orvane::collada::CColladaDatabase& database, int index, wxString& out) {
  const orvane::collada::CSceneNodeAnimatorSetPtr animator = DatabaseAnimator(database);
  if (animator && HasClip(*animator, index)) out = wxString::FromUTF8(ClipName(*animator, index));
}
