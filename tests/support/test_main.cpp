// Main of every test executable: GoogleTest, with message boxes and assertion
// prompts answered by their defaults so nothing can wait for a person.
#include <gtest/gtest.h>

#include "platform/dialogs.h"

int main(int argc, char** argv) {
  platform::dialogs::SetInteractive(false);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
