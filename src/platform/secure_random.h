// Bytes from the cryptographic random source (OpenSSL's RAND_bytes), with
// one seam for tests of a generator that fails.
#pragma once

#include <cstddef>

namespace platform {

// Fills `out` with `count` random bytes; false when the generator failed
// (not seeded), and then nothing in `out` is to be used.
bool secureRandomBytes(unsigned char* out, size_t count);

// The source secureRandomBytes draws from: `source` (answering 1 for
// success, as RAND_bytes does), or RAND_bytes again for nullptr.
using RandomSource = int (*)(unsigned char* out, int count);
void setRandomSourceForTesting(RandomSource source);

}  // namespace platform
