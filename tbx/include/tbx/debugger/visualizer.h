// The "VISUALZR" debugger module: program objects that describe themselves
// (identity, parent, name, typed properties) stream to the desktop client once
// a frame, with one-frame "immediate" drawings; objects belong to categories
// the client switches on and off.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tbx/debugger/debugger.h"

namespace tbx::debugger {

class VisualizerCategory {
 public:
  // Joins the visualizer's list; its index is its place there.
  VisualizerCategory(const char* name, bool enabled);
  // Leaves the list; the categories after it move up one place.
  ~VisualizerCategory();
  VisualizerCategory(const VisualizerCategory&) = delete;
  VisualizerCategory& operator=(const VisualizerCategory&) = delete;

  const char* GetName() const { return mName.c_str(); }
  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  uint32_t GetIndex() const { return mIndex; }

 private:
  friend class Visualizer;
  std::string mName;
  bool mEnabled;
  uint32_t mIndex = 0;
};

// The two categories that exist from start-up, both enabled.
VisualizerCategory& DefaultVisualizerCategory();    // "<default>"
VisualizerCategory& ImmediateVisualizerCategory();  // "<immediate>"

// Shape data of a geometry property. Kind 0: points (vertices); 1: a mesh
// (vertices and 16-bit indices); 2: one parameter; 3, 4 and 6: two; 5: three.
struct VisualizerGeometry {
  uint8_t kind = 0;
  std::vector<float> vertices;  // x, y, z of each vertex
  std::vector<uint16_t> indices;
  float parameters[3] = {0.0f, 0.0f, 0.0f};
};

// Writes typed properties: the name, a type tag, the payload.
class PropertyWriter {
 public:
  enum Tag : uint8_t { TAG_TEXT = 3, TAG_COLOR = 5, TAG_MATRIX = 10, TAG_GEOMETRY = 11 };

  explicit PropertyWriter(PacketWriter& packet) : mPacket(packet) {}
  void WriteText(const char* name, const char* text);
  // Red, green, blue, alpha, as they lie in memory.
  void WriteColor(const char* name, const uint8_t color[4]);
  void WriteMatrix(const char* name, const float matrix[16], bool flag);
  void WriteGeometry(const char* name, const VisualizerGeometry& geometry);
  PacketWriter& GetPacket() { return mPacket; }

 private:
  PacketWriter& mPacket;
};

// A program object the client sees for as long as it lives.
class Visualizable {
 public:
  explicit Visualizable(VisualizerCategory* category = &DefaultVisualizerCategory());
  virtual ~Visualizable();
  Visualizable(const Visualizable&) = delete;
  Visualizable& operator=(const Visualizable&) = delete;

  virtual Visualizable* GetParent() { return nullptr; }
  virtual const char* GetName() = 0;
  virtual void Serialize(PropertyWriter& writer) { (void)writer; }

  VisualizerCategory* GetCategory() const { return mCategory; }

 private:
  VisualizerCategory* mCategory;
};

class Visualizer : public Module {
 public:
  static constexpr uint32_t kMessageStreamOn = 0;
  static constexpr uint32_t kMessageStreamOff = 1;
  static constexpr uint32_t kMessageSwitchCategories = 2;
  static constexpr uint32_t kPacketFrame = 3;
  static constexpr uint32_t kPacketCategories = 4;
  static constexpr uint32_t kPacketGeometry = 5;
  // Parents farther up than this are not counted (a loop of parents ends).
  static constexpr uint32_t kMaxChain = 1024;

  static Visualizer& GetInstance();

  void Update() override;
  void OnPacket(uint32_t type, PacketReader& reader) override;
  void OnConnect() override;
  void OnDisconnect() override;

  VisualizerCategory* FindCategory(const char* name);
  uint32_t GetCategoryCount();
  bool IsStreaming() const { return mStreaming; }
  // The object's id on the wire: a handle given when it registered; 0 for an
  // object that is not registered.
  uint32_t GetId(const Visualizable* object);

  // A one-frame object with "Matrix", "Color" and "Geometry" (a geometry, or
  // a text naming one); nothing while the immediate category is off.
  void DrawImmediate(const char* name, const float matrix[16], bool matrixFlag, const uint8_t color[4],
                     const VisualizerGeometry& geometry);
  void DrawImmediate(const char* name, const float matrix[16], bool matrixFlag, const uint8_t color[4],
                     const char* geometry);
  // Packet 5: one geometry property.
  void SendGeometry(const char* name, const VisualizerGeometry& geometry);

  // Writes one immediate object's header at construction and its end at
  // destruction, holding the debugger's lock in between.
  class ImmediateScope {
   public:
    explicit ImmediateScope(const char* name);
    ~ImmediateScope();
    ImmediateScope(const ImmediateScope&) = delete;
    ImmediateScope& operator=(const ImmediateScope&) = delete;
    PropertyWriter& GetWriter() { return mWriter; }

   private:
    Visualizable* mObject;
    PropertyWriter mWriter;
  };

 private:
  friend class VisualizerCategory;
  friend class Visualizable;
  Visualizer();

  void Register(VisualizerCategory* category);
  void Unregister(VisualizerCategory* category);
  void Add(Visualizable* object);
  void Remove(Visualizable* object);
  void BeginFrame();
  void SendObjects();
  void SendCategories();
  void WriteHeader(Visualizable* object);

  bool mStreaming = false;
  uint64_t mStartTime;
  PacketWriter mFrame;
  // Ordered by address, as the frame lists them; the value is the handle.
  std::map<Visualizable*, uint32_t> mObjects;
  uint32_t mNextHandle = 1;
  std::vector<VisualizerCategory*> mCategories;
  bool mCategoriesChanged = true;
};

}  // namespace tbx::debugger
