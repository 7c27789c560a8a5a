// The editor's undo and redo history: records of the objects that changed,
// grouped by user action, kept in one ring buffer that overwrites the oldest
// actions when it is full.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

// An object whose changes can be undone. Payloads are the object's own bytes
// (written with CMemoryStream); the key tells it which part of its state a
// payload restores.
class IUndoRedoObject {
 public:
  // Restores state from one payload; `data` is valid only during the call.
  virtual void ApplyUndoRedo(int key, const void* data, int size) = 0;

  // Forwards to the undo manager with this object as owner. Without a manager
  // (batch mode) nothing is recorded and false is returned.
  bool AddUndoRecord(unsigned key, const void* undoData, int undoSize, const void* redoData, int redoSize);
  void EndUndoGroup();
  bool CanRecordUndo();
  // Returns whether recording was on before, for the caller to restore.
  bool SetUndoRecording(bool on);
  // Re-targeting with this object as context.
  void RememberUndoObject(IUndoRedoObject* object, int id);
  void ReplaceUndoObject(IUndoRedoObject* object, int id);
  // Called by an object that is going away, so that undoing its records
  // later does not reach a destroyed object.
  void ForgetUndoObject();

 protected:
  // Objects are never deleted through this interface.
  ~IUndoRedoObject() = default;
};

class CUndoManager {
 public:
  static constexpr uint32_t kDefaultRingSize = 0x8000000;  // 128 MiB

  // The ring size is a power of two; a smaller ring lets tests fill it.
  explicit CUndoManager(uint32_t ringSize = kDefaultRingSize);
  ~CUndoManager();
  CUndoManager(const CUndoManager&) = delete;
  CUndoManager& operator=(const CUndoManager&) = delete;

  // Null in batch mode, where there is no undo.
  static CUndoManager* GetSingleton();
  static bool Exists();

  bool Undo();
  bool Redo();

  // Records the owner's state before and after a change under its key (31
  // bits). False when recording is off, or when the action would not fit the
  // ring.
  bool AddRecord(IUndoRedoObject* owner, unsigned key, const void* undoData, int undoSize,
                 const void* redoData, int redoSize);
  // Ends the user action that the records since the last end belong to.
  void EndGroup();
  bool CanRecord() const;
  // Suspends or resumes recording without losing history; returns whether
  // recording was on before.
  bool SetRecording(bool on);
  // Disabling forgets all history.
  void SetEnabled(bool on);
  void Reset();

  // An owner about to be destroyed and rebuilt is remembered under an id and
  // a context; replacing it hands its whole history to the new object.
  void RememberObject(IUndoRedoObject* object, int id, void* context);
  void ReplaceObject(IUndoRedoObject* newObject, int id, void* context);
  // An owner that is destroyed: its records stay in the history but are
  // skipped from now on. When it was remembered for replacement, the
  // replacement takes them over; until then they are skipped too, and a new
  // object at the same address starts a history of its own.
  void ForgetObject(IUndoRedoObject* object);

  uint32_t GetRingSize() const { return m_ringSize; }
  uint32_t GetWritePosition() const { return m_writePosition; }

 private:
  struct SGroupCursor {
    uint32_t id;
    uint32_t start;
    int32_t size;  // body size
    IUndoRedoObject* pOwner;
    uint32_t ownerStart;
    int32_t ownerSize;  // -1: no sub-list open
    bool open;
  };

  uint32_t WrapPosition(uint32_t position, int64_t delta) const {
    return static_cast<uint32_t>(position + delta) & m_mask;
  }
  static bool InRing(uint32_t a, uint32_t b, uint32_t c);
  void WriteU32(uint32_t position, uint32_t value);
  uint32_t ReadU32(uint32_t position) const;
  void WriteBytes(uint32_t position, const void* data, uint32_t n);

  uint32_t HandleOf(IUndoRedoObject* owner);
  IUndoRedoObject* OwnerOf(uint32_t handle) const;

