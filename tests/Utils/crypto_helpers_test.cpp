#include "Utils/crypto_helpers.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>

#include "Utils/string_helpers.h"
#include "platform/bundle.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A DER certificate whose RSA key has a modulus of `size` bytes (top and
// bottom bits set; it need not be a product of primes to encrypt to),
// signed by a throw-away key of ordinary size.
bool writeCertificateWithKeyBytes(int size, const std::string& path) {
  std::vector<uint8_t> modulus(static_cast<size_t>(size), 0x5a);
  modulus.front() = 0xc3;
  modulus.back() = 0x01;
  BIGNUM* n = BN_bin2bn(modulus.data(), size, nullptr);
  BIGNUM* e = BN_new();
  BN_set_word(e, 3);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n);
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e);
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* small = nullptr;
  bool ok = ctx && EVP_PKEY_fromdata_init(ctx) > 0 &&
            EVP_PKEY_fromdata(ctx, &small, EVP_PKEY_PUBLIC_KEY, params) > 0;
  EVP_PKEY* signer = ok ? EVP_RSA_gen(1024) : nullptr;
  X509* cert = X509_new();
  ok = ok && signer && cert && X509_set_version(cert, 2) && ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) &&
       X509_gmtime_adj(X509_getm_notBefore(cert), 0) && X509_gmtime_adj(X509_getm_notAfter(cert), 86400) &&
       X509_set_pubkey(cert, small) && X509_sign(cert, signer, EVP_sha256()) > 0;
  if (ok) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ok = f && i2d_X509_fp(f, cert) == 1;
    if (f) std::fclose(f);
  }
  X509_free(cert);
  EVP_PKEY_free(signer);
  EVP_PKEY_free(small);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(e);
  BN_free(n);
  return ok;
}

// The padding takes 11 bytes of each block: a key of 11 bytes holds no
// text at all, one of 12 bytes one byte per block.
TEST(RSAEncrypter, AKeyTooSmallForTheTextGivesNothing) {
  testsupport::TempDir dir;
  const struct {
    int keyBytes;
    std::optional<size_t> cipherBytes;
  } cases[] = {{10, std::nullopt}, {11, std::nullopt}, {12, 3 * 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyBytes);
    const std::string der = (dir / ("key" + std::to_string(c.keyBytes) + ".der")).string();
    ASSERT_TRUE(writeCertificateWithKeyBytes(c.keyBytes, der));
    const auto encrypted = RSAEncrypter::rsaEncryptStringWithCertificate("abc", der);
    ASSERT_EQ(encrypted.has_value(), c.cipherBytes.has_value());
    if (!encrypted) continue;
    const auto cipher = Base64EncodeDecode::decode(utils::URLDecodedString(*encrypted));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), *c.cipherBytes);
  }
}

TEST(Base64, EncodeDecodeTable) {
  EXPECT_EQ(Base64EncodeDecode::encode(bytes("abc")), "YWJj");
  EXPECT_EQ(Base64EncodeDecode::encode(bytes("ab")), "YWI=");
  EXPECT_EQ(Base64EncodeDecode::encode(bytes("")), "");
  EXPECT_EQ(Base64EncodeDecode::decode(std::string("YWI=")), bytes("ab"));
  EXPECT_EQ(Base64EncodeDecode::decode(std::string("YWI")), std::nullopt);
  EXPECT_EQ(Base64EncodeDecode::decode(std::nullopt), std::nullopt);
  EXPECT_EQ(utils::encodeBase64String("中文"), "5Lit5paH");
  EXPECT_EQ(utils::decodeBase64String("5Lit5paH"), "中文");
  EXPECT_EQ(utils::decodeBase64String("//79"), std::nullopt);  // bytes that are not UTF-8
  EXPECT_EQ(utils::decodeBase64String("a*=="), std::nullopt);
}

