// Camera settings records: the control scheme and six bounded values that
// drive the editor cameras of one kind of 3D window, saved in "config.xml";
// the bounded value model and its mapping onto sliders.
#pragma once

#include <string>

#include "MainWindow/ValueModel.h"

class TiXmlElement;
class TiXmlNode;
class wxSlider;

// A bounded value, in this order.
struct SClampedVal {
  float min = 0.0f;
  float max = 0.0f;
  float value = 0.0f;
};

// A float kept inside [min, max] by its setters, each of which notifies the
// views; saved as an element named after the value.
class LimitedValueFloat : public Model<SClampedVal> {
 public:
  LimitedValueFloat() = default;
  // Stores the three unchanged.
  LimitedValueFloat(float min, float max, float value);

  // Stores min and max (max at least min), then the value clamped into them.
  void Set(float value, float min, float max);
  void SetValue(float value);
  // Keeps min <= max; the value follows into the range.
  void SetMin(float min);
  void SetMax(float max);
  void SetLogarithmicScale(bool on);
  void SetName(const std::string& name) { m_name = name; }

  bool IsLogarithmic() const { return m_logarithmicScale; }
  float GetValue() const { return m_value.value; }
  float GetMin() const { return m_value.min; }
  float GetMax() const { return m_value.max; }
  const std::string& GetName() const { return m_name; }

  // Appends <name min max value logarithmicScale/> to the parent.
  void Save(TiXmlElement* parent) const;
  // Takes an element of its own name (exact case) and answers false; any
  // other node answers true and changes nothing. What it reads is stored
  // without notifying: a number that is not finite keeps the field as it
  // was, inverted bounds are swapped and the value is clamped into them.
  bool Load(TiXmlNode* node);

 private:
  bool m_logarithmicScale = false;
  std::string m_name;
};

// Slider positions first..last for values min..max, linear or logarithmic
// (base 10; a minimum of 0 stands for max / 1000 below 1, else 0.0001).
int ValueToSliderPosition(float value, float min, float max, int first, int last, bool logarithmic);
float SliderPositionToValue(int position, float min, float max, int first, int last, bool logarithmic);
// The value at the slider's position, over the slider's own range.
float SliderToLimitedValue(const LimitedValueFloat& value, const wxSlider& slider);
// Moves the slider to the record's value.
void ValueToSlider(const SClampedVal& value, wxSlider& slider, bool logarithmic);
float SliderToValue(const SClampedVal& value, const wxSlider& slider, bool logarithmic);

class CCameraProperties {
 public:
  // The camera-control presets are numbered 0 to kSchemeCount - 1.
  static constexpr int kSchemeCount = 7;

  // The record saved under the element `name`, at its defaults (scheme 6).
  explicit CCameraProperties(const std::string& name);
  CCameraProperties(const CCameraProperties&) = delete;
  CCameraProperties& operator=(const CCameraProperties&) = delete;

  const std::string& GetName() const { return m_name; }
  int GetScheme() const { return m_scheme.Get(); }
  // Schemes 0 to 6 are stored and notified; anything else is ignored.
  void SetScheme(int scheme);
  Model<int>& GetSchemeModel() { return m_scheme; }

  LimitedValueFloat& GetFov() { return m_fov; }
  LimitedValueFloat& GetZNear() { return m_zNear; }
  LimitedValueFloat& GetFarClip() { return m_farClip; }
  LimitedValueFloat& GetPanSensitivity() { return m_panSensitivity; }
  LimitedValueFloat& GetZoomSensitivity() { return m_zoomSensitivity; }
  LimitedValueFloat& GetRotateSensitivity() { return m_rotateSensitivity; }
  const LimitedValueFloat& GetFov() const { return m_fov; }
  const LimitedValueFloat& GetZNear() const { return m_zNear; }
  const LimitedValueFloat& GetFarClip() const { return m_farClip; }
  const LimitedValueFloat& GetPanSensitivity() const { return m_panSensitivity; }
  const LimitedValueFloat& GetZoomSensitivity() const { return m_zoomSensitivity; }
  const LimitedValueFloat& GetRotateSensitivity() const { return m_rotateSensitivity; }

  // Appends the record's element, its "scheme" and its six values.
  void Save(TiXmlElement* parent) const;
  // Takes an element of the record's name (exact case) and answers false;
  // any other node answers true and changes nothing.
  bool Load(TiXmlNode* node);

 private:
  Model<int> m_scheme;
  LimitedValueFloat m_fov;
  LimitedValueFloat m_zNear;
  LimitedValueFloat m_farClip;
  LimitedValueFloat m_panSensitivity;
  LimitedValueFloat m_zoomSensitivity;
  LimitedValueFloat m_rotateSensitivity;
  std::string m_name;
};
