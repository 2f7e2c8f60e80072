/*
 * Builds chat rows and notice bubbles by frame arithmetic on a 320-point screen. Text is first
 * split into face and text runs by the shared MessageView, then measured, then put into a body
 * view whose frame already has its final size. getChatViewAndBody reads that size and lays out
 * bubble, head picture and state marks around it, so a body must be sized before it is passed in.
 * Splitting goes through getMessageView, which also sets the shared object's preview flag and
 * width. Later code can find the parts of a row by the tags set here.
 */
#include "Conv/render/chat_row_builders.h"

#include <algorithm>
#include <cmath>

#include "Conv/render/face_tokens.h"
#include "Conv/render/link_taps.h"
#include "Conv/render/link_text_view_controller.h"
#include "Conv/render/pic_text_view_controller.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/render/test_core_text_view.h"
#include "Conv/render/text_message_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"

namespace conv {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::ImagePtr;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;
using platform::ui::ViewPtr;

namespace {

// A body whose content belongs to a controller: the view keeps the
// controller alive while it shows (the controller is its label's delegate).
class ControllerBodyView : public View {
 public:
  // The frame is copied from the controller's view once, here. The controller must have its text
  // and width before it is wrapped, because a later change of its view's size does not reach this
  // view.
  explicit ControllerBodyView(std::shared_ptr<platform::ui::ViewController> controller)
      : controller_(std::move(controller)) {
    auto content = controller_->view();
    setFrame(Rect(0, 0, content->frame().width(), content->frame().height()));
    addSubview(content);
  }
  platform::ui::ViewController* controller() const { return controller_.get(); }

 private:
  std::shared_ptr<platform::ui::ViewController> controller_;
};

ImagePtr stretched(const std::string& name, platform::ui::EdgeInsets caps) {
  return MessageView::resizeImageWithCapInsets(caps, platform::ui::Image::pictureNamed(name));
}

// Starts hidden under tag 111, so a row shows no failure until other code finds the button and
// reveals it. The pressed and selected states share one picture.
std::shared_ptr<platform::ui::Button> failButton(Rect frame) {
  auto button = std::make_shared<platform::ui::Button>();
  button->setFrame(frame);
  button->setImage(platform::ui::Image::pictureNamed("send_msg_fail.gif"));
  button->setImage(platform::ui::Image::pictureNamed("send_msg_fail_down.gif"), platform::ui::kStateHighlighted);
  button->setImage(platform::ui::Image::pictureNamed("send_msg_fail_down.gif"), platform::ui::kStateSelected);
  button->tag = 111;
  button->hidden = true;
  button->accessibilityLabel = "send_msg_fail";
  return button;
}

std::shared_ptr<platform::ui::ActivityIndicatorView> indicatorAt(double x, double y) {
  auto indicator = std::make_shared<platform::ui::ActivityIndicatorView>(platform::ui::ActivityIndicatorViewStyle::Gray);
  indicator->setFrame(Rect(x, y, 20, 20));
  indicator->tag = 110;
  return indicator;
}

}  // namespace

// Three letters stand in for the width of a face picture, so "hi[/wx]" is measured as "hiyyy".
// Only the width is returned; the height of 1000 just leaves room for the text to wrap.
double ChatRowBuilders::linkTextWidth(const std::string& text) {
  std::vector<std::string> runs;
  MessageView::getMessageView().getImageRange(text, runs);
  std::string measured;
  for (const auto& run : runs) measured += isFaceRun(run) ? "yyy" : run;
  return platform::ui::TextMeasurer::current()
      .boundingSize(measured, Font::boldSystemFont(16), Size{kBodyMaxWidthPoints, 1000},
                    platform::ui::LineBreakMode::CharWrap)
      .width;
}

Size ChatRowBuilders::faceTextSize(const std::vector<std::string>& runs) {
  return MessageSizes::getTextMessageViewSize(runs, kBodyMaxWidthPoints, Font::systemFont(16), kFaceLinePoints);
}

// The runs are measured before setMessage takes them by move. Measuring and drawing use the same
// maximum width, so the frame fits the lines the view lays out.
ViewPtr ChatRowBuilders::assembleMessageAtIndexFrom(const std::string& text, bool) {
  std::vector<std::string> runs;
  MessageView::getMessageView().getImageRange(text, runs);
  const Size size = faceTextSize(runs);
  auto view = std::make_shared<TextMessageView>(Rect(0, 0, size.width, size.height));
  view->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  view->setMaxWidth(kBodyMaxWidthPoints);
  view->setMessage(std::move(runs));
  return view;
}

ViewPtr ChatRowBuilders::assembleLinkWithBackgroudMessageFrom(const std::string& text, bool) {
  auto controller = std::make_shared<LinkTextViewController>();
  controller->setTextstr(text);
  // Text and width are both set before the wrapper below reads the size of the controller's view.
  controller->setTextWidth(linkTextWidth(text));
  return std::make_shared<ControllerBodyView>(controller);
}

ViewPtr ChatRowBuilders::assembleLinkMessageFrom(const std::string& text, bool) {
  std::vector<std::string> runs;
  MessageView::getMessageView().getImageRange(text, runs);
  std::string plain;
  std::vector<TestCoreTextView::Image> images;
  size_t units = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (isFaceRun(runs[i])) {
      const std::string_view code = faceCodeOfRun(runs[i]);
      // A code that cannot name a resource keeps its place with no picture.
      const std::string name = isSafeFaceCode(code) ? "face_" + std::string(code) + ".png" : "";
      // The position counts UTF-16 units of the text so far plus one for each earlier picture,
      // since every picture takes one place in the final string. For "ab[/wx]c[/han]" the pictures
      // land at 2 + 0 = 2 and 3 + 1 = 4. The ids use the run index, here imageid1 and imageid3, so
      // they are unique but not consecutive.
      images.push_back({name, units + images.size(), "imageid" + std::to_string(i)});
    } else {
      plain += runs[i];
      units += platform::ui::utf16Length(runs[i]);
    }
  }
  const double width = linkTextWidth(text);
  auto view = std::make_shared<TestCoreTextView>(Rect());
  view->setImageArray(std::move(images));
  view->setOriginalStr(plain);
  view->buildAttribute();
  // The content exists only after buildAttribute, so the height is asked for last. The width is
  // cut to whole points for this, 123.6 to 123, while the frame keeps the full value.
  const int height =
      TestCoreTextView::getAttributedStringHeightWithStringWidthValue(view->content(), static_cast<int>(width));
  view->setFrame(Rect(0, 0, width, height + 5));
  return view;
}

