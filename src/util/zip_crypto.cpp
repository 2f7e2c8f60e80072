/*
 * Runs the zip cipher on three 32-bit keys, which the password sets and every plain byte then
 * moves on. Each keystream byte thus depends on all bytes before it, so one object serves one
 * entry in one direction: header first, then the data in order, in chunks of any size.
 */
#include "util/zip_crypto.h"

#include <openssl/rand.h>
#include <zlib.h>

namespace util {
namespace {

// One step of the CRC-32 register without the pre- and post-inversion.
uint32_t crcStep(uint32_t crc, unsigned char byte) {
  static const z_crc_t* table = get_crc_table();
  return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

ZipCrypto::ZipCrypto(const std::string& password) : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (unsigned char c : password) update(c);
}

void ZipCrypto::update(unsigned char plain) {
  keys_[0] = crcStep(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
  keys_[2] = crcStep(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
}

unsigned char ZipCrypto::streamByte() const {
  const uint32_t t = (keys_[2] | 2) & 0xFFFF;
  return static_cast<unsigned char>((t * (t ^ 1)) >> 8);
}

void ZipCrypto::encrypt(unsigned char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char plain = data[i];
    data[i] = plain ^ streamByte();
    update(plain);
  }
}

void ZipCrypto::decrypt(unsigned char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    data[i] ^= streamByte();
    // data[i] is plain by now; encrypt also feeds the plain byte, which keeps both sides' keys in
    // step.
    update(data[i]);
  }
}

bool ZipCrypto::makeHeader(uint32_t crc, unsigned char out[kHeaderBytes]) {
  if (RAND_bytes(out, kHeaderBytes - 2) != 1) return false;
  out[kHeaderBytes - 2] = static_cast<unsigned char>(crc >> 16);
  // For CRC 0xA1B2C3D4 the header ends in 0xB2, 0xA1 before enciphering; the last one is what
  // checkHeader compares.
  out[kHeaderBytes - 1] = static_cast<unsigned char>(crc >> 24);
  encrypt(out, kHeaderBytes);
  return true;
}

bool ZipCrypto::checkHeader(unsigned char header[kHeaderBytes], unsigned char checkByte) {
  decrypt(header, kHeaderBytes);
  return header[kHeaderBytes - 1] == checkByte;
}

}  // namespace util
