// What the render device's window tests share: the engine files they stage
// in their working folder, a frame of OpenGL canvases shown and waited for,
// and the canvas's pixels read back through the engine with a screenshot.
#pragma once

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "Orvane/MainOrvaneDevice.h"
#include "orvane/video/IVideoDriver.h"
#include "platform/files.h"
#include "testSupport.h"
#include "video/texturePixelFormat.h"
#include "buildPaths.h"

namespace lanthorn::test {

// The folder the render device reads its shaders, default effects (the
// compositor's blur among them) and editor data from, and the terrain
// builder its effects.
inline void StageEngineFiles(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "editor_data");
  std::filesystem::copy_file(LANTHORN_SHADER_PAK, folder / "Shaders.zip");
  std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, folder / "DefaultEffects.bdae");
  std::filesystem::copy_file(LANTHORN_GAUSS_EFFECTS, folder / "gauss_5x5_faked.bdae");
  std::filesystem::copy_file(LANTHORN_TERRAIN_EFFECTS, folder / "TerrainEffects.bdae");
}

// The editor data the build writes beside the program (the gizmo models,
// the editor's shapes and pictures) in the folder's "editor_data", where
// ./run.sh links them: a level opened there draws its gizmos and logs no
// error for a missing model.
inline void StageEditorData(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "editor_data");
  for (const fs::directory_entry& model :
       fs::directory_iterator(fs::path(LANTHORN_EXECUTABLE).parent_path() / "editor_data"))
    fs::copy_file(model.path(), folder / "editor_data" / model.path().filename(),
                  fs::copy_options::overwrite_existing);
}

// The engine device in a folder of its own with the engine's files and the
// editor data, that folder the working one. A fixture makes it a base listed first, so that
// it outlives the level and the windows that hold engine objects.
struct SStagedEngineDevice {
  explicit SStagedEngineDevice(const char* folderName) : mEngineFolder(folderName) {
    StageEngineFiles(mEngineFolder.path());
    StageEditorData(mEngineFolder.path());
  }
  ScopedTempDir mEngineFolder;
  ScopedWorkingDirectory mEngineCwd{mEngineFolder.path()};
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice mDevice{1, mArgv};
};

// A user's working folder for the built editor: the engine files, the
// editor data (the gizmo models built beside the program) and a copy of the
// sample solution in "harbour". Answers the copy's level "harbour_day.lv".
inline std::filesystem::path StageSampleFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path samples = fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";
  const fs::path copy = folder / "harbour";
  fs::copy(samples, copy, fs::copy_options::recursive);
  StageEngineFiles(folder);
  StageEditorData(folder);
  return copy / "levels" / "harbour_day.lv";
}

// A shown frame holding `count` canvases of that size side by side, filled
// into `canvases`, their windows made with the format (by default the one
// the editor's canvases have); it waits (up to 10 s) until all are on
// screen.
inline wxFrame* ShowCanvasFrame(
    const char* title, int count, int width, int height, std::vector<wxGLCanvas*>& canvases,
    const platform::gl::PixelFormat& format = CMainOrvaneDevice::GetCanvasPixelFormat()) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize);
  wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
  wxGLAttributes attributes;
  platform::gl::ToCanvasAttributes(format, attributes);
  canvases.clear();
  for (int i = 0; i < count; ++i) {
    wxGLCanvas* canvas =
        new wxGLCanvas(frame, attributes, wxID_ANY, wxDefaultPosition, wxSize(width, height));
    canvas->SetMinSize(wxSize(width, height));
    sizer->Add(canvas, 0, wxALL, 0);
    canvases.push_back(canvas);
  }
  frame->SetSizerAndFit(sizer);
  frame->Show();
  const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
  const auto shown = [&canvases] {
    for (wxGLCanvas* canvas : canvases)
      if (!canvas->IsShownOnScreen()) return false;
    return true;
  };
  while (!shown() && wxGetLocalTimeMillis() < deadline) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return frame;
}

// A test's window world: a temporary working folder with the engine files,
// the render device and a shown frame of canvases. The device goes before
// the frame, so that the engine releases its GL objects while the context
// still has a canvas.
struct SRenderDeviceWindow {
  SRenderDeviceWindow(const char* folderName, const char* title, int count, int width, int height,
                      const platform::gl::PixelFormat& format = CMainOrvaneDevice::GetCanvasPixelFormat())
      : folder(folderName), cwd(folder.path()) {
    StageEngineFiles(folder.path());
    device = new CMainOrvaneDevice(1, argv);
    frame = ShowCanvasFrame(title, count, width, height, canvases, format);
  }
  ~SRenderDeviceWindow() {
    delete device;
    frame->Destroy();
    wxTheApp->Yield(true);
  }
  SRenderDeviceWindow(const SRenderDeviceWindow&) = delete;
  SRenderDeviceWindow& operator=(const SRenderDeviceWindow&) = delete;

  ScopedTempDir folder;
  ScopedWorkingDirectory cwd;
  char name[9] = "lanthorn";
  char* argv[2] = {name, nullptr};
  CMainOrvaneDevice* device = nullptr;
  std::vector<wxGLCanvas*> canvases;
  wxFrame* frame = nullptr;
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline void PrintTo(const Rgb& c, std::ostream* out) {
  *out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The canvas's pixels as the engine reads them, top row first.
class Pixels {
 public:
  Pixels(int width, int height) : mWidth(width), mHeight(height) {}
  bool Read(orvane::video::IVideoDriver& driver) {
    mData.assign(static_cast<size_t>(mWidth) * mHeight * 4, 0);
    return driver.readPixels(orvane::core::rect<orvane::s32>(0, 0, mWidth, mHeight),
                             orvane::video::EPF_R8G8B8A8, 0, 0, 1, mData.data());
  }
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * mWidth + x) * 4;
    return {mData[i], mData[i + 1], mData[i + 2]};
  }
  // A binary PPM in the screenshots folder beside the test program.
  void Save(const std::string& name) const {
    const std::filesystem::path folder =
        std::filesystem::path(platform::files::GetExecutableFolder()) / "screenshots";
    std::filesystem::create_directories(folder);
    if (FILE* file = std::fopen((folder / name).c_str(), "wb")) {
      std::fprintf(file, "P6\n%d %d\n255\n", mWidth, mHeight);
      for (size_t i = 0; i < mData.size(); i += 4) std::fwrite(&mData[i], 1, 3, file);
      std::fclose(file);
    }
  }

 private:
  int mWidth;
  int mHeight;
  std::vector<unsigned char> mData;
};

// Destroys a frame and lets its last events run. Declared after the engine
// device, it ends the frame first on every way out of a test: the canvas
// keeps a plain pointer to its camera, which the device's scene holds, and
// the frame's last events (the cursor leaving the canvas as it closes) still
// reach the canvas.
struct FrameCloser {
  wxWeakRef<wxFrame> frame;
  FrameCloser() = default;
  FrameCloser(const FrameCloser&) = delete;
  FrameCloser& operator=(const FrameCloser&) = delete;
  ~FrameCloser() { Close(); }
  // True once the frame is gone.
  bool Close() {
    if (frame) frame->Destroy();
    const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
    do {
      wxTheApp->Yield(true);
    } while (frame && wxGetLocalTimeMillis() < deadline);
    return !frame;
  }
};

}  // namespace lanthorn::test
