// The delegating collada factory: every hook of the interface but fourteen
// is passed on to the wrapped factory with the same arguments and answers its
// result; the fourteen keep the engine's own answers; its own hook holds the
// mesh buffer for the call; it leaves the wrapped factory alone.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materialRendererTestSupport.h"
#include "orvane/collada/CDelegatingColladaFactory.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/ISceneNodeAnimator.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"

namespace orvane::test {
namespace {

using collada::CColladaDatabase;
using collada::CColladaFactory;
using collada::CDelegatingColladaFactory;
using collada::CMaterialHandle;
using collada::CMaterialRendererHandle;
using collada::CRootSceneNode;
using collada::IMeshHandle;
using collada::IReferenceCountedPtr;
using collada::ISceneNodeAnimatorPtr;
using collada::ISceneNodeHandle;
using collada::ITextureHandle;
using collada::SBufferCreationParams;
using collada::SBufferParams;
using collada::SLODLevels;

// Arguments are compared as words.
template <typename T>
uintptr_t Word(T* pointer) {
  // Chosen over the value form below for any pointer, so objects, records and strings are compared
  // by address and nothing is read through them. This is what lets the tests pass made-up
  // addresses.
  return reinterpret_cast<uintptr_t>(pointer);
}
template <typename T>
uintptr_t Word(T value) {
  // Integers and booleans are widened to the same word type, true becoming 1, so one list can hold
  // every kind of argument.
  return static_cast<uintptr_t>(value);
}

// Eight bytes for each hook number from 0 to 65. Argument numbers must stay below 8, or two hooks
// would share an address; the highest use, hook 65 with argument 1, is byte 521 of 528. This is
// real zero-filled storage, unlike the addresses that Fake makes up.
u8 gBytes[66 * 8];
// Distinct record addresses per hook and argument.
const u8* Bytes(int hook, int argument) { return &gBytes[hook * 8 + argument]; }
// Gives the same address as Bytes for the same numbers, so a hook must use a given argument number
// for one of the two.
const char* Text(int hook, int argument) { return reinterpret_cast<const char*>(Bytes(hook, argument)); }
// Distinct addresses of objects that are never dereferenced.
template <typename T>
T* Fake(int hook, int argument) {
  // Sixteen argument numbers fit between two hooks, and the last factor of 16 keeps the address
  // aligned. Hook 3 with argument 1 gives 0x100031 x 16 = 0x1000310. Such a pointer may be passed
  // on and compared, but reading through it is invalid.
  return reinterpret_cast<T*>(static_cast<uintptr_t>(0x100000 + hook * 16 + argument) * 16);
}

std::string Hex(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof(text), "%p", pointer);
  return text;
}
// The Show overloads turn each kind of hook result into text, so that one function type can serve
// all the hooks and results compare as strings. A handle is shown by its address: equal text means
// the same object, and not merely an equal one.
template <typename T>
std::string Show(const boost::intrusive_ptr<T>& handle) {
  return "handle " + Hex(handle.get());
}
// Booleans print as words, so they are not mistaken for the numbers 0 and 1 of the integer forms.
std::string Show(bool value) { return value ? "true" : "false"; }
std::string Show(s32 value) { return std::to_string(value); }
std::string Show(u32 value) { return std::to_string(value); }
// Needed for the extension hooks that answer a plain pointer. Without it the pointer would convert
// to bool, and any two non-null pointers would print the same.
std::string Show(void* value) { return Hex(value); }
std::string Show(const core::stringc& text) { return text.c_str(); }
// All three fields go into the text, so a hook that loses or swaps one of them is noticed: vertex
// buffers from the recorder print as "118,true,218".
std::string Show(const SBufferCreationParams& p) {
  return std::to_string(p.Usage) + "," + Show(p.BindNow) + "," + std::to_string(p.BindArgument);
}
std::string Show(const SBufferParams& p) {
  return std::to_string(p.first) + "," + std::to_string(p.second) + "," + Show(p.flag);
}
std::string Show(const SLODLevels& p) { return std::to_string(p.mask) + "," + Show(p.flag); }

// The least that can be instantiated. The tests compare its address and have no need for it to
// animate anything.
class CDelegatedTestAnimator : public scene::ISceneNodeAnimator {
 public:
  void animateNode(scene::ISceneNode*, f32) override {}
};

// Records every hook it is asked for with its arguments and answers results
// of its own (the opposite of the engine's for the policies).
class CRecordingFactory : public CColladaFactory {
 public:
  // One call as seen by the recorder. Two calls are equal when the hook number and every argument
  // word agree, in the same order.
  struct SCall {
    int hook;
    std::vector<uintptr_t> arguments;
    bool operator==(const SCall&) const = default;
  };
  // Reports its own destruction through a flag that belongs to somebody else, because a member
  // could not be read afterwards. The flag must outlive the factory; a null pointer means that
  // nobody is watching.
  ~CRecordingFactory() override {
    if (Destroyed) *Destroyed = true;
  }

