/*
 * Turns conversation records into what a message row needs: derived flags, the local files it can
 * show, and its size and height. setPropertyOfConvRecord goes first, because the text sizing reads
 * the link and face flags it sets. getMsgBodyHeight then picks a sizing method by msg_type, which
 * stores msgSize (and a picture for some types) in the record, and adds the spacing around it.
 * Folders, font size, download states and the connection are reached through one process-wide
 * RenderServices object that can be replaced. File checks use a plain stat, or the folder listings
 * of a FileCheckPass while one is open on the calling thread.
 */
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

#include "FileAssistant/transfer/transfer_urls.h"
#include "Conv/render/face_tokens.h"
#include "Conv/render/link_taps.h"
#include "Conv/render/text_link_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "session/conn.h"
#include "store/file_assistant_doa.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/number_text.h"
#include "util/safe_path.h"
#include "util/utf8.h"

namespace conv {

namespace fs = std::filesystem;
using platform::ui::Font;
using platform::ui::Size;
using platform::ui::TextMeasurer;

// --- services ---

std::string RenderServices::receiveFolder() const { return StringUtil::newRcvFilePath(); }
std::string RenderServices::receiveTempFolder() const { return StringUtil::newRcvFileTemPath(); }

// The string form of the setting wins when it is present, and the integer form is read only
// without it. Sizes from 1 to 64 are kept, so 64 stays 64 and 65 gives 16.
double RenderServices::chatFontSize() const {
  const auto stored = UserDefaults::getStringValueForKey("custom_font_size");
  const int32_t size = stored ? util::intValue(*stored) : UserDefaults::getIntValueForKey("custom_font_size");
  // A stored size no one could read falls back to the default as well.
  return size > 0 && size <= 64 ? size : 16;
}

std::string RenderServices::displayTime(const std::string& msgTime) const {
  return StringUtil::getDisplayTime_day(msgTime);
}

// A row with an empty download_id counts as not found. Returning nullopt for it keeps a missing
// entry apart from a stored state of 0.
std::optional<int32_t> RenderServices::storedDownloadState(const std::string& downloadId) const {
  const auto row = FileAssistantDOA::getDatabase()->getDownloadFileWithUploadid(downloadId);
  if (row.download_id.empty()) return std::nullopt;
  return row.download_state;
}

void RenderServices::storeDownloadState(const std::string& downloadId, int32_t state) {
  FileAssistantDOA::getDatabase()->updateDownloadStateWithDownloadidWithState(downloadId, state);
}

void RenderServices::removeRecordFromDownloadList(int32_t msgId) {
  talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(msgId);
}

// The probe carries nothing but msgId, so the lookup cannot depend on the real record's other
// fields.
bool RenderServices::isDownloading(int32_t msgId) const {
  ConvRecord probe;
  probe.msgId = msgId;
  return talkSessionUtil2::getTalkSessionUtil().isRecordInDownloadList(probe);
}

// May return null, so callers must cope with having no picture.
platform::ui::ImagePtr RenderServices::bundleImage(const std::string& fileName) const {
  const std::string path = StringUtil::getImageByResName(fileName);
  if (path.empty()) return nullptr;
  return platform::ui::Image::fromFile(path);
}

platform::ui::ImagePtr RenderServices::fileTypeIcon(const std::string& fileName) const {
  // The named picture (shipped at scale 2); without artwork a placeholder
  // of the icon's size, so the card still has its height.
  return platform::ui::Image::pictureNamed(StringUtil::getFileDefaultImageName(fileName), Size{40, 46});
}

// Returns false without trying to send when there is no connection.
bool RenderServices::sendMsgReadNotice(const ConvRecord& record) {
  const auto connection = conn::getConn();
  return connection && connection->sendMsgReadNotice(record);
}

namespace {

// True for a received message (msg_flag 1) that is a receipt message and whose readNoticeFlag is
// still 0.
bool awaitsReadNotice(const ConvRecord& record) {
  return record.msg_flag.get() == 1 && record.isReceiptMsg() && record.readNoticeFlag.get() == 0;
}

// The installed services: the owner is kept under the mutex, readers take
// the raw pointer without locking (every row asks for it several times).
std::mutex& servicesMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<RenderServices>& servicesOwner() {
  static std::shared_ptr<RenderServices> owner = std::make_shared<RenderServices>();
  return owner;
}
std::atomic<RenderServices*>& servicesPointer() {
  // Seeding the pointer from the owner builds the default services on first use, so renderServices
  // has an object to return even before setRenderServices has been called.
  static std::atomic<RenderServices*> pointer{servicesOwner().get()};
  return pointer;
}

// Being thread-local, a pass serves only the thread that opened it and needs no lock. The pointer
// does not own the pass, and it is null while none is open.
thread_local talkSessionUtil::FileCheckPass* openPass = nullptr;

// stat follows links, so a link to a regular file counts, while a folder does not. An empty path
// is false without a system call.
bool statSaysRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Message lists check several files per record; a plain stat and string
// joining keep that cheap (the results are those of std::filesystem), and a
// pass over many records reads each busy folder once.
bool fileExists(const std::string& path) {
  if (auto* pass = openPass) return pass->isRegularFile(path);
  return statSaysRegularFile(path);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  // The name goes through safeFileComponent before either return, so no path is built from the raw
  // name. The folders "/a" and "/a/" give the same result, as a slash is added only when missing.
  std::string safe = util::safeFileComponent(name);
  if (folder.empty()) return safe;
  std::string out;
  out.reserve(folder.size() + 1 + safe.size());
  out += folder;
  if (out.back() != '/') out += '/';
  out += safe;
  return out;
}

// Every match of the message detector needs a "://" (a scheme), a "." between
// two host characters (a bare host), an "@" (a mail address) or seven digits
// (a phone number); most chat lines hold none of them and need no detection.
bool isAsciiHostChar(char c) {
  // Plain comparisons do not depend on the locale, and they are well defined for the bytes of
  // multi-byte UTF-8 characters, which may be negative as char and simply fail here.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// True only means that the detector has to run, so a false alarm costs time but changes no result.
// Digits are counted over the whole text without a reset: "12 ab 34567" reaches seven and returns
// true.
bool mayHoldLinkOrPhone(std::string_view text) {
  int digits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '@') return true;
    // Both neighbours are checked so that ordinary punctuation does not trigger detection: "a.b"
    // passes, while "Hi. Bye" and "ok..." do not.
    if (c == '.' && i > 0 && i + 1 < text.size() && isAsciiHostChar(text[i - 1]) &&
        isAsciiHostChar(text[i + 1])) {
      return true;
    }
    if (c == ':' && text.substr(i, 3) == "://") return true;
    if (c >= '0' && c <= '9' && ++digits >= 7) return true;
  }
  return false;
}

platform::ui::ImagePtr imageIfPresent(const std::string& path) {
  return fileExists(path) ? platform::ui::Image::fromFile(path) : nullptr;
}

std::optional<std::string> readWholeFile(const std::string& path) {
  // Checking for a regular file first keeps folders out, since opening one as a stream can succeed
  // on some systems.
  if (!fileExists(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // Inserting an empty buffer sets the fail state of the output stream, but str() still returns an
  // empty string. An empty file therefore gives empty content, not nullopt.
  out << in.rdbuf();
  return out.str();
}


}  // namespace

// --- file checks of a pass ---

talkSessionUtil::FileCheckPass::FileCheckPass() : outermost_(openPass == nullptr) {
  // A nested pass leaves the pointer alone, so checks in the inner scope go on using the listings
  // the outer pass already has.
  if (outermost_) openPass = this;
}

talkSessionUtil::FileCheckPass::~FileCheckPass() {
  // Only the pass that installed itself clears the pointer, so the end of a nested one does not
  // end the outer one. A pass must be destroyed on the thread that created it, because openPass is
  // thread-local.
  if (outermost_) openPass = nullptr;
}

talkSessionUtil::FileCheckPass* talkSessionUtil::FileCheckPass::current() { return openPass; }

// Answers from a per-folder set of file names once a folder has been asked about often enough, and
// by stat before that. A listing is not refreshed, so files added or removed after it was read go
// unnoticed until the pass ends; keep passes short.
bool talkSessionUtil::FileCheckPass::isRegularFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Without both a folder part and a name there is nothing to look up in a listing.
  if (slash == std::string::npos || slash + 1 == path.size()) return statSaysRegularFile(path);
  const std::string name = path.substr(slash + 1);
  if (name == "." || name == "..") return statSaysRegularFile(path);
  // The key keeps its trailing slash, so "/a/b" is filed under "/a/" and a file in the root under
  // "/".
  Folder& folder = folders_[path.substr(0, slash + 1)];
  if (!folder.listed) {
    // With a threshold of 3, the first two checks of a folder use stat and the third reads the
    // listing. A folder asked about once or twice is then not read in full.
    if (++folder.checks < kChecksBeforeListing) return statSaysRegularFile(path);
    // Set before the folder is opened, so one that does not exist is remembered as an empty
    // listing and is not tried again.
    folder.listed = true;
    // For a file in the root the part before the slash is empty, and opendir would fail on it.
    const std::string dirPath = slash == 0 ? "/" : path.substr(0, slash);
    if (DIR* dir = ::opendir(dirPath.c_str())) {
      // The descriptor belongs to dir and is closed by closedir, so it must not be closed
      // separately.
      const int fd = ::dirfd(dir);
      while (const dirent* entry = ::readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
          // The kind is not in the listing, or a link: ask as stat would.
          struct stat st {};
          // Flag 0 makes fstatat follow links, which keeps the answer equal to that of
          // statSaysRegularFile.
          regular = ::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) folder.files.emplace(entry->d_name);
      }
      ::closedir(dir);
    }
    // A folder that cannot be read holds no file a stat could find either,
    // but for one that may be searched and not listed: ask it file by file.
    else if (errno == EACCES) {
      // Starting again from the lowest int keeps the count under the threshold for the rest of the
      // pass, so each later check goes straight to stat without another failing opendir.
      folder.listed = false;
      folder.checks = std::numeric_limits<int>::min();
      return statSaysRegularFile(path);
    }
  }
  return folder.files.contains(name);
}

