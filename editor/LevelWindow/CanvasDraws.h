// How many pictures a canvas has made: each draw that reached the screen
// (through the render device, then a buffer swap) counts once, from the
// canvas's creation on. What a test reads to see that a view draws only when
// its picture is out of date.
#pragma once

class COrvaneCanvas;

int CountCanvasDraws(const COrvaneCanvas* canvas);
