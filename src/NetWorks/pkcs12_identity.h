// A client identity (certificate and private key) and the trust chain that
// came with it, read from PKCS#12 data protected by an empty passphrase.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace networks {

struct Identity {
  std::shared_ptr<X509> certificate;
  std::shared_ptr<EVP_PKEY> privateKey;
};

// The identity's certificate first, then the other certificates of the data.
struct Trust {
  std::vector<std::shared_ptr<X509>> certificates;
};

// The subject's common name, for logs and tests; "" when there is none.
std::string commonNameOf(X509* certificate);

}  // namespace networks