// The reference does not own the services. Do not keep it across a call to setRenderServices,
// which may destroy the object behind it.
RenderServices& renderServices() { return *servicesPointer().load(std::memory_order_acquire); }

// Passing null puts the default services back, so the stored pointer does not become null. The
// mutex only orders callers of this function among themselves; readers do not take it.
void setRenderServices(std::shared_ptr<RenderServices> services) {
  std::lock_guard lock(servicesMutex());
  // The services are replaced at start-up and in tests, while no row is
  // being prepared, so the previous ones may go at once.
  servicesOwner() = services ? std::move(services) : std::make_shared<RenderServices>();
  // The release store pairs with the acquire load in renderServices: a reader that sees the new
  // pointer also sees the object fully built.
  servicesPointer().store(servicesOwner().get(), std::memory_order_release);
}

// --- shared sizes ---

Size MessageSizes::getTextMessageViewSize(const std::vector<std::string>& runs, double maxWidth) {
  // The height of one sample character serves both as the line height and as the side of the
  // square a face takes.
  const Font font = Font::systemFont(renderServices().chatFontSize());
  return getTextMessageViewSize(runs, maxWidth, font, TextMeasurer::current().sizeOfLine("我", font).height);
}

Size MessageSizes::getTextMessageViewSize(const std::vector<std::string>& runs, double maxWidth,
                                          const Font& font, double line) {
  const auto& measurer = TextMeasurer::current();
  double x = 0;
  int lines = 1;
  for (const auto& run : runs) {
    if (isFaceRun(run)) {
      x += line;
      if (x > maxWidth) {
        x = line;
        ++lines;
      }
      continue;
    }
    for (const char16_t unit : platform::ui::toUtf16(run)) {
      if (unit == u'\n' || unit == u'\r') {
        ++lines;
        x = 0;
        continue;
      }
      const double w = measurer.advance(unit, font);
      x += w;
      // The unit that overflows opens the next line, so x restarts at its width and not at 0.
      if (x > maxWidth) {
        x = w;
        ++lines;
      }
    }
  }
  // A single line keeps its natural width so that a short message gets a narrow bubble; wrapped
  // text takes the full width. No runs at all give width 0 and the height of one line.
  if (lines == 1) return Size{x, line};
  return Size{maxWidth, line * lines};
}

