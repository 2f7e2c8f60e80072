/*
 * Shows either a spinner or a failure message in the middle of a scroll view. startLoading and
 * failedLoadingWithMessage swap one for the other, and stopLoading clears both. A tap on a failed
 * view goes back to the spinner and then runs tapBlock, after which the caller has to end the
 * loading through stopLoading or failedLoadingWithMessage.
 */
#include "Utils/qz_load_scroll_view.h"

#include "platform/ui/text_measurer.h"

using platform::ui::Rect;

QZLoadScrollView::QZLoadScrollView(Rect frame) : ScrollView(frame) {
  _indicatorView = std::make_shared<platform::ui::ActivityIndicatorView>(platform::ui::ActivityIndicatorViewStyle::Gray);
  _indicatorView->setFrame(Rect(0, 0, 20, 20));
  _indicatorView->setCenter({bounds().midX(), bounds().midY()});
  _indicatorView->autoresizingMask = platform::ui::kAutoresizingNone;
  _messageLabel = std::make_shared<platform::ui::Label>(Rect());
  _messageLabel->font = platform::ui::Font::systemFont(14);
  _messageLabel->textColor = platform::ui::Color::lightGray();
  _messageLabel->backgroundColor = platform::ui::Color::clear();
}

std::shared_ptr<QZLoadScrollView> QZLoadScrollView::make(Rect frame) {
  return std::make_shared<QZLoadScrollView>(frame);
}

void QZLoadScrollView::makeTapRecognizer() {
  // Made on the first failure, when the view has its shared owner, however
  // the view was built.
  std::weak_ptr<View> weak = weak_from_this();
  _tapGestrure = std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    auto self = std::static_pointer_cast<QZLoadScrollView>(weak.lock());
    if (!self || !self->tapBlock) return;
    // The loading state comes first, so that a tapBlock that ends at once with stopLoading or a
    // failure has the last word.
    self->startLoading();
    self->tapBlock();
  });
}

void QZLoadScrollView::removeMessage() {
  _messageLabel->removeFromSuperview();
  if (_tapGestrure) removeGestureRecognizer(_tapGestrure.get());
}

void QZLoadScrollView::startLoading() {
  removeMessage();
  _indicatorView->startAnimating();
  addSubview(_indicatorView);
}

void QZLoadScrollView::stopLoading() {
  _indicatorView->stopAnimating();
  _indicatorView->removeFromSuperview();
  removeMessage();
}

void QZLoadScrollView::failedLoadingWithMessage(const std::optional<std::string>& message) {
  _indicatorView->stopAnimating();
  _indicatorView->removeFromSuperview();
  _messageLabel->text = message.value_or("加载超时，点击重新加载");
  const platform::ui::Size size =
      platform::ui::TextMeasurer::current().sizeOfLine(_messageLabel->text, _messageLabel->font);
  _messageLabel->setFrame(Rect(0, 0, size.width, size.height));
  _messageLabel->setCenter({bounds().midX(), bounds().midY()});
  addSubview(_messageLabel);
  if (!_tapGestrure) makeTapRecognizer();
  // Taking it off first keeps a second failure in a row from adding the recognizer twice.
  removeGestureRecognizer(_tapGestrure.get());
  addGestureRecognizer(_tapGestrure);
}
