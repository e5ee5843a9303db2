#include "app/settings_loader.h"

#include <gtest/gtest.h>

TEST(SettingsLoader, FlatAndNestedKeysOverrideDefaults) {
  Settings s;
  std::string error;
  ASSERT_TRUE(LoadSettingsText(R"({"time": {"ntp_servers": ["127.0.0.1:1123", "localhost"]},
                                   "time.daytime_server": "127.0.0.1:1013",
                                   "cloud": {"base_url": "https://127.0.0.1:8443", "api_key": "k"},
                                   "ads.primary_rewarded": "id1", "remote_config": {"RewardMax": 7},
                                   "font_file": "/tmp/f.ttf"})",
                               "c.json", s, error))
      << error;
  EXPECT_EQ(s.ntpServers, (std::vector<std::string>{"127.0.0.1:1123", "localhost"}));
  EXPECT_EQ(s.daytimeServer, "127.0.0.1:1013");
  EXPECT_EQ(s.cloudBaseUrl, "https://127.0.0.1:8443");
  EXPECT_EQ(s.cloudApiKey, "k");
  EXPECT_EQ(s.ads.at("primary_rewarded"), "id1");
  EXPECT_EQ(s.remoteConfig.at("RewardMax"), "7");
  EXPECT_EQ(s.fontFile, "/tmp/f.ttf");
  EXPECT_EQ(s.supportMail, Settings{}.supportMail);  // untouched keys keep their defaults
}

TEST(SettingsLoader, BadFilesNameTheFileAndTheKey) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"{not json", "c.json: not valid JSON"},
      {"[1, 2]", "c.json: the settings must be one JSON object"},
      {R"({"time": {"ntp_servers": "pool.ntp.org"}})", "key \"time.ntp_servers\""},
      {R"({"time.ntp_servers": []})", "key \"time.ntp_servers\""},
      {R"({"time.daytime_server": "host:99999"})", "key \"time.daytime_server\""},
      {R"({"cloud": {"base_url": 5}})", "key \"cloud.base_url\" must be a string"},
      {R"({"ads": {"primary": true}})", "key \"ads.primary\" must be a string"},
  };
  for (auto& c : cases) {
    Settings s;
    std::string error;
    EXPECT_FALSE(LoadSettingsText(c.text, "c.json", s, error)) << c.text;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    EXPECT_NE(error.find("c.json"), std::string::npos) << error;
  }
}

TEST(SettingsLoader, HostAndPortSplit) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } cases[] = {
      {"ntp.nict.jp", true, "ntp.nict.jp", 123},
      {"127.0.0.1:1123", true, "127.0.0.1", 1123},
      {"[::1]:5", true, "::1", 5},
      {"::1", true, "::1", 123},
      {":5", false, "", 0},
      {"h:0", false, "", 0},
      {"h:12x", false, "", 0},
  };
  for (auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(SplitHostPort(c.text, 123, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}