// Scales the longer side down to 120 and then applies minimums of 55 by 40, which may change the
// proportions: 1200 by 600 becomes 120 by 60, but 240 by 20 becomes 120 by 10 and is then raised
// to 120 by 40. A null image is accepted.
Size MessageSizes::getImageDisplaySize(const platform::ui::ImagePtr& image) {
  Size size = image ? image->size() : Size{};
  if (size.width > 0 && size.height > 0) {
    const double r = size.width / size.height;
    if (r >= 1 && size.width >= 120) {
      size = Size{120, 120 / r};
    } else if (r < 1 && size.height >= 120) {
      size = Size{120 * r, 120};
    }
  }
  size.height = std::max(size.height, 40.0);
  size.width = std::max(size.width, 55.0);
  return size;
}

// --- properties ---

void talkSessionUtil::setPropertyOfConvRecord(ConvRecord& record) {
  // Besides the record, the file branch may change the stored download state and the download
  // list, so this call is more than a refresh of display fields.
  auto& services = renderServices();
  record.tryCount = 0;
  record.msgTimeDisplay = services.displayTime(record.msg_time.get());
  const int32_t type = record.msg_type.get();
  if (type == 0) {
    const std::string body = record.msg_body.get();
    if (mayHoldLinkOrPhone(body) && messageLinkDetector().firstMatch(body)) {
      // isTextPic keeps its old value here, which does no harm because getTextMsgSize tests
      // isLinkText first.
      record.isLinkText = true;
    } else {
      record.isLinkText = false;
      // Looks for a face token by comparing the first "[/" with the first "]". In "hi [/x]" they
      // are at 3 and 6, so the text counts as holding faces.
      const size_t open = body.find("[/");
      const size_t close = body.find(']');
      record.isTextPic = open != std::string::npos && close != std::string::npos && open < close;
    }
  } else if (type == 2) {
    record.isAudioExist = fileExists(getAudioPath(record));
  } else if (type == 1) {
    record.isBigPicExist = fileExists(getBigPicPath(record));
    record.isSmallPicExist = fileExists(getSmallPicPath(record));
  } else if (type == 7) {
    record.isLongMsgExist = fileExists(getLongMsgPath(record));
  } else if (type == 4) {
    // The same id is used to read and to write the stored state, so it must be built the same way
    // for both.
    const std::string downloadId = FileAssistantDOA::transferIdOf(record.msgId.get(), record.recordType.get() == 2);
    // The finished file is looked for first and outranks a partial file or an old stored state.
    // Finding it brings the record, the store and the download list into agreement.
    if (fileExists(getFilePath(record))) {
      record.isFileExists = true;
      record.download_flag = 1;
      services.storeDownloadState(downloadId, 1);
      services.removeRecordFromDownloadList(record.msgId.get());
    } else if (fileExists(getTempFilePath(record))) {
      record.isFileExists = false;
      // Without a stored row the record keeps the download_flag it already has.
      if (auto state = services.storedDownloadState(downloadId)) record.download_flag = *state;
    } else {
      record.isFileExists = false;
      // Tested before the download list, and it leaves the stored state as it is.
      if (record.send_flag.get() == 5) {
        record.download_flag = 6;
      } else if (services.isDownloading(record.msgId.get())) {
        // Running, before its first bytes made the partial file: the row
        // stays "downloading".
        record.download_flag = 3;
      } else {
        // With no file, no partial file and no running transfer, an older state would be
        // misleading, so both the record and the store go back to 0.
        record.download_flag = 0;
        services.storeDownloadState(downloadId, 0);
      }
    }
    record.fileNameAndSize = record.file_name.get() + "(" +
                             StringUtil::getDisplayFileSize(util::intValue(record.file_size.get())) +
                             ")";
  }
}

