/*
 * Checks how the REST client takes a certificate and private key out of PKCS#12 data. The openssl
 * command line makes a throwaway key and certificate and packs them into three containers: one
 * with an empty passphrase, one with a real passphrase and one without a key. The first must
 * import completely; the other two and two raw byte buffers must be refused, each with one console
 * line. The openssl program has to be on the path, and each command must succeed before its file
 * is read.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "NetWorks/qz_rest_client.h"
#include "platform/console_log.h"
#include "support/test_support.h"

namespace {

// Returns the status of std::system, which is 0 when the command succeeded; its output is
// discarded.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::vector<uint8_t> bytesOf(const std::filesystem::path& path) {
  std::string s = testsupport::readFile(path);
  return {s.begin(), s.end()};
}

TEST(Pkcs12Identity, EmptyPassphraseImportsAndOtherDataIsRefused) {
  testsupport::TempDir dir;
  const std::string key = (dir / "k.pem").string(), cert = (dir / "c.pem").string();
  ASSERT_EQ(run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                "-subj /CN=portal-client -keyout " + key + " -out " + cert),
            0);
  ASSERT_EQ(run("openssl pkcs12 -export -passout pass: -inkey " + key + " -in " + cert + " -out " +
                (dir / "open.p12").string()),
            0);
  ASSERT_EQ(run("openssl pkcs12 -export -passout pass:secret -inkey " + key + " -in " + cert +
                " -out " + (dir / "locked.p12").string()),
            0);
  ASSERT_EQ(run("openssl pkcs12 -export -nokeys -passout pass: -in " + cert + " -out " +
                (dir / "nokey.p12").string()),
            0);

  networks::Identity identity;
  networks::Trust trust;
  ASSERT_TRUE(QZRestClient::extractIdentityAndTrustFromPKCS12Data(&identity, &trust,
                                                                  bytesOf(dir / "open.p12")));
  ASSERT_TRUE(identity.certificate && identity.privateKey);
  EXPECT_EQ(networks::commonNameOf(identity.certificate.get()), "portal-client");
  ASSERT_EQ(trust.certificates.size(), 1u);
  EXPECT_EQ(trust.certificates[0], identity.certificate);

  std::vector<std::string> lines;
  platform::Console::setSink([&](const std::string& line) { lines.push_back(line); });
  // Handed to both refused imports and checked afterwards, so a failure must not leave a
  // certificate behind.
  networks::Identity untouched;
  for (const char* file : {"locked.p12", "nokey.p12"}) {
    EXPECT_FALSE(QZRestClient::extractIdentityAndTrustFromPKCS12Data(&untouched, nullptr,
                                                                     bytesOf(dir / file)))
        << file;
  }
  EXPECT_FALSE(QZRestClient::extractIdentityAndTrustFromPKCS12Data(nullptr, nullptr, {1, 2, 3}));
  EXPECT_FALSE(QZRestClient::extractIdentityAndTrustFromPKCS12Data(nullptr, nullptr, {}));
  // The sink refers to the local lines, so it is taken out before that vector goes away.
  platform::Console::setSink(nullptr);
  EXPECT_FALSE(untouched.certificate);
  // Two refused files plus two refused buffers, one line for each.
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& line : lines) EXPECT_EQ(line.rfind("Failed with error code ", 0), 0u) << line;
}

}  // namespace
