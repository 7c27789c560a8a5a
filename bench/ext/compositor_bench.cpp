// The compositor's "Bloom" chain at 1,024 x 512 on the OpenGL driver (needs
// an X display): the scene target copied into a temporary, blurred by halves
// down to 64 x 64 with "gauss_5x5_faked.bdae", and the scene with the blur
// added drawn into an output of the same size; against a bare OpenGL loop
// drawing the same eight quads with the same programs into frame buffers of
// the render-target manager of the same sizes (temporaries of their own,
// taken beside the chain's), in the same run. The chain's temporaries are
// counted over its first four frames: after the first no new one is made.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bdaeWriter.h"
#include "benchRun.h"
#include "bloomChain.h"
#include "buildPaths.h"
#include "commonExtend/CColladaFactory.h"
#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "compositorEffects.h"
#include "extTestSupport.h"
#include "glBenchWindow.h"
#include "sideBySide.h"
#include "testSupport.h"
#include "video/CCommonGLRenderTarget.h"
#include "video/CCommonGLTexture.h"
#include "video/CGLSLShader.h"

namespace {

using namespace orvane;
using namespace orvane::video;
using Size = core::dimension2d<s32>;

constexpr s32 BLOOM_WIDTH = 1024, BLOOM_HEIGHT = 512;

std::string text(const char* name, const std::string& value) {
  return "<string name=\"" + std::string(name) + "\" value=\"" + value + "\" />";
}
std::string group(const std::string& name, const std::string& params) {
  return "<group name=\"" + name + "\">" + params + "</group>";
}
io::IReadFilePtr setFile(const std::string& body, const char* name) {
  return ext_test::readFileOf(ext_test::paramSetFileOf(body), name);
}

// The manager behind a delegate that notes every temporary it hands out.
class CCountingTargets : public comext::IRTDelegate {
 public:
  explicit CCountingTargets(comext::CRTMgr& manager) : mManager(manager) {}
  ITexturePtr getRTATexture(const FixedString& name) override { return mManager.getRTATexture(name); }
  ITexturePtr getTextureFrom(const FixedString& output, const FixedString& selector) override {
    return mManager.getTextureFrom(output, selector);
  }
  IRenderTargetPtr getRTOFrameBuffer(const FixedString& name) override {
    return mManager.getRTOFrameBuffer(name);
  }
  IRenderTargetPtr acquireTempRTO(const Size& size, u32 colorType, u32 colorFormat, u32 depthType,
                                  u32 depthFormat, FixedString& name) override {
    IRenderTargetPtr target =
        mManager.acquireTempRTO(size, colorType, colorFormat, depthType, depthFormat, name);
    if (target && Seen.insert(target.get()).second) ++Made;
    return target;
  }
  void releaseTempRTO(const FixedString& name) override { mManager.releaseTempRTO(name); }
  void releaseAllTempRTOs() override { mManager.releaseAllTempRTOs(); }

  std::set<const IRenderTarget*> Seen;
  int Made = 0;

