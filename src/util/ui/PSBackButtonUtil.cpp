/*
 * Makes back buttons in two looks and later retitles them with the unread total. A button starts
 * with a plain title from initBackButton; the retitling method reads the total from
 * screenServices, forms the title, then sets frame and text together so that the button fits what
 * it shows. Nothing is remembered between calls, so callers pass the base title without a count.
 */
#include "util/ui/PSBackButtonUtil.h"

#include "platform/bundle.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "util/ui/screen_services.h"

using platform::ui::Button;
using platform::ui::ButtonType;
using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Image;
using platform::ui::Rect;

namespace {
// The application's own "back" text (main bundle, "Localizable").
std::string mainBundleBack() { return platform::Bundle::main().localizedString("back"); }
double textWidth(const std::string& text, const Font& font) {
  return platform::ui::TextMeasurer::current().width(platform::ui::toUtf16(text), font);
}
platform::ui::ImagePtr capped(const char* name, platform::ui::EdgeInsets insets) {
  auto img = Image::imageNamed(name);
  return img ? img->resizableImageWithCapInsets(insets) : nullptr;
}
}  // namespace

// Measures with the font size that initBackButton gives the label, so the two must stay equal.
// With "back" 40 points wide, a title of 60 gives 70 + (60 - 40) = 90, and one of 30 stays at 70.
double PSBackButtonUtil::getLeftButtonWidth(const std::string& title) {
  std::string back = mainBundleBack();
  if (title == back) return kMinWidthPoints;
  Font f = Font::systemFont(kTitleFontSize);
  double tw = textWidth(title, f), bw = textWidth(back, f);
  return tw <= bw ? kMinWidthPoints : kMinWidthPoints + (tw - bw);
}

std::shared_ptr<Button> PSBackButtonUtil::initBackButton(const std::string& given) {
  std::string title = given.empty() ? util::ui::localized("back") : given;
  auto b = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, getLeftButtonWidth(title), kHeightPoints));
  // A missing image leaves the button without a background. The caps keep 25 points on the left
  // and 6 on the right unstretched when the title widens the button.
  if (auto bg = capped("left_button_bg.png", {0, 25, 0, 6})) b->setBackgroundImage(bg);
  b->titleLabel().font = Font::systemFont(kTitleFontSize);
  b->contentHorizontalAlignment = platform::ui::ContentHorizontalAlignment::Right;
  b->setTitle(title);
  b->setTitleColor(Color::gray(), platform::ui::kStateHighlighted);
  return b;
}

// 99 still reads "(99)"; 100 is the first count shown as "(99+)".
std::string PSBackButtonUtil::countedTitle(const std::string& base, int n) {
  if (n > kCountCap) return base + "(99+)";
  return base + "(" + std::to_string(n) + ")";
}

void PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(int, Button& button, const std::string& given) {
  int n = util::ui::screenServices()->allUnreadCount();
  std::string base = given.empty() ? util::ui::localized("back") : given;
  std::string title = n == 0 ? base : countedTitle(base, n);
  Rect f = button.frame();
  button.setFrame(Rect(f.origin, platform::ui::Size{getLeftButtonWidth(title), f.height()}));
  button.setTitle(title);
}

std::shared_ptr<Button> APPBackButtonUtil::initBackButton(const std::string& given) {
  std::string title = given.empty() ? mainBundleBack() : given;
  auto b = std::make_shared<Button>(ButtonType::Custom, Rect(5, 7.5, kWidthPoints, 30));
  if (auto bg = capped("Return_botton.png", {0, 25, 0, 25})) b->setBackgroundImage(bg);
  if (auto bg = capped("Return_Click_botton.png", {0, 25, 0, 25})) {
    b->setBackgroundImage(bg, platform::ui::kStateHighlighted);
    b->setBackgroundImage(bg, platform::ui::kStateSelected);
  }
  b->titleLabel().font = Font::boldSystemFont(14);
  b->contentHorizontalAlignment = platform::ui::ContentHorizontalAlignment::Right;
  b->setTitle(title);
  return b;
}

void APPBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(int, Button& button, const std::string& given) {
  int n = util::ui::screenServices()->allUnreadCount();
  std::string base = given.empty() ? mainBundleBack() : given;
  Rect f = button.frame();
  // Back to the plain width, because an earlier count may have widened the button.
  if (n == 0) {
    button.setFrame(Rect(f.origin, platform::ui::Size{kWidthPoints, f.height()}));
    button.setTitle(base);
    return;
  }
  std::string counted = base + "(" + std::to_string(n) + ")";
  Font bold = Font::boldSystemFont(14);
  // Just the count's share widens the button. With the base 30 points wide and the counted title
  // 50, the width is 50 + 50 - 30 = 70. The font must match the bold 14 of initBackButton.
  double w = kWidthPoints + textWidth(counted, bold) - textWidth(base, bold);
  button.setFrame(Rect(f.origin, platform::ui::Size{w, f.height()}));
  button.setTitle(counted);
}
