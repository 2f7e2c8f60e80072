/*
 * Fills a caller's screen with a title, two bar buttons that run the caller's callbacks, and a
 * label of the recipients.
 */
#include "platform/ui/compose_screen.h"

#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"

namespace platform::ui {

void layOutComposeScreen(ViewController& screen, const std::string& title, const std::vector<std::string>& recipients,
                         std::function<void()> cancel, std::function<void()> send) {
  screen.setTitle(title);
  screen.view()->backgroundColor = Color::white();
  screen.navigationItem().leftBarButtonItems = {BarButtonItem::withTitle(
      "取消", BarButtonItemStyle::Plain, [cancel = std::move(cancel)](BarButtonItem&) { cancel(); })};
  screen.navigationItem().rightBarButtonItems = {BarButtonItem::withTitle(
      "发送", BarButtonItemStyle::Done, [send = std::move(send)](BarButtonItem&) { send(); })};
  std::string to;
  // The separator depends on the text so far: "a" and "b" give "a, b", and an empty list leaves
  // just the label's prefix.
  for (const std::string& r : recipients) to += (to.empty() ? "" : ", ") + r;
  // Leaves 15 on each side at the current width: 320 gives 290.
  auto label = std::make_shared<Label>(Rect(15, 20, screen.view()->bounds().width() - 30, 30));
  label->text = "收件人: " + to;
  label->font = Font::systemFont(16);
  screen.view()->addSubview(label);
}

}  // namespace platform::ui
