// The driver's registry of global material parameters: definitions by name
// and id over one growing value buffer, typed values, and the attribute dump.
#include "orvane/video/CGlobalMaterialParameterManager.h"

#include <cstdio>
#include <cstring>

#include "orvane/core/orvaneAlloc.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/CHandleTable.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMatrixPool.h"
#include "orvane/video/shaderParameterNames.h"

#include "tbx/core/assert.h"
#include "tbx/core/hash.h"

namespace orvane::video {

namespace {

// registerDefinition doubles the table once there are as many definitions as buckets, so the 33rd
// definition brings it to 64.
constexpr u32 INITIAL_BUCKETS = 32;
// The value buffer's allocation hint.
constexpr unsigned int VALUE_BUFFER_HINT = 4096;

// Values are packed without padding, so one may start at any address: a single byte parameter at
// offset 0 puts the next integer at offset 1. Copying the bytes avoids a misaligned access.
template <class T>
T readAs(const u8* data) {
  T value;
  std::memcpy(static_cast<void*>(&value), data, sizeof(T));
  return value;
}

// Matrices, lights and textures do not lie in the value buffer themselves. Their element is a
// four-byte handle, and 0 marks a matrix element without a block.
u32 handleAt(const u8* slot) { return readAs<u32>(slot); }
void setHandle(u8* slot, u32 handle) { std::memcpy(slot, &handle, 4); }

}  // namespace

CGlobalMaterialParameterManager::CGlobalMaterialParameterManager(IVideoDriver* driver, u32 initialCapacity)
    : mDriver(driver), mBuckets(INITIAL_BUCKETS) {
  mIds.reserve(initialCapacity);
}

CGlobalMaterialParameterManager::~CGlobalMaterialParameterManager() {
  // Has to come first, since releasing the handles needs both the nodes and the value buffer that
  // are freed below.
  clearAllParameters();
  // mOrder lists each live node once, whereas the buckets and id tables merely refer to the same
  // nodes.
  for (SNode* n : mOrder) delete n;
  for (auto& chunk : mIdChunks) delete[] chunk.load(std::memory_order_relaxed);
  FreeMemory(mValues);
}

// The result depends on the current number of buckets, so a node's bucket is valid only until the
// next rehash. The name must not be null.
u32 CGlobalMaterialParameterManager::bucketOf(const char* name) const {
  return tbx::ComputeNameHash(std::string_view(name), 0) % static_cast<u32>(mBuckets.size());
}

void CGlobalMaterialParameterManager::rehash(u32 bucketCount) {
  std::vector<std::vector<SNode*>> buckets(bucketCount);
  // The swap comes before the refill because bucketOf takes its modulus from mBuckets. The nodes
  // are collected from mOrder, so the old lists can simply be dropped.
  mBuckets.swap(buckets);
  for (SNode* n : mOrder) mBuckets[bucketOf(n->Def.Name.c_str())].push_back(n);
}

u16 CGlobalMaterialParameterManager::getId(const char* name) const {
  // A null or empty name can never have been registered, so it is answered without taking the
  // lock.
  if (!name || !*name) return INVALID_ID;
  tbx::LockScope<tbx::SpinLock> scope(mLock);
  return findLocked(name);
}

// The caller must hold mLock, as a concurrent rehash would replace the buckets during the walk.
// Names sharing a bucket are told apart by a full comparison.
u16 CGlobalMaterialParameterManager::findLocked(const char* name) const {
  for (const SNode* n : mBuckets[bucketOf(name)])
    if (n->Def.Name == name) return n->Id;
  return INVALID_ID;
}

// Finds a node without the lock through a two-level table: the quotient picks the chunk, the
// remainder the entry. The acquire loads pair with the release stores in publishLocked, so a
// reader that sees a pointer also sees what it points to. The node remains valid only until
// removeParameter deletes it.
CGlobalMaterialParameterManager::SNode* CGlobalMaterialParameterManager::node(u16 id) const {
  const std::atomic<SNode*>* chunk = mIdChunks[id / ID_CHUNK_SIZE].load(std::memory_order_acquire);
  return chunk ? chunk[id % ID_CHUNK_SIZE].load(std::memory_order_acquire) : nullptr;
}

void CGlobalMaterialParameterManager::publishLocked(u16 id, SNode* n) {
  std::atomic<std::atomic<SNode*>*>& slot = mIdChunks[id / ID_CHUNK_SIZE];
  std::atomic<SNode*>* chunk = slot.load(std::memory_order_relaxed);
  if (!chunk) {
    // Clearing an id whose chunk was never made needs no work, as node already returns null for
    // it.
    if (!n) return;
    chunk = new std::atomic<SNode*>[ID_CHUNK_SIZE];
    // All entries are nulled before the chunk is published; a lock-free reader could otherwise
    // pick up an uninitialised pointer. Relaxed stores suffice because the release store that
    // follows orders them.
    for (u32 i = 0; i < ID_CHUNK_SIZE; ++i) chunk[i].store(nullptr, std::memory_order_relaxed);
    slot.store(chunk, std::memory_order_release);
  }
  chunk[id % ID_CHUNK_SIZE].store(n, std::memory_order_release);
}

// The definition lives inside a separately allocated node, so the pointer survives later additions
// and growth of the value buffer, but not removal of the parameter.
const SGlobalParameterDef* CGlobalMaterialParameterManager::getParameterDef(u16 id) const {
  const SNode* n = node(id);
  return n ? &n->Def : nullptr;
}

// Extends the used part of the buffer by size bytes, doubling the capacity when needed. Starting
// from nothing, 12 bytes lead to a capacity of 16, and 4 more then fit without a move. Since the
// buffer can move, definitions keep offsets rather than pointers.
void CGlobalMaterialParameterManager::grow(u32 size) {
  const u32 used = mValueSize + size;
  if (used > mValueCapacity) {
    u32 capacity = mValueCapacity ? mValueCapacity : 1;
    while (capacity < used) capacity *= 2;
    u8* values = static_cast<u8*>(OrvaneAlloc(capacity, VALUE_BUFFER_HINT));
    if (mValueSize) std::memcpy(values, mValues, mValueSize);
    // A new parameter must read as zero until it is set, and for handle types a zero also keeps
    // clearParameter from releasing a handle that was never acquired.
    std::memset(values + mValueSize, 0, capacity - mValueSize);
    FreeMemory(mValues);
    mValues = values;
    mValueCapacity = capacity;
  }
  mValueSize = used;
  mExactlyFull = mTracking && mValueCapacity == mValueSize;
}

// The second member of the result tells whether this call created the definition. A name already
// registered gives its id with false, whatever types or array size were passed this time.
SGlobalParameterAddResult CGlobalMaterialParameterManager::addParameter(const char* name, u8 semantic, u8 valueType,
                                                                        u16 arraySize, u32 userValue) {
  if (!name || !*name) {
    os::logWithHint("orvane::video::CGlobalMaterialParameterManager::addParameter", "invalid parameter name",
                    ELL_ERROR);
    return {INVALID_ID, false};
  }
  const u32 stored = getShaderParameterValueTypeSize(valueType);
  // The reason is worked out before the lock is taken but acted on only after the name lookup, so
  // a known name still returns its id when the other arguments are invalid.
  const char* refusal = semantic == 255                 ? "unknown parameter type"
                        : valueType == 255 || !stored ? "unknown parameter value type"
                        : arraySize == 0              ? "null array size"
                                                      : nullptr;
  // A single "ubyte" takes one byte; it is accepted like any other size.
  SGlobalParameterDef def;
  def.Name = name;
  def.Semantic = semantic;
  def.ValueType = valueType;
  def.ArraySize = arraySize;
  def.UserValue = userValue;
  {
    // The name check, the growth and the registration form one step, so two
    // threads defining one name get one definition.
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    const u16 existing = findLocked(name);
    if (existing != INVALID_ID) return {existing, false};
    if (!refusal) {
      if (mNextId == INVALID_ID) {
        TBX_ASSERT_MSG(false, "no free global material parameter id for %s", name);
        return {INVALID_ID, false};
      }
      // Must be taken before grow moves mValueSize. With 20 bytes in use, an array of two
      // three-float vectors gets offset 20 and leaves 44 in use.
      def.Offset = mValueSize;
      grow(stored * arraySize);
      const u16 id = registerDefinition(def);
      return {id, id != INVALID_ID};
    }
  }
  // Logged after the scope above has ended, so no other thread spins on the lock while the message
  // is written.
  os::logWithHint(name, refusal, ELL_ERROR);
  return {INVALID_ID, false};
}

// Called with the lock held and a free id in mNextId. It enters the node in the name table, the
// ordered list and both id tables, which must stay in agreement.
u16 CGlobalMaterialParameterManager::registerDefinition(const SGlobalParameterDef& def) {
  if (findLocked(def.Name.c_str()) != INVALID_ID) return INVALID_ID;
  if (mOrder.size() >= mBuckets.size()) rehash(static_cast<u32>(mBuckets.size() * 2));
  SNode* n = new SNode{def, mNextId};
  mBuckets[bucketOf(def.Name.c_str())].push_back(n);
  mOrder.push_back(n);
  // mNextId is either the first free entry or exactly one past the end, so appending or
  // overwriting a null entry are the only two cases.
  if (n->Id == mIds.size())
    mIds.push_back(n);
  else
    mIds[n->Id] = n;
  publishLocked(n->Id, n);
  // Keeps mNextId the lowest free id. With ids 0 to 4 registered and 1 and 3 removed, the next
  // definition takes 1, the scan passes 2 and stops at 3; the one after that takes 3 and leaves 5.
  u32 next = n->Id + 1u;
  while (next < mIds.size() && mIds[next]) ++next;
  mNextId = next < INVALID_ID ? static_cast<u16>(next) : INVALID_ID;
  return n->Id;
}

// Frees the id for reuse but does not shrink the value buffer, so the offsets of the remaining
// definitions stay valid.
bool CGlobalMaterialParameterManager::removeParameter(u16 id) {
  SNode* n = node(id);
  if (!n) return false;
  // Gives up matrix blocks and references while the definition still tells how to read its
  // elements.
  clearParameter(id);
  tbx::LockScope<tbx::SpinLock> scope(mLock);
  // The first lookup was made without the lock, so another thread may have removed this node
  // since; only the thread that still finds it in place goes on.
  if (nodeLocked(id) != n) return false;
  std::vector<SNode*>& bucket = mBuckets[bucketOf(n->Def.Name.c_str())];
  std::erase(bucket, n);
  std::erase(mOrder, n);
  mIds[id] = nullptr;
  // The null is published before the deletion so that later lock-free lookups no longer find the
  // node.
  publishLocked(id, nullptr);
  // A freed id below the current candidate becomes the next one handed out, which preserves the
  // lowest-free rule registerDefinition relies on.
  if (id < mNextId) mNextId = id;
  delete n;
  return true;
}

// ---- values --------------------------------------------------------------

const u8* CGlobalMaterialParameterManager::slot(u16 id, u32 index, u8 valueType) const {
  const SNode* n = node(id);
  // The single gate for typed access: an unknown id, a different value type or an index past the
  // array all give null, which the callers turn into false. No conversion between types takes
  // place.
  if (!n || n->Def.ValueType != valueType || index >= n->Def.ArraySize) return nullptr;
  // For offset 20 and index 2 of a three-float vector this is 20 + 2 * 12 = 44 bytes into the
  // buffer. The pointer is good only until the buffer grows, so it should not be kept.
  return mValues + n->Def.Offset + size_t(index) * getShaderParameterValueTypeSize(valueType);
}

u8* CGlobalMaterialParameterManager::slot(u16 id, u32 index, u8 valueType) {
  return const_cast<u8*>(static_cast<const CGlobalMaterialParameterManager&>(*this).slot(id, index, valueType));
}

// size has to equal the stored size of valueType, because slot checks the type and index but not
// the byte count. On failure nothing is written.
bool CGlobalMaterialParameterManager::writePlain(u16 id, u32 index, u8 valueType, const void* value, u32 size) {
  u8* target = slot(id, index, valueType);
  if (!target) return false;
  std::memcpy(target, value, size);
  return true;
}

bool CGlobalMaterialParameterManager::readPlain(u16 id, u32 index, u8 valueType, void* value, u32 size) const {
  const u8* source = slot(id, index, valueType);
  if (!source) return false;
  std::memcpy(value, source, size);
  return true;
}

// The argument's C++ type selects the value type that must match, so passing an integer to a float
// parameter returns false instead of converting it.
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, s32 value) {
  return writePlain(id, index, ESPVT_INT, &value, 4);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector2di& value) {
  return writePlain(id, index, ESPVT_INT2, &value, 8);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector3di& value) {
  return writePlain(id, index, ESPVT_INT3, &value, 12);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector4di& value) {
  return writePlain(id, index, ESPVT_INT4, &value, 16);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, f32 value) {
  return writePlain(id, index, ESPVT_FLOAT, &value, 4);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector2df& value) {
  return writePlain(id, index, ESPVT_FLOAT_VECTOR_2, &value, 8);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector3df& value) {
  return writePlain(id, index, ESPVT_FLOAT_VECTOR_3, &value, 12);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::vector4df& value) {
  return writePlain(id, index, ESPVT_FLOAT_VECTOR_4, &value, 16);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::matrix2& value) {
  return writePlain(id, index, ESPVT_FLOAT_MATRIX_2, &value, 16);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::matrix3& value) {
  return writePlain(id, index, ESPVT_FLOAT_MATRIX_3, &value, 36);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, SColor color) {
  return writePlain(id, index, ESPVT_COLOR, &color, 4);
}
bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const SColorf& color) {
  return writePlain(id, index, ESPVT_COLORF, &color, 16);
}

bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, const core::matrix4& value) {
  u8* target = slot(id, index, ESPVT_FLOAT_MATRIX_4);
  if (!target) return false;
  u32 handle = handleAt(target);
  // The first write to an element allocates its block, and later writes reuse it. If no block can
  // be had, the element keeps its zero handle and the call fails.
  if (!handle) {
    handle = allocateMatrixHandle();
    if (!handle) return false;
    setHandle(target, handle);
  }
  // 64 bytes are the sixteen floats of the matrix; the buffer itself holds just the handle.
  std::memcpy(getMatrixBlock(handle), value.pointer(), 64);
  return true;
}

bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, ITexture* texture) {
  const SNode* n = node(id);
  if (!n || !isSamplerValueType(n->Def.ValueType)) return false;
  // The low three bits of the texture's type select the sampler type counted from
  // ESPVT_SAMPLER_1D, so a value of 2 fits only ESPVT_SAMPLER_1D + 2. A null texture has no type
  // to compare and is accepted for any sampler parameter.
  if (texture && (texture->getType() & 7u) + ESPVT_SAMPLER_1D != n->Def.ValueType) return false;
  u8* target = slot(id, index, n->Def.ValueType);
  if (!target) return false;
  CHandleTable<ITexture>& table = getTextureHandleTable();
  const u32 old = handleAt(target);
  // The new reference is taken before the old one is released. In the other order, setting the
  // same texture again could drop its last reference in between.
  setHandle(target, table.acquire(texture));
  table.release(old);
  return true;
}

