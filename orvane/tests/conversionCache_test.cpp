// The conversion cache: RFC 1321 digests, the folders read from
// "Registry.xml", entry names from the inputs' contents or times, and the
// copies between the local and the network cache.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/io/CConversionCache.h"
#include "orvane/io/MD5.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "testSupport.h"

namespace orvane::io {
namespace {

namespace fs = std::filesystem;
using lanthorn::test::ReadAll;
using lanthorn::test::ScopedEnv;
using lanthorn::test::WriteAll;
using orvane::test::LogCapture;

// Each text is hashed twice, once by the one-call `md5` and once through the `MD5` object in
// several updates, and both must give the listed digest.
TEST(MD5, GivesTheDigestsOfTheRfcTestSuite) {
  struct Case {
    std::string text, digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(md5(c.text), c.digest) << '"' << c.text << '"';
    // The same bytes in uneven pieces.
    MD5 pieces;
    // The step runs 1, 4, 13, 6, 2, 7, 5, 16, 15, 12 and cannot reach 0, so the loop ends. `at`
    // moves by the step just used before the step changes. For the 80-character text the pieces
    // start at 0, 1, 5, 18, 24, 26, 33, 38, 54 and 69. The one at 54 spans the 64-byte block
    // boundary of MD5, and `std::min` cuts the last from 12 bytes to 11.
    for (size_t at = 0, step = 1; at < c.text.size(); at += step, step = step * 3 % 17 + 1)
      pieces.update(c.text.data() + at, std::min(step, c.text.size() - at));
    pieces.finalize();
    EXPECT_EQ(pieces.hexdigest(), c.digest) << '"' << c.text << "\" in pieces";
  }
}

TEST(MD5, HasNoTextBeforeFinalizeAndIgnoresLaterUpdates) {
  MD5 digest;
  digest.update("abc", 3);
  EXPECT_EQ(digest.hexdigest(), "");
  digest.finalize();
  // Once finalized, the digest is frozen: neither this update nor the second finalize changes it,
  // so the streamed text is still the digest of "abc".
  digest.update("more", 4);
  digest.finalize();
  std::ostringstream text;
  text << digest;
  EXPECT_EQ(text.str(), "900150983cd24fb0d6963f7d28e17f72");
  // `init` drops the finished state, so the object has no text again until the next finalize.
  digest.init();
  EXPECT_EQ(digest.hexdigest(), "");
}

// A registry and engine configuration folder of the test's own (with blanks,
// quotes and a semicolon in its name: no shell may see it), "Registry.xml"
// in it, and the caches set up from it.
class ConversionCache : public testing::Test {
 protected:
  // The folder has to exist before `writeRegistry` puts a file in it. The members are already
  // built here, so the value is stored with XDG_CONFIG_HOME pointing into the temporary folder.
  ConversionCache() {
    fs::create_directories(mConfig);
    platform::registry::SetString("Software\\Hollenby\\Lanthorn", "OrvaneConfigPath", mConfig.string());
  }
  // The cache folders are process-wide state. Removing the file and reading the configuration
  // again keeps one test's caches from reaching the next. This body runs before the members are
  // destroyed, so the environment and the folder name are still those of the test.
  ~ConversionCache() override {
    fs::remove(mConfig / "Registry.xml");
    reinitializeConversionCaches();
  }

  // Replaces the whole file, so keys from an earlier call are gone. The caches take their folders
  // in the reinitialization, which must therefore follow the write. Anything that step depends on,
  // such as a ping program or a log recorder, has to be in place before this call.
  void writeRegistry(const std::string& keys) {
    WriteAll(mConfig / "Registry.xml", "<?xml version=\"1.0\"?>\n<registry>\n" + keys + "</registry>\n");
    reinitializeConversionCaches();
  }
  // The id and value go into the XML unescaped, so they must not contain `<` or `&`.
  static std::string key(const std::string& id, const std::string& value) {
    return "  <key id=\"" + id + "\"><string>" + value + "</string></key>\n";
  }
  std::string makeFile(const std::string& name, const std::string& bytes) {
    const fs::path path = mDir.path() / name;
    fs::create_directories(path.parent_path());
    WriteAll(path, bytes);
    return path.string();
  }

