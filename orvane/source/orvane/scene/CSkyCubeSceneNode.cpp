// The sky box: its face materials and vertex table, and its drawing around
// the camera or, for an orthographic camera, as one full-screen face.
#include "orvane/scene/CSkyCubeSceneNode.h"

#include <cmath>
#include <cstring>

#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SShaderParameterDef.h"

namespace orvane::scene {

namespace {

// Draws a textured cube that stays centred on the camera, one fan of four vertices per face, each
// face with its own material. The constructor builds the materials, a static vertex buffer and the
// attribute map, and marks the node usable only if all of its steps went through. At registration
// the node enters the sky-box pass once, and render then sets each face's material itself. Under
// an orthographic camera render draws a single face as a 2D image instead. A face without a
// texture is skipped, which is also what lets a clone start without textures.
struct SSkyVertex {
  f32 U, V;
  f32 X, Y, Z;
};
// The stream set-up steps through the buffer by VERTEX_STRIDE, so the struct must be exactly five
// packed floats, 20 bytes.
static_assert(sizeof(SSkyVertex) == CSkyCubeSceneNode::VERTEX_STRIDE);

// Face k is vertices 4k to 4k + 3, drawn as a fan: -z, +x, +z, -x, +y, -y.
constexpr SSkyVertex FACE_TABLE[24] = {
    {1, 1, -10, -10, -10}, {0, 1, 10, -10, -10},  {0, 0, 10, 10, -10},   {1, 0, -10, 10, -10},
    {1, 1, 10, -10, -10},  {0, 1, 10, -10, 10},   {0, 0, 10, 10, 10},    {1, 0, 10, 10, -10},
    {1, 1, 10, -10, 10},   {0, 1, -10, -10, 10},  {0, 0, -10, 10, 10},   {1, 0, 10, 10, 10},
    {1, 1, -10, -10, 10},  {0, 1, -10, -10, -10}, {0, 0, -10, 10, -10},  {1, 0, -10, 10, 10},
    {1, 1, 10, 10, -10},   {0, 1, 10, 10, 10},    {0, 0, -10, 10, 10},   {1, 0, -10, 10, -10},
    {0, 0, 10, -10, 10},   {1, 0, 10, -10, -10},  {1, 1, -10, -10, -10}, {0, 1, -10, -10, 10},
};

// The wrap mode of the face textures on every axis: clamp to edge, so the
// seams between faces show no texels of the opposite border.
constexpr u32 FACE_WRAP = video::ETC_CLAMP_TO_EDGE;

}  // namespace

CSkyCubeSceneNode::CSkyCubeSceneNode(video::IVideoDriver* driver, const video::ITexturePtr& top,
                                     const video::ITexturePtr& bottom, const video::ITexturePtr& left,
                                     const video::ITexturePtr& right, const video::ITexturePtr& front,
                                     const video::ITexturePtr& back, s32 id)
    : ISceneNode(id) {
  // This and the later early returns come before mUsable is assigned, so the node stays in the
  // scene but render leaves at once.
  if (driver == nullptr) {
    os::logf(ELL_ERROR, "CSkyCubeSceneNode: no video driver, the sky box draws nothing");
    return;
  }
  video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager();
  const video::CMaterialRendererPtr renderer =
      renderers ? renderers->getBuiltinMaterialRenderer(driver, video::EBMR_UNLIT_TEXTURED_ON_FAR) : nullptr;
  if (!renderer) {
    os::logf(ELL_ERROR, "CSkyCubeSceneNode: the built-in renderer %u is missing, the sky box draws nothing",
             unsigned(video::EBMR_UNLIT_TEXTURED_ON_FAR));
    return;
  }
  mTextureParameter = renderer->findParameterOfType(video::ESPT_TEXTURE);
  // An index outside the renderer's parameters means that none of this type was found.
  if (mTextureParameter >= renderer->getParameterCount()) {
    os::logf(ELL_ERROR,
             "CSkyCubeSceneNode: renderer \"%s\" has no texture parameter, the sky box draws nothing",
             renderer->getName());
    return;
  }
  const u16 colourParameter = renderer->findParameterOfType(video::ESPT_COLOR);

  // The order must match FACE_TABLE: front is drawn on the -z face, left on +x, back on +z, right
  // on -x.
  const video::ITexturePtr textures[FACE_COUNT] = {front, left, back, right, top, bottom};
  bool usable = true;
  for (u32 face = 0; face < FACE_COUNT; ++face) {
    mMaterials[face] =
        renderers->createMaterialInstance(driver, video::EBMR_UNLIT_TEXTURED_ON_FAR, 0, "sky box face");
    // A missing texture is no error: the material stays without one and render passes over the
    // face.
    if (!mMaterials[face] || !textures[face]) continue;
    textures[face]->setWrap(FACE_WRAP);
    if (!mMaterials[face]->setParameter(mTextureParameter, 0, textures[face])) {
      // The loop goes on after a refusal, so the other faces are still set up, but the flag keeps
      // the whole box from being drawn.
      os::logf(ELL_ERROR, "CSkyCubeSceneNode: face %u refuses its texture, the sky box draws nothing", face);
      usable = false;
    }
    // 0xFFFF means that the renderer has no colour parameter. White leaves the texture's colours
    // unchanged where they are multiplied.
    if (colourParameter != 0xFFFF)
      mMaterials[face]->setParameterConverted(colourParameter, 0, video::SColor(255, 255, 255, 255));
  }

  video::IBufferPtr vertices;
  video::SBufferDescription description;
  description.Kind = video::EBK_VERTEX_DATA;
  description.Usage = video::EBU_STATIC;
  if (!driver->createBuffer(vertices, description) || !vertices) {
    os::logf(ELL_ERROR, "CSkyCubeSceneNode: no vertex buffer, the sky box draws nothing");
    return;
  }
  vertices->reset(VERTEX_BYTES, new u8[VERTEX_BYTES], true);
  if (void* data = vertices->map(video::EBA_WRITE, 0, VERTEX_BYTES)) {
    std::memcpy(data, FACE_TABLE, VERTEX_BYTES);
    vertices->unmap();
  }
  mVertexStreams =
      video::CVertexStreams::createFromMask((1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0));
  video::SVertexStream position, texCoord;
  position.Buffer = texCoord.Buffer = vertices;
  // Position follows the two texture coordinates in SSkyVertex, 2 * 4 = 8 bytes in. Both streams
  // read the same buffer.
  position.Offset = 8;
  position.ValueType = texCoord.ValueType = video::EVAVT_FLOAT;
  position.ArraySize = 3;
  texCoord.ArraySize = 2;
  position.Stride = texCoord.Stride = VERTEX_STRIDE;
  mVertexStreams->setStreamAt(mVertexStreams->find(video::EVA_POSITION), position);
  mVertexStreams->setStreamAt(mVertexStreams->find(video::EVA_TEXCOORD0), texCoord);
  mVertexStreams->setVertexCount(4 * FACE_COUNT);
  // These come after both streams are in place, since they sum up the finished set, and the
  // attribute map below is built from it.
  mVertexStreams->updateSingleBufferFlag();
  mVertexStreams->updateHomogeneity();

  mAttributeMap = video::CMaterialVertexAttributeMap::create(renderer, *mVertexStreams);
  mUsable = usable;
}

CSkyCubeSceneNode::~CSkyCubeSceneNode() = default;

bool CSkyCubeSceneNode::onRegisterSceneNode(void* context) {
  if (m_sceneManager != nullptr) {
    // One registration without a material stands for the whole box.
    video::CMaterialPtr none;
    m_sceneManager->drawNodeBuffer(this, context, none, 0, ESNRP_SKY_BOX, nullptr, NO_LAYER_OVERRIDE);
  }
  return true;
}

// Clears the output first, so a face without a material leaves it null. True means that there is
// both a material and a texture to draw.
bool CSkyCubeSceneNode::getFaceTexture(u32 face, video::ITexturePtr& texture) const {
  texture = nullptr;
  return mMaterials[face] && mMaterials[face]->getParameter(mTextureParameter, 0, texture) && texture;
}

void CSkyCubeSceneNode::render(void*) {
  if (!mUsable || m_sceneManager == nullptr) return;
  const CCameraSceneNodePtr& camera = m_sceneManager->getActiveCamera();
  video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
  if (!camera || driver == nullptr) return;

  // All view rays of an orthographic camera share one direction, so a single face fills the
  // picture and perspective drawing of the cube makes no sense.
  if (camera->isOrthogonal()) {
    renderOrthogonal(driver, camera->getTarget() - camera->getAbsolutePosition());
    return;
  }
  core::matrix4 world = getAbsoluteTransformation();
  // Keeps the node's rotation and scale but replaces its position with the camera's, so that the
  // faces do not come nearer as the camera moves.
  world.setTranslation(camera->getAbsolutePosition());
  driver->setTransform(video::ETS_WORLD, world);
  for (u32 face = 0; face < FACE_COUNT; ++face) {
    video::ITexturePtr texture;
    if (!getFaceTexture(face, texture)) continue;
    driver->setMaterial(mMaterials[face], mAttributeMap);
    // The end is exclusive: face 2 draws vertices 8 to 11 from the range 8, 12.
    driver->drawPrimitives(mVertexStreams.get(),
                           video::CPrimitiveStream(4 * face, 4 * face + 4, video::EPT_TRIANGLE_FAN));
  }
}

// Picks the face by the axis with the largest part of the direction and by its sign: (1, -3, 2) is
// mostly -Y and gives 5. Ties go to X before Y and Y before Z, and a zero direction ends up as 2.
u32 CSkyCubeSceneNode::getOrthogonalFace(core::vector3df d) {
  if (d.getLengthSQ() != 0.0f) d.normalize();
  const f32 a = std::fabs(d.X), b = std::fabs(d.Y), c = std::fabs(d.Z);
  if (a >= b && a >= c) return d.X > 0.0f ? 0 : 2;
  if (b >= a && b >= c) return d.Y > 0.0f ? 4 : 5;
  return d.Z > 0.0f ? 1 : 3;
}

void CSkyCubeSceneNode::renderOrthogonal(video::IVideoDriver* driver, const core::vector3df& direction) {
  const u32 face = getOrthogonalFace(direction);
  video::ITexturePtr texture;
  if (!getFaceTexture(face, texture)) return;
  const video::IRenderTarget* target = driver->getCurrentRenderTarget();
  // Without a render target the size is 0 by 0, so the destination rectangle is empty.
  const core::dimension2d<s32> size = target ? target->getSize() : core::dimension2d<s32>(0, 0);
  // The material supplies the texture for the 2D image, so it is set before the begin2D and end2D
  // pair around the draw.
  driver->setMaterial(mMaterials[face], mAttributeMap);
  driver->begin2D();
  // The destination starts one pixel left of the target, as it always did.
  driver->draw2DImage(core::rect<s32>(-1, 0, -1 + size.Width, size.Height),
                      core::rect<s32>(0, 0, texture->getWidth(), texture->getHeight()), 0xFFFFFFFF);
  driver->end2D();
}

// Null for an index past the last face, and also for a face whose material could not be created.
video::CMaterialPtr CSkyCubeSceneNode::getMaterial(u32 index) {
  return index < FACE_COUNT ? mMaterials[index] : nullptr;
}

ISceneNodePtr CSkyCubeSceneNode::clone() {
  video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  // The copy builds its own vertex streams and attribute map; it gets no textures, as its
  // materials are replaced below. Without a scene manager the driver is null, and the copy draws
  // nothing.
  CSkyCubeSceneNodePtr copy(
      new CSkyCubeSceneNode(driver, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, getID()));
  copy->cloneMembers(*this);
  // The materials are shared, not duplicated, so changing a face's texture in one node changes it
  // in the other.
  for (u32 face = 0; face < FACE_COUNT; ++face) copy->mMaterials[face] = mMaterials[face];
  return copy;
}

}  // namespace orvane::scene
