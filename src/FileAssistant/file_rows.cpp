/*
 * Builds two kinds of table cell for file records and fills the first of them.
 * FileAssistantListCell creates its subviews once, each under a tag, and its two configure methods
 * find them again by tag in the cell they are given: one writes icon, texts and choice mark from
 * the record, the other switches between the plain and the selection layout. The state and source
 * labels and the progress bar get their place here but not their content. LocalFileListCell just
 * lays out its views and keeps them as members for its user to fill.
 */
#include "FileAssistant/file_rows.h"

#include <cstdlib>

#include "FileAssistant/file_records_list.h"
#include "platform/checked_numbers.h"
#include "platform/ui/progress_view.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"

using namespace platform::ui;

namespace fileassistant {

namespace {

// The place of one tagged subview in each layout. The selection frames start further right, mostly
// by 60 points, which clears the select button at x 17 to 47; some are narrower too, such as the
// name, 140 wide instead of 190.
struct Frames {
  int tag;
  Rect plain, selection;
};

// The frames of the two layouts; both buttons keep theirs.
const Frames kAssistantFrames[] = {
    {FileAssistantListCell::kIconTag, Rect(9, 9, 46, 46), Rect(69, 9, 46, 46)},
    {FileAssistantListCell::kNameTag, Rect(64, 9, 190, 20), Rect(124, 9, 140, 20)},
    {FileAssistantListCell::kSizeTag, Rect(64, 29, 80, 16), Rect(124, 29, 60, 16)},
    {FileAssistantListCell::kStateTag, Rect(154, 29, 100, 16), Rect(184, 29, 80, 16)},
    {FileAssistantListCell::kTimeTag, Rect(64, 45, 90, 20), Rect(124, 45, 90, 20)},
    {FileAssistantListCell::kProgressTag, Rect(64, 53, 186, 30), Rect(124, 53, 186, 30)},
    {FileAssistantListCell::kSourceTag, Rect(154, 45, 100, 20), Rect(214, 45, 100, 20)},
};

// A tag without an entry gives a default Rect, and configureCellEditState would not move its view
// either, so a new subview that shifts between the layouts needs a row in kAssistantFrames.
Rect plainFrame(int tag) {
  for (const auto& f : kAssistantFrames)
    if (f.tag == tag) return f.plain;
  return {};
}

std::shared_ptr<Label> rowLabel(Rect frame, int tag, double size, Color color, int lines = 1) {
  auto label = std::make_shared<Label>(frame);
  label->tag = tag;
  label->backgroundColor = Color::clear();
  label->font = Font::systemFont(size);
  label->textColor = color;
  label->textAlignment = TextAlignment::Left;
  label->numberOfLines = lines;
  // The two-line labels (time, source, date) hold their text at the top.
  if (lines > 1) label->contentMode = ContentMode::Top;
  return label;
}

}  // namespace

FileAssistantListCell::FileAssistantListCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::Gray;
  View& content = contentView();
  auto icon = std::make_shared<ImageView>(plainFrame(kIconTag));
  icon->tag = kIconTag;
  icon->backgroundColor = Color::clear();
  content.addSubview(icon);
  content.addSubview(rowLabel(plainFrame(kNameTag), kNameTag, 12, Color::black()));
  content.addSubview(rowLabel(plainFrame(kSizeTag), kSizeTag, 10, Color::gray()));
  content.addSubview(rowLabel(plainFrame(kStateTag), kStateTag, 10, Color::gray()));
  content.addSubview(rowLabel(plainFrame(kTimeTag), kTimeTag, 10, Color::gray(), 2));
  auto progress = std::make_shared<ProgressView>(plainFrame(kProgressTag));
  progress->tag = kProgressTag;
  progress->setProgress(0);
  progress->progressTintColor = Color::rgb255(26, 199, 6);
  progress->trackTintColor = Color::rgb255(193, 193, 193);
  content.addSubview(progress);
  content.addSubview(rowLabel(plainFrame(kSourceTag), kSourceTag, 10, Color::gray(), 2));
  auto transfer = std::make_shared<Button>(ButtonType::Custom, Rect(260, 20, 48, 24));
  transfer->tag = kTransferTag;
  transfer->setBackgroundImage(Image::pictureNamed("file_download_btn"));
  transfer->setTitleColor(Color::rgb255(19, 111, 244));
  transfer->titleLabel().font = Font::boldSystemFont(12);
  transfer->titleLabel().adjustsFontSizeToFitWidth = true;
  // The 12-point title may shrink to 9 points to fit the button's width of 48.
  transfer->titleLabel().minimumScaleFactor = 9.0 / 12.0;
  transfer->titleLabel().textAlignment = TextAlignment::Center;
  // This label is hidden and clear, so it shows nothing; it travels inside the button, where it
  // can be found by kRowTag. Its text is not set here.
  auto row = rowLabel(Rect(0, 0, 40, 20), kRowTag, 10, Color::clear());
  row->hidden = true;
  transfer->addSubview(row);
  content.addSubview(transfer);
  // Neither button is hidden at this point, and this one lies over the icon. A new cell therefore
  // needs configureCellEditState before it is shown.
  auto select = std::make_shared<Button>(ButtonType::Custom, Rect(17, 17, 30, 30));
  select->tag = kSelectTag;
  select->backgroundColor = Color::clear();
  content.addSubview(select);
}

