/*
 * Builds new image lists for trees from named bitmap resources, one scaled to a requested square
 * size and one sized by its first bitmap. Images keep the order of their names, and the caller
 * receives a raw pointer that it must hand to an owner.
 */
#include "ObjectExplorer/TreeImages.h"

#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include "Utils/BitmapResources.h"

wxImageList* MakeTreeItemImages(int size) {
  wxBusyCursor busy;
  static const char* const kNames[] = {"icon1", "icon2", "icon3", "icon4", "icon5"};
  auto* list = new wxImageList(size, size, true);
  const wxBitmap first = GetBitmapResource(kNames[0]);
  for (const char* name : kNames) {
    const wxBitmap bitmap = GetBitmapResource(name);
    if (first.IsOk() && first.GetWidth() == size)
      list->Add(bitmap);
    else
      list->Add(wxBitmap(bitmap.ConvertToImage().Rescale(size, size)));
  }
  return list;
}

wxImageList* MakeTreeStateImages(std::initializer_list<const char*> names) {
  // The size comes from the first name, so the list of names must not be empty.
  const wxBitmap first = GetBitmapResource(*names.begin());
  auto* list = new wxImageList(first.GetWidth(), first.GetHeight(), true);
  for (const char* name : names) list->Add(GetBitmapResource(name));
  return list;
}