bool CGlobalMaterialParameterManager::setParameter(u16 id, u32 index, SLight* light) {
  u8* target = slot(id, index, ESPVT_LIGHT);
  if (!target) return false;
  CHandleTable<SLight>& table = getLightHandleTable();
  const u32 old = handleAt(target);
  // Acquired before the old handle is released, for the same reason as with textures: the light
  // may be the one already stored.
  setHandle(target, table.acquire(light));
  table.release(old);
  return true;
}

// Chooses the typed overload at run time. For lights and textures, value points to a pointer to
// the object, not to the object itself. Integer and float scalars are copied bytewise, but the
// other types are dereferenced and so need a properly aligned object.
bool CGlobalMaterialParameterManager::setParameterByType(u16 id, u32 index, u8 valueType, const void* value) {
  if (!value) return false;
  switch (valueType) {
    case ESPVT_INT: return setParameter(id, index, readAs<s32>(static_cast<const u8*>(value)));
    case ESPVT_INT2: return setParameter(id, index, *static_cast<const core::vector2di*>(value));
    case ESPVT_INT3: return setParameter(id, index, *static_cast<const core::vector3di*>(value));
    case ESPVT_INT4: return setParameter(id, index, *static_cast<const core::vector4di*>(value));
    case ESPVT_FLOAT: return setParameter(id, index, readAs<f32>(static_cast<const u8*>(value)));
    case ESPVT_FLOAT_VECTOR_2: return setParameter(id, index, *static_cast<const core::vector2df*>(value));
    case ESPVT_FLOAT_VECTOR_3: return setParameter(id, index, *static_cast<const core::vector3df*>(value));
    case ESPVT_FLOAT_VECTOR_4: return setParameter(id, index, *static_cast<const core::vector4df*>(value));
    case ESPVT_FLOAT_MATRIX_2: return setParameter(id, index, *static_cast<const core::matrix2*>(value));
    case ESPVT_FLOAT_MATRIX_3: return setParameter(id, index, *static_cast<const core::matrix3*>(value));
    case ESPVT_FLOAT_MATRIX_4: return setParameter(id, index, *static_cast<const core::matrix4*>(value));
    case ESPVT_COLOR: return setParameter(id, index, *static_cast<const SColor*>(value));
    case ESPVT_COLORF: return setParameter(id, index, *static_cast<const SColorf*>(value));
    case ESPVT_LIGHT: return setParameter(id, index, *static_cast<SLight* const*>(value));
    default: break;
  }
  if (!isSamplerValueType(valueType)) return false;
  // The form checks the parameter's own sampler type.
  const SNode* n = node(id);
  // The texture overload goes by the parameter's own type and lets null through, so without this
  // test a null passed as one sampler type would clear a parameter of another.
  if (!n || n->Def.ValueType != valueType) return false;
  return setParameter(id, index, *static_cast<ITexture* const*>(value));
}

