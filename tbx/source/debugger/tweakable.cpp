// Tweakables and the "TWEAKERS" module: registration of variables in groups,
// their XML text, setting them from XML, and the packets of the exchange
// with the debugger client.
#include "tbx/debugger/tweakable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "tbx/core/assert.h"
#include "tbx/core/numberFormat.h"
#include "tbx/debug/logger.h"
#include "tbx/debugger/xml.h"
#include "tbx/io/fileStream.h"
#include "tbx/io/fs.h"

namespace tbx::debugger {
namespace {

struct TypeNameEntry {
  int32_t type;
  const char* name;
};
constexpr TypeNameEntry kTypeNames[] = {
    {TWEAK_INT, "int"},           {TWEAK_FLOAT, "float"},       {TWEAK_STRING, "string"},
    {TWEAK_BOOL, "bool"},         {TWEAK_COLOR, "color"},       {TWEAK_COLORF, "colorf"},
    {TWEAK_VECTOR2, "vector2d"},  {TWEAK_VECTOR3, "vector3d"},  {TWEAK_VECTOR4, "vector4d"},
    {TWEAK_MATRIX, "matrix"},     {TWEAK_BUTTON, "button"},
};

const char* TypeName(int32_t type) {
  for (const TypeNameEntry& entry : kTypeNames)
    if (entry.type == type) return entry.name;
  return "";
}

int32_t TypeOfName(const std::string& name) {
  for (const TypeNameEntry& entry : kTypeNames)
    if (name == entry.name) return entry.type;
  return TWEAK_NONE;
}

// The floats a value of the type holds, for the types that hold floats.
size_t FloatCount(int32_t type) {
  switch (type) {
    case TWEAK_COLORF: return 4;
    case TWEAK_VECTOR2: return 2;
    case TWEAK_VECTOR3: return 3;
    case TWEAK_VECTOR4: return 4;
    case TWEAK_MATRIX: return 16;
    default: return 0;
  }
}

std::string FloatListText(const float* values, size_t count, const char* separator, bool trailing) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += FormatF(values[i]);
    if (trailing || i + 1 < count) text += separator;
  }
  return text;
}

std::string ValueText(const TweakValue& value) {
  const void* variable = value.mVariable;
  switch (value.mType) {
    case TWEAK_INT: return std::to_string(*static_cast<const int32_t*>(variable));
    case TWEAK_FLOAT: return FormatF(*static_cast<const float*>(variable));
    case TWEAK_STRING: return *static_cast<const std::string*>(variable);
    case TWEAK_BOOL: return *static_cast<const bool*>(variable) ? "true" : "false";
    case TWEAK_COLOR: {
      const uint8_t* b = static_cast<const uint8_t*>(variable);
      return FormatC("%02x%02x%02x%02x", b[3], b[0], b[1], b[2]);
    }
    case TWEAK_COLORF:
    case TWEAK_VECTOR2:
    case TWEAK_VECTOR3:
    case TWEAK_VECTOR4:
      return FloatListText(static_cast<const float*>(variable), FloatCount(value.mType), ", ", false);
    // Every element is followed by ", ", the last one too: the client reads
    // the matrix text that way.
    case TWEAK_MATRIX: return FloatListText(static_cast<const float*>(variable), 16, ", ", true);
    default: return "";
  }
}

// A colour's hex text, read from its last character backwards, 4 bits a
// character; a character that is no hex digit counts 0 but takes its 4 bits.
// Characters before the last eight fall outside the 32 bits.
uint32_t ParseHexColor(const std::string& text) {
  uint32_t value = 0;
  const size_t count = text.size() < 8 ? text.size() : 8;
  for (size_t k = 0; k < count; ++k) {
    const char c = text[text.size() - 1 - k];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    value |= digit << (4 * k);
  }
  return value;
}

