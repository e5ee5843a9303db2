/*
 * Checks the reachability answer in both directions: a forked child in an empty network namespace
 * must see no routed interface, and the host must see one if its routing table says so.
 */
#include "platform/net/network_reachability.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/device/device.h"

namespace {
bool HostHasRoute() {
  std::ifstream f("/proc/net/route");
  std::string header, line;
  std::getline(f, header);
  while (std::getline(f, line)) {
    // Each row starts with the interface name, so loopback rows are passed over.
    if (line.rfind("lo", 0) != 0) return true;
  }
  return false;
}
}  // namespace

TEST(NetworkReachability, AnEmptyNetworkNamespaceIsNotReachable) {
  // A child in a network namespace of its own has only a loopback interface.
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNET) != 0) _exit(2);
    // The child reports through its exit code, with 2 kept for a failed unshare.
    _exit(HasRoutedNetworkInterface() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot make a network namespace here (needs root)";
  EXPECT_EQ(WEXITSTATUS(status), 0);

  if (HostHasRoute()) {
    EXPECT_TRUE(HasRoutedNetworkInterface());
    EXPECT_EQ(Device::Get().internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  }
}
