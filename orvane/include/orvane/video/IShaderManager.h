// The base of every driver's shader manager: the registry of its shader
// programs by name and 16-bit id (with a companion per shader), the folders
// shader files are looked for in, and the clean-up steps of the driver.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/CNamedIdCollection.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CShaderCompanion.h"
#include "orvane/video/IShader.h"

namespace orvane::video {

class IVideoDriver;

class IShaderManager : public virtual IReferenceCounted {
 public:
  using CShaderCollection = core::CNamedIdCollection<IShader, CShaderCompanion>;
  static constexpr u32 INITIAL_BUCKET_COUNT = 32;

  // Keeps the driver pointer only (the driver may still be under
  // construction); the working directory is "." until setDriver.
  explicit IShaderManager(IVideoDriver* driver = nullptr);
  ~IShaderManager() override;
  IShaderManager(const IShaderManager&) = delete;
  IShaderManager& operator=(const IShaderManager&) = delete;

  // Stores the driver and takes the working directory of its device's file
  // system; with addWorkingDirectory the working directory is also appended
  // to the search directories.
  virtual void setDriver(IVideoDriver* driver, bool addWorkingDirectory);
  // Removes every shader nothing outside the manager references; the number
  // removed.
  virtual u16 removeUnusedShaders();
  // Lets every registered shader release what the graphics API holds for
  // it; the shaders stay registered.
  virtual void releaseAllDeviceObjects();
  virtual CShaderCompanionPtr createShaderCompanion(IShader* shader);
  // Asked by a shader whose debugger substitute slot is empty. Managers that
  // can build a substitute program make it and hand it to
  // IShader::setDebuggerSubstitute; this base builds none.
  virtual void createDebuggerSubstitute(IShader* shader, u8 slot);
  // The debugger's shader tool: compiles source as a code of its own,
  // "debug_shader", of the stage (0 vertex, 1 fragment), puts the
  // compiler's log into log and lets the code go. False when this manager
  // has no compiler (this base).
  virtual bool compileDebugShader(u8 stage, const char* source, std::string& log);

  IVideoDriver* getDriver() const { return mDriver; }

  // Adds a directory unless an equal one is listed, first or last.
  void addSearchDirectory(const char* directory, bool atFront = false);
  const std::vector<std::string>& getSearchDirectories() const { return mSearchDirectories; }
  const std::string& getWorkingDirectory() const { return mWorkingDirectory; }

  // Registers a shader under its own name; the id it gets (which is the
  // shader's own id when the shader was made with getNextShaderId).
  u16 addShader(const IShaderPtr& shader);
  u16 getNextShaderId() const { return mShaders.getNextFreeId(); }
  IShaderPtr findShader(const char* name) const;
  IShaderPtr getShader(u16 id) const { return mShaders.get(id); }
  u32 getShaderCount() const { return mShaders.getCount(); }
  // Every shader, in id order.
  std::vector<IShaderPtr> getShaders() const { return mShaders.getValues(); }

  // The companion of the registered shader of that id, made on first
  // request; null for an id without a shader.
  CShaderCompanionPtr getShaderCompanion(u16 id);
  // Drops every companion nothing but the manager holds; the number dropped.
  u16 releaseUnusedShaderCompanions();

 protected:
  CShaderCollection mShaders;

 private:
  IVideoDriver* mDriver;
  std::vector<std::string> mSearchDirectories;
  std::string mWorkingDirectory = ".";
};

using IShaderManagerPtr = boost::intrusive_ptr<IShaderManager>;

}  // namespace orvane::video
