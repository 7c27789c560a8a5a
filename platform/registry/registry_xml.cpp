// The registry kept as one UTF-8 XML file:
//   <registry><key name="Software"><key name="Hollenby"><key name="Lanthorn">
//     <value name="Path" data="/opt/orvane"/></key></key></key></registry>
// Values sit in attributes because pugixml escapes line breaks and tabs there,
// so every string comes back exactly as it was stored.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/files.h"
#include "platform/registry.h"

namespace platform::registry {
namespace {

constexpr const char* kRootElement = "registry";
constexpr const char* kKeyElement = "key";
constexpr const char* kValueElement = "value";
// The declaration, comments and processing instructions are read too, so that
// writing the file back keeps them.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

// One read-modify-write at a time within the process. Another process writing
// at the same moment may still win over this one: each write replaces the file
// whole, so the file itself is never torn.
std::mutex sStoreMutex;
// Values stored by this process (GetRevision).
std::atomic<uint64_t> sWriteCount{0};

// Folds only the ASCII letters, whatever the locale: "Path" equals "PATH", while the bytes of
// other UTF-8 characters must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Empty parts are dropped, so a leading, doubled or trailing backslash changes nothing:
// "\Software\\Hollenby\" gives "Software" and "Hollenby". An empty key gives no parts, which
// leaves the callers at the root element.
std::vector<std::string> SplitKeyPath(const std::string& key) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string::npos) end = key.size();
    if (end > start) parts.push_back(key.substr(start, end - start));
    // After the last part end equals key.size(), so start becomes size + 1 and the loop ends.
    start = end + 1;
  }
  return parts;
}

// The first match in document order wins, and a null node says there is none. A child without a
// name attribute reads as having an empty name.
pugi::xml_node FindChild(pugi::xml_node parent, const char* element, const std::string& name) {
  for (pugi::xml_node child : parent.children(element))
    if (EqualsIgnoringCase(child.attribute("name").value(), name)) return child;
  return pugi::xml_node();
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The callers treat the last two differently: for a missing file GetString reports no key and
// SetString starts a new document, while an unreadable one stops both before anything is written.
enum class Loaded { kDocument, kMissing, kUnreadable };

// Reads the registry file into `document`. A missing file is an empty
// registry; anything that is not a registry of ours is refused, so that a
// later write cannot drop what the file holds.
Loaded LoadStore(const std::string& path, pugi::xml_document& document, std::string* error) {
  if (path.empty()) {
    SetError(error, "The registry has no place: neither $XDG_CONFIG_HOME nor a home folder is known.");
    return Loaded::kUnreadable;
  }
  if (!files::Exists(path)) return Loaded::kMissing;
  const files::FileHandle file = files::OpenFile(path, files::kOpenRead);
  if (file == files::kInvalidFile) {
    SetError(error, "The registry file \"" + path + "\" cannot be opened for reading.");
    return Loaded::kUnreadable;
  }
  const int64_t size = files::GetFileSize(file);
  // A negative size means the size could not be read. The buffer is then empty and the test below
  // refuses the file.
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // A short read counts as a failure too, so part of a file is never parsed and later written back
  // as if it were the whole. The file is closed before the result is looked at, which covers both
  // outcomes.
  const bool read = size >= 0 && files::ReadFileAt(file, bytes.data(), bytes.size(), 0) == size;
  files::CloseFile(file);
  if (!read) {
    SetError(error, "The registry file \"" + path + "\" cannot be read.");
    return Loaded::kUnreadable;
  }
  // load_buffer parses a copy of its own, so the document stays valid after bytes is gone.
  const pugi::xml_parse_result parsed =
      document.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed) {
    SetError(error, "The registry file \"" + path + "\" is not valid XML (" + parsed.description() +
                        " at byte " + std::to_string(parsed.offset) + "); it was left as it is.");
    return Loaded::kUnreadable;
  }
  if (std::string_view(document.document_element().name()) != kRootElement) {
    SetError(error, "The registry file \"" + path + "\" does not hold a <" + kRootElement +
                        "> element; it was left as it is.");
    return Loaded::kUnreadable;
  }
  return Loaded::kDocument;
}

}  // namespace

// An empty result means that no configuration folder is known. LoadStore turns it into kUnreadable
// and GetRevision into a modification time of -1.
std::string GetStorePath() {
  const std::string folder = files::GetConfigFolder();
  return folder.empty() ? "" : folder + "/hollenby/registry.xml";
}

