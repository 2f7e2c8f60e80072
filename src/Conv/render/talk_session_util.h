// Preparing a stored message record for a message list: its display
// properties (time text, link and face marks, which media files are on
// disk, a file's download state), the size of its body by message kind, and
// the row height, which lays out from that stored body size. The class keeps
// no state; what it needs of the stores and the file layout comes through
// RenderServices, which a test replaces.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/text_view.h"

class ConvRecord;

namespace platform::ui {
class TableViewCell;
class View;
}  // namespace platform::ui

namespace conv {

class RenderServices {
 public:
  virtual ~RenderServices() = default;
  // The per-user receive folder and its temporary folder.
  virtual std::string receiveFolder() const;
  virtual std::string receiveTempFolder() const;
  // The chat font size: the stored setting "custom_font_size", 16 unset.
  virtual double chatFontSize() const;
  virtual std::string displayTime(const std::string& msgTime) const;
  // The stored download row of a message (by its id as decimal text).
  virtual std::optional<int32_t> storedDownloadState(const std::string& downloadId) const;
  virtual void storeDownloadState(const std::string& downloadId, int32_t state);
  // Drops the message from the list of downloads that are running.
  virtual void removeRecordFromDownloadList(int32_t msgId);
  // Whether the message's download runs (it is in that list).
  virtual bool isDownloading(int32_t msgId) const;
  // A named picture of the IM resource bundle ("default_pic.png"), or none.
  virtual platform::ui::ImagePtr bundleImage(const std::string& fileName) const;
  virtual platform::ui::ImagePtr fileTypeIcon(const std::string& fileName) const;
  // Sends the read notice of a receipt message through the connection.
  virtual bool sendMsgReadNotice(const ConvRecord& record);
};
RenderServices& renderServices();
// Installs services; nullptr restores the defaults.
void setRenderServices(std::shared_ptr<RenderServices> services);

// Sizes of text with faces and of pictures, shared by the message views.
struct MessageSizes {
  // A face is a square of the height of "我" in the chat font; text and faces
  // wrap unit by unit at the maximum width; "\n" and "\r" break lines.
  static platform::ui::Size getTextMessageViewSize(const std::vector<std::string>& runs,
                                                   double maxWidth);
  // The same in the given font, with faces and lines `line` high.
  static platform::ui::Size getTextMessageViewSize(const std::vector<std::string>& runs,
                                                   double maxWidth, const platform::ui::Font& font,
                                                   double line);
  // A picture at most 120 on its long side, at least 55 wide and 40 high.
  static platform::ui::Size getImageDisplaySize(const platform::ui::ImagePtr& image);
};

class talkSessionUtil {
 public:
  talkSessionUtil() = delete;

  static constexpr double kTextMaxWidth = 200;
  static constexpr double kGroupInfoMaxWidth = 266;

  static void setPropertyOfConvRecord(ConvRecord& record);

  // While one is open on a thread, the records prepared there check their
  // files against one reading of each folder that they look in often,
  // instead of asking the file system once for every file: a page of
  // records is then prepared as of one moment. A folder is read only after
  // kChecksBeforeListing checks in it, so a few rows cost what they always
  // did. Passes nest; the outermost one holds.
  class FileCheckPass {
   public:
    static constexpr int kChecksBeforeListing = 16;
    FileCheckPass();
    ~FileCheckPass();
    FileCheckPass(const FileCheckPass&) = delete;
    FileCheckPass& operator=(const FileCheckPass&) = delete;

    // The pass open on this thread, if any.
    static FileCheckPass* current();
    // Whether `path` names a regular file (following links), as a stat would.
    bool isRegularFile(const std::string& path);

   private:
    struct Folder {
      int checks = 0;
      bool listed = false;
      std::unordered_set<std::string> files;
    };
    std::unordered_map<std::string, Folder> folders_;
    bool outermost_;
  };
  // The row height; stores the body size in msgSize.
  static double getMsgBodyHeight(ConvRecord& record);
  static double getTimeHeight(const ConvRecord& record);
  static double getReceiptTipsHeight(const ConvRecord& record);

  static void getTextMsgSize(ConvRecord& record);
  static void getPicMsgSize(ConvRecord& record);
  static void getAudioMsgSize(ConvRecord& record);
  static void getFileMsgSize(ConvRecord& record);
  static void getLongMsgSize(ConvRecord& record);
  static void getGroupInfoSize(ConvRecord& record);

  // The size of the word-wrapped text, its width at most maxWidth.
  static platform::ui::Size getSizeOfTextMsgWithFontWithMaxWidth(const std::string& text,
                                                                 const platform::ui::Font& font,
                                                                 double maxWidth);

  // The height a text view's content needs at its width: the word-wrapped
  // text (an ending line break counts its empty line) rounded up, with the
  // text container and content insets.
  static double measureHeightOfUITextView(const platform::ui::TextView& textView);

