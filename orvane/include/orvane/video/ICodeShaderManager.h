// The base of the code-shader managers: the shader manager of the drivers
// that build programs from source text. It caches compiled stage codes by
// code key and linked programs by program key, reads the optional
// configuration text and the shader pak's index "file.map", and moves
// creation to the main thread. Compiling and linking belong to the concrete
// flavour (the GLSL manager).
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/CNamedIdCollection.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/video/IShaderBatcher.h"
#include "orvane/video/IShaderCode.h"
#include "orvane/video/IShaderManager.h"

namespace orvane::io {
class IReadFile;
}

namespace orvane::video {

class IVideoDriver;

// Reads one "#define NAME value" line of a GLSL compiler-option text (blank
// lines and "//" comment lines skipped): the position at the end of that
// line, or null at the end of the text and on any other line (reported).
const char* parseGLSLCompilerOption(const char* text, std::string& name, std::string& value);

class ICodeShaderManager : public IShaderManager {
 public:
  // What a caller gives per stage: the source file, an extra text (empty:
  // none) and the options, each of which becomes one define line.
  struct SCodeDescription {
    std::string SourceFile;
    std::string Extra;
    std::map<std::string, std::string> Options;
  };

  // The feature bit of drivers that test alpha in the fixed-function stage.
  static constexpr u32 NATIVE_ALPHA_TEST_FEATURE = 38;
  static constexpr u8 ALPHA_FUNC_ALWAYS = 7;

  // mainThreadCreation: creation asked for on another thread runs as a task
  // on the main thread while the caller waits.
  explicit ICodeShaderManager(IVideoDriver* driver, bool mainThreadCreation = true);
  ~ICodeShaderManager() override;

  // Adds (registered true) or removes a driver that uses the manager.
  void registerDriver(IVideoDriver* driver, bool registered);
  bool isDriverRegistered(const IVideoDriver* driver) const;

  // The programs nothing outside the manager holds, then the codes no
  // program holds any more; the number of programs removed.
  u16 removeUnusedShaders() override;
  // The codes no program holds any more.
  virtual void releaseUnusedCodes() { mCodes.removeAll(false); }
  // Drops every batching object (the driver's context goes away).
  virtual void releaseAll() { mBatchers.clear(); }

  // The batching object of the shader's id, made on first request.
  IShaderBatcherPtr getShaderBatcher(const IShaderPtr& shader);

  // ---- programs from sources ----
  // One stage's code, compiled; none when it cannot be made. This base
  // compiles nothing.
  virtual IShaderCodePtr createShaderCode(u8 stage, const SCodeDescription& description, bool alphaTest,
                                          u8 alphaFunc, io::IReadFile* file);
  // A program linked from two codes, named by the key and given the next
  // free shader id; none when it cannot be made. This base links nothing.
  virtual IShaderPtr createShaderProgram(const char* key, const IShaderCodePtr& vertex,
                                         const IShaderCodePtr& fragment, bool alphaTest, u8 alphaFunc);

  // The program of the two stages: the cached one, or a new one linked and
  // cached; none when a stage does not compile or the program does not link.
  IShaderPtr getShader(const SCodeDescription& vertex, const SCodeDescription& fragment, bool alphaTest,
                       u8 alphaFunc, io::IReadFile* vertexFile = nullptr, io::IReadFile* fragmentFile = nullptr);
  IShaderPtr getShaderByKey(const char* key, const SCodeDescription& vertex, const SCodeDescription& fragment,
                            bool alphaTest, u8 alphaFunc, io::IReadFile* vertexFile = nullptr,
                            io::IReadFile* fragmentFile = nullptr);
  static std::string makeProgramKey(const SCodeDescription& vertex, const SCodeDescription& fragment,
                                    bool alphaTest, u8 alphaFunc);

  // The shader registered under the name, or a new placeholder (a shader
  // with no program) registered under it with the next free id.
  IShaderPtr getOrCreateShader(const char* name);

