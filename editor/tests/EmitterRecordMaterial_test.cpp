// The material part of the emitter's binary record on a scene with a driver:
// a built-in material is stored by its renderer's name and technique and
// made again by that name.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IO/MemoryStream.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "emitterDrawingFixture.h"
#include "orvane/video/CMaterialRenderer.h"

namespace emitter_record_material_test {

class EmitterRecordMaterial : public lanthorn::test::CEmitterDrawingFixture {
 protected:
  std::vector<unsigned char> Record(cindel::CEmitterInstance& emitter) {
    CMemoryStream out(1024);
    out.BeginStringTable(false);
    emitter.serialize(out);
    out.EndStringTable();
    return std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + out.GetSize());
  }
  CEffectsManagerCQE m_manager;
};

TEST_F(EmitterRecordMaterial, BuiltinMaterialIsMadeAgainByItsName) {
  ASSERT_TRUE(m_emitter->getMaterial(0));
  const std::vector<unsigned char> record = Record(*m_emitter);
  const std::string builtin =
      orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_TEXTURED_BLEND);
  const std::vector<unsigned char> name(builtin.begin(), builtin.end());
  EXPECT_NE(std::search(record.begin(), record.end(), name.begin(), name.end()), record.end());

  const orvane::core::vector3df zero(0.0f, 0.0f, 0.0f);
  cindel::CEmitterInstancePtr read(new cindel::CEmitterInstance(true, -1, zero, zero, {1.0f, 1.0f, 1.0f}));
  m_scene->getRootSceneNode()->addChild(read.get());
  ASSERT_FALSE(read->getMaterial(0));
  CMemoryStream in(static_cast<int>(record.size()));
  in.Write(record.data(), static_cast<int>(record.size()));
  in.Seek(0);
  ASSERT_TRUE(in.ReadStringTable());
  ASSERT_TRUE(read->deserialize(in));
  ASSERT_TRUE(read->getMaterial(0));
  EXPECT_EQ(std::string(read->getMaterial(0)->getMaterialRenderer()->getName()), builtin);
  // Parameters and technique came back too: the record is the same again.
  EXPECT_EQ(Record(*read), record);
}

}  // namespace emitter_record_material_test