  // The shared handle is noted by the object it points to, so passing on a copy of the handle
  // counts as the same argument.
  ISceneNodeAnimatorPtr createAnimatorOfKind(CColladaDatabase& database, const IReferenceCountedPtr& shared,
                                             const u8* record) override {
    note(1, {Word(&database), Word(shared.get()), Word(record)});
    return Animator;
  }
  ISceneNodeAnimatorPtr createAnimator(CColladaDatabase& database) override {
    note(2, {Word(&database)});
    return Animator;
  }
  ISceneNodeHandle createLightSceneNode(CColladaDatabase& database, const u8* light) override {
    note(4, {Word(&database), Word(light)});
    return Node;
  }
  // Asks the engine's version by its qualified name, which avoids calling itself, and answers the
  // opposite. A wrapper that fell back on the engine's answer would then differ from the recorder.
  // The other yes-or-no hooks below work in the same way.
  bool isImageInfoUsed(CColladaDatabase& database, const u8* image) override {
    note(5, {Word(&database), Word(image)});
    return !CColladaFactory::isImageInfoUsed(database, image);
  }
  ITextureHandle createImage(CColladaDatabase& database, video::IVideoDriver* driver,
                             const u8* image) override {
    note(6, {Word(&database), Word(driver), Word(image)});
    return Texture;
  }
  // There is no result to compare here, so the noted arguments are the whole evidence that the
  // call came through.
  void addEffectSources(CColladaDatabase& database, const u8* effect, void* sources) override {
    note(7, {Word(&database), Word(effect), Word(sources)});
  }
  core::stringc getMaterialRendererName(CColladaDatabase& database, const char* effectName,
                                        const char* effectFile) override {
    note(8, {Word(&database), Word(effectName), Word(effectFile)});
    return "recorded 8";
  }
  void adjustSamplerState(CColladaDatabase& database, video::ITexture* texture, void* samplerState) override {
    note(9, {Word(&database), Word(texture), Word(samplerState)});
  }
  // 1010 is 1000 plus the hook number, which makes the answer easy to trace back to this hook.
  s32 getTechniqueModifierIndex(CColladaDatabase& database, const u8* effect, const u8* modifiers) override {
    note(10, {Word(&database), Word(effect), Word(modifiers)});
    return 1010;
  }
  void getTechniqueMap(CColladaDatabase& database, const u8* effect, const u8* modifiers,
                       void* map) override {
    note(11, {Word(&database), Word(effect), Word(modifiers), Word(map)});
  }
  CMaterialRendererHandle createMaterialRenderer(CColladaDatabase& database, video::IVideoDriver* driver,
                                                 const u8* effect, const char* effectName,
                                                 const char* effectFile, CRootSceneNode* root) override {
    note(12, {Word(&database), Word(driver), Word(effect), Word(effectName), Word(effectFile), Word(root)});
    return Renderer;
  }
  // The two createMaterial overloads have their own numbers, 14 and 15. A wrapper that passed one
  // on to the other would be caught by the number, although both answer the same material.
  CMaterialHandle createMaterial(CColladaDatabase& database, video::IVideoDriver* driver,
                                 const CMaterialRendererHandle& renderer, const u8* material,
                                 CRootSceneNode* root) override {
    note(14, {Word(&database), Word(driver), Word(renderer.get()), Word(material), Word(root)});
    return Material;
  }
  CMaterialHandle createMaterial(CColladaDatabase& database, video::IVideoDriver* driver, const u8* material,
                                 CRootSceneNode* root) override {
    note(15, {Word(&database), Word(driver), Word(material), Word(root)});
    return Material;
  }
  // The numbers are 100 and 200 plus the hook number, so vertex buffers give 118 and 218 and index
  // buffers 119 and 219. Mixing up the two hooks changes the result as well as the noted call.
  SBufferCreationParams getVertexBufferCreationParams(CColladaDatabase& database,
                                                      const u8* geometry) override {
    note(18, {Word(&database), Word(geometry)});
    return {118, true, 218};
  }
  SBufferCreationParams getIndexBufferCreationParams(CColladaDatabase& database,
                                                     const u8* geometry) override {
    note(19, {Word(&database), Word(geometry)});
    return {119, true, 219};
  }
  // The three buffer parameter hooks follow the same pattern of 100 and 200 plus the hook number,
  // so their results differ from each other.
  SBufferParams getParticleBufferParams(CColladaDatabase& database, const u8* emitter) override {
    note(20, {Word(&database), Word(emitter)});
    return {120, 220, true};
  }
  SBufferParams getModularMeshBufferParams(CColladaDatabase& database, const u8* instance) override {
    note(21, {Word(&database), Word(instance)});
    return {121, 221, true};
  }
  SBufferParams getControllerBufferParams(CColladaDatabase& database, const u8* controller) override {
    note(22, {Word(&database), Word(controller)});
    return {122, 222, true};
  }
  bool acceptsNode(void* value) override {
    note(26, {Word(value)});
    return !CColladaFactory::acceptsNode(value);
  }
  // 2028 is 2000 plus the hook number and does not depend on the flags passed in; those are
  // checked through the noted words.
  u32 addFlag40(void* a, void* b, u32 flags) override {
    note(28, {Word(a), Word(b), Word(flags)});
    return 2028;
  }
  bool isSharingProcessBuffer(CColladaDatabase& database, const u8* geometry) override {
    note(29, {Word(&database), Word(geometry)});
    return !CColladaFactory::isSharingProcessBuffer(database, geometry);
  }
  bool isSharingProcessBufferForParticles(CColladaDatabase& database, const u8* emitter) override {
    note(30, {Word(&database), Word(emitter)});
    return !CColladaFactory::isSharingProcessBufferForParticles(database, emitter);
  }
  // Takes two plain pointers where its neighbours take the database and a record, so both are
  // noted as addresses without being interpreted.
  bool isSharingProcessBufferForModularMesh(void* a, void* b) override {
    note(31, {Word(a), Word(b)});
    return !CColladaFactory::isSharingProcessBufferForModularMesh(a, b);
  }
  bool isSharingProcessBufferForController(CColladaDatabase& database, const u8* controller) override {
    note(32, {Word(&database), Word(controller)});
    return !CColladaFactory::isSharingProcessBufferForController(database, controller);
  }
  bool collapseNode(CColladaDatabase& database, const u8* node) override {
    note(33, {Word(&database), Word(node)});
    return !CColladaFactory::collapseNode(database, node);
  }
  // Every hook that makes a mesh answers the same Mesh. The result therefore cannot tell
  // createMesh from createSkinnedMesh, and the noted number must.
  IMeshHandle createMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                         const u8* geometry) override {
    note(36, {Word(&database), Word(driver), Word(geometry)});
    return Mesh;
  }
  IMeshHandle createMorphingMesh(CColladaDatabase& database, video::IVideoDriver* driver,
                                 const u8* controller, CRootSceneNode* root) override {
    note(37, {Word(&database), Word(driver), Word(controller), Word(root)});
    return Mesh;
  }
  // The scene node hooks likewise share one Node, so a mix-up between cameras, billboards and
  // plain nodes shows up in the hook number alone.
  ISceneNodeHandle createNodeSceneNode(CColladaDatabase& database, const u8* node) override {
    note(38, {Word(&database), Word(node)});
    return Node;
  }
  ISceneNodeHandle createBillboardSceneNode(CColladaDatabase& database, const u8* node) override {
    note(39, {Word(&database), Word(node)});
    return Node;
  }
  ISceneNodeHandle createCameraSceneNode(CColladaDatabase& database, const u8* camera) override {
    note(40, {Word(&database), Word(camera)});
    return Node;
  }
  ISceneNodeHandle createMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                       const u8* extraData) override {
    note(41, {Word(&database), Word(mesh.get()), Word(extraData)});
    return Node;
  }
  ISceneNodeHandle createSkinnedMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                              const u8* extraData) override {
    note(42, {Word(&database), Word(mesh.get()), Word(extraData)});
    return Node;
  }
  ISceneNodeHandle createModularMeshSceneNode(CColladaDatabase& database, const IMeshHandle& mesh,
                                              const u8* extraData) override {
    note(43, {Word(&database), Word(mesh.get()), Word(extraData)});
    return Node;
  }
  // Has its own result because the handle is of the root node type, and SetUp builds that node
  // from the test's database.
  boost::intrusive_ptr<CRootSceneNode> createRootSceneNode(CColladaDatabase& database) override {
    note(44, {Word(&database)});
    return Root;
  }
  IMeshHandle createSkinnedMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* controller,
                                CRootSceneNode* root) override {
    note(45, {Word(&database), Word(driver), Word(controller), Word(root)});
    return Mesh;
  }
  // Shared answers four hooks: the LOD selector, the animation package, the animation set and the
  // IK solver.
  IReferenceCountedPtr createLODSelector(CColladaDatabase& database, const u8* controller,
                                         CRootSceneNode* root) override {
    note(46, {Word(&database), Word(controller), Word(root)});
    return Shared;
  }
  IMeshHandle createModularMesh(CColladaDatabase& database, video::IVideoDriver* driver, const u8* instance,
                                CRootSceneNode* root) override {
    note(47, {Word(&database), Word(driver), Word(instance), Word(root)});
    return Mesh;
  }
  ISceneNodeHandle createLibrary196Node(CColladaDatabase& database, const u8* entry, void* value,
                                        const IReferenceCountedPtr& shared) override {
    note(49, {Word(&database), Word(entry), Word(value), Word(shared.get())});
    return Node;
  }
  IReferenceCountedPtr createAnimationPackage(CColladaDatabase& database, const u8* package) override {
    note(51, {Word(&database), Word(package)});
    return Shared;
  }
  IReferenceCountedPtr createAnimationSet(CColladaDatabase& database, const u8* entry) override {
    note(52, {Word(&database), Word(entry)});
    return Shared;
  }
  IReferenceCountedPtr createIKSolver(CColladaDatabase& database, const u8* record) override {
    note(53, {Word(&database), Word(record)});
    return Shared;
  }
  // The driver comes after the first record here, unlike in the mesh hooks. The words are noted in
  // declaration order, so two swapped arguments make the calls unequal.
  ISceneNodeHandle createParticleSystemSceneNode(CColladaDatabase& database, const u8* record,
                                                 video::IVideoDriver* driver, const u8* hookData,
                                                 CRootSceneNode* root) override {
    note(54, {Word(&database), Word(record), Word(driver), Word(hookData), Word(root)});
    return Node;
  }
  // The four type hooks have the same parameters and the same answer; the numbers 55 to 58 are the
  // one thing that separates them.
  ISceneNodeHandle createLibrary188NodeType0(CColladaDatabase& database, const u8* entry) override {
    note(55, {Word(&database), Word(entry)});
    return Node;
  }
  ISceneNodeHandle createLibrary188NodeType1(CColladaDatabase& database, const u8* entry) override {
    note(56, {Word(&database), Word(entry)});
    return Node;
  }
  ISceneNodeHandle createLibrary188NodeType2(CColladaDatabase& database, const u8* entry) override {
    note(57, {Word(&database), Word(entry)});
    return Node;
  }
  ISceneNodeHandle createLibrary188NodeType3(CColladaDatabase& database, const u8* entry) override {
    note(58, {Word(&database), Word(entry)});
    return Node;
  }
  // Shares its parameter list and its result with findLightSceneNodeAlt. The numbers 59 and 60
  // tell which of the two was reached.
  ISceneNodeHandle findLightSceneNode(CColladaDatabase& database, void* target, u16 parameter, u32 element,
                                      const char* reference) override {
    note(59, {Word(&database), Word(target), Word(parameter), Word(element), Word(reference)});
    return Node;
  }
  ISceneNodeHandle findLightSceneNodeAlt(CColladaDatabase& database, void* target, u16 parameter, u32 element,
                                         const char* reference) override {
    note(60, {Word(&database), Word(target), Word(parameter), Word(element), Word(reference)});
    return Node;
  }
  void preparePass(CColladaDatabase& database, const u8* effect, const u8* technique, const u8* pass,
                   video::SRenderPassDesc* passState) override {
    note(61, {Word(&database), Word(effect), Word(technique), Word(pass), Word(passState)});
  }
  // Takes no arguments, so the noted list is empty and the call is recognised by its number and
  // its negated answer.
  bool isExternalAnimatorUsed() override {
    note(63, {});
    return !CColladaFactory::isExternalAnimatorUsed();
  }
  // The wrapper keeps this hook for itself, so calls through its plain form do not arrive here.
  // They come by way of createMaterialVertexAttributeMapHeld, which the second test uses with a
  // real buffer.
  collada::CMaterialVertexAttributeMapHandle createMaterialVertexAttributeMap(
      CColladaDatabase& database, const u8* binding, video::CMaterial* material, scene::CMeshBuffer* buffer,
      u32 index, bool rebuild) override {
    note(16, {Word(&database), Word(binding), Word(material), Word(buffer), Word(index), Word(rebuild)});
    // Samples the count during the call, the one moment at which an extra reference held by the
    // wrapper is visible. This reads the buffer, so it must be a real object or null; null gives
    // -1.
    BufferReferences = buffer ? buffer->getReferenceCount() : -1;
    return Map;
  }

  // Appends to the list and clears nothing. The overrides note themselves first, before they work
  // out an answer.
  void note(int hook, std::vector<uintptr_t> arguments) { Calls.push_back({hook, std::move(arguments)}); }

  // Grows until a test clears it, which the tests do before each call they want to look at alone.
  std::vector<SCall> Calls;
  bool* Destroyed = nullptr;
  ISceneNodeAnimatorPtr Animator;
  ISceneNodeHandle Node;
  ITextureHandle Texture;
  CMaterialRendererHandle Renderer;
  CMaterialHandle Material;
  IMeshHandle Mesh;
  IReferenceCountedPtr Shared;
  boost::intrusive_ptr<CRootSceneNode> Root;
  collada::CMaterialVertexAttributeMapHandle Map;
  // The buffer's reference count while the vertex-input hook ran.
  int32_t BufferReferences = -1;
};

