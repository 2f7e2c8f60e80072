/*
 * Turns a record's send and download states into what its row shows, and puts up short notices
 * that remove themselves. The row setup finds the cell's views by tag, resets them to the plain
 * look, then lets the send state, the download state and the edit state change that look in this
 * order, so a later step wins. Nothing is remembered between calls, which suits cells that are
 * reused for other records. A notice is placed by noticeFrame, handed to the view as a subview,
 * and taken out again by a delayed call on the main run loop.
 */
#include "FileAssistant/file_assistant_util.h"

#include <chrono>

#include "platform/checked_numbers.h"
#include "platform/date_format.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/window.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// These have to match the tags given to the views when the cell is built: a mismatch makes the
// lookup fail and the row setup return early.
constexpr int kFauExpiredTag = 113;
constexpr int kFauTimeTag = 114;
constexpr int kFauSourceTag = 115;
constexpr int kFauActionTag = 116;
constexpr int kFauProgressTag = 118;

std::string fauLocalizedWith(const std::string& key, const std::string& value) {
  return StringUtil::fillFormat(util::ui::localized(key), {value});
}

// Null both when no view has the tag and when the view is of another type, so one null check
// covers the two cases.
template <typename T>
T* fauTagged(TableViewCell& cell, int tag) {
  return dynamic_cast<T*>(cell.contentView().viewWithTag(tag));
}

}  // namespace

FileAlertView::FileAlertView(Rect frame, const std::string& title) : View(frame) {
  backgroundColor = Color::black();
  alpha = 0.8;
  cornerRadius = 4;
  clipsToBounds = true;
  borderWidth = 1;
  borderColor = Color::rgb255(103, 103, 103);
  label_ = std::make_shared<Label>(Rect(0, 0, frame.width(), frame.height()));
  label_->backgroundColor = Color::clear();
  label_->textColor = Color::white();
  label_->font = Font::systemFont(14);
  label_->textAlignment = TextAlignment::Center;
  label_->numberOfLines = 2;
  label_->text = title;
  label_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  addSubview(label_);
}

// The delayed removal is registered under this object's address, so it is cancelled before that
// address can be used again.
FileAlertView::~FileAlertView() { platform::RunLoop::main().cancelPerformRequests(this); }

// The notice must already be held by a shared pointer, since it hands itself to the view through
// shared_from_this. Showing it again while it is up does not add it twice, but does schedule
// another removal, so the earliest one pending ends it.
void FileAlertView::showFileAlertViewInView(View& view) {
  if (superview() != &view) view.addSubview(shared_from_this());
  view.bringSubviewToFront(this);
  // The superview keeps the notice until it goes; a notice whose superview
  // went first takes its pending removal with it.
  std::weak_ptr<View> weak = weak_from_this();
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(static_cast<int>(kShowSeconds * 1000)), this,
                                              [weak] {
                                                if (auto self = std::dynamic_pointer_cast<FileAlertView>(weak.lock())) {
                                                  self->dismiss();
                                                }
                                              });
  setNeedsLayout();
}

void FileAlertView::dismiss() { removeFromSuperview(); }

// A text of 1 to 12 digits is read as seconds and multiplied by 1000 for the formatter, so
// "1700000000" becomes 1700000000000. Twelve digits times 1000 stay far inside 64 bits. An empty,
// longer or non-numeric text is returned unchanged.
std::string FileAssistantUtil::displayTime(const ConvRecord& r) {
  const std::string t = r.msg_time.get();
  if (t.empty() || t.size() > 12 || t.find_first_not_of("0123456789") != std::string::npos) return t;
  return platform::formatDate(platform::integerInText<int64_t>(t, 0) * 1000, "yyyy-MM-dd HH:mm");
}

void FileAssistantUtil::hideProgressView(View* view) {
  if (view) view->alpha = 0;
}

void FileAssistantUtil::displayProgressView(View* view) {
  if (view) view->alpha = 1;
}

