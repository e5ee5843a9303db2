/*
 * Checks how settings given as JSON text or as a file are turned into a Settings, and how a server
 * string is split into host and port. The loaders return false with an error that names the file,
 * and the key where one is at fault. Fields the input does not mention keep the defaults of a
 * fresh Settings, which is why the tests compare with Settings{} and not with fixed values.
 */
#include "app/settings_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

TEST(SettingsLoader, FlatAndNestedKeysOverrideDefaults) {
  Settings s;
  std::string error;
  // A key may be nested or written flat with dots, and both forms may be mixed for one section:
  // here "time" is an object while "time.daytime_server" stands beside it.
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
  // Remote config values are held as text, so the JSON number 7 is read back as "7".
  EXPECT_EQ(s.remoteConfig.at("RewardMax"), "7");
  EXPECT_EQ(s.fontFile, "/tmp/f.ttf");
  EXPECT_EQ(s.supportMail, Settings{}.supportMail);  // untouched keys keep their defaults
}

TEST(SettingsLoader, BadFilesNameTheFileAndTheKey) {
  // expect is only a part of the message, so the wording around it may change without breaking a
  // case.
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
      // What a hostile tester tried: numbers beyond a double, objects and sections of the wrong type, text
      // after a NUL byte, hosts that are not names.
      {R"({"x": 1e400})", "c.json: not valid JSON"},
      {R"({"remote_config": {"a": -1e400}})", "c.json: not valid JSON"},
      {R"({"time": {"ntp_servers": {}}})", "key \"time.ntp_servers\""},
      {R"({"support_mail": {}})", "key \"support_mail\" must be a string"},
      {R"({"cloud": {"base_url": {"x": "y"}}})", "key \"cloud.base_url\" must be a string"},
      {R"({"time": 5})", "key \"time\" must be an object"},
      {R"({"cloud": "x"})", "key \"cloud\" must be an object"},
      {R"({"remote_config": [1]})", "key \"remote_config\" must be an object"},
      {R"({"remote_config": {"a": {"b": 1}}})", "key \"remote_config.a\" must be a string, number or boolean"},
      {R"({"time.ntp_servers": ["127.0.0.1\u0000.evil.example:11123"]})", "key \"time.ntp_servers\""},
      {R"({"time.ntp_servers": ["ntp.example\nHost: x"]})", "key \"time.ntp_servers\""},
      {R"({"time.daytime_server": "time nist gov"})", "key \"time.daytime_server\""},
  };
  for (auto& c : cases) {
    // Fresh for each case, so nothing set by an earlier text can carry over.
    Settings s;
    std::string error;
    EXPECT_FALSE(LoadSettingsText(c.text, "c.json", s, error)) << c.text;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    // Checked apart from c.expect because many cases expect only the key, yet the user must still
    // learn which file holds it.
    EXPECT_NE(error.find("c.json"), std::string::npos) << error;
  }
}

TEST(SettingsLoader, HostileTextIsRefusedWholeAndChangesNothing) {
  // 50000 levels are enough to exhaust the stack of a reader that recurses without a limit, so the
  // refusal has to come from counting the depth.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  const std::string deepObject = [] {
    std::string t;
    for (int i = 0; i < 50000; ++i) t += "{\"a\":";
    return t + "1" + std::string(50000, '}');
  }();
  // The text with a NUL is built with an explicit length, since a plain C string would end at
  // offset 2 and pass as "{}". The length 15 covers the 14 bytes written and the literal's own
  // closing NUL. The last case puts a valid support_mail before the bad "time", to catch a loader
  // that stores values before it has checked them all.
  struct Case {
    std::string text;
    const char* expect;
  } cases[] = {
      {"{\"x\": " + deep + "}", "nested deeper than"},
      {deepObject, "nested deeper than"},
      {std::string("{}\0{\"time\": 5}", 15), "a NUL byte at offset 2"},
      {R"({"support_mail": "a@b.example", "time": 5})", "key \"time\""},
  };
  for (auto& c : cases) {
    Settings s;
    std::string error;
    EXPECT_FALSE(LoadSettingsText(c.text, "c.json", s, error)) << c.expect;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error.substr(0, 200);
    EXPECT_EQ(s.supportMail, Settings{}.supportMail);  // a file that fails half-way changes nothing
  }
}

// A FIFO would hang the read and /dev/zero would never end: only regular files of a bounded size are read.
TEST(SettingsLoader, OnlyBoundedRegularFilesAreRead) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("fifo.json").c_str(), 0600), 0);
  // The filler alone has SETTINGS_MAX_BYTES bytes, so the JSON around it pushes the file just over
  // the limit.
  WriteFile(dir.File("huge.json"), "{\"x\": \"" + std::string(SETTINGS_MAX_BYTES, 'a') + "\"}");
  WriteFile(dir.File("ok.json"), R"({"support_mail": "a@b.example"})");
  // One path for each way to fail: a FIFO, an endless device, a folder, a file over the limit and
  // a file that does not exist.
  for (const std::string& path :
       {dir.File("fifo.json"), std::string("/dev/zero"), dir.path(), dir.File("huge.json"), dir.File("missing.json")}) {
    Settings s;
    std::string error;
    EXPECT_FALSE(LoadSettingsFile(path, s, error)) << path;
    // rfind with start 0 matches only at the beginning, so the message must open with the path.
    EXPECT_EQ(error.rfind(path + ": cannot be read (", 0), 0u) << error;
  }
  Settings s;
  std::string error;
  EXPECT_TRUE(LoadSettingsFile(dir.File("ok.json"), s, error)) << error;
  EXPECT_EQ(s.supportMail, "a@b.example");
}

TEST(SettingsLoader, HostAndPortSplit) {
  // host and port are meaningful only where ok is true; refused texts carry placeholders.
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
      {"[fe80::1%eth0]:123", true, "fe80::1%eth0", 123},
      {"ntp_1.example-host.org", true, "ntp_1.example-host.org", 123},
      {"a b", false, "", 0},
      {"a\nb:5", false, "", 0},
      {"[::1 ]:5", false, "", 0},
      {"[::g]", false, "", 0},
      {"host/x", false, "", 0},
  };
  for (auto& c : cases) {
    std::string host;
    int port = 0;
    // 123 is the port used when the text has none. A bare "::1" is taken whole as a host, so an
    // IPv6 address needs brackets before a port can follow: "[::1]:5" gives "::1" and 5.
    EXPECT_EQ(SplitHostPort(c.text, 123, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}
