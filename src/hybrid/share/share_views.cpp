/*
 * Builds the icon grid from which a share target is picked and the editor in which the shared text
 * is written. The sheet asks its delegate for the number of items and for the cells, lays them out
 * in two columns, and reports a tap by index before it removes itself. The editor is filled from a
 * share record, keeps its placeholder and counter in step with the text, and checks the text on
 * sending. It then closes, writes the text and picture into the record held by the shared
 * SorvaneShareUtils, and starts the share there.
 */
#include "hybrid/share/share_views.h"

#include <algorithm>

#include "NetWorks/http/download_cache.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "Utils/controls/hud_helpers.h"
#include "hybrid/share/share_limits.h"
#include "hybrid/share/sorvane_share_data.h"
#include "hybrid/share/sorvane_share_utils.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/utf16.h"
#include "platform/ui/web_image_view.h"

namespace hybrid::share {

using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Image;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::Screen;
using platform::ui::TextAlignment;
using platform::ui::utf16Length;

namespace {
std::shared_ptr<Label> makeLabel(Rect frame, double fontSize, Color color, TextAlignment alignment) {
  auto l = std::make_shared<Label>(frame);
  l->backgroundColor = Color::clear();
  l->font = Font::systemFont(fontSize);
  l->textColor = color;
  l->textAlignment = alignment;
  return l;
}
std::shared_ptr<Button> makeTextButton(Rect frame, const std::string& title) {
  auto b = std::make_shared<Button>(platform::ui::ButtonType::Custom, frame);
  b->setTitle(title);
  b->setTitleColor(Color::rgb255(0, 122, 255));
  b->accessibilityLabel = title;
  return b;
}
// Two cells to a row, rounded up: 3 and 4 items both take 2 rows, and zero or fewer take none.
int rowsFor(int n) { return n <= 0 ? 0 : (n + 1) / 2; }
}  // namespace

// ---- cell ----

IconShareActionSheetCell::IconShareActionSheetCell() : View(Rect(0, 0, 74, 96)) {
  // The 60 point icon starts at 7, which centres it in the 74 point cell; the caption runs from 65
  // to 85 below it.
  backgroundColor = Color::clear();
  iconBtn = std::make_shared<Button>(platform::ui::ButtonType::Custom, Rect(7, 0, 60, 60));
  iconBtn->backgroundColor = Color::clear();
  iconBtn->cornerRadius = 8;
  iconBtn->clipsToBounds = true;
  // Dark on the light sheets from system 7, white on the dark ones before.
  const bool light = !platform::ui::Device::current().systemVersionBefore(7);
  titleLabel = makeLabel(Rect(0, 65, 74, 20), 12, light ? Color::darkGray() : Color::white(), TextAlignment::Center);
  addSubview(iconBtn);
  addSubview(titleLabel);
}

// ---- sheet ----

SorvaneIconShareActionSheet::SorvaneIconShareActionSheet(IconShareActionSheetDelegate* d, const std::string& title,
                                                         int itemCount)
    : View(Screen::bounds()), delegate(d) {
  // The line feeds grow with the grid: 7 after a title or 6 without one, and 6 more for each row
  // past the first. Five items without a title make 3 rows and so 6 + 12 = 18.
  titleBlank = title.empty() ? std::string(6, '\n') : title + std::string(7, '\n');
  rows_ = rowsFor(itemCount);
  for (int r = 1; r < rows_; ++r) titleBlank += std::string(6, '\n');
  backgroundColor = Color::black(0.4);
  const double w = Screen::width();
  const bool light = !platform::ui::Device::current().systemVersionBefore(7);
  captionLabel = makeLabel(Rect(0, 5, w, 30), 15, light ? Color::black() : Color::white(), TextAlignment::Center);
  captionLabel->text = "分享到";
  const double gridHeight = rows_ * kCellHeightPoints + 50;
  // On a screen 320 points wide the bounds set below start at x = -86, so the first column is
  // drawn 86 points in from the left edge. The y origin moves the cells down in the same way, by
  // 30 points without a title and 50 with one.
  contentView = std::make_shared<View>(Rect(0, 20, w, gridHeight));
  contentView->backgroundColor = Color::clear();
  // The grid of two columns is centred: its bounds are two cells wide and
  // start left of and above the view, as the room above holds the caption.
  contentView->setBounds(Rect(-(w - 148) / 2, title.empty() ? -30 : -50, 148, gridHeight - 50));
  // This position lasts only when there is no delegate or it reports no items, since reloadData
  // otherwise sets the frame again.
  if (!platform::ui::Device::current().systemVersionBefore(8)) {
    Rect f = contentView->frame();
    f.origin.y = 30;
    contentView->setFrame(f);
  }
  panel = std::make_shared<View>();
  panel->backgroundColor = Color::rgb255(240, 240, 240);
  panel->addSubview(captionLabel);
  panel->addSubview(contentView);
  cancelButton = makeTextButton(Rect(8, 0, w - 16, kCancelHeightPoints), "取消");
  cancelButton->backgroundColor = Color::white();
  cancelButton->cornerRadius = 6;
  cancelButton->addTarget(
      [this](platform::ui::Control&) {
        // Removing the sheet may drop its last owner, so this reference keeps it alive until
        // onCancel, a member, has been called.
        auto keep = shared_from_this();
        dismiss();
        if (onCancel) onCancel();
      },
      platform::ui::kTouchUpInside, this);
  panel->addSubview(cancelButton);
  addSubview(panel);
  // From system 8 the grid is filled at once: the share controller lends it
  // to its alert.
  if (!platform::ui::Device::current().systemVersionBefore(8)) reloadData();
}

SorvaneIconShareActionSheet::~SorvaneIconShareActionSheet() { delegate = nullptr; }

// The frame is set before reloadData because the panel is placed from the bottom of the sheet's
// own height. A null view leaves everything as it was.
void SorvaneIconShareActionSheet::showInView(platform::ui::View* view) {
  if (!view) return;
  setFrame(Rect(0, 0, view->bounds().size.width, view->bounds().size.height));
  view->addSubview(shared_from_this());
  reloadData();
}

// Rebuilds the grid from the delegate, and may be called repeatedly because the old cells are
// taken out first. The delegate's count replaces the itemCount given to the constructor. With no
// delegate or no items the grid stays empty and the panel keeps its last frame.
void SorvaneIconShareActionSheet::reloadData() {
  for (auto& cell : items) cell->removeFromSuperview();
  items.clear();
  if (!delegate) return;
  const int n = delegate->numberOfItemsInActionSheet();
  if (n < 1) return;
  rows_ = rowsFor(n);
  const double w = Screen::width();
  const double gridHeight = rows_ * kCellHeightPoints + 50;
  // The frame takes the full width again; the bounds keep their origin.
  if (platform::ui::Device::current().systemVersionBefore(8))
    contentView->setFrame(Rect(0, 0, w, gridHeight));
  else
    contentView->setFrame(Rect(-7, 20, w, gridHeight));
  for (int i = 0; i < n; ++i) {
    auto cell = delegate->cellForActionAtIndex(i);
    // The position comes from i, so a cell the delegate declines leaves a gap and the others keep
    // their places. Item 3 goes to the second column of the second row.
    if (!cell) continue;
    cell->setFrame(Rect(kCellWidthPoints * (i % 2), kCellHeightPoints * (i / 2), kCellWidthPoints, kCellHeightPoints));
    contentView->addSubview(cell);
    // The tag carries the item's index to whoever handles the tap, also after a gap.
    cell->iconBtn->tag = i;
    // From system 8 the delegate takes the taps itself (the grid is in its
    // alert); before, the sheet does.
    if (platform::ui::Device::current().systemVersionBefore(8)) {
      // A weak reference taken from the sheet is empty until a shared_ptr owns it. That holds
      // here, because the constructor calls reloadData only from system 8 and this branch runs
      // only before it. The handler touches the sheet only after the lock succeeds.
      std::weak_ptr<View> weak = weak_from_this();
      cell->iconBtn->addTarget(
          [this, weak](platform::ui::Control& c) {
            if (auto self = weak.lock()) actionForItem(static_cast<Button&>(c));
          },
          platform::ui::kTouchUpInside, this);
    }
    items.push_back(cell);
  }
  // The grid, the cancel button and 8 points below the button make up the panel, so the button's
  // top edge meets the bottom of the grid.
  const double panelHeight = contentView->frame().maxY() + kCancelHeightPoints + 8;
  panel->setFrame(Rect(0, frame().size.height - panelHeight, w, panelHeight));
  cancelButton->setFrame(Rect(8, panelHeight - kCancelHeightPoints - 8, w - 16, kCancelHeightPoints));
}

void SorvaneIconShareActionSheet::actionForItem(Button& button) {
  // The delegate call or the removal may release the sheet, so it is held until the end. The index
  // is copied first, so nothing is read from the button after the delegate has run.
  auto keep = shared_from_this();
  const int index = button.tag;
  // The delegate hears of the tap first; then the sheet goes.
  if (delegate) delegate->didTapOnItemAtIndex(index);
  dismiss();
}

void SorvaneIconShareActionSheet::dismiss() { removeFromSuperview(); }

// ---- input view ----

std::shared_ptr<ShareInputView> ShareInputView::loadFromXib() {
  // The view must be owned by a shared_ptr, as here, because the cancel and send handlers call
  // shared_from_this. The constructor builds the subviews in code.
  auto v = std::make_shared<ShareInputView>();
  v->setFrame(Rect(0, 0, Screen::width(), Screen::height()));  // the screen's height on waking
  return v;
}

ShareInputView::ShareInputView() : View(Screen::bounds()) {
  const double w = Screen::width();
  backgroundColor = Color::black(0.4);
  // The editor is a strip along the bottom edge of the screen, and the frames below are relative
  // to it. At a width of 320 the text view spans x 10 to 230 and the picture 240 to 310.
  editView = std::make_shared<View>(Rect(0, Screen::height() - kEditHeightPoints, w, kEditHeightPoints));
  editView->backgroundColor = Color::white();
  cancelButton = makeTextButton(Rect(5, 5, 50, 30), "取消");
  sendButton = makeTextButton(Rect(w - 55, 5, 50, 30), "发送");
  titleLabel = makeLabel(Rect(60, 5, w - 120, 30), 16, Color::black(), TextAlignment::Center);
  inputTextView = std::make_shared<platform::ui::TextView>(Rect(10, 40, w - 100, 120));
  inputTextView->font = Font::systemFont(14);
  inputTextView->delegate = this;
  inputTextView->accessibilityLabel = "分享内容";
  placeholderLabel = makeLabel(Rect(15, 45, w - 110, 20), 14, Color::lightGray(), TextAlignment::Left);
  placeholderLabel->text = "说点什么吧";
  imageView = std::make_shared<platform::ui::ImageView>(Rect(w - 80, 45, 70, 70));
  imageView->accessibilityLabel = "分享图片";
  numberCntLabel = makeLabel(Rect(w - 150, 165, 80, 25), 12, Color::gray(), TextAlignment::Right);
  deleteButton = makeTextButton(Rect(w - 65, 165, 55, 25), "清空");
  for (auto v : std::vector<std::shared_ptr<View>>{cancelButton, sendButton, titleLabel, inputTextView,
                                                   placeholderLabel, imageView, numberCntLabel, deleteButton}) {
    editView->addSubview(v);
  }
  addSubview(editView);
  cancelButton->addTarget([this](platform::ui::Control&) { tapCancelButton(); }, platform::ui::kTouchUpInside, this);
  sendButton->addTarget([this](platform::ui::Control&) { tapSendButton(); }, platform::ui::kTouchUpInside, this);
  deleteButton->addTarget([this](platform::ui::Control&) { tapDeleteButton(); }, platform::ui::kTouchUpInside, this);
  updateCounter();
}

ShareInputView::~ShareInputView() {
  // The text view holds this object as its delegate and may outlive it if someone else shares it,
  // so the link is cut here.
  if (inputTextView) inputTextView->delegate = nullptr;
}

// Builds the quoted text the editor opens with. Without a title it is the description alone, and
// without a description a fixed phrase stands in its place. With both it is "//description
// <title>", and only this form is shortened when it passes the limit.
std::string ShareInputView::initialTextForRecord(const SorvaneShareData& record) {
  if (record.title.empty()) return record.des;
  if (record.des.empty()) return "//分享内容 <" + record.title + ">";
  std::string text = "//" + record.des + " <" + record.title + ">";
  if (utf16Length(text) <= kMaxCharacters) return text;
  // "//", "... <" and ">" take 8 of the 140; the description gets what the
  // title leaves, and nothing (never less) when the title fills it all.
  const size_t titleLength = utf16Length(record.title);
  // A title of 12 units and a description of 200 make 217, so the description is cut to 120 and
  // the result is 2 + 120 + 5 + 12 + 1 = 140. The comparison comes before the subtraction because
  // size_t would wrap to a huge number for a title longer than 132, and nothing would be cut.
  const size_t room = titleLength >= 132 ? 0 : 132 - titleLength;
  return "//" + utf16Prefix(record.des, room) + "... <" + record.title + ">";
}

void ShareInputView::loadViewWithData(const SorvaneShareData& record) {
  if (!record.imageUrl.empty()) {
    // Through the image downloader with its cache, the placeholder meanwhile.
    platform::ui::setImageWithURL(*imageView, record.imageUrl, Image::pictureNamed("share_placholder_image"));
  } else {
    // A download still running for an earlier record could otherwise replace this picture when it
    // ends.
    platform::ui::cancelCurrentImageLoad(*imageView);
    imageView->image = record.image;
  }
  inputTextView->becomeFirstResponder();
  setInputText(initialTextForRecord(record));
  // The caret goes to the start once the text is in, so that typing lands in front of the quoted
  // part.
  inputTextView->selectedRange = {0, 0};
}

void ShareInputView::setInputText(const std::string& text) {
  inputTextView->setText(text);
  placeholderLabel->hidden = !text.empty();
  updateCounter();
}

// Counts UTF-16 units, the measure the limit checks use, so a character stored as a surrogate pair
// counts as two.
void ShareInputView::updateCounter() {
  numberCntLabel->text = std::to_string(utf16Length(inputTextView->text())) + "/" + std::to_string(kMaxCharacters);
}

void ShareInputView::tapCancelButton() {
  // Leaving the superview may release the view, and shareDelegate is still read afterwards.
  auto keep = shared_from_this();
  inputTextView->resignFirstResponder();
  removeFromSuperview();
  if (auto d = shareDelegate.lock()) d->removeSelfFromSuperView();
}

void ShareInputView::tapDeleteButton() {
  inputTextView->setText("");
  placeholderLabel->hidden = false;
  numberCntLabel->text = "0/" + std::to_string(kMaxCharacters);
}

// Returns the message to show, or nullopt when the text may be sent. Line breaks at both ends are
// left out of the check, and the blank test also catches an empty text because all_of is true for
// an empty range. The trimmed copy serves the check only; tapSendButton sends the text as typed.
std::optional<std::string> ShareInputView::validateCommentContent(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == '\n' || text[begin] == '\r')) ++begin;
  while (end > begin && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  const std::string trimmed = text.substr(begin, end - begin);
  if (std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c == ' ' || c == '\t'; })) {
    return "输入内容不可为空或全为空格";
  }
  if (utf16Length(trimmed) > kMaxCharacters) return "输入的评论内容不能超过140个字";
  return std::nullopt;
}

