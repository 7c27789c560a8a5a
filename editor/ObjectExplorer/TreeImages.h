// The image lists of the explorer trees: the five item icons ("icon1" to
// "icon5") at a chosen size and the check boxes of their state images.
#pragma once

#include <initializer_list>

class wxImageList;

// "icon1" (document), "icon2" (highlighted document), "icon3" (closed
// folder), "icon4" (highlighted closed folder), "icon5" (open folder),
// rescaled to size x size unless the resources already have that width.
wxImageList* MakeTreeItemImages(int size);
// The named check boxes in order, at the first one's size and unscaled.
wxImageList* MakeTreeStateImages(std::initializer_list<const char*> names);
