/*
 * Lays the emoticon codes out as paged keys and turns a tap on a key into an edit at the end of
 * the chat's input. An index into boardCodes() is the slot that a key's position, its tag and
 * choosefacePic() share, so the order of the codes decides everything else. build() creates both
 * views and fills them through updateScrollview(), which does nothing before that. Paging runs
 * both ways: the page control moves the scroll view, and a finished scroll sets the page control.
 */
#include "Conv/chat/emoticon_board.h"

#include <algorithm>
#include <utility>

#include "Conv/chat/chat_host.h"
#include "Conv/render/face_tokens.h"
#include "Conv/render/input_text_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/simple_controls.h"
#include "util/StringUtil.h"

namespace conv {

const std::vector<std::string>& boardCodes() {
  // Built on the first call and kept from then on, so the reference returned stays valid.
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> out;
    for (size_t page = 0; page < kFacePageCount; ++page) {
      for (std::string_view code : facePage(page)) out.emplace_back(code);
      if (facePageHasDeleteKey(page)) out.emplace_back(kDeleteKeyCode);
    }
    return out;
  }();
  return codes;
}

bool isDeleteSlot(size_t slot) {
  // Whole pages only: 140 codes give 140 / 32 = 4. Slot 127 is the last of page 3 and passes,
  // while 159 would be on page 4 and fails.
  const size_t pages = boardCodes().size() / kBoardSlotsPerPage;
  return slot % kBoardSlotsPerPage == kBoardSlotsPerPage - 1 && slot / kBoardSlotsPerPage < pages;
}

namespace {
// The text without its last UTF-8 character.
std::string dropLastCharacter(const std::string& text) {
  if (text.empty()) return text;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: "a" plus a three-byte
  // character has end go 3, 2, 1, and "a" is kept.
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}
}  // namespace

std::string deleteFromEnd(const std::string& text) {
  if (text.empty()) return text;
  if (text.back() != ']') return dropLastCharacter(text);
  const size_t open = text.rfind("[/");
  if (open == std::string::npos) return dropLastCharacter(text);
  // The 3 counts "[/" and "]": in "hi[/abc]" open is 2, and 8 - 2 - 3 = 3 characters from index 4
  // give "abc".
  const std::string code = text.substr(open + 2, text.size() - open - 3);
  const auto& codes = boardCodes();
  if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
    return text.substr(0, open);
  }
  // Brackets around something that is no board code are ordinary text, so just the "]" goes.
  return dropLastCharacter(text);
}

using namespace platform::ui;

ChatEmoticons::ChatEmoticons(ChatHost& host) : host_(host) {}

ChatEmoticons::~ChatEmoticons() {
  // The scroll view is shared and can outlive this object, so its pointer back is cleared.
  if (faceScrollview_ && faceScrollview_->scrollDelegate == this) faceScrollview_->scrollDelegate = nullptr;
}

void ChatEmoticons::build(View& bar, const View* below) {
  if (faceScrollview_) return;
  pageControl_ = std::make_shared<PageControl>(Rect(20, 230, 280, 20));
  pageControl_->pageIndicatorTintColor = Color::white();
  pageControl_->currentPageIndicatorTintColor = Color::rgb255(135, 135, 135);
  pageControl_->addTarget(
      [this](Control&) { faceScrollview_->setContentOffset(Point{pageControl_->currentPage() * 320.0, 0}); },
      kValueChanged, this);
  if (below && below->superview() == &bar) {
    bar.insertSubviewBelowSubview(pageControl_, below);
  } else {
    bar.addSubview(pageControl_);
  }
  faceScrollview_ = std::make_shared<ScrollView>(Rect(0, 53, 320, 170));
  faceScrollview_->pagingEnabled = true;
  faceScrollview_->showsHorizontalScrollIndicator = false;
  faceScrollview_->showsVerticalScrollIndicator = false;
  faceScrollview_->scrollDelegate = this;
  faceScrollview_->backgroundColor = Color::clear();
  bar.addSubview(faceScrollview_);
  updateScrollview();
}

void ChatEmoticons::updateScrollview() {
  if (!faceScrollview_) return;
  // Loops over a copy, because removing a view changes the list of subviews.
  for (auto sub : std::vector<std::shared_ptr<View>>(faceScrollview_->subviews())) sub->removeFromSuperview();
  const auto& codes = boardCodes();
  // Both divisions round up: 140 codes need 147 / 8 = 18 rows, and those 21 / 4 = 5 pages.
  const size_t rows = (codes.size() + kBoardColumns - 1) / kBoardColumns;
  const size_t pages = (rows + kBoardRowsPerPage - 1) / kBoardRowsPerPage;
  for (size_t j = 0; j < codes.size(); ++j) {
    const size_t i = j / kBoardColumns;
    const size_t k = j % kBoardColumns;
    // Integer division picks the page: slot 45 is row 5, column 5, so x = 320 + 200 + 5 = 525 and
    // y = 40 + 10 = 50.
    const double x = static_cast<double>(i / kBoardRowsPerPage) * 320 + static_cast<double>(k) * 40 + 5;
    const double y = static_cast<double>(i % kBoardRowsPerPage) * 40 + 10;
    const Rect frame(x, y, 30, 30);
    auto b = std::make_shared<Button>(ButtonType::Custom, frame);
    b->setImage(Image::pictureNamed("face_" + codes[j] + ".png", frame.size));
    b->accessibilityLabel = isDeleteSlot(j) ? StringUtil::getLocalizableString("delete") : faceToken(codes[j]);
    b->tag = static_cast<int>(j);
    b->addTarget([this, j](Control&) { choosefacePic(j); }, kTouchUpInside, this);
    faceScrollview_->addSubview(b);
  }
  faceScrollview_->setContentSize(Size{static_cast<double>(pages) * 320, 170});
  pageControl_->setNumberOfPages(static_cast<int>(pages));
  pageControl_->setCurrentPage(0);
}

void ChatEmoticons::choosefacePic(size_t slot) {
  const auto& codes = boardCodes();
  if (slot >= codes.size()) return;
  InputTextView& input = host_.chatInput();
  std::string text = input.text();
  if (!isDeleteSlot(slot)) {
    // Always at the end, wherever the cursor stands.
    text += faceToken(codes[slot]);
  } else {
    text = deleteFromEnd(text);
  }
  input.setText(text);
  host_.inputChanged();
}

void ChatEmoticons::keyboardGivesWay() {
  InputTextView& input = host_.chatInput();
  if (!input.isFirstResponder()) return;
  // Set before the resign, so that it already stands if the keyboard's going down is handled at
  // once.
  isEmtiom_ = true;
  input.resignFirstResponder();
}

// Reading clears the flag, so one dismissal is reported once.
bool ChatEmoticons::takeKeyboardGaveWay() { return std::exchange(isEmtiom_, false); }

void ChatEmoticons::scrollViewDidEndDecelerating(ScrollView& scroll) {
  if (&scroll != faceScrollview_.get()) return;
  pageControl_->setCurrentPage(static_cast<int>(scroll.contentOffset().x / 320));
}

}  // namespace conv