// Overrides nothing.
class CPlainDelegatingFactory : public CDelegatingColladaFactory {
 public:
  using CDelegatingColladaFactory::CDelegatingColladaFactory;
};

// Builds on the renderer test fixture for its driver, and gives the recorder real objects to
// answer with, so that handles can be counted and released normally.
class DelegatingColladaFactory : public video::test::CRendererTest {
 protected:
  void SetUp() override {
    // Lets the recorder report its end to the fixture, which the last test checks.
    recorder.Destroyed = &destroyed;
    recorder.Animator = new CDelegatedTestAnimator;
    recorder.Node = new scene::CEmptySceneNode;
    recorder.Renderer = video::test::defineRenderer(driver.get(), "recorded", nullptr, {{"T", 1, 700}}, {});
    // The material below is allocated from this renderer, so a failed definition has to stop the
    // setup here.
    ASSERT_TRUE(recorder.Renderer);
    recorder.Material = video::CMaterial::allocate(recorder.Renderer, "m", 0);
    recorder.Mesh = new scene::CSimpleMesh;
    recorder.Shared = new scene::CEmptySceneNode;
    recorder.Root = new CRootSceneNode(database);
    recorder.Map = new video::CMaterialVertexAttributeMap(1);
  }

  // Declared before the recorder and so destroyed after it. The recorder's destructor writes to
  // this flag, and swapping the two members would make it write to one whose life has ended.
  bool destroyed = false;
  // Made without a resource file. The recorder takes its address, and uses the database itself in
  // the few answers that ask the engine's version.
  CColladaDatabase database{collada::CResFilePtr(), nullptr};
  CRecordingFactory recorder;
  // Separate objects from the recorder's Shared and Mesh, so an argument handed back by mistake
  // cannot pass for the right result.
  const IReferenceCountedPtr shared = new scene::CEmptySceneNode;
  const IMeshHandle mesh = new scene::CSimpleMesh;
  // A null handle is enough, as the recorder notes the renderer's address; the expected word is
  // then 0.
  const CMaterialRendererHandle renderer = nullptr;
};

