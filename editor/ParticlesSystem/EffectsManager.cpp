// The base effects manager: no effects of its own, and the reader of a binary
// effects file's header, which refuses a damaged file whole.
#include "ParticlesSystem/EffectsManager.h"

#include <cstring>
#include <optional>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/io/IReadFile.h"

namespace {

// Little-endian values from a file image; every read checks the bytes left.
class CHeaderCursor {
 public:
  explicit CHeaderCursor(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}

  size_t Left() const { return m_bytes.size() - m_at; }
  std::optional<int32_t> Int() {
    if (Left() < 4) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(m_bytes[m_at + i]) << (8 * i);
    m_at += 4;
    return static_cast<int32_t>(value);
  }
  // n bytes, n checked against the bytes left by the caller.
  const unsigned char* Take(size_t n) {
    const unsigned char* at = m_bytes.data() + m_at;
    m_at += n;
    return at;
  }

 private:
  const std::vector<unsigned char>& m_bytes;
  size_t m_at = 0;
};

// The smallest directory entry: a name length of 0 and an offset.
constexpr size_t kLeastEntryBytes = 8;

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
  if (!file) {
    EditorLogError(wxString::Format("Effects Manager Deserialize: Cannot open file '%s'", wxString::FromUTF8(path)));
    return -1;
  }
  const auto damaged = [&path]() {
    EditorLogError(wxString::Format("Effects Manager Deserialize: Damaged file '%s'", wxString::FromUTF8(path)));
    return -1;
  };
  const int32_t size = file->getSize();
  if (size < 0) return damaged();
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (size > 0 && file->read(bytes.data(), static_cast<uint32_t>(size)) != size) return damaged();

  CHeaderCursor cursor(bytes);
  const std::optional<int32_t> version = cursor.Int();
  if (!version) return damaged();
  if (*version < kOldestVersion || *version > kCurrentVersion) {
    EditorLogError("Effects Manager Deserialize: Version mismatch.");
    return -1;
  }
  const std::optional<int32_t> flags = cursor.Int();
  const std::optional<int32_t> count = cursor.Int();
  if (!flags || !count || *count < 0 || static_cast<size_t>(*count) > cursor.Left() / kLeastEntryBytes)
    return damaged();

  std::vector<std::string> names;
  std::vector<int32_t> offsets;
  names.reserve(static_cast<size_t>(*count));
  offsets.reserve(static_cast<size_t>(*count));
  for (int32_t i = 0; i < *count; ++i) {
    const std::optional<int32_t> length = cursor.Int();
    if (!length || *length < 0 || static_cast<size_t>(*length) > cursor.Left()) return damaged();
    const auto* name = reinterpret_cast<const char*>(cursor.Take(static_cast<size_t>(*length)));
    names.emplace_back(name, static_cast<size_t>(*length));
    const std::optional<int32_t> offset = cursor.Int();
    if (!offset) return damaged();
    offsets.push_back(*offset);
  }
  const std::optional<int32_t> bodySize = cursor.Int();
  if (!bodySize || *bodySize < CMemoryStream::kStringTableHeaderSize || static_cast<size_t>(*bodySize) != cursor.Left())
    return damaged();
  for (int32_t offset : offsets)
    if (offset < CMemoryStream::kStringTableHeaderSize || offset > *bodySize) return damaged();

  auto body = std::make_unique<CMemoryStream>(*bodySize);
  body->Write(cursor.Take(static_cast<size_t>(*bodySize)), *bodySize);
  body->Seek(0);
  if (!body->ReadStringTable() || body->GetPosition() != CMemoryStream::kStringTableHeaderSize) return damaged();

  // Accepted: only now does anything the file says replace what was held.
  m_version = *version;
  if (CEffectsManagerCQE* editor = CEffectsManagerCQE::GetSingleton()) {
    editor->FileZUp = (*flags >> 8) != 0;
    editor->FileInCm = (*flags & 0xFF) != 0;
  }
  m_names = std::move(names);
  m_offsets = std::move(offsets);
  if (m_bodyStream) m_bodyStream->ClearStringTable();
  m_bodyStream = std::move(body);
  return 0;
}
