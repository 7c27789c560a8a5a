// Bullet's reader of ".bullet" files for the tests that read exported files
// back.
#pragma once

#include <BulletWorldImporter/btBulletWorldImporter.h>

namespace lanthorn::test {

// What Bullet's importer makes while it loads (shapes, their meshes, names)
// stays until it is asked to delete it; its destructor leaves it. This one
// deletes it when it goes.
class CBulletReader : public btBulletWorldImporter {
 public:
  CBulletReader() : btBulletWorldImporter(nullptr) {}
  ~CBulletReader() override { deleteAllData(); }
  CBulletReader(const CBulletReader&) = delete;
  CBulletReader& operator=(const CBulletReader&) = delete;
};

}  // namespace lanthorn::test