void FileAssistantUtil::configureFileResumeDownOrUpLoadSateLabelCell(TableViewCell& cell, const ConvRecord& r,
                                                                   bool editState) {
  auto* expired = fauTagged<Label>(cell, kFauExpiredTag);
  auto* time = fauTagged<Label>(cell, kFauTimeTag);
  auto* source = fauTagged<Label>(cell, kFauSourceTag);
  auto* button = fauTagged<Button>(cell, kFauActionTag);
  auto* progress = fauTagged<ProgressView>(cell, kFauProgressTag);
  // All five views or nothing: a cell lacking one of them is left exactly as it was.
  if (!expired || !time || !source || !button || !progress) return;
  auto show = [&](bool details, bool bar) {
    time->hidden = !details;
    source->hidden = !details;
    if (bar) {
      displayProgressView(progress);
    } else {
      hideProgressView(progress);
    }
  };
  auto showExpired = [&] {
    expired->text = util::ui::localized("file_has_expired");
    expired->hidden = false;
    show(true, false);
  };
  // A reused cell may still show the expired text of its former record, so it is hidden before the
  // states are looked at.
  expired->hidden = true;
  time->text = displayTime(r);
  // Conversation type 0 is a single chat and any other value a group; message flag 0 means the
  // user sent the file. Together they pick one of four source texts, each filled with the
  // conversation's title.
  const bool group = r.conv_type.get() != 0;
  const bool sent = r.msg_flag.get() == 0;
  source->text = fauLocalizedWith(sent ? (group ? "file_source_group_send" : "file_source_single_send")
                                       : (group ? "file_source_group_rec" : "file_source_single_rec"),
                                  r.conv_title.get());
  show(true, false);
  // The send state counts for sent files only. State 2 swaps time and source for the bar, and
  // state 5 shows the expired text. With send state 2 and download state 1, the bar stays and the
  // button still offers to open the file.
  if (sent) {
    switch (r.send_flag.get()) {
      case 2:
        show(false, true);
        break;
      case 5:
        showExpired();
        break;
      default:
        break;
    }
  }
  // An upload under way keeps its bar whatever the download state says:
  // its progress arrives on this row.
  switch (r.download_flag.get()) {
    case 0:
    case 4:
    case 5:
      button->setTitle(util::ui::localized("download"));
      break;
    case 1:
      button->setTitle(util::ui::localized("file_browse"));
      break;
    case 3:
      show(false, true);
      button->setTitle(util::ui::localized("file_stop"));
      break;
    case 6:
      showExpired();
      break;
    default:
      break;
  }
  // Edit mode brings time and source back in place of the bar, even during a transfer. The expired
  // text is not touched here.
  if (editState) show(true, false);
  // A file the user sent that expired on the service but is still on disk
  // keeps its open button beside the expired text.
  button->hidden = editState || r.download_flag.get() == 6;
  button->accessibilityLabel = button->titleForState(kStateNormal);
}

// The y is relative to the view, so a view shorter than the window has its own offset taken off.
// With a view at y 64 and 416 high in a 480 high window, y is 120 - 64 = 56, which is 120 in the
// window again; in a talk session another 44 comes off, giving 12. A view as high as the window
// keeps 120.
Rect FileAssistantUtil::noticeFrame(Rect viewFrame, double windowHeight, bool inTalkSession) {
  double y = 120;
  if (viewFrame.height() < windowHeight) {
    y -= viewFrame.origin.y;
    if (inTalkSession) y -= 44;
  }
  return Rect(20, y, 280, 44);
}

void FileAssistantUtil::showNoticeInView(View& view, const std::string& text, bool inTalkSession) {
  const Window* key = Application::shared().keyWindow();
  // Without a key window the screen's height stands in for the comparison in noticeFrame.
  const double windowHeight = key ? key->bounds().height() : Screen::bounds().height();
  auto notice = std::make_shared<FileAlertView>(noticeFrame(view.frame(), windowHeight, inTalkSession), text);
  notice->showFileAlertViewInView(view);
}

void FileAssistantUtil::showFileNonexistViewInView(View& view, bool inTalkSession) {
  showNoticeInView(view, util::ui::localized("file_has_expired_tips"), inTalkSession);
}
