// imserver: the test IM server on loopback, for the application's run command
// and for trying a client by hand.
//   imserver [--access-port N] [--im-port N] [--file-port N] [--key-file PATH]
//            [--script FILE] [--check-passwords] [--quiet] [--demo DIR]
// Prints the chosen ports, then serves the demo organisation (the files of
// DIR, by default the source tree's tools/imserver/demo) until SIGINT or
// SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "imserver/demo_organisation.h"
#include "imserver/script_file.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: imserver [--access-port N] [--im-port N] [--file-port N] [--key-file PATH]\n"
               "                [--script FILE] [--check-passwords] [--quiet] [--demo DIR]\n");
}

// Takes a decimal number from 0 to 65535 and leaves port alone on failure. The end pointer catches
// text without digits and trailing characters, so "80x" is refused; a number too large for long is
// clamped by strtol and then fails the range test.
bool parsePort(const char* text, uint16_t& port) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t accessPort = 0;
  uint16_t imPort = 0;
  uint16_t filePort = 0;
  std::string keyFile;
  std::string scriptFile;
  bool checkPasswords = false;
  bool quiet = false;
  std::string demoFolder = imserver::demoOrganisationFolder().string();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that needs a value but stands last matches none of the branches below, so it ends
    // in the usage text and exit code 2 like an unknown option.
    bool hasValue = i + 1 < argc;
    if (arg == "--access-port" && hasValue) {
      if (!parsePort(argv[++i], accessPort)) return usage(), 2;
    } else if (arg == "--im-port" && hasValue) {
      if (!parsePort(argv[++i], imPort)) return usage(), 2;
    } else if (arg == "--file-port" && hasValue) {
      if (!parsePort(argv[++i], filePort)) return usage(), 2;
    } else if (arg == "--key-file" && hasValue) {
      keyFile = argv[++i];
    } else if (arg == "--script" && hasValue) {
      scriptFile = argv[++i];
    } else if (arg == "--check-passwords") {
      checkPasswords = true;
    } else if (arg == "--demo" && hasValue) {
      demoFolder = argv[++i];
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      usage();
      return 2;
    }
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads inherit the mask of the thread that starts them, so the two signals end none of the
  // server threads and stay pending for sigwait below.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts

  std::string error;
  auto demo = imserver::loadDemoOrganisation(demoFolder, static_cast<uint32_t>(std::time(nullptr)), &error);
  if (!demo) {
    std::fprintf(stderr, "imserver: %s\n", error.c_str());
    return 1;
  }
  imserver::ServerPair servers(demo->directory);
  if (!servers.start(accessPort, imPort, "127.0.0.1", filePort)) {
    std::fprintf(stderr, "imserver: cannot listen on the ports asked for\n");
    return 1;
  }
  imserver::applyDemoOrganisation(servers, *demo);
  imserver::queueSentElsewhere(servers, *demo);
  servers.im().setCheckPasswords(checkPasswords);
  servers.im().setVerbose(!quiet);
  servers.im().setDemoReadsReceipts(true);
  servers.im().setDemoRepliesToMass(true);
  servers.im().setDemoComesOnlineWhenWritten(true);
  // The script comes after the demo data and the switches above, so they cannot overwrite what it
  // sets.
  if (!scriptFile.empty()) {
    if (!imserver::applyScriptFile(scriptFile, servers, error)) {
      std::fprintf(stderr, "imserver: %s\n", error.c_str());
      return 1;
    }
  }
  // The key file is written before the ports are printed, so a program that waits for the port
  // line finds it in place.
  if (!keyFile.empty() && !servers.im().writePublicKeyFile(keyFile)) {
    std::fprintf(stderr, "imserver: cannot write the key file %s\n", keyFile.c_str());
    return 1;
  }
  std::printf("imserver: access port %u, im port %u\n", servers.access().port(), servers.im().port());
  std::printf("imserver: file port %u\n", servers.files().port());
  // Output to a pipe is buffered and main blocks next; without the flush a parent process would
  // not see the ports.
  std::fflush(stdout);

  int received = 0;
  // A signal that came during start-up is still pending and is taken here at once.
  sigwait(&signals, &received);
  servers.stop();
  return 0;
}