// --- heights and sizes ---

double talkSessionUtil::getTimeHeight(const ConvRecord& record) {
  if (!record.isTimeDisplay.get()) return 0;
  // The time never wraps: its height is that of its lines.
  return TextMeasurer::current().unboundedHeight(record.msg_time.get(), Font::systemFont(12)) + 6 + 8;
}

double talkSessionUtil::getReceiptTipsHeight(const ConvRecord& record) {
  // Zero for other messages lets getMsgBodyHeight add this height without a test of its own.
  if (!record.isReceiptMsg()) return 0;
  return TextMeasurer::current().unboundedHeight(record.receiptTips.get(), Font::systemFont(14)) + 6;
}

// Sizes the body first, which overwrites msgSize in the record, and then adds the spacing for its
// type. A received text 20 high gives max(20 + 20, 45) = 45, plus 18 and 20, so 83 before the time
// and the receipt tips.
double talkSessionUtil::getMsgBodyHeight(ConvRecord& record) {
  const double time = getTimeHeight(record);
  const int32_t type = record.msg_type.get();
  switch (type) {
    case 0: getTextMsgSize(record); break;
    case 1: getPicMsgSize(record); break;
    case 2: getAudioMsgSize(record); break;
    case 4: getFileMsgSize(record); break;
    case 7: getLongMsgSize(record); break;
    // Type 8 returns at once, with no bubble minimum, no difference between sent and received, and
    // no receipt tips.
    case 8: getGroupInfoSize(record); return time + record.msgSize.get().height + 25;
    // A type without a sizing method keeps whatever msgSize the record already holds.
    default: break;
  }
  const double bodyHeight = record.msgSize.get().height;  // read once: every read locks
  // Audio already has its fixed height of 44, so it gets neither the extra 20 nor the minimum of
  // 45.
  double bubble = type == 2 ? bodyHeight : std::max(bodyHeight + 20, 45.0);
  const bool received = record.msg_flag.get() == 1;
  switch (type) {
    case 0: bubble += received ? 18 : 0; break;
    case 1: bubble += received ? 6 : -11; break;
    case 2: bubble += received ? 20 : 4; break;
    case 4: bubble += received ? 20 : -1; break;
    case 7: bubble += received ? 24 : 6; break;
    default: break;
  }
  // Records of type 1 get 10 below the bubble instead of 20 and no receipt tips.
  if (record.recordType.get() == 1) return time + bubble + 10;
  return time + bubble + 20 + getReceiptTipsHeight(record);
}

