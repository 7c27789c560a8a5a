// Tweakables: named variables of a running object, in a tree of groups, that
// a debugger client reads as XML and changes by sending XML back; and the
// "TWEAKERS" debugger module that keeps every tweakable and carries the
// exchange.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tbx/debugger/debugger.h"

namespace tbx {
class SeekableStream;
}

namespace tbx::debugger {

// Value types, with their names in the XML: "int", "float", "string", "bool",
// "color", "colorf", "vector2d", "vector3d", "vector4d", "matrix", "button".
// 11 has no name. A type name the reader does not know is TWEAK_NONE, which
// matches no value.
enum TweakType : int32_t {
  TWEAK_NONE = 0,
  TWEAK_INT = 1,
  TWEAK_FLOAT = 2,
  TWEAK_STRING = 3,
  TWEAK_BOOL = 4,
  TWEAK_COLOR = 5,
  TWEAK_COLORF = 6,
  TWEAK_VECTOR2 = 7,
  TWEAK_VECTOR3 = 8,
  TWEAK_VECTOR4 = 9,
  TWEAK_MATRIX = 10,
  TWEAK_BUTTON = 12,
};

struct TweakValue {
  int32_t mType = TWEAK_NONE;
  // The registered variable: int32_t, float, std::string, bool, 4 colour
  // bytes, 4, 2, 3, 4 or 16 floats; null for a button.
  void* mVariable = nullptr;
  // What a button calls.
  std::function<void()> mCall;
  // Free text for the client (the literals of an integer choice, a range).
  std::string mRange;
  std::string mDescription;
};

struct TweakGroup {
  std::string mName;
  std::map<std::string, TweakValue> mValues;
  // The value names in the order they were added.
  std::vector<std::string> mValueNames;
  std::vector<std::unique_ptr<TweakGroup>> mChildren;
  TweakGroup* mParent = nullptr;

  TweakGroup* FindChild(const std::string& name) const;
};

class Tweakable {
 public:
  // Registers with the "TWEAKERS" module.
  Tweakable();
  virtual ~Tweakable();
  Tweakable(const Tweakable&) = delete;
  Tweakable& operator=(const Tweakable&) = delete;

  virtual const char* GetName() const { return mClassName.c_str(); }
  // The bytes of the last file loaded (LoadFromStream); empty before.
  virtual const std::vector<uint8_t>& GetData() const { return mData; }
  // The XML text of the whole tree.
  virtual void Serialize(std::string& out);
  // Called after each value set from XML.
  virtual void OnValueChanged(const char* name) { (void)name; }

  // Registration into the current group; a name already there is replaced
  // (its place in the order stays).
  void AddInt(const char* name, int32_t* variable, const char* range = "");
  void AddFloat(const char* name, float* variable, const char* range = "");
  void AddString(const char* name, std::string* variable);
  void AddBool(const char* name, bool* variable);
  // Four bytes b0 b1 b2 b3, written as the hex digits of b3, b0, b1, b2.
  void AddColor(const char* name, uint8_t* bytes);
  // Four floats.
  void AddColorf(const char* name, float* values);
  // Two, three and four floats.
  void AddVector2d(const char* name, float* values);
  void AddVector3d(const char* name, float* values);
  void AddVector4d(const char* name, float* values);
  // Sixteen floats, shown to the client and never read back.
  void AddMatrix(const char* name, float* values);
  // Any value the client sends under the name calls the function, except
  // while a button call of this tweakable is running.
  void AddButton(const char* name, std::function<void()> call);
  // The description of a value of the current group; false when there is none.
  bool SetDescription(const char* name, const char* description);
  // The range and description texts of a value of the current group (null
  // reads as empty); a name not registered there is left alone (false).
  bool SetVariableInfo(const char* name, const char* range, const char* description);

  // Enters the child group of that name, made when missing.
  void BeginGroup(const char* name);
  void EndGroup();
  TweakGroup* GetCurrentGroup();
  const TweakGroup& GetRoot() const { return mRoot; }

  // Sets the values the XML names (see the reader in tweakable.cpp).
  void LoadFromText(const std::string& text);
  // The whole stream from its start: loads it as text, sends that text to
  // the client (packet 5) and keeps the bytes as GetData.
  void LoadFromStream(SeekableStream& stream);
  // A file that cannot be opened or read loads nothing.
  void LoadFromFile(const char* path);
  // Writes the XML text as the whole file, replaced atomically; false, with
  // the old file kept, when it fails.
  bool SaveToFile(const char* path);
  // GetName + ".xml": the file of a persistent tweakable, in the home folder.
  std::string GetFileName() const;
  // From now on the tweakable keeps its values in GetFileName: loads it now,
  // and the client's changes save it.
  void SetPersistent();
  bool IsPersistent() const { return mPersistent; }
  void Load();
  bool Save();
  // Tells a connected client that the values changed (packet 5).
  void Refresh();

  // The 32-bit id the client knows this tweakable by.
  uint32_t GetId() const { return mId; }

 protected:
  std::string mClassName;

 private:
  friend class TweakableReader;
  friend class Tweaker;
  void SetValue(TweakGroup& group, const std::string& name, int32_t type, const std::string& text);

  void AddValue(const char* name, int32_t type, void* variable, const char* range);

  TweakGroup mRoot;
  TweakGroup* mCurrentGroup;
  uint32_t mId;
  std::vector<uint8_t> mData;
  bool mPersistent = false;
  // A button's call is running: the buttons it would trigger are skipped.
  bool mInButtonCall = false;
};

// The debugger module "TWEAKERS": the registry of every tweakable.
class Tweaker : public Module {
 public:
  // Packet types.
  enum : uint32_t {
    PACKET_SYNCHRONISE = 0,
    PACKET_REQUEST = 1,
    PACKET_SET = 2,
    PACKET_ANNOUNCE = 3,
    PACKET_REMOVED = 4,
    PACKET_VALUES = 5,
  };

  // Created on first use and registered with the debugger.
  static Tweaker* GetInstance();

  void Add(Tweakable* tweakable);
  void Remove(Tweakable* tweakable);
  std::vector<Tweakable*> GetTweakables() const;
  // Sends packet 5 with the tweakable's values, or with `text` when given.
  void SendValues(Tweakable* tweakable, const std::string* text = nullptr);

  void OnPacket(uint32_t type, PacketReader& reader) override;
  void OnDisconnect() override;

 private:
  Tweaker();
  Tweakable* Find(uint32_t id) const;

  // Guarded by the debugger's ScopedLock.
  std::set<Tweakable*> mAll;
  std::set<Tweakable*> mPendingAnnouncements;
  std::set<uint32_t> mPendingRemovals;
};

}  // namespace tbx::debugger