// On a mismatch the getters return false and leave the output as it was, so a caller can preset a
// default.
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, s32& value) const {
  return readPlain(id, index, ESPVT_INT, &value, 4);
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, f32& value) const {
  return readPlain(id, index, ESPVT_FLOAT, &value, 4);
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::vector2df& value) const {
  return readPlain(id, index, ESPVT_FLOAT_VECTOR_2, &value, 8);
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::vector3df& value) const {
  return readPlain(id, index, ESPVT_FLOAT_VECTOR_3, &value, 12);
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::vector4df& value) const {
  return readPlain(id, index, ESPVT_FLOAT_VECTOR_4, &value, 16);
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::matrix3& value) const {
  return readPlain(id, index, ESPVT_FLOAT_MATRIX_3, &value, 36);
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, SColor& color) const {
  return readPlain(id, index, ESPVT_COLOR, &color, 4);
}
bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, SColorf& color) const {
  return readPlain(id, index, ESPVT_COLORF, &color, 16);
}

bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, core::matrix4& value) const {
  const u8* source = slot(id, index, ESPVT_FLOAT_MATRIX_4);
  if (!source) return false;
  const f32* block = getMatrixBlock(handleAt(source));
  // Reset first, so an element that has no block yet yields a default-constructed matrix and still
  // counts as a successful read.
  value = core::matrix4();
  if (block) std::memcpy(value.pointer(), block, 64);
  return true;
}

bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, ITexture*& texture) const {
  const SNode* n = node(id);
  if (!n || !isSamplerValueType(n->Def.ValueType)) return false;
  const u8* source = slot(id, index, n->Def.ValueType);
  if (!source) return false;
  // True says only that the parameter and index match; the pointer still has to be checked before
  // use.
  texture = getTextureHandleTable().get(handleAt(source));
  return true;
}

bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, ITexturePtr& texture) const {
  // Reads into a plain pointer first, so the caller's smart pointer keeps its old texture when the
  // call fails.
  ITexture* plain = nullptr;
  if (!getParameter(id, index, plain)) return false;
  texture = plain;
  return true;
}

bool CGlobalMaterialParameterManager::getParameter(u16 id, u32 index, SLightPtr& light) const {
  const u8* source = slot(id, index, ESPVT_LIGHT);
  if (!source) return false;
  light = getLightHandleTable().get(handleAt(source));
  return true;
}

// Resets only elements that hold handles; plain numbers and colours keep their values. The
// definition stays registered and can be set again afterwards.
void CGlobalMaterialParameterManager::clearParameter(u16 id) {
  const SNode* n = node(id);
  if (!n) return;
  const u8 type = n->Def.ValueType;
  // "sampler1D" references are released with the other samplers: keeping
  // them would hold their textures for the manager's life.
  const bool held = type == ESPVT_FLOAT_MATRIX_4 || type == ESPVT_LIGHT || isSamplerValueType(type);
  if (!held) return;
  for (u32 i = 0; i < n->Def.ArraySize; ++i) {
    // Every type that gets here stores a four-byte handle, so the stride is fixed. A held type of
    // another size would need its own step.
    u8* target = mValues + n->Def.Offset + 4 * size_t(i);
    const u32 handle = handleAt(target);
    // The element is zeroed before its handle is released, so the buffer does not go on naming
    // something already given back.
    setHandle(target, 0);
    if (type == ESPVT_FLOAT_MATRIX_4)
      releaseMatrixHandle(handle);
    else if (type == ESPVT_LIGHT)
      getLightHandleTable().release(handle);
    else
      getTextureHandleTable().release(handle);
  }
}

