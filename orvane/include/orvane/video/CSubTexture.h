// A texture that stands for a rectangular region of a parent texture, such as
// a texture's place in an atlas: it shares the parent's storage and state,
// answers data queries with the parent's memory moved to the region and
// composes the parent's texture-coordinate transform with the region's.
#pragma once

#include "orvane/video/ITexture.h"

namespace orvane::video {

class CSubTexture : public ITexture {
 public:
  // The region of width x height x depth at (x, y, z) of the parent, in
  // texels of the parent's top level.
  CSubTexture(std::string name, const ITexturePtr& parent, s32 x, s32 y, s32 z, s32 width, s32 height,
              u32 depth = 1);

  s32 getX() const { return mX; }
  s32 getY() const { return mY; }
  s32 getZ() const { return mZ; }

  u32 getLevelDataSize(u32 level) const override;
  u32 getDataSize() const override;
  u32 getFaceDataSize() const override;
  u32 getPitch(u32 level) const override;
  u32 getPitch() const override;
  u32 getSlicePitch(u32 level) const override;
  u64 getSlicePitch() const override;
  // The parent's level, moved to the region.
  void* lock(u32 mode, u32 face = 0, u32 level = 0) override;
  void getScaleAndOffset(f32 scale[3], f32 offset[3]) const override;
  void* getClientData(u32 face, u32 level) const override;
  void* getClientData(u32 level) const override;
  void* getClientData() const override;

  // Bytes from the start of a parent level to the region's first texel.
  u64 getRegionOffset(u32 level) const;

 protected:
  // The region has no video copy of its own: the parent's is drawn.
  bool readBackImpl(u32, u32, u32, void*) override { return false; }
  bool bindImpl(u32, u32) override { return false; }
  bool releaseVideoImpl(u32, u32) override { return false; }
  void* lockImpl(u32, u32, u32) override { return nullptr; }
  void unlockImpl() override;
  void* getVideoLockData() const override { return nullptr; }
  bool generateMipmapsImpl() override { return false; }

 private:
  u8* moved(void* parentData, u32 level) const;

  s32 mX;
  s32 mY;
  s32 mZ;
};

}  // namespace orvane::video
