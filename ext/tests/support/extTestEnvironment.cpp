// Keeps the engine-wide services up for the whole run of the extension
// library's tests.
#include <gtest/gtest.h>

#include "orvane/engineStartCounting.h"

namespace {

class CEngineEnvironment : public testing::Environment {
 public:
  void SetUp() override { orvane::startEngine(); }
  void TearDown() override { orvane::stopEngine(); }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new CEngineEnvironment);

}  // namespace