// The file is loaded afresh on each call, so a value stored by another process is seen at the next
// read. The value is assigned only when the status is kOk; every other status leaves it as it was
// and describes the reason in error.
Status GetString(const std::string& key, const std::string& name, std::string& value, std::string* error) {
  std::lock_guard<std::mutex> lock(sStoreMutex);
  const std::string path = GetStorePath();
  pugi::xml_document document;
  switch (LoadStore(path, document, error)) {
    case Loaded::kUnreadable:
      return Status::kUnreadable;
    case Loaded::kMissing:
      SetError(error, "The registry key \"" + key + "\" does not exist (there is no registry file \"" + path +
                          "\").");
      return Status::kNoKey;
    case Loaded::kDocument:
      break;
  }
  pugi::xml_node node = document.document_element();
  for (const std::string& part : SplitKeyPath(key)) {
    node = FindChild(node, kKeyElement, part);
    if (!node) {
      SetError(error, "The registry key \"" + key + "\" does not exist.");
      return Status::kNoKey;
    }
  }
  const pugi::xml_node entry = FindChild(node, kValueElement, name);
  if (!entry) {
    SetError(error, "The registry key \"" + key + "\" has no value \"" + name + "\".");
    return Status::kNoValue;
  }
  // An entry without a data attribute reads as an empty string and still gives kOk.
  value = entry.attribute("data").value();
  return Status::kOk;
}

// Loads the whole document, changes one entry in memory and replaces the file with the new text.
// The lock is held from the load to the replacement; otherwise two threads could start from the
// same old document and the later write would drop the value of the earlier one.
Status SetString(const std::string& key, const std::string& name, const std::string& value,
                 std::string* error) {
  std::lock_guard<std::mutex> lock(sStoreMutex);
  const std::string path = GetStorePath();
  pugi::xml_document document;
  switch (LoadStore(path, document, error)) {
    case Loaded::kUnreadable:
      return Status::kUnreadable;
    case Loaded::kMissing: {
      // The declaration is appended before the root element because XML allows it only at the very
      // start.
      pugi::xml_node declaration = document.append_child(pugi::node_declaration);
      declaration.append_attribute("version") = "1.0";
      declaration.append_attribute("encoding") = "UTF-8";
      document.append_child(kRootElement);
      break;
    }
    case Loaded::kDocument:
      break;
  }
  pugi::xml_node node = document.document_element();
  // Keys missing along the path are created on the way down. A key that differs only in case is
  // reused and keeps its stored spelling, so "SOFTWARE" goes into an existing "Software". Nothing
  // reaches the disk until the whole tree is ready.
  for (const std::string& part : SplitKeyPath(key)) {
    pugi::xml_node child = FindChild(node, kKeyElement, part);
    if (!child) {
      child = node.append_child(kKeyElement);
      child.append_attribute("name") = part.c_str();
    }
    node = child;
  }
  pugi::xml_node entry = FindChild(node, kValueElement, name);
  if (!entry) {
    entry = node.append_child(kValueElement);
    entry.append_attribute("name") = name.c_str();
  }
  pugi::xml_attribute data = entry.attribute("data");
  // An entry that was found may lack the attribute, and a new one always does.
  if (!data) data = entry.append_attribute("data");
  data = value.c_str();

  // The text is gathered in memory first, so that ReplaceFile gets the complete content in one
  // call.
  struct StringWriter : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
  } writer;
  document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);

  // The path is not empty here, as LoadStore refused that case, and GetStorePath always puts
  // slashes in it, so rfind finds one.
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!files::MakeDirectories(folder)) {
    SetError(error, "The registry folder \"" + folder + "\" cannot be made.");
    return Status::kWriteFailed;
  }
  if (!files::ReplaceFile(path, writer.bytes.data(), writer.bytes.size())) {
    SetError(error, "The registry file \"" + path + "\" cannot be written; the old one is untouched.");
    return Status::kWriteFailed;
  }
  // Counted only once the file has been replaced. Storing the value already there counts as well.
  ++sWriteCount;
  return Status::kOk;
}

// The two marks complement each other: the modification time shows writes by other processes, and
// the counter tells apart writes of this process that fall within one tick of the file time. A
// time of -1 stands for a file whose time cannot be read, such as one not created yet.
Revision GetRevision() {
  Revision revision;
  revision.path = GetStorePath();
  if (revision.path.empty() || !files::GetModificationTime(revision.path, revision.modified)) revision.modified = -1;
  revision.writes = sWriteCount.load();
  return revision;
}

}  // namespace platform::registry