 private:
  comext::CRTMgr& mManager;
};

// The chain as a solution's post-process files set it up, in a working
// folder of its own holding the effect files.
struct SBloom {
  explicit SBloom(COpenGLDriver& driver)
      : Driver(driver),
        InFolder(Folder.path()),
        Targets(&driver),
        Counting(Targets),
        Factory(driver.getDevice()->getFileSystem()) {
    namespace bdae = lanthorn::test::bdae;
    std::filesystem::copy_file(LANTHORN_DEFAULT_EFFECTS, Folder.path() / "DefaultEffects.bdae");
    std::filesystem::copy_file(LANTHORN_GAUSS_EFFECTS, Folder.path() / "gauss_5x5_faked.bdae");
    bdae::WriteFile((Folder.path() / "bloom_combine.bdae").string(), bdae::BloomCombineFile());
    bdae::WriteFile((Folder.path() / "compositor_copy.bdae").string(), bdae::CompositorCopyFile());
    driver.getDevice()->getFileSystem()->addZipFileArchive(LANTHORN_SHADER_PAK);

    Targets.setScreenSize(BLOOM_WIDTH, BLOOM_HEIGHT);
    const std::string attachment =
        text("RTA_SizeLayout", "EST_ScreenSize") + text("RTA_PixelFormat", "EPF_R8G8B8A8") +
        text("RTA_Type", "ERTAT_TEXTURE") + text("RTA_Clamp", "ETC_CLAMP_TO_EDGE") +
        text("RTA_MinFilter", "ETFT_LINEAR") + text("RTA_MaxFilter", "ETFT_LINEAR");
    driver.beginScene(0);
    Ready = Targets.loadConfiguration(
        setFile(group("RTA_SceneColor", attachment) + group("RTA_OutColor", attachment) +
                    group("RTO_Scene", text("RTO_ColorName", "RTA(SceneColor)")) +
                    group("RTO_Out", text("RTO_ColorName", "RTA(OutColor)")),
                "Targets.xml"));
    driver.endScene();
    Factory.setMaterialListener(&Materials);
    cpputils::IParamHandlerDelegate* targetHandlers[] = {&Targets, nullptr};
    comext::IMaterialSetterDelegate* setters[] = {&Compositors, nullptr};
    Ready = Ready && Materials.init(&driver, setFile(lanthorn::test::bloom::MaterialsBody(), "Params.xml"),
                                    nullptr, nullptr, &Counting, targetHandlers, setters);
    comext::CParamHandler_MTL_Register mtl(&driver, &Factory);
    cpputils::IParamHandlerDelegate* passHandlers[] = {&Targets, &mtl, nullptr};
    Ready = Ready &&
            Compositors.init(setFile(lanthorn::test::bloom::PassesBody("1024x512", "RTO(Out)"), "Bloom.xml"),
                             &Counting, &Factory, passHandlers);
    Compositors.enable();
  }
  void frame() {
    Driver.beginScene(0);
    Compositors.render(&Driver, FixedString("Bloom"));
    Driver.flush(1);
    glFinish();
    Driver.endScene();
  }
  // A pass's material, as the pass file made it.
  CMaterialPtr materialOf(const char* pass) {
    cpputils::CParamMap* group = Compositors.getPasses().findParams(pass);
    if (!group) return nullptr;
    const auto* value = group->getValue<cpputils::EPT_MTL>(group->find(FixedString("Material")));
    return value ? value->material : nullptr;
  }

  COpenGLDriver& Driver;
  lanthorn::test::ScopedTempDir Folder{"lanthorn-compositor-bench"};
  lanthorn::test::ScopedWorkingDirectory InFolder;
  comext::CRTMgr Targets;
  CCountingTargets Counting;
  comext::CColladaFactory Factory;
  comext::CMaterialParams Materials;
  comext::CXMLCompositorSet Compositors;
  bool Ready = false;
};

const CGLSLShader* programOf(const CMaterialPtr& material, u8 technique = 0) {
  if (!material || technique >= material->getBaseTechniqueCount()) return nullptr;
  return static_cast<const CGLSLShader*>(material->getMaterialRenderer()->getPass(technique, 0).Shader.get());
}
GLuint framebufferOf(const IRenderTargetPtr& target) {
  return target ? static_cast<const CCommonGLDriver::CTextureRenderTarget*>(target.get())->getGLFramebuffer()
                : 0;
}
GLuint textureOf(const ITexturePtr& texture) {
  return texture ? static_cast<const CCommonGLDriver::CTexture*>(texture.get())->getGLName() : 0;
}

// The same passes on bare OpenGL: eight quads (copy, three blur halvings of
// two passes each, final) into the manager's frame buffers.
struct SBareBloom {
  struct SPass {
    GLuint Framebuffer;
    const CGLSLShader* Program;
    GLuint Textures[2];
    s32 Width, Height;
    f32 SourceWidth, SourceHeight;
  };

