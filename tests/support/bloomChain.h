// The parameter-set bodies of a "Bloom" post-process chain, as a solution's
// post_process files hold them (each goes between <attributes> and
// </attributes>): the scene's render target, the chain's passes and what
// their materials read. The chain copies the scene target into a temporary
// of 256 x 256, blurs that by halves down to 64 x 64 with the engine's
// "gauss_5x5_faked.bdae", then draws the scene with the blur added into the
// current target; its two materials are "compositor_copy.bdae" and
// "bloom_combine.bdae" (compositorEffects.h).
#pragma once

#include <string>

namespace lanthorn::test::bloom {

inline std::string Text(const char* name, const std::string& value) {
  return "<string name=\"" + std::string(name) + "\" value=\"" + value + "\" />";
}
inline std::string Group(const std::string& name, const std::string& params) {
  return "<group name=\"" + name + "\">" + params + "</group>";
}

// The render-target configuration: the scene's colour "SceneColor", the
// size of the screen, and the target "Scene" drawing into it.
inline std::string TargetsBody() {
  return Group("RTA_SceneColor",
               Text("RTA_SizeLayout", "EST_ScreenSize") + Text("RTA_PixelFormat", "EPF_R8G8B8A8") +
                   Text("RTA_Type", "ERTAT_TEXTURE") + Text("RTA_Clamp", "ETC_CLAMP_TO_EDGE") +
                   Text("RTA_MinFilter", "ETFT_LINEAR") + Text("RTA_MaxFilter", "ETFT_LINEAR")) +
         Group("RTO_Scene", Text("RTO_ColorName", "RTA(SceneColor)"));
}

// The pass file: the chain "Bloom" of the passes Copy, Blur and Final. The
// copy's temporary is 256 x 256 unless another size ("1024x512") is given;
// the final pass draws into the current target unless a target
// ("RTO(Out)") is given.
inline std::string PassesBody(const std::string& copySize = "256x256", const std::string& finalTarget = "") {
  return Text("Bloom", "STR_TOKENS(Copy,Blur,Final)") +
         Group("Copy", Text("Delegate", "BuiltIn_Blit") + Text("Source", "RTA(SceneColor)") +
                           Text("Target", "RTO(_TEMP_," + copySize + ",ERTAT_TEXTURE+EPF_R8G8B8)") +
                           Text("Material", "MTL(copy,compositor_copy.bdae)")) +
         Group("Blur", Text("Delegate", "BuiltIn_GaussianBlur") + Text("Source", "PRET(Copy,Color)") +
                           "<vector2d name=\"TargetSize\" value=\"64,64\" />" +
                           "<int name=\"DownscalingStep\" value=\"1\" />") +
         Group("Final", Text("Delegate", "BuiltIn_Blit") + Text("Source", "RTA(SceneColor)") +
                            (finalTarget.empty() ? std::string() : Text("Target", finalTarget)) +
                            Text("Material", "MTL(final,bloom_combine.bdae)"));
}

// The material parameters: the copy reads its pass's source, the final pass
// the scene and the blur's result.
inline std::string MaterialsBody() {
  return Group("PP_copy", Text("bdae", "copy") + Text("material", ".*") +
                              Text("texture0", "MTL_SETTER(Compositor_getSource, Copy)")) +
         Group("PP_final", Text("bdae", "final") + Text("material", ".*") +
                               Text("texture0", "MTL_SETTER(Compositor_getSource, Final)") +
                               Text("texture1", "MTL_SETTER(Compositor_getResult, Blur, Color)"));
}

}  // namespace lanthorn::test::bloom
