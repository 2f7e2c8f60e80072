// The portal's small buttons in a window: the icon's side per state, the
// centred icon-and-title group, the check box toggled by a finger on the box
// and on its caption, and the underlined link.
#include "Utils/small_buttons.h"

#include "control_window.h"
#include "platform/ui/text_measurer.h"

namespace {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Rect;

// Gives each test a page shown in the window. Views that are touched must be added to it, since a
// tap is delivered by hit testing; a view checked only for its layout can stand alone.
class SmallButtons : public controltest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    page_ = std::make_shared<platform::ui::ViewController>();
    show(page_);
  }
  std::shared_ptr<platform::ui::ViewController> page_;
};

TEST_F(SmallButtons, QZButtonPlacesItsIconAtTheChosenSide) {
  auto button = QZButton::creatButton();
  button->setFrame(Rect(0, 0, 100, 40));
  button->setIconImageForStateWithPositon(Image::filled(Color::white(), {20, 20}), platform::ui::kStateNormal,
                                          QZButton::kRight);
  // Asked for only after the frame and icon are set, because the first result is kept for later
  // sizes.
  EXPECT_EQ(button->edge(), 16);
  button->layoutIfNeeded();
  // Laying out once more must not shift the icon. Its left side is the width less the edge less
  // the icon: 100 - 16 - 20 = 64.
  button->layoutSubviews();
  EXPECT_EQ(button->imageView().frame().origin.x, 64);
  button->setFrame(Rect(0, 0, 200, 40));
  EXPECT_EQ(button->edge(), 16);  // once computed it stays
  // Only the normal state was given a position; states without one of their own report the same.
  EXPECT_EQ(button->iconPositionforState(platform::ui::kStateHighlighted), QZButton::kRight);
  EXPECT_EQ(button->iconPositionforState(platform::ui::kStateSelected), QZButton::kRight);

  auto left = QZButton::creatButton();
  // The selected state is set before the normal one on purpose: the later normal position must
  // reach the disabled state, which has none, without replacing the one already chosen.
  left->setIconPositionForState(QZButton::kTop, platform::ui::kStateSelected);
  left->setIconPositionForState(QZButton::kLeft, platform::ui::kStateNormal);
  EXPECT_EQ(left->iconPositionforState(platform::ui::kStateSelected), QZButton::kTop);  // it had one
  EXPECT_EQ(left->iconPositionforState(platform::ui::kStateDisabled), QZButton::kLeft);
}

TEST_F(SmallButtons, CYButtonCentresIconAndTitleAsOneGroup) {
  auto button = std::make_shared<CYButton>(Rect(0, 0, 100, 40));
  button->setIconImageTitle(Image::filled(Color::white(), {40, 40}), "任务");
  page_->view()->addSubview(button);
  button->layoutSubviews();
  // The title is measured with the label's own font, so the expected places follow whatever
  // measurer is in use.
  const double a = platform::ui::TextMeasurer::current().sizeOfLine("任务", button->myTitleLabel->font).width;
  EXPECT_EQ(button->iconImageView->frame().size, (platform::ui::Size{20, 20}));
  // The 40-point image is shown at 20, with a gap of 3 before the title. A title 32 points wide
  // would make a group of 55, with the icon at 22.5 and the title from 45.5 to 77.5, whose middle
  // is 50.
  EXPECT_EQ(button->iconImageView->frame().origin.x, (100 - (a + 20 + 3)) * 0.5);
  EXPECT_EQ(button->myTitleLabel->frame().origin.x, button->iconImageView->frame().maxX() + 3);
  // The group's middle is the button's middle.
  EXPECT_DOUBLE_EQ(button->iconImageView->frame().minX() + (button->myTitleLabel->frame().maxX() -
                                                            button->iconImageView->frame().minX()) / 2, 50);
  // With no icon there is no group to centre, and the label takes the whole button.
  auto plain = std::make_shared<CYButton>(Rect(0, 0, 100, 40));
  plain->setTitleForState("全部", platform::ui::kStateNormal);
  plain->layoutSubviews();
  EXPECT_EQ(plain->myTitleLabel->frame(), Rect(0, 0, 100, 40));
}

TEST_F(SmallButtons, CheckBoxTogglesByTheBoxAndByItsCaption) {
  // The box's frame holds its caption, so that a finger reaches both.
  auto box = std::make_shared<UICheckbox>(Rect(20, 100, 150, 30));
  box->setText("短信通知");
  page_->view()->addSubview(box);
  EXPECT_EQ(box->pictureName(), "uicheckbox_unchecked.png");
  EXPECT_EQ(box->textLabel->textColor, Color::rgb255(255, 0, 0));
  // The caption is a separate label inside the box's frame, so this tap shows that a touch on it
  // toggles the box too.
  ASSERT_TRUE(tap(*box->textLabel));
  EXPECT_TRUE(box->checked());
  EXPECT_EQ(box->pictureName(), "uicheckbox_checked.png");
  EXPECT_EQ(box->textLabel->textColor, Color::black());
  const platform::ui::Point onTheBox = box->convertPointToView({15, 15}, window_.get());
  // The hit must be the box itself, not its picture or caption; otherwise the second tap would not
  // test the box's own handling of touches.
  ASSERT_EQ(window_->hitTest(onTheBox), box.get());
  ASSERT_TRUE(window_->tap(onTheBox));
  EXPECT_FALSE(box->checked());
  box->setDisabled(true);
  EXPECT_EQ(box->alpha, 0.7);
  EXPECT_FALSE(box->userInteractionEnabled);
}

// The box starts without a frame, so the picture's place has to be worked out again when one is
// set: 2 points in on each side, 30 - 2 * 2 = 26.
TEST_F(SmallButtons, ABoxSizedAfterItIsMadeDrawsItsPictureInTheNewFrame) {
  auto box = std::make_shared<UICheckbox>();
  box->setFrame(Rect(20, 100, 30, 30));
  EXPECT_EQ(box->boxImageView->frame(), Rect(2, 2, 26, 26));
}

// The caller gives only an origin; the link takes its size from the text in the 16-point system
// font. The extra point of height holds the underline, which starts exactly where the text ends.
TEST_F(SmallButtons, HyperLinkIsUnderlinedAndRunsItsAction) {
  const platform::ui::Font font = platform::ui::Font::systemFont(16);
  const platform::ui::Size size = platform::ui::TextMeasurer::current().sizeOfLine("查看详情", font);
  auto link = HyperLinkView::initWithOriginText({10, 10}, "查看详情");
  EXPECT_EQ(link->frame(), Rect(10, 10, size.width, size.height + 1));
  EXPECT_EQ(link->vLine->frame().origin.y, size.height);
  page_->view()->addSubview(link);
  int first = 0, second = 0;
  // The actions refer to counters local to this test, while the page holding the link outlives
  // them, so the link must not be tapped after the test body ends.
  link->addTargetAction([&first] { ++first; });
  link->addTargetAction([&second] { ++second; });  // replaces the first
  ASSERT_TRUE(tap(*link));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

}  // namespace
