/*
 * Builds the inputs that the voice tests feed on and helps check what comes out. speechLike makes
 * samples, pcmBytes serialises them and wavBytes wraps the bytes in a RIFF file whose layout can
 * be bent chunk by chunk. Other helpers run shell commands and walk AMR frames. Nothing is kept
 * between calls, so equal arguments give equal samples and bytes.
 */
#include "FileAssistant/voice_fixtures.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "support/bounded_wait.h"

namespace voicetest {
namespace {

// Low byte first, as RIFF wants: 8000 (0x1F40) becomes 40 1F.
void put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

}  // namespace

std::vector<int16_t> speechLike(size_t samples, uint32_t seed) {
  std::vector<int16_t> out(samples);
  double phase = 0;
  uint32_t noise = seed * 2654435761u + 1;
  constexpr std::array<double, 8> weights = {1.0, 0.8, 0.9, 0.5, 0.35, 0.6, 0.3, 0.15};
  for (size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / 8000.0;
    const double f0 = 130 + 20 * std::sin(2 * std::numbers::pi * 1.3 * t + seed);
    // Summed step by step because f0 varies; f0 times t would swing the pitch further and further
    // out of its range as t grows.
    phase += 2 * std::numbers::pi * f0 / 8000.0;
    double v = 0;
    for (size_t h = 0; h < weights.size(); ++h) v += weights[h] * std::sin((h + 1) * phase);
    noise = noise * 1664525u + 1013904223u;
    v += 0.05 * (static_cast<double>(noise >> 16) / 32768.0 - 1.0);
    const double syllable = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 4.0 * t);
    // The weights add up to 4.6 and the noise to 0.05 at most, so the peak stays within 2600 *
    // 4.65 = 12090 and fits 16 bits.
    out[i] = static_cast<int16_t>(std::lround(2600.0 * syllable * v));
  }
  return out;
}

std::string pcmBytes(const std::vector<int16_t>& samples) {
  std::string s;
  s.reserve(samples.size() * 2);
  for (int16_t v : samples) put16(s, static_cast<uint16_t>(v));
  return s;
}

std::string wavBytes(const std::string& pcm, const WavLayout& l) {
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, l.fmt_size);
  put16(body, static_cast<uint32_t>(l.format_tag));
  put16(body, static_cast<uint32_t>(l.channels));
  put32(body, static_cast<uint32_t>(l.sample_rate));
  put32(body, static_cast<uint32_t>(l.sample_rate * l.channels * l.bits / 8));
  put16(body, static_cast<uint32_t>(l.channels * l.bits / 8));
  put16(body, static_cast<uint32_t>(l.bits));
  // fmt_size must be at least 16: a smaller value wraps around in this unsigned subtraction.
  body.append(l.fmt_size - 16, '\0');
  if (l.fmt_size & 1) body.push_back('\0');
  body += l.chunk_before_data;
  if (l.with_data) {
    body += "data";
    put32(body, l.declared_data_size < 0 ? static_cast<uint32_t>(pcm.size())
                                         : static_cast<uint32_t>(l.declared_data_size));
    body += pcm;
  }
  body += l.after_data;
  std::string wav = "RIFF";
  // Counts from "WAVE" on: 36 plus the PCM bytes with the default layout.
  put32(wav, static_cast<uint32_t>(body.size()));
  return wav + body;
}

std::string listChunk() {
  std::string c = "LIST";
  // 12 bytes of tags and inner size plus the 'x'; the pad byte is not counted.
  put32(c, 13);
  c += std::string("INFOISFT\x01\x00\x00\x00", 12);
  c.push_back('x');
  c.push_back('\0');  // pad byte
  return c;
}

std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(testsupport::withTimeLimit(command).c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  // The raw wait status from pclose: 0 is success, but exit code 1 reads as 256 on Linux.
  if (status) *status = rc;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool haveTool(const std::string& name) {
  int status = 0;
  run("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::vector<int> amrFrameTypes(const std::string& amr) {
  static constexpr std::array<int, 16> sizes = {13, 14, 16, 18, 20, 21, 27, 32,
                                                6,  1,  1,  1,  1,  1,  1,  1};
  std::vector<int> types;
  size_t i = 6;
  while (i < amr.size()) {
    // Bits 3 to 6 hold the type: 0x3C gives 7, a step of 32 bytes.
    const int type = (static_cast<unsigned char>(amr[i]) >> 3) & 0x0F;
    // A frame cut short ends the walk uncounted. Sizes are at least 1, so i always moves on.
    if (i + static_cast<size_t>(sizes[type]) > amr.size()) break;
    types.push_back(type);
    i += static_cast<size_t>(sizes[type]);
  }
  return types;
}

}  // namespace voicetest