  explicit SBareBloom(SBloom& bloom) : Driver(bloom.Driver) {
    const CCommonGLFunctionPointerSet& gl = Driver.getFunctions();
    const f32 quad[] = {1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0};
    gl.pGlGenBuffers(1, &Buffer);
    gl.pGlBindBuffer(GL_ARRAY_BUFFER, Buffer);
    gl.pGlBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    const CGLSLShader* copy = programOf(bloom.materialOf("Copy"));
    const CGLSLShader* horizontal = programOf(bloom.materialOf("Blur"), 0);
    const CGLSLShader* vertical = programOf(bloom.materialOf("Blur"), 1);
    const CGLSLShader* combine = programOf(bloom.materialOf("Final"));
    const auto temporary = [&](s32 width, s32 height) {
      FixedString name;
      Temporaries.push_back(bloom.Targets.acquireTempRTO(Size(width, height), 1, 10, 3, 62, name));
      Names.push_back(name);
      return std::make_pair(framebufferOf(Temporaries.back()),
                            textureOf(bloom.Targets.getTextureFrom(name, FixedString("Color"))));
    };
    const GLuint scene = textureOf(bloom.Targets.getRTATexture(FixedString("SceneColor")));
    const auto [copyTarget, copied] = temporary(BLOOM_WIDTH, BLOOM_HEIGHT);
    Passes.push_back({copyTarget, copy, {scene, 0}, BLOOM_WIDTH, BLOOM_HEIGHT, BLOOM_WIDTH, BLOOM_HEIGHT});
    GLuint source = copied;
    s32 sourceWidth = BLOOM_WIDTH, sourceHeight = BLOOM_HEIGHT;
    for (s32 width = 512, height = 256; width >= 128; width /= 2, height /= 2) {
      const auto [a, aTexture] = temporary(width, height);
      const auto [b, bTexture] = temporary(width, height);
      Passes.push_back({a, horizontal, {source, 0}, width, height, f32(sourceWidth), f32(sourceHeight)});
      Passes.push_back({b, vertical, {aTexture, 0}, width, height, f32(width), f32(height)});
      source = bTexture;
      sourceWidth = width;
      sourceHeight = height;
    }
    Passes.push_back({framebufferOf(bloom.Targets.getRTOFrameBuffer(FixedString("Out"))),
                      combine,
                      {scene, source},
                      BLOOM_WIDTH,
                      BLOOM_HEIGHT,
                      BLOOM_WIDTH,
                      BLOOM_HEIGHT});
    Ready = copy && horizontal && vertical && combine && scene;
    for (const SPass& pass : Passes) Ready = Ready && pass.Framebuffer && pass.Textures[0];
    Bloom = &bloom;
  }
  ~SBareBloom() {
    Driver.getFunctions().pGlDeleteBuffers(1, &Buffer);
    for (const FixedString& name : Names) Bloom->Targets.releaseTempRTO(name);
  }