void talkSessionUtil::getTextMsgSize(ConvRecord& record) {
  const std::string body = record.msg_body.get();
  const Font font = Font::systemFont(renderServices().chatFontSize());
  if (record.isLinkText.get()) {
    // Link text takes the size of the view that shows it.
    record.msgSize = TextLinkView::sizeOfText(body, kTextMaxWidth);
    return;
  }
  if (record.isTextPic.get()) {
    // The body is split into text and face runs, because a face takes the space of its square and
    // not that of its token's characters.
    std::vector<std::string> runs;
    MessageView::getMessageView().getImageRange(body, runs);
    record.msgSize = MessageSizes::getTextMessageViewSize(runs, kTextMaxWidth);
    return;
  }
  record.msgSize = getSizeOfTextMsgWithFontWithMaxWidth(body, font, kTextMaxWidth);
}

void talkSessionUtil::getPicMsgSize(ConvRecord& record) {
  // Prefers the big picture, then the small one, then the bundled default. The chosen image is
  // stored in the record, so the size computed here belongs to the picture kept there.
  platform::ui::ImagePtr image = imageIfPresent(getBigPicPath(record));
  if (!image) image = imageIfPresent(getSmallPicPath(record));
  if (!image) image = renderServices().bundleImage("default_pic.png");
  record.imageDisplay = image;
  record.msgSize = MessageSizes::getImageDisplaySize(image);
}

void talkSessionUtil::getAudioMsgSize(ConvRecord& record) {
  // file_size is read here as a length in seconds, and a negative value counts as 0. The width
  // grows by 2.8 a second: 10 seconds give 78, and from 60 seconds on it stays at 218.
  const double seconds = std::max(0, util::intValue(record.file_size.get()));
  record.msgSize = Size{std::min(50 + 2.8 * seconds, 218.0), 44};
}