  // Declaration order matters: the two members below are initialized from this folder's path.
  lanthorn::test::ScopedTempDir mDir{"lanthorn-cache"};
  ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mDir.path().c_str()};
  const fs::path mConfig = mDir.path() / "con fig;'\"";
};

TEST_F(ConversionCache, LocalFolderIsTheTrimmedValueUnderTheConfigurationFolder) {
  writeRegistry(key("LocalCachePath", "  cache/tex \t"));
  EXPECT_EQ(getLocalCachePath(), (mConfig / "cache/tex").string());
  // Setting up the caches creates the folder, including the missing parent `cache`.
  EXPECT_TRUE(fs::is_directory(mConfig / "cache/tex"));
  EXPECT_TRUE(CConversionCache().isLocalCacheEnabled());
  EXPECT_FALSE(CConversionCache().isNetworkCacheEnabled());
}

// The first key with the id decides, even though a later one holds a usable string. "Other" comes
// after both and is still found, so the failure belongs to that id and not to the parsing of the
// document.
TEST_F(ConversionCache, AKeyWhoseFirstChildIsNotAStringEndsTheSearch) {
  writeRegistry("  <key id=\"LocalCachePath\"><number>1</number><string>a</string></key>\n" +
                key("LocalCachePath", "b") + key("Other", "c"));
  std::string value;
  EXPECT_FALSE(readRegistryValue("LocalCachePath", value));
  EXPECT_TRUE(readRegistryValue("Other", value));
  EXPECT_EQ(value, "c");
  EXPECT_FALSE(readRegistryValue("other", value)) << "ids compare exactly";
  EXPECT_FALSE(CConversionCache().isLocalCacheEnabled());
}

TEST_F(ConversionCache, AMissingOrCorruptRegistryDisablesBothCaches) {
  // The unclosed document already shows a complete id and the start of a value; "x" must still not
  // be taken as a folder.
  for (const char* content : {"", "<registry><key id=\"LocalCachePath\"><string>x", "not xml at all"}) {
    if (*content)
      WriteAll(mConfig / "Registry.xml", content);
    else
      fs::remove(mConfig / "Registry.xml");
    reinitializeConversionCaches();
    CConversionCache cache;
    EXPECT_FALSE(cache.isLocalCacheEnabled()) << content;
    EXPECT_FALSE(cache.isNetworkCacheEnabled()) << content;
    EXPECT_FALSE(cache.isCached()) << content;
    EXPECT_EQ(getLocalCachePath(), "") << content;
  }
}

TEST_F(ConversionCache, EntriesAreNamedAfterTheInputsFileNameInTheCacheFolder) {
  writeRegistry(key("LocalCachePath", "cache"));
  const std::string input = makeFile("assets/stone.png", "stone");
  std::string windowsForm = input;
  // With backslashes the path has no `/` left, so the entry name comes out right only if both
  // separators are recognized.
  std::replace(windowsForm.begin(), windowsForm.end(), '/', '\\');
  for (const std::string& path : {input, windowsForm}) {
    CConversionCache cache;
    cache.addOption("dds").addInputFile(path);
    const std::string entry = cache.getLocalEntryPath();
    const std::string folder = (mConfig / "cache").string() + "/stone.png_";
    // This must stop the test on a mismatch: with an entry shorter than the prefix, the `substr`
    // below would throw.
    ASSERT_EQ(entry.substr(0, folder.size()), folder) << path;
    const std::string digest = entry.substr(folder.size());
    EXPECT_EQ(digest.size(), 32u) << path;
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << path;
  }
  // Without the input's name the entry gets a fixed stem, and hashing by contents makes the
  // content digest its suffix.
  CConversionCache temporary;
  temporary.setNameFromInput(false).setHashByContents(true).addInputFile(input);
  EXPECT_EQ(temporary.getLocalEntryPath(),
            (mConfig / "cache").string() + "/TemporaryFileCached_" + temporary.getContentDigest());
}

TEST_F(ConversionCache, ChangingAnOptionChangesBothDigests) {
  const std::string input = makeFile("a.tga", "pixels");
  CConversionCache dxt1, dxt5;
  dxt1.addOption("dds").addOption("DXT1").addInputFile(input);
  dxt5.addOption("dds").addOption("DXT5").addInputFile(input);
  EXPECT_NE(dxt1.getContentDigest(), dxt5.getContentDigest());
  EXPECT_NE(dxt1.getTimeDigest(), dxt5.getTimeDigest());
  EXPECT_NE(dxt1.getContentDigest(), dxt1.getTimeDigest());
  // The content digest covers the options in the order added, joined without separators, and then
  // the file's bytes: "dds" + "DXT1" + "pixels".
  EXPECT_EQ(dxt1.getContentDigest(), md5("ddsDXT1pixels"));
}

TEST_F(ConversionCache, TheTimeDigestHashesTheWindowsFileTimeOfTheInput) {
  const std::string input = makeFile("timed.png", "x");
  fs::last_write_time(input, fs::file_time_type::clock::from_sys(
                                 std::chrono::sys_seconds(std::chrono::seconds(1700000000))));
  CConversionCache cache;
  cache.addOption("o").addInputFile(input);
  // 1700000000 s after 1970 is 133444736000000000 ticks of 100 ns after 1601.
  const unsigned long long ticks = 133444736000000000ull;
  std::string bytes = "o";
  // Appends the tick count as eight bytes, lowest first, after the option's text.
  for (int i = 0; i < 8; ++i) bytes += char(ticks >> (8 * i));
  EXPECT_EQ(cache.getTimeDigest(), md5(bytes));
  fs::last_write_time(input, fs::file_time_type::clock::from_sys(
                                 std::chrono::sys_seconds(std::chrono::seconds(1700000001))));
  EXPECT_EQ(cache.getTimeDigest(), md5(bytes)) << "kept until an input or option is added";
  // Adding an option discards the kept digest, so the next call reads the file time again and sees
  // the added second.
  cache.addOption("");
  EXPECT_NE(cache.getTimeDigest(), md5(bytes));
}

TEST_F(ConversionCache, StoredEntriesAreReadOnlyAndFetchedCopiesWritable) {
  writeRegistry(key("LocalCachePath", "cache"));
  const std::string input = makeFile("in.png", "source");
  const std::string output = makeFile("out.dds", "converted");
  CConversionCache cache;
  cache.addOption("dds").addInputFile(input);
  EXPECT_FALSE(cache.isCached());
  EXPECT_FALSE(cache.fetch(mDir.path() / "nothing.dds"));
  cache.store(output);
  EXPECT_TRUE(cache.isCached());
  EXPECT_FALSE(platform::files::IsWritable(cache.getLocalEntryPath()));

  // A second object with the same option and input finds the entry, so the hit rests on the stored
  // file and not on the state of the object that stored it.
  CConversionCache again;
  again.addOption("dds").addInputFile(input);
  EXPECT_TRUE(again.isCached());
  const std::string destination = (mDir.path() / "fetched.dds").string();
  ASSERT_TRUE(again.fetch(destination));
  EXPECT_EQ(ReadAll(destination), "converted");
  EXPECT_TRUE(platform::files::IsWritable(destination));
  ASSERT_TRUE(again.fetch(destination)) << "a fetched copy is overwritten";
}

// `isCached` reports on the local cache, so it stays false although the entry lies on the share.
// `fetch` copies straight from there, and the copy is writable although the entry is read-only.
TEST_F(ConversionCache, OnlyANetworkCacheIsNotCachedButCanBeFetched) {
  const fs::path share = mDir.path() / "share;cache";
  writeRegistry(key("NetworkCachePath", share.string()));
  EXPECT_EQ(getNetworkCachePath(), share.string());
  const std::string input = makeFile("in.png", "source");
  CConversionCache cache;
  cache.addOption("dds").addInputFile(input);
  EXPECT_TRUE(cache.isNetworkCacheEnabled());
  cache.store(makeFile("produced.dds", "from the network"));
  EXPECT_FALSE(platform::files::IsWritable(cache.getNetworkEntryPath()));
  EXPECT_FALSE(cache.isCached());
  const std::string destination = (mDir.path() / "fetched.dds").string();
  ASSERT_TRUE(cache.fetch(destination));
  EXPECT_EQ(ReadAll(destination), "from the network");
  EXPECT_TRUE(platform::files::IsWritable(destination));
}

TEST_F(ConversionCache, ANetworkEntryFillsTheLocalCache) {
  const fs::path share = mDir.path() / "share";
  writeRegistry(key("LocalCachePath", "local") + key("NetworkCachePath", share.string()));
  const std::string input = makeFile("in.png", "source");
  CConversionCache producer;
  producer.addOption("dds").addInputFile(input).setHashByContents(true);
  producer.store(makeFile("produced.dds", "bytes"));
  // `store` filled both caches. The local entry is read-only, so it is made writable and deleted,
  // which leaves the network copy as the one source for the consumer.
  fs::permissions(producer.getLocalEntryPath(), fs::perms::owner_write, fs::perm_options::add);
  fs::remove(producer.getLocalEntryPath());

  CConversionCache consumer;
  consumer.addOption("dds").addInputFile(input).setHashByContents(true);
  // With a local cache enabled, this query has a side effect: it copies the network entry into the
  // local folder, read-only like a stored one.
  EXPECT_TRUE(consumer.isCached());
  EXPECT_EQ(ReadAll(consumer.getLocalEntryPath()), "bytes");
  EXPECT_FALSE(platform::files::IsWritable(consumer.getLocalEntryPath()));
}

// Without a digest the entry path ends right after the underscore. Every state of the input would
// share that name, so `store` must write nothing there, and both lookups must miss.
TEST_F(ConversionCache, AnUnreadableInputNeverHitsNorStores) {
  writeRegistry(key("LocalCachePath", "cache"));
  CConversionCache cache;
  cache.addOption("dds").addInputFile((mDir.path() / "missing.png").string());
  EXPECT_EQ(cache.getContentDigest(), "");
  EXPECT_EQ(cache.getTimeDigest(), "");
  EXPECT_EQ(cache.getLocalEntryPath(), (mConfig / "cache").string() + "/missing.png_");
  cache.store(makeFile("out.dds", "x"));
  EXPECT_FALSE(fs::exists(cache.getLocalEntryPath()));
  EXPECT_FALSE(cache.isCached());
  EXPECT_FALSE(cache.fetch((mDir.path() / "dest").string()));
}

// A ping of the test's own, first in PATH, that records its arguments.
class NetworkHost : public ConversionCache {
 protected:
  // The exit code stands for the host's answer: 0 for a reply, anything else for none. The script
  // needs no other program from PATH, since it names its shell by full path and `echo` is built
  // in.
  void installPing(int exitCode) {
    const fs::path bin = mDir.path() / "bin";
    fs::create_directories(bin);
    WriteAll(bin / "ping", "#!/bin/sh\necho \"$@\" >> \"" + (mDir.path() / "pings").string() + "\"\nexit " +
                               std::to_string(exitCode) + "\n");
    fs::permissions(bin / "ping", fs::perms::owner_all);
  }
  std::string pings() const { return fs::exists(mDir.path() / "pings") ? ReadAll(mDir.path() / "pings") : ""; }

