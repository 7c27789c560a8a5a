// The capsule node: three unit parts placed and scaled by radius and height.
#include "Orvane/SceneNodes/CapsuleSceneNode.h"

#include "Orvane/CustomColladaFactory.h"

// A new node has no parts; Init loads them, and until then the setters only store their values.
CCapsuleSceneNode::CCapsuleSceneNode(orvane::s32 id) : ISceneNode(id) {}

CCapsuleSceneNode::~CCapsuleSceneNode() { RemoveParts(); }

void CCapsuleSceneNode::RemoveParts() {
  // Each part is detached from its parent before the pointer is dropped. Null parts are skipped,
  // so repeated calls do no harm.
  for (orvane::scene::ISceneNodePtr* part : {&m_pUpper, &m_pLower, &m_pCylinder}) {
    if (*part) (*part)->remove();
    part->reset();
  }
}

void CCapsuleSceneNode::Init() {
  // A second Init replaces the parts. New ones come with the scale of their files, so SetHeight
  // and SetRadius are to be called afterwards.
  RemoveParts();
  m_pUpper = LoadColladaScene("SemiSphere.bdae");
  m_pLower = LoadColladaScene("SemiSphere.bdae");
  m_pCylinder = LoadColladaScene("Cylinder.bdae");
  for (orvane::scene::ISceneNodePtr* part : {&m_pUpper, &m_pLower, &m_pCylinder}) {
    if (*part) addChild(part->get());
  }
  if (m_pLower) {
    orvane::core::quaternion turned;
    // Half a turn about X points the lower dome down the Z axis.
    turned.set(180.0f * orvane::core::DEGTORAD, 0.0f, 0.0f);
    m_pLower->setRotation(turned);
  }
}

// The height spans the cylinder alone: 10 puts the domes at +5 and -5, beyond which they extend. X
// and Y scale stay as SetRadius left them.
void CCapsuleSceneNode::SetHeight(float height) {
  m_height = height;
  if (m_pCylinder) {
    orvane::core::vector3df scale = m_pCylinder->getScale();
    scale.Z = height;
    m_pCylinder->setScale(scale);
  }
  if (m_pUpper) m_pUpper->setPosition(orvane::core::vector3df(0.0f, 0.0f, height / 2.0f));
  if (m_pLower) m_pLower->setPosition(orvane::core::vector3df(0.0f, 0.0f, -height / 2.0f));
}

void CCapsuleSceneNode::SetRadius(float radius) {
  m_radius = radius;
  if (m_pCylinder) {
    orvane::core::vector3df scale = m_pCylinder->getScale();
    scale.X = radius;
    scale.Y = radius;
    m_pCylinder->setScale(scale);
  }
  for (orvane::scene::ISceneNodePtr* sphere : {&m_pUpper, &m_pLower}) {
    if (*sphere) (*sphere)->setScale(orvane::core::vector3df(radius, radius, radius));
  }
}
