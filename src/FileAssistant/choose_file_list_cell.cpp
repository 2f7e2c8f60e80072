/*
 * Builds and fills a file row that has two layouts, one with a select button at the left and one
 * without. The constructor creates the views once and gives each a tag; the configure functions
 * then find them by tag in a plain TableViewCell. One fills in the record's texts, one switches
 * the layout, and one shows the transfer state from the record's flags. A reused row keeps
 * whatever these calls do not rewrite.
 */
#include "FileAssistant/choose_file_list_cell.h"

#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_records_list.h"
#include "platform/checked_numbers.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace fileassistant {

namespace {

// How far the plain layout moves every view but the select button left.
constexpr double kChooseRowPlainShift = 60;

// The select button has no entry because it never moves; the plain layout only hides it.
struct ChooseRowFrame {
  int tag;
  Rect selection;
};

// The selection layout; the transfer button covers the icon.
const ChooseRowFrame kChooseRowFrames[] = {
    {ChooseFileListCell::kIconTag, Rect(69, 9, 46, 46)},
    {ChooseFileListCell::kNameTag, Rect(124, 9, 190, 20)},
    {ChooseFileListCell::kSizeTag, Rect(124, 29, 60, 16)},
    {ChooseFileListCell::kExpiredTag, Rect(184, 29, 80, 16)},
    {ChooseFileListCell::kTimeTag, Rect(124, 45, 90, 20)},
    {ChooseFileListCell::kProgressTag, Rect(124, 53, 186, 30)},
    {ChooseFileListCell::kSourceTag, Rect(214, 45, 100, 20)},
    {ChooseFileListCell::kStateIconTag, Rect(99, 39, 18, 18)},
    {ChooseFileListCell::kTransferTag, Rect(69, 9, 46, 46)},
};

// In the plain layout the icon goes from x 69 to 9 and the name from 124 to 64, while y and size
// stay. A tag without an entry gets an empty frame.
Rect chooseRowFrame(int tag, bool selection) {
  for (const auto& f : kChooseRowFrames) {
    if (f.tag != tag) continue;
    Rect r = f.selection;
    if (!selection) r.origin.x -= kChooseRowPlainShift;
    return r;
  }
  return {};
}

std::shared_ptr<Label> chooseRowLabel(int tag, double size, Color color, int lines) {
  auto label = std::make_shared<Label>(chooseRowFrame(tag, true));
  label->tag = tag;
  label->backgroundColor = Color::clear();
  label->font = Font::systemFont(size);
  label->textColor = color;
  label->textAlignment = TextAlignment::Left;
  label->numberOfLines = lines;
  // The two-line labels (time and source) hold their text at the top.
  if (lines > 1) label->contentMode = ContentMode::Top;
  return label;
}

// The display size of a record's decimal byte count; anything else is 0.
std::string chooseRowSize(const std::string& bytes) {
  // Up to 18 digits always fit in 64 bits: files of gigabytes show their size.
  if (bytes.empty() || bytes.size() > 18 || bytes.find_first_not_of("0123456789") != std::string::npos) {
    // Empty text, a sign, a space or a 19th digit all end here, so "-5" shows as size 0.
    return StringUtil::getDisplayFileSize(0);
  }
  return StringUtil::getDisplayFileSize(platform::integerInText<int64_t>(bytes, 0));
}

// Only the first "%@" is filled, and a text without one gets the value appended, so the value is
// not lost: "From %@" with "Team" gives "From Team".
std::string chooseRowFormat(const std::string& key, const std::string& value) {
  std::string text = util::ui::localized(key);
  const size_t at = text.find("%@");
  return at == std::string::npos ? text + value : text.replace(at, 2, value);
}

// Null both when no view has the tag and when the view is of another type, so callers must test
// the result.
template <typename T>
T* chooseRowTagged(TableViewCell& cell, int tag) {
  return dynamic_cast<T*>(cell.contentView().viewWithTag(tag));
}

}  // namespace

ChooseFileListCell::ChooseFileListCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::None;
  View& content = contentView();
  auto icon = std::make_shared<ImageView>(chooseRowFrame(kIconTag, true));
  icon->tag = kIconTag;
  icon->backgroundColor = Color::clear();
  icon->userInteractionEnabled = true;
  content.addSubview(icon);
  content.addSubview(chooseRowLabel(kNameTag, 12, Color::black(), 1));
  content.addSubview(chooseRowLabel(kSizeTag, 10, Color::gray(), 1));
  auto expired = chooseRowLabel(kExpiredTag, 10, Color::gray(), 1);
  expired->hidden = true;
  content.addSubview(expired);
  auto time = chooseRowLabel(kTimeTag, 10, Color::gray(), 2);
  content.addSubview(time);
  auto progress = std::make_shared<ProgressView>(chooseRowFrame(kProgressTag, true));
  progress->tag = kProgressTag;
  progress->setProgress(0);
  progress->progressTintColor = Color::rgb255(26, 199, 6);
  progress->trackTintColor = Color::rgb255(193, 193, 193);
  progress->hidden = true;
  content.addSubview(progress);
  auto source = chooseRowLabel(kSourceTag, 10, Color::gray(), 2);
  content.addSubview(source);
  auto state = std::make_shared<ImageView>(chooseRowFrame(kStateIconTag, true));
  state->tag = kStateIconTag;
  state->backgroundColor = Color::clear();
  content.addSubview(state);
  // Over the icon and its state icon: a tap anywhere on them is the
  // transfer action.
  auto transfer = std::make_shared<Button>(ButtonType::Custom, chooseRowFrame(kTransferTag, true));
  transfer->tag = kTransferTag;
  transfer->backgroundColor = Color::clear();
  auto row = std::make_shared<Label>(Rect(0, 0, 40, 20));
  row->tag = kRowTag;
  row->backgroundColor = Color::clear();
  row->hidden = true;
  transfer->addSubview(row);
  content.addSubview(transfer);
  auto select = std::make_shared<Button>(ButtonType::Custom, Rect(17, 17, 30, 30));
  select->tag = kSelectTag;
  select->backgroundColor = Color::clear();
  content.addSubview(select);
}

