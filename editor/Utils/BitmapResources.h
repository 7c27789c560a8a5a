// The program's bitmap resources, looked up by resource name. The images are
// small glyphs, each drawn when first asked for and shared from then on.
#pragma once

#include <initializer_list>

#include <wx/bitmap.h>

class wxImageList;

// The bitmap of the resource name; an invalid bitmap (IsOk false) for a name
// the program has no resource of.
wxBitmap GetBitmapResource(const char* name);

// The explorer trees' item images "icon1" to "icon5" (document, highlighted
// document, closed folder, highlighted closed folder, open folder) at size x
// size: drawn at their own size when that is the size asked for, rescaled
// otherwise. The caller owns the list.
wxImageList* MakeTreeItemIcons(int size);
// The named check images at the size of the first, unscaled, in order.
wxImageList* MakeTreeStateIcons(std::initializer_list<const char*> names);
