// Frames encrypted and decrypted per second by the engine's framing against
// OpenSSL's raw AES-128-ECB over the same bytes, measured in the same run.
// Prints the ratio (engine / raw); the target is at least 0.85. The ratio's
// rounds run on one core; see main for how they are judged.
//
//   engine_bench [benchmark flags] [--rounds=N]   (40 interleaved rounds by default)
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"

namespace {

constexpr size_t kPacketBytes = 200;  // a typical chat message packet
const char kKey[] = "ABCDEFGHIJ012349";

std::vector<uint8_t> samplePacket() {
  std::vector<uint8_t> p(kPacketBytes);
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 31 + 7);
  return p;
}

// One frame built (103) and decoded back, as the engine does per packet.
void engineRoundTrip(const std::vector<uint8_t>& packet, uint8_t* frame, uint8_t* out) {
  int n = engine::buildFrame(103, packet.data(), packet.size(), frame);
  frame[0] = 100;  // decode it as the server's answer type
  int got = 0;
  CLIENT_DecodeFrame(frame, n, out, &got, 3000);
  benchmark::DoNotOptimize(got);
}

struct RawAes {
  EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
  RawAes() {
    EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const uint8_t*>(kKey), nullptr);
    EVP_CIPHER_CTX_set_padding(enc, 0);
    EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const uint8_t*>(kKey), nullptr);
    EVP_CIPHER_CTX_set_padding(dec, 0);
  }
  ~RawAes() {
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
  }
  // The same bytes: the packet padded to whole blocks, encrypted then decrypted.
  void roundTrip(const uint8_t* padded, size_t length, uint8_t* tmp, uint8_t* out) {
    int n = 0;
    EVP_EncryptUpdate(enc, tmp, &n, padded, int(length));
    EVP_DecryptUpdate(dec, out, &n, tmp, n);
    benchmark::DoNotOptimize(n);
  }
};

void setUp() {
  engine::setSessionKeyForTesting(kKey);
  engine::installSessionKeyForAes();
}

void BM_EngineFrameRoundTrip(benchmark::State& state) {
  setUp();
  auto packet = samplePacket();
  std::vector<uint8_t> frame(engine::kMaxFrameBytes), out(3000);
  for (auto _ : state) engineRoundTrip(packet, frame.data(), out.data());
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_EngineFrameRoundTrip);

void BM_RawAesRoundTrip(benchmark::State& state) {
  RawAes aes;
  auto packet = samplePacket();
  packet.resize((packet.size() + 15) / 16 * 16, 0);
  std::vector<uint8_t> tmp(packet.size() + 16), out(packet.size() + 16);
  for (auto _ : state) aes.roundTrip(packet.data(), packet.size(), tmp.data(), out.data());
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RawAesRoundTrip);

// Rate of one batch of `fn`, in calls per second.
template <class Fn>
double batchRate(Fn fn) {
  using clock = std::chrono::steady_clock;
  const int batch = 20000;
  auto start = clock::now();
  for (int i = 0; i < batch; ++i) fn();
  return batch / std::chrono::duration<double>(clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int rounds = 40;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::max(1, std::atoi(argv[i] + 9));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Both roads are timed on the core the program is on: moved to another
  // core between two batches, one road would start with cold caches and
  // the other not, and the ratio would follow the scheduler.
  cpu_set_t one_core;
  CPU_ZERO(&one_core);
  const int core = sched_getcpu();
  if (core >= 0) {
    CPU_SET(core, &one_core);
    sched_setaffinity(0, sizeof one_core, &one_core);
  }

  setUp();
  auto packet = samplePacket();
  std::vector<uint8_t> frame(engine::kMaxFrameBytes), out(3000);
  RawAes aes;
  auto padded = packet;
  padded.resize((padded.size() + 15) / 16 * 16, 0);
  std::vector<uint8_t> tmp(padded.size() + 16), back(padded.size() + 16);
  // Interleaved rounds: each round times the engine, then raw AES, one
  // after the other. The ratio is the median of the rounds' own ratios
  // among the rounds in which raw AES ran within 3% of its best, that is
  // with the machine at its fastest: a virtual machine's processor can run
  // slower for a while (its host core shared with a busy neighbour), which
  // slows the engine's own instructions more than the cipher's, and the
  // best of each road alone could come from two different such moments.
  std::vector<double> engine_rates, raw_rates;
  for (int round = 0; round < rounds; ++round) {
    engine_rates.push_back(batchRate([&] { engineRoundTrip(packet, frame.data(), out.data()); }));
    raw_rates.push_back(batchRate([&] { aes.roundTrip(padded.data(), padded.size(), tmp.data(), back.data()); }));
  }
  const double raw_rate = *std::max_element(raw_rates.begin(), raw_rates.end());
  const double engine_rate = *std::max_element(engine_rates.begin(), engine_rates.end());
  std::vector<double> ratios;
  for (size_t i = 0; i < raw_rates.size(); ++i) {
    if (raw_rates[i] >= 0.97 * raw_rate) ratios.push_back(engine_rates[i] / raw_rates[i]);
  }
  std::sort(ratios.begin(), ratios.end());
  const double ratio = ratios[ratios.size() / 2];
  printf("engine frames/s (encrypt+decrypt, %zu-byte packet): %.0f\n", kPacketBytes, engine_rate);
  printf("raw AES-128-ECB round trips/s on the same bytes:   %.0f\n", raw_rate);
  printf("ratio engine/raw: %.2f (target >= 0.85; median of %zu rounds at the fastest raw speed)\n", ratio,
         ratios.size());
  return 0;
}
