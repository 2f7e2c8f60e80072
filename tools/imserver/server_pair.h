// The access port and the IM port together, the access port assigning the IM
// port by default: what a client needs to connect and log in.
#pragma once

#include <memory>
#include <optional>

#include "imserver/access_server.h"
#include "imserver/im_server.h"

namespace imserver {

class ServerPair {
 public:
  explicit ServerPair(Directory directory = Directory::demo(), std::optional<RsaKeyPair> key = std::nullopt)
      : im_(std::move(directory), key) {}

  // Starts both (0 picks free ports); the advertised IM host is 127.0.0.1
  // unless another is given.
  bool start(uint16_t accessPort = 0, uint16_t imPort = 0, const std::string& imHost = "127.0.0.1") {
    if (!im_.start(imPort) || !access_.start(accessPort)) return false;
    access_.setDefaultReply(AccessReply::assign(imHost, im_.port()));
    return true;
  }
  void stop() {
    access_.stop();
    im_.stop();
  }

  AccessServer& access() { return access_; }
  ImServer& im() { return im_; }
  // The reply that assigns our IM server, as a base for scripted answers.
  AccessReply assignReply() const { return AccessReply::assign("127.0.0.1", im_.port()); }

 private:
  ImServer im_;
  AccessServer access_;
};

}  // namespace imserver
