// portal-server [--port N] [--tls CERT KEY] [--fixtures FILE]
// Serves the portal actions on 127.0.0.1 until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "portal-server/portal_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  portalserver::Options options;
  int port = 8180;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--tls") && i + 2 < argc) {
      options.tls = true;
      options.certPath = argv[++i];
      options.keyPath = argv[++i];
    } else if (!std::strcmp(argv[i], "--fixtures") && i + 1 < argc) {
      options.fixturesFile = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--port N] [--tls CERT KEY] [--fixtures FILE]\n", argv[0]);
      return 2;
    }
  }
  portalserver::PortalServer server(options);
  if (server.start(port) == 0) {
    std::fprintf(stderr, "portal-server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("portal-server listening on %s\n", server.baseUrl().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!g_stop) pause();
  server.stop();
  return 0;
}
