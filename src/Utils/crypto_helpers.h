// RSA encryption of a password for the meeting-room server, the MD5 digest of
// the gesture pattern, and the Base64 codecs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

class RSAEncrypter {
 public:
  // The public key of the certificate "public_key.der" of the bundle, loaded
  // on first use; nullptr when the certificate is missing or unreadable.
  static EVP_PKEY* getPublicKey();
  // PKCS#1 v1.5 blocks of (key size - 11) bytes, Base64, then made safe for a
  // URL query. nullopt when any block fails or there is no key.
  static std::optional<std::string> rsaEncryptString(const std::string& text);

  // The same with the public key of a given DER certificate file.
  static std::optional<std::string> rsaEncryptStringWithCertificate(const std::string& text,
                                                                    const std::string& derPath);
  // Forgets the kept key (tests point the bundle elsewhere).
  static void resetKey();
};

class EncryptHelper {
 public:
  static std::optional<std::string> md5Encrypt(const std::optional<std::string>& text);
};

class Base64EncodeDecode {
 public:
  static std::string encode(const std::vector<uint8_t>& data);
  static std::string encodeLength(const uint8_t* bytes, int32_t length);
  static std::optional<std::vector<uint8_t>> decode(const std::optional<std::string>& text);
  static std::optional<std::vector<uint8_t>> decodeLength(const char* chars, int32_t length);
};

namespace utils {
std::string base64StringFromDataLength(const std::vector<uint8_t>& data, int32_t length);
std::string encodeBase64String(const std::string& text);
std::optional<std::string> decodeBase64String(const std::string& base64);
}  // namespace utils