  // Target sizes of pictures; the zero size means "keep it unscaled". The
  // upload size allows a taller picture on a screen of 640 x 1136 pixels;
  // the first form asks the main screen.
  static platform::ui::Size getImageSizeAfterCropForUpload(platform::ui::Size image);
  static platform::ui::Size getImageSizeAfterCropForUpload(platform::ui::Size image, bool tallScreen);
  static platform::ui::Size getImageSizeAfterCrop(platform::ui::Size image);
  static platform::ui::Size getImageSizeAfterCropForPomvel(platform::ui::Size image);
  static platform::ui::Size getLogoImageSize(platform::ui::Size image);

  // Local files of received media. Every name made from a server value goes
  // through the path sanitiser, so it stays inside the receive folder.
  static std::string getBigPicPath(const ConvRecord& record);
  static std::string getSmallPicPath(const ConvRecord& record);
  static std::string getAudioPath(const ConvRecord& record);
  static std::string getLongMsgPath(const ConvRecord& record);
  static std::string getFilePath(const ConvRecord& record);
  static std::string getTempFilePath(const ConvRecord& record);
  // "name_KEY.ext" from the file name and the key before the body's first
  // "_"; sanitised.
  static std::string getFileName(const ConvRecord& record);
  // The part of file_name after its last "."; none without a dot.
  static std::optional<std::string> getFileExt(const ConvRecord& record);

  // Read notices of received receipt messages not yet noticed: by hand it
  // is sent; the automatic form sends nothing, because a read notice leaves
  // only when the user asks for it. True when a notice was sent.
  static bool sendReadNotice(const ConvRecord& record);
  static bool sendReadNoticeByHand(const ConvRecord& record);

  // A downloaded file whose extension is exactly "txt" is decoded as UTF-8,
  // else GB 18030, and written back under its own name as UTF-16 with a
  // byte-order mark; true when the file was replaced. On any failure the
  // download stays as it was.
  static bool transferFile(const ConvRecord& record);

  // --- the drawing half (talk_session_cells.cpp) ---
  // The cell's views are found by tag (msg_cell_tags.h) from its content
  // view; a tag the cell lacks is skipped. The record's properties and body
  // size (getMsgBodyHeight) must be set first: configuration lays out from
  // msgSize and never measures a body again.
  using Cell = platform::ui::TableViewCell;
  // Hides every tagged view, then fills time, head, bubble and body, and
  // status marks. File records then need their transfer state below.
  static void configureCellAndConvRecord(Cell& cell, const ConvRecord& record);
  // Hides the subtree for reuse: progress views (401, 317) become
  // transparent, activity indicators and the speaker picture are left.
  static void hideView(platform::ui::View& view);
  static void configureTimeConvRecord(Cell& cell, const ConvRecord& record);
  static void configureHeadConvRecord(Cell& cell, const ConvRecord& record);
  static platform::ui::ImagePtr getEmpLogoAndHeadView(const ConvRecord& record, platform::ui::View* headView);
  static void configureMsgBodyConvRecord(Cell& cell, const ConvRecord& record);
  static void configureTextMsgConvRecord(Cell& cell, const ConvRecord& record);
  static void configureFileMsgConvRecord(Cell& cell, const ConvRecord& record);
  static void configurePicMsgConvRecord(Cell& cell, const ConvRecord& record);
  static void configureAudioMsgConvRecord(Cell& cell, const ConvRecord& record);
  static void configureLongMsgConvRecord(Cell& cell, const ConvRecord& record);
  static void configureGroupInfoConvRecord(Cell& cell, const ConvRecord& record);
  static void configureStatusConvRecord(Cell& cell, const ConvRecord& record);
  static void configureReceiptTipsConvRecord(Cell& cell, const ConvRecord& record);
  // The file's transfer-state text (316) and its stop / retry control
  // (318). Every state sets both, so a reused cell never shows the text or
  // control of the record it showed before.
  static void configureFileDownOrUpLoadSateLabelCellConvRecord(Cell& cell, const ConvRecord& record);
  static void configureFileResumeDownOrUpLoadSateLabelCellConvRecord(Cell& cell, const ConvRecord& record);
  static void configureFileUnResumeDownOrUpLoadSateLabelCellConvRecord(Cell& cell, const ConvRecord& record);
  static void displayProgressView(platform::ui::View& view);
  static void hideProgressView(platform::ui::View& view);
  // Shows a transfer's progress (0 to 1) on the file or picture bar of the
  // record's cell, whichever it has.
  static void showTransferProgress(Cell& cell, double fraction);
  // A cell holding the views of every kind.
  static std::shared_ptr<Cell> tableViewCellWithReuseIdentifier(const std::string& reuseIdentifier);

  static platform::ui::Color getBgColorOfModifyGroupNameButton();
  static platform::ui::Color getBgColorOfReceiptModelColor();
  static platform::ui::Color getHLBgColorOfReceiptModelColor();
  static platform::ui::Color getReceiptTipsColorOfActive();
  static platform::ui::Color getReceiptTipsColorOfInActive();
};

}  // namespace conv
