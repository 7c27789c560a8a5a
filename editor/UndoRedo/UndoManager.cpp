// The undo history in its ring: groups of owner sub-lists of records, each
// group framed by its body size at both ends so that it can be walked either
// way, and the oldest surviving byte tracked as new groups overwrite old ones.
#include "UndoRedo/UndoManager.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Memory/Memory.h"
#include "tbx/core/assert.h"

namespace {

CUndoManager* s_pUndoManager = nullptr;

constexpr uint32_t kRedoBit = 0x80000000u;
constexpr uint32_t kKeyMask = 0x7fffffffu;
constexpr uint32_t kMinRingSize = 64;
constexpr uint32_t kMaxRingSize = 0x40000000u;

// A ring is addressed by masking, so its size is a power of two.
uint32_t ValidRingSize(uint32_t ringSize) {
  const bool valid = ringSize >= kMinRingSize && ringSize <= kMaxRingSize && std::has_single_bit(ringSize);
  TBX_ASSERT_MSG(valid, "Undo ring size %u is not a power of two between 64 and 1 GiB", ringSize);
  if (valid) return ringSize;
  return std::bit_ceil(std::clamp(ringSize, kMinRingSize, kMaxRingSize));
}

}  // namespace

CUndoManager::CUndoManager(uint32_t ringSize)
    : m_pRing(nullptr),
      m_ringSize(ValidRingSize(ringSize)),
      m_mask(m_ringSize - 1),
      m_scratchCapacity(0),
      m_pScratch(nullptr),
      m_disabled(true),
      m_suspended(false),
      m_applying(false),
      m_cursor{},
      m_groupCount(0),
      m_oldest(0),
      m_writePosition(0),
      m_cursorApplied(true),
      m_cursorUndone(false) {
  TBX_ASSERT_MSG(s_pUndoManager == nullptr, "0 == Singleton");
  s_pUndoManager = this;
  m_pRing = static_cast<unsigned char*>(AllocateMemory(m_ringSize, 0, 0, __FILE__, __LINE__));
  TBX_ASSERT_MSG(m_pRing != nullptr, "No memory for the undo history");
  SetEnabled(true);
  Reset();
}

CUndoManager::~CUndoManager() {
  FreeMemory(m_pRing);
  FreeMemory(m_pScratch);
  TBX_ASSERT_MSG(s_pUndoManager != nullptr, "Singleton");
  if (s_pUndoManager == this) s_pUndoManager = nullptr;
}

CUndoManager* CUndoManager::GetSingleton() { return s_pUndoManager; }

bool CUndoManager::Exists() { return s_pUndoManager != nullptr; }

bool CUndoManager::InRing(uint32_t a, uint32_t b, uint32_t c) {
  // An empty interval (a == b) holds every position.
  return a < b ? (a <= c && c < b) : (c >= a || c < b);
}

void CUndoManager::WriteU32(uint32_t position, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i)
    m_pRing[(position + i) & m_mask] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t CUndoManager::ReadU32(uint32_t position) const {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i)
    value |= static_cast<uint32_t>(m_pRing[(position + i) & m_mask]) << (8 * i);
  return value;
}

void CUndoManager::WriteBytes(uint32_t position, const void* data, uint32_t n) {
  if (n == 0) return;
  const uint32_t first = std::min(n, m_ringSize - position);
  std::memcpy(m_pRing + position, data, first);
  std::memcpy(m_pRing, static_cast<const unsigned char*>(data) + first, n - first);
}

uint32_t CUndoManager::HandleOf(IUndoRedoObject* owner) {
  auto found = m_handles.find(owner);
  if (found != m_handles.end()) return found->second;
  m_owners.push_back(owner);
  const uint32_t handle = static_cast<uint32_t>(m_owners.size());
  m_handles.emplace(owner, handle);
  return handle;
}

IUndoRedoObject* CUndoManager::OwnerOf(uint32_t handle) const {
  return handle == 0 || handle > m_owners.size() ? nullptr : m_owners[handle - 1];
}

void CUndoManager::Reset() {
  m_writePosition = 0;
  m_oldest = WrapPosition(0, -1);
  m_groupCount = 0;
  m_cursor = SGroupCursor{0, 0, 0, nullptr, 0, -1, false};
  m_cursorApplied = true;
  m_cursorUndone = false;
  m_applying = false;
  m_suspended = false;
  // No record names an owner any more.
  m_owners.clear();
  m_handles.clear();
  ClearOpenRecords();
  m_openRecords.clear();
  m_openRecordsValid = false;
}

