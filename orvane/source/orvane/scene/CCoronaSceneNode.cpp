// The corona: the camera-facing quad rebuilt at every draw, its attributes
// and its material from the scene's root.
#include "orvane/scene/CCoronaSceneNode.h"

#include <cmath>
#include <cstring>

#include "orvane/collada/CRootSceneNode.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SRenderState.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// Position, first texture coordinate, normal and colour, interleaved.
constexpr u32 VERTEX_MASK = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) |
                            (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0);
// 12 bytes of position, 8 of texture coordinate, 12 of normal and 4 of colour. The array is copied
// into the buffer as raw bytes, so padding or a new field would shift every vertex after the
// first.
static_assert(sizeof(CCoronaSceneNode::SVertex) == 36);

// The distance over which the quad turns by pi at rotation rate 1.
constexpr f32 TURN_DISTANCE = 50.0f;
constexpr f32 PI = 3.1415927f;

// A zero vector comes back unchanged, which avoids dividing by its length.
core::vector3df normalised(core::vector3df v) {
  if (v.getLengthSQ() != 0.0f) v.normalize();
  return v;
}

core::vector3df transformed(const core::matrix4& m, const core::vector3df& v) {
  core::vector3df out;
  m.transformVect(out, v);
  return out;
}

// v turned by angle about the axis (right-handed; a zero axis turns nothing).
core::vector3df turned(const core::vector3df& v, const core::vector3df& axis, f32 angle) {
  // Rodrigues' rotation formula, which needs an axis of unit length: (1, 0, 0) turned by pi / 2
  // about (0, 0, 1) gives (0, 1, 0).
  const f32 c = std::cos(angle), s = std::sin(angle);
  return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1.0f - c));
}

bool coronaIsFinite(const core::vector3df& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// Zero, NaN and infinity become 1 and a negative size loses its sign: -3 gives 3.
f32 usableSize(f32 value) {
  if (!std::isfinite(value) || value == 0.0f) return 1.0f;
  return std::fabs(value);
}

}  // namespace

