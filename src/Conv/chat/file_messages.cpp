#include "Conv/chat/file_messages.h"

#include <filesystem>
#include <thread>

#include "Conv/chat_file_transfers.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_row.h"
#include "platform/checked_numbers.h"
#include "platform/ui/view_controller.h"
#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/file_list_view_controller.h"
#include "FileAssistant/look_file_view_controller.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"
#include "util/ui/KRVLoadingView.h"
#include "util/im_services.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace conv {

namespace {

constexpr int32_t kStateSendFailed = -1;
constexpr int32_t kStateSent = 1;
constexpr int32_t kFileStateUploadFailed = 3;
constexpr int32_t kStateExpired = 5;

int32_t recordFileSize(const ConvRecord& r) {
  const std::string s = r.file_size.get();
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
  return platform::integerInText<int32_t>(s, 0);
}

}  // namespace

// What the transfers and the picker see of the chat.
struct ChatFiles::Side : fileassistant::TransferScreen, FileListViewControllerDelegate {
  Side(ChatHost& h, ChatFiles::Screen& s) : host(h), screen(s), transfers(*this) {}

  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override {
    const int i = host.shownIndexOf(msgId);
    return i < 0 ? nullptr : host.shownRecords()[static_cast<size_t>(i)];
  }
  void recordChanged(const ConvRecord& record) override {
    const int i = host.shownIndexOf(record.msgId.get());
    if (i < 0) return;
    // While a transfer runs the record holds its state: the file checks of
    // a full refresh would read "not downloaded" before the first bytes.
    if (record.isDownLoading.get() || (record.msg_flag.get() == 0 && record.send_flag.get() == 2)) {
      host.forgetRowHeight(record.msgId.get());
      host.reloadRows();
      return;
    }
    // A file that came in is there for the other shown records of the same
    // file too: they are prepared again, before the row is redrawn.
    if (record.msg_type.get() == 4 && record.download_flag.get() == 1) updateConvFileRecordWithUrl(record);
    host.reloadRow(i);
  }
  void updateConvFileRecordWithUrl(const ConvRecord& done) {
    for (auto& r : host.shownRecords()) {
      if (r && r->msgId.get() != done.msgId.get() && r->msg_type.get() == 4 &&
          r->msg_body.get() == done.msg_body.get() && !r->isDownLoading.get()) {
        host.prepareAgain(*r);
      }
    }
  }
  void transferProgress(int32_t msgId, double fraction) override {
    const int i = host.shownIndexOf(msgId);
    if (i < 0) return;
    auto cell = host.chatTable().cellForRowAtIndexPath(host.indexPathOfShown(i));
    if (!cell) return;
    talkSessionUtil::showTransferProgress(*cell, fraction);
  }
  void fileExpired(const std::string& key) override {
    for (auto& r : host.shownRecords()) {
      if (r->msg_type.get() == 4 && r->msg_body.get() == key) {
        r->send_flag = kStateExpired;
        r->download_flag = 6;
      }
    }
    host.reloadRows();
    AlertView::make("", util::ui::localized("file_has_expired_tips"), nullptr, util::ui::localized("confirm"), {})
        ->show();
  }
  void askDownloadOnMobileData(const ConvRecord& record) override {
    const int32_t msgId = record.msgId.get();
    auto alert = AlertView::make(
        util::ui::appName(),
        util::ui::localized("confirm_to_download_file") + "【" + record.fileNameAndSize.get() + "】?", nullptr,
        util::ui::localized("cancel"), {util::ui::localized("confirm")});
    alert->tag = 100;
    std::weak_ptr<ViewController> weak = host.chatPage().weak_from_this();
    alert->completion = [this, weak, msgId](int index) {
      if (weak.lock() && index == 1) transfers.confirmDownload(msgId);
    };
    alert->show();
  }
  void transferFailed(int32_t, const std::string& message) override {
    AlertView::make("", message, nullptr, util::ui::localized("confirm"), {})->show();
  }
  void announce(const ConvRecord& record) override {
    const int32_t msgId = record.msgId.get();
    if (record.conv_id.get() == host.chatConvId() && host.shownIndexOf(msgId) >= 0) {
      host.sendRecord(
          record.msg_type.get(), record.msg_body.get(), recordFileSize(record), record.file_name.get(), std::to_string(msgId));
      return;
    }
    // The message goes out in its own conversation, also when the screen
    // shows another one by now.
    auto stored = host.storedRecord(std::to_string(msgId));
    const ConvRecord& r = stored ? *stored : record;
    conn::getConn()->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        r.conv_id.get(), r.conv_type.get(), r.msg_type.get(), recordFileSize(r), r.file_name.get(), r.msg_body.get(),
        r.origin_msg_id.get(), conn::getConn()->getCurrentTime(), r.receiptMsgFlag.get());
  }
  void fileBodyChanged(const std::string& oldBody, const std::string& newBody) override {
    for (auto& r : host.shownRecords()) {
      if (r->msg_type.get() == 4 && r->msg_body.get() == oldBody) r->msg_body = newBody;
    }
    host.reloadRows();
  }
  void fileListViewControllerClickOnBackBtnWithSelectFiles(
      FileListViewController&, const std::vector<std::shared_ptr<ConvRecord>>& files) override {
    screen.sendChosen(files);
  }
  void fileListViewControllerWillLeave(FileListViewController&) override { screen.pickerLeft(); }

  ChatHost& host;
  ChatFiles::Screen& screen;
  ChatFileTransfers transfers;
};

