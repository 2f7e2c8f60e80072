// The application's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  std::string home;       // --home DIR: the application's home folder
  std::string settings;   // --settings FILE: deployment settings
  std::string resources;  // --resources DIR: the shipped resources
  bool once = false;      // --once: run what is queued, then exit
  bool console = false;   // --console: the screens as text, driven from standard input
  // --verbose: trace lines on standard output (else on standard error, or in
  // the console into <home>/Library/Logs/trace.log).
  bool verbose = false;
  bool help = false;
  // The IM login: --access HOST:PORT names the access server (else the
  // deployment settings do), --account NAME and --password-file FILE the
  // user. The password is read from a file so it never shows in a process
  // list or a shell history.
  std::string accessHost;
  uint16_t accessPort = 0;
  // --file-port N: the file service's port on the IM host (the test
  // server's), else the default.
  uint16_t filePort = 0;
  std::string account;
  std::string passwordFile;
  // --server-key FILE: the IM server's public key, which replaces the home
  // copy (a server of one's own, such as the test server).
  std::string serverKey;
  // --portal URL: the console opens the portal, with every portal base URL
  // (plain and secure) at this address, and the IM at the access server.
  std::string portal;
  // The loopback Wi-Fi portal and indoor position server (scripts/run.sh).
  std::string deviceNetworks;
};

// Nothing, with *error set to one line, when the arguments are not valid.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
const char* usage();

}  // namespace app
