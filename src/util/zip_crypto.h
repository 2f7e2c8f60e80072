// The zip format's traditional ("ZipCrypto") password protection. The
// packaged minizip is built without its own encryption, so entries are
// enciphered here and minizip writes and reads them raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

class ZipCrypto {
 public:
  static constexpr size_t kHeaderBytes = 12;

  explicit ZipCrypto(const std::string& password);
  void encrypt(unsigned char* data, size_t n);
  void decrypt(unsigned char* data, size_t n);
  // The 12-byte encryption header of an entry whose CRC is crc, enciphered
  // (random bytes from a secure source, then the CRC's two high bytes).
  bool makeHeader(uint32_t crc, unsigned char out[kHeaderBytes]);
  // Deciphers a header; true when its check byte matches (the password is
  // then very probably right).
  bool checkHeader(unsigned char header[kHeaderBytes], unsigned char checkByte);

 private:
  void update(unsigned char plain);
  unsigned char streamByte() const;
  uint32_t keys_[3];
};

}  // namespace util