// Up to four comma-separated numbers; the components without one are 0.
void ParseNumberList(const std::string& text, float (&out)[4]) {
  for (float& component : out) component = 0;
  size_t from = 0;
  for (float& component : out) {
    const size_t comma = text.find(',', from);
    component = ParseFloat(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from).c_str());
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
}

void WriteGroup(XmlWriter& writer, const TweakGroup& group) {
  for (const std::string& name : group.mValueNames) {
    const TweakValue& value = group.mValues.at(name);
    writer.BeginElement(TypeName(value.mType), {{"name", name},
                                                {"value", ValueText(value)},
                                                {"range", value.mRange},
                                                {"desc", value.mDescription}});
    writer.EndElement();
  }
  for (const auto& child : group.mChildren) {
    writer.BeginElement("group", {{"name", child->mName}});
    WriteGroup(writer, *child);
    writer.EndElement();
  }
}

// A persistent tweakable's file lies in the home folder; a name that would
// lead out of it (one the client may have set through the class-name
// element) is refused.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos;
}

// Ids the client knows tweakables by: 32 bits wide on the wire, so they are
// counted rather than taken from the object's address.
std::atomic<uint32_t> sNextId{1};

}  // namespace

TweakGroup* TweakGroup::FindChild(const std::string& name) const {
  for (const auto& child : mChildren)
    if (child->mName == name) return child.get();
  return nullptr;
}

// Reads the client's XML into a tweakable: groups by name, values by name
// within the current group.
class TweakableReader : public XmlReader::Handler {
 public:
  explicit TweakableReader(Tweakable* tweakable) : mTweakable(tweakable) { mStack.push_back(&tweakable->mRoot); }

  void OnBeginElement(const XmlReader::AttributeMap& attributes) override {
    const std::string element = Get(attributes, XmlReader::kIdKey);
    const std::string name = Get(attributes, "name");
    const std::string value = Get(attributes, "value");
    if (name == "Tweakable" && !value.empty()) {
      // The class name is given once; a second one would rename the file a
      // persistent tweakable saves to.
      TBX_ASSERT(mTweakable->mClassName.size() == 0);
      if (mTweakable->mClassName.empty()) mTweakable->mClassName = value;
      return;
    }
    if (element == "attributes") return;
    if (element == "group") {
      TweakGroup* child = mStack.back() ? mStack.back()->FindChild(name) : nullptr;
      mStack.push_back(child);  // null: a group nothing is registered in
      return;
    }
    TweakGroup* group = mStack.back();
    if (!group) return;
    const auto found = group->mValues.find(name);
    if (found == group->mValues.end()) return;
    if (found->second.mRange.empty()) found->second.mRange = Get(attributes, "range");
    if (found->second.mDescription.empty()) found->second.mDescription = Get(attributes, "desc");
    mTweakable->SetValue(*group, name, TypeOfName(element), value);
  }
  void OnEndElement(const std::string& name) override {
    if (name == "group" && mStack.size() > 1) mStack.pop_back();
  }

 private:
  static std::string Get(const XmlReader::AttributeMap& attributes, const char* key) {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
  }

  Tweakable* mTweakable;
  std::vector<TweakGroup*> mStack;
};

Tweakable::Tweakable() : mCurrentGroup(&mRoot), mId(sNextId.fetch_add(1)) { Tweaker::GetInstance()->Add(this); }

Tweakable::~Tweakable() { Tweaker::GetInstance()->Remove(this); }

void Tweakable::Serialize(std::string& out) {
  XmlWriter writer;
  writer.BeginElement("attributes");
  WriteGroup(writer, mRoot);
  writer.EndElement();
  out = writer.GetText();
}

void Tweakable::AddValue(const char* name, int32_t type, void* variable, const char* range) {
  TweakGroup* group = GetCurrentGroup();
  const std::string key = name ? name : "";
  if (!group) {
    tbx::Log("debugger", LOG_ERROR, "tweakable %s: %s registered outside any group, left out\n", GetName(),
             key.c_str());
    return;
  }
  if (group->mValues.find(key) == group->mValues.end()) group->mValueNames.push_back(key);
  TweakValue value;
  value.mType = type;
  value.mVariable = variable;
  value.mRange = range ? range : "";
  group->mValues[key] = value;
}

