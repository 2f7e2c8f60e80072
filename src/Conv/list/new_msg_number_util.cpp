#include "Conv/list/new_msg_number_util.h"

#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"

using namespace platform::ui;

namespace {
// The centre of a fresh conversation row's time label (258, 8, 100, 24),
// which the badge hangs below.
constexpr double kTimeCentreX = 258 + 50;
constexpr double kTimeCentreY = 8 + 12;
constexpr EdgeInsets kBadgeCapInsets{9, 9, 9, 9};
// The logo view's origin in the row.
constexpr double kLogoX = 4;
constexpr double kLogoY = 8;
}  // namespace

std::string NewMsgNumberUtil::badgeText(int n) {
  if (n <= 0) return "";
  return n > 99 ? "99+" : std::to_string(n);
}

void NewMsgNumberUtil::addNewMsgNumberView(View& view) {
  if (view.viewWithTag(kBadgeTag)) return;
  // The badge's picture stretches between its rounded ends, so that a wide
  // count keeps their shape.
  auto picture = Image::pictureNamed("app_new_push", {20, 20});
  auto badge = std::make_shared<ImageView>(picture ? picture->resizableImageWithCapInsets(kBadgeCapInsets) : nullptr);
  badge->tag = kBadgeTag;
  badge->hidden = true;
  auto label = std::make_shared<Label>(Rect(0, 0, 0, 0));
  label->tag = kLabelTag;
  label->font = Font::boldSystemFont(12);
  label->textColor = Color::white();
  label->textAlignment = TextAlignment::Center;
  label->backgroundColor = Color::clear();
  label->hidden = true;
  badge->addSubview(label);
  view.addSubview(badge);
}

void NewMsgNumberUtil::displayNewMsgNumber(View& view, int n) {
  View* badge = view.viewWithTag(kBadgeTag);
  auto* label = badge ? dynamic_cast<Label*>(badge->viewWithTag(kLabelTag)) : nullptr;
  if (!badge || !label) return;
  const double w = view.bounds().width();
  if (n == 0) {
    badge->hidden = true;
    label->hidden = true;
    return;
  }
  if (n < 0) {
    badge->hidden = false;
    label->hidden = true;
    label->text.clear();
    badge->setFrame(Rect(w - 15, -5, 15, 15));
    return;
  }
  badge->hidden = false;
  label->hidden = false;
  label->text = badgeText(n);
  double width = 20;
  if (n >= 10) {
    auto m = TextMeasurer::current();
    const Font f = Font::boldSystemFont(12);
    width = 20 + m.width(toUtf16(label->text), f) - m.width(u"9", f);
  }
  badge->setFrame(Rect(w - 15, -5, width, 20));
  badge->setCenter(Point{kTimeCentreX - 15 - kLogoX, kTimeCentreY + 16 - kLogoY});
  label->setFrame(Rect(0, 0, width, 20));
}