// One row for each hook. The position has to match the number the recorder notes, and call runs
// the hook on whichever factory it is given, which lets the same arguments go to the wrapper, the
// recorder and a plain factory.
struct SHookCase {
  int position;
  const char* name;
  std::function<std::string(CColladaFactory&)> call;
};

// The fourteen hooks that keep the engine's own answers.
bool IsKept(int position) {
  // Positions in the interface, which are also the hook numbers. Adding an override to the wrapper
  // or removing one means changing this list and the count of 14 checked at the end.
  for (int kept : {3, 13, 16, 17, 23, 24, 25, 27, 34, 35, 48, 50, 62, 64})
    if (kept == position) return true;
  return false;
}

TEST_F(DelegatingColladaFactory, PassesEveryHookOnButTheFourteenItKeeps) {
  const std::vector<SHookCase> cases = {
      {1, "createAnimatorOfKind",
       [&](CColladaFactory& f) { return Show(f.createAnimatorOfKind(database, shared, Bytes(1, 3))); }},
      {2, "createAnimator", [&](CColladaFactory& f) { return Show(f.createAnimator(database)); }},
      {3, "extensionHookA",
       [&](CColladaFactory& f) { return Show(f.extensionHookA(Fake<void>(3, 1), Fake<void>(3, 2))); }},
      {4, "createLightSceneNode",
       [&](CColladaFactory& f) { return Show(f.createLightSceneNode(database, Bytes(4, 2))); }},
      {5, "isImageInfoUsed",
       [&](CColladaFactory& f) { return Show(f.isImageInfoUsed(database, Bytes(5, 2))); }},
      {6, "createImage",
       [&](CColladaFactory& f) { return Show(f.createImage(database, driver.get(), Bytes(6, 3))); }},
      {7, "addEffectSources",
       [&](CColladaFactory& f) {
         // Hooks without a result answer an empty text, so the result comparison holds trivially
         // and the noted call carries the check.
         f.addEffectSources(database, Bytes(7, 2), Fake<void>(7, 3));
         return std::string();
       }},
      {8, "getMaterialRendererName",
       [&](CColladaFactory& f) { return Show(f.getMaterialRendererName(database, Text(8, 2), Text(8, 3))); }},
      {9, "adjustSamplerState",
       [&](CColladaFactory& f) {
         f.adjustSamplerState(database, Fake<video::ITexture>(9, 2), Fake<void>(9, 3));
         return std::string();
       }},
      {10, "getTechniqueModifierIndex",
       [&](CColladaFactory& f) {
         return Show(f.getTechniqueModifierIndex(database, Bytes(10, 2), Bytes(10, 3)));
       }},
      {11, "getTechniqueMap",
       [&](CColladaFactory& f) {
         f.getTechniqueMap(database, Bytes(11, 2), Bytes(11, 3), Fake<void>(11, 4));
         return std::string();
       }},
      {12, "createMaterialRenderer",
       [&](CColladaFactory& f) {
         return Show(f.createMaterialRenderer(database, driver.get(), Bytes(12, 3), Text(12, 4), Text(12, 5),
                                              Fake<CRootSceneNode>(12, 6)));
       }},
      {13, "extensionHookB",
       [&](CColladaFactory& f) {
         return Show(
             f.extensionHookB(Fake<void>(13, 1), Fake<void>(13, 2), Fake<void>(13, 3), Fake<void>(13, 4)));
       }},
      {14, "createMaterial",
       [&](CColladaFactory& f) {
         // This row and the next both use the name createMaterial; the argument list selects the
         // overload, with a renderer here and without one there.
         return Show(
             f.createMaterial(database, driver.get(), renderer, Bytes(14, 4), Fake<CRootSceneNode>(14, 5)));
       }},
      {15, "createMaterial",
       [&](CColladaFactory& f) {
         return Show(f.createMaterial(database, driver.get(), Bytes(15, 3), Fake<CRootSceneNode>(15, 4)));
       }},
      {16, "createMaterialVertexAttributeMap",
       [&](CColladaFactory& f) {
         // The made-up buffer is possible because the wrapper keeps hook 16. The recorder's
         // version reads the reference count through this pointer, so this row must not be run on
         // the recorder.
         return Show(f.createMaterialVertexAttributeMap(
             database, Bytes(16, 2), nullptr, Fake<scene::CMeshBuffer>(16, 4), 16u * 100 + 5, true));
       }},
      {17, "getMaterialVertexAttributeMask",
       [&](CColladaFactory& f) { return Show(f.getMaterialVertexAttributeMask(Bytes(17, 1), nullptr)); }},
      {18, "getVertexBufferCreationParams",
       [&](CColladaFactory& f) { return Show(f.getVertexBufferCreationParams(database, Bytes(18, 2))); }},
      {19, "getIndexBufferCreationParams",
       [&](CColladaFactory& f) { return Show(f.getIndexBufferCreationParams(database, Bytes(19, 2))); }},
      {20, "getParticleBufferParams",
       [&](CColladaFactory& f) { return Show(f.getParticleBufferParams(database, Bytes(20, 2))); }},
      {21, "getModularMeshBufferParams",
       [&](CColladaFactory& f) { return Show(f.getModularMeshBufferParams(database, Bytes(21, 2))); }},
      {22, "getControllerBufferParams",
       [&](CColladaFactory& f) { return Show(f.getControllerBufferParams(database, Bytes(22, 2))); }},
      {23, "getSkinBufferParams",
       [&](CColladaFactory& f) { return Show(f.getSkinBufferParams(database, Bytes(23, 2))); }},
      {24, "getLODMeshLevels",
       [&](CColladaFactory& f) { return Show(f.getLODMeshLevels(database, Bytes(24, 2), Bytes(24, 3))); }},
      {25, "getLODGroupLevels",
       [&](CColladaFactory& f) { return Show(f.getLODGroupLevels(database, Bytes(25, 2), Bytes(25, 3))); }},
      {26, "acceptsNode", [&](CColladaFactory& f) { return Show(f.acceptsNode(Fake<void>(26, 1))); }},
      {27, "filterFlags",
       [&](CColladaFactory& f) {
         // Plain numbers are built as 100 times the hook number plus the argument number, here
         // 2703, to keep them different from row to row.
         return Show(f.filterFlags(Fake<void>(27, 1), Fake<void>(27, 2), 27u * 100 + 3));
       }},
      {28, "addFlag40",
       [&](CColladaFactory& f) {
         return Show(f.addFlag40(Fake<void>(28, 1), Fake<void>(28, 2), 28u * 100 + 3));
       }},
      {29, "isSharingProcessBuffer",
       [&](CColladaFactory& f) { return Show(f.isSharingProcessBuffer(database, Bytes(29, 2))); }},
      {30, "isSharingProcessBufferForParticles",
       [&](CColladaFactory& f) {
         return Show(f.isSharingProcessBufferForParticles(database, Bytes(30, 2)));
       }},
      {31, "isSharingProcessBufferForModularMesh",
       [&](CColladaFactory& f) {
         return Show(f.isSharingProcessBufferForModularMesh(Fake<void>(31, 1), Fake<void>(31, 2)));
       }},
      {32, "isSharingProcessBufferForController",
       [&](CColladaFactory& f) {
         return Show(f.isSharingProcessBufferForController(database, Bytes(32, 2)));
       }},
      {33, "collapseNode", [&](CColladaFactory& f) { return Show(f.collapseNode(database, Bytes(33, 2))); }},
      {34, "extensionHookC",
       [&](CColladaFactory& f) { return Show(f.extensionHookC(Fake<void>(34, 1), Fake<void>(34, 2))); }},
      {35, "extensionHookD",
       [&](CColladaFactory& f) { return Show(f.extensionHookD(Fake<void>(35, 1), Fake<void>(35, 2))); }},
      {36, "createMesh",
       [&](CColladaFactory& f) { return Show(f.createMesh(database, driver.get(), Bytes(36, 3))); }},
      {37, "createMorphingMesh",
       [&](CColladaFactory& f) {
         return Show(f.createMorphingMesh(database, driver.get(), Bytes(37, 3), Fake<CRootSceneNode>(37, 4)));
       }},
      {38, "createNodeSceneNode",
       [&](CColladaFactory& f) { return Show(f.createNodeSceneNode(database, Bytes(38, 2))); }},
      {39, "createBillboardSceneNode",
       [&](CColladaFactory& f) { return Show(f.createBillboardSceneNode(database, Bytes(39, 2))); }},
      {40, "createCameraSceneNode",
       [&](CColladaFactory& f) { return Show(f.createCameraSceneNode(database, Bytes(40, 2))); }},
      {41, "createMeshSceneNode",
       [&](CColladaFactory& f) { return Show(f.createMeshSceneNode(database, mesh, Bytes(41, 3))); }},
      {42, "createSkinnedMeshSceneNode",
       [&](CColladaFactory& f) { return Show(f.createSkinnedMeshSceneNode(database, mesh, Bytes(42, 3))); }},
      {43, "createModularMeshSceneNode",
       [&](CColladaFactory& f) { return Show(f.createModularMeshSceneNode(database, mesh, Bytes(43, 3))); }},
      {44, "createRootSceneNode", [&](CColladaFactory& f) { return Show(f.createRootSceneNode(database)); }},
      {45, "createSkinnedMesh",
       [&](CColladaFactory& f) {
         return Show(f.createSkinnedMesh(database, driver.get(), Bytes(45, 3), Fake<CRootSceneNode>(45, 4)));
       }},
      {46, "createLODSelector",
       [&](CColladaFactory& f) {
         return Show(f.createLODSelector(database, Bytes(46, 2), Fake<CRootSceneNode>(46, 3)));
       }},
      {47, "createModularMesh",
       [&](CColladaFactory& f) {
         return Show(f.createModularMesh(database, driver.get(), Bytes(47, 3), Fake<CRootSceneNode>(47, 4)));
       }},
      {48, "extensionHookE",
       [&](CColladaFactory& f) {
         return Show(f.extensionHookE(Fake<void>(48, 1), Fake<void>(48, 2), Fake<void>(48, 3)));
       }},
      {49, "createLibrary196Node",
       [&](CColladaFactory& f) {
         // Passes the fixture's shared handle, whose address the recorder notes as the fourth
         // word.
         return Show(f.createLibrary196Node(database, Bytes(49, 2), Fake<void>(49, 3), shared));
       }},
      {50, "createLibrary228Node",
       [&](CColladaFactory& f) { return Show(f.createLibrary228Node(database, Bytes(50, 2))); }},
      {51, "createAnimationPackage",
       [&](CColladaFactory& f) { return Show(f.createAnimationPackage(database, Bytes(51, 2))); }},
      {52, "createAnimationSet",
       [&](CColladaFactory& f) { return Show(f.createAnimationSet(database, Bytes(52, 2))); }},
      {53, "createIKSolver",
       [&](CColladaFactory& f) { return Show(f.createIKSolver(database, Bytes(53, 2))); }},
      {54, "createParticleSystemSceneNode",
       [&](CColladaFactory& f) {
         return Show(f.createParticleSystemSceneNode(database, Bytes(54, 2), driver.get(), Bytes(54, 4),
                                                     Fake<CRootSceneNode>(54, 5)));
       }},
      {55, "createLibrary188NodeType0",
       [&](CColladaFactory& f) { return Show(f.createLibrary188NodeType0(database, Bytes(55, 2))); }},
      {56, "createLibrary188NodeType1",
       [&](CColladaFactory& f) { return Show(f.createLibrary188NodeType1(database, Bytes(56, 2))); }},
      {57, "createLibrary188NodeType2",
       [&](CColladaFactory& f) { return Show(f.createLibrary188NodeType2(database, Bytes(57, 2))); }},
      {58, "createLibrary188NodeType3",
       [&](CColladaFactory& f) { return Show(f.createLibrary188NodeType3(database, Bytes(58, 2))); }},
      {59, "findLightSceneNode",
       [&](CColladaFactory& f) {
         // 5903 fits in 16 bits, so the cast loses nothing. The element is 5904, one more, so
         // swapping the two numbers would be noticed.
         return Show(f.findLightSceneNode(database, Fake<void>(59, 2), static_cast<u16>(59 * 100 + 3),
                                          59u * 100 + 4, Text(59, 5)));
       }},
      {60, "findLightSceneNodeAlt",
       [&](CColladaFactory& f) {
         return Show(f.findLightSceneNodeAlt(database, Fake<void>(60, 2), static_cast<u16>(60 * 100 + 3),
                                             60u * 100 + 4, Text(60, 5)));
       }},
      {61, "preparePass",
       [&](CColladaFactory& f) {
         f.preparePass(database, Bytes(61, 2), Bytes(61, 3), Bytes(61, 4),
                       Fake<video::SRenderPassDesc>(61, 5));
         return std::string();
       }},
      {62, "extensionHookF",
       [&](CColladaFactory& f) {
         // Six different addresses, although the hook is kept: what matters is that the wrapper
         // and a plain factory answer alike for the same input.
         return Show(f.extensionHookF(Fake<void>(62, 1), Fake<void>(62, 2), Fake<void>(62, 3),
                                      Fake<void>(62, 4), Fake<void>(62, 5), Fake<void>(62, 6)));
       }},
      {63, "isExternalAnimatorUsed", [&](CColladaFactory& f) { return Show(f.isExternalAnimatorUsed()); }},
      {64, "allowConstructSceneOnRenderContextOwnerThread",
       [&](CColladaFactory& f) { return Show(f.allowConstructSceneOnRenderContextOwnerThread()); }},
  };
  // Guards the table itself: a row dropped by accident would otherwise leave its hook untested
  // without any failure.
  ASSERT_EQ(cases.size(), 64u);
  // Gives the engine's own answers, against which the kept hooks are compared.
  CColladaFactory plain;
  CPlainDelegatingFactory delegating(&recorder);
  int kept = 0;
  for (const SHookCase& c : cases) {
    const std::string label = std::to_string(c.position) + " " + c.name;
    // The list must be empty before the wrapper is called, so that whatever is in it afterwards
    // came from this one call.
    recorder.Calls.clear();
    const std::string passed = c.call(delegating);
    // For a kept hook two things must hold: the wrapped factory was not asked, and the answer is
    // the one a plain factory gives. Such a row is finished here and does not reach the direct
    // call on the recorder.
    if (IsKept(c.position)) {
      ++kept;
      EXPECT_TRUE(recorder.Calls.empty()) << label;
      EXPECT_EQ(passed, c.call(plain)) << label;
      continue;
    }
    // Exactly one call: zero would make the indexing below invalid, and two would mean that the
    // wrapper asked more than once.
    ASSERT_EQ(recorder.Calls.size(), 1u) << label;
    // A copy and not a reference, because the list is cleared on the next line and then filled
    // again.
    const CRecordingFactory::SCall forwarded = recorder.Calls[0];
    recorder.Calls.clear();
    // Runs the same row straight on the recorder. This yields the expected words and result
    // without writing them out for each of the fifty hooks that are passed on.
    const std::string direct = c.call(recorder);
    ASSERT_EQ(recorder.Calls.size(), 1u) << label;
    EXPECT_EQ(forwarded, recorder.Calls[0]) << label << ": the same hook with the same arguments";
    // The comparison above would also hold if a row called the wrong hook both times. Checking the
    // number against the row's position ties it to the hook it names.
    EXPECT_EQ(forwarded.hook, c.position) << label;
    EXPECT_EQ(passed, direct) << label << ": the same result";
  }
  // Makes sure that each kept position really had a row, as a number in the list without a row
  // would go unnoticed in the loop.
  EXPECT_EQ(kept, 14);
}

