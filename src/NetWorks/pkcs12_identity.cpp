/*
 * Turns PKCS#12 bytes into reference-counted OpenSSL objects: an identity and the list of
 * certificates found with it. The key and its certificate get an owner right after parsing, so
 * later returns need no manual cleanup. The outputs are written only once both halves of the
 * identity are present, and each refusal goes through one helper that logs a reason and returns
 * false.
 */
#include "NetWorks/pkcs12_identity.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include "NetWorks/qz_rest_client.h"
#include "platform/console_log.h"

namespace networks {

std::string commonNameOf(X509* certificate) {
  if (!certificate) return {};
  X509_NAME* name = X509_get_subject_name(certificate);
  char buffer[256] = {0};
  int n = X509_NAME_get_text_by_NID(name, NID_commonName, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

}  // namespace networks

namespace {

std::shared_ptr<X509> own(X509* certificate) { return {certificate, X509_free}; }

bool failed() {
  // Takes the oldest queued error, then drops the rest so they cannot be blamed on a later call;
  // an empty queue, as with empty data, logs -1.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  platform::Console::log("Failed with error code " +
                         std::to_string(code == 0 ? -1 : static_cast<int>(ERR_GET_REASON(code))));
  return false;
}

}  // namespace

bool QZRestClient::extractIdentityAndTrustFromPKCS12Data(networks::Identity* outIdentity,
                                                         networks::Trust* outTrust,
                                                         const std::vector<uint8_t>& data) {
  ERR_clear_error();
  if (data.empty() || data.size() > static_cast<size_t>(INT32_MAX)) return failed();
  // d2i_PKCS12 advances the pointer it is given, hence the separate variable.
  const unsigned char* p = data.data();
  std::unique_ptr<PKCS12, void (*)(PKCS12*)> p12(
      d2i_PKCS12(nullptr, &p, static_cast<long>(data.size())), PKCS12_free);
  if (!p12) return failed();
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  STACK_OF(X509)* others = nullptr;
  if (PKCS12_parse(p12.get(), "", &key, &certificate, &others) != 1) return failed();
  std::shared_ptr<EVP_PKEY> ownedKey(key, EVP_PKEY_free);
  std::shared_ptr<X509> ownedCertificate = own(certificate);
  networks::Trust trust;
  if (ownedCertificate) trust.certificates.push_back(ownedCertificate);
  while (others && sk_X509_num(others) > 0) trust.certificates.push_back(own(sk_X509_shift(others)));
  // The loop has shifted every certificate out, so this frees only the emptied container.
  sk_X509_free(others);
  if (!ownedKey || !ownedCertificate) return failed();  // no identity in the data
  if (outIdentity) *outIdentity = {ownedCertificate, ownedKey};
  if (outTrust) *outTrust = std::move(trust);
  return true;
}
