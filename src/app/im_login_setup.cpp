/*
 * Prepares an IM login from the command line's options: the password, the server key and the
 * access server's address. The two file steps print their own error line and report failure by
 * their result, so a caller only has to stop.
 */
#include "app/im_login_setup.h"

#include <cstdio>
#include <filesystem>

#include "platform/atomic_file.h"
#include "store/orvix_user.h"
#include "util/StringUtil.h"

namespace app {

std::optional<std::string> readPasswordFile(const Options& options) {
  // An empty path ends in the same error as an unreadable file.
  auto text = options.passwordFile.empty() ? std::nullopt : platform::readWholeFile(options.passwordFile);
  if (!text) {
    std::fprintf(stderr, "tormi: cannot read the password file %s\n", options.passwordFile.c_str());
    return std::nullopt;
  }
  while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  return text;
}

bool installServerKey(const Options& options) {
  if (options.serverKey.empty()) return true;
  std::error_code ec;
  // The error code overload keeps a failure to make the directory from throwing.
  std::filesystem::create_directories(StringUtil::getHomeDir(), ec);
  auto key = platform::readWholeFile(options.serverKey);
  if (!key || !platform::writeFileAtomically(std::filesystem::path(StringUtil::getHomeDir()) / "rsa_public.key", *key)) {
    std::fprintf(stderr, "tormi: cannot use the server key %s\n", options.serverKey.c_str());
    return false;
  }
  return true;
}

std::string accessServerOf(const Options& options) {
  // A host from the options wins together with its port; the database is then not read.
  if (!options.accessHost.empty()) return options.accessHost + ":" + std::to_string(options.accessPort);
  const ServerConfig config = OrvixUser::getDatabase()->getServerConfig();
  return config.primaryServer + ":" + std::to_string(config.primaryPort);
}

}  // namespace app