  // ---- the code cache ----
  IShaderCodePtr findShaderCode(const char* key) const;
  // Registers the code under its name, which must be new (reported).
  void addShaderCode(const IShaderCodePtr& code);
  u32 getShaderCodeCount() const { return mCodes.getCount(); }

  // ---- configuration and shader pak ----
  // Reads the configuration once ("^" becomes a line feed); a missing file
  // warns once per process.
  void loadConfig(const char* fileName);
  // Reads "<directory>/file.map" once; a missing index warns once per
  // process. Faulty lines are logged and left out.
  void loadShaderPak(const char* directory);
  // Takes the text of an index (size bytes and a NUL after them) as the
  // pak's entries; path names it in messages.
  void setShaderPakText(std::unique_ptr<char[]> text, s32 size, const char* path);
  // The configuration text; empty until loaded or when there is none.
  const char* getConfig() const { return mConfig ? mConfig.get() : ""; }
  s32 getConfigLength() const { return mConfigLength; }
  bool isShaderPakLoaded() const { return mPakLoaded; }
  u32 getPakEntryCount() const { return static_cast<u32>(mPakEntries.size()); }

  // Whether a stage's keys and text carry the alpha test: fragment stages
  // with the test, on drivers without the fixed-function one.
  bool keysCarryAlphaTest(bool alphaTest) const;
  std::string makeCodeKey(const char* sourceFile, const char* extra, const char* defines, bool alphaTest,
                          u8 alphaFunc) const;
  std::string makePakKey(const char* sourceFile, u8 stage, const char* extra, const char* defines,
                         bool alphaTest, u8 alphaFunc) const;
  // The pak key from its parts, for the tools that write "file.map":
  // carryAlphaTest is keysCarryAlphaTest of the manager that will read it.
  static std::string buildPakKey(const char* sourceFile, u8 stage, const char* extra, const char* defines,
                                 const char* config, bool carryAlphaTest, u8 alphaFunc);
  // The entry's key text inside the pak (flag 2 is four characters before
  // it, flag 3 two); null when the pak has no such entry.
  const char* findPakEntry(const char* sourceFile, u8 stage, const char* extra, const char* defines,
                           bool alphaTest, u8 alphaFunc) const;
  // The entry name of a pak key; null when there is none.
  const char* findPakEntryName(const char* pakKey) const;

  // The condition under which a fragment is discarded, by E_COMPARE_FUNC;
  // null (reported) and length 0 for other values.
  static const char* getAlphaFuncExpression(u8 alphaFunc, u32* length = nullptr);
  // "never" ... "always"; "unknown" for other values.
  static const char* getAlphaFuncName(u8 alphaFunc);

  // The file system the configuration, the pak and the sources are read
  // through: the one set here, else the driver's device's.
  void setFileSystem(io::IFileSystemPtr fileSystem) { mFileSystem = std::move(fileSystem); }
  io::IFileSystem* getFileSystem() const;
  bool getMainThreadCreation() const { return mMainThreadCreation; }

 protected:
  // Byte-wise order of the pak's keys.
  struct SLessText {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
  };

  core::CNamedIdCollection<IShaderCode> mCodes;

 private:
  // One line of the pak index from start (within [start, end)); the next
  // line's start. False when the line is faulty (logged).
  bool parsePakLine(char*& position, char* end, u32 lineNumber, const char* path);

  std::vector<IVideoDriver*> mDrivers;
  std::unordered_map<u16, IShaderBatcherPtr> mBatchers;
  std::unique_ptr<char[]> mConfig;
  std::unique_ptr<char[]> mPakText;
  s32 mConfigLength = -1;
  std::map<const char*, const char*, SLessText> mPakEntries;
  bool mPakLoaded = false;
  bool mMainThreadCreation;
  // Two threads asking for one new name get one placeholder.
  std::mutex mPlaceholderLock;
  io::IFileSystemPtr mFileSystem;
};

using ICodeShaderManagerPtr = boost::intrusive_ptr<ICodeShaderManager>;

}  // namespace orvane::video
