#pragma once
// A test certificate authority and a server certificate for 127.0.0.1 and localhost, made with the openssl
// command line in a folder of the test's own. The client trusts the CA through its CA file setting.
#include <string>

struct TestTls {
  std::string caFile, certFile, keyFile;
  // Makes them in `dir`; false (with the command's output in `error`) when openssl fails. `names` is the
  // certificate's subjectAltName.
  static bool Make(const std::string& dir, TestTls& out, std::string& error,
                   const std::string& names = "IP:127.0.0.1,DNS:localhost");
};