void Tweakable::AddInt(const char* name, int32_t* variable, const char* range) {
  AddValue(name, TWEAK_INT, variable, range);
}
void Tweakable::AddFloat(const char* name, float* variable, const char* range) {
  AddValue(name, TWEAK_FLOAT, variable, range);
}
void Tweakable::AddString(const char* name, std::string* variable) { AddValue(name, TWEAK_STRING, variable, ""); }
void Tweakable::AddBool(const char* name, bool* variable) { AddValue(name, TWEAK_BOOL, variable, ""); }
void Tweakable::AddColor(const char* name, uint8_t* bytes) { AddValue(name, TWEAK_COLOR, bytes, ""); }
void Tweakable::AddColorf(const char* name, float* values) { AddValue(name, TWEAK_COLORF, values, ""); }
void Tweakable::AddVector2d(const char* name, float* values) { AddValue(name, TWEAK_VECTOR2, values, ""); }
void Tweakable::AddVector3d(const char* name, float* values) { AddValue(name, TWEAK_VECTOR3, values, ""); }
void Tweakable::AddVector4d(const char* name, float* values) { AddValue(name, TWEAK_VECTOR4, values, ""); }
void Tweakable::AddMatrix(const char* name, float* values) { AddValue(name, TWEAK_MATRIX, values, ""); }
void Tweakable::AddButton(const char* name, std::function<void()> call) {
  AddValue(name, TWEAK_BUTTON, nullptr, "");
  TweakGroup* group = GetCurrentGroup();
  if (group) group->mValues[name ? name : ""].mCall = std::move(call);
}

bool Tweakable::SetDescription(const char* name, const char* description) {
  TweakGroup* group = GetCurrentGroup();
  const auto found = group->mValues.find(name ? name : "");
  if (found == group->mValues.end()) return false;
  found->second.mDescription = description ? description : "";
  return true;
}

bool Tweakable::SetVariableInfo(const char* name, const char* range, const char* description) {
  TweakGroup* group = GetCurrentGroup();
  const auto found = group->mValues.find(name ? name : "");
  if (found == group->mValues.end()) return false;
  found->second.mRange = range ? range : "";
  found->second.mDescription = description ? description : "";
  return true;
}

void Tweakable::BeginGroup(const char* name) {
  TBX_ASSERT(mCurrentGroup != NULL);
  const std::string key = name ? name : "";
  TweakGroup* child = mCurrentGroup->FindChild(key);
  if (!child) {
    auto made = std::make_unique<TweakGroup>();
    made->mName = key;
    made->mParent = mCurrentGroup;
    child = made.get();
    mCurrentGroup->mChildren.push_back(std::move(made));
  }
  mCurrentGroup = child;
}

void Tweakable::EndGroup() {
  // The root has no parent: ending it leaves the root current.
  if (mCurrentGroup->mParent) mCurrentGroup = mCurrentGroup->mParent;
  TBX_ASSERT(mCurrentGroup != NULL);
}

TweakGroup* Tweakable::GetCurrentGroup() {
  TBX_ASSERT(mCurrentGroup != NULL);
  return mCurrentGroup;
}

void Tweakable::LoadFromText(const std::string& text) {
  TweakableReader reader(this);
  XmlReader(&reader).Parse(text);
}