ChatFiles::ChatFiles(ChatHost& host, Screen screen) : host_(host), screen_(std::move(screen)) {}

ChatFiles::~ChatFiles() = default;

ChatFileTransfers& ChatFiles::transfers() {
  if (!side_) side_ = std::make_shared<Side>(host_, screen_);
  return side_->transfers;
}

void ChatFiles::openFileList() {
  if (!screen_.canSend()) {
    AlertView::make("", StringUtil::getLocalizableString("chats_talksession_group_remove_notice"), nullptr,
                    StringUtil::getLocalizableString("confirm"))
        ->show();
    return;
  }
  if (host_.chatIsMass()) return;
  transfers();
  auto picker = std::make_shared<FileListViewController>();
  picker->locaLFilesDelegate = side_.get();
  if (auto* nav = host_.chatPage().navigationController()) nav->pushViewController(picker, true);
}

bool ChatFiles::sendLocalFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0 || size > static_cast<uintmax_t>(INT32_MAX)) return false;
  // The name is the user's own file's; it is made safe like any other.
  const std::string name = util::safeFileComponent(fs::path(path).filename().string());
  if (name.empty()) return false;
  // Until the service names it, the body is a local stamp: the file's local
  // copy is made from it and the name.
  std::string body = StringUtil::currentTime();
  ConvRecord probe;
  probe.file_name = name;
  probe.msg_body = body;
  const fs::path folder = StringUtil::newRcvFilePath();
  for (int n = 1; fs::exists(folder / talkSessionUtil::getFileName(probe), ec); ++n) {
    body = StringUtil::currentTime() + std::to_string(n);
    probe.msg_body = body;
  }
  fs::create_directories(folder, ec);
  fs::copy_file(path, folder / talkSessionUtil::getFileName(probe), fs::copy_options::overwrite_existing, ec);
  if (ec) {
    LogUtil::debug("-[talkSessionViewController sendLocalFile] cannot copy the file: " + ec.message());
    return false;
  }
  auto id = host_.storeMediaRecord(4, body, static_cast<int32_t>(size), name);
  if (!id) return false;
  if (auto record = host_.storedRecord(*id)) host_.showNewRecord(record, true);
  transfers().startUpload(platform::leadingInteger<int>(*id, 0));
  return true;
}

void ChatFiles::onClickFileToStop(int32_t msgId) {
  const int i = host_.shownIndexOf(msgId);
  if (i >= 0) {
    const ConvRecord& record = *host_.shownRecords()[static_cast<size_t>(i)];
    if (record.msg_flag.get() == 0 && record.send_flag.get() == kFileStateUploadFailed) {
      screen_.offerResend(msgId);
      return;
    }
  }
  transfers().onClickFileToStop(msgId);
}

bool ChatFiles::didSelectFileRow(int index) {
  if (index < 0 || index >= static_cast<int>(host_.shownRecords().size())) return false;
  auto record = host_.shownRecords()[static_cast<size_t>(index)];
  if (record->msg_type.get() != 4) return false;
  ChatFileTransfers& files = transfers();
  const int32_t msgId = record->msgId.get();
  if (record->msg_flag.get() == 0) {
    // Own files: a tap stops an upload or starts a stopped one again.
    const int state = record->send_flag.get();
    if (state == 2 || state == 4) {
      files.onClickFileToStop(msgId);
      return true;
    }
  } else {
    switch (record->download_flag.get()) {
      case 3:
      case 5:
        files.onClickFileToStop(msgId);
        return true;
      case 0:
      case 4:
        if (!record->isFileExists.get()) {
          files.onClickFile(msgId);
          return true;
        }
        break;
      case 6:
        return true;
      default:
        break;
    }
  }
  if (!record->isFileExists.get()) return true;
  talkSessionUtil::sendReadNotice(*record);
  previewFileIndex_ = index;
  auto file = std::make_shared<FileRecord>();
  file->setConvRecord(record);
  auto viewer = std::make_shared<LookFileViewController>();
  viewer->setFileRecord(file);
  // The viewer's back button reads "back" rather than the chat's title.
  host_.chatPage().navigationItem().backBarButtonItem = platform::ui::BarButtonItem::withTitle(
      util::ui::localized("back"), platform::ui::BarButtonItemStyle::Bordered, nullptr);
  if (auto* nav = host_.chatPage().navigationController()) nav->pushViewController(viewer, false);
  return true;
}

