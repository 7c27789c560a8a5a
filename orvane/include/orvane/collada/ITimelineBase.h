// The root of the engine's timeline classes: the current time and the two
// stepping operations, which do nothing here. Timeline controllers advance
// the time by a step and tell whether a step would leave their clip range.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

class ITimelineBase : public virtual IReferenceCounted {
 public:
  ITimelineBase() = default;

  // Advances the current time by the step (in the unit of the clip times).
  virtual void update(f32 delta) { (void)delta; }
  // Whether that step would leave the timeline's range.
  virtual bool wouldLeaveRange(f32 delta) const {
    (void)delta;
    return false;
  }

  // The current time. Clients read it here rather than from the field: a
  // timeline that shows another one's time answers that one's.
  virtual f32 getCurrentTime() const { return mCurrentTime; }

 protected:
  // References write the time directly, without telling anyone.
  friend class CTimelineControllerRefBase;

  ~ITimelineBase() override = default;

  f32 mCurrentTime = 0.0f;
};

using ITimelineBasePtr = boost::intrusive_ptr<ITimelineBase>;

}  // namespace orvane::collada
