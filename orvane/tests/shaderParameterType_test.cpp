// What a uniform's name says about a shader parameter: its type through the
// whole-name and suffix tables, the guess for other names, the light it
// belongs to and its sub id; and the parameter description record.
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/io/CAttributes.h"
#include "orvane/video/SShaderParameterDef.h"
#include "orvane/video/shaderParameterNames.h"
#include "buildPaths.h"

namespace orvane::video {
namespace {

struct SNamedType {
  std::string Name;
  int Type;
};

struct SNameTables {
  std::vector<SNamedType> WholeNames;
  std::vector<SNamedType> Suffixes;
};

// The fixture lists every whole name after the type it gives, and the
// suffixes one a line.
SNameTables readNameTables() {
  SNameTables tables;
  std::ifstream file(std::string(LANTHORN_TEST_DATA_DIR) + "/shader/parameter_type_names.txt");
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "suffix") {
      SNamedType suffix;
      fields >> suffix.Type >> suffix.Name;
      tables.Suffixes.push_back(suffix);
    } else {
      const int type = std::stoi(first);
      std::string name;
      while (fields >> name) tables.WholeNames.push_back({name, type});
    }
  }
  return tables;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(ShaderParameterType, EveryWholeNameGivesItsType) {
  const SNameTables tables = readNameTables();
  ASSERT_EQ(433u, tables.WholeNames.size());
  for (const SNamedType& entry : tables.WholeNames) {
    // Case, the engine prefix, digits and what stands in brackets do not count.
    for (const std::string& form : {entry.Name, upper(entry.Name), "orvane_" + entry.Name, entry.Name + "[3]",
                                    entry.Name + "2"})
      EXPECT_EQ(entry.Type, getShaderParameterTypeFromName(form.c_str(), true)) << form;
  }
}

TEST(ShaderParameterType, EverySuffixGivesItsTypeUnlessWholeNamesOnly) {
  const SNameTables tables = readNameTables();
  ASSERT_EQ(21u, tables.Suffixes.size());
  for (const SNamedType& suffix : tables.Suffixes) {
    const std::string name = "myTexture_" + suffix.Name;
    EXPECT_EQ(suffix.Type, getShaderParameterTypeFromName(name.c_str())) << name;
    EXPECT_EQ(255, getShaderParameterTypeFromName(name.c_str(), true)) << name;
  }
}

TEST(ShaderParameterType, NamesFromTheEdgeCases) {
  struct SCase {
    const char* name;
    bool wholeNameOnly;
    int type;
  };
  const SCase cases[] = {
      {"worldViewProjection", false, 72},
      {"orvane_WorldViewProjection", false, 72},
      {"diffuseTexture_size", false, 49},
      {"diffuseTexture_size", true, 255},
      {"LightPosition[1]", false, 17},
      {"lightposition2", false, 17},
      {"_scale", false, 255},
      {"light[a[b]c]Position", false, 17},
      {"Orvane_worldViewProjection", false, 255},
      // A closing bracket no opening one precedes makes the name unknown.
      {"light]Position", false, 255},
      {"", false, 255},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(c.type, getShaderParameterTypeFromName(c.name, c.wholeNameOnly)) << c.name << " " << c.wholeNameOnly;
  EXPECT_EQ(255, getShaderParameterTypeFromName(static_cast<const char*>(nullptr)));
  EXPECT_EQ(255, getShaderParameterTypeFromName(std::string(10000, 'x').c_str()));
  EXPECT_EQ(2, getShaderParameterTypeFromName((std::string(10000, '9') + "texture").c_str()));
}

TEST(ShaderParameterType, GuessFallsBackOnTheValueType) {
  SShaderParameterDef scalar("brightness", ESPT_UNKNOWN, ESPVT_FLOAT, 1, 0);
  EXPECT_EQ(ESPT_CONSTANT, guessShaderParameterType(scalar));
  EXPECT_EQ(ESPT_CONSTANT, scalar.Type);

  SShaderParameterDef sampler("albedo", ESPT_UNKNOWN, ESPVT_SAMPLER_2D, 1, 0);
  EXPECT_EQ(ESPT_TEXTURE, guessShaderParameterType(sampler));

  SShaderParameterDef hinted("u0", ESPT_UNKNOWN, ESPVT_FLOAT_MATRIX_4, 1, 0);
  EXPECT_EQ(ESPT_MODEL_VIEW_PROJECTION_MATRIX, guessShaderParameterType(hinted, "matWVP"));

  SShaderParameterDef byName("u_fogColor", ESPT_UNKNOWN, ESPVT_FLOAT_VECTOR_4, 1, 0);
  EXPECT_EQ(ESPT_CONSTANT, guessShaderParameterType(byName, "unknownHint"));
  SShaderParameterDef own("fogColor", ESPT_UNKNOWN, ESPVT_FLOAT_VECTOR_4, 1, 0);
  EXPECT_EQ(ESPT_FOG_COLOR, guessShaderParameterType(own, "unknownHint"));

  SShaderParameterDef decided("fogColor", ESPT_COLOR, ESPVT_FLOAT_VECTOR_4, 1, 0);
  EXPECT_EQ(ESPT_COLOR, guessShaderParameterType(decided));
}

TEST(ShaderParameterType, LightNames) {
  EXPECT_STREQ("light1", getParameterLightName("u_LightDir_1").c_str());
  EXPECT_STREQ("light", getParameterLightName("LightColor").c_str());
  EXPECT_STREQ("light12", getParameterLightName("LIGHT_pos12x3").c_str());
  EXPECT_TRUE(getParameterLightName("diffuse").isNull());
  EXPECT_TRUE(getParameterLightName("2light").c_str() == std::string("light"));
}

TEST(ShaderParameterType, SubIdsFromNames) {
  struct SCase {
    const char* name;
    u8 type;
    int subId;
  };
  const SCase cases[] = {
      {"LightPosition[1]", ESPT_LIGHT_POSITION, 1},
      {"u_light3Color", ESPT_LIGHT_DIFFUSE_COLOR, 3},
      {"lightType", ESPT_LIGHT_TYPE, 0},
      {"light257", ESPT_LIGHT_TYPE, 1},
      {"light255", ESPT_LIGHT_TYPE, 0},
      {"ClipPlane3", ESPT_CLIP_PLANE, 3},
      {"clip_plane2", ESPT_CLIP_PLANE, 2},
      {"plane", ESPT_CLIP_PLANE, 0},
      {"fog1Color", ESPT_FOG_COLOR, 1},
      {"Framebuffer", ESPT_FRAMEBUFFER_DEPTH, 0},
      {"framebuffer_color1", ESPT_FRAMEBUFFER_COLOR, 1},
      {"diffuse2", ESPT_TEXTURE, 255},
      {"light2", ESPT_CONSTANT, 255},
  };
  for (const SCase& c : cases) EXPECT_EQ(c.subId, getParameterSubID(c.name, c.type)) << c.name;
}

TEST(ShaderParameterDef, DefaultAndInitialisedDescriptions) {
  const SShaderParameterDef empty;
  EXPECT_TRUE(empty.Name.isNull());
  EXPECT_EQ(-1, empty.Index);
  EXPECT_EQ(255, empty.Type);
  EXPECT_EQ(255, empty.ValueType);
  EXPECT_EQ(255, empty.SubID);
  EXPECT_EQ(0, empty.Flags);
  EXPECT_EQ(0xFFFF, empty.ArraySize);
  EXPECT_EQ(0xFFFF, empty.Extra);

  const SShaderParameterDef full("uLights", ESPT_LIGHT_POSITION, ESPVT_FLOAT_VECTOR_3, 4, 7, 2, 9,
                                 ESPF_INSTANCIABLE);
  EXPECT_STREQ("uLights", full.Name.c_str());
  EXPECT_EQ(7, full.Index);
  EXPECT_EQ(ESPT_LIGHT_POSITION, full.Type);
  EXPECT_EQ(ESPVT_FLOAT_VECTOR_3, full.ValueType);
  EXPECT_EQ(4, full.ArraySize);
  EXPECT_EQ(2, full.SubID);
  EXPECT_EQ(9, full.Extra);
  EXPECT_TRUE(full.isInstanciable());

  const SShaderParameterDef renamed(full, ESPT_CONSTANT, ESPVT_FLOAT, 1, 0);
  EXPECT_EQ(full.Name, renamed.Name);
}

TEST(ShaderParameterDef, WritesItsGroupAndReadsItBack) {
  io::CAttributes attributes;
  const SShaderParameterDef def("diffuseMap", ESPT_TEXTURE, ESPVT_SAMPLER_2D, 1, 5, 3, 1,
                                ESPF_INSTANCIABLE | ESPF_INACTIVE);
  def.serializeAttributes(&attributes);
  SShaderParameterDef().serializeAttributes(&attributes);  // no name: writes nothing
  ASSERT_EQ(1u, attributes.getGroupCount());
  attributes.enterGroup(0);
  EXPECT_STREQ("diffuseMap", attributes.getGroupName());
  struct SKey {
    const char* name;
    io::E_ATTRIBUTE_TYPE kind;
    bool flag;
  };
  const SKey keys[] = {{"Type", io::EAT_ENUM, false},   {"ValueType", io::EAT_ENUM, true},
                       {"Flags", io::EAT_INT, true},    {"SubID", io::EAT_INT, false},
                       {"Extra", io::EAT_INT, false},   {"ArraySize", io::EAT_INT, true},
                       {"Index", io::EAT_INT, true},    {"Instanciable", io::EAT_BOOL, true},
                       {"Inactive", io::EAT_BOOL, true}};
  ASSERT_EQ(std::size(keys), attributes.getAttributeCount());
  for (s32 i = 0; i < s32(std::size(keys)); ++i) {
    EXPECT_STREQ(keys[i].name, attributes.getAttributeName(i));
    EXPECT_EQ(keys[i].kind, attributes.getAttributeType(i)) << keys[i].name;
    EXPECT_EQ(keys[i].flag, attributes.getAttributeCreationFlag(i)) << keys[i].name;
  }
  EXPECT_STREQ("texture", attributes.getAttributeAsEnumeration("Type"));
  EXPECT_STREQ("sampler2D", attributes.getAttributeAsEnumeration("ValueType"));
  attributes.endGroup();

  SShaderParameterDef read("diffuseMap", ESPT_CONSTANT, ESPVT_FLOAT, 2, 0);
  read.deserializeAttributes(&attributes);
  EXPECT_EQ(def.Type, read.Type);
  EXPECT_EQ(def.ValueType, read.ValueType);
  EXPECT_EQ(def.Flags, read.Flags);
  EXPECT_EQ(def.SubID, read.SubID);
  EXPECT_EQ(def.Extra, read.Extra);
  EXPECT_EQ(def.ArraySize, read.ArraySize);
  EXPECT_EQ(def.Index, read.Index);
}

}  // namespace
}  // namespace orvane::video