void CUndoManager::SetEnabled(bool on) {
  if (on == !m_disabled) return;
  if (!on) {
    Reset();
    m_disabled = true;
  } else if (m_pRing) {
    m_disabled = false;
  }
}

bool CUndoManager::CanRecord() const { return !m_disabled && !m_suspended && !m_applying; }

bool CUndoManager::SetRecording(bool on) {
  const bool wasOn = !m_suspended;
  m_suspended = !on;
  return wasOn;
}

void CUndoManager::ApplyOldestRule() {
  if (InRing(m_cursor.start, m_writePosition, m_oldest)) m_oldest = m_writePosition;
}

void CUndoManager::BeginGroup() {
  FinishGroup();
  ++m_groupCount;
  m_cursor = SGroupCursor{m_groupCount, m_writePosition, 0, nullptr, 0, -1, true};
  // A new group holds no records yet.
  ClearOpenRecords();
  m_openRecordsValid = true;
  WriteU32(m_writePosition, 0);  // the body size, known when the group is finished
  WriteU32(WrapPosition(m_writePosition, 4), m_groupCount);
  m_writePosition = WrapPosition(m_writePosition, 8);
  ApplyOldestRule();
}

void CUndoManager::FinishGroup() {
  if (!m_cursor.open) return;
  CloseSubList();
  WriteU32(m_cursor.start, static_cast<uint32_t>(m_cursor.size));
  WriteU32(WrapPosition(m_cursor.start, 8 + static_cast<int64_t>(m_cursor.size)),
           static_cast<uint32_t>(m_cursor.size));
  m_writePosition = WrapPosition(m_cursor.start, 12 + static_cast<int64_t>(m_cursor.size));
  m_cursor.open = false;
  ApplyOldestRule();
}

void CUndoManager::CloseSubList() {
  if (m_cursor.ownerSize >= 0) WriteU32(m_cursor.ownerStart, static_cast<uint32_t>(m_cursor.ownerSize));
  m_cursor.pOwner = nullptr;
  m_cursor.ownerSize = -1;
}

void CUndoManager::BeginSubList(IUndoRedoObject* owner, uint32_t handle) {
  CloseSubList();
  m_cursor.ownerStart = m_writePosition;
  m_cursor.ownerSize = 0;
  m_cursor.pOwner = owner;
  WriteU32(m_writePosition, 0);
  WriteU32(WrapPosition(m_writePosition, 4), handle);
  m_writePosition = WrapPosition(m_writePosition, 8);
  m_cursor.size += 8;
  ApplyOldestRule();
}

void CUndoManager::AppendRecord(uint32_t key, const void* data, int size) {
  WriteU32(m_writePosition, static_cast<uint32_t>(size));
  WriteU32(WrapPosition(m_writePosition, 4), key);
  WriteBytes(WrapPosition(m_writePosition, 8), data, static_cast<uint32_t>(size));
  m_writePosition = WrapPosition(m_writePosition, 8 + static_cast<int64_t>(size));
  m_cursor.size += 8 + size;
  m_cursor.ownerSize += 8 + size;
  TBX_ASSERT(static_cast<uint32_t>(m_cursor.size) + 12 <= m_ringSize);
  ApplyOldestRule();
}

int32_t CUndoManager::SubListSize(uint32_t position) const {
  // The open sub-list's size is written into the ring only when it is closed.
  if (m_cursor.open && m_cursor.ownerSize >= 0 && position == m_cursor.ownerStart) return m_cursor.ownerSize;
  return static_cast<int32_t>(ReadU32(position));
}

void CUndoManager::FindRecords(uint32_t handle, const SRecordKey& undo, const SRecordKey& redo, int64_t& undoRecord,
                               int64_t& redoRecord) {
  undoRecord = -1;
  redoRecord = -1;
  if (!m_cursor.open) return;
  if (!m_openRecordsValid) IndexOpenGroup();
  if (handle == 0 || handle > m_openRecords.size()) return;
  for (const SOpenRecord& record : m_openRecords[handle - 1]) {
    if (undoRecord < 0 && record.key == undo.key && record.size == undo.size) undoRecord = record.position;
    if (redoRecord < 0 && record.key == redo.key && record.size == redo.size) redoRecord = record.position;
  }
}