TEST_F(DelegatingColladaFactory, ItsOwnHookHoldsTheBufferForTheWrappedVertexInputHook) {
  CPlainDelegatingFactory delegating(&recorder);
  // A real buffer is needed here, because the recorder reads its reference count during the call.
  const scene::CMeshBufferPtr buffer = new scene::CMeshBuffer;
  // Fixes the starting point for the two counts checked after the call.
  ASSERT_EQ(buffer->getReferenceCount(), 1);
  const collada::CMaterialVertexAttributeMapHandle map = delegating.createMaterialVertexAttributeMapHeld(
      database, Bytes(65, 1), recorder.Material.get(), buffer, 7, true);
  ASSERT_EQ(recorder.Calls.size(), 1u);
  // Hook 16 is the number of the ordinary vertex input hook: the held form arrives there with the
  // buffer as a plain pointer, the index 7 unchanged and the rebuild flag as 1.
  const CRecordingFactory::SCall expected = {
      16, {Word(&database), Word(Bytes(65, 1)), Word(recorder.Material.get()), Word(buffer.get()), 7u, 1u}};
  EXPECT_EQ(recorder.Calls[0], expected);
  // This test's reference, the argument's copy and the one held for the call.
  EXPECT_EQ(recorder.BufferReferences, 3);
  // Both additional references are gone once the call has returned, so the wrapper does not keep
  // the buffer alive.
  EXPECT_EQ(buffer->getReferenceCount(), 1);
  // The recorder's own map comes back, not a copy or a new one.
  EXPECT_EQ(map, recorder.Map);
}

TEST_F(DelegatingColladaFactory, DestroyingItLeavesTheWrappedFactoryAlone) {
  // Held by a unique_ptr so that the wrapper can be destroyed in the middle of the test while the
  // recorder lives on.
  auto delegating = std::make_unique<CPlainDelegatingFactory>(&recorder);
  EXPECT_EQ(delegating->getWrapped(), &recorder);
  delegating.reset();
  EXPECT_FALSE(destroyed);
  // Neither making the wrapper, asking for the wrapped factory nor destroying the wrapper may call
  // a hook.
  EXPECT_TRUE(recorder.Calls.empty());
  // The wrapped factory must still answer as before, with the result it was given in SetUp.
  EXPECT_EQ(recorder.createAnimator(database), recorder.Animator);
}

}  // namespace
}  // namespace orvane::test
