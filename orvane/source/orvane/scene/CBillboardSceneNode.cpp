// The billboard scene node: its vertex buffer, its camera-facing rebuild at
// every render and its attributes.
#include "orvane/scene/CBillboardSceneNode.h"

#include <cstring>

#include "orvane/io/CAttributes.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/INodeRegisterer.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

namespace {

// Bytes of one position and normal pair, 6 floats of 4 bytes. Colours and texture coordinates lie
// in blocks of their own behind the four pairs.
constexpr u32 STRIDE = 24;
// Per vertex: the signs of the horizontal and vertical half extents, whether
// it takes the bottom colour, and its texture coordinate.
struct SCorner {
  f32 H, V;
  bool Bottom;
  f32 U, T;
};
// In triangle strip order: corners 0, 1, 2 and 1, 2, 3 form the two triangles. V = 1 is the lower
// edge, because render's v points down the screen; that is why those corners take the bottom
// colour.
constexpr SCorner CORNERS[4] = {
    {1.f, 1.f, true, 1.f, 1.f}, {1.f, -1.f, false, 1.f, 0.f}, {-1.f, 1.f, true, 0.f, 1.f}, {-1.f, -1.f, false, 0.f, 0.f}};

void writeColors(u8* colors, video::SColor top, video::SColor bottom) {
  for (u32 i = 0; i < 4; ++i) {
    const video::SColor color = CORNERS[i].Bottom ? bottom : top;
    std::memcpy(colors + 4 * i, &color, 4);
  }
}

// Turns k by a unit quaternion without building a matrix: k + 2w(v x k) + 2v x (v x k). For a
// quarter turn about Z, v is (0, 0, 0.707) and w is 0.707, and k = (1, 0, 0) becomes (0, 1, 0). A
// quaternion that is not of unit length would also scale the corner.
core::vector3df rotate(const core::quaternion& q, const core::vector3df& k) {
  const core::vector3df v(q.getX(), q.getY(), q.getZ());
  const core::vector3df a = v.crossProduct(k);
  return k + a * (2.0f * q.getW()) + v.crossProduct(a) * 2.0f;
}

}  // namespace

// Without a driver, or when the buffer cannot be created, the node still exists with its size and
// colours, but mBuffer stays null and render returns at once.
CBillboardSceneNode::CBillboardSceneNode(video::IVideoDriver* driver, ISceneNode* parent,
                                         const core::vector3df& position, const core::dimension2df& size,
                                         video::SColor topColor, video::SColor bottomColor, u8 usage)
    : ISceneNode(-1, position), mDriver(driver), mTopColor(topColor), mBottomColor(bottomColor) {
  if (parent != nullptr) parent->addChild(this);
  setSize(size);
  if (!driver) return;

  // Positions and normals start as zeros and are filled by render. The texture coordinates are
  // written only here, since render never maps their block.
  u8 initial[BUFFER_SIZE] = {};
  writeColors(initial + COLOR_OFFSET, mTopColor, mBottomColor);
  for (u32 i = 0; i < 4; ++i) {
    const f32 uv[2] = {CORNERS[i].U, CORNERS[i].T};
    std::memcpy(initial + TEXCOORD_OFFSET + 8 * i, uv, 8);
  }
  // The buffer takes ownership of this heap copy (TakeOwnership), so it is deleted here only when
  // creation fails.
  u8* data = new u8[BUFFER_SIZE];
  std::memcpy(data, initial, BUFFER_SIZE);
  video::SBufferDescription description;
  description.Kind = video::EBK_VERTEX_DATA;
  description.Usage = usage;
  description.Size = BUFFER_SIZE;
  description.ClientData = data;
  description.TakeOwnership = 1;
  if (!driver->createBuffer(mBuffer, description)) {
    delete[] data;
    mBuffer = nullptr;
    return;
  }

  using namespace video;
  mStreams = CVertexStreams::createFromMask((1u << EVA_POSITION) | (1u << EVA_TEXCOORD0) | (1u << EVA_NORMAL) |
                                            (1u << EVA_COLOR0));
  const auto stream = [&](u32 offset, u16 valueType, u8 count, u16 stride) {
    SVertexStream s;
    s.Buffer = mBuffer;
    s.Offset = offset;
    s.ValueType = valueType;
    s.ArraySize = count;
    s.Stride = stride;
    return s;
  };
  // Position and normal are interleaved, while colours and texture coordinates are tightly packed
  // blocks. The blocks are ordered by how often they change, so render can map just the front of
  // the buffer.
  mStreams->setStreamAt(mStreams->find(EVA_POSITION), stream(0, EVAVT_FLOAT, 3, STRIDE));
  mStreams->setStreamAt(mStreams->find(EVA_NORMAL), stream(12, EVAVT_FLOAT, 3, STRIDE));
  mStreams->setStreamAt(mStreams->find(EVA_COLOR0), stream(COLOR_OFFSET, EVAVT_UBYTE, 4, 4));
  mStreams->setStreamAt(mStreams->find(EVA_TEXCOORD0), stream(TEXCOORD_OFFSET, EVAVT_FLOAT, 2, 8));
  mStreams->setVertexCount(4);
}

// The box is a cube around the node's origin with half side (width + height) / 6: a size of 2 x 4
// gives -1 to 1 on each axis.
void CBillboardSceneNode::setSize(const core::dimension2df& size) {
  // The box follows the size as given, before a 0 becomes 1.
  const f32 a = (size.Width + size.Height) / 6.0f;
  mBox = core::aabbox3df(-a, -a, -a, a, a, a);
  // No dirty flag is needed, because render recomputes the corners from mSize each time. The 1
  // keeps a zero size from collapsing the quad.
  mSize.Width = size.Width == 0.0f ? 1.0f : size.Width;
  mSize.Height = size.Height == 0.0f ? 1.0f : size.Height;
}