ViewPtr ChatRowBuilders::assembleLinkMessageAtIndexFrom(const std::string& text, bool) {
  auto controller = std::make_shared<picTextViewController>();
  controller->view()->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  std::vector<std::string> runs;
  MessageView::getMessageView().getImageRange(text, runs);
  controller->showPicOrText(runs);
  return std::make_shared<ControllerBodyView>(controller);
}

ViewPtr ChatRowBuilders::bubbleViewRecordFrom(const std::string& text, const ConvRecord& record) {
  const bool linked = messageLinkDetector().firstMatch(text).has_value();
  return getChatViewAndBody(record,
                            linked ? assembleLinkWithBackgroudMessageFrom(text) : assembleMessageAtIndexFrom(text));
}

// Places everything from the body's size. For an own message with a 100 x 24 body of type 0, the
// bubble is 125 x 44 and the row 30 + 125 + 40 = 195 wide, starting at x = 120 and ending 5 points
// from the screen edge. Own rows run status, bubble, head from left to right; received rows run
// the other way. A null body gives an empty bubble of the minimum size.
ViewPtr ChatRowBuilders::getChatViewAndBody(const ConvRecord& record, ViewPtr body) {
  const bool own = record.msg_flag.get() != 1;
  const int32_t type = record.msg_type.get();
  const Size bodySize = body ? body->frame().size : Size{};
  // The 25 points of side padding are split 10 and 15, with the wider part next to the head
  // picture.
  double left = own ? 10 : 15;
  double top = type == 1 ? 8 : 10;
  double width = bodySize.width + 25;
  double height = type == 2 ? bodySize.height : bodySize.height + 20;
  // A bubble below the minimum grows to 40 x 70 at least, and the body moves by half the growth to
  // keep its place. A body 16 high gives 36, so the top moves down 2; a body 30 wide gives 55, so
  // the left moves by 7.5.
  if (height < 40) {
    top += (40 - height) / 2;
    height = 40;
  }
  if (width < 70) {
    left += (70 - width) / 2;
    width = 70;
  }
  const double rowWidth = 30 + width + 40;
  auto row = std::make_shared<platform::ui::Button>();
  row->userInteractionEnabled = true;
  // A received row is at least 60 high because the name label sits under the 40-point head picture
  // and ends at 60.
  row->setFrame(Rect(own ? 315 - rowWidth : 5, 0, rowWidth, own ? height : std::max(height, 60.0)));

  auto head = std::make_shared<ImageView>(Rect(own ? 30 + width : 0, 0, 40, 40));
  head->tag = 115;
  head->userInteractionEnabled = true;
  head->image = MessageView::getEmpLogo(record);
  // Carries the employee id as text under tag 116; its frame is given no size here.
  auto idLabel = std::make_shared<Label>(Rect());
  idLabel->tag = 116;
  idLabel->text = std::to_string(record.emp_id.get());
  head->addSubview(idLabel);
  if (!own) {
    auto name = std::make_shared<Label>(Rect(0, 40, 40, 20));
    name->font = Font::boldSystemFont(12);
    name->textAlignment = platform::ui::TextAlignment::Center;
    name->backgroundColor = Color::clear();
    const std::string empName = record.emp_name();
    name->text = empName.empty() ? record.emp_code.get() : empName;
    head->addSubview(name);
  }

  auto bubble = std::make_shared<ImageView>(Rect(own ? 30 : 40, 0, width, height));
  bubble->tag = 114;
  bubble->userInteractionEnabled = true;
  bubble->image = stretched(own ? "bubbleSelf" : "bubble", kBubbleCaps);
  bubble->highlightedImage = stretched(own ? "bubbleSelfDown" : "bubbleDown", kBubbleCaps);

  auto status = std::make_shared<View>(Rect(own ? 0 : 40 + width, 0, 30, height));
  status->tag = 118;
  if (own) {
    // Type 7 ties the marks to the bubble's bottom edge; other types centre them. In a bubble 44
    // high the button starts at 9 and the indicator at 12.
    const double y = type == 7 ? height - 48 : (height - 26) / 2;
    status->addSubview(failButton(Rect(0, y, 26, 26)));
    status->addSubview(indicatorAt(0, type == 7 ? height - 48 : (height - 20) / 2));
  } else {
    // Button, indicator and dot overlap around the same spot, about 20 points down, which is the
    // middle of a bubble of minimum height. The button and dot start hidden.
    status->addSubview(failButton(Rect(0, 5, 30, 30)));
    status->addSubview(indicatorAt(5, 10));
    auto dot = std::make_shared<ImageView>(Rect(10, 16, 8, 8));
    dot->image = platform::ui::Image::pictureNamed("new_msg_icon.png");
    dot->tag = 117;
    dot->hidden = true;
    status->addSubview(dot);
  }

  if (body) {
    body->setFrame(Rect(left, top, bodySize.width, bodySize.height));
    // Overrides whatever the body's builder set: bodies of other types take no touches themselves.
    body->userInteractionEnabled = type == 0 || type == 1 || type == 2;
    bubble->addSubview(body);
  }
  row->addSubview(status);
  row->addSubview(bubble);
  row->addSubview(head);
  return row;
}

