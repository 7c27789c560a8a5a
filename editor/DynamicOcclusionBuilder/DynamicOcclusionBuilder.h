// The dynamic-occlusion builder of the level exports: one instance, made on
// first use.
#pragma once

class CDynamicOcclusionBuilder {
 public:
  static CDynamicOcclusionBuilder* GetSingleton();

  // Writes the dynamic-occlusion file of the loaded level. The builder is not
  // part of this editor yet: it says so and answers false.
  bool ExportDynamicOcclusion();

 private:
  CDynamicOcclusionBuilder() = default;
};
