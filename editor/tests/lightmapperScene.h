// A lightmapper manager with an open scene holding one white point light,
// for tests that read lights back from the live preview.
#pragma once

#include <gtest/gtest.h>

#include "lightmapper/lightmapper.h"

namespace lanthorn::test {

struct SLightmapperScene {
  SLightmapperScene() {
    EXPECT_EQ(ILBSetStringEncodingImp(2), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBSetLogTargetImp(0, 0, nullptr), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBCreateManagerImp(5, u"beast/temp/", 1, &manager), ILB_ST_SUCCESS);
    EXPECT_EQ(ILBBeginScene(manager, u"Scene", &scene), ILB_ST_SUCCESS);
    const ILBLinearRGB white{1, 1, 1};
    EXPECT_EQ(ILBCreatePointLight(scene, u"Beast_PointLight.1", &kIdentity, &white, &light), ILB_ST_SUCCESS);
  }
  // A second point light whose colour, intensity and scales are set through
  // the library's calls, as the preview leaves a changed light; null when a
  // call fails.
  ILBLightHandle AddChangedLight(ILBLinearRGB colour, float intensity, float direct, float indirect) {
    ILBLightHandle changed = nullptr;
    const bool made =
        ILBCreatePointLight(scene, u"Beast_PointLight.2", &kIdentity, &colour, &changed) == ILB_ST_SUCCESS &&
        ILBSetLightIntensity(changed, intensity) == ILB_ST_SUCCESS &&
        ILBSetIntensityScale(changed, direct, indirect) == ILB_ST_SUCCESS;
    return made ? changed : nullptr;
  }
  static constexpr ILBMatrix4x4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  ILBManagerHandle manager = nullptr;
  ILBSceneHandle scene = nullptr;
  ILBLightHandle light = nullptr;
};

}  // namespace lanthorn::test
