// The base effects manager: no effects of its own, and the reader of a binary
// effects file's header, which refuses a damaged file whole.
#include "ParticlesSystem/EffectsManager.h"

#include <cstring>
#include <optional>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "platform/files.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/io/IReadFile.h"

namespace {

// Little-endian values from a file image; every read checks the bytes left.
class CHeaderCursor {
 public:
  // The bytes are neither copied nor owned, so they must outlive the cursor.
  CHeaderCursor(const unsigned char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

  // m_at must not pass m_size, or this unsigned difference would wrap to a huge number. Int()
  // checks before it moves, and callers of Take() have to do the same.
  size_t Left() const { return m_size - m_at; }
  std::optional<int32_t> Int() {
    // A failed read leaves the position where it was.
    if (Left() < 4) return std::nullopt;
    uint32_t value = 0;
    // The lowest byte comes first: 15 00 02 00 gives 0x00020015. Widening to unsigned before the
    // shift keeps the top byte out of a sign bit.
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_bytes[m_at + i]) << (8 * i);
    m_at += 4;
    return static_cast<int32_t>(value);
  }
  // n bytes, n checked against the bytes left by the caller.
  const unsigned char* Take(size_t n) {
    const unsigned char* at = m_bytes + m_at;
    m_at += n;
    return at;
  }

