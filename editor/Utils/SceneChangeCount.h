// A count of the changes that can move, hide, reshape or remove a level
// object's box in the world, so that kept tables of object boxes can tell
// that they are out of date.
//
// Contract: a change bumps the count after the node's absolute transform (and
// box) is current, so a table made at the next read of the count sees the
// change. GUI thread only: the count is neither atomic nor locked.
#pragma once

#include <cstdint>

namespace scene_change_detail {
inline uint64_t g_count = 0;
}

// Called by every change of an object's transform, parent, children,
// visibility, frozen state, id, template or scene node, by every change of an
// editor shape node's geometry and by the destruction of an object.
inline void NoteSceneChange() { ++scene_change_detail::g_count; }
inline uint64_t GetSceneChangeCount() { return scene_change_detail::g_count; }
