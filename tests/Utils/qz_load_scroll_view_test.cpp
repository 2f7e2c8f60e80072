// The loading area of the office home: spinner, failure text, a tap that
// loads again through the block.
#include "Utils/qz_load_scroll_view.h"

#include <functional>
#include <utility>
#include <vector>

#include "control_window.h"

namespace {

class LoadScroll : public controltest::ControlWindow {};

TEST_F(LoadScroll, FailureTextTapLoadsAgainAndStopLeavesItEmpty) {
  // Built by its maker or by its constructor, the failure text reloads.
  using Build = std::function<std::shared_ptr<QZLoadScrollView>(platform::ui::Rect)>;
  const std::vector<std::pair<const char*, Build>> builds = {
      {"make", [](platform::ui::Rect r) { return QZLoadScrollView::make(r); }},
      {"constructor", [](platform::ui::Rect r) { return std::make_shared<QZLoadScrollView>(r); }},
  };
  for (const auto& [name, build] : builds) {
    SCOPED_TRACE(name);
    auto page = std::make_shared<platform::ui::ViewController>();
    show(page);
    auto area = build(platform::ui::Rect(0, 64, 320, 200));
    page->view()->addSubview(area);
    int loads = 0;
    area->setTapBlock([&loads] { ++loads; });

    area->startLoading();
    EXPECT_TRUE(area->_indicatorView->isAnimating());
    EXPECT_EQ(area->_indicatorView->superview(), area.get());
    EXPECT_EQ(area->_indicatorView->center(), (platform::ui::Point{160, 100}));

    area->failedLoadingWithMessage(std::nullopt);
    EXPECT_EQ(area->_messageLabel->text, "加载超时，点击重新加载");
    EXPECT_EQ(area->_indicatorView->superview(), nullptr);
    EXPECT_EQ(area->_messageLabel->center(), (platform::ui::Point{160, 100}));
    ASSERT_TRUE(tap(*area));  // on the text in its middle
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(area->_indicatorView->isAnimating());  // loading again
    EXPECT_EQ(area->_messageLabel->superview(), nullptr);

    area->failedLoadingWithMessage("网络错误");
    EXPECT_EQ(area->_messageLabel->text, "网络错误");
    area->stopLoading();
    EXPECT_EQ(area->_messageLabel->superview(), nullptr);
    EXPECT_EQ(area->_indicatorView->superview(), nullptr);
    EXPECT_FALSE(area->_indicatorView->isAnimating());
    ASSERT_TRUE(tap(*area));  // nothing to tap any more
    EXPECT_EQ(loads, 1);
  }
}

}  // namespace