CCoronaSceneNode::CCoronaSceneNode(collada::CRootSceneNode* root, const char* name, f32 width, f32 height,
                                   f32 rotationRate, f32 rotationOffset, video::IVideoDriver* driver)
    : ISceneNode(-1), mRotationRate(rotationRate), mRotationOffset(rotationOffset), mRoot(root) {
  if (name != nullptr) setName(name);
  setSize(width, height);
  // The order has to match the corners in updateQuad, which rewrites positions and normals but
  // leaves these coordinates alone.
  static constexpr f32 CORNER_UV[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
  for (u32 i = 0; i < 4; ++i) {
    mVertices[i] =
        SVertex{{0, 0, 0}, {CORNER_UV[i][0], CORNER_UV[i][1]}, {0, 0, 0}, video::SColor(0xFFFFFFFF)};
  }
  // A null driver is allowed: render then creates the streams when it first needs them.
  if (driver != nullptr) createVertexStreams(driver);
}

CCoronaSceneNode::~CCoronaSceneNode() = default;

bool CCoronaSceneNode::createVertexStreams(video::IVideoDriver* driver) {
  // The buffer takes over this heap copy when it is created; until then it belongs to this
  // function, which is why the failure path deletes it.
  auto* data = new u8[VERTEX_BYTES];
  std::memcpy(data, mVertices, VERTEX_BYTES);
  video::SBufferDescription description;
  description.Kind = video::EBK_VERTEX_DATA;
  description.Usage = video::EBU_DYNAMIC;
  description.Size = VERTEX_BYTES;
  description.ClientData = data;
  description.TakeOwnership = 1;
  video::IBufferPtr buffer;
  if (!driver->createBuffer(buffer, description) || !buffer) {
    delete[] data;
    return false;
  }
  video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(VERTEX_MASK);
  if (!streams) return false;
  streams->setupStreams(buffer, VERTEX_MASK);
  streams->setVertexCount(4);
  // Set only once everything has succeeded, so a non-null mVertexStreams means ready to draw, and
  // after a failure render simply tries again.
  mVertexStreams = streams;
  return true;
}

// Only stored: the quad is rebuilt at each render and picks up the new size there.
void CCoronaSceneNode::setSize(f32 width, f32 height) {
  mWidth = usableSize(width);
  mHeight = usableSize(height);
}

void CCoronaSceneNode::setMaterial(const char* materialId, const u8* materialEntry,
                                   video::IVideoDriver* driver) {
  // The lookup goes through the root node; without one the material is cleared instead of keeping
  // the old one.
  mMaterial = mRoot != nullptr ? mRoot->getMaterialById(materialId, materialEntry, driver) : nullptr;
}

void CCoronaSceneNode::setMaterial(const video::CMaterialPtr& material) { mMaterial = material; }

video::CMaterialPtr CCoronaSceneNode::getMaterial(u32) { return mMaterial; }

bool CCoronaSceneNode::onRegisterSceneNode(void* context) {
  TBX_ASSERT_MSG(m_sceneManager != nullptr, "corona registered without a scene manager");
  if (m_sceneManager != nullptr) {
    video::CMaterialPtr material = mMaterial;
    // The 1 is the draw flag that render tests once the quad has been rebuilt.
    m_sceneManager->drawNodeBuffer(this, context, material, 1, ESNRP_BY_MATERIAL, nullptr, NO_LAYER_OVERRIDE);
  }
  return true;
}

// Rebuilds the quad from the projection and view now set on the driver, so the camera has to be
// rendered before the corona. The caller has already checked the scene manager and the active
// camera. Each false return comes before the first write, so the previous quad stays whole.
bool CCoronaSceneNode::updateQuad(video::IVideoDriver* driver) {
  const CCameraSceneNodePtr& camera = m_sceneManager->getActiveCamera();
  core::matrix4 projectionInverse, viewInverse;
  const core::matrix4& projection = driver->getTransform(video::ETS_PROJECTION);
  const core::matrix4& view = driver->getTransform(video::ETS_VIEW);
  if (!projection.getInverse(projectionInverse) || !view.getInverse(viewInverse)) return false;
  // Undoes the projection and then the view, the reverse of the order in which they are applied,
  // to turn a screen position into a world position.
  const auto unproject = [&](f32 x, f32 y, f32 z) {
    return transformed(viewInverse, transformed(projectionInverse, core::vector3df(x, y, z)));
  };

  const core::vector3df point = getAbsolutePosition();
  const core::vector3df eye = camera->getAbsolutePosition();
  const core::vector3df n = normalised(eye - camera->getTarget());
  const core::vector3df origin = unproject(0.0f, 0.0f, 0.0f);
  // The world direction of one step to the right on the screen. Its length of 2 x mWidth is
  // applied to both sides of the centre, so a width of 1 gives a quad 4 units wide; the height
  // works the same way.
  const core::vector3df h = normalised(unproject(1.0f, 0.0f, 0.0f) - origin) * (2.0f * mWidth);
  const core::vector3df v = normalised(unproject(0.0f, 1.0f, 0.0f) - origin) * (2.0f * mHeight);

  // The point's screen position; the third component is the divisor, and a
  // point on the camera plane has none.
  f32 projected[4];
  projection.transformVect(projected, transformed(view, point));
  if (projected[2] == 0.0f) return false;
  // A projected point of (1, 0.5, 4) gives sx = 0.5 and sy = 0.25.
  const f32 sx = 2.0f * projected[0] / projected[2];
  const f32 sy = 2.0f * projected[1] / projected[2];
  // The quad is not placed at the node itself but at the node's screen position at depth 0, moved
  // one unit along the viewing direction, since n points from the target to the eye.
  const core::vector3df centre = unproject(sx, sy, 0.0f) - n;

  // The quad turns as the camera comes nearer or moves away: at distance 25, rate 1 and offset 0
  // the angle is 25 / 50 x pi, a quarter turn.
  const f32 angle = (point - eye).getLength() / TURN_DISTANCE * PI * mRotationRate + mRotationOffset;
  // Flipping the axis along with the sign cancels out, so -pi / 2 turns the quad the same way as
  // pi / 2.
  const core::vector3df axis = angle < 0.0f ? -n : n;
  const core::vector3df h2 = turned(h, axis, angle);
  const core::vector3df v2 = turned(v, axis, angle);
  // In triangle strip order, with corners 0 and 1 on the +h side, in step with CORNER_UV.
  const core::vector3df corners[4] = {centre + h2 - v2, centre + h2 + v2, centre - h2 - v2, centre - h2 + v2};
  // All corners are tested before any is stored, so a NaN or infinity from the matrices does not
  // reach mVertices or the buffer.
  for (const core::vector3df& corner : corners)
    if (!coronaIsFinite(corner)) return false;
  for (u32 i = 0; i < 4; ++i) {
    mVertices[i].Position[0] = corners[i].X;
    mVertices[i].Position[1] = corners[i].Y;
    mVertices[i].Position[2] = corners[i].Z;
    mVertices[i].Normal[0] = n.X;
    mVertices[i].Normal[1] = n.Y;
    mVertices[i].Normal[2] = n.Z;
  }
  const video::IBufferPtr& buffer = mVertexStreams->getPositionStream().Buffer;
  if (void* data = buffer ? buffer->map(video::EBA_WRITE, 0, VERTEX_BYTES) : nullptr) {
    // The vertices are interleaved, so the whole array is copied; this also carries a colour
    // changed by deserializeAttributes into the buffer.
    std::memcpy(data, mVertices, VERTEX_BYTES);
    buffer->unmap();
  }
  return true;
}

void CCoronaSceneNode::render(void* context) {
  if (m_sceneManager == nullptr || !m_sceneManager->getActiveCamera()) return;
  video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
  if (driver == nullptr) return;
  if (!mVertexStreams && !createVertexStreams(driver)) return;
  // Comes before the draw flag is tested, so the quad is brought up to date even when this call
  // draws nothing.
  if (!updateQuad(driver)) return;
  if (renderArgumentFromContext(context) == 0) return;

  // updateQuad leaves the corners in world space, so no node transform may be applied to them.
  driver->setTransform(video::ETS_WORLD, core::matrix4());
  driver->setMaterial(mMaterial);
  // Drawn over whatever lies in front of it.
  const u32 previous = driver->getDepthFunction();
  driver->setDepthFunction(video::ECF_ALWAYS);
  driver->drawPrimitives(mVertexStreams.get(), video::CPrimitiveStream(0, 4, video::EPT_TRIANGLE_STRIP));
  // The depth function is driver state shared with later draws, which would otherwise ignore depth
  // as well.
  driver->setDepthFunction(previous);
}

// Callers have to expect null: the assertion reports the call, and no copy is made.
ISceneNodePtr CCoronaSceneNode::clone() {
  TBX_ASSERT_MSG(false, "CCoronaSceneNode::clone is not supported");
  return nullptr;
}

// Unlike the billboard, neither this method nor deserializeAttributes calls the base class, so
// just these three attributes are exchanged here.
void CCoronaSceneNode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions*) const {
  if (out == nullptr) return;
  out->addFloat("Width", mWidth);
  out->addFloat("Height", mHeight);
  out->addColor("VColor", mVertices[0].Colour);
}

void CCoronaSceneNode::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions*) {
  if (in == nullptr) return;
  const f32 width = in->getAttributeAsFloat("Width");
  const f32 height = in->getAttributeAsFloat("Height");
  mVertices[0].Colour = in->getAttributeAsColor("VColor");
  // setSize filters the values read, so a width of 0 becomes 1; the new size shows at the next
  // render.
  setSize(width, height);
}

}  // namespace orvane::scene