  void frame() {
    const CCommonGLFunctionPointerSet& gl = Driver.getFunctions();
    const CGLSLShaderHandler& shaders = Driver.getShaderHandler();
    Driver.beginScene(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    gl.pGlBindBuffer(GL_ARRAY_BUFFER, Buffer);
    for (const SPass& pass : Passes) {
      gl.pGlBindFramebuffer(GL_FRAMEBUFFER, pass.Framebuffer);
      glViewport(0, 0, pass.Width, pass.Height);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      const GLuint program = pass.Program->getProgram();
      shaders.pGlUseProgram(program);
      // The quad of the pass's size under the set's orthographic projection.
      const f32 quadToClip[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
      shaders.pGlUniformMatrix4fv(shaders.pGlGetUniformLocation(program, "WorldViewProjectionMatrix"), 1,
                                  GL_FALSE, quadToClip);
      const f32 scaleOffset[4] = {1, 1, 0, 0}, sizeInverse[2] = {1 / pass.SourceWidth, 1 / pass.SourceHeight};
      shaders.pGlUniform4fv(shaders.pGlGetUniformLocation(program, "DiffuseMap_texscaleoffset"), 1,
                            scaleOffset);
      shaders.pGlUniform2fv(shaders.pGlGetUniformLocation(program, "DiffuseMap_sizeinv"), 1, sizeInverse);
      for (GLint unit = 0; unit < 2; ++unit) {
        if (!pass.Textures[unit]) continue;
        gl.pGlActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, pass.Textures[unit]);
        shaders.pGlUniform1i(shaders.pGlGetUniformLocation(program, unit ? "DetailMap" : "DiffuseMap"), unit);
      }
      for (u8 i = 0; i < pass.Program->getVertexAttributeCount(); ++i) {
        const SShaderVertexAttribute& attribute = pass.Program->getVertexAttribute(i);
        if (attribute.Type == EVA_POSITION || attribute.Type == EVA_TEXCOORD0) {
          shaders.pGlEnableVertexAttribArray(attribute.Index);
          shaders.pGlVertexAttribPointer(
              attribute.Index, attribute.Type == EVA_POSITION ? 3 : 2, GL_FLOAT, GL_FALSE, 20,
              reinterpret_cast<const void*>(attribute.Type == EVA_POSITION ? 0 : 12));
        } else {
          shaders.pGlDisableVertexAttribArray(attribute.Index);
        }
      }
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
    // OpenGL now holds something else than the driver's shadow.
    Driver.restoreShadowState();
    Driver.endScene();
  }

  COpenGLDriver& Driver;
  SBloom* Bloom = nullptr;
  GLuint Buffer = 0;
  std::vector<SPass> Passes;
  std::vector<IRenderTargetPtr> Temporaries;
  std::vector<FixedString> Names;
  bool Ready = false;
};

// The chain, its counts over its first frames and the bare passes, made by
// the first repetition and kept for the others, then let go after the last
// (the manager and the sets are the process's single instances, which
// other benchmarks make for themselves). A second chain in the same process
// cannot be made: the driver keeps materials of the first chain, and through
// them the textures of its targets, past the manager's life, and those stay
// registered under the targets' names, which the second manager then finds
// taken.
struct SKeptBloom {
  explicit SKeptBloom(COpenGLDriver& driver) : Bloom(driver) {
    if (!Bloom.Ready) return;
    // The chain alone: its first frame makes its temporaries, the next ones
    // take the same back from the pool.
    Bloom.frame();
    AfterFirst = Bloom.Counting.Made;
    for (int i = 0; i < 3; ++i) Bloom.frame();
    SteadyMade = Bloom.Counting.Made - AfterFirst;
    Bare.emplace(Bloom);
  }

  SBloom Bloom;
  int AfterFirst = 0;
  int SteadyMade = 0;
  std::optional<SBareBloom> Bare;
};

void BM_BloomChainAgainstBareGLRatio(benchmark::State& state) {
  video::test::CGLWindowWorld* world = video::test::benchWindow();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  static std::optional<SKeptBloom> kept;
  static int runs = 0;
  if (!kept) kept.emplace(*world->driver());
  struct SLastLetsGo {
    ~SLastLetsGo() {
      if (++runs % lanthorn::bench::Repetitions() == 0) kept.reset();
    }
  } lastLetsGo;
  SBloom& bloom = kept->Bloom;
  if (!bloom.Ready) {
    state.SkipWithError("the chain could not be set up");
    return;
  }
  if (!kept->Bare->Ready) {
    state.SkipWithError("the bare passes could not be set up");
    return;
  }
  SBareBloom& bare = *kept->Bare;
  orvane::bench::sideBySide(
      state, "chain", [&] { bloom.frame(); }, "bare", [&] { bare.frame(); });
  state.counters["temporaries_first_frame"] = kept->AfterFirst;
  state.counters["temporaries_made_after_first"] = kept->SteadyMade;
}
BENCHMARK(BM_BloomChainAgainstBareGLRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
