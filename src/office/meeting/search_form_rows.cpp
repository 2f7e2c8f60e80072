/*
 * Builds the rows, value texts and panel edges of the forms, and animates a panel open. Parts that
 * are needed again later carry a private tag: makeRow tags the arrow for arrowOfRow, and
 * addShadowEdges tags its pictures so that its next call can remove them. A form passes the arrow
 * it finds to unfoldPanel, which turns it up while the views below move down.
 */
#include "office/meeting/search_form_rows.h"

#include <vector>

#include "platform/ui/animation.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"

namespace office::meeting::panels {

namespace {
constexpr int kRowArrowTag = 7301;
constexpr int kPanelShadowTag = 7302;
}  // namespace

std::shared_ptr<platform::ui::ImageView> makeRow(platform::ui::Rect frame, const std::string& title,
                                                 platform::ui::Rect titleFrame, bool arrow,
                                                 std::function<void()> tap) {
  auto row = std::make_shared<platform::ui::ImageView>(frame);
  row->image = platform::ui::Image::pictureNamed("QZCommonBg", frame.size);
  // The row is a picture that has to take touches itself, or the tap recognizer added below would
  // not fire.
  row->userInteractionEnabled = true;
  auto label = std::make_shared<platform::ui::Label>(titleFrame);
  label->text = title;
  label->font = platform::ui::Font::systemFont(16);
  label->textColor = platform::ui::Color::rgb255(64, 73, 81);
  label->backgroundColor = platform::ui::Color::clear();
  row->addSubview(label);
  if (arrow) {
    auto mark = std::make_shared<platform::ui::ImageView>(platform::ui::Rect(273, 9, 22, 22));
    mark->image = platform::ui::Image::pictureNamed("down_arrow", {22, 22});
    mark->userInteractionEnabled = false;
    mark->tag = kRowArrowTag;
    row->addSubview(mark);
  }
  // A row without a tap gets neither a recognizer nor an accessibility label of its own.
  if (tap) {
    row->accessibilityLabel = title;
    row->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>(
        [tap = std::move(tap)](platform::ui::GestureRecognizer&) { tap(); }));
  }
  return row;
}

std::shared_ptr<platform::ui::ImageView> makeRow(double top, const std::string& title, bool arrow,
                                                 std::function<void()> tap) {
  return makeRow(platform::ui::Rect(9, top, 302, 37), title, platform::ui::Rect(8, 9, 70, 20), arrow,
                 std::move(tap));
}

std::shared_ptr<platform::ui::Label> makeValueLabel(platform::ui::Rect frame) {
  auto label = std::make_shared<platform::ui::Label>(frame);
  label->font = platform::ui::Font::systemFont(16);
  label->textColor = platform::ui::Color::rgb255(40, 140, 229);
  label->backgroundColor = platform::ui::Color::clear();
  return label;
}

// The pointer belongs to the row and is valid only as long as the arrow lives. A row made without
// an arrow gives null, which unfoldPanel accepts.
platform::ui::ImageView* arrowOfRow(platform::ui::View& row) {
  for (const auto& sub : row.subviews()) {
    if (sub->tag == kRowArrowTag) return dynamic_cast<platform::ui::ImageView*>(sub.get());
  }
  return nullptr;
}

void addShadowEdges(platform::ui::View& panel) {
  // Walks a copy of the list, because removeFromSuperview changes the panel's own list during the
  // loop.
  for (auto& sub : std::vector<platform::ui::ViewPtr>(panel.subviews())) {
    if (sub->tag == kPanelShadowTag) sub->removeFromSuperview();
  }
  // The edges are measured from the bounds at this moment, so call again after a resize. A panel
  // of 302 x 100 gets its right edge at x 301 and its bottom edge at y 99.
  const double w = panel.bounds().width(), h = panel.bounds().height();
  for (const platform::ui::Rect r : {platform::ui::Rect(w - 1, 0, 1, h), platform::ui::Rect(0, h - 1, w, 1)}) {
    auto edge = std::make_shared<platform::ui::ImageView>(r);
    edge->image = platform::ui::Image::pictureNamed("shadow", r.size);
    edge->userInteractionEnabled = false;
    edge->tag = kPanelShadowTag;
    panel.addSubview(edge);
  }
}

void moveDown(platform::ui::View& view, double distance) {
  platform::ui::Rect f = view.frame();
  f.origin.y += distance;
  view.setFrame(f);
}

void unfoldPanel(platform::ui::View& panel, platform::ui::ImageView* arrow, const std::vector<platform::ui::View*>& below,
                 double distance, const std::function<void()>& alongside, std::function<void(bool finished)> done) {
  // The block captures the arguments by reference and therefore relies on running before this call
  // returns; `done` is moved out, so it can run later.
  platform::ui::animateWithDuration(
      kPanelSeconds, 0, platform::ui::kAnimationOptionCurveEaseIn,
      [&] {
        panel.alpha = 1;
        if (alongside) alongside();
        for (auto* v : below) moveDown(*v, distance);
      },
      std::move(done));
  if (arrow) arrow->image = platform::ui::Image::pictureNamed("up_arrow", {22, 22});
}

}  // namespace office::meeting::panels
