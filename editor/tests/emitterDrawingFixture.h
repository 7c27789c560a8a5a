// An editor emitter drawn by the editor scene on the recording driver: the
// built-in "Unlit Textured Blend" stood in for by a blended test renderer,
// the emitter under the scene's root with its render data, a camera at
// (0, -10, 0) looking at the origin with Z up (camera right +X, up +Z), and
// particles placed by hand.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "ParticlesSystem/EmitterInstance.h"
#include "editorSceneFixture.h"
#include "emitterTestSupport.h"
#include "orvane/scene/INodeRegisterer.h"

namespace lanthorn::test {

// Also keeps each draw's vertex streams, primitives, world matrix and material.
class CEmitterRecordingDriver : public orvane::test::CSceneRecordingDriver {
 public:
  struct SDraw {
    const orvane::video::CVertexStreams* Streams = nullptr;
    orvane::video::CPrimitiveStream Primitives;
    orvane::core::matrix4 World;
    orvane::video::CMaterialPtr Material;
  };
  std::vector<SDraw> PrimitiveDraws;

 protected:
  void drawImpl(const orvane::video::CVertexStreams* streams,
                const orvane::video::CPrimitiveStream& primitives, orvane::u32 instances,
                const orvane::video::CMaterialVertexAttributeMap* map) override {
    PrimitiveDraws.push_back(
        {streams, primitives, getTransform(orvane::video::ETS_WORLD), getCurrentMaterial()});
    CSceneRecordingDriver::drawImpl(streams, primitives, instances, map);
  }
};

class CEmitterDrawingFixture : public CEditorSceneFixture {
 protected:
  CEmitterDrawingFixture()
      : CEditorSceneFixture(
            []() -> orvane::test::CSceneRecordingDriver* { return new CEmitterRecordingDriver(); }),
        m_recorder(static_cast<CEmitterRecordingDriver*>(m_driver.get())) {
    const orvane::video::CMaterialPtr stand = orvane::test::makeTestMaterial(
        m_driver.get(),
        orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_TEXTURED_BLEND),
        orvane::test::ETestMaterialKind::BLENDED);
    if (stand) {
      m_driver->getMaterialRendererManager()->setBuiltinMaterialRenderer(
          orvane::video::EBMR_UNLIT_TEXTURED_BLEND, stand->getMaterialRenderer());
    }
    m_scene->getRootSceneNode()->addChild(m_emitter.get());
    m_emitter->createRenderData();
    m_camera =
        AddCamera(orvane::core::vector3df(0.0f, -10.0f, 0.0f), orvane::core::vector3df(0.0f, 0.0f, 0.0f));
    Refresh();
  }

  // Transformations and the camera's view after a move.
  void Refresh() {
    m_scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    m_camera->updateViewAndFrustum();
  }
  void MoveCamera(const orvane::core::vector3df& position, const orvane::core::vector3df& target) {
    m_camera->setPosition(position);
    m_camera->setTarget(target);
    Refresh();
  }

  // A live billboard at the point, not moving, white, of that size.
  cindel::SParticle& AddParticle(const orvane::core::vector3df& at, float width = 2.0f, float height = 1.0f) {
    cindel::SParticle& particle = *m_emitter->getParticles().add();
    particle.init(m_emitter.get());
    particle.position = at;
    particle.lastPosition = at;
    particle.spawnPosition = at;
    particle.velocity = orvane::core::vector3df(0.0f, 0.0f, 0.0f);
    particle.width = width;
    particle.height = height;
    particle.rotation = 0.0f;
    particle.spinAngle = 0.0f;
    particle.color = orvane::video::SColor(255, 255, 255, 255);
    particle.uvSet = 0;
    particle.lifeTime = 60.0f;
    m_emitter->addToBoundingBox(at);
    return particle;
  }

  // The vertices one drawing writes (without its draw call), as many as the
  // live particles take in the buffers' layout.
  std::vector<cindel::SParticleVertex> DrawnVertices() {
    m_emitter->render(nullptr);
    return BufferVertices();
  }
  std::vector<cindel::SParticleVertex> BufferVertices() const {
    const auto* data = static_cast<const cindel::SParticleVertex*>(m_emitter->getVertexBuffer()->getData());
    const size_t count =
        static_cast<size_t>(m_emitter->getParticleCount()) * m_emitter->getBufferVerticesPerParticle();
    if (data == nullptr) return {};
    return std::vector<cindel::SParticleVertex>(data, data + count);
  }

  // The draws the driver received from the emitter's own streams.
  std::vector<CEmitterRecordingDriver::SDraw> EmitterDraws() const {
    std::vector<CEmitterRecordingDriver::SDraw> draws;
    for (const auto& draw : m_recorder->PrimitiveDraws)
      if (draw.Streams == m_emitter->getVertexStreams().get()) draws.push_back(draw);
    return draws;
  }

  boost::intrusive_ptr<CEmitterRecordingDriver> m_recorder;
  cindel::CEmitterInstancePtr m_emitter = emitter_test_support::MakeEditorEmitter();
  orvane::scene::CCameraSceneNodePtr m_camera;
};

}  // namespace lanthorn::test
