#!/usr/bin/env python3
"""Counts what an OpenGL trace of the editor spends per draw.

Reads the text of `apitrace dump --color=never TRACE` and reports, over the
frames after the first few (loading and first-use calls left out): GL calls
per draw, state-setting calls per draw, and how many of those set a value
already in force in their context. Vertex attribute pointers into client
memory show in a dump as copied blobs, whose addresses are gone: they count
as changes, never as repeats. Also: the buffer objects made over the whole
trace and the buffer uploads and attribute pointers of the counted frames,
and the draws that repeat the draw before them exactly (the same call, with
nothing but calls that change nothing between them).

  apitrace dump --color=never editor.trace | bench/glTraceCounts.py [--skip-frames 3]
"""
import argparse
import re
import sys
from collections import Counter

CALL = re.compile(r"^(\d+) (\w+)\((.*)\)(?: = .*)?(?: // fake)?$")
DRAWS = {"glDrawArrays", "glDrawElements", "glDrawArraysInstanced", "glDrawElementsInstanced",
         "glDrawRangeElements", "glMultiDrawArrays", "glMultiDrawElements"}
FRAME_END = {"glXSwapBuffers", "eglSwapBuffers"}


def arguments(text):
    """name = value pairs at the top level of an argument list."""
    values, depth, start = {}, 0, 0
    parts = []
    for i, c in enumerate(text):
        if c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    for part in parts:
        name, _, value = part.strip().partition(" = ")
        values[name] = value
    return values


class Context:
    def __init__(self):
        self.state = {}
        self.program = "0"
        self.unit = "GL_TEXTURE0"
        self.bound = {}

    def key_and_value(self, name, a):
        """The state a call sets and the value it gives, or None for calls
        that set no remembered state."""
        if name in ("glEnable", "glDisable"):
            return ("enable", a["cap"]), name == "glEnable"
        if name in ("glEnableVertexAttribArray", "glDisableVertexAttribArray"):
            return ("array", a["index"]), name == "glEnableVertexAttribArray"
        if name == "glUseProgram":
            return ("program",), a["program"]
        if name == "glActiveTexture":
            return ("unit",), a["texture"]
        if name == "glBindTexture":
            return ("texture", self.unit, a["target"]), a["texture"]
        if name == "glBindBuffer":
            return ("buffer", a["target"]), a["buffer"]
        if name.startswith("glUniform"):
            location = a.get("location")
            value = {k: v for k, v in a.items() if k != "location"}
            return ("uniform", self.program, location), repr(sorted(value.items()))
        if name == "glVertexAttribPointer":
            if "blob(" in a.get("pointer", ""):
                return ("attribute", a["index"]), object()
            return ("attribute", a["index"]), repr(sorted(a.items()))
        if name == "glVertexAttrib4f":
            return ("constant", a["index"]), repr(sorted(a.items()))
        if name.startswith("glTexParameter"):
            return ("texparameter", self.bound.get((self.unit, a["target"])), a["target"], a["pname"]), a["param"]
        fixed = ("glDepthMask", "glDepthFunc", "glBlendFunc", "glBlendFuncSeparate", "glBlendEquation",
                 "glCullFace", "glFrontFace", "glAlphaFunc", "glColorMask", "glPolygonOffset", "glViewport",
                 "glScissor", "glStencilFunc", "glStencilOp", "glStencilMask", "glLineWidth", "glPolygonMode",
                 "glClearColor", "glClearDepth", "glClearStencil", "glBlendColor", "glDepthRange")
        if name in fixed:
            return (name,), repr(sorted(a.items()))
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--skip-frames", type=int, default=3)
    options = parser.parse_args()
    contexts = {}
    context = contexts.setdefault(None, Context())
    frame = 0
    calls = draws = setting = repeated = programs_without_draw = 0
    repeats = Counter()
    last_program_call_drawn = True
    made = Counter()  # over the whole trace
    sent = Counter()  # in the counted frames
    last_draw, changed_since_draw, repeated_draws = None, True, 0
    for line in sys.stdin:
        match = CALL.match(line.rstrip("\n"))
        if not match:
            continue
        name, a = match.group(2), arguments(match.group(3))
        if name in ("glXMakeCurrent", "eglMakeCurrent", "glXMakeContextCurrent"):
            context = contexts.setdefault(a.get("ctx", a.get("context")), Context())
            continue
        counted = frame >= options.skip_frames
        if name in FRAME_END:
            frame += 1
            continue
        if counted:
            calls += 1
        if name in ("glGenBuffers", "glBufferData"):
            made[name] += 1
        if counted and name in ("glBufferData", "glBufferSubData", "glMapBufferRange", "glVertexAttribPointer"):
            sent[name] += 1
        if name in DRAWS:
            last_program_call_drawn = True
            text = name + "(" + match.group(3) + ")"
            if counted:
                draws += 1
                if text == last_draw and not changed_since_draw:
                    repeated_draws += 1
            last_draw, changed_since_draw = text, False
            continue
        found = context.key_and_value(name, a)
        if found is None:
            if not name.startswith("glGet"):
                changed_since_draw = True
            continue
        key, value = found
        same = key in context.state and context.state[key] == value
        if not same:
            changed_since_draw = True
        if name == "glUseProgram":
            if counted and not last_program_call_drawn:
                programs_without_draw += 1
            last_program_call_drawn = False
            context.program = value
        elif name == "glActiveTexture":
            context.unit = value
        elif name == "glBindTexture":
            context.bound[(context.unit, a["target"])] = value
        context.state[key] = value
        if counted:
            setting += 1
            if same:
                repeated += 1
                repeats[name] += 1
    frames = max(0, frame - options.skip_frames)
    print("frames counted: %d; draws: %d; GL calls: %d" % (frames, draws, calls))
    if draws:
        print("GL calls per draw: %.2f; state-setting calls per draw: %.2f" % (calls / draws, setting / draws))
    if setting:
        print("state-setting calls that repeat the value in force: %d of %d (%.1f %%)"
              % (repeated, setting, 100.0 * repeated / setting))
    print("programs made current and replaced before any draw: %d" % programs_without_draw)
    print("buffer objects over the whole trace: glGenBuffers %d, glBufferData %d"
          % (made["glGenBuffers"], made["glBufferData"]))
    per_frame = max(frames, 1)
    print("per counted frame: glBufferData %.1f, glBufferSubData %.1f, glMapBufferRange %.1f, "
          "glVertexAttribPointer %.1f" % tuple(sent[n] / per_frame for n in (
              "glBufferData", "glBufferSubData", "glMapBufferRange", "glVertexAttribPointer")))
    print("draws that repeat the draw before them exactly: %d" % repeated_draws)
    for name, count in repeats.most_common(10):
        print("  repeated %s: %d" % (name, count))


if __name__ == "__main__":
    main()
