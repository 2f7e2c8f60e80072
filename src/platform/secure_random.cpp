/*
 * Hands out cryptographic random bytes through a replaceable source, reporting failure as false.
 */
#include "platform/secure_random.h"

#include <openssl/rand.h>

#include <atomic>
#include <climits>

namespace platform {

namespace {
constinit std::atomic<RandomSource> g_source{nullptr};
}  // namespace

bool secureRandomBytes(unsigned char* out, size_t count) {
  if (count == 0) return true;
  // RAND_bytes takes an int length, so larger counts are refused before the cast could change
  // them.
  if (out == nullptr || count > static_cast<size_t>(INT_MAX)) return false;
  const RandomSource source = g_source.load();
  const int n = static_cast<int>(count);
  return (source ? source(out, n) : RAND_bytes(out, n)) == 1;
}

void setRandomSourceForTesting(RandomSource source) { g_source.store(source); }

}  // namespace platform