void Tweakable::SetValue(TweakGroup& group, const std::string& name, int32_t type, const std::string& text) {
  const auto it = group.mValues.find(name);
  if (it == group.mValues.end()) return;
  TBX_ASSERT(it->second.mType == type);
  void* variable = it->second.mVariable;
  const int32_t stored = it->second.mType;
  switch (stored) {
    case TWEAK_INT: *static_cast<int32_t*>(variable) = std::atoi(text.c_str()); break;
    case TWEAK_FLOAT: *static_cast<float*>(variable) = static_cast<float>(ParseDouble(text.c_str())); break;
    case TWEAK_STRING: *static_cast<std::string*>(variable) = text; break;
    case TWEAK_BOOL: *static_cast<bool*>(variable) = text == "true"; break;
    case TWEAK_COLOR: {
      const uint32_t h = ParseHexColor(text);
      uint8_t* b = static_cast<uint8_t*>(variable);
      b[3] = static_cast<uint8_t>(h >> 24);
      b[0] = static_cast<uint8_t>(h >> 16);
      b[1] = static_cast<uint8_t>(h >> 8);
      b[2] = static_cast<uint8_t>(h);
      break;
    }
    case TWEAK_COLORF:
    case TWEAK_VECTOR2:
    case TWEAK_VECTOR3:
    case TWEAK_VECTOR4: {
      float numbers[4];
      ParseNumberList(text, numbers);
      std::memcpy(variable, numbers, FloatCount(stored) * sizeof(float));
      break;
    }
    case TWEAK_BUTTON:
      if (!mInButtonCall && it->second.mCall) {
        // A copy: the call may register the button again, replacing the
        // stored function while it runs.
        const std::function<void()> call = it->second.mCall;
        mInButtonCall = true;
        call();
        mInButtonCall = false;
      }
      break;
    default: break;  // a matrix is not read back
  }
  OnValueChanged(name.c_str());
}

void Tweakable::LoadFromStream(SeekableStream& stream) {
  const uint32_t size = stream.GetSize();
  if (!stream.Seek(0, 0)) return;
  std::vector<uint8_t> bytes(size);
  const int32_t read = size ? stream.Read(bytes.data(), size) : 0;
  if (read < 0) return;
  bytes.resize(static_cast<size_t>(read));
  const std::string text(bytes.begin(), bytes.end());
  LoadFromText(text);
  Tweaker::GetInstance()->SendValues(this, &text);
  mData = std::move(bytes);
}

void Tweakable::LoadFromFile(const char* path) {
  FileStream stream(path, Read);
  if (stream.IsOpened()) LoadFromStream(stream);
}

namespace {
// The whole file replaced at once, so an interrupted save never leaves half
// a document.
bool WriteWholeFile(const char* path, uint32_t flags, const std::string& text) {
  char resolved[1024];
  ResolveLocation(path, flags, resolved, sizeof(resolved));
  if (resolved[0] == '\0' || !platform::files::ReplaceFile(resolved, text.data(), text.size())) {
    tbx::Log("debugger", LOG_ERROR, "cannot save the tweakable file %s: %s\n", path ? path : "",
             platform::files::GetErrorText(platform::files::GetLastErrorCode()).c_str());
    return false;
  }
  return true;
}
}  // namespace

bool Tweakable::SaveToFile(const char* path) {
  std::string text;
  Serialize(text);
  return WriteWholeFile(path, Write | Create, text);
}

std::string Tweakable::GetFileName() const { return std::string(GetName()) + ".xml"; }

void Tweakable::SetPersistent() {
  mPersistent = true;
  Load();
}

void Tweakable::Load() {
  TBX_ASSERT(mPersistent);
  if (!mPersistent) return;
  if (!IsPlainFileName(GetName())) {
    tbx::Log("debugger", LOG_ERROR, "tweakable \"%s\": not a file name, nothing loaded\n", GetName());
    return;
  }
  FileStream stream(GetFileName().c_str(), Read | LocationHome);
  if (stream.IsOpened()) LoadFromStream(stream);
}

bool Tweakable::Save() {
  TBX_ASSERT(mPersistent);
  if (!mPersistent) return false;
  if (!IsPlainFileName(GetName())) {
    tbx::Log("debugger", LOG_ERROR, "tweakable \"%s\": not a file name, nothing saved\n", GetName());
    return false;
  }
  std::string text;
  Serialize(text);
  return WriteWholeFile(GetFileName().c_str(), Write | Create | Truncate | LocationHome, text);
}

