// The README's "Running the backup server" section followed as it stands: its shell blocks run in order in a
// fresh folder (with `build/` standing for the build tree and a free port for 8443).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {
// Port 0 asks the kernel for a free port, getsockname tells which one it gave, and closing the
// socket releases it for the server.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // Moves past the inserted text, so a replacement that contains the search text, such as 18443
  // for 8443, is not replaced again without end.
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// The fenced blocks of `language` in the README section that starts with `heading`.
std::vector<std::string> Blocks(const std::string& readme, const std::string& heading, const std::string& language) {
  const size_t start = readme.find("\n" + heading + "\n");
  // Starts one past the section's own heading, which would match as well. For the last section
  // nothing is found, and substr then runs to the end of the text.
  const size_t end = readme.find("\n## ", start + 1);
  const std::string section = readme.substr(start, end - start);
  std::vector<std::string> blocks;
  const std::string open = "```" + language + "\n";
  for (size_t at = 0; (at = section.find(open, at)) != std::string::npos;) {
    const size_t close = section.find("\n```", at);
    // The + 1 keeps the block's last newline. For an sh block holding just "ls", the opening fence
    // takes 6 characters and the closing one is found at 8, so 8 - 0 - 6 + 1 = 3 characters are
    // taken: "ls" and its newline.
    blocks.push_back(section.substr(at + open.size(), close - at - open.size() + 1));
    at = close + 4;
  }
  return blocks;
}

TEST(Readme, TheBackupServerSectionWorksAsWritten) {
  const std::string readme = ReadFile(std::string(PONDREL_SOURCE_DIR) + "/README.md");
  const auto shell = Blocks(readme, "## Running the backup server", "sh");
  ASSERT_EQ(shell.size(), 2u) << "the set-up and the curl session";
  const auto json = Blocks(readme, "## Running the backup server", "json");
  ASSERT_EQ(json.size(), 1u);
  // The client settings shown must match the shell session: the same port and the certificate file
  // it uses.
  EXPECT_NE(json[0].find("\"base_url\": \"https://127.0.0.1:8443\""), std::string::npos);
  EXPECT_NE(json[0].find("\"ca_file\": \"backup-server/cert.pem\""), std::string::npos);

  TempDir dir;
  // Lets commands that start with build/ run unchanged from the temporary folder.
  std::filesystem::create_directory_symlink(PONDREL_BINARY_DIR, dir.File("build"));
  const std::string port = std::to_string(FreePort());
  // With set -e the script ends at the first failing command, so its exit code covers all the
  // steps.
  std::string script = "set -e\n" + Replace(shell[0], "8443", port);
  // The reader waits for "listening on"; the script waits for the health check.
  script += "for i in $(seq 100); do curl -sf --cacert backup-server/cert.pem https://127.0.0.1:" + port +
            "/healthz >/dev/null && break; sleep 0.1; done\n";
  // The final wait keeps bash alive until its background jobs have ended, so the output is
  // complete when it is read.
  script += Replace(shell[1], "8443", port) + "wait\n";
  WriteFile(dir.File("readme.sh"), script);
  std::string log;
  EXPECT_EQ(RunCommand("(cd '" + dir.path() + "' && bash readme.sh > out.txt 2> log.txt)", log), 0)
      << ReadFile(dir.File("log.txt"));
  const std::string out = ReadFile(dir.File("out.txt"));
  std::istringstream lines(out);
  std::vector<std::string> printed;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("listening on ", 0) != 0) printed.push_back(line);  // the server's own first line
  // Guarantees four entries before references are taken. If the script printed fewer lines, the
  // missing ones compare as empty strings and the checks fail normally.
  printed.resize(4);
  const std::string &health = printed[0], &code = printed[1], &status = printed[2], &saved = printed[3];
  EXPECT_EQ(health, R"({"status":"ok"})") << out;
  EXPECT_EQ(code.size(), 13u) << out;
  EXPECT_EQ(status, "200") << out;
  EXPECT_EQ(saved, R"({"UserGold":{"__type":"int","value":100}})") << out;
  EXPECT_TRUE(std::filesystem::exists(dir.File("backup-server/state/backups.db")));
}
}  // namespace
