// The look of a file row for its record's transfer state (which texts show,
// what the action button says, whether the progress bar shows), and the
// short notice that a file has expired on the file service. Class
// operations only; each call sets the look from the record alone, so it may
// run on every redraw and after every transfer event.
#pragma once

#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

class ConvRecord;

namespace platform::ui {
class TableViewCell;
}

// The notice: a small dark box with one label that removes itself 0.7
// seconds after it shows. Several notices in a row stack up and each goes
// on its own schedule.
class FileAlertView : public platform::ui::View {
 public:
  static constexpr double kShowSeconds = 0.7;

  FileAlertView(platform::ui::Rect frame, const std::string& title);
  ~FileAlertView() override;

  platform::ui::Label& label() const { return *label_; }
  // Into the view (unless already there), to the front, gone by itself.
  void showFileAlertViewInView(platform::ui::View& view);
  void dismiss();

 private:
  std::shared_ptr<platform::ui::Label> label_;
};

class FileAssistantUtil {
 public:
  FileAssistantUtil() = delete;

  // A file assistant row (file row tags 113 to 118) for the record; in the
  // edit state the action button gives way to the select button.
  static void configureFileResumeDownOrUpLoadSateLabelCell(platform::ui::TableViewCell& cell,
                                                            const ConvRecord& record, bool editState);
  // A file picker row (tags 110 to 120): the source text, the expired text,
  // the progress bar in place of time and source while the file moves, and
  // the state icon that tells what a tap on the file icon does (download,
  // open, stop, resume). An expired file has neither icon nor button.
  static void configureChooseFileResumeDownOrUpLoadSateLabelCell(platform::ui::TableViewCell& cell,
                                                                 const ConvRecord& record);
  // Shows or hides a progress view through its alpha; a null view is left.
  static void hideProgressView(platform::ui::View* view);
  static void displayProgressView(platform::ui::View* view);
  // The "file does not exist" notice over the view. `inTalkSession`: the
  // view lies under the chat screen's bars.
  static void showFileNonexistViewInView(platform::ui::View& view, bool inTalkSession);
  // The same notice box with another text (a transfer that failed here).
  static void showNoticeInView(platform::ui::View& view, const std::string& text, bool inTalkSession);
  // The record's time as a row shows it ("yyyy-MM-dd HH:mm").
  static std::string displayTime(const ConvRecord& record);
  // Where the notice sits over a view of that frame, under a window of that
  // height.
  static platform::ui::Rect noticeFrame(platform::ui::Rect viewFrame, double windowHeight, bool inTalkSession);
};
