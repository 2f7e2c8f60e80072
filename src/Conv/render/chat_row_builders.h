// Builders of whole chat rows around a body view (head picture, sender
// name, bubble, send-state marks), of the body views (text with faces,
// linked text, the Core Text view, the picture-text label) and of the
// centred date and group-notice bubbles. The chat screens do not use them:
// they build their rows from the message cells and their configuration.
// These keep the geometry of a 320-point wide screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

class ConvRecord;

namespace conv {

class ChatRowBuilders {
 public:
  ChatRowBuilders() = delete;

  static constexpr double kScreenWidthPoints = 320;
  static constexpr double kBodyMaxWidthPoints = 200;
  static constexpr double kFaceLinePoints = 24;
  static constexpr double kGroupInfoWrapPoints = 266;
  static constexpr platform::ui::EdgeInsets kBubbleCaps{30, 22, 9, 22};
  static constexpr platform::ui::EdgeInsets kDateCaps{7, 5, 7, 5};

  // A whole row for a text message: linked text when the detector finds a
  // link or number in it, else text with faces.
  static platform::ui::ViewPtr bubbleViewRecordFrom(const std::string& text, const ConvRecord& record);
  static platform::ui::ViewPtr getChatViewAndBody(const ConvRecord& record, platform::ui::ViewPtr body);

  // Body views; the flag is not used.
  static platform::ui::ViewPtr assembleMessageAtIndexFrom(const std::string& text, bool flag = false);
  static platform::ui::ViewPtr assembleLinkWithBackgroudMessageFrom(const std::string& text, bool flag = false);
  static platform::ui::ViewPtr assembleLinkMessageFrom(const std::string& text, bool flag = false);
  static platform::ui::ViewPtr assembleLinkMessageAtIndexFrom(const std::string& text, bool flag = false);

  static platform::ui::ViewPtr getDateView(const std::string& text);
  static platform::ui::ViewPtr getGroupInfoView(const std::string& text);

  // The width linked text is measured at: faces as "yyy", bold 16 points,
  // within 200 x 1000 with character wrapping.
  static double linkTextWidth(const std::string& text);
  // The size of a run list with 24-point faces and lines, 16-point text,
  // wrapped at 200.
  static platform::ui::Size faceTextSize(const std::vector<std::string>& runs);
};

}  // namespace conv