void ShareInputView::tapSendButton() {
  if (auto message = validateCommentContent(inputTextView->text())) {
    MBHUDHelper::showWarningWithText(*message);
    return;
  }
  // The text and picture are taken before tapCancelButton removes the view and tells the delegate,
  // and the record is updated before the share starts. The reference keeps the members readable
  // throughout.
  auto keep = shared_from_this();
  const std::string text = inputTextView->text();
  auto picture = imageView->image;
  tapCancelButton();
  SorvaneShareUtils& utils = SorvaneShareUtils::sharedInstance();
  if (utils.shareData) utils.shareData->modifyInfoWithMsgImage(text, picture);
  // The completion may run after the view is gone, so it captures a weak delegate and a copy of
  // the type instead of this.
  std::weak_ptr<ShareInputViewDelegate> delegate = shareDelegate;
  const int type = shareType;
  utils.shareDatasWithShareCompleteBlock([delegate, type](bool success, const std::string&) {
    if (auto d = delegate.lock()) d->shareFinishedType(success, type);
    MBHUDHelper::showWarningWithText(success ? "分享成功" : "分享失败");
  });
}

void ShareInputView::textViewDidBeginEditing(platform::ui::TextView& tv) { placeholderLabel->hidden = !tv.text().empty(); }

// Judges the text as it would be after the edit. At 138 units, inserting 3 would make 141 and is
// refused, while replacing 2 selected units with 3 makes 139 and is taken. Deletions skip the
// check, so a text already over the limit can still be shortened. An edit for which replacingRange
// gives no result is refused.
bool ShareInputView::textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& tv,
                                                                    platform::ui::TextRange range,
                                                                    const std::string& replacement) {
  if (replacement.empty()) return true;  // a deletion is always taken
  auto result = platform::ui::replacingRange(tv.text(), range, replacement);
  return result && utf16Length(*result) <= kMaxCharacters;
}

void ShareInputView::textViewDidChange(platform::ui::TextView& tv) {
  placeholderLabel->hidden = !tv.text().empty();
  updateCounter();
}

}  // namespace hybrid::share
