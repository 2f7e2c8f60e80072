// The access port and the IM port together, the access port assigning the IM
// port by default: what a client needs to connect and log in; and the HTTP
// file service beside them, serving the IM port's directory.
#pragma once

#include <memory>
#include <optional>

#include "imserver/access_server.h"
#include "imserver/file_service.h"
#include "imserver/im_server.h"

namespace imserver {

class ServerPair {
 public:
  explicit ServerPair(Directory directory = Directory::demo(), std::optional<RsaKeyPair> key = std::nullopt)
      : im_(std::move(directory), key), files_([this] { return im_.directory(); }) {
    im_.setFileService(&files_);
  }
  ~ServerPair() { stop(); }
  ServerPair(const ServerPair&) = delete;
  ServerPair& operator=(const ServerPair&) = delete;

  // Starts both (0 picks free ports); the advertised IM host is 127.0.0.1
  // unless another is given.
  bool start(uint16_t accessPort = 0, uint16_t imPort = 0, const std::string& imHost = "127.0.0.1",
             uint16_t filePort = 0) {
    if (!im_.start(imPort) || !access_.start(accessPort) || !files_.start(filePort)) return false;
    access_.setDefaultReply(AccessReply::assign(imHost, im_.port()));
    return true;
  }
  void stop() {
    files_.stop();
    access_.stop();
    im_.stop();
  }

  AccessServer& access() { return access_; }
  ImServer& im() { return im_; }
  FileService& files() { return files_; }
  // The reply that assigns our IM server, as a base for scripted answers.
  AccessReply assignReply() const { return AccessReply::assign("127.0.0.1", im_.port()); }

 private:
  ImServer im_;
  AccessServer access_;
  FileService files_;
};

}  // namespace imserver