// mIds never shrinks, as removal only nulls an entry, so the count stays a valid bound after the
// lock is released. Gaps are skipped by clearParameter, and ids appended in the meantime are not
// visited.
void CGlobalMaterialParameterManager::clearAllParameters() {
  u32 count;
  {
    tbx::LockScope<tbx::SpinLock> scope(mLock);
    count = static_cast<u32>(mIds.size());
  }
  // The counter is wider than an id, so it cannot wrap around before reaching the count.
  for (u32 id = 0; id < count; ++id) clearParameter(static_cast<u16>(id));
}

// ---- use counts ----------------------------------------------------------

void CGlobalMaterialParameterManager::grabParameter(u16 id) {
  tbx::LockScope<tbx::SpinLock> scope(mLock);
  SNode* n = nodeLocked(id);
  TBX_ASSERT_MSG(n != nullptr, "no global material parameter %u", id);
  if (n) ++n->Uses;
}

void CGlobalMaterialParameterManager::dropParameter(u16 id) {
  tbx::LockScope<tbx::SpinLock> scope(mLock);
  SNode* n = nodeLocked(id);
  // A missing parameter and one without uses are treated alike. The decrement depends on this
  // flag, which keeps the count from wrapping below zero.
  const bool used = n && n->Uses != 0;
  TBX_ASSERT_MSG(used, "global material parameter %u has no use to release", id);
  if (used) --n->Uses;
}

u32 CGlobalMaterialParameterManager::getUseCount(u16 id) const {
  tbx::LockScope<tbx::SpinLock> scope(mLock);
  const SNode* n = nodeLocked(id);
  // Zero also stands for an id that is not registered, so it does not prove that the parameter
  // exists.
  return n ? n->Uses : 0;
}

// ---- dump ----------------------------------------------------------------

std::vector<CGlobalMaterialParameterManager::SNode> CGlobalMaterialParameterManager::snapshot(
    std::vector<u8>& values) const {
  // Taken under the lock: another thread may add definitions meanwhile,
  // growing the lists and moving the value buffer.
  tbx::LockScope<tbx::SpinLock> scope(mLock);
  // Nodes are copied by value, offsets included, so the dump can run without the lock and each
  // offset still fits the copied bytes.
  std::vector<SNode> nodes;
  nodes.reserve(mOrder.size());
  for (const SNode* node : mOrder) nodes.push_back(*node);
  values.assign(mValues, mValues + mValueSize);
  return nodes;
}

void CGlobalMaterialParameterManager::serializeDefinitions(io::CAttributes& attributes, const u32* options) const {
  // Bit 1 of the options asks for the values alone, written straight into the caller's current
  // group. A null pointer means both groups.
  const bool contentOnly = options && (*options & 2u);
  std::vector<u8> values;
  // One snapshot serves both groups, so the definitions and the content always describe the same
  // set of parameters.
  const std::vector<SNode> nodes = snapshot(values);
  if (!contentOnly) {
    attributes.beginGroup("Definitions");
    attributes.addInt("ParameterCount", static_cast<s32>(nodes.size()));
    char group[32];
    u32 n = 0;
    for (const SNode& node : nodes) {
      // The number is the position in registration order, not the id; the two can differ once ids
      // have been removed and reused.
      std::snprintf(group, sizeof(group), "Param_%u", n++);
      attributes.beginGroup(group);
      attributes.addString("Name", node.Def.Name.c_str());
      attributes.addEnum("Type", node.Def.Semantic, getShaderParameterSemanticNames());
      attributes.addEnum("ValueType", node.Def.ValueType, getShaderParameterTypeNames());
      attributes.addInt("ArraySize", node.Def.ArraySize);
      attributes.endGroup();
    }
    attributes.endGroup();
    attributes.beginGroup("Content");
  }
  serializeContent(attributes, nodes, values);
  if (!contentOnly) attributes.endGroup();
}

