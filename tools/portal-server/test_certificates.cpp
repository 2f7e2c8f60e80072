/*
 * Runs openssl to build test TLS files in one folder: a CA, a localhost server certificate signed
 * by it, and a second localhost certificate that is self-signed. A client trusting only the CA
 * accepts the first and rejects the second, though both carry the same names. The caller gets file
 * paths, or nothing if a command fails.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "portal-server/portal_server.h"

namespace portalserver {

namespace {
// Output is discarded, so a failure shows only as a nonzero status.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
}  // namespace

std::optional<TestCertificates> makeTestCertificates(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path dir(folder);
  TestCertificates c;
  c.caCert = (dir / "ca.pem").string();
  const std::string caKey = (dir / "ca.key").string();
  c.serverCert = (dir / "server.pem").string();
  c.serverKey = (dir / "server.key").string();
  c.strangerCert = (dir / "stranger.pem").string();
  c.strangerKey = (dir / "stranger.key").string();
  const std::string csr = (dir / "server.csr").string(), ext = (dir / "server.ext").string();
  {
    // The inner block closes the stream, flushing the text before openssl reads it through
    // -extfile.
    std::ofstream out(ext);
    out << "subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
  }
  // Order matters: signing needs the CA pair and the request made by the first two commands; &&
  // stops at the first failure.
  const bool ok =
      run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=Tormi-Test-CA -keyout " +
          caKey + " -out " + c.caCert) &&
      run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=localhost -keyout " + c.serverKey +
          " -out " + csr) &&
      run("openssl x509 -req -days 2 -in " + csr + " -CA " + c.caCert + " -CAkey " + caKey +
          " -CAcreateserial -extfile " + ext + " -out " + c.serverCert) &&
      run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost -addext "
          "subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
          c.strangerKey + " -out " + c.strangerCert);
  if (!ok) return std::nullopt;
  return c;
}

}  // namespace portalserver
