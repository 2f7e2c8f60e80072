// The ciphers of the IM link as the server side sees them: AES-128 in ECB mode
// (OpenSSL EVP, no padding: the payload form pads) under the client's session
// key, and the small per-character RSA with which the client hands that key
// over at login. The server holds the private half of a test key pair and
// writes the public half as the client's 20-byte key file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "imserver/byte_io.h"

namespace imserver {

using SessionKey = std::array<uint8_t, 16>;

// AES payload form: a prefix byte holding the plain length mod 16, then the
// plain bytes zero-padded to whole blocks and encrypted block by block.
Bytes aesPayloadEncrypt(const SessionKey& key, const uint8_t* plain, size_t n);
// Returns nothing for a payload whose block part is not whole blocks or whose
// prefix claims more bytes than the blocks hold.
std::optional<Bytes> aesPayloadDecrypt(const SessionKey& key, const uint8_t* payload, size_t n);
// Raw ECB over whole blocks; false when OpenSSL fails or n is not a multiple of 16.
bool aesEcb(bool encrypt, const SessionKey& key, const uint8_t* in, size_t n, uint8_t* out);

struct RsaKeyPair {
  uint64_t n = 0;  // modulus, below 2^31 so that it fits the key file's signed fields
  uint64_t e = 0;  // public exponent
  uint64_t d = 0;  // private exponent
};

uint64_t modPow(uint64_t base, uint64_t exponent, uint64_t modulus);
// A fresh pair from two random primes (OpenSSL's secure random source).
RsaKeyPair generateRsaKeyPair();
// A pair from given primes and public exponent; nothing when they do not make one.
std::optional<RsaKeyPair> rsaKeyPairFromPrimes(uint64_t p, uint64_t q, uint64_t e);

// The 20-byte key file: modulus and exponent as two right-aligned 10-byte
// decimal fields.
std::string keyFileContents(const RsaKeyPair& key);
bool writeKeyFile(const std::filesystem::path& path, const RsaKeyPair& key);

// The 128 RSA bytes of a login frame: 16 values of 8 bytes, least significant
// byte first, one per session-key character.
Bytes rsaEncryptKey(const RsaKeyPair& key, std::string_view sessionKey);
// Recovers the 16 characters; nothing when a value does not decrypt to a byte.
std::optional<SessionKey> rsaDecryptKey(const RsaKeyPair& key, const uint8_t* rsa128);

// Ten capitals, five digits "0" to "8", then "9".
bool isSessionKeyPattern(const SessionKey& key);
std::string sessionKeyText(const SessionKey& key);

}  // namespace imserver
