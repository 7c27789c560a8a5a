// The brush commands of the terrain builder: one program-wide object per id
// (1..6, 8..13), registered at start in one map from id to command. Each
// carries what the builder window offers (group, name, icon, parameters) and
// applies itself once per stroke event to the brush's targets, recording
// every tile part before it changes it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

struct SBrushParameter {
  enum EKind : int32_t { kInt = 0, kBool = 1, kColour = 2 };

  int32_t kind = kInt;
  const char* name = "";
  int32_t minimum = 0;
  int32_t maximum = 0;
  // The integer, 0/1, or the 32 bits of a colour.
  int32_t value = 0;
  uint8_t flag = 0;
};

class CTerrainBrushCommandBase {
 public:
  using Registry = std::map<int, CTerrainBrushCommandBase*>;

  CTerrainBrushCommandBase(int id, const char* group, const char* name, const char* icon);
  virtual ~CTerrainBrushCommandBase();
  CTerrainBrushCommandBase(const CTerrainBrushCommandBase&) = delete;
  CTerrainBrushCommandBase& operator=(const CTerrainBrushCommandBase&) = delete;

  // Every command by id; made by the first command constructed.
  static Registry& GetRegistry();
  // The command of that id, or null.
  static CTerrainBrushCommandBase* Find(int id);
  // Commands in the order they were constructed.
  static const std::vector<int>& GetConstructionOrder();

  int GetId() const { return m_Id; }
  const char* GetGroup() const { return m_Group; }
  const char* GetName() const { return m_Name; }
  const char* GetIcon() const { return m_Icon; }
  std::vector<SBrushParameter>& GetParameters() { return m_Parameters; }
  const std::vector<SBrushParameter>& GetParameters() const { return m_Parameters; }
  // The i-th parameter of that kind, or null.
  const SBrushParameter* GetParameter(int kind, int i) const;

  virtual void Apply(bool /*first*/) {}
  // After an integer (kind 0) or boolean (kind 1) control of the builder
  // window changed, with the slot index among the parameters of that kind.
  virtual void OnParameterChanged(int /*kind*/, int /*index*/) {}

 protected:
  void AddParameters(std::initializer_list<SBrushParameter> parameters);

 private:
  int m_Id;
  const char* m_Group;
  const char* m_Name;
  const char* m_Icon;
  std::vector<SBrushParameter> m_Parameters;
};

template <int N>
class CTerrainBrushCommandConcrete : public CTerrainBrushCommandBase {
 public:
  CTerrainBrushCommandConcrete(const char* group, const char* name, const char* icon,
                               std::initializer_list<SBrushParameter> parameters)
      : CTerrainBrushCommandBase(N, group, name, icon) {
    AddParameters(parameters);
  }
  void Apply(bool first) override;
  void OnParameterChanged(int kind, int index) override;
};

// Vertex paint's blend weight for an intensity of 0..100: the share, halved
// below 0.75, again below 0.5 and again below 0.25.
float TerrainVertexPaintWeight(int intensity);

// Drag height's start height, kept until the next stroke starts.
float GetTerrainDragStartHeight();
