// What a scene node holds to animate it: an animator updates its node with
// the time, may advance a timeline of its own, may be copied for a cloned
// node, and may receive input events.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace tbx {
class EventReceiver;
}

namespace orvane::scene {

class ISceneNode;
class ISceneNodeAnimator;
using ISceneNodeAnimatorPtr = boost::intrusive_ptr<ISceneNodeAnimator>;

class ISceneNodeAnimator : public IReferenceCounted {
 public:
  virtual void animateNode(ISceneNode* node, f32 time) = 0;
  virtual void advanceTimeline(f32 time) { (void)time; }
  // Null when the animator cannot be copied.
  virtual ISceneNodeAnimatorPtr createClone() { return nullptr; }
  virtual bool isEventReceiverEnabled() const { return false; }
  virtual void onAttachedToNode(ISceneNode* node) { (void)node; }
  virtual void onDetachedFromNode(ISceneNode* node) { (void)node; }
  // The receiver of an animator that takes input events; null otherwise.
  virtual tbx::EventReceiver* getEventReceiver() { return nullptr; }

  // A disabled animator is passed over by its node's animation and timeline
  // steps; a new one is enabled.
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }

 private:
  bool m_enabled = true;
};

}  // namespace orvane::scene
