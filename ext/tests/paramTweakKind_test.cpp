// The tweak kinds parameter-set values are registered as.
#include <gtest/gtest.h>

#include "cpputils/ParamTypes.h"

namespace cpputils {
namespace {

TEST(ParamTweakKind, EachParameterTypeMapsToItsKindOrToNone) {
  // Kind 3 covers plain strings and the tagged types that are edited as text; kind 0 means the
  // type has none. The last two rows are not types at all: EPT_COUNT is the end of the ids and -1
  // is what getType gives for an absent key, and both must yield 0.
  const struct {
    s32 type;
    s32 kind;
  } cases[] = {
      {EPT_BOOL, 4},     {EPT_INT, 1},          {EPT_FLOAT, 2},    {EPT_VECTOR2D, 7},      {EPT_VECTOR3D, 8},
      {EPT_VECTOR4D, 9}, {EPT_COLOR, 5},        {EPT_STRING, 3},   {EPT_TEX, 3},           {EPT_RTA, 3},
      {EPT_RTO, 3},      {EPT_MTL_SETTER, 3},   {EPT_PRET, 3},     {EPT_PIXELS, 3},        {EPT_DAY_TIME, 3},
      {EPT_PASS, 0},     {EPT_STR_TOKENS, 0},   {EPT_MTL, 0},      {EPT_PARAM, 0},         {EPT_REGEX, 0},
      {EPT_VOID_TYPE_11, 0}, {EPT_VOID_TYPE_19, 0}, {EPT_COUNT, 0}, {-1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(getParamTweakKind(c.type), c.kind) << c.type;
}

}  // namespace
}  // namespace cpputils
