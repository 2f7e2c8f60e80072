/*
 * Lays one line of text out as child views, from left to right, until the room is used up. display
 * asks shownText for the text, has it split into face and text runs, and places each run at a
 * shared x position; getColorArray tells it which units of a text run take the second colour. The
 * public fields are plain inputs, so a change to them shows only after display runs again. Each
 * call starts by discarding the earlier child views and the collected plain text.
 */
#include "Conv/list/last_record_view.h"

#include <memory>

#include "Conv/render/face_tokens.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"

using namespace platform::ui;

namespace {

constexpr const char* kEllipsis = "...";

}  // namespace

LastRecordView::LastRecordView(Rect frame) : View(frame) { backgroundColor = Color::clear(); }

// The result has one entry per UTF-16 unit, not per byte or visible character, because display
// indexes it by unit. Matching "bc" in "abcABC" gives 0,1,1,0,1,1.
std::vector<std::string> LastRecordView::getColorArray(const std::string& piece) const {
  if (specialStr.empty()) return {};
  const std::u16string text = toUtf16(piece), needle = toUtf16(specialStr);
  std::vector<std::string> map(text.size(), "0");
  // The search resumes behind the whole match, so occurrences never overlap: "aa" in "aaa" marks
  // only the first two units.
  for (size_t at = findIgnoringCase(text, needle); at != std::u16string::npos;
       at = findIgnoringCase(text, needle, at + needle.size())) {
    for (size_t i = at; i < at + needle.size() && i < map.size(); ++i) map[i] = "1";
  }
  return map;
}

std::string LastRecordView::shownText() const {
  if (specialStr.empty()) return msgBody;
  const std::u16string text = toUtf16(msgBody), needle = toUtf16(specialStr);
  const size_t at = findIgnoringCase(text, needle);
  // No match, or one at the very start, needs no cut.
  if (at == std::u16string::npos || at == 0) return msgBody;
  auto m = TextMeasurer::current();
  const double e = m.width(u"...", textFont);
  // Room is kept for two ellipses, one at the cut front and one at the end of the line.
  const double room = maxWidth - 2 * e;
  const double special = m.width(needle, textFont);
  std::u16string head = text.substr(0, at + needle.size());
  const std::u16string tail = text.substr(at + needle.size());
  // head already ends with the match, so adding its width again keeps a margin of one match. With
  // 180 of room and a match 30 wide, the text stays whole while head is narrower than 150.
  if (m.width(head, textFont) + special < room) return msgBody;
  size_t dropped = 0;
  // Stopping at dropped == at keeps the match itself intact, however narrow the line is.
  while (dropped < at && m.width(head, textFont) + special >= room) {
    // A character outside the basic plane goes whole, never half a pair.
    const size_t n = head.size() > 1 && head[0] >= 0xD800 && head[0] <= 0xDBFF && head[1] >= 0xDC00 &&
                             head[1] <= 0xDFFF && dropped + 2 <= at
                         ? 2
                         : 1;
    head.erase(0, n);
    dropped += n;
  }
  return std::string(kEllipsis) + toUtf8(head) + toUtf8(tail);
}

void LastRecordView::display() {
  Rect f = frame();
  setFrame(Rect(f.minX(), f.minY(), maxWidth, f.size.height));
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  drawn_.clear();

  auto m = TextMeasurer::current();
  const double e = m.width(u"...", textFont);
  const double lineHeight = textFont.pointSize * 1.2;
  double x = 0;
  bool stopped = false;
  // Draws at the current x, so x must already stand behind the last piece. The fit checks below
  // have kept e free for it.
  auto addEllipsis = [&] {
    auto label = std::make_shared<Label>(Rect(x, 0, e + 2, lineHeight));
    label->font = textFont;
    label->textColor = textColor;
    label->text = kEllipsis;
    addSubview(label);
    drawn_ += kEllipsis;
    stopped = true;
  };

  std::vector<std::string> runs;
  conv::MessageView::getMessageView().getImageRange(shownText(), runs);
  for (const std::string& run : runs) {
    if (stopped) break;
    if (conv::isFaceRun(run)) {
      // A face asks for 24 points though it advances x by only 18. With maxWidth 200 and an
      // ellipsis of 10, the last x that still takes a face is 166.
      if (x + 24 > maxWidth - e) {
        addEllipsis();
        break;
      }
      const std::string picture = conv::facePictureName(conv::faceCodeOfRun(run));
      // A face without a picture name still gets an empty view, so it keeps its place in the line
      // and its token in drawn_.
      auto face = std::make_shared<ImageView>(picture.empty() ? nullptr : Image::bundleImageNamed(picture));
      face->setFrame(Rect(x, 0, 17, 17));
      addSubview(face);
      drawn_ += run;
      x += 18;
      continue;
    }
    const std::u16string units = toUtf16(run);
    const std::vector<std::string> colours = getColorArray(run);
    AttributedString piece;
    piece.defaultFont = textFont;
    piece.defaultColor = textColor;
    const double start = x;
    size_t taken = 0;
    while (taken < units.size()) {
      // A surrogate pair is one character.
      size_t n = (units[taken] >= 0xD800 && units[taken] <= 0xDBFF && taken + 1 < units.size()) ? 2 : 1;
      const std::u16string ch = units.substr(taken, n);
      const double w = m.width(ch, textFont);
      // The ellipsis width is held back for the last run as well, so text that would just fill
      // maxWidth is still cut.
      if (x + w > maxWidth - e) {
        stopped = true;
        break;
      }
      TextAttributes a;
      a.font = textFont;
      a.color = (!colours.empty() && colours[taken] == "1") ? specialColor : textColor;
      piece.append(toUtf8(ch), a);
      x += w;
      taken += n;
    }
    if (!piece.empty()) {
      auto label = std::make_shared<Label>(Rect(start, 0, x - start + 1, lineHeight));
      label->font = textFont;
      label->textColor = textColor;
      label->lineBreakMode = LineBreakMode::Clip;
      label->text = piece.string();
      label->attributedText = piece;
      addSubview(label);
      drawn_ += piece.string();
    }
    // The part that fitted has been added by now, so the ellipsis follows it both on screen and in
    // drawn_. addEllipsis sets the flag again, which ends the outer loop.
    if (stopped) {
      stopped = false;
      addEllipsis();
    }
  }
}
