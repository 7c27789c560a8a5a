// The visualizer module: categories, registered objects with their handles,
// the frame packet that collects immediate objects during a frame and the
// registered ones at its end, and the property encodings.
#include "tbx/debugger/visualizer.h"

#include <atomic>

#include "tbx/core/assert.h"
#include "tbx/core/time.h"

namespace tbx::debugger {

namespace {

// True while no immediate object is being written.
std::atomic<bool> sImmediateReady{true};

// Common parent that every ImmediateVisualizable reports. It is built through Visualizable like
// any other object, so it is in mObjects and has a handle that WriteHeader can write as the parent
// of an immediate object.
class ImmediateRoot : public Visualizable {
 public:
  ImmediateRoot() : Visualizable(&ImmediateVisualizerCategory()) {}
  const char* GetName() override { return "<Immediate>"; }
};

ImmediateRoot& GetImmediateRoot() {
  static ImmediateRoot* root = new ImmediateRoot();  // lives until the process ends
  return *root;
}

class ImmediateVisualizable : public Visualizable {
 public:
  explicit ImmediateVisualizable(const char* name)
      : Visualizable(&ImmediateVisualizerCategory()), mName(name ? name : "") {}
  Visualizable* GetParent() override { return &GetImmediateRoot(); }
  const char* GetName() override { return mName.c_str(); }

 private:
  std::string mName;
};

void WriteFloats(PacketWriter& packet, const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) packet.WriteFloat(values[i]);
}

}  // namespace

// GetInstance creates the visualizer on first use, so a category with static lifetime can register
// here whatever the order of static construction.
VisualizerCategory::VisualizerCategory(const char* name, bool enabled) : mName(name ? name : ""), mEnabled(enabled) {
  Visualizer::GetInstance().Register(this);
}

VisualizerCategory::~VisualizerCategory() { Visualizer::GetInstance().Unregister(this); }

// Each property is written as name, tag byte, value. The name must not be empty: SendObjects and
// ~ImmediateScope write an empty string in the place of the next name to end an object. A null
// text is written as an empty one.
void PropertyWriter::WriteText(const char* name, const char* text) {
  mPacket.WriteString(name);
  mPacket.WriteUInt8(TAG_TEXT);
  mPacket.WriteString(text ? text : "");
}

void PropertyWriter::WriteColor(const char* name, const uint8_t color[4]) {
  mPacket.WriteString(name);
  mPacket.WriteUInt8(TAG_COLOR);
  mPacket.Write(color, 4);
}

void PropertyWriter::WriteMatrix(const char* name, const float matrix[16], bool flag) {
  mPacket.WriteString(name);
  mPacket.WriteUInt8(TAG_MATRIX);
  mPacket.WriteBool(flag);
  WriteFloats(mPacket, matrix, 16);
}

// The kind byte alone tells a reader what follows. Kinds 0 and 1 carry their own counts, kinds 2
// to 6 a fixed number of floats without a count, and any other kind ends after the kind byte.
void PropertyWriter::WriteGeometry(const char* name, const VisualizerGeometry& geometry) {
  mPacket.WriteString(name);
  mPacket.WriteUInt8(TAG_GEOMETRY);
  mPacket.WriteUInt8(geometry.kind);
  switch (geometry.kind) {
    case 0:
    case 1:
      // The count is in vertices of three floats, and an incomplete last vertex is dropped: 10
      // floats give a count of 3 and 9 floats written, so count and data agree.
      mPacket.WriteUInt32(static_cast<uint32_t>(geometry.vertices.size() / 3));
      WriteFloats(mPacket, geometry.vertices.data(), geometry.vertices.size() / 3 * 3);
      if (geometry.kind == 1) {
        mPacket.WriteUInt32(static_cast<uint32_t>(geometry.indices.size()));
        for (uint16_t index : geometry.indices) mPacket.WriteUInt16(index);
      }
      break;
    case 2:
      WriteFloats(mPacket, geometry.parameters, 1);
      break;
    case 3:
    case 4:
    case 6:
      WriteFloats(mPacket, geometry.parameters, 2);
      break;
    case 5:
      WriteFloats(mPacket, geometry.parameters, 3);
      break;
    default:
      break;
  }
}

Visualizable::Visualizable(VisualizerCategory* category) : mCategory(category) {
  Visualizer::GetInstance().Add(this);
}

Visualizable::~Visualizable() { Visualizer::GetInstance().Remove(this); }

