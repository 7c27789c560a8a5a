// Animation playback of one scene node.
#include "LevelManager/Animation/IAnimatedObject.h"

#include <cmath>
#include <cstdint>

#include "LevelManager/Animation/AnimEvent.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CEventsManager.h"
#include "tbx/core/assert.h"

namespace {

void IgnoreEvent(const orvane::scene::SEvent*, void*) {}

orvane::collada::CAnimationClipListPtr DatabaseClips(orvane::collada::CColladaDatabase& database) {
  const orvane::scene::ISceneNodeAnimatorPtr animator = database.constructAnimator();
  auto* collada = dynamic_cast<orvane::collada::CSceneNodeAnimator*>(animator.get());
  return collada ? collada->getClipList() : nullptr;
}

}  // namespace

IAnimatedObject::IAnimatedObject(orvane::scene::ISceneNode* node, orvane::collada::CSceneNodeAnimator* animator)
    : m_finished(false),
      m_node(node),
      m_animator(animator),
      m_clip(-1),
      m_length(0),
      m_start(0),
      m_end(0),
      m_elapsed(0),
      m_speed(1.0f),
      m_loop(false),
      m_reverse(false) {
  if (m_node) {
    if (!m_animator)
      for (const orvane::scene::ISceneNodeAnimatorPtr& candidate : m_node->getAnimators()) {
        // The first animator of the node, when it is a COLLADA one.
        m_animator = dynamic_cast<orvane::collada::CSceneNodeAnimator*>(candidate.get());
        break;
      }
    m_node->removeAnimators();
  }
  if (m_animator) {
    m_animator->bind(m_node.get());
    m_clips = m_animator->getClipList();
    m_eventsManager = m_animator->getEventsManager();
    if (m_eventsManager) {
      m_eventsManager->setEventsCallback(&IgnoreEvent, nullptr);
      m_animator->setEventsManager(m_eventsManager);
    }
  }
  // Without clips there is nothing to select (selecting clip 0 would break
  // SetAnimation's precondition).
  SetAnimation(m_clips ? 0 : -1, true);
}

IAnimatedObject::~IAnimatedObject() = default;

void IAnimatedObject::SetAnimation(int clip, bool loop) {
  TBX_ASSERT_MSG(clip < 0 || m_clips, "a clip is selected on a clip list");
  if (clip != m_clip && (clip < 0 || m_clips)) {
    m_clip = clip;
    if (clip >= 0) {
      m_start = static_cast<int>(m_clips->getClipStart(clip));
      m_end = static_cast<int>(m_clips->getClipEnd(clip));
      m_length = static_cast<int>(m_clips->getClipLength(clip));
      m_speed = 1.0f;
      m_reverse = false;
      m_clips->setCurrentClip(clip);
    }
  }
  m_loop = loop;
  m_elapsed = 0;
  m_finished = false;
}

void IAnimatedObject::PlayAnimation(int clip, float speed, bool loop) {
  SetAnimation(clip, loop);
  m_reverse = speed < 0.0f;
  m_speed = std::fabs(speed);
}

void IAnimatedObject::Rewind() {
  m_elapsed = 0;
  m_finished = false;
}

bool IAnimatedObject::IsFinishedAfter(int step) const { return m_clip >= 0 && step + m_elapsed >= m_length; }

void IAnimatedObject::Advance(int elapsedTime) {
  if (!m_animator || !m_node || !m_node->isTrulyVisible() || m_clip < 0) return;
  const int step = static_cast<int>(static_cast<float>(elapsedTime) * m_speed);
  const bool ended = IsFinishedAfter(step);
  const int previous = m_start + m_elapsed;
  m_elapsed += step;
  if (ended) {
    if (!m_loop)
      m_elapsed = m_length - 1;
    else
      m_elapsed = m_length != 0 ? m_elapsed % m_length : -1;
  }
  const int t = m_reverse ? m_end - m_elapsed : m_start + m_elapsed;
  if (m_clips) m_clips->setCurrentTime(static_cast<float>(static_cast<uint32_t>(t)));
  m_animator->update(0.0f);
  if (m_eventsManager && elapsedTime > 0 && (!ended || m_loop))
    m_eventsManager->dispatchLooped(static_cast<float>(previous), static_cast<float>(t), static_cast<float>(m_start),
                                    static_cast<float>(m_end));
  if (ended) {
    m_finished = true;
    OnAnimationEnded();
  }
}

int IAnimatedObject::GetAnimationIndex(const char* name) const {
  if (!name || wxString::FromUTF8(name) == wxT("-- NONE --") || !m_clips || m_clips->getClipCount() == 0) return -1;
  return m_clips->getClipIndex(name);
}

int IAnimatedObject::GetAnimationCount() const { return m_clips ? m_clips->getClipCount() : -1; }

void IAnimatedObject::GetAnimationName(int index, wxString& out) const {
  if (!m_clips || m_clips->getClipCount() == 0) return;
  if (const char* name = m_clips->getClipName(index)) out = wxString::FromUTF8(name);
}

int IAnimatedObject::GetClipLength(int index) const {
  if (index < 0 || !m_clips || m_clips->getClipCount() == 0) return -1;
  return static_cast<int>(m_clips->getClipLength(index));
}

void IAnimatedObject::SetEventsTrack(orvane::scene::EventCallback callback, CAnimEventTrack* track, void* userData) {
  if (track) m_eventsManager = new orvane::collada::CEventsManager(track->GetData(), track);
  if (m_eventsManager) m_eventsManager->setEventsCallback(callback, userData);
}

int GetDatabaseAnimationCount(orvane::collada::CColladaDatabase& database) {
  const orvane::collada::CAnimationClipListPtr clips = DatabaseClips(database);
  return clips ? clips->getClipCount() : 0;
}

void GetDatabaseAnimationName(orvane::collada::CColladaDatabase& database, int index, wxString& out) {
  const orvane::collada::CAnimationClipListPtr clips = DatabaseClips(database);
  if (!clips || clips->getClipCount() == 0) return;
  if (const char* name = clips->getClipName(index)) out = wxString::FromUTF8(name);
}
