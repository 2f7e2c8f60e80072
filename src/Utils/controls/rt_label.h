// A label that draws a short text written in a small HTML-like markup:
// bold, italic and underlined runs, runs with their own size, colour,
// stroke and kerning, paragraph settings, and links laid over with
// invisible buttons whose taps go to a delegate. It also writes the
// keyword markup that search results highlight the searched word with.
// Positions and lengths count UTF-16 units.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/attributed_string.h"
#include "platform/ui/button.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"

// One parsed run of the markup.
struct QZRTLabelComponent {
  // The plain text of the run; nothing until its end tag is met.
  std::optional<std::string> text;
  std::string tagLabel;
  // Attribute name to the value as written (quotes included).
  std::map<std::string, std::string> attributes;
  int32_t position = 0;
  int32_t componentIndex = 0;

  static QZRTLabelComponent componentWithStringTagAttributes(std::string text, std::string tag,
                                                             std::map<std::string, std::string> attributes);
  static QZRTLabelComponent componentWithTagPositionAttributes(std::string tag, int32_t position,
                                                               std::map<std::string, std::string> attributes);
  std::string description() const;
};

// The invisible button over the part of a link on one line.
class QZRTLabelButton : public platform::ui::Button {
 public:
  QZRTLabelButton() : Button(platform::ui::ButtonType::Custom) {}
  int32_t componentIndex = 0;
  std::string url;
};

class QZRTLabel;

class RTLabelDelegate {
 public:
  virtual ~RTLabelDelegate() = default;
  virtual void rtLabelDidSelectLinkWithURL(QZRTLabel& /*label*/, const std::string& /*url*/) {}
};

class QZRTLabel : public platform::ui::View {
 public:
  using Attributes = std::map<std::string, std::string>;

  explicit QZRTLabel(platform::ui::Rect frame = {});
  ~QZRTLabel() override;

  // Replaces the escaped brackets and line-break tags, then parses.
  void setText(const std::string& markup);
  const std::string& text() const { return text_; }
  const std::string& plainText() const { return plainText_; }
  const std::vector<QZRTLabelComponent>& textComponents() const { return textComponents_; }

  platform::ui::Font font = platform::ui::Font::systemFont(15);
  platform::ui::Color textColor = platform::ui::Color::black();
  // 0 left, 1 right, 2 centred, 3 justified.
  void setTextAlignment(int32_t a);
  // 0 word wrap, 1 character wrap, 2 clip, 3-5 truncate head, tail, middle.
  void setLineBreakMode(int32_t m);
  void setLineSpacing(double s);
  double lineSpacing() const { return lineSpacing_; }
  std::optional<Attributes> linkAttributes;
  std::optional<Attributes> selectedLinkAttributes;
  std::string paragraphReplacement = "\n";
  RTLabelDelegate* delegate = nullptr;  // not owned
  int32_t currentSelectedButtonComponentIndex = -1;

  // Lays the text out (and lays the link buttons when no link is held).
  void render();
  platform::ui::Size optimumSize();
  void sizeToFitText();
  void heightToFit();
  void widthToFit();
  void widthFitsMinWidth(double min);
  void widthFitsMaxWidth(double max);
  void heightFitsMinHeight(double min);
  void heightFitsMaxHeight(double max);
  std::string visibleText();
  platform::ui::TextRange visibleRange() const { return visibleRange_; }
  // The link buttons of the last layout.
  std::vector<QZRTLabelButton*> linkButtons() const;
  // The laid-out text of the last layout.
  const platform::ui::AttributedString& attributedText() const { return attributed_; }

  // The height of a laid-out text: each line's ascent and descent, summed
  // and rounded up to a whole point.
  static double frameHeight(const platform::ui::TextLayout& frame);
  // The stored markup cut into the stretches between web addresses and the
  // addresses themselves ("http" up to the next space), in order.
  std::vector<std::string> components() const;
  // A second parser: the tags named in validTags stay as text, every other
  // tag is removed and closes a run of the text since the tag removed
  // before it. No entity or paragraph replacement.
  void parseValidTags(const std::string& markup, const std::vector<std::string>& validTags);

  static platform::ui::Color colorForHex(const std::string& hex);
  void setAttributedStringWithStrKeyWord(const std::string& str, const std::string& keyword);
  // The keyword markup of a text: the text and the keyword are escaped
  // (escapedText), so a name holding "<" or "&" shows as written.
  static std::string getAttributedStringWithStrKeyWord(const std::string& str, const std::string& keyword);
  // A text to be put into the markup, shown exactly as written: "&", "<"
  // and ">" become "&#38;", "&#60;" and "&#62;", which the parser turns back
  // into the characters once the tags are read. (Not "&lt;" and "&gt;":
  // setText reads those as brackets of markup.)
  static std::string escapedText(const std::string& text);

  void onButtonTouchDown(QZRTLabelButton& button);
  void onButtonTouchUpOutside(QZRTLabelButton& button);
  void onButtonPressed(QZRTLabelButton& button);

  void layoutSubviews() override;
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string consoleDescription() const override;

 private:
  void extractTextStyle(const std::string& markup);
  void applyFontAttributesToTextAtPositionWithLength(const Attributes& attributes, platform::ui::TextRange range);
  void applyParagraphStyleToTextAttributesAtPositionWithLength(const Attributes& attributes,
                                                               platform::ui::TextRange range);
  void applyColour(const std::string& value, platform::ui::TextRange range, bool underline);

  std::string text_;
  std::string plainText_;
  std::vector<QZRTLabelComponent> textComponents_;
  int32_t textAlignment_ = 0;
  int32_t lineBreakMode_ = 0;
  double lineSpacing_ = 3.0;
  platform::ui::Size optimumSize_;
  platform::ui::TextRange visibleRange_;
  platform::ui::AttributedString attributed_;
  platform::ui::TextLayout layout_;
  bool laidOut_ = false;
};
