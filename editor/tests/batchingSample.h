// A copy of the harbour sample whose components library batches the crate
// and the barrel, for the tests of the level's batches and of the
// batch-streaming export.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "buildPaths.h"
#include "testSupport.h"

namespace lanthorn::test::batching_sample {

namespace fs = std::filesystem;

inline const fs::path kBatchSamples =
    fs::path(LANTHORN_TEST_DATA_DIR).parent_path().parent_path() / "samples";

inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A copy of the sample whose library batches the crate and the barrel into
// the batch of the cargo stack, a top-level group that holds them. With
// streamed, both also set a cargo property that syncs the batch flag, which
// marks them for batch streaming.
inline fs::path StageBatchingSampleIn(const fs::path& folder, bool streamed = false) {
  const fs::path copy = folder / "harbour";
  fs::copy(kBatchSamples, copy, fs::copy_options::recursive);
  const fs::path components = copy / "libraries" / "harbour_components.xml";
  std::string library = lanthorn::test::ReadAll(components);
  ReplaceOnce(library,
              "<batchconfig enabled=\"false\" batchFolder=\"\" vrelBatchFileProp=\"\" meshComp=\"\" "
              "meshCanBatchProp=\"\" meshRmOnLowDeviceProp=\"\" objCompExclude=\"\" />",
              "<batchconfig enabled=\"true\" batchFolder=\"batches\" vrelBatchFileProp=\"BatchFile\" "
              "meshComp=\"Mesh\" meshCanBatchProp=\"CanBatch\" meshRmOnLowDeviceProp=\"LowRemove\" "
              "objCompExclude=\"Light\" />");
  ReplaceOnce(library, "<property type=\"bool\" name=\"CastShadows\" value=\"true\" />",
              "<property type=\"bool\" name=\"CastShadows\" value=\"true\" />\n"
              "\t\t<property type=\"bool\" name=\"CanBatch\" value=\"false\" />\n"
              "\t\t<property type=\"bool\" name=\"LowRemove\" value=\"false\" />");
  if (streamed)
    ReplaceOnce(library, "\t\t<property type=\"int\" name=\"Count\" value=\"1\" />\n",
                "\t\t<property type=\"int\" name=\"Count\" value=\"1\" />\n"
                "\t\t<property type=\"bool\" name=\"Streamed\" value=\"false\" flags=\"SYNC_BATCH\" />\n");
  lanthorn::test::WriteAll(components, library);

  const fs::path objects = copy / "libraries" / "harbour_objects.xml";
  std::string templates = lanthorn::test::ReadAll(objects);
  ReplaceOnce(templates, "<p name=\"MeshFile\" value=\"meshes\\crate.bdae\" />",
              "<p name=\"MeshFile\" value=\"meshes\\crate.bdae\" />\n\t\t\t\t\t<p name=\"CanBatch\" "
              "value=\"true\" />");
  ReplaceOnce(templates, "<p name=\"MeshFile\" value=\"meshes\\barrel.bdae\" />",
              "<p name=\"MeshFile\" value=\"meshes\\barrel.bdae\" />\n\t\t\t\t\t<p name=\"CanBatch\" "
              "value=\"true\" />");
  ReplaceOnce(templates, "<component name=\"BuiltinGroup\" />",
              "<component name=\"BuiltinGroup\" />\n\t\t\t\t<property type=\"string\" name=\"BatchFile\" "
              "value=\"\" />");
  lanthorn::test::WriteAll(objects, templates);

  // The sample keeps the cargo stack in the folder "Docks", which has no
  // template: the stack moves to the top of the level.
  const fs::path level = copy / "levels" / "harbour_day.lv";
  std::string text = lanthorn::test::ReadAll(level);
  const size_t begin = text.find("\t\t\t<object name=\"CargoStack\"");
  const std::string close = "\t\t\t\t</children>\n\t\t\t</object>\n";
  const size_t end = text.find(close, begin);
  EXPECT_NE(begin, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  if (begin == std::string::npos || end == std::string::npos) return level;
  const std::string stack = text.substr(begin, end + close.size() - begin);
  text.erase(begin, stack.size());
  ReplaceOnce(text, "\t\t<group name=\"People\"", stack + "\t\t<group name=\"People\"");
  if (streamed) {
    // The level's values are what sync the flag when it loads.
    for (const char* count : {"<p name=\"Count\" value=\"12\" />\n", "<p name=\"Count\" value=\"1\" />\n"})
      ReplaceOnce(text, count, std::string(count) + "\t\t\t\t\t\t\t<p name=\"Streamed\" value=\"true\" />\n");
  }
  lanthorn::test::WriteAll(level, text);
  return level;
}

}  // namespace lanthorn::test::batching_sample