ViewPtr ChatRowBuilders::getDateView(const std::string& text) {
  // The bubble follows the measured text and is centred: text 60 wide gives a bubble 70 wide at x
  // = 125.
  const double w = platform::ui::TextMeasurer::current().sizeOfLine(text, Font::systemFont(12)).width;
  auto bubble = std::make_shared<ImageView>(Rect((kScreenWidthPoints - (w + 10)) / 2, 0, w + 10, 20));
  bubble->image = stretched("date_bg.png", kDateCaps);
  auto label = std::make_shared<Label>(Rect(7, 3, w, 14));
  label->backgroundColor = Color::clear();
  label->font = Font::systemFont(12);
  label->textColor = Color::white();
  label->text = text;
  bubble->addSubview(label);
  return bubble;
}

ViewPtr ChatRowBuilders::getGroupInfoView(const std::string& text) {
  const Size one = platform::ui::TextMeasurer::current().sizeOfLine(text, Font::systemFont(14));
  // Estimates the lines from the text's width on a single line. At 600 points, 600 / 266 is cut to
  // 2 and one is added, giving 3 lines and a bubble 280 wide at x = 20. A width of exactly 266
  // already counts as two lines.
  const int lines = static_cast<int>(one.width / kGroupInfoWrapPoints) + 1;
  const double textWidth = lines > 1 ? kGroupInfoWrapPoints : one.width;
  const double textHeight = one.height * lines;
  auto bubble = std::make_shared<ImageView>(
      Rect((kScreenWidthPoints - (textWidth + 14)) / 2, 0, textWidth + 14, textHeight + 6));
  bubble->image = stretched("date_bg.png", kDateCaps);
  auto label = std::make_shared<Label>(Rect(7, 3, textWidth, textHeight));
  label->numberOfLines = 0;
  // Breaking at characters suits the estimate above, which divides the width without regard to
  // words.
  label->lineBreakMode = platform::ui::LineBreakMode::CharWrap;
  label->backgroundColor = Color::clear();
  label->font = Font::systemFont(14);
  label->textColor = Color::white();
  label->text = text;
  bubble->addSubview(label);
  return bubble;
}

}  // namespace conv