  // PATH holds just this folder, which does not exist until `installPing` creates it; until then
  // no ping can be found.
  ScopedEnv mPath{"PATH", (mDir.path() / "bin").c_str()};
};

TEST_F(NetworkHost, AHostThatAnswersKeepsTheNetworkCache) {
  installPing(0);
  writeRegistry(key("NetworkCachePath", "\\\\buildhost\\cache\\textures"));
  EXPECT_TRUE(CConversionCache().isNetworkCacheEnabled());
  // One line means one ping, sent while the caches were set up; constructing a `CConversionCache`
  // sends no other.
  EXPECT_EQ(pings(), "-c 1 -W 1 buildhost\n");
  // Backslashes become slashes, and the leading pair shrinks to one.
  EXPECT_EQ(getNetworkCachePath(), "/buildhost/cache/textures");
}

TEST_F(NetworkHost, AHostThatDoesNotAnswerDisablesTheNetworkCacheWithALogLine) {
  installPing(1);
  // The warning is written during `writeRegistry`, so the recorder must exist before it.
  LogCapture log;
  writeRegistry(key("NetworkCachePath", "//quiet;host/cache"));
  EXPECT_FALSE(CConversionCache().isNetworkCacheEnabled());
  EXPECT_EQ(getNetworkCachePath(), "");
  // A shell would have ended the command at the semicolon and logged just "quiet"; the full name
  // shows that the host arrives as a plain argument.
  EXPECT_EQ(pings(), "-c 1 -W 1 quiet;host\n");
  EXPECT_EQ(log.count("The network cache \"//quiet;host/cache\" is disabled: its host does not answer.", ELL_WARNING),
            1);
}

// The installed ping would answer, so the cache is off because the name "-f" is refused
// beforehand, as the empty record confirms.
TEST_F(NetworkHost, AHostNamedLikeAnOptionIsNeverPinged) {
  installPing(0);
  writeRegistry(key("NetworkCachePath", "//-f/cache"));
  EXPECT_FALSE(CConversionCache().isNetworkCacheEnabled());
  EXPECT_EQ(pings(), "");
}

// `installPing` is not called, and a ping that cannot be started counts as a host that does not
// answer.
TEST_F(NetworkHost, WithoutPingTheNetworkCacheIsDisabled) {
  writeRegistry(key("NetworkCachePath", "//buildhost/cache"));
  EXPECT_FALSE(CConversionCache().isNetworkCacheEnabled());
}

}  // namespace
}  // namespace orvane::io