void Tweakable::Refresh() { Tweaker::GetInstance()->SendValues(this); }

// ---------------------------------------------------------------------------

Tweaker::Tweaker() : Module("TWEAKERS", "tweakables") {}

Tweaker* Tweaker::GetInstance() {
  // Lives for the whole process: tweakables may outlive any other owner.
  static Tweaker* instance = [] {
    auto* made = new Tweaker();
    Debugger::GetInstance()->RegisterModule(made);
    return made;
  }();
  return instance;
}

void Tweaker::Add(Tweakable* tweakable) {
  ScopedLock lock;
  mAll.insert(tweakable);
  mPendingAnnouncements.insert(tweakable);
}

void Tweaker::Remove(Tweakable* tweakable) {
  ScopedLock lock;
  mAll.erase(tweakable);
  // A client that never heard of it is not told it went.
  const bool announced = mPendingAnnouncements.erase(tweakable) == 0;
  if (announced && GetDebugger() && GetDebugger()->IsConnected()) mPendingRemovals.insert(tweakable->GetId());
}

std::vector<Tweakable*> Tweaker::GetTweakables() const {
  ScopedLock lock;
  return {mAll.begin(), mAll.end()};
}

Tweakable* Tweaker::Find(uint32_t id) const {
  for (Tweakable* tweakable : mAll)
    if (tweakable->GetId() == id) return tweakable;
  return nullptr;
}

void Tweaker::SendValues(Tweakable* tweakable, const std::string* text) {
  Debugger* debugger = GetDebugger();
  if (!debugger) return;
  ScopedLock lock;
  std::string serialized;
  if (!text) {
    tweakable->Serialize(serialized);
    text = &serialized;
  }
  debugger->Send(*this, PACKET_VALUES, [&](PacketWriter& packet) {
    packet.WriteUInt32(tweakable->GetId());
    packet.Write(text->data(), static_cast<uint32_t>(text->size()));
  });
}

void Tweaker::OnPacket(uint32_t type, PacketReader& reader) {
  Debugger* debugger = GetDebugger();
  if (!debugger) return;
  ScopedLock lock;
  switch (type) {
    case PACKET_SYNCHRONISE: {
      for (uint32_t id : mPendingRemovals)
        debugger->Send(*this, PACKET_REMOVED, [&](PacketWriter& packet) { packet.WriteUInt32(id); });
      mPendingRemovals.clear();
      for (Tweakable* tweakable : mPendingAnnouncements) {
        std::string name = tweakable->GetName();
        if (name.empty()) name = FormatC("%s@0x%x", tweakable->mClassName.c_str(), tweakable->GetId());
        std::string text;
        const std::vector<uint8_t>& data = tweakable->GetData();
        if (data.empty()) tweakable->Serialize(text);
        else text.assign(data.begin(), data.end());
        debugger->Send(*this, PACKET_ANNOUNCE, [&](PacketWriter& packet) {
          packet.WriteUInt32(tweakable->GetId());
          packet.WriteString(name.c_str());
          packet.Write(text.data(), static_cast<uint32_t>(text.size()));
        });
      }
      mPendingAnnouncements.clear();
      break;
    }
    case PACKET_REQUEST: {
      if (reader.Available() < 4) break;
      if (Tweakable* tweakable = Find(reader.ReadUInt32())) SendValues(tweakable);
      break;
    }
    case PACKET_SET: {
      if (reader.Available() < 4) break;
      Tweakable* tweakable = Find(reader.ReadUInt32());
      if (!tweakable) break;
      const std::string text(reinterpret_cast<const char*>(reader.GetData()), reader.Available());
      tweakable->LoadFromText(text);
      if (tweakable->IsPersistent()) tweakable->Save();
      break;
    }
    default: break;
  }
}

void Tweaker::OnDisconnect() {
  ScopedLock lock;
  mPendingRemovals.clear();
  mPendingAnnouncements = mAll;
}

}  // namespace tbx::debugger