void CUndoManager::AddOpenRecord(uint32_t handle, uint32_t key, int32_t size, uint32_t position) {
  if (handle == 0) return;
  if (handle > m_openRecords.size()) m_openRecords.resize(handle);
  std::vector<SOpenRecord>& records = m_openRecords[handle - 1];
  // The first record of a key and size is the one found.
  for (const SOpenRecord& record : records)
    if (record.key == key && record.size == size) return;
  if (records.empty()) m_openRecordHandles.push_back(handle);
  records.push_back(SOpenRecord{key, size, position});
}

void CUndoManager::ClearOpenRecords() {
  // The lists keep their room for the next group's records.
  for (uint32_t handle : m_openRecordHandles)
    if (handle - 1 < m_openRecords.size()) m_openRecords[handle - 1].clear();
  m_openRecordHandles.clear();
}

void CUndoManager::IndexOpenGroup() {
  ClearOpenRecords();
  m_openRecordsValid = true;
  if (!m_cursor.open) return;
  int64_t offset = 0;
  while (offset < m_cursor.size) {
    const uint32_t subList = WrapPosition(m_cursor.start, 8 + offset);
    const int32_t subListSize = SubListSize(subList);
    if (subListSize < 0) break;
    const uint32_t handle = ReadU32(WrapPosition(subList, 4));
    int64_t recordOffset = 0;
    while (recordOffset < subListSize) {
      const uint32_t record = WrapPosition(subList, 8 + recordOffset);
      const int32_t payloadSize = static_cast<int32_t>(ReadU32(record));
      if (payloadSize < 0) break;
      AddOpenRecord(handle, ReadU32(WrapPosition(record, 4)), payloadSize, record);
      recordOffset += 8 + static_cast<int64_t>(payloadSize);
    }
    offset += 8 + static_cast<int64_t>(subListSize);
  }
}

bool CUndoManager::AddRecord(IUndoRedoObject* owner, unsigned key, const void* undoData, int undoSize,
                             const void* redoData, int redoSize) {
  if (m_disabled || m_applying || m_suspended) return false;
  TBX_ASSERT(owner != nullptr);
  if (!owner || undoSize < 0 || redoSize < 0 || (undoSize > 0 && !undoData) || (redoSize > 0 && !redoData))
    return false;

  const uint32_t undoKey = key & kKeyMask;
  const uint32_t redoKey = undoKey | kRedoBit;
  const uint32_t handle = HandleOf(owner);
  // Within one group a key and payload size keeps the first undo payload (the
  // state before the action) and the last redo payload (the state after it).
  int64_t undoRecord;
  int64_t redoRecord;
  FindRecords(handle, SRecordKey{undoKey, undoSize}, SRecordKey{redoKey, redoSize}, undoRecord, redoRecord);

  // New records go to the owner's sub-list only when it is the group's last
  // one (the one being written); otherwise the owner gets another sub-list,
  // which keeps the order of undo and redo across owners.
  const bool ownerIsLast = m_cursor.open && m_cursor.pOwner == owner;
  int64_t growth = (undoRecord < 0 ? 8 + static_cast<int64_t>(undoSize) : 0) +
                   (redoRecord < 0 ? 8 + static_cast<int64_t>(redoSize) : 0);
  if (growth > 0 && !ownerIsLast) growth += 8;
  const int64_t groupBytes = (m_cursor.open ? m_cursor.size : 0) + growth + 12;
  if (groupBytes > m_ringSize) {
    TBX_ASSERT_MSG(false, "An action of %lld bytes does not fit the undo history",
                   static_cast<long long>(groupBytes));
    return false;
  }

  if (!m_cursor.open) {
    if (m_cursorUndone) {
      // The undone group and every group after it are discarded.
      m_writePosition = m_cursor.start;
      m_cursorUndone = false;
    } else if (m_cursor.id < m_groupCount) {
      // Redo stopped short of the newest group: the groups after the cursor
      // are undone and are discarded too, so that no later undo applies them
      // a second time.
      m_writePosition = WrapPosition(m_cursor.start, 12 + static_cast<int64_t>(m_cursor.size));
    }
    m_cursorApplied = true;
    BeginGroup();
  }

  if (growth > 0 && !ownerIsLast) BeginSubList(owner, handle);
  if (undoRecord < 0) {
    AddOpenRecord(handle, undoKey, undoSize, m_writePosition);
    AppendRecord(undoKey, undoData, undoSize);
  }
  if (redoRecord < 0) {
    AddOpenRecord(handle, redoKey, redoSize, m_writePosition);
    AppendRecord(redoKey, redoData, redoSize);
  } else
    WriteBytes(WrapPosition(static_cast<uint32_t>(redoRecord), 8), redoData, static_cast<uint32_t>(redoSize));
  return true;
}

