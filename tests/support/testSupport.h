// Scope guards shared by the tests: an environment variable set for one scope,
// a fresh temporary folder, a working directory taken for one scope and a
// process locale that writes numbers with a decimal comma.
#pragma once

#include <cerrno>
#include <chrono>
#include <clocale>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace lanthorn::test {

// How long a test waits for a window, a process, a file or a thread before
// it gives up. Generous, because a loaded machine (a sanitizer build under
// parallel ctest) must never fail a test; every wait ends as soon as what it
// waits for has happened, so a passing test never takes this long.
inline constexpr std::chrono::seconds kGenerousWait{120};

// Processor seconds this process has used so far. Time bounds and cost ratios
// are measured with it rather than the wall clock, which other work on a
// loaded machine stretches by any factor.
inline double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Sets an environment variable, or clears it when the value is null, and puts
// back the previous value (or absence) on destruction.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (mOld)
      setenv(mName.c_str(), mOld->c_str(), 1);
    else
      unsetenv(mName.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string mName;
  std::optional<std::string> mOld;
};

// A new empty folder under the temp folder, removed with everything in it on
// destruction. mkdtemp makes the name unique, so tests run in parallel
// processes never share one.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(const std::string& prefix = "lanthorn-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    mPath = pattern;
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return mPath; }

 private:
  std::filesystem::path mPath;
};

// Makes a folder the working directory and returns to the previous one on
// destruction.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& folder)
      : mPrevious(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(mPrevious, ignored);
  }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path mPrevious;
};

// Switches the process to the first installed locale whose decimal point is
// a comma, and back to "C" on destruction. Machines without one keep "C":
// name() is then null and the test checks what it can without.
class ScopedCommaLocale {
 public:
  ScopedCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                             "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) == nullptr) continue;
      if (std::localeconv()->decimal_point[0] == ',') {
        mName = name;
        return;
      }
    }
    std::setlocale(LC_ALL, "C");
  }
  ~ScopedCommaLocale() { std::setlocale(LC_ALL, "C"); }
  ScopedCommaLocale(const ScopedCommaLocale&) = delete;
  ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

  const char* name() const { return mName; }

 private:
  const char* mName = nullptr;
};

// The whole content of a file, read with the standard library (empty when it
// cannot be read), and a file written whole with the standard library: tests
// check the framework's files with a reader that is not the framework's.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A parameter-set file (UTF-16LE with its byte-order mark) whose
// "attributes" element holds the body, one element a line.
inline std::string ParamSetFile(const std::string& body) {
  const std::string text = "<?xml version=\"1.0\"?>\r\n<attributes>\r\n" + body + "</attributes>\r\n";
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Entries of one kind in a log whose GetEntries() lists entry pointers with
// an m_kind (the editor's log); kept generic so this header stays free of
// the editor's classes.
template <class Log>
int CountLogEntries(const Log& log, int kind) {
  int n = 0;
  for (const auto* entry : log.GetEntries()) n += entry->m_kind == kind ? 1 : 0;
  return n;
}

}  // namespace lanthorn::test
