// The body of a text message with faces, drawn line by line in the user's
// chat font: text in black, each face a square picture as high as a line
// ("我" in the font). Text and faces wrap unit by unit at maxWidth; "\n" and
// "\r" each break the line. The view's size comes from whoever sized the
// message; nothing is clipped at its bottom.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace conv {

class TextMessageView : public platform::ui::View {
 public:
  TextMessageView();
  explicit TextMessageView(platform::ui::Rect frame);

  // The run list of a message body (text runs and face runs, in order).
  const std::vector<std::string>& message() const { return message_; }
  void setMessage(std::vector<std::string> runs);
  double maxWidth() const { return max_width_; }
  void setMaxWidth(double width);

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  // The message as a person reads it, each face as "[img: name]".
  std::string consoleDescription() const override;

 private:
  std::vector<std::string> message_;
  double max_width_ = 0;
};

}  // namespace conv