void talkSessionUtil::getFileMsgSize(ConvRecord& record) {
  auto icon = renderServices().fileTypeIcon(record.file_name.get());
  record.imageDisplay = icon;
  // Without an icon the height is 0, and the minimum in getMsgBodyHeight still gives the bubble
  // 45.
  record.msgSize = Size{200, icon ? icon->size().height : 0};
}

void talkSessionUtil::getLongMsgSize(ConvRecord& record) {
  // The text in file_name stands in while the long text's file is missing, unreadable or not valid
  // UTF-8, so the row still has something to measure.
  std::string text = record.file_name.get();
  if (auto content = readWholeFile(getLongMsgPath(record)); content && util::isValidUtf8(*content)) {
    text = std::move(*content);
  }
  record.msgSize = getSizeOfTextMsgWithFontWithMaxWidth(
      text, Font::systemFont(renderServices().chatFontSize()), kTextMaxWidth);
}

void talkSessionUtil::getGroupInfoSize(ConvRecord& record) {
  record.msgSize = getSizeOfTextMsgWithFontWithMaxWidth(
      record.msg_body.get(), Font::systemFont(renderServices().chatFontSize() - 2),
      kGroupInfoMaxWidth);
}

Size talkSessionUtil::getSizeOfTextMsgWithFontWithMaxWidth(const std::string& text, const Font& font,
                                                           double maxWidth) {
  if (text.empty()) return Size{};
  Size size = TextMeasurer::current().boundingSize(text, font, Size{maxWidth, 0});
  // Keeps the reported width within the limit even if the measurer returns slightly more.
  size.width = std::min(size.width, maxWidth);
  return size;
}

double talkSessionUtil::measureHeightOfUITextView(const platform::ui::TextView& textView) {
  const auto& inset = textView.textContainerInset;
  const auto& content = textView.contentInset;
  // Everything that narrows the text is taken off the width before measuring; the vertical insets
  // are added to the height afterwards.
  const double across = inset.left + inset.right + 2 * platform::ui::TextView::kLineFragmentPaddingPoints +
                        content.left + content.right;
  const double down = inset.top + inset.bottom + content.top + content.bottom;
  std::string text = textView.text();
  // A line break at the end opens an empty last line, and the added character makes sure it is
  // measured. Only the local copy of the text changes.
  if (text.ends_with('\n')) text += "-";
  // Insets wider than the view would leave a zero or negative width, so at least 1 is used.
  const double width = std::max(1.0, textView.bounds().width() - across);
  const Size size = TextMeasurer::current().boundingSize(text, textView.font, Size{width, 0});
  return std::ceil(size.height) + down;
}

// --- picture scaling ---

Size talkSessionUtil::getImageSizeAfterCropForUpload(Size image) {
  const Size pixels = platform::ui::Screen::pixelSize();
  return getImageSizeAfterCropForUpload(image, pixels.width == 640 && pixels.height == 1136);
}

Size talkSessionUtil::getImageSizeAfterCropForUpload(Size image, bool tallScreen) {
  // An empty Size means that no scaling applies, here for unusable input and below for images
  // within the limits. Callers must test for it before using the result as dimensions.
  if (image.width <= 0 || image.height <= 0) return Size{};
  const double heightLimit = tallScreen ? 1136 : 960;
  const double r = image.width / image.height;
  // Wide images are limited by width alone and the others by height alone: 1280 by 960 becomes 640
  // by 480, and 1000 by 2000 becomes 480 by 960, or 568 by 1136 on the tall screen.
  if (r > 1 && image.width > 640) return Size{640, 640 / r};
  if (r <= 1 && image.height > heightLimit) return Size{heightLimit * r, heightLimit};
  return Size{};
}

// Limits the longer side to 1280, so 2560 by 1440 becomes 1280 by 720. An empty Size again means
// that there is nothing to scale.
Size talkSessionUtil::getImageSizeAfterCrop(Size image) {
  if (image.width <= 0 || image.height <= 0) return Size{};
  const double r = image.width / image.height;
  if (r > 1 && image.width > 1280) return Size{1280, 1280 / r};
  if (r <= 1 && image.height > 1280) return Size{1280 * r, 1280};
  return Size{};
}

