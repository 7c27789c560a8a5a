// The two switches of the dummies display of an animation-selector library's
// preview. The library manager implements it.
#pragma once

class CASL_DummiesModel {
 public:
  // Whether the components library names a dummies array.
  virtual bool HasDummies() = 0;
  virtual bool GetShowDummies() = 0;
  virtual void SetShowDummies(bool show) = 0;
  virtual bool GetDummiesDepthTest() = 0;
  virtual void SetDummiesDepthTest(bool depthTest) = 0;

 protected:
  ~CASL_DummiesModel() = default;
};
