// Tweakables and the "TWEAKERS" module: registration of variables in groups,
// their XML text, setting them from XML, and the packets of the exchange
// with the debugger client.
#include "tbx/debugger/tweakable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "tbx/core/assert.h"
#include "tbx/core/numberFormat.h"
#include "tbx/debugger/xml.h"

namespace tbx::debugger {
namespace {

const char* TypeName(int32_t type) {
  switch (type) {
    case TWEAK_INT: return "int";
    case TWEAK_FLOAT: return "float";
    case TWEAK_STRING: return "string";
    case TWEAK_BOOL: return "bool";
    default: return "";
  }
}

int32_t TypeOfName(const std::string& name) {
  for (int32_t type : {TWEAK_INT, TWEAK_FLOAT, TWEAK_STRING, TWEAK_BOOL})
    if (name == TypeName(type)) return type;
  return TWEAK_NONE;
}

std::string ValueText(const TweakValue& value) {
  switch (value.mType) {
    case TWEAK_INT: return std::to_string(*static_cast<const int32_t*>(value.mVariable));
    case TWEAK_FLOAT: return FormatF(*static_cast<const float*>(value.mVariable));
    case TWEAK_STRING: return *static_cast<const std::string*>(value.mVariable);
    case TWEAK_BOOL: return *static_cast<const bool*>(value.mVariable) ? "true" : "false";
    default: return "";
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
      TBX_ASSERT(mTweakable->mClassName.size() == 0);
      mTweakable->mClassName = value;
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

namespace {
void AddValue(TweakGroup& group, const char* name, int32_t type, void* variable, const char* range) {
  const std::string key = name ? name : "";
  if (group.mValues.find(key) == group.mValues.end()) group.mValueNames.push_back(key);
  TweakValue value;
  value.mType = type;
  value.mVariable = variable;
  value.mRange = range ? range : "";
  group.mValues[key] = value;
}
}  // namespace

void Tweakable::AddInt(const char* name, int32_t* variable, const char* range) {
  AddValue(*GetCurrentGroup(), name, TWEAK_INT, variable, range);
}
void Tweakable::AddFloat(const char* name, float* variable, const char* range) {
  AddValue(*GetCurrentGroup(), name, TWEAK_FLOAT, variable, range);
}
void Tweakable::AddString(const char* name, std::string* variable) {
  AddValue(*GetCurrentGroup(), name, TWEAK_STRING, variable, "");
}
void Tweakable::AddBool(const char* name, bool* variable) {
  AddValue(*GetCurrentGroup(), name, TWEAK_BOOL, variable, "");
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
  switch (it->second.mType) {
    case TWEAK_INT: *static_cast<int32_t*>(variable) = std::atoi(text.c_str()); break;
    case TWEAK_FLOAT: *static_cast<float*>(variable) = static_cast<float>(ParseDouble(text.c_str())); break;
    case TWEAK_STRING: *static_cast<std::string*>(variable) = text; break;
    case TWEAK_BOOL: *static_cast<bool*>(variable) = text == "true"; break;
    default: break;
  }
  OnValueChanged(name.c_str());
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
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  mAll.insert(tweakable);
  mPendingAnnouncements.insert(tweakable);
}

void Tweaker::Remove(Tweakable* tweakable) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  mAll.erase(tweakable);
  // A client that never heard of it is not told it went.
  const bool announced = mPendingAnnouncements.erase(tweakable) == 0;
  if (announced && GetDebugger() && GetDebugger()->IsConnected()) mPendingRemovals.insert(tweakable->GetId());
}

std::vector<Tweakable*> Tweaker::GetTweakables() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return {mAll.begin(), mAll.end()};
}

Tweakable* Tweaker::Find(uint32_t id) const {
  for (Tweakable* tweakable : mAll)
    if (tweakable->GetId() == id) return tweakable;
  return nullptr;
}

void Tweaker::SendValues(Tweakable* tweakable) {
  Debugger* debugger = GetDebugger();
  if (!debugger) return;
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  std::string text;
  tweakable->Serialize(text);
  debugger->Send(*this, PACKET_VALUES, [&](PacketWriter& packet) {
    packet.WriteUInt32(tweakable->GetId());
    packet.Write(text.data(), static_cast<uint32_t>(text.size()));
  });
}

void Tweaker::OnPacket(uint32_t type, PacketReader& reader) {
  Debugger* debugger = GetDebugger();
  if (!debugger) return;
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  switch (type) {
    case PACKET_SYNCHRONISE: {
      for (uint32_t id : mPendingRemovals)
        debugger->Send(*this, PACKET_REMOVED, [&](PacketWriter& packet) { packet.WriteUInt32(id); });
      mPendingRemovals.clear();
      for (Tweakable* tweakable : mPendingAnnouncements) {
        std::string text;
        tweakable->Serialize(text);
        std::string name = tweakable->GetName();
        if (name.empty()) name = FormatC("%s@0x%x", tweakable->GetName(), tweakable->GetId());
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
      if (Tweakable* tweakable = Find(reader.ReadUInt32())) SendValues(tweakable);
      break;
    }
    case PACKET_SET: {
      Tweakable* tweakable = Find(reader.ReadUInt32());
      std::string text(reader.Available(), '\0');
      reader.Read(text.data(), static_cast<uint32_t>(text.size()));
      if (tweakable) tweakable->LoadFromText(text);
      break;
    }
    default: break;
  }
}

void Tweaker::OnDisconnect() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  mPendingRemovals.clear();
  mPendingAnnouncements = mAll;
}

}  // namespace tbx::debugger