Size talkSessionUtil::getImageSizeAfterCropForPomvel(Size image) {
  LogUtil::debug("---width,height ---  " + std::to_string(image.width) + "  , " +
                 std::to_string(image.height));
  // Unlike the other scaling methods, this one returns the input itself when no scaling is needed.
  // The division is reached only with a width above 1080, so it needs no check for zero.
  if (image.width > 1080) return Size{1080, 1080 * image.height / image.width};
  return image;
}

Size talkSessionUtil::getLogoImageSize(Size image) {
  if (image.width <= 0 || image.height <= 0) return Size{};
  // Only the width is limited: 200 by 50 becomes 100 by 25, while a narrow image of any height
  // gives an empty Size.
  if (image.width > 100) return Size{100, 100 / (image.width / image.height)};
  return Size{};
}

// --- local files ---

std::string talkSessionUtil::getBigPicPath(const ConvRecord& record) {
  // Pictures are found through msg_body, not file_name. The small version differs only by its
  // "small" prefix, so both names must change together.
  return joinPath(renderServices().receiveFolder(), record.msg_body.get() + ".png");
}

std::string talkSessionUtil::getSmallPicPath(const ConvRecord& record) {
  return joinPath(renderServices().receiveFolder(), "small" + record.msg_body.get() + ".png");
}

std::string talkSessionUtil::getAudioPath(const ConvRecord& record) {
  // An empty path fails every file check, so a record without a file name counts as having no
  // audio.
  if (record.file_name.get().empty()) return {};
  return joinPath(renderServices().receiveFolder(), record.file_name.get());
}

std::string talkSessionUtil::getLongMsgPath(const ConvRecord& record) {
  return joinPath(renderServices().receiveFolder(), record.msg_body.get() + ".txt");
}

std::string talkSessionUtil::getFilePath(const ConvRecord& record) {
  return joinPath(renderServices().receiveFolder(), getFileName(record));
}

std::string talkSessionUtil::getTempFilePath(const ConvRecord& record) {
  // The partial file the transfers write: named from local ids only, never
  // from a name a peer chose.
  return joinPath(renderServices().receiveTempFolder(),
                  fileassistant::partialFileName(record.msgId.get(), record.msg_type.get()));
}

std::string talkSessionUtil::getFileName(const ConvRecord& record) {
  // The local name depends on both file_name and msg_body, so code looking for a received file
  // should go through getFilePath and not join file_name itself.
  return util::receivedFileLocalName(record.file_name.get(), record.msg_body.get());
}

// Takes what follows the last dot, in its original case: "a.tar.gz" gives "gz". A name ending in a
// dot gives an empty string, and one without a dot gives nullopt.
std::optional<std::string> talkSessionUtil::getFileExt(const ConvRecord& record) {
  const std::string name = record.file_name.get();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  return name.substr(dot + 1);
}

// --- read notices ---

bool talkSessionUtil::sendReadNotice(const ConvRecord& record) {
  (void)awaitsReadNotice(record);
  return false;
}

bool talkSessionUtil::sendReadNoticeByHand(const ConvRecord& record) {
  // Once readNoticeFlag is set, a repeated call sends nothing. The flag is not set here, and false
  // covers both a record that needs no notice and a failed send.
  if (!awaitsReadNotice(record)) return false;
  return renderServices().sendMsgReadNotice(record);
}

// --- colours ---

platform::ui::Color talkSessionUtil::getBgColorOfModifyGroupNameButton() {
  return platform::ui::Color::rgb255(243, 245, 242);
}
platform::ui::Color talkSessionUtil::getBgColorOfReceiptModelColor() {
  return platform::ui::Color::rgb255(102, 153, 0, 0.8);
}
platform::ui::Color talkSessionUtil::getHLBgColorOfReceiptModelColor() {
  // Differs from the normal receipt colour only in green, 204 instead of 153; keep the opacity of
  // 0.8 the same in both.
  return platform::ui::Color::rgb255(102, 204, 0, 0.8);
}
platform::ui::Color talkSessionUtil::getReceiptTipsColorOfActive() {
  return platform::ui::Color::rgb255(16, 135, 247);
}
platform::ui::Color talkSessionUtil::getReceiptTipsColorOfInActive() {
  return platform::ui::Color::darkGray();
}

}  // namespace conv
