// The session key, the server's RSA key file and the ciphers of the frames.
// All of it is process-wide: the engine serves one connection at a time.
//
// - Session key: 16 characters, ten capitals, five digits "0" to "8", then
//   "9"; drawn from a cryptographic random source. It is the AES-128 key.
// - RSA key file: 20 bytes, two 10-byte decimal fields (modulus, exponent).
//   Each character of the session key travels as k^e mod n in 8 bytes,
//   least significant first.
// - AES-128 in ECB mode (OpenSSL EVP), applied to whole 16-byte blocks; the
//   payload form is one prefix byte (plain length mod 16) then the blocks.
// Neither the session key nor anything encrypted under it is ever logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <openssl/types.h>

#include "engine/result_codes.h"

// Makes a new session key (clears the buffer, then CLIENT_MakeSessionKey).
// 0, or kErrAccessUnknown when the secure random source keeps failing (the
// buffer then holds no key).
int CLIENT_NewSessionKey();
int CLIENT_MakeSessionKey();
// Reads the 20-byte key file. 0, or -1 when it cannot be opened (the key in
// memory is then unchanged).
int CLIENT_ReadKeyFile(const char* path);
// Encrypts each byte into an 8-byte value; returns and stores count * 8.
int CLIENT_RsaEncrypt(const uint8_t* bytes, int count, uint8_t* output, int* out_length);
// Installs `key` (16 bytes) as the process-wide AES-128 key.
void CLIENT_AesKeyExpand(const uint8_t* key);
// Writes the payload form of `length` plain bytes (a final partial block is
// padded with zeros); returns the payload length. `output` must hold
// length + 17 bytes.
int CLIENT_AesEncrypt(const uint8_t* plain, int length, uint8_t* output, int* out_length);
// Decrypts a payload; returns the plain length, or kErrFrameShort when the
// payload is not a prefix byte plus whole blocks or does not fit `capacity`.
int CLIENT_AesDecrypt(const uint8_t* payload, int payload_length, uint8_t* output, int* out_length,
                      size_t capacity);

namespace engine {

// The session key as 16 characters (for the login frame and for tests; never
// log it).
std::string currentSessionKey();
// Replaces the session key (tests that need a known key).
void setSessionKeyForTesting(const std::string& key16);
// The RSA key in memory; n is 0 until a key file was read.
uint64_t rsaModulus();
uint64_t rsaExponent();
void setRsaKey(uint64_t modulus, uint64_t exponent);
// k^e mod n, exactly (128-bit products).
uint64_t rsaModPow(uint64_t base, uint64_t exponent, uint64_t modulus);
// Parses a decimal field the way the key file is read: leading spaces and a
// sign allowed, stops at the first non-digit, wraps to signed 32 bits, then
// sign-extends to 64 bits.
uint64_t parseKeyField(const char* field, size_t width);
// Writes the payload form of `length` (at most kMaxSendPacketBytes) bytes
// at `payload` in one cipher call; a secret packet (the login's) is wiped
// from the working buffer afterwards. Returns the payload length, or
// kErrInvalidArgument for a longer packet. `payload` must hold length + 17.
int aesEncryptPacket(const uint8_t* packet, size_t length, uint8_t* payload, bool secret);
// CLIENT_AesDecrypt without the length out-parameter: the plain length, or
// kErrFrameShort / kErrFrameTooLong.
int aesDecryptPayload(const uint8_t* payload, int payload_length, uint8_t* output, size_t capacity);
// The AES frame of `type` for a packet of at most kMaxSendPacketBytes
// (header, then the payload form), into `frame` (length + 22 bytes). Returns
// the frame's length, or kErrInvalidArgument for a longer packet.
int buildAesFrame(uint8_t type, const uint8_t* packet, size_t length, uint8_t* frame);
// Deciphers an AES frame of at least its header's length into `out`, as
// CLIENT_DecodeFrame answers it.
int decodeAesFrame(const uint8_t* frame, int frame_length, uint8_t* out, int* out_length, size_t capacity);
// The AES-128-ECB cipher the frames' contexts are set up with (see
// cipher.cpp; the benchmark times the library's AES on the same road).
const EVP_CIPHER* frameCipher();
// Sets the AES key from the current session key (done for every login frame).
void installSessionKeyForAes();

// The process-wide key-file path (at most 199 characters).
void setKeyFilePath(const char* path);
std::string keyFilePath();

}  // namespace engine
