/*
 * Issues certificates with three openssl commands: a self-signed CA, a server key with its signing
 * request, and the server certificate signed by that CA. Each needs files from the one before, so
 * the chain stops at the first failure, and Run then leaves the command and its output in the
 * error.
 */
#include "server/peers/test_tls.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {
bool Run(const std::string& command, std::string& error) {
  const std::string full = command + " 2>&1";
  FILE* p = popen(full.c_str(), "r");
  if (!p) return false;
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  if (pclose(p) != 0) {
    error = command + ": " + out;
    return false;
  }
  return true;
}
}  // namespace

bool TestTls::Make(const std::string& dir, TestTls& out, std::string& error, const std::string& names) {
  out.caFile = dir + "/ca.pem";
  out.certFile = dir + "/server.pem";
  out.keyFile = dir + "/server.key";
  const std::string ext = dir + "/server.ext";
  // The temporary stream closes at the end of this statement, so the extensions are on disk before
  // openssl reads them.
  std::ofstream(ext) << "subjectAltName=" << names
                     << "\nbasicConstraints=CA:FALSE\n"
                        "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
  // Opens a shell quote that each use closes after adding a file name.
  const std::string q = "'" + dir + "/";
  return Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=PondrelTestCA"
             " -keyout " +
                 q + "ca.key' -out '" + out.caFile + "'",
             error) &&
         Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 -keyout '" +
                 out.keyFile + "' -out " + q + "server.csr'",
             error) &&
         Run("openssl x509 -req -in " + q + "server.csr' -CA '" + out.caFile + "' -CAkey " + q +
                 "ca.key' -CAcreateserial -days 2 -extfile '" + ext + "' -out '" + out.certFile + "'",
             error);
}
