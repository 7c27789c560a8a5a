// libFuzzer target for the file-system path value: the input, split at its
// first NUL byte, gives two texts that go through every path operation alone
// and against each other; iteration, comparison and the primitive rules must
// stay consistent and inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tbx/core/assert.h"
#include "tbx/fs2/path.h"

namespace {

using tbx::LimitString;
using tbx::fs2::Path;

void Check(bool condition) {
  if (!condition) std::abort();
}

int Sign(int value) { return (value > 0) - (value < 0); }

// The elements forward, checked against the walk backward: both end within
// the text's length, and they agree unless the text holds a ':' (any element
// ending with one counts as a root name going forward, while going backward
// only a drive letter's colon places a root directory) or starts with the
// long-path form "//?" (whose root directory going backward is the first
// separator after position 4, so "//?//" reads back with two). A root
// directory may read as its own character ('\\' stays in text appended unconverted)
// or as "/".
std::vector<std::string> Elements(const Path& p) {
  std::vector<std::string> forward;
  for (Path::Iterator it = p.Begin(); it != p.End(); ++it) {
    Check(forward.size() <= p.Size() + 1);
    const LimitString& element = *it;
    Check(element.GetData() != nullptr);
    std::string text = element.ToString();
    if (text == "\\") text = "/";
    forward.push_back(text);
  }
  std::vector<std::string> backward;
  for (Path::Iterator it = p.End(); it != p.Begin();) {
    --it;
    Check(backward.size() <= p.Size() + 1);
    std::string text = it->ToString();
    if (text == "\\") text = "/";
    backward.push_back(text);
  }
  const std::string& text = p.GetString();
  const bool longForm = text.size() > 2 && tbx::fs2::IsSeparator(text[0]) && tbx::fs2::IsSeparator(text[1]) &&
                        text[2] == '?';
  if (text.find(':') == std::string::npos && !longForm) {
    Check(forward.size() == backward.size());
    for (size_t i = 0; i < forward.size(); ++i) Check(forward[i] == backward[forward.size() - 1 - i]);
  }
  return forward;
}

void Parts(const Path& p) {
  const Path parts[] = {p.GetRootName(), p.GetRootDirectory(), p.GetRootPath(), p.GetRelativePath(),
                        p.GetParentPath(), p.GetFilename(),      p.GetStem(),     p.GetExtension()};
  // Each part is a piece of the text, but for the root path of a one-letter
  // network name ("//4"), whose root directory the rules place on its first
  // separator: "//4" + "/".
  for (const Path& part : parts) Check(part.Size() <= p.Size() + 1);
  Check(p.Compare(p) == 0);
  (void)p.IsAbsolute();
  (void)p.HasStem();
  (void)p.HasParentPath();

  const std::string& text = p.GetString();
  const char* t = text.c_str();
  const size_t size = text.size();
  const size_t rootDirectory = tbx::fs2::RootDirectoryStart(t, size);
  Check(rootDirectory == tbx::fs2::kNpos || rootDirectory < size);
  Check(tbx::fs2::FilenamePos(t, size) <= size);
  const size_t parentEnd = tbx::fs2::ParentPathEnd(t, size);  // kNpos: no parent
  Check(parentEnd == tbx::fs2::kNpos || parentEnd <= size);
  for (size_t pos = 0; pos < size; ++pos) (void)tbx::fs2::IsRootSeparator(t, pos);
  size_t pos = 0;
  size_t length = 0;
  tbx::fs2::FirstElement(t, size, pos, length);
  Check(pos <= size && length <= size - pos);
}

void Edits(const Path& p, const Path& other, const std::string& otherText) {
  Path appended(p);
  appended.Append(other);
  Elements(appended);
  Path appendedText(p);
  appendedText.Append(otherText.c_str());
  Elements(appendedText);
  Path removed(p);
  removed.RemoveFilename();
  Check(removed.Size() <= p.Size());
  Path replaced(p);
  replaced.ReplaceExtension(other);
  Elements(replaced);
  const Path stripped = p.StripPrefix(other);
  Check(stripped.Size() <= p.Size());
  Path lower(p);
  lower.ToLower();
  Check(lower.Compare(p) == 0);
  Elements(p.MakeCanonicalAgainst(other));
  Elements(tbx::fs2::MakeAbsolute(p, other));
  Elements(tbx::fs2::Normalize(p));
  Elements(tbx::fs2::MakeRelative(other, p));

  std::vector<LimitString> elements;
  for (Path::Iterator it = p.Begin(); it != p.End(); ++it) elements.push_back(*it);
  Elements(tbx::fs2::JoinElements(elements));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Odd paths report assertions (a bounded string read past its end would);
  // their reports would only slow the run.
  static const bool quiet = (tbx::SetAssertsEnabled(false), true);
  (void)quiet;
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string first = input.substr(0, split);
  const std::string second = split == std::string::npos ? std::string() : input.substr(split + 1);
  const Path a(first);
  const Path b(second);

  Elements(a);
  Elements(b);
  Parts(a);
  Parts(b);
  Check(Sign(a.Compare(b)) == -Sign(b.Compare(a)));
  const LimitString la(first.data(), static_cast<uint32_t>(first.size()));
  const LimitString lb(second.data(), static_cast<uint32_t>(second.size()));
  Check(Sign(la.Compare(lb)) == -Sign(lb.Compare(la)));
  Check(Sign(la.ICompare(lb)) == -Sign(lb.ICompare(la)));
  Edits(a, b, second);
  Edits(b, a, first);
  return 0;
}
