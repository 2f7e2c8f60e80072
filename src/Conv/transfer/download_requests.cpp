// The download request of each file-service mode: the legacy one (the
// whole file, by the plain address of each kind) and the resumable one.
#include "Conv/transfer/transfer_hub.h"

#include <string>
#include <utility>

#include "Conv/transfer/transfer_files.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "store/records/server_config.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/im_services.h"

using conv::transfer::join;
using conv::transfer::localName;
using fileassistant::TransferRequest;

void ChatFileTransfers::Hub::downloadFile(Screen& acting, int32_t msgId) {
  if (!util::imServices()->isNetworkOk() || isTransferring(msgId)) return;
  if (!stoppedRequestGone(acting, msgId, &Hub::downloadFile)) return;
  auto record = recordToDownload(acting, msgId);
  if (!record) return;
  const int type = record->msg_type.get();
  const std::string body = record->msg_body.get();
  TransferRequest r;
  switch (type) {
    case 1:
      r.url = ServerConfig::getPicDownloadUrl() + fileassistant::escapeValue(body) +
              StringUtil::getDownloadAddStr(body);
      break;
    case 2:
    case 4:
      // Voice clips and files by the key before the first "_".
      r.url = fileassistant::legacyDownloadUrl(fileassistant::downloadToken(body));
      break;
    case 7:
      r.url = ServerConfig::getLongMsgDownloadUrl() + fileassistant::escapeValue(body) +
              StringUtil::getDownloadAddStr(body);
      break;
    default:
      return;  // a kind without a file of its own
  }
  r.destinationPath = join(StringUtil::newRcvFilePath(), localName(*record));
  r.temporaryPath = join(StringUtil::newRcvFileTemPath(), fileassistant::partialFileName(msgId, type));
  // A legacy download starts from the beginning each time, and makes no
  // "file_download" row: its states change a row only where a resumable
  // start made one.
  r.allowResume = false;
  LogUtil::debug("-[talkSessionViewController downloadFile:andCell:],file url is " + util::urlWithoutQuery(r.url));
  runDownload(acting, record, std::move(r), false);
}

void ChatFileTransfers::Hub::downloadResumeFile(Screen& acting, int32_t msgId) {
  if (!util::imServices()->isNetworkOk() || isTransferring(msgId)) return;
  if (!stoppedRequestGone(acting, msgId, &Hub::downloadResumeFile)) return;
  auto record = recordToDownload(acting, msgId);
  if (!record) return;
  const bool legacy = fileassistant::isLegacyMode();
  const int type = record->msg_type.get();
  const std::string body = record->msg_body.get();
  const std::string key = fileassistant::downloadToken(body);
  TransferRequest r;
  if (type == 1) {
    r.url = fileassistant::pictureDownloadUrl(body);
  } else if (type == 4 && legacy) {
    r.url = fileassistant::legacyDownloadUrl(key);
  } else {
    r.url = fileassistant::resumableDownloadUrl(type == 7 ? body : key);
  }
  r.destinationPath = join(StringUtil::newRcvFilePath(), localName(*record));
  r.temporaryPath = join(StringUtil::newRcvFileTemPath(), fileassistant::partialFileName(msgId, type));
  // Both interfaces go on from the partial file (a server that ignores the
  // range answers 200 and the file starts again).
  r.allowResume = true;
  LogUtil::debug("-[talkSessionViewController downloadResumeFile:andCell:] url is " +
                 util::urlWithoutQuery(r.url));
  runDownload(acting, record, std::move(r), true);
}
