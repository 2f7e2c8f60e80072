// A square tone of whole seconds written as an AMR clip, as the chat
// screen's voice rows play them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "FileAssistant/voice_codec.h"
#include "platform/atomic_file.h"

namespace testsupport {

// 8 kHz mono 16-bit samples, encoded through a WAV file beside the clip
// that is removed afterwards.
inline void writeToneAmrClip(const std::filesystem::path& amr, int seconds) {
  const std::filesystem::path wav = amr.string() + ".wav";
  const uint32_t samples = 8000u * static_cast<uint32_t>(seconds);
  std::string bytes = "RIFF";
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](uint16_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  };
  put32(36 + samples * 2);
  bytes += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(16000);
  put16(2);
  put16(16);
  bytes += "data";
  put32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) put16(static_cast<uint16_t>((i / 10) % 2 ? 6000 : -6000));
  ASSERT_TRUE(platform::writeFileAtomically(wav, bytes));
  ASSERT_GT(encode_wav_file_to_amr(wav.c_str(), amr.c_str(), 1, 16), 0);
  std::filesystem::remove(wav);
}

}  // namespace testsupport
