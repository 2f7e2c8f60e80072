// One line of message text in a list row: emoticon tokens drawn as small
// pictures, every case-insensitive occurrence of one chosen text in a
// second colour, and "..." where the line runs out of room. When the chosen
// text lies too far right to be seen, the front of the line is cut so the
// match shows. The line is laid out as child views (text pieces and face
// pictures), one character at a time, without wrapping.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/view.h"

class LastRecordView : public platform::ui::View {
 public:
  explicit LastRecordView(platform::ui::Rect frame);

  std::string msgBody;
  std::string specialStr;
  platform::ui::Color specialColor = platform::ui::Color{1, 0, 0, 1};
  platform::ui::Font textFont = platform::ui::Font::systemFont(14);
  platform::ui::Color textColor = platform::ui::Color::black();
  double maxWidth = 200;

  // Makes the frame maxWidth wide and lays the line out again.
  void display();
  // "1" for each character of the piece inside an occurrence of specialStr
  // (ignoring case), "0" elsewhere; empty without specialStr.
  std::vector<std::string> getColorArray(const std::string& piece) const;
  // The text the line shows after bringing the match into view. msgBody
  // itself is never changed, so drawing again gives the same line.
  std::string shownText() const;
  // The line as plain text, faces as their tokens, with the ellipsis.
  const std::string& drawnText() const { return drawn_; }

 private:
  std::string drawn_;
};