void ChooseFileListCell::configureCellAndConvRecord(TableViewCell& cell, const ConvRecord& record) {
  const std::string name = record.file_name.get();
  if (auto* icon = chooseRowTagged<ImageView>(cell, kIconTag)) {
    icon->image = Image::pictureNamed(StringUtil::getFileDefaultImageName(name), Size{46, 46});
  }
  if (auto* label = chooseRowTagged<Label>(cell, kNameTag)) label->text = name;
  if (auto* label = chooseRowTagged<Label>(cell, kSizeTag)) label->text = chooseRowSize(record.file_size.get());
  if (auto* label = chooseRowTagged<Label>(cell, kTimeTag)) label->text = record.msgTimeDisplay.get();
  if (auto* select = chooseRowTagged<Button>(cell, kSelectTag)) showChosen(*select, record.isChosen.get());
}

// Frames come from the table and not from where the views stand now, so a second call with the
// same state does not shift them again.
void ChooseFileListCell::configureCellEditState(TableViewCell& cell, bool editState) {
  View& content = cell.contentView();
  for (const auto& f : kChooseRowFrames) {
    if (View* v = content.viewWithTag(f.tag)) v->setFrame(chooseRowFrame(f.tag, editState));
  }
  if (View* select = content.viewWithTag(kSelectTag)) select->hidden = !editState;
}

}  // namespace fileassistant

void FileAssistantUtil::configureChooseFileResumeDownOrUpLoadSateLabelCell(TableViewCell& cell,
                                                                           const ConvRecord& r) {
  using namespace fileassistant;
  using Cell = ChooseFileListCell;
  auto* expired = chooseRowTagged<Label>(cell, Cell::kExpiredTag);
  auto* time = chooseRowTagged<Label>(cell, Cell::kTimeTag);
  auto* source = chooseRowTagged<Label>(cell, Cell::kSourceTag);
  auto* progress = chooseRowTagged<ProgressView>(cell, Cell::kProgressTag);
  auto* state = chooseRowTagged<ImageView>(cell, Cell::kStateIconTag);
  auto* button = chooseRowTagged<Button>(cell, Cell::kTransferTag);
  // All six views or nothing: a cell that lacks one is left as it was rather than half updated.
  if (!expired || !time || !source || !progress || !state || !button) return;

  // A msg_flag of 0 marks a file the user sent, and any conv_type but 0 counts as a group;
  // together they choose one of four source texts.
  const bool sent = r.msg_flag.get() == 0;
  const bool group = r.conv_type.get() != 0;
  source->text = chooseRowFormat(sent ? (group ? "file_source_group_send" : "file_source_single_send")
                                      : (group ? "file_source_group_rec" : "file_source_single_rec"),
                                 r.conv_title.get());
  // Clears what an earlier record in this reused row may have left, since the cases below change
  // only what differs from an idle row.
  expired->hidden = true;
  button->hidden = false;
  state->hidden = false;
  // The bar's frame starts at y 53, inside the time and source lines (45 to 65), so they give way
  // to it. Only visibility changes here, not the bar's value.
  auto moving = [&](bool yes) {
    time->hidden = yes;
    source->hidden = yes;
    progress->hidden = !yes;
  };
  moving(false);
  // An expired file offers no transfer, so the button and its icon go too. The moving(false) in it
  // undoes a moving(true) from the send state.
  auto showExpired = [&] {
    expired->text = util::ui::localized("file_has_expired");
    expired->hidden = false;
    moving(false);
    button->hidden = true;
    state->hidden = true;
  };

  // The icon says what a tap on the file does; it follows the local copy,
  // also for a file the user sent.
  std::string picture;
  std::string action;
  // Flags 0, 4 and 5 all offer a download, 5 with its own picture; 1 opens the file and 3 stops
  // the transfer. Other values, 6 among them, leave both strings empty.
  switch (r.download_flag.get()) {
    case 0:
    case 4:
      picture = "file_download";
      action = "download";
      break;
    case 1:
      picture = "view_file";
      action = "file_browse";
      break;
    case 3:
      picture = "file_stop_btn";
      action = "file_stop";
      break;
    case 5:
      picture = "re_download_btn";
      action = "download";
      break;
    default:
      break;
  }
  // Empty strings clear the image and the label, or a reused row would keep the previous record's.
  state->image = picture.empty() ? nullptr : Image::pictureNamed(picture, Size{18, 18});
  button->accessibilityLabel = action.empty() ? std::string() : util::ui::localized(action);

  // The send state counts only for the user's own files: 2 shows the bar and 5 the expired text.
  if (sent) {
    switch (r.send_flag.get()) {
      case 2:
        moving(true);
        break;
      case 5:
        showExpired();
        break;
      default:
        break;
    }
  }
  // Runs for sent files too, and after the send state: send_flag 2 with download_flag 6 first
  // shows the bar, then ends as expired.
  switch (r.download_flag.get()) {
    case 3:
      moving(true);
      break;
    case 6:
      showExpired();
      break;
    default:
      break;
  }
}
