/*
 * Decrypts a base64 text with an RSA private key read from a PEM file, block by block with PKCS#1
 * v1.5 padding, and joins the pieces. A step that fails gives nothing, not a partial text, and the
 * owning pointers release the file, key and context on each return.
 */
#include "portal-server/meeting_room.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace portalserver {

std::optional<std::string> decryptMeetingPassword(const std::string& base64, const std::string& keyPemPath) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(keyPemPath.c_str(), "rb"), std::fclose);
  if (!file) return std::nullopt;
  std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr),
                                                       EVP_PKEY_free);
  if (!key) return std::nullopt;
  std::vector<unsigned char> cipher(base64.size());
  const int n = EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                static_cast<int>(base64.size()));
  if (n < 0) return std::nullopt;
  size_t length = static_cast<size_t>(n);
  size_t padding = 0;
  // EVP_DecodeBlock() counts three bytes for every four characters, "=" included. A 128-byte block
  // arrives as 172 characters with one "=", decodes to 129 and is brought back to 128 here.
  for (size_t i = base64.size(); i > 0 && base64[i - 1] == '='; --i) ++padding;
  length -= padding;
  const size_t block = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
  if (block == 0 || length % block != 0) return std::nullopt;
  std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                              EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
    return std::nullopt;
  }
  std::string clear;
  // Padding makes each clear piece shorter than its block, so outLength, not the block size, says
  // how much to append.
  for (size_t off = 0; off < length; off += block) {
    std::vector<unsigned char> out(block);
    size_t outLength = block;
    if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outLength, cipher.data() + off, block) <= 0) return std::nullopt;
    clear.append(reinterpret_cast<const char*>(out.data()), outLength);
  }
  return clear;
}

}  // namespace portalserver
