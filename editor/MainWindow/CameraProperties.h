// Camera settings records: the control scheme and six bounded values that
// drive the editor cameras of one kind of 3D window, saved in "config.xml".
// Stand-in until the level view's value models exist: the values are plain
// data without views.
#pragma once

#include <string>

class TiXmlElement;
class TiXmlNode;

// A float kept inside [min, max] by its setters; saved as an element named
// after the value.
class LimitedValueFloat {
 public:
  LimitedValueFloat() = default;
  // Stores the three unchanged.
  LimitedValueFloat(float min, float max, float value);

  // Stores min and max, then the value clamped into them.
  void Set(float value, float min, float max);
  void SetValue(float value);
  // Keeps min <= max; the value follows into the range.
  void SetMin(float min);
  void SetMax(float max);
  void SetLogarithmicScale(bool on) { m_logarithmicScale = on; }
  void SetName(const std::string& name) { m_name = name; }

  bool IsLogarithmic() const { return m_logarithmicScale; }
  float GetValue() const { return m_value; }
  float GetMin() const { return m_min; }
  float GetMax() const { return m_max; }
  const std::string& GetName() const { return m_name; }

  // Appends <name min max value logarithmicScale/> to the parent.
  void Save(TiXmlElement* parent) const;
  // Takes an element of its own name: stores what it reads unclamped and
  // answers false. Any other node: true, nothing changed.
  bool Load(TiXmlNode* node);

 private:
  float m_min = 0.0f;
  float m_max = 0.0f;
  float m_value = 0.0f;
  bool m_logarithmicScale = false;
  std::string m_name;
};

class CCameraProperties {
 public:
  // The record saved under the element `name`, at its defaults (scheme 6).
  explicit CCameraProperties(const std::string& name);

  const std::string& GetName() const { return m_name; }
  int GetScheme() const { return m_scheme; }
  // Schemes 0 to 6; anything else is ignored.
  void SetScheme(int scheme);

  LimitedValueFloat& GetFov() { return m_fov; }
  LimitedValueFloat& GetZNear() { return m_zNear; }
  LimitedValueFloat& GetFarClip() { return m_farClip; }
  LimitedValueFloat& GetPanSensitivity() { return m_panSensitivity; }
  LimitedValueFloat& GetZoomSensitivity() { return m_zoomSensitivity; }
  LimitedValueFloat& GetRotateSensitivity() { return m_rotateSensitivity; }
  const LimitedValueFloat& GetFov() const { return m_fov; }

  // Appends the record's element, its "scheme" and its six values.
  void Save(TiXmlElement* parent) const;
  // Takes an element of the record's name and answers false; any other node
  // answers true and changes nothing.
  bool Load(TiXmlNode* node);

 private:
  int m_scheme = 0;
  LimitedValueFloat m_fov;
  LimitedValueFloat m_zNear;
  LimitedValueFloat m_farClip;
  LimitedValueFloat m_panSensitivity;
  LimitedValueFloat m_zoomSensitivity;
  LimitedValueFloat m_rotateSensitivity;
  std::string m_name;
};
