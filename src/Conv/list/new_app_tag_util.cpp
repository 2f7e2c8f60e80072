/*
 * Shows small badges by switching one picture and its label between several forms. addAppTagView
 * puts the hidden pair into a host once; the two display methods then find it by tag and set
 * visibility, text and frames, and do nothing on a host without it. Widths follow the measured
 * text, and positions are worked out from the host's width at the time of the call, so a resized
 * host needs another call. NewAppTagView builds its own pill and shares only the picture and
 * measuring helpers.
 */
#include "Conv/list/new_app_tag_util.h"

#include <cstdlib>
#include <memory>

#include "platform/checked_numbers.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"

using namespace platform::ui;

namespace {

constexpr int kMaxShownCount = 999;

// The width of the text beyond that of one digit.
double extraWidth(const std::string& text, const Font& font) {
  // The base frames already have room for one digit, so only the excess is added. Text 24 wide
  // beside a digit 6 wide adds 18.
  auto m = TextMeasurer::current();
  return m.width(toUtf16(text), font) - m.width(u"9", font);
}

struct Badge {
  ImageView* badge = nullptr;
  Label* label = nullptr;
  explicit operator bool() const { return badge && label; }
  void show(bool shown) {
    badge->hidden = !shown;
    label->hidden = !shown;
  }
};

// The label is searched for inside the badge, not the host. If either view is missing the result
// tests false, and callers must check that before calling show.
Badge badgeOf(View& host) {
  Badge b;
  b.badge = dynamic_cast<ImageView*>(host.viewWithTag(NewAPPTagUtil::kBadgeTag));
  if (b.badge) b.label = dynamic_cast<Label*>(b.badge->viewWithTag(NewAPPTagUtil::kLabelTag));
  return b;
}

// The pill's picture stretches its middle only, so the round ends keep
// their shape however wide the text makes it.
ImagePtr tagPicture(Size size, EdgeInsets caps) {
  auto picture = Image::pictureNamed("app_new_push", size);
  return picture ? picture->resizableImageWithCapInsets(caps) : picture;
}

// The dot forms show the picture without its stretchable caps.
void useDotPicture(ImageView& badge) { badge.image = Image::pictureNamed("app_new_push", {12, 12}); }

}  // namespace

void NewAPPTagUtil::addAppTagView(View& host) {
  // A repeated call leaves the existing badge and its state alone, so a host never gets a second
  // one from here.
  if (host.viewWithTag(kBadgeTag)) return;
  auto badge = std::make_shared<ImageView>(tagPicture({18, 18}, EdgeInsets{8, 8, 8, 8}));
  badge->tag = kBadgeTag;
  badge->hidden = true;
  badge->accessibilityLabel = "app_new_push";
  auto label = std::make_shared<Label>(Rect(0, 0, 0, 0));
  label->tag = kLabelTag;
  label->hidden = true;
  label->font = Font::boldSystemFont(10);
  label->backgroundColor = Color::clear();
  label->textAlignment = TextAlignment::Center;
  label->textColor = Color::white();
  badge->addSubview(label);
  host.addSubview(badge);
}

void NewAPPTagUtil::displayaddAppTagViewWithText(View& host, const std::string& text) {
  Badge b = badgeOf(host);
  if (!b) return;
  const double w = host.frame().width();
  if (text == "new") {
    const double e = extraWidth(text, Font::boldSystemFont(10));
    b.show(true);
    b.label->text = "new";
    // Half of the extra width is taken off x, so the pill grows evenly to both sides of a fixed
    // centre 4 points inside the host's right edge. With a host of 60 and e of 12, x is 41 and the
    // width 30, centred at 56.
    b.badge->setFrame(Rect(w - 18 + 5 - e / 2, -5, 18 + e, 18));
    b.label->setFrame(Rect(0, 0, 18 + e, 18));
  } else if (!text.empty()) {
    b.show(true);
    b.badge->setFrame(Rect(w - 12 + 5, -5, 12, 12));
    useDotPicture(*b.badge);
    b.label->setFrame(Rect(0, 0, 12, 12));
  } else {
    b.show(false);
  }
}

void NewAPPTagUtil::displayaddTagViewOnTabarWithText(View& host, const std::optional<std::string>& text) {
  Badge b = badgeOf(host);
  if (!b) return;
  const double w = host.frame().width();
  // A missing text hides the badge at once. An empty one gets the same result further down, where
  // it is read as the count 0.
  if (!text) {
    b.show(false);
    return;
  }
  if (*text == "new") {
    b.show(true);
    b.label->text = "new";
    const double e = extraWidth("new", Font::boldSystemFont(10));
    b.badge->setFrame(Rect(w - 18 + 5 - e / 2 - 10, -2, 18 + e, 18));
    b.label->setFrame(Rect(0, 0, 18 + e, 18));
    return;
  }
  if (*text == "Push") {
    b.show(true);
    b.badge->setFrame(Rect(w - 12 + 5 - 24, -1, 12, 12));
    useDotPicture(*b.badge);
    b.label->setFrame(Rect(0, 0, 12, 12));
    return;
  }
  // Whatever matches neither word is read as a count, with 0 as the fallback when no number leads
  // the text.
  const long n = platform::leadingInteger<long>(*text, 0L);
  if (n == 0) {
    b.show(false);
    return;
  }
  // The badge keeps its earlier form here, whether shown or hidden.
  if (n < 0) return;
  b.show(true);
  // 999 is still shown in full; 1000 becomes "999+".
  b.label->text = n > kMaxShownCount ? "999+" : std::to_string(n);
  // One digit fits the plain 20 by 20 badge, so nothing is measured.
  if (n < 10) {
    b.badge->setFrame(Rect(w - 20 + 5 - 20, 1, 20, 20));
    b.label->setFrame(Rect(0, 0, 20, 20));
    return;
  }
  // The label's text has to be set before this, as it is what gets measured. With a host of 64 and
  // e of 8, x is 27 and the width 28, which keeps the centre 23 points inside the right edge, as
  // for one digit.
  const double e = extraWidth(b.label->text, Font::boldSystemFont(12));
  b.badge->setFrame(Rect(w - 20 + 5 - e / 2 - 18, 1, 20 + e, 20));
  b.label->setFrame(Rect(0, 0, 20 + e, 20));
  // The "999+" form keeps its left edge but sits 3 points lower and is 2 points narrower than the
  // general formula gives.
  if (n > kMaxShownCount) {
    const Rect f = b.badge->frame();
    b.badge->setFrame(Rect(f.minX(), 4, 20 + e - 2, 20));
  }
}

// The pill is centred vertically from the frame passed in: a height of 44 puts its top at 12.
// Nothing here lays it out again, so it keeps that place if the view is resized later.
NewAppTagView::NewAppTagView(Rect frame) : View(frame) {
  auto pill = std::make_shared<ImageView>(tagPicture({20, 20}, EdgeInsets{4, 9, 4, 9}));
  pill->accessibilityLabel = "New";
  auto label = std::make_shared<Label>(Rect(0, 0, 0, 0));
  label->font = Font::boldSystemFont(12);
  label->backgroundColor = Color::clear();
  label->text = "New";
  label->textAlignment = TextAlignment::Center;
  label->textColor = Color::white();
  pill->addSubview(label);
  addSubview(pill);
  const double e = extraWidth("New", Font::boldSystemFont(12));
  pill->setFrame(Rect(2, frame.height() / 2 - 10, 20 + e, 20));
  label->setFrame(Rect(0, 0, 20 + e, 20));
}