 private:
  const unsigned char* m_bytes;
  size_t m_size;
  size_t m_at = 0;
};

// The smallest directory entry: a name length of 0 and an offset.
constexpr size_t kLeastEntryBytes = 8;

// The counterpart of CHeaderCursor::Int(): four bytes, lowest first, whatever the byte order of
// the machine.
void AppendLE(std::vector<unsigned char>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

CEffectsManager::CEffectsManager() = default;

CEffectsManager::~CEffectsManager() {
  if (m_bodyStream) m_bodyStream->ClearStringTable();
}

IEffectInterface* CEffectsManager::CreateEffect(const std::string& name) {
  (void)name;
  return nullptr;
}

void CEffectsManager::SetSceneManager(const orvane::scene::CSceneManagerPtr& sceneManager) {
  m_sceneManager = sceneManager;
}

int32_t CEffectsManager::Deserialize(const std::string& path) {
  orvane::io::IReadFilePtr file;
  if (m_sceneManager && m_sceneManager->getFileSystem() != nullptr)
    file = m_sceneManager->getFileSystem()->createAndOpenFile(path.c_str());
  // Also reached without a scene manager or without a file system, as the pointer then stays
  // empty.
  if (!file) {
    EditorLogError(wxString::Format("Effects Manager Deserialize: Cannot open file '%s'", wxString::FromUTF8(path)));
    return -1;
  }
  // Logs and yields -1, so that each check below can refuse the file in one statement.
  const auto damaged = [&path]() {
    EditorLogError(wxString::Format("Effects Manager Deserialize: Damaged file '%s'", wxString::FromUTF8(path)));
    return -1;
  };
  const int32_t size = file->getSize();
  if (size < 0) return damaged();
  // The file stays where it was read: the body stream reads its bytes in place.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[static_cast<size_t>(size)]);
  // An empty file passes here and is refused at the version, which needs four bytes.
  if (size > 0 && file->read(bytes.get(), static_cast<uint32_t>(size)) != size) return damaged();

  CHeaderCursor cursor(bytes.get(), static_cast<size_t>(size));
  const std::optional<int32_t> version = cursor.Int();
  if (!version) return damaged();
  // The major number sits in the upper 16 bits, so a plain integer comparison orders the versions:
  // 0x00020005 falls below the oldest and is refused.
  if (*version < kOldestVersion || *version > kCurrentVersion) {
    EditorLogError("Effects Manager Deserialize: Version mismatch.");
    return -1;
  }
  const std::optional<int32_t> flags = cursor.Int();
  const std::optional<int32_t> count = cursor.Int();
  // Bounds the count by the data before anything is reserved for it: with 100 bytes left at most
  // 12 entries of 8 bytes fit. Dividing the bytes left avoids a product that could overflow.
  if (!flags || !count || *count < 0 || static_cast<size_t>(*count) > cursor.Left() / kLeastEntryBytes)
    return damaged();

  std::vector<std::string> names;
  std::vector<int32_t> offsets;
  names.reserve(static_cast<size_t>(*count));
  offsets.reserve(static_cast<size_t>(*count));
  for (int32_t i = 0; i < *count; ++i) {
    const std::optional<int32_t> length = cursor.Int();
    // Take() does not check by itself and relies on this test.
    if (!length || *length < 0 || static_cast<size_t>(*length) > cursor.Left()) return damaged();
    const auto* name = reinterpret_cast<const char*>(cursor.Take(static_cast<size_t>(*length)));
    // Names are stored without a terminator, so the length has to be passed along.
    names.emplace_back(name, static_cast<size_t>(*length));
    const std::optional<int32_t> offset = cursor.Int();
    if (!offset) return damaged();
    offsets.push_back(*offset);
  }
  const std::optional<int32_t> bodySize = cursor.Int();
  // The body must fill the rest of the file exactly; bytes after it are refused just like missing
  // ones.
  if (!bodySize || *bodySize < CMemoryStream::kStringTableHeaderSize || static_cast<size_t>(*bodySize) != cursor.Left())
    return damaged();
  // Offsets count from the start of the body stream, string table header included, so none may
  // point into that header. ExportImage takes them from the body's position.
  for (int32_t offset : offsets)
    if (offset < CMemoryStream::kStringTableHeaderSize || offset > *bodySize) return damaged();

  auto body = std::make_unique<CMemoryStream>(const_cast<unsigned char*>(cursor.Take(static_cast<size_t>(*bodySize))),
                                               *bodySize, false);
  if (!body->ReadStringTable() || body->GetPosition() != CMemoryStream::kStringTableHeaderSize) return damaged();

  // Accepted: only now does anything the file says replace what was held.
  m_version = *version;
  if (CEffectsManagerCQE* editor = CEffectsManagerCQE::GetSingleton()) {
    // Bits 8 and up say Z up, the low byte says centimetres: 0x101 is Z up in centimetres, 0x100
    // is Z up in metres.
    editor->FileZUp = (*flags >> 8) != 0;
    editor->FileInCm = (*flags & 0xFF) != 0;
  }
  m_names = std::move(names);
  m_offsets = std::move(offsets);
  if (m_bodyStream) m_bodyStream->ClearStringTable();
  m_bodyStream = std::move(body);
  // Comes after the stream is replaced, so the old stream is gone before the bytes it reads are
  // freed. Moving the pointer leaves the array in place, and the new stream's view of it stays
  // valid.
  m_bodyBytes = std::move(bytes);
  return 0;
}

std::vector<unsigned char> CEffectsManager::ExportImage(const std::vector<const CPSEffect*>& effects,
                                                        const std::string& rootFolder) {
  CMemoryStream body(1024);
  std::vector<int32_t> offsets;
  offsets.reserve(effects.size());
  body.BeginStringTable(false);
  for (const CPSEffect* effect : effects) {
    // Must be taken before Serialize moves the position: it is where this effect's body starts.
    offsets.push_back(body.GetPosition());
    effect->Serialize(body, rootFolder);
  }
  body.EndStringTable();

  // The flags describe the axes and units the bodies were written with, so the manager's export
  // settings must not change between the loop above and here. Without a manager they match the
  // defaults of SEffectWriteAxes.
  uint32_t flags = 0;
  if (const CEffectsManagerCQE* editor = CEffectsManagerCQE::GetSingleton())
    flags = (editor->ZUp ? 0x100u : 0u) | (editor->ExportCm ? 1u : 0u);
  else
    flags = 0x100u;
  std::vector<unsigned char> image;
  // 16 bytes hold the version, flags, effect count and body size. Each entry gets 8 for its name
  // length and offset and 8 towards its name; longer names just make the vector grow.
  image.reserve(static_cast<size_t>(body.GetSize()) + 16 + effects.size() * 16);
  // From here on the fields follow the order in which Deserialize reads them.
  AppendLE(image, static_cast<uint32_t>(kCurrentVersion));
  AppendLE(image, flags);
  AppendLE(image, static_cast<uint32_t>(effects.size()));
  for (size_t i = 0; i < effects.size(); ++i) {
    const std::string& name = effects[i]->GetName();
    AppendLE(image, static_cast<uint32_t>(name.size()));
    image.insert(image.end(), name.begin(), name.end());
    AppendLE(image, static_cast<uint32_t>(offsets[i]));
  }
  AppendLE(image, static_cast<uint32_t>(body.GetSize()));
  image.insert(image.end(), body.GetBuffer(), body.GetBuffer() + body.GetSize());
  return image;
}

bool CEffectsManager::Export(const std::string& path, const std::vector<const CPSEffect*>& effects,
                             const std::string& rootFolder) {
  // The whole image is built in memory before the file on disk is touched.
  const std::vector<unsigned char> image = ExportImage(effects, rootFolder);
  if (platform::files::ReplaceFile(path, image.data(), image.size())) return true;
  EditorLogError(wxString::Format("Serialize: Cannot create file \"%s\"", wxString::FromUTF8(path)));
  return false;
}

int32_t CEffectsManager::Import(const std::string& path, const orvane::scene::ISceneNodePtr& parent,
                                std::vector<std::unique_ptr<CPSEffect>>& effects) {
  // Emptied first, so that every failing return leaves the caller without effects.
  effects.clear();
  // Deserialize replaces m_version as soon as it accepts the header, while a body can still prove
  // damaged after that.
  const int32_t previousVersion = m_version;
  if (Deserialize(path) != 0) return -1;
  // Deserialize left the body's string table read and the stream on its payload.
  CMemoryStream& body = *m_bodyStream;
  // Filled apart from the caller's list: on a failing return these effects are destroyed, and
  // their destructors take their emitters out of the parent.
  std::vector<std::unique_ptr<CPSEffect>> read;
  read.reserve(m_names.size());
  // The bodies are read one after another from the stream's position. The directory gives only
  // their number here; its offsets are not used, and each effect takes its name from its body.
  for (size_t i = 0; i < m_names.size(); ++i) {
    auto effect = std::make_unique<CPSEffect>(wxString());
    // Set before the body is read, so that each emitter is under the parent when its render data
    // is built.
    effect->SetParent(parent);
    if (!effect->Deserialize(body) || body.HasError()) {
      EditorLogError(wxString::Format("Effects Manager Deserialize: Damaged effect %d in '%s'", static_cast<int>(i),
                                      wxString::FromUTF8(path)));
      m_version = previousVersion;
      return -1;
    }
    // Has to follow the read, because CPSEffect::Deserialize shows each emitter it reads.
    effect->SetVisible(false);
    read.push_back(std::move(effect));
  }
  body.ClearStringTable();
  effects = std::move(read);
  return 0;
}