  void ApplyOldestRule();
  void BeginGroup();
  void FinishGroup();
  void CloseSubList();
  void BeginSubList(IUndoRedoObject* owner, uint32_t handle);
  void AppendRecord(uint32_t key, const void* data, int size);
  int32_t SubListSize(uint32_t position) const;
  // Positions of the owner's records with the undo and the redo key and
  // payload size in the open group (the first of each), in one walk of its
  // records; -1 where there is none.
  struct SRecordKey {
    uint32_t key;
    int size;
  };
  void FindRecords(uint32_t handle, const SRecordKey& undo, const SRecordKey& redo, int64_t& undoRecord,
                   int64_t& redoRecord);
  // Walks the open group and indexes each record by owner handle, key and
  // payload size, the first of each.
  void IndexOpenGroup();
  bool StepForward(SGroupCursor& group) const;
  bool StepBack(SGroupCursor& group) const;
  void ApplyGroup(const SGroupCursor& group, bool redo);
  void Deliver(uint32_t handle, uint32_t key, uint32_t recordPosition);
  void Retarget(IUndoRedoObject* from, IUndoRedoObject* to);
  void RetargetHandle(uint32_t fromHandle, IUndoRedoObject* to);

  // An owner remembered for replacement; once it is destroyed, `object` is
  // null and `handle` names its records.
  struct SRemembered {
    void* context;
    IUndoRedoObject* object;
    uint32_t handle;
  };

  unsigned char* m_pRing;
  uint32_t m_ringSize;
  uint32_t m_mask;
  uint32_t m_scratchCapacity;
  unsigned char* m_pScratch;
  bool m_disabled;
  bool m_suspended;
  bool m_applying;
  SGroupCursor m_cursor;
  uint32_t m_groupCount;
  uint32_t m_oldest;
  uint32_t m_writePosition;
  bool m_cursorApplied;
  bool m_cursorUndone;
  std::multimap<int, SRemembered> m_ownerMap;
  // Owner fields in the ring are 32-bit handles into this table (index + 1),
  // so the layout is the same whatever the width of an address.
  std::vector<IUndoRedoObject*> m_owners;
  std::unordered_map<IUndoRedoObject*, uint32_t> m_handles;

  // The open group's records of each owner (by handle - 1): key, payload
  // size and position, so that an action touching many owners finds each
  // owner's records at once. The handles that have records are listed to
  // empty their lists when the next group begins.
  struct SOpenRecord {
    uint32_t key;
    int32_t size;
    uint32_t position;
  };
  void AddOpenRecord(uint32_t handle, uint32_t key, int32_t size, uint32_t position);
  void ClearOpenRecords();
  std::vector<std::vector<SOpenRecord>> m_openRecords;
  std::vector<uint32_t> m_openRecordHandles;
  // Whether m_openRecords describes the open group; a retargeted handle
  // rewrites the group's sub-lists and has it indexed again.
  bool m_openRecordsValid = false;
};

inline bool IUndoRedoObject::AddUndoRecord(unsigned key, const void* undoData, int undoSize,
                                           const void* redoData, int redoSize) {
  CUndoManager* manager = CUndoManager::GetSingleton();
  return manager && manager->AddRecord(this, key, undoData, undoSize, redoData, redoSize);
}

inline void IUndoRedoObject::EndUndoGroup() {
  if (CUndoManager* manager = CUndoManager::GetSingleton()) manager->EndGroup();
}

inline bool IUndoRedoObject::CanRecordUndo() {
  CUndoManager* manager = CUndoManager::GetSingleton();
  return manager && manager->CanRecord();
}

inline bool IUndoRedoObject::SetUndoRecording(bool on) {
  CUndoManager* manager = CUndoManager::GetSingleton();
  return manager && manager->SetRecording(on);
}

inline void IUndoRedoObject::RememberUndoObject(IUndoRedoObject* object, int id) {
  if (CUndoManager* manager = CUndoManager::GetSingleton()) manager->RememberObject(object, id, this);
}

inline void IUndoRedoObject::ReplaceUndoObject(IUndoRedoObject* object, int id) {
  if (CUndoManager* manager = CUndoManager::GetSingleton()) manager->ReplaceObject(object, id, this);
}

inline void IUndoRedoObject::ForgetUndoObject() {
  if (CUndoManager* manager = CUndoManager::GetSingleton()) manager->ForgetObject(this);
}
