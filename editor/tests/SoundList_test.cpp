// The sound browser's list at exit: nothing in the editor makes it, so its
// deletion finds nothing and leaves nothing behind, however often it runs.
#include "SoundManager/SoundList.h"

#include <gtest/gtest.h>

TEST(SoundList, DeleteInstanceWithoutAListDoesNothing) {
  EXPECT_EQ(CSoundList::GetInstance(), nullptr);
  CSoundList::DeleteInstance();
  EXPECT_EQ(CSoundList::GetInstance(), nullptr);
  CSoundList::DeleteInstance();
  EXPECT_EQ(CSoundList::GetInstance(), nullptr);
}
