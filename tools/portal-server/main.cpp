// portal-server [--port N] [--tls CERT KEY] [--tls-port N [--cert-dir DIR]] [--fixtures FILE]
//               [--user ID] [--password-file FILE] [--meeting-key PEM]
// Serves the portal actions on 127.0.0.1 until interrupted. With --tls the
// one server speaks TLS with the given certificate; with --tls-port a TLS
// twin runs beside the plain one (the login goes over https), with a test
// CA and a "localhost" certificate made in DIR unless --tls names them. The
// client trusts that CA when the deployment setting "portal_ca_file" names
// the printed CA file. --user makes the login answer for that user id (any
// password) instead of the fixtures' one; with --password-file the login
// (and the meeting-room operations) accept that user only with the file's
// password. --meeting-key names the private key that reads the meeting-room
// client's encrypted passwords.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "portal-server/device_networks.h"
#include "portal-server/portal_server.h"
#include "portal-server/task_reports.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

int usage(const char* name) {
  std::fprintf(stderr,
               "usage: %s [--port N] [--tls CERT KEY] [--tls-port N [--cert-dir DIR]] "
               "[--fixtures FILE] [--user ID] [--password-file FILE] [--meeting-key PEM]\n",
               name);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  portalserver::Options options;
  int port = 8180, tlsPort = 0;
  std::string certDir = "portal-certs";
  std::string user;
  std::string password;
  bool passwordGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--tls") && i + 2 < argc) {
      options.tls = true;
      options.certPath = argv[++i];
      options.keyPath = argv[++i];
    } else if (!std::strcmp(argv[i], "--tls-port") && i + 1 < argc) {
      tlsPort = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--cert-dir") && i + 1 < argc) {
      certDir = argv[++i];
    } else if (!std::strcmp(argv[i], "--fixtures") && i + 1 < argc) {
      options.fixturesFile = argv[++i];
    } else if (!std::strcmp(argv[i], "--user") && i + 1 < argc) {
      user = argv[++i];
    } else if (!std::strcmp(argv[i], "--password-file") && i + 1 < argc) {
      std::ifstream in(argv[++i], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "portal-server: cannot read the password file\n");
        return 1;
      }
      std::getline(in, password);
      passwordGiven = true;
    } else if (!std::strcmp(argv[i], "--meeting-key") && i + 1 < argc) {
      options.meetingKeyPath = argv[++i];
    } else {
      return usage(argv[0]);
    }
  }

  const auto answerLoginAs = [&](portalserver::PortalServer& s) {
    if (user.empty()) return;
    if (passwordGiven) s.setLoginPassword(user, password);
    s.setFixture("ssoLogin.html", {{"status", 0}, {"msg", "登录成功"}, {"userId", user}, {"vid", "v-" + user},
                                   {"AuthUser_LoginId", user}, {"AuthUser_AuthToken", "demo-token-" + user}});
  };

  std::unique_ptr<portalserver::PortalServer> twin;
  if (tlsPort > 0) {
    portalserver::Options secure = options;
    if (!options.tls) {
      auto certs = portalserver::makeTestCertificates(certDir);
      if (!certs) {
        std::fprintf(stderr, "portal-server: cannot make test certificates in %s\n", certDir.c_str());
        return 1;
      }
      secure.certPath = certs->serverCert;
      secure.keyPath = certs->serverKey;
      std::printf("portal-server test CA: %s\n", certs->caCert.c_str());
    }
    secure.tls = true;
    options.tls = false;  // the first server stays plain
    twin = std::make_unique<portalserver::PortalServer>(secure);
    answerLoginAs(*twin);
    if (twin->start(tlsPort) == 0) {
      std::fprintf(stderr, "portal-server: cannot listen on 127.0.0.1:%d\n", tlsPort);
      return 1;
    }
    std::printf("portal-server listening on %s\n", twin->baseUrl().c_str());
  }

  options.fixturesAtOwnAddress = true;
  portalserver::PortalServer server(options);
  answerLoginAs(server);
  portalserver::serveDemoAttachments(server);
  if (server.start(port) == 0) {
    std::fprintf(stderr, "portal-server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("portal-server listening on %s\n", server.baseUrl().c_str());
  // The networks outside the phone beside the portal: a captive venue
  // Wi-Fi (probe page, portal and gateway) and the indoor position server.
  portalserver::DeviceNetworkServer devices;
  devices.setCaptive(true);
  if (devices.start() > 0) std::printf("device networks listening on %s\n", devices.baseUrl().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!g_stop) pause();
  server.stop();
  devices.stop();
  if (twin) twin->stop();
  return 0;
}
