// A scroll view that shows a spinner while its content loads and, when the
// load failed, a grey text in its middle; a tap on the text starts the load
// again through a block.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"

class QZLoadScrollView : public platform::ui::ScrollView {
 public:
  // Held by a shared owner (make() or make_shared): the tap on a failure
  // text reaches the view through it.
  explicit QZLoadScrollView(platform::ui::Rect frame);
  static std::shared_ptr<QZLoadScrollView> make(platform::ui::Rect frame);

  void startLoading();
  void stopLoading();
  // Nothing: "加载超时，点击重新加载".
  void failedLoadingWithMessage(const std::optional<std::string>& message);
  void setTapBlock(std::function<void()> block) { tapBlock = std::move(block); }

  std::shared_ptr<platform::ui::ActivityIndicatorView> _indicatorView;
  std::shared_ptr<platform::ui::Label> _messageLabel;
  std::shared_ptr<platform::ui::TapGestureRecognizer> _tapGestrure;
  std::function<void()> tapBlock;

 private:
  void removeMessage();
  void makeTapRecognizer();
};
