// Frames encrypted and decrypted per second by the engine's framing against
// OpenSSL's raw AES-128-ECB over the same bytes, measured in the same run.
// Prints the ratio (engine / raw); the target is at least 0.90. The ratio's
// rounds run on one core; see main for how they are judged.
//
// The engine reaches the AES code through a copy of the library's own
// method, without the provider's dispatch that the raw road's
// EVP_EncryptUpdate goes through; a last line, not judged, gives the
// engine against the AES of its own cipher through EVP_Cipher (the
// framing's own share).
//
//   engine_bench [benchmark flags] [--rounds=N]   (2000 interleaved rounds by default)
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_options.h"
#include "engine/cipher.h"
#include "engine/engine.h"

namespace {

constexpr size_t kPacketBytes = 200;  // a typical chat message packet
const char kKey[] = "ABCDEFGHIJ012349";
constexpr int kBatchCalls = 2000;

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
  explicit RawAes(const EVP_CIPHER* cipher = EVP_aes_128_ecb()) {
    EVP_EncryptInit_ex(enc, cipher, nullptr, reinterpret_cast<const uint8_t*>(kKey), nullptr);
    EVP_CIPHER_CTX_set_padding(enc, 0);
    EVP_DecryptInit_ex(dec, cipher, nullptr, reinterpret_cast<const uint8_t*>(kKey), nullptr);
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
  // The same through EVP_Cipher, as the engine calls the cipher.
  void cipherRoundTrip(const uint8_t* padded, size_t length, uint8_t* tmp, uint8_t* out) {
    EVP_Cipher(enc, tmp, padded, static_cast<unsigned>(length));
    EVP_Cipher(dec, out, tmp, static_cast<unsigned>(length));
    benchmark::DoNotOptimize(out[0]);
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

// Seconds taken by one short batch of `fn` (about 0.1 ms).
template <class Fn>
double batchSeconds(Fn fn) {
  using clock = std::chrono::steady_clock;
  auto start = clock::now();
  for (int i = 0; i < kBatchCalls; ++i) fn();
  return std::chrono::duration<double>(clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int rounds = 2000;
  bench::readIntOptions(argc, argv, {{"--rounds=", &rounds, 1}});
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
  // Interleaved rounds: each round times a short batch of the engine, then
  // one of raw AES. Each road's speed is its fastest batch: on a virtual
  // machine a neighbour on the host core steals time in bursts shorter than
  // a millisecond, and such noise only ever adds time, so the fastest of
  // many short batches is the road's own speed, and both roads get the same
  // chances at it.
  RawAes direct(engine::frameCipher());
  double engine_best = 1e9, raw_best = 1e9, direct_best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    engine_best = std::min(engine_best, batchSeconds([&] { engineRoundTrip(packet, frame.data(), out.data()); }));
    raw_best = std::min(raw_best, batchSeconds([&] { aes.roundTrip(padded.data(), padded.size(), tmp.data(), back.data()); }));
    direct_best = std::min(direct_best, batchSeconds([&] {
      direct.cipherRoundTrip(padded.data(), padded.size(), tmp.data(), back.data());
    }));
  }
  const double engine_rate = kBatchCalls / engine_best;
  const double raw_rate = kBatchCalls / raw_best;
  printf("engine frames/s (encrypt+decrypt, %zu-byte packet): %.0f\n", kPacketBytes, engine_rate);
  printf("raw AES-128-ECB round trips/s on the same bytes:   %.0f\n", raw_rate);
  printf("ratio engine/raw: %.2f (target >= 0.90; fastest of %d interleaved batches of %d each)\n",
         engine_rate / raw_rate, rounds, kBatchCalls);
  printf("engine / AES on the engine's own road (its cipher, EVP_Cipher): %.2f\n",
         engine_rate / (kBatchCalls / direct_best));
  return 0;
}
