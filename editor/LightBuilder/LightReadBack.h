// The light values that the light builder keeps from the lightmapper's live
// preview, read back from a light when the preview reports it modified, and
// the engine colour made from the library's linear colour.
#pragma once

#include "orvane/core/SColor.h"
#include "lightmapper/lightmapper.h"

// The light builder's light settings, which the preview's light changes go to.
struct SLightReadBackSettings {
  void SetLightColor(orvane::video::SColor color) { lightColor = color; }
  void SetLightIntensity(float newIntensity, float newDirectScale, float newIndirectScale) {
    intensity = newIntensity;
    directScale = newDirectScale;
    indirectScale = newIndirectScale;
  }

  orvane::video::SColor lightColor{255, 255, 255, 255};
  float intensity = 1.0f;
  float directScale = 1.0f;
  float indirectScale = 1.0f;
};

// The library's light queries; tests put failing ones in their place.
struct SLightQueries {
  ILBStatus (*getColor)(ILBLightHandle, ILBLinearRGB*) = &ILBGetLightColor;
  ILBStatus (*getIntensity)(ILBLightHandle, float*) = &ILBGetLightIntensity;
  ILBStatus (*getIntensityScale)(ILBLightHandle, float*, float*) = &ILBGetLightIntensityScale;
};

// Red, green and blue (each clamped to 0..1, NaN as 0) with alpha 1 as the
// engine's 32-bit colour. The preview reports values above 1, which must not
// wrap the bytes.
orvane::video::SColor MakeOpaqueColor(float red, float green, float blue);

// Stores the light's colour, then its intensity with the direct and indirect
// scales. A failed call throws bex::Exception before anything more is stored:
// a failed colour stores nothing, a failed intensity or scale keeps the colour
// and leaves the intensities as they were.
void ReadLightColorAndIntensity(ILBLightHandle light, SLightReadBackSettings& settings,
                                const SLightQueries& queries = {});
