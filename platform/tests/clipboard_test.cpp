// The clipboard: a process-local text without a provider, the provider's
// answers with one.
#include <gtest/gtest.h>

#include "platform/clipboard.h"

namespace {

class CRecordingProvider : public platform::clipboard::Provider {
 public:
  bool SetText(const std::string& text) override {
    Text = text;
    ++Sets;
    return true;
  }
  bool GetText(std::string& text) override {
    if (!Readable) return false;
    text = Text;
    return true;
  }
  std::string Text = "from the desktop";
  int Sets = 0;
  bool Readable = true;
};

TEST(Clipboard, WithoutAProviderTheTextStaysInTheProcess) {
  platform::clipboard::SetProvider(nullptr);
  ASSERT_TRUE(platform::clipboard::SetText("copied \xC3\xA9"));
  std::string text;
  ASSERT_TRUE(platform::clipboard::GetText(text));
  EXPECT_EQ(text, "copied \xC3\xA9");
}

TEST(Clipboard, AnInstalledProviderTakesAndGivesTheText) {
  CRecordingProvider provider;
  platform::clipboard::SetProvider(&provider);
  std::string text;
  ASSERT_TRUE(platform::clipboard::GetText(text));
  EXPECT_EQ(text, "from the desktop");
  EXPECT_TRUE(platform::clipboard::SetText("to the desktop"));
  EXPECT_EQ(provider.Text, "to the desktop");
  provider.Readable = false;
  text = "before";
  EXPECT_FALSE(platform::clipboard::GetText(text));
  EXPECT_EQ(text, "before");
  platform::clipboard::SetProvider(nullptr);
  EXPECT_EQ(platform::clipboard::GetProvider(), nullptr);
}

}  // namespace
