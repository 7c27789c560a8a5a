// Plays the animation clips of one scene node: takes over the node's animator
// set, keeps the current clip with its start, end and length, advances the
// clip time with a speed, looping and reverse play, and lets the clips'
// events manager report the events passed.
//
// The clips are the named clips of the animator's timeline controller when
// its clip table has any; otherwise the clips of its animation set, one a
// document with a clip header, named by the document's file name without
// folder and extension. Names match ignoring case.
#pragma once

#include <wx/string.h>

#include <string>

#include "Memory/ObjectMemoryAllocator.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/scene/IEventsManager.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::collada {
class CColladaDatabase;
}
class CAnimEventTrack;

class IAnimatedObject {
 public:
  // From one pool, in the order made: a frame's update over many objects
  // reads them nearly in address order.
  OBJECT_POOL_DECLARE();

  // Where the current clip stands: its index, length, start and end, the
  // time into it and the speed, all in milliseconds. Editors that drive the
  // clip themselves write the time and the speed directly.
  struct SPlaybackState {
    int clip = -1;
    int length = 0;
    int start = 0;
    int end = 0;
    int time = 0;
    float speed = 1.0f;
  };

  // A null animator takes the node's first animator set; the node's
  // animators are removed from it either way (this object drives its animator
  // itself), and the animator is bound to the node. The first clip is
  // selected, looping.
  IAnimatedObject(orvane::scene::ISceneNode* node, orvane::collada::CSceneNodeAnimatorSet* animator);
  virtual ~IAnimatedObject();
  IAnimatedObject(const IAnimatedObject&) = delete;
  IAnimatedObject& operator=(const IAnimatedObject&) = delete;

  // Called when a clip ends or wraps.
  virtual void OnAnimationEnded() {}

  void SetAnimation(int clip, bool loop);
  // A negative speed plays the clip backwards.
  void PlayAnimation(int clip, float speed, bool loop);
  void Rewind();
  // The loop switch of the current clip, without restarting it.
  void SetLooping(bool loop) { m_loop = loop; }
  bool IsFinishedAfter(int step) const;
  void Advance(int elapsedTime);
  // Asks the cache for the node, animator and events manager Advance reads.
  void Prefetch() const;

  // -1 for "-- NONE --", without clips or for an unknown name.
  int GetAnimationIndex(const char* name) const;
  // -1 without an animator.
  int GetAnimationCount() const;
  // out is left alone without clips or for an index outside them.
  void GetAnimationName(int index, wxString& out) const;
  // -1 without clips or for an index outside them.
  int GetClipLength(int index) const;
  int GetClipStart(int index) const;
  // A track replaces the events manager by one reading it (the manager keeps
  // the track alive); the callback and user data go to the manager in use.
  void SetEventsTrack(orvane::scene::EventCallback callback, CAnimEventTrack* track, void* userData);

  SPlaybackState& GetPlaybackState() { return m_state; }
  const SPlaybackState& GetPlaybackState() const { return m_state; }
  bool IsFinished() const { return m_finished; }
  bool IsLooping() const { return m_loop; }
  bool IsReverse() const { return m_reverse; }
  int GetCurrentClip() const { return m_state.clip; }
  // The time into the current clip and the speed, for editors that drive
  // the clip themselves; Advance(0) applies a time set here.
  void SetElapsed(int time) { m_state.time = time; }
  void SetSpeed(float speed) { m_state.speed = speed; }
  int GetElapsed() const { return m_state.time; }
  int GetStart() const { return m_state.start; }
  int GetEnd() const { return m_state.end; }
  int GetLength() const { return m_state.length; }
  float GetSpeed() const { return m_state.speed; }
  orvane::scene::ISceneNode* GetNode() const { return m_node.get(); }
  orvane::collada::CSceneNodeAnimatorSet* GetAnimator() const { return m_animator.get(); }
  // The manager of the track given by SetEventsTrack, else the animator's
  // manager of its current clip.
  orvane::scene::IEventsManager* GetEventsManager() const;

 private:
  bool m_finished;
  orvane::scene::ISceneNodePtr m_node;
  orvane::collada::CSceneNodeAnimatorSetPtr m_animator;
  orvane::scene::IEventsManagerPtr m_eventsManager;
  SPlaybackState m_state;
  bool m_loop;
  bool m_reverse;
};

// The clips of an animator, named as IAnimatedObject names them.
int GetAnimatorClipCount(const orvane::collada::CSceneNodeAnimatorSet& animator);
// The clips of a database's animator, for the components library's
// enumerations: 0 without one.
int GetDatabaseAnimationCount(orvane::collada::CColladaDatabase& database);
// out is left alone without an animation set or clips.
void GetDatabaseAnimationName(orvane::collada::CColladaDatabase& database, int index, wxString& out);