void CBillboardSceneNode::setColor(video::SColor top, video::SColor bottom) {
  mTopColor = top;
  mBottomColor = bottom;
  // The buffer is not touched here; the next render that can map it writes the colours and clears
  // the flag.
  mDirty |= DIRTY_COLORS;
}

void CBillboardSceneNode::getColor(video::SColor& top, video::SColor& bottom) const {
  top = mTopColor;
  bottom = mBottomColor;
}

boost::intrusive_ptr<video::CMaterial> CBillboardSceneNode::getMaterial(u32) { return mMaterial; }

bool CBillboardSceneNode::onRegisterSceneNode(void* context) {
  if (m_sceneManager != nullptr) {
    video::CMaterialPtr material = mMaterial;
    // The 1 is the draw flag that render reads back from its context.
    m_sceneManager->drawNodeBuffer(this, context, material, 1, ESNRP_BY_MATERIAL, nullptr, NO_LAYER_OVERRIDE);
  }
  return true;
}

void CBillboardSceneNode::render(void* context) {
  if (m_sceneManager == nullptr || !mBuffer) return;
  const CCameraSceneNodePtr& camera = m_sceneManager->getActiveCamera();
  video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
  if (!camera || driver == nullptr) return;

  const core::vector3df p = getAbsolutePosition();
  // Points from the target back to the camera, so the quad faces along the camera's axis and not
  // towards the camera's position.
  core::vector3df view = camera->getAbsolutePosition() - camera->getTarget();
  view.normalize();
  const core::vector3df& up = camera->getUpVector();
  core::vector3df h = up.crossProduct(view);
  // An up vector along the view: any vector across it will do.
  if (h.getLengthSQ() == 0.0f) h = core::vector3df(up.Y, up.X, up.Z);
  h.normalize();
  h *= mSize.Width * 0.5f;
  // With up = (0, 1, 0) and view = (0, 0, 1), h is (1, 0, 0) and v is (0, -1, 0): right and down
  // on the screen.
  core::vector3df v = h.crossProduct(view);
  v.normalize();
  v *= mSize.Height * 0.5f;
  const core::vector3df n = -view;

  const bool colors = (mDirty & DIRTY_COLORS) != 0;
  // Maps as little as possible: positions and normals each time, the colour block behind them only
  // when it changed.
  u8* data = static_cast<u8*>(mBuffer->map(video::EBA_WRITE, 0, colors ? TEXCOORD_OFFSET : COLOR_OFFSET));
  // The colour flag is still set at this point, so a failed map only postpones the colour update.
  if (data == nullptr) return;
  for (u32 i = 0; i < 4; ++i) {
    const core::vector3df corner = h * CORNERS[i].H + v * CORNERS[i].V;
    // The node's own rotation is applied to the corner after it faces the camera and before the
    // position is added, so the quad turns about its centre.
    const core::vector3df position = p + rotate(m_rotation, corner);
    const f32 vertex[6] = {position.X, position.Y, position.Z, n.X, n.Y, n.Z};
    std::memcpy(data + STRIDE * i, vertex, sizeof(vertex));
  }
  if (colors) {
    writeColors(data + COLOR_OFFSET, mTopColor, mBottomColor);
    mDirty &= ~DIRTY_COLORS;
  }
  mBuffer->unmap();

  // The registered argument is the draw flag.
  if (renderArgumentFromContext(context) == 0) return;
  // The corners are already in world space; a node transform here would be applied on top of it.
  driver->setTransform(video::ETS_WORLD, core::matrix4());
  driver->setMaterial(mMaterial);
  driver->drawPrimitives(mStreams.get(), video::CPrimitiveStream(0, 4, video::EPT_TRIANGLE_STRIP));
}

ISceneNodePtr CBillboardSceneNode::clone() {
  // The copy is built without a parent, so the caller has to attach it. It gets a vertex buffer of
  // its own from the same driver and shares the material.
  boost::intrusive_ptr<CBillboardSceneNode> copy(new CBillboardSceneNode(
      mDriver, nullptr, getPosition(), mSize, video::SColor(0xFFFFFFFF), video::SColor(0xFFFFFFFF)));
  copy->cloneMembers(*this);
  copy->mMaterial = mMaterial;
  return copy;
}

// The four names here have to match those in deserializeAttributes, or a saved billboard loses its
// size or colours.
void CBillboardSceneNode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  ISceneNode::serializeAttributes(out, options);
  if (out == nullptr) return;
  out->addFloat("Width", mSize.Width);
  out->addFloat("Height", mSize.Height);
  out->addColor("Shade_Top", mTopColor);
  out->addColor("Shade_Down", mBottomColor);
}

void CBillboardSceneNode::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  ISceneNode::deserializeAttributes(in, options);
  if (in == nullptr) return;
  const core::dimension2df size(in->getAttributeAsFloat("Width"), in->getAttributeAsFloat("Height"));
  const video::SColor bottom = in->getAttributeAsColor("Shade_Down");
  const video::SColor top = in->getAttributeAsColor("Shade_Top");
  // Going through the setters marks the colours for upload, recomputes the box and turns a size of
  // 0 into 1.
  setColor(top, bottom);
  setSize(size);
}

}  // namespace orvane::scene