// Padding belongs at the end only, and never more than two; the length
// must be a multiple of four.
TEST(Base64, DecodeRefusesMisplacedPaddingAndWrongLength) {
  for (const char* text : {"YW=I", "=WJj", "YWJj=AAA", "Y===", "====", "YWJjY", "YWJjYW="}) {
    EXPECT_EQ(Base64EncodeDecode::decode(std::string(text)), std::nullopt) << text;
  }
  EXPECT_EQ(utils::decodeBase64String("YW=I"), std::nullopt);
  EXPECT_EQ(Base64EncodeDecode::decode(std::string("YQ==")), bytes("a"));
  EXPECT_EQ(Base64EncodeDecode::decode(std::string("YWJjYWI=")), bytes("abcab"));
  EXPECT_EQ(EncryptHelper::md5Encrypt(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(EncryptHelper::md5Encrypt(std::nullopt), std::nullopt);
}

int run(const std::string& command) { return std::system(command.c_str()); }

// What we encrypt with the certificate's key, the private key (held only by
// the test) decrypts with the OpenSSL command line.
TEST(RSAEncrypter, RoundTripThroughOpensslCommandLine) {
  testsupport::TempDir dir;
  const std::string key = (dir / "key.pem").string(), der = (dir / "public_key.der").string();
  ASSERT_EQ(run("openssl req -x509 -newkey rsa:1024 -nodes -keyout " + key + " -outform DER -out " +
                der + " -days 1 -subj /CN=meeting 2>/dev/null"),
            0);
  const std::string secret(118, 'p');  // 118 bytes: two blocks of a 1024-bit key
  auto encrypted = RSAEncrypter::rsaEncryptStringWithCertificate(secret + "密码", der);
  ASSERT_TRUE(encrypted);
  auto base64 = utils::URLDecodedString(*encrypted);
  ASSERT_TRUE(base64);
  EXPECT_EQ(encrypted->find('+'), std::string::npos);
  auto cipher = Base64EncodeDecode::decode(*base64);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->size(), 256u);
  // Each 128-byte block decrypts on its own.
  std::string plain;
  for (int i = 0; i < 2; ++i) {
    const auto block = (dir / ("block" + std::to_string(i))).string();
    testsupport::writeFile(block, std::string(cipher->begin() + i * 128, cipher->begin() + (i + 1) * 128));
    ASSERT_EQ(run("openssl pkeyutl -decrypt -inkey " + key + " -pkeyopt rsa_padding_mode:pkcs1 -in " +
                  block + " -out " + block + ".out 2>/dev/null"),
              0);
    plain += testsupport::readFile(block + ".out");
  }
  EXPECT_EQ(plain, secret + "密码");
  EXPECT_EQ(RSAEncrypter::rsaEncryptStringWithCertificate("", der), "");
  EXPECT_EQ(RSAEncrypter::rsaEncryptStringWithCertificate("x", (dir / "missing.der").string()),
            std::nullopt);
}

// The shipped demo certificate: its private key lives only among the test
// fixtures, so a deployment brings its own certificate in its place.
TEST(RSAEncrypter, ShippedCertificateEncryptsForItsKey) {
  testsupport::TempDir dir;
  const std::string key = std::string(ORVIX_SOURCE_DIR) + "/tests/Utils/fixtures/public_key_demo_private.pem";
  const std::filesystem::path resources = platform::Bundle::main().resourcePath();
  RSAEncrypter::resetKey();
  ASSERT_NE(RSAEncrypter::getPublicKey(), nullptr);
  EXPECT_EQ(RSAEncrypter::getPublicKey(), RSAEncrypter::getPublicKey());  // loaded once
  auto encrypted = RSAEncrypter::rsaEncryptString("会议室 passw0rd+/=");
  ASSERT_TRUE(encrypted);
  auto cipher = Base64EncodeDecode::decode(utils::URLDecodedString(*encrypted));
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 256u);  // one block of a 2048-bit key
  const auto block = (dir / "block").string();
  testsupport::writeFile(block, std::string(cipher->begin(), cipher->end()));
  ASSERT_EQ(run("openssl pkeyutl -decrypt -inkey " + key + " -pkeyopt rsa_padding_mode:pkcs1 -in " +
                block + " -out " + block + ".out 2>/dev/null"),
            0);
  EXPECT_EQ(testsupport::readFile(block + ".out"), "会议室 passw0rd+/=");

  // Without the certificate there is no key and no encrypted text.
  platform::Bundle::main().setResourcePath(dir.path());
  RSAEncrypter::resetKey();
  EXPECT_EQ(RSAEncrypter::getPublicKey(), nullptr);
  EXPECT_EQ(RSAEncrypter::rsaEncryptString("x"), std::nullopt);
  platform::Bundle::main().setResourcePath(resources);
  RSAEncrypter::resetKey();
}

}  // namespace