void CGlobalMaterialParameterManager::serializeContent(io::CAttributes& attributes) const {
  std::vector<u8> values;
  const std::vector<SNode> nodes = snapshot(values);
  serializeContent(attributes, nodes, values);
}

// Works on a snapshot, but matrices, lights and textures are still looked up through their
// handles, so their current state is what gets written.
void CGlobalMaterialParameterManager::serializeContent(io::CAttributes& attributes, const std::vector<SNode>& nodes,
                                                       const std::vector<u8>& values) {
  // Large enough for the longest label: the array size is 16 bits wide, so the highest index gives
  // "[65534]", seven characters and the terminator.
  char name[16];
  for (const SNode& node : nodes) {
    const SGlobalParameterDef& def = node.Def;
    attributes.beginGroup(def.Name.c_str());
    attributes.addInt("Id", node.Id, true);
    attributes.addEnum("Type", def.Semantic, getShaderParameterSemanticNames(), true);
    attributes.addEnum("Value Type", def.ValueType, getShaderParameterTypeNames(), true);
    attributes.addInt("Array Size", def.ArraySize, true);
    const u32 size = getShaderParameterValueTypeSize(def.ValueType);
    for (u32 i = 0; i < def.ArraySize; ++i) {
      // A single value gets a plain label, and array elements are labelled by index, so an array
      // of two gives "[0]" and "[1]".
      if (def.ArraySize == 1)
        std::snprintf(name, sizeof(name), "value");
      else
        std::snprintf(name, sizeof(name), "[%u]", i);
      const u8* data = values.data() + def.Offset + size_t(i) * size;
      switch (def.ValueType) {
        case ESPVT_INT: attributes.addInt(name, readAs<s32>(data)); break;
        case ESPVT_INT4: attributes.addVector4di(name, readAs<core::vector4di>(data)); break;
        case ESPVT_FLOAT: attributes.addFloat(name, readAs<f32>(data)); break;
        case ESPVT_FLOAT_VECTOR_2: attributes.addVector2d(name, readAs<core::vector2df>(data)); break;
        case ESPVT_FLOAT_VECTOR_3: attributes.addVector3d(name, readAs<core::vector3df>(data)); break;
        case ESPVT_FLOAT_VECTOR_4: attributes.addVector4d(name, readAs<core::vector4df>(data)); break;
        case ESPVT_FLOAT_MATRIX_2: attributes.addMatrix2(name, readAs<core::matrix2>(data)); break;
        case ESPVT_FLOAT_MATRIX_3: attributes.addMatrix3(name, readAs<core::matrix3>(data)); break;
        case ESPVT_FLOAT_MATRIX_4: {
          core::matrix4 matrix;
          // An element that was never set has no block and is written as a default-constructed
          // matrix, just as getParameter would return it.
          if (const f32* block = getMatrixBlock(handleAt(data))) std::memcpy(matrix.pointer(), block, 64);
          attributes.addMatrix(name, matrix);
          break;
        }
        case ESPVT_COLOR: attributes.addColor(name, readAs<SColor>(data)); break;
        case ESPVT_COLORF: attributes.addColorf(name, readAs<SColorf>(data)); break;
        case ESPVT_LIGHT: attributes.addLight(name, getLightHandleTable().get(handleAt(data))); break;
        default:
          if (isSamplerValueType(def.ValueType))
            attributes.addTexture(name, getTextureHandleTable().get(handleAt(data)));
          else
            // Bytes and the smaller integer vectors: each element as its bytes.
            attributes.addBinary(name, data, size);
          break;
      }
    }
    attributes.endGroup();
  }
}

}  // namespace orvane::video