void FileAssistantListCell::configureCellAndConvRecord(TableViewCell& cell, const ConvRecord& record) {
  View& content = cell.contentView();
  const std::string name = record.file_name.get();
  // Each lookup is checked, so a cell that lacks a view, or has another type under the tag, just
  // keeps that part unfilled.
  if (auto* icon = dynamic_cast<ImageView*>(content.viewWithTag(kIconTag)))
    icon->image = Image::pictureNamed(StringUtil::getFileDefaultImageName(name), Size{46, 46});
  if (auto* label = dynamic_cast<Label*>(content.viewWithTag(kNameTag))) label->text = name;
  if (auto* label = dynamic_cast<Label*>(content.viewWithTag(kSizeTag)))
    label->text = StringUtil::getDisplayFileSize(platform::leadingInteger<long long>(record.file_size.get(), 0LL));
  if (auto* label = dynamic_cast<Label*>(content.viewWithTag(kTimeTag))) label->text = record.msgTimeDisplay.get();
  // Also in the plain layout, where the button is hidden.
  if (auto* select = dynamic_cast<Button*>(content.viewWithTag(kSelectTag))) {
    showChosen(*select, record.isChosen.get());
  }
}

void FileAssistantListCell::configureCellEditState(TableViewCell& cell, bool editState) {
  View& content = cell.contentView();
  // Both frames are absolute values from the table, not offsets from the current place, so
  // repeated calls do no harm and a reused cell gets the right layout whatever it showed before.
  for (const auto& f : kAssistantFrames) {
    if (View* v = content.viewWithTag(f.tag)) v->setFrame(editState ? f.selection : f.plain);
  }
  // In the selection layout the name and state labels reach x 264, into the transfer button's area
  // from 260, so exactly one of the two buttons is left visible.
  if (View* transfer = content.viewWithTag(kTransferTag)) transfer->hidden = editState;
  if (View* select = content.viewWithTag(kSelectTag)) select->hidden = !editState;
}

LocalFileListCell::LocalFileListCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = TableViewCellSelectionStyle::Gray;
  fileIconView = std::make_shared<ImageView>(Rect(36, 2, 40, 40));
  fileIconView->backgroundColor = Color::clear();
  // The labels of this cell are reached through its members, so they can all share tag 0.
  fileNameLabel = rowLabel(Rect(78, 1, 190, 20), 0, 14, Color::black());
  fileSizeLabel = rowLabel(Rect(78, 20, 180, 20), 0, 12, Color::gray());
  fileCreateDateLabel = rowLabel(Rect(274, 8, 46, 30), 0, 8, Color::gray(), 2);
  // The select area spans x 0 to 70, over much of the icon (36 to 76), and takes touches itself.
  // The button on it ends at x 39 (-5 + 44), so a touch further right lands on the area instead.
  isSelectBtnView = std::make_shared<ImageView>(Rect(0, 0, 70, 44));
  isSelectBtnView->backgroundColor = Color::clear();
  isSelectBtnView->userInteractionEnabled = true;
  isSelectBtn = std::make_shared<Button>(ButtonType::Custom, Rect(-5, 0, 44, 44));
  isSelectBtn->backgroundColor = Color::clear();
  View& content = contentView();
  // Added last, the button lies on top of the select area.
  for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
           fileIconView, fileNameLabel, fileSizeLabel, fileCreateDateLabel, isSelectBtnView, isSelectBtn})
    content.addSubview(v);
}

}  // namespace fileassistant
