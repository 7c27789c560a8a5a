// The path value of the virtual file system: text with '/' separators, split
// lexically into root name, root directory and elements without touching the
// disk, with iteration, comparison and joining.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tbx/limitString.h"

namespace tbx::fs2 {

constexpr size_t kNpos = static_cast<size_t>(-1);

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The primitive rules on a text of `size` bytes; kNpos stands for "none".
size_t RootDirectoryStart(const char* t, size_t size);
bool IsRootSeparator(const char* t, size_t pos);
size_t FilenamePos(const char* t, size_t end);
void FirstElement(const char* t, size_t size, size_t& pos, size_t& length, size_t limit = kNpos);
size_t ParentPathEnd(const char* t, size_t size);

class Path {
 public:
  class Iterator {
   public:
    Iterator() = default;
    const LimitString& operator*() const { return mElement; }
    const LimitString* operator->() const { return &mElement; }
    Iterator& operator++();
    Iterator& operator--();
    bool operator==(const Iterator& other) const { return mPath == other.mPath && mPos == other.mPos; }
    bool operator!=(const Iterator& other) const { return !(*this == other); }
    uint32_t GetPosition() const { return mPos; }

   private:
    friend class Path;
    const Path* mPath = nullptr;
    uint32_t mPos = 0;
    LimitString mElement;
  };

  Path() = default;
  Path(const std::string& text) : mText(text) { Convert(); }  // NOLINT: implicit on purpose
  Path(const char* text) : mText(text ? text : "") { Convert(); }  // NOLINT
  Path(const LimitString& text) : mText(text.GetData(), text.GetLength()) { Convert(); }  // NOLINT
  Path(const char* first, const char* last) : mText(first, last) { Convert(); }

  Path& operator=(const std::string& text) { return *this = Path(text); }
  Path& operator=(const char* text) { return *this = Path(text); }

  const std::string& GetString() const { return mText; }
  const char* c_str() const { return mText.c_str(); }
  size_t Size() const { return mText.size(); }

  Path GetRootName() const;
  Path GetRootDirectory() const;
  Path GetRootPath() const;
  Path GetRelativePath() const;
  Path GetParentPath() const;
  Path GetFilename() const;
  Path GetStem() const;
  Path GetExtension() const;

  bool HasRootName() const { return !GetRootName().IsEmpty(); }
  bool HasRootDirectory() const { return !GetRootDirectory().IsEmpty(); }
  bool HasRootPath() const { return !GetRootPath().IsEmpty(); }
  bool HasRelativePath() const { return !GetRelativePath().IsEmpty(); }
  bool HasParentPath() const { return !GetParentPath().IsEmpty(); }
  bool HasFilename() const { return !mText.empty(); }
  bool HasStem() const { return !GetStem().IsEmpty(); }
  bool HasExtension() const { return !GetExtension().IsEmpty(); }
  bool IsEmpty() const { return mText.empty(); }
  bool IsAbsolute() const { return HasRootName() && HasRootDirectory(); }

  Path& Append(const Path& other);
  // Appends the text unconverted (a '\' in it stays), unless it lies inside
  // this path's own text.
  Path& Append(const char* text);
  Path& operator/=(const Path& other) { return Append(other); }
  Path& RemoveFilename();
  Path& ReplaceExtension(const Path& extension = Path());
  // The path with `base` and the separator after it taken off the front; the
  // path unchanged when it does not start with `base` up to an element
  // boundary; empty when it equals `base`.
  Path StripPrefix(const Path& base) const;
  Path& ToLower();

  Iterator Begin() const;
  Iterator End() const;

  int Compare(const Path& other) const;
  bool operator==(const Path& other) const { return Compare(other) == 0; }
  bool operator!=(const Path& other) const { return Compare(other) != 0; }
  bool operator<(const Path& other) const { return Compare(other) < 0; }

  // Absolute against `base`, "." and ".." resolved.
  Path MakeCanonicalAgainst(const Path& base) const;
  Path& MakeCanonicalAgainstInPlace(const Path& base);

  static const Path& Dot();
  static const Path& DotDot();

 private:
  void Convert();
  std::string mText;
};

inline Path operator/(const Path& a, const Path& b) {
  Path result(a);
  result.Append(b);
  return result;
}

// The elements in order, one '/' before each but the first; elements that
// start with '/' (root directories) are skipped.
Path JoinElements(const std::vector<LimitString>& elements);

// Whether the file systems take the path as it stands, never joining it with
// a search path or their root: an absolute path, or one with a root directory,
// which is how the system spells its absolute paths (it has no root names).
inline bool IsRooted(const Path& p) { return p.IsAbsolute() || p.HasRootDirectory(); }

// `p` made absolute against `base`: root name and root directory from `p`
// where it has them, from `base` otherwise.
Path MakeAbsolute(const Path& p, const Path& base);
// "." dropped, ".." takes the last retained element away (a root element is
// never taken away: "/.." is "/").
Path Normalize(const Path& p);
// `target` relative to `base`; unchanged when the root names differ.
Path MakeRelative(const Path& base, const Path& target);

}  // namespace tbx::fs2
