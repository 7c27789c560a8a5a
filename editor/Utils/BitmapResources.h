// The program's bitmap resources, looked up by resource name. The images are
// small glyphs drawn on request.
#pragma once

#include <wx/bitmap.h>

// The bitmap of the resource name; an invalid bitmap (IsOk false) for a name
// the program has no resource of.
wxBitmap GetBitmapResource(const char* name);
