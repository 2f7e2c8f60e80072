// The transfers of message files as the file screens use them. The chat
// library implements it (ChatFileTransfers) and the app installs the
// factory, because the chat sits above the file screens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "store/records/conv_record.h"

namespace fileassistant {

// What a screen lends the transfers: its shown records and their redrawing.
class TransferScreen {
 public:
  virtual ~TransferScreen() = default;
  // The shown record with the id, or none (the stored one is used then).
  virtual std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) {
    (void)msgId;
    return nullptr;
  }
  virtual void recordChanged(const ConvRecord& record) { (void)record; }
  virtual void transferProgress(int32_t msgId, double fraction) {
    (void)msgId;
    (void)fraction;
  }
  // Every file message with this key has expired on the service (the store
  // is already marked): mark the shown ones, show the notice.
  virtual void fileExpired(const std::string& key) { (void)key; }
  // On mobile data a download is asked for first; "confirm" answers with
  // confirmDownload(msg id).
  virtual void askDownloadOnMobileData(const ConvRecord& record) { (void)record; }
  // A transfer failed for a local reason (full disk, unwritable folder);
  // the message is the interface's own text for it, the detail is logged.
  virtual void transferFailed(int32_t msgId, const std::string& message) {
    (void)msgId;
    (void)message;
  }
  // The record's file is on the service under its new body: announce it.
  virtual void announce(const ConvRecord& record) { (void)record; }
  // The stored file messages of one body now carry another (their local
  // file was renamed with it): the shown ones follow.
  virtual void fileBodyChanged(const std::string& oldBody, const std::string& newBody) {
    (void)oldBody;
    (void)newBody;
  }
};

class TransferService {
 public:
  virtual ~TransferService() = default;
  virtual void onClickFile(int32_t msgId) = 0;
  virtual void confirmDownload(int32_t msgId) = 0;
  virtual void onClickFileToStop(int32_t msgId) = 0;
  virtual bool isTransferring(int32_t msgId) const = 0;
  // A freshly loaded record takes over the live state (downloading,
  // uploading) of the transfer that runs for its message, if any.
  virtual void takeOverTransferState(ConvRecord& record) const { (void)record; }
};

using TransferServiceFactory = std::function<std::unique_ptr<TransferService>(TransferScreen&)>;
void setTransferServiceFactory(TransferServiceFactory factory);
// None until the app installed the factory.
std::unique_ptr<TransferService> makeTransferService(TransferScreen& screen);

}  // namespace fileassistant