void ChatFiles::addFileTaps(TableViewCell& cell) {
  addRowTap(host_, cell, tags::kFileControl, [this](int index) {
    if (index < 0 || index >= static_cast<int>(host_.shownRecords().size())) return;
    onClickFileToStop(host_.shownRecords()[static_cast<size_t>(index)]->msgId.get());
  });
}

void ChatFiles::autoDownloadMediaOfRecord(TableViewCell& cell, const std::shared_ptr<ConvRecord>& record) {
  if (!record || host_.chatIsMass() || record->msg_body.get().empty()) return;
  const int type = record->msg_type.get();
  if (type != 2 && type != 7) return;
  std::error_code ec;
  const std::string path = type == 2 ? talkSessionUtil::getAudioPath(*record) : talkSessionUtil::getLongMsgPath(*record);
  const bool present = fs::exists(path, ec);
  // A received clip on the device that was never played shows its dot.
  showUnheardDot(cell, *record, present);
  // An own record is on the service only once it was sent (a copy from
  // another device); one still on its way up has its file here.
  if (record->msg_flag.get() == 0 && record->send_flag.get() != kStateSent) return;
  if (present) {
    if (type == 7) talkSessionUtil::sendReadNotice(*record);
    return;
  }
  if (record->send_flag.get() == kStateSendFailed) return;  // the service left no usable file
  const int32_t id = record->msgId.get();
  auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell.contentView().viewWithTag(tags::kSpinner));
  auto spin = [spinner] {
    if (!spinner) return;
    spinner->hidden = false;
    spinner->startAnimating();
  };
  if (record->isDownLoading.get() || auto_fetch_pending_.count(id) > 0 || screen_.mediaTransfers().isTransferring(id)) {
    spin();
    return;
  }
  // A failed, stopped or expired download starts again only from the
  // user's tap on its mark, so a row drawn again never fetches twice.
  const int state = record->download_flag.get();
  if (state == 4 || state == 5 || state == 6) return;
  auto_fetch_pending_.insert(id);
  spin();
  // Started after the table has its rows: the start redraws the table.
  std::weak_ptr<ViewController> weak = host_.chatPage().weak_from_this();
  platform::RunLoop::main().post([this, weak, id] {
    if (!weak.lock()) return;
    auto_fetch_pending_.erase(id);
    if (host_.shownIndexOf(id) < 0) return;  // the list moved on to another chat
    ChatFileTransfers& media = screen_.mediaTransfers();
    media.startDownload(id);
    // No network: nothing started; the spinner stops (the next time the
    // row is built tries again).
    if (media.isTransferring(id)) return;
    const int index = host_.shownIndexOf(id);
    if (auto row = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index))) {
      if (auto* turning = dynamic_cast<ActivityIndicatorView*>(row->contentView().viewWithTag(tags::kSpinner))) {
        turning->stopAnimating();
        turning->hidden = true;
      }
    }
  });
}

void ChatFiles::showFileProgress(TableViewCell& cell, const ConvRecord& record) {
  if (record.msg_type.get() != 4) return;
  std::error_code ec;
  const bool present = fs::exists(talkSessionUtil::getFilePath(record), ec);
  const int32_t id = record.msgId.get();
  const bool uploading = present && record.msg_flag.get() == 0 &&
                         (record.send_flag.get() == 0 || record.send_flag.get() == 2);
  const bool running = transfers().isTransferring(id);
  const bool downloading = !present && record.download_flag.get() == 3 && running;
  if (!uploading && !downloading) return;
  // Up already and waiting for the server's answer: a full bar.
  const double done = running ? transfers().transferFraction(id) : record.send_flag.get() == 0 ? 1.0 : 0.0;
  talkSessionUtil::showTransferProgress(cell, done);
}

bool ChatFiles::downloadAgain(int32_t msgId) {
  const int i = host_.shownIndexOf(msgId);
  if (i < 0) return false;
  const ConvRecord& record = *host_.shownRecords()[static_cast<size_t>(i)];
  if (record.msg_flag.get() != 1 || host_.chatIsMass()) return false;
  // A received record whose download failed is fetched again at once: the
  // tap on its mark is the user's word, on mobile data too. With the legacy
  // service every kind by its plain address, with the resumable one a file
  // continues from its partial copy and the other kinds are fetched whole.
  const int32_t type = record.msg_type.get();
  if (type == 0) return true;
  ChatFileTransfers& chosen = type == 4 ? transfers() : screen_.mediaTransfers();
  if (type == 4 && !fileassistant::isLegacyMode()) {
    chosen.downloadResumeFile(msgId);
  } else {
    chosen.downloadFile(msgId);
  }
  return true;
}

}  // namespace conv
