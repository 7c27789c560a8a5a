// Shared libraries loaded at run time: the file names tried for a Windows
// name, a real library found under the name a level gives, and failures.
#include "platform/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

namespace pm = platform::modules;
namespace sfs = std::filesystem;

namespace {

struct SNameCase {
  const char* name;
  const char* path;
  std::vector<std::string> files;
};

std::ostream& operator<<(std::ostream& out, const SNameCase& c) { return out << c.name; }

class ModuleNames : public testing::TestWithParam<SNameCase> {};

TEST_P(ModuleNames, WindowsNamesBecomeSharedObjectsBesideThem) {
  EXPECT_EQ(pm::CandidateFiles(GetParam().path), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleNames,
    testing::Values(SNameCase{"Dll", "/opt/plugins/x.dll", {"/opt/plugins/libx.so", "/opt/plugins/x.so"}},
                    SNameCase{"DleUpperCase", "plugins/Tool.DLE", {"plugins/libTool.so", "plugins/Tool.so"}},
                    SNameCase{"NoFolder", "x.dll", {"libx.so", "x.so"}},
                    SNameCase{"SharedObjectAsItIs", "/opt/plugins/liby.so", {"/opt/plugins/liby.so"}}),
    [](const testing::TestParamInfo<SNameCase>& info) { return std::string(info.param.name); });

// The C maths library, copied under the names a plug-in may have. Its file
// is found through the loaded library's own cos: in a program linked for a
// fixed address, &std::cos names the program's call stub, inside the
// program's file.
std::string MathLibrary() {
  void* maths = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (maths == nullptr) return {};
  void* cosine = dlsym(maths, "cos");
  dlclose(maths);
  Dl_info info{};
  if (cosine == nullptr || dladdr(cosine, &info) == 0) return {};
  return info.dli_fname != nullptr ? info.dli_fname : "";
}

TEST(Modules, PluginNamedAsADllLoadsFromEitherSharedObjectName) {
  const std::string math = MathLibrary();
  ASSERT_FALSE(math.empty());
  lanthorn::test::ScopedTempDir dir{"lanthorn-modules"};
  for (const char* file : {"libx.so", "x.so"}) {
    const sfs::path folder = dir.path() / file;
    sfs::create_directory(folder);
    sfs::copy_file(math, folder / file);
    std::string error;
    pm::ModuleHandle module = pm::LoadModule((folder / "x.dll").string(), &error);
    ASSERT_NE(module, nullptr) << file << ": " << error;
    auto* cosine = reinterpret_cast<double (*)(double)>(pm::FindSymbol(module, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(pm::FindSymbol(module, "no_such_symbol_here"), nullptr);
    pm::UnloadModule(module);
  }
}

TEST(Modules, MissingOrBrokenLibrariesAreNotLoaded) {
  lanthorn::test::ScopedTempDir dir{"lanthorn-modules"};
  std::string error;
  EXPECT_EQ(pm::LoadModule((dir.path() / "missing.dll").string(), &error), nullptr);
  EXPECT_FALSE(error.empty());
  lanthorn::test::WriteAll(dir.path() / "libbroken.so", "not a library");
  EXPECT_EQ(pm::LoadModule((dir.path() / "broken.dll").string(), &error), nullptr);
  EXPECT_EQ(pm::FindSymbol(nullptr, "cos"), nullptr);
  pm::UnloadModule(nullptr);
}

}  // namespace
