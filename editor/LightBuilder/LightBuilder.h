// The light builder: the bake settings of the lightmapper and the lighting
// data of the level. Lightmaps cannot be baked yet; the builder keeps its
// default settings.
#pragma once

#include <wx/string.h>

class CLightBuilder {
 public:
  // Default bake settings; publishes the instance.
  CLightBuilder();
  ~CLightBuilder();
  CLightBuilder(const CLightBuilder&) = delete;
  CLightBuilder& operator=(const CLightBuilder&) = delete;

  static CLightBuilder* GetSingleton();

  // Reads the bake settings file. The settings format arrives with the
  // lightmapper, so this build always keeps the defaults and logs so.
  void LoadSettings(const wxString& path);
  // Writes the bake settings file. The settings format arrives with the
  // lightmapper: nothing is written yet and the log says so.
  void SaveSettings(const wxString& path);
};
