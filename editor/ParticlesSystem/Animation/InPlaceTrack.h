// An emitter's optional track kept inside the emitter itself: making one
// takes no memory of its own, so an emitter read from a file with its tracks
// costs a few blocks fewer. It reads like the owning pointer it replaces.
#pragma once

#include <cstddef>
#include <optional>

namespace cindel {

template <typename Track>
class CInPlaceTrack {
 public:
  CInPlaceTrack() = default;
  CInPlaceTrack(const CInPlaceTrack&) = delete;
  CInPlaceTrack& operator=(const CInPlaceTrack&) = delete;

  // A new, empty track in place of the one held (if any).
  Track* emplace() { return &m_track.emplace(); }
  void reset() { m_track.reset(); }

  // The track belongs to the emitter, not the holder: like the pointer it
  // replaces, a const holder still hands out a track to change.
  Track* get() const { return m_track ? &*m_track : nullptr; }
  Track* operator->() const { return get(); }
  Track& operator*() const { return *m_track; }
  explicit operator bool() const { return m_track.has_value(); }
  friend bool operator==(const CInPlaceTrack& held, std::nullptr_t) { return !held.m_track; }

 private:
  mutable std::optional<Track> m_track;
};

}  // namespace cindel
