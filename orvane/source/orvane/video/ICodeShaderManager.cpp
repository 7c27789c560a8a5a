// The code-shader managers' shared part: drivers, program and code caches,
// keys, the configuration text, the shader pak's index and the move of
// creation to the main thread.
#include "orvane/video/ICodeShaderManager.h"

#include <algorithm>
#include <atomic>

#include "CShaderBatchAdapter.h"
#include "orvane/CTaskHandler.h"
#include "orvane/IDevice.h"
#include "orvane/io/IReadFile.h"
#include "orvane/os.h"
#include "orvane/video/CPlaceholderShader.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SRenderState.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"

namespace orvane::video {

namespace {

// Each missing-file warning is given once per process, whichever manager
// gives it.
std::atomic<bool> gConfigWarningGiven{false};
std::atomic<bool> gPakWarningGiven{false};

// Indexed by the compare function's value up to ECF_ALWAYS, so the order has to follow that enum.
// The text gives the condition for rejecting a fragment, not for keeping it, which is why the row
// runs from "true" to "false".
constexpr const char* ALPHA_FUNC_EXPRESSIONS[] = {"true",     "a >= ref", "a != ref", "a > ref",
                                                  "a <= ref", "a == ref", "a < ref",  "false"};

// The whole file into a new NUL-terminated array; null when it cannot be
// read whole.
std::unique_ptr<char[]> readWhole(io::IReadFile* file, s32& size) {
  // On failure size keeps what was read here, so callers go by the returned pointer, not by size.
  size = file->getSize();
  if (size < 0) return nullptr;
  std::unique_ptr<char[]> text(new char[static_cast<size_t>(size) + 1]);
  // An empty file skips the read and gives an array holding just the NUL, so it differs from a
  // failure, which gives null.
  const s32 read = size ? file->read(text.get(), static_cast<u32>(size)) : 0;
  if (read != size) return nullptr;
  text[static_cast<size_t>(size)] = '\0';
  return text;
}

// Joins the parts without separators, in the iteration order of Options: source "a", extra "b" and
// the option X=1 add "abX1".
void appendOptions(std::string& key, const ICodeShaderManager::SCodeDescription& description) {
  key += description.SourceFile;
  key += description.Extra;
  for (const auto& [name, value] : description.Options) {
    key += name;
    key += value;
  }
}

}  // namespace

// With mainThreadCreation set, getShaderByKey hands a cache miss on another thread over to the
// main thread; without it the calling thread creates the program itself.
ICodeShaderManager::ICodeShaderManager(IVideoDriver* driver, bool mainThreadCreation)
    : IShaderManager(driver), mCodes(INITIAL_BUCKET_COUNT), mMainThreadCreation(mainThreadCreation) {}

ICodeShaderManager::~ICodeShaderManager() = default;

// Returns whatever is registered under the name, or registers a placeholder for it. The lock joins
// lookup, id choice and insertion, so two callers of this method cannot both make a placeholder
// for one name.
IShaderPtr ICodeShaderManager::getOrCreateShader(const char* name) {
  if (!name) return nullptr;
  std::lock_guard<std::mutex> lock(mPlaceholderLock);
  if (const u16 id = mShaders.find(name); id != CShaderCollection::INVALID_ID) return mShaders.get(id);
  // 0xFFFF means "absent": with every other id taken the table is full.
  const u16 id = getNextShaderId();
  if (id == CShaderCollection::INVALID_ID) {
    os::logf(ELL_ERROR, "shader \"%s\": the shader table is full, no placeholder made", name);
    return nullptr;
  }
  const IShaderPtr made(new CPlaceholderShader(id, name, getDriver()));
  // A placeholder the table did not take is not handed out; the smart pointer drops it.
  return addShader(made) != CShaderCollection::INVALID_ID ? made : nullptr;
}

// Repeated calls are harmless: a driver is listed at most once, and removing one that is not
// listed does nothing.
void ICodeShaderManager::registerDriver(IVideoDriver* driver, bool registered) {
  const auto it = std::find(mDrivers.begin(), mDrivers.end(), driver);
  if (registered && it == mDrivers.end())
    mDrivers.push_back(driver);
  else if (!registered && it != mDrivers.end())
    mDrivers.erase(it);
}

bool ICodeShaderManager::isDriverRegistered(const IVideoDriver* driver) const {
  return std::find(mDrivers.begin(), mDrivers.end(), driver) != mDrivers.end();
}

IShaderBatcherPtr ICodeShaderManager::getShaderBatcher(const IShaderPtr& shader) {
  if (!shader) return nullptr;
  // Bound by reference, so the adapter made on the first request stays in the table under the
  // shader's id and later requests get the same one.
  IShaderBatcherPtr& batcher = mBatchers[shader->getID()];
  if (!batcher) batcher = new CShaderBatchAdapter(shader);
  return batcher;
}

u16 ICodeShaderManager::removeUnusedShaders() {
  const u16 removed = IShaderManager::removeUnusedShaders();
  // A code is free once the programs holding it are gone.
  mCodes.removeAll(false);
  // Counts the programs only; codes dropped by the line above are not in the number.
  return removed;
}

// A file system set on the manager wins over the device's. The result is null when the driver or
// its device is missing, so callers test it before opening files.
io::IFileSystem* ICodeShaderManager::getFileSystem() const {
  if (mFileSystem) return mFileSystem.get();
  IVideoDriver* driver = getDriver();
  IDevice* device = driver ? driver->getDevice() : nullptr;
  return device ? device->getFileSystem() : nullptr;
}

// ---- programs ----

IShaderCodePtr ICodeShaderManager::createShaderCode(u8, const SCodeDescription&, bool, u8, io::IReadFile*) {
  // The shared part makes no code itself; on this null getShaderByKey gives up before it asks for
  // a program.
  return nullptr;
}

IShaderPtr ICodeShaderManager::createShaderProgram(const char*, const IShaderCodePtr&, const IShaderCodePtr&, bool,
                                                   u8) {
  return nullptr;
}

// The vertex part comes before the fragment part. The compare function enters the key only with
// the alpha test on, so requests with the test off share one program whatever alphaFunc holds.
// Unlike makeCodeKey, this neither asks the driver for native alpha test nor adds the
// configuration text.
std::string ICodeShaderManager::makeProgramKey(const SCodeDescription& vertex, const SCodeDescription& fragment,
                                               bool alphaTest, u8 alphaFunc) {
  std::string key;
  appendOptions(key, vertex);
  appendOptions(key, fragment);
  if (alphaTest) {
    key += "-at=";
    key += getAlphaFuncName(alphaFunc);
  }
  return key;
}

IShaderPtr ICodeShaderManager::getShader(const SCodeDescription& vertex, const SCodeDescription& fragment,
                                         bool alphaTest, u8 alphaFunc, io::IReadFile* vertexFile,
                                         io::IReadFile* fragmentFile) {
  const std::string key = makeProgramKey(vertex, fragment, alphaTest, alphaFunc);
  // The key's buffer lives in this frame, which is enough even for creation on the main thread,
  // because getShaderByKey waits for that to end.
  return getShaderByKey(key.c_str(), vertex, fragment, alphaTest, alphaFunc, vertexFile, fragmentFile);
}

// Looks in the cache first, then makes both codes, links them and stores the program under its
// key. Failures are not cached, so the next request with the same key tries again.
IShaderPtr ICodeShaderManager::getShaderByKey(const char* key, const SCodeDescription& vertex,
                                              const SCodeDescription& fragment, bool alphaTest, u8 alphaFunc,
                                              io::IReadFile* vertexFile, io::IReadFile* fragmentFile) {
  if (!key) return nullptr;
  if (IShaderPtr cached = findShader(key)) return cached;

  if (mMainThreadCreation && !tbx::IsMainThread()) {
    // Creation needs the main thread's context; there the request starts
    // again from the cache, so a program made meanwhile is found.
    IShaderPtr result;
    // The lambda captures the parameters and result by reference. That holds only because this
    // frame stays alive until Wait returns; leaving earlier would let the task write into a dead
    // stack frame.
    auto* task = new tbx::Task(
        [&] { result = getShaderByKey(key, vertex, fragment, alphaTest, alphaFunc, vertexFile, fragmentFile); },
        false);
    if (!task) return nullptr;
    pushTask(getRenderTaskManager(), task);
    // Blocks until the task has run, so the caller must not hold anything the main thread needs in
    // order to reach it.
    task->Wait();
    delete task;
    return result;
  }

  // The alpha test belongs to the fragment stage, so the vertex code is requested without it.
  // Programs that differ only in their alpha test thus ask for the same vertex code.
  const IShaderCodePtr vertexCode = createShaderCode(ESS_VERTEX, vertex, false, ALPHA_FUNC_ALWAYS, vertexFile);
  if (!vertexCode) return nullptr;
  // With the test off the compare function is set to one fixed value, so an unused alphaFunc
  // cannot lead to separate codes.
  const IShaderCodePtr fragmentCode = createShaderCode(ESS_FRAGMENT, fragment, alphaTest,
                                                       alphaTest ? alphaFunc : ALPHA_FUNC_ALWAYS, fragmentFile);
  if (!fragmentCode) return nullptr;
  IShaderPtr program = createShaderProgram(key, vertexCode, fragmentCode, alphaTest, alphaFunc);
  // Only a linked program with a valid id reaches the cache; otherwise later lookups would return
  // the broken one.
  if (!program || program->getID() == IShader::INVALID_ID || !program->isLinked()) return nullptr;
  addShader(program);
  return program;
}

// ---- codes ----

IShaderCodePtr ICodeShaderManager::findShaderCode(const char* key) const {
  return mCodes.get(mCodes.find(key));
}

// The code is filed under its own name, so that name must equal the key later given to
// findShaderCode. Null is ignored.
void ICodeShaderManager::addShaderCode(const IShaderCodePtr& code) {
  if (code) mCodes.insert(code->getName(), code);
}

// ---- keys ----

bool ICodeShaderManager::keysCarryAlphaTest(bool alphaTest) const {
  const IVideoDriver* driver = getDriver();
  // A driver with native alpha test needs no test in the shader, so codes with and without it can
  // share a key. Without a driver the feature counts as absent and the key carries the test.
  return alphaTest && !(driver && driver->queryFeature(NATIVE_ALPHA_TEST_FEATURE));
}

// Null texts count as empty. The configuration is part of the key because it is part of the
// source, so the same file under another configuration gets another key.
std::string ICodeShaderManager::makeCodeKey(const char* sourceFile, const char* extra, const char* defines,
                                            bool alphaTest, u8 alphaFunc) const {
  std::string key;
  key += sourceFile ? sourceFile : "";
  key += extra ? extra : "";
  key += defines ? defines : "";
  key += getConfig();
  if (keysCarryAlphaTest(alphaTest)) {
    key += "-at=";
    key += getAlphaFuncName(alphaFunc);
  }
  return key;
}

// Builds the key as it stands in the pak's index. Source "basic", the vertex stage, no extra,
// defines "A\nB" and configuration "C" give "basic.vert;;A^BC". Both semicolons stay even when
// extra is empty.
std::string ICodeShaderManager::buildPakKey(const char* sourceFile, u8 stage, const char* extra,
                                            const char* defines, const char* config, bool carryAlphaTest,
                                            u8 alphaFunc) {
  std::string key;
  key += sourceFile ? sourceFile : "";
  key += stage == ESS_VERTEX ? ".vert;" : ".frag;";
  key += extra ? extra : "";
  key += ';';
  // Line feeds from here on would break the index's lines.
  const size_t joined = key.size();
  key += defines ? defines : "";
  key += config ? config : "";
  if (carryAlphaTest) {
    key += "-at=";
    key += getAlphaFuncName(alphaFunc);
  }
  // Only defines, configuration and alpha suffix are rewritten; source name and extra stay as
  // given. For the configuration this reverses loadConfig, which turned '^' into line feeds.
  std::replace(key.begin() + static_cast<std::ptrdiff_t>(joined), key.end(), '\n', '^');
  return key;
}

std::string ICodeShaderManager::makePakKey(const char* sourceFile, u8 stage, const char* extra,
                                           const char* defines, bool alphaTest, u8 alphaFunc) const {
  TBX_ASSERT_MSG(!alphaTest || stage == ESS_FRAGMENT,
                 "alpha test should always be set as disabled for vertex shaders; review code logic!");
  return buildPakKey(sourceFile, stage, extra, defines, getConfig(), keysCarryAlphaTest(alphaTest), alphaFunc);
}

const char* ICodeShaderManager::findPakEntry(const char* sourceFile, u8 stage, const char* extra,
                                             const char* defines, bool alphaTest, u8 alphaFunc) const {
  // Without an index there is nothing to match, so the cost of building the key is saved.
  if (mPakEntries.empty()) return nullptr;
  const std::string key = makePakKey(sourceFile, stage, extra, defines, alphaTest, alphaFunc);
  const auto it = mPakEntries.find(key.c_str());
  // Returns the index's own copy of the key, which points into mPakText, not the local string that
  // dies here. It is valid until the pak text is replaced.
  return it == mPakEntries.end() ? nullptr : it->first;
}

const char* ICodeShaderManager::findPakEntryName(const char* pakKey) const {
  const auto it = pakKey ? mPakEntries.find(pakKey) : mPakEntries.end();
  return it == mPakEntries.end() ? nullptr : it->second;
}

// Gives null and length 0 for a value above ECF_ALWAYS; length may be null when the caller does
// not need it.
const char* ICodeShaderManager::getAlphaFuncExpression(u8 alphaFunc, u32* length) {
  const bool known = alphaFunc <= ECF_ALWAYS;
  TBX_ASSERT_MSG(known, "corrupt alpha func value");
  const char* expression = known ? ALPHA_FUNC_EXPRESSIONS[alphaFunc] : nullptr;
  if (length) *length = expression ? static_cast<u32>(std::strlen(expression)) : 0;
  return expression;
}

// Out-of-range values still give a text, so building a key never reads past the name table.
const char* ICodeShaderManager::getAlphaFuncName(u8 alphaFunc) {
  return alphaFunc <= ECF_ALWAYS ? getCompareFuncNames()[alphaFunc] : "unknown";
}

// ---- configuration and pak ----

void ICodeShaderManager::loadConfig(const char* fileName) {
  // A length of -1 means nothing is loaded yet; after a successful load, even of an empty file,
  // later calls return here.
  if (mConfigLength != -1 || !fileName) return;
  io::IFileSystem* fileSystem = getFileSystem();
  io::IReadFilePtr file = fileSystem ? fileSystem->createAndOpenFile(fileName) : nullptr;
  if (file) {
    s32 size = 0;
    std::unique_ptr<char[]> text = readWhole(file.get(), size);
    if (text) {
      // The file writes line feeds as '^'; they become real ones before the text reaches sources
      // and keys.
      std::replace(text.get(), text.get() + size, '^', '\n');
      // A NUL inside the file would cut the keys short of the text the
      // sources get: the text ends there for both.
      mConfigLength = static_cast<s32>(std::strlen(text.get()));
      mConfig = std::move(text);
      return;
    }
    os::logf(ELL_ERROR, "error reading %s", fileName);
  }
  if (!gConfigWarningGiven.exchange(true)) {
    os::logf(ELL_WARNING, "%s not found; if you do not need one, create an empty one.", fileName);
    mConfigLength = 0;
  }
}

// Cuts one line in place and indexes it by key. In "lit.bin;1;0;basic.vert;;A" the first semicolon
// ends the name, the flags sit one and three characters after it, and the key starts five after
// it. The map stores pointers into the text, so the buffer must outlive the entries.
bool ICodeShaderManager::parsePakLine(char*& position, char* end, u32 lineNumber, const char* path) {
  char* line = position;
  char* lineFeed = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
  if (!lineFeed) {
    os::logf(ELL_ERROR, "%s(%u): line without a line feed at the end, ignored", path, lineNumber);
    position = end;
    return false;
  }
  // Moves on before the line is checked, so a malformed line is skipped and the caller's loop
  // still advances.
  position = lineFeed + 1;
  if (position < end && *position == '\r') ++position;
  // Drops the carriage return of a "\r\n" ending, which would otherwise become part of the key.
  // The first test avoids reading before an empty line's start.
  char* contentEnd = lineFeed > line && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;

  char* nameEnd = static_cast<char*>(std::memchr(line, ';', static_cast<size_t>(contentEnd - line)));
  // Needs the digit and its semicolon inside the content, so a short line fails here rather than
  // being read into the next one. An empty key after the second flag is accepted.
  const auto flagAt = [&](char* at) { return at + 1 < contentEnd && (*at == '0' || *at == '1') && at[1] == ';'; };
  if (!nameEnd || !flagAt(nameEnd + 1) || !flagAt(nameEnd + 3)) {
    os::logf(ELL_ERROR, "%s(%u): malformed line (entry;0|1;0|1;key expected), ignored", path, lineNumber);
    return false;
  }
  *nameEnd = '\0';
  // The digits become bytes 0 and 1 and stay behind the name's NUL, so the flags can be reached
  // from the name pointer alone.
  nameEnd[1] = static_cast<char>(nameEnd[1] == '0' ? 0 : 1);
  nameEnd[3] = static_cast<char>(nameEnd[3] == '0' ? 0 : 1);
  *contentEnd = '\0';
  // An equal key keeps its first entry.
  mPakEntries.emplace(nameEnd + 5, line);
  return true;
}

void ICodeShaderManager::setShaderPakText(std::unique_ptr<char[]> text, s32 size, const char* path) {
  // The entries point into the old text, so they go before it is freed.
  mPakEntries.clear();
  mPakText = std::move(text);
  // Set even for a null or empty text, so a later loadShaderPak does not replace what was given
  // here.
  mPakLoaded = true;
  if (!mPakText || size <= 0) return;
  char* position = mPakText.get();
  char* end = position + size;
  // Lines count from 1 for the messages; each call moves position forward, which ends the loop.
  for (u32 line = 1; position < end; ++line) parsePakLine(position, end, line, path ? path : "");
}

void ICodeShaderManager::loadShaderPak(const char* directory) {
  if (mPakLoaded || !directory) return;
  const std::string path = std::string(directory) + "/file.map";
  io::IFileSystem* fileSystem = getFileSystem();
  io::IReadFilePtr file = fileSystem ? fileSystem->createAndOpenFile(path.c_str()) : nullptr;
  if (file) {
    s32 size = 0;
    std::unique_ptr<char[]> text = readWhole(file.get(), size);
    if (!text) {
      os::logf(ELL_ERROR, "error reading %s", path.c_str());
      // A file that exists but cannot be read is not tried again.
      mPakLoaded = true;
      return;
    }
    setShaderPakText(std::move(text), size, path.c_str());
    return;
  }
  if (!gPakWarningGiven.exchange(true)) {
    os::logf(ELL_WARNING,
             "%s not found; if you do not use a shader pak, provide an %s (which can be empty in some cases)",
             path.c_str(), path.c_str());
    mPakLoaded = true;
  }
}

}  // namespace orvane::video