// Never deleted, because categories and visualizables that end during static destruction still
// call Unregister and Remove on it.
Visualizer& Visualizer::GetInstance() {
  static Visualizer* visualizer = new Visualizer();  // lives until the process ends
  return *visualizer;
}

// mStartTime is set before the body runs, since BeginFrame subtracts it. Beginning a frame here
// lets immediate objects be written before the first Update.
Visualizer::Visualizer() : Module("VISUALZR", ""), mStartTime(GetMicroseconds()) { BeginFrame(); }

// mIndex is the category's position in mCategories. The switch message names categories by that
// position, so the two must stay equal.
void Visualizer::Register(VisualizerCategory* category) {
  ScopedLock lock;
  category->mIndex = static_cast<uint32_t>(mCategories.size());
  mCategories.push_back(category);
  mCategoriesChanged = true;
}

void Visualizer::Unregister(VisualizerCategory* category) {
  ScopedLock lock;
  for (size_t i = 0; i < mCategories.size(); ++i)
    if (mCategories[i] == category) {
      mCategories.erase(mCategories.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing moves the later categories down by one: after index 1 of four goes, old 2 and 3
      // become 1 and 2. The changed flag then makes Update send the new numbering to the peer.
      for (size_t j = i; j < mCategories.size(); ++j) mCategories[j]->mIndex = static_cast<uint32_t>(j);
      mCategoriesChanged = true;
      return;
    }
}

void Visualizer::Add(Visualizable* object) {
  ScopedLock lock;
  mObjects[object] = mNextHandle++;
  // Handle 0 means "not registered" in GetId and "no parent" in the object header, so a counter
  // that wraps round steps over it.
  if (mNextHandle == 0) mNextHandle = 1;
}

void Visualizer::Remove(Visualizable* object) {
  ScopedLock lock;
  mObjects.erase(object);
}

// The pointer serves only as a key and is not dereferenced; the cast is there because the map's
// keys are not const.
uint32_t Visualizer::GetId(const Visualizable* object) {
  ScopedLock lock;
  const auto found = mObjects.find(const_cast<Visualizable*>(object));
  return found == mObjects.end() ? 0 : found->second;
}

VisualizerCategory* Visualizer::FindCategory(const char* name) {
  ScopedLock lock;
  for (VisualizerCategory* category : mCategories)
    if (category->mName == (name ? name : "")) return category;
  return nullptr;
}

uint32_t Visualizer::GetCategoryCount() {
  ScopedLock lock;
  return static_cast<uint32_t>(mCategories.size());
}

void Visualizer::BeginFrame() {
  ScopedLock lock;
  mFrame.Begin(kPacketFrame);
  mFrame.WriteUInt64(GetMicroseconds() - mStartTime);
}

// SendObjects completes and sends the frame that immediate objects were already written into, so
// it must run before BeginFrame starts the packet again. BeginFrame runs even when nothing was
// sent.
void Visualizer::Update() {
  const bool connected = Debugger::GetInstance()->IsConnected();
  if (mStreaming && connected) SendObjects();
  if (connected) SendCategories();
  BeginFrame();
}

// The chain length counts the object itself: 1 for a root, 2 for an immediate object under its
// root. Stopping at kMaxChain also ends the walk when parents form a cycle.
void Visualizer::WriteHeader(Visualizable* object) {
  Visualizable* parent = object->GetParent();
  uint32_t chain = 1;
  for (Visualizable* up = parent; up && chain < kMaxChain; up = up->GetParent()) ++chain;
  mFrame.WriteUInt32(GetId(object));
  mFrame.WriteUInt32(parent ? GetId(parent) : 0);
  mFrame.WriteUInt32(chain);
  mFrame.WriteString(object->GetName());
}

// The lock is held for the whole walk and GetId takes it again inside WriteHeader, so it has to be
// re-entrant. Serialize runs while mObjects is being walked and must not create or destroy a
// Visualizable. Objects without a category are sent regardless of switches.
void Visualizer::SendObjects() {
  ScopedLock lock;
  PropertyWriter writer(mFrame);
  for (const auto& entry : mObjects) {
    Visualizable* object = entry.first;
    if (object->GetCategory() && !object->GetCategory()->IsEnabled()) continue;
    WriteHeader(object);
    object->Serialize(writer);
    // An empty property name marks the end of this object's properties.
    mFrame.WriteString("");
  }
  Send(mFrame);
}

void Visualizer::SendCategories() {
  ScopedLock lock;
  if (!mCategoriesChanged) return;
  mCategoriesChanged = false;
  Debugger::GetInstance()->Send(*this, kPacketCategories, [this](PacketWriter& packet) {
    packet.WriteUInt32(static_cast<uint32_t>(mCategories.size()));
    for (const VisualizerCategory* category : mCategories) {
      packet.WriteString(category->GetName());
      packet.WriteBool(category->IsEnabled());
      packet.WriteUInt32(category->GetIndex());
    }
  });
}

void Visualizer::OnPacket(uint32_t type, PacketReader& reader) {
  switch (type) {
    case kMessageStreamOn:
      mStreaming = true;
      return;
    case kMessageStreamOff:
      mStreaming = false;
      return;
    case kMessageSwitchCategories: {
      ScopedLock lock;
      // A body too short for the count is treated as a count of 0. Each entry takes 5 bytes, a
      // 4-byte index and a flag byte, so a count of 3 followed by 10 bytes applies two entries.
      const uint32_t count = reader.Available() >= 4 ? reader.ReadUInt32() : 0;
      // A count the body cannot hold ends where the body does.
      for (uint32_t i = 0; i < count && reader.Available() >= 5; ++i) {
        const uint32_t index = reader.ReadUInt32();
        const bool enabled = reader.ReadUInt8() != 0;
        // The sender may still be using an older list, so an index beyond the present one is
        // ignored.
        if (index < mCategories.size()) mCategories[index]->SetEnabled(enabled);
      }
      return;
    }
    default:
      return;
  }
}

// A new peer has no category list yet; the flag makes the next Update that finds a connection send
// it.
void Visualizer::OnConnect() {
  ScopedLock lock;
  mCategoriesChanged = true;
}

// Streaming has to be asked for again by the next peer with kMessageStreamOn.
void Visualizer::OnDisconnect() { mStreaming = false; }

Visualizer::ImmediateScope::ImmediateScope(const char* name)
    : mObject(new ImmediateVisualizable(name)), mWriter(Visualizer::GetInstance().mFrame) {
  // Held until the destructor, so that nothing else is written into mFrame between this header and
  // its closing empty name. As the lock is re-entrant it does not stop a second scope on the same
  // thread; the assertion on sImmediateReady does.
  GetLock().lock();
  TBX_ASSERT(sImmediateReady);
  sImmediateReady = false;
  Visualizer::GetInstance().WriteHeader(mObject);
}

// The closing name is written and the flag set while the lock is still held. Deleting the object
// afterwards drops its handle through Remove, which takes the lock for itself.
Visualizer::ImmediateScope::~ImmediateScope() {
  Visualizer::GetInstance().mFrame.WriteString("");
  sImmediateReady = true;
  GetLock().unlock();
  delete mObject;
}

void Visualizer::DrawImmediate(const char* name, const float matrix[16], bool matrixFlag, const uint8_t color[4],
                               const VisualizerGeometry& geometry) {
  if (!ImmediateVisualizerCategory().IsEnabled()) return;
  ImmediateScope scope(name);
  scope.GetWriter().WriteMatrix("Matrix", matrix, matrixFlag);
  scope.GetWriter().WriteColor("Color", color);
  scope.GetWriter().WriteGeometry("Geometry", geometry);
}

// Here the "Geometry" property is text. Its name matches the other overload's, so a reader has to
// go by the tag, TAG_TEXT or TAG_GEOMETRY.
void Visualizer::DrawImmediate(const char* name, const float matrix[16], bool matrixFlag, const uint8_t color[4],
                               const char* geometry) {
  if (!ImmediateVisualizerCategory().IsEnabled()) return;
  ImmediateScope scope(name);
  scope.GetWriter().WriteMatrix("Matrix", matrix, matrixFlag);
  scope.GetWriter().WriteColor("Color", color);
  scope.GetWriter().WriteText("Geometry", geometry);
}

// Goes out at once as a packet of its own, independent of mFrame and of whether streaming is on.
void Visualizer::SendGeometry(const char* name, const VisualizerGeometry& geometry) {
  if (!Debugger::GetInstance()->IsConnected()) return;
  Debugger::GetInstance()->Send(*this, kPacketGeometry, [&](PacketWriter& packet) {
    PropertyWriter writer(packet);
    writer.WriteGeometry(name, geometry);
  });
}

}  // namespace tbx::debugger