void CUndoManager::EndGroup() {
  if (m_applying || m_suspended || !m_cursor.open || m_cursor.size == 0) return;
  FinishGroup();
}

bool CUndoManager::StepForward(SGroupCursor& group) const {
  if (group.id >= m_groupCount) return false;
  const uint32_t next = WrapPosition(group.start, 12 + static_cast<int64_t>(group.size));
  group = SGroupCursor{
      ReadU32(WrapPosition(next, 4)), next, static_cast<int32_t>(ReadU32(next)), nullptr, 0, -1, false};
  return true;
}

bool CUndoManager::StepBack(SGroupCursor& group) const {
  const uint32_t trailer = WrapPosition(group.start, -4);
  if (InRing(trailer, group.start, m_oldest)) return false;
  const int32_t previousSize = static_cast<int32_t>(ReadU32(trailer));
  if (previousSize < 0 || static_cast<uint32_t>(previousSize) > m_ringSize - 12) return false;
  const uint32_t previous = WrapPosition(group.start, -12 - static_cast<int64_t>(previousSize));
  // A group that reaches over the oldest position has been partly overwritten.
  if (InRing(previous, group.start, m_oldest)) return false;
  group = SGroupCursor{ReadU32(WrapPosition(previous, 4)), previous, previousSize, nullptr, 0, -1, false};
  return true;
}

void CUndoManager::Deliver(uint32_t handle, uint32_t key, uint32_t recordPosition) {
  IUndoRedoObject* owner = OwnerOf(handle);
  if (!owner) return;
  const uint32_t size = ReadU32(recordPosition);
  const uint32_t payload = WrapPosition(recordPosition, 8);
  const void* data = m_pRing + payload;
  if (size > m_ringSize - payload) {
    // The payload wraps round the end of the ring: the owner gets it whole.
    if (size > m_scratchCapacity) {
      FreeMemory(m_pScratch);
      m_pScratch = static_cast<unsigned char*>(AllocateMemory(size, 0, 0, __FILE__, __LINE__));
      m_scratchCapacity = m_pScratch ? size : 0;
      TBX_ASSERT_MSG(m_pScratch != nullptr, "No memory for an undo payload of %u bytes", size);
      if (!m_pScratch) return;
    }
    const uint32_t first = m_ringSize - payload;
    std::memcpy(m_pScratch, m_pRing + payload, first);
    std::memcpy(m_pScratch + first, m_pRing, size - first);
    data = m_pScratch;
  }
  owner->ApplyUndoRedo(static_cast<int>(key & kKeyMask), data, static_cast<int>(size));
}

void CUndoManager::ApplyGroup(const SGroupCursor& group, bool redo) {
  m_applying = true;
  std::vector<uint32_t> subLists;
  for (int64_t offset = 0; offset < group.size;) {
    const uint32_t subList = WrapPosition(group.start, 8 + offset);
    const int32_t subListSize = static_cast<int32_t>(ReadU32(subList));
    if (subListSize < 0) break;
    subLists.push_back(subList);
    offset += 8 + static_cast<int64_t>(subListSize);
  }
  if (!redo) std::reverse(subLists.begin(), subLists.end());

  std::vector<uint32_t> records;
  for (uint32_t subList : subLists) {
    const uint32_t handle = ReadU32(WrapPosition(subList, 4));
    const int32_t subListSize = static_cast<int32_t>(ReadU32(subList));
    records.clear();
    for (int64_t offset = 0; offset < subListSize;) {
      const uint32_t record = WrapPosition(subList, 8 + offset);
      const int32_t payloadSize = static_cast<int32_t>(ReadU32(record));
      if (payloadSize < 0) break;
      if (((ReadU32(WrapPosition(record, 4)) & kRedoBit) != 0) == redo) records.push_back(record);
      offset += 8 + static_cast<int64_t>(payloadSize);
    }
    if (!redo) std::reverse(records.begin(), records.end());
    for (uint32_t record : records) Deliver(handle, ReadU32(WrapPosition(record, 4)), record);
  }
  m_applying = false;
}

