// Paths of the virtual file system: the lexical decomposition rules, element
// iteration both ways, comparison, joining and the absolute, normalised and
// relative forms built on them.
#include "tbx/fs2/path.h"

#include <algorithm>
#include <cctype>

namespace tbx {

int LimitString::Compare(const LimitString& other) const {
  const uint32_t common = std::min(mLength, other.mLength);
  if (common > 0) {
    const int c = std::memcmp(mData, other.mData, common);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (mLength == other.mLength) return 0;
  return mLength < other.mLength ? -1 : 1;
}

int LimitString::ICompare(const LimitString& other) const {
  const uint32_t common = std::min(mLength, other.mLength);
  for (uint32_t i = 0; i < common; ++i) {
    const int a = std::toupper(static_cast<unsigned char>(mData[i]));
    const int b = std::toupper(static_cast<unsigned char>(other.mData[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (mLength == other.mLength) return 0;
  return mLength < other.mLength ? -1 : 1;
}

}  // namespace tbx

namespace tbx::fs2 {
namespace {

const char kSlash[] = "/";
const char kDot[] = ".";

size_t FirstSeparatorFrom(const char* t, size_t size, size_t from) {
  for (size_t i = from; i < size; ++i)
    if (IsSeparator(t[i])) return i;
  return kNpos;
}

}  // namespace

size_t RootDirectoryStart(const char* t, size_t size) {
  if (size > 2 && t[1] == ':' && IsSeparator(t[2])) return 2;
  if (size == 2 && IsSeparator(t[0]) && IsSeparator(t[1])) return kNpos;
  if (size > 4 && IsSeparator(t[0]) && IsSeparator(t[1]) && t[2] == '?' && IsSeparator(t[3])) {
    const size_t p = FirstSeparatorFrom(t, size, 4);
    return p < size ? p : kNpos;
  }
  if (size > 3 && IsSeparator(t[0]) && IsSeparator(t[1]) && !IsSeparator(t[2])) {
    const size_t p = FirstSeparatorFrom(t, size, 2);
    return p < size ? p : kNpos;
  }
  return size > 0 && IsSeparator(t[0]) ? 0 : kNpos;
}

bool IsRootSeparator(const char* t, size_t pos) {
  while (pos > 0 && IsSeparator(t[pos - 1])) --pos;
  if (pos == 0) return true;
  if (pos == 2 && IsLetter(t[0]) && t[1] == ':') return true;
  if (pos > 2 && IsSeparator(t[0]) && IsSeparator(t[1])) {
    // The scan stays below pos: the character at pos need not be a separator.
    size_t first = 2;
    while (first < pos && !IsSeparator(t[first])) ++first;
    return first == pos && IsSeparator(t[pos]);
  }
  return false;
}

size_t FilenamePos(const char* t, size_t end) {
  if (end == 2 && IsSeparator(t[0]) && IsSeparator(t[1])) return 0;
  if (end > 0 && IsSeparator(t[end - 1])) return end - 1;
  size_t p = kNpos;
  for (size_t i = end; i > 0; --i) {
    if (IsSeparator(t[i - 1])) {
      p = i - 1;
      break;
    }
  }
  if (p == kNpos && end >= 2) {
    for (size_t i = end - 1; i > 0; --i) {
      if (t[i - 1] == ':') {
        p = i - 1;
        break;
      }
    }
  }
  if (p == kNpos || (p == 1 && IsSeparator(t[0]))) return 0;
  return p + 1;
}

void FirstElement(const char* t, size_t size, size_t& pos, size_t& length, size_t limit) {
  const size_t n = std::min(size, limit);
  pos = 0;
  length = 0;
  if (n == 0) return;
  if (n >= 2 && IsSeparator(t[0]) && IsSeparator(t[1]) && (n == 2 || !IsSeparator(t[2]))) {
    size_t end = 2;
    while (end < n && t[end] != ':' && !IsSeparator(t[end])) ++end;
    if (end < n && t[end] == ':') ++end;
    length = end;
    return;
  }
  if (IsSeparator(t[0])) {
    size_t last = 0;
    while (last + 1 < n && IsSeparator(t[last + 1])) ++last;
    pos = last;
    length = 1;
    return;
  }
  size_t end = 0;
  while (end < n && t[end] != ':' && !IsSeparator(t[end])) ++end;
  if (end < n && t[end] == ':') ++end;
  length = end;
}

size_t ParentPathEnd(const char* t, size_t size) {
  size_t p = FilenamePos(t, size);
  const bool separatorAtP = size > 0 && p < size && IsSeparator(t[p]);
  const size_t r = RootDirectoryStart(t, p);
  while (p > 0 && p - 1 != r && IsSeparator(t[p - 1])) --p;
  if (p == 1 && r == 0 && separatorAtP) return kNpos;
  return p;
}

// ---------------------------------------------------------------------------
// Path

void Path::Convert() { std::replace(mText.begin(), mText.end(), '\\', '/'); }

const Path& Path::Dot() {
  static const Path* dot = new Path(".");
  return *dot;
}

const Path& Path::DotDot() {
  static const Path* dotDot = new Path("..");
  return *dotDot;
}

Path::Iterator Path::Begin() const {
  Iterator it;
  it.mPath = this;
  size_t pos = 0;
  size_t length = 0;
  FirstElement(mText.data(), mText.size(), pos, length);
  it.mPos = static_cast<uint32_t>(pos);
  it.mElement.Assign(mText.data() + pos, static_cast<uint32_t>(length));
  return it;
}

Path::Iterator Path::End() const {
  Iterator it;
  it.mPath = this;
  it.mPos = static_cast<uint32_t>(mText.size());
  return it;
}

Path::Iterator& Path::Iterator::operator++() {
  const std::string& text = mPath->mText;
  const char* t = text.data();
  const size_t n = text.size();
  size_t pos = mPos + mElement.GetLength();
  if (pos >= n) {
    mPos = static_cast<uint32_t>(n);
    mElement = LimitString();
    return *this;
  }
  if (IsSeparator(t[pos])) {
    const LimitString& e = mElement;
    const uint32_t len = e.GetLength();
    const bool wasNetwork =
        len > 2 && IsSeparator(e.GetData()[0]) && IsSeparator(e.GetData()[1]) && !IsSeparator(e.GetData()[2]);
    if (wasNetwork || (len > 0 && e.GetData()[len - 1] == ':')) {
      mPos = static_cast<uint32_t>(pos);
      mElement.Assign(kSlash, 1);
      return *this;
    }
    while (pos < n && IsSeparator(t[pos])) ++pos;
    if (pos == n && !IsRootSeparator(t, n - 1)) {
      mPos = static_cast<uint32_t>(n - 1);
      mElement.Assign(kDot, 1);
      return *this;
    }
  }
  size_t end = FirstSeparatorFrom(t, n, pos);
  if (end == kNpos) end = n;
  mPos = static_cast<uint32_t>(pos);
  mElement.Assign(t + pos, static_cast<uint32_t>(end - pos));
  return *this;
}

Path::Iterator& Path::Iterator::operator--() {
  const std::string& text = mPath->mText;
  const char* t = text.data();
  const size_t n = text.size();
  size_t end = mPos;
  if (end == n && n > 1 && IsSeparator(t[end - 1]) && !IsRootSeparator(t, end - 1)) {
    mPos = static_cast<uint32_t>(end - 1);
    mElement.Assign(kDot, 1);
    return *this;
  }
  const size_t root = RootDirectoryStart(t, end);
  while (end > 0 && end - 1 != root && IsSeparator(t[end - 1])) --end;
  const size_t pos = FilenamePos(t, end);
  // Reaching the first element: it is where Begin puts it. A run of leading
  // separators places the root directory on its last one going forward but
  // on its first going backward; without this, walking back from "///a"
  // would never meet Begin.
  size_t firstPos = 0;
  size_t firstLength = 0;
  FirstElement(t, n, firstPos, firstLength);
  if (pos <= firstPos) {
    mPos = static_cast<uint32_t>(firstPos);
    mElement.Assign(t + firstPos, static_cast<uint32_t>(firstLength));
    return *this;
  }
  mPos = static_cast<uint32_t>(pos);
  if (end - pos == 1 && IsSeparator(t[pos]))
    mElement.Assign(kSlash, 1);
  else
    mElement.Assign(t + pos, static_cast<uint32_t>(end - pos));
  return *this;
}

Path Path::GetRootName() const {
  if (mText.empty()) return Path();
  const Iterator it = Begin();
  const LimitString& e = *it;
  const uint32_t len = e.GetLength();
  if ((len > 1 && IsSeparator(e.GetData()[0]) && IsSeparator(e.GetData()[1])) ||
      (len > 0 && e.GetData()[len - 1] == ':'))
    return Path(e);
  return Path();
}

Path Path::GetRootDirectory() const {
  const size_t s = RootDirectoryStart(mText.data(), mText.size());
  if (s == kNpos) return Path();
  return Path("/");
}

Path Path::GetRootPath() const {
  Path result = GetRootName();
  const Path directory = GetRootDirectory();
  if (!directory.IsEmpty()) result.mText += directory.mText;
  return result;
}

Path Path::GetRelativePath() const {
  Iterator it = Begin();
  const Iterator end = End();
  while (it != end) {
    const LimitString& e = *it;
    const uint32_t len = e.GetLength();
    if (len == 0 || !(IsSeparator(e.GetData()[0]) || e.GetData()[len - 1] == ':')) break;
    ++it;
  }
  return Path(mText.substr(std::min<size_t>(it.mPos, mText.size())));
}

Path Path::GetParentPath() const {
  const size_t e = ParentPathEnd(mText.data(), mText.size());
  if (e == kNpos) return Path();
  return Path(mText.substr(0, e));
}

Path Path::GetFilename() const {
  const size_t p = FilenamePos(mText.data(), mText.size());
  if (!mText.empty() && p != 0 && IsSeparator(mText[p]) && !IsRootSeparator(mText.data(), p)) return Path(".");
  return Path(mText.substr(p));
}

Path Path::GetStem() const {
  const Path f = GetFilename();
  if (f.mText == "." || f.mText == "..") return f;
  const size_t dot = f.mText.rfind('.');
  return dot == std::string::npos ? f : Path(f.mText.substr(0, dot));
}

Path Path::GetExtension() const {
  const Path f = GetFilename();
  if (f.mText == "." || f.mText == "..") return Path();
  const size_t dot = f.mText.rfind('.');
  return dot == std::string::npos ? Path() : Path(f.mText.substr(dot));
}

namespace {

// Appends '/' unless the text is empty or ends with ':' or a separator.
void AppendSeparatorIfNeeded(std::string& text) {
  if (text.empty() || text.back() == ':' || IsSeparator(text.back())) return;
  text += '/';
}

}  // namespace

Path& Path::Append(const Path& other) {
  if (other.mText.empty()) return *this;
  if (&other == this) {
    const Path copy(other);
    return Append(copy);
  }
  if (!IsSeparator(other.mText[0])) AppendSeparatorIfNeeded(mText);
  mText += other.mText;
  return *this;
}

Path& Path::Append(const char* text) {
  if (text == nullptr || text[0] == '\0') return *this;
  if (text >= mText.data() && text < mText.data() + mText.size()) return Append(Path(text));
  if (!IsSeparator(text[0])) AppendSeparatorIfNeeded(mText);
  mText += text;
  return *this;
}

Path& Path::RemoveFilename() {
  const size_t e = ParentPathEnd(mText.data(), mText.size());
  if (e != kNpos) mText.erase(e);
  return *this;
}

Path& Path::ReplaceExtension(const Path& extension) {
  mText.erase(mText.size() - GetExtension().mText.size());
  if (!extension.mText.empty()) {
    if (extension.mText[0] != '.') mText += '.';
    mText += extension.mText;
  }
  return *this;
}

Path Path::StripPrefix(const Path& base) const {
  if (mText == base.mText) return Path();
  if (base.mText.empty() || mText.compare(0, base.mText.size(), base.mText) != 0) return *this;
  // Only a whole leading element matches: "data" is no prefix of "database/x".
  if (IsSeparator(base.mText.back())) return Path(mText.substr(base.mText.size()));
  if (!IsSeparator(mText[base.mText.size()])) return *this;
  return Path(mText.substr(base.mText.size() + 1));
}

Path& Path::ToLower() {
  for (char& c : mText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return *this;
}

int Path::Compare(const Path& other) const {
  Iterator a = Begin();
  Iterator b = other.Begin();
  const Iterator aEnd = End();
  const Iterator bEnd = other.End();
  while (a != aEnd && b != bEnd) {
    const int c = a->ICompare(*b);
    if (c != 0) return c < 0 ? -1 : 1;
    ++a;
    ++b;
  }
  if (a == aEnd && b == bEnd) return 0;
  return a == aEnd ? -1 : 1;
}

Path Path::MakeCanonicalAgainst(const Path& base) const { return Normalize(MakeAbsolute(*this, base)); }

Path& Path::MakeCanonicalAgainstInPlace(const Path& base) { return *this = MakeCanonicalAgainst(base); }

Path JoinElements(const std::vector<LimitString>& elements) {
  size_t length = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].GetLength() > 0 && elements[i].GetData()[0] == '/') continue;
    length += elements[i].GetLength() + (i > 0 ? 1 : 0);
  }
  std::string text;
  text.reserve(length);
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].GetLength() > 0 && elements[i].GetData()[0] == '/') continue;
    if (i > 0) text += '/';
    text.append(elements[i].GetData(), elements[i].GetLength());
  }
  return Path(text);
}

Path MakeAbsolute(const Path& p, const Path& base) {
  const bool hasName = p.HasRootName();
  const bool hasDirectory = p.HasRootDirectory();
  if (hasName && hasDirectory) return p;
  if (hasName) {
    Path result = p.GetRootName();
    result.Append(base.GetRootDirectory());
    result.Append(base.GetRelativePath());
    result.Append(p.GetRelativePath());
    return result;
  }
  if (hasDirectory) {
    Path result = base.GetRootName();
    result.Append(p);
    return result;
  }
  Path result = base;
  result.Append(p);
  return result;
}

namespace {

bool IsRootElement(const LimitString& e) {
  const uint32_t len = e.GetLength();
  if (len == 0) return false;
  const char* d = e.GetData();
  return IsSeparator(d[0]) || d[len - 1] == ':';
}

}  // namespace

Path Normalize(const Path& p) {
  std::vector<LimitString> kept;
  for (Path::Iterator it = p.Begin(), end = p.End(); it != end; ++it) {
    const LimitString& e = *it;
    if (e == ".") continue;
    if (e == "..") {
      if (kept.empty() || kept.back() == "..") {
        kept.push_back(e);
      } else if (!IsRootElement(kept.back())) {
        kept.pop_back();
      }
      continue;
    }
    kept.push_back(e);
  }
  Path result = JoinElements(kept);
  // A root directory that ends the path joins to nothing: keep it, so that
  // "c:/a/.." stays absolute ("c:/").
  if (!kept.empty() && kept.back() == "/") result = Path(result.GetString() + "/");
  return result;
}

Path MakeRelative(const Path& base, const Path& target) {
  const Path b = Normalize(MakeAbsolute(base, Path()));
  const Path t = Normalize(MakeAbsolute(target, Path()));
  if (b.GetRootName().Compare(t.GetRootName()) != 0) return target;
  Path::Iterator bi = b.Begin();
  Path::Iterator ti = t.Begin();
  const Path::Iterator bEnd = b.End();
  const Path::Iterator tEnd = t.End();
  while (bi != bEnd && ti != tEnd && bi->ICompare(*ti) == 0) {
    ++bi;
    ++ti;
  }
  Path result;
  for (; bi != bEnd; ++bi)
    if (!(*bi == ".")) result.Append(Path::DotDot());
  for (; ti != tEnd; ++ti) result.Append(Path(*ti));
  return result;
}

}  // namespace tbx::fs2