bool CUndoManager::Undo() {
  if (m_disabled || m_applying) return false;
  if (m_cursorUndone) {
    SGroupCursor previous = m_cursor;
    if (!StepBack(previous)) return false;
    m_cursor = previous;
  }
  FinishGroup();
  // Group 0 is the empty history's: there is nothing to undo.
  if (m_cursor.id == 0) return false;
  ApplyGroup(m_cursor, false);
  m_cursorUndone = true;
  m_cursorApplied = false;
  return true;
}

bool CUndoManager::Redo() {
  if (m_disabled || m_applying) return false;
  if (m_cursorApplied) {
    SGroupCursor next = m_cursor;
    if (!StepForward(next)) return false;
    m_cursor = next;
  }
  ApplyGroup(m_cursor, true);
  m_cursorApplied = true;
  m_cursorUndone = false;
  return true;
}

void CUndoManager::RememberObject(IUndoRedoObject* object, int id, void* context) {
  TBX_ASSERT(object != nullptr);
  if (!object) return;
  m_ownerMap.emplace(id, SRemembered{context, object, 0});
}

void CUndoManager::ReplaceObject(IUndoRedoObject* newObject, int id, void* context) {
  TBX_ASSERT(newObject != nullptr);
  if (!newObject) return;
  auto range = m_ownerMap.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.context != context) continue;
    const SRemembered old = it->second;
    m_ownerMap.erase(it);
    if (old.object)
      Retarget(old.object, newObject);
    else if (old.handle != 0)
      RetargetHandle(old.handle, newObject);
    return;
  }
}

void CUndoManager::ForgetObject(IUndoRedoObject* object) {
  // A later object at the same address must start a sub-list of its own.
  if (m_cursor.pOwner == object) m_cursor.pOwner = nullptr;
  auto found = m_handles.find(object);
  const uint32_t handle = found == m_handles.end() ? 0 : found->second;
  // A remembered owner's records wait for its replacement under their handle.
  for (auto& entry : m_ownerMap)
    if (entry.second.object == object) {
      entry.second.object = nullptr;
      entry.second.handle = handle;
    }
  if (handle == 0) return;
  m_owners[handle - 1] = nullptr;
  m_handles.erase(found);
}

void CUndoManager::Retarget(IUndoRedoObject* from, IUndoRedoObject* to) {
  if (from == to) return;
  if (m_cursor.pOwner == from) m_cursor.pOwner = to;
  const auto found = m_handles.find(from);
  if (found == m_handles.end()) return;
  RetargetHandle(found->second, to);
}

void CUndoManager::RetargetHandle(uint32_t fromHandle, IUndoRedoObject* to) {
  IUndoRedoObject* from = OwnerOf(fromHandle);
  // May insert into the map and rehash it.
  const uint32_t toHandle = HandleOf(to);
  if (toHandle == fromHandle) return;

  SGroupCursor group = m_cursor;
  while (StepForward(group)) {
  }
  if (m_cursor.open) {
    // Sizes of the open group, so that it can be walked like the others.
    if (m_cursor.ownerSize >= 0) WriteU32(m_cursor.ownerStart, static_cast<uint32_t>(m_cursor.ownerSize));
    WriteU32(m_cursor.start, static_cast<uint32_t>(m_cursor.size));
    WriteU32(WrapPosition(m_cursor.start, 8 + static_cast<int64_t>(m_cursor.size)),
             static_cast<uint32_t>(m_cursor.size));
  }
  do {
    for (int64_t offset = 0; offset < group.size;) {
      const uint32_t subList = WrapPosition(group.start, 8 + offset);
      const int32_t subListSize = static_cast<int32_t>(ReadU32(subList));
      if (subListSize < 0) break;
      if (ReadU32(WrapPosition(subList, 4)) == fromHandle) WriteU32(WrapPosition(subList, 4), toHandle);
      offset += 8 + static_cast<int64_t>(subListSize);
    }
  } while (StepBack(group));

  m_openRecordsValid = false;
  // Every reachable record now names the new object; the old address may be
  // reused by an unrelated object, which must not inherit the history.
  if (from) m_handles.erase(from);
  m_owners[fromHandle - 1] = nullptr;
}
