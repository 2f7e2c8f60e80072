// Feeds arbitrary text to the two labels' markup parsers: the rich-text
// label (tags, escaped brackets, paragraphs, links, its second parser and
// the keyword markup of a search result) and the styled label (tags, spans
// and @names). The first byte picks the parser; the rest is the text.
//
// Beyond not crashing, the keyword markup keeps a promise: whatever the
// text and keyword, the label shows the text exactly as written.
#include <cstdint>
#include <string>

#include "Conv/render/nm_custom_label.h"
#include "Utils/controls/rt_label.h"
#include "fuzz_support.h"
#include "platform/ui/utf16.h"

namespace {

using platform::ui::Rect;

void richText(const std::string& markup) {
  QZRTLabel label(Rect(0, 0, 300, 200));
  label.linkAttributes = QZRTLabel::Attributes{{"color", "#1111F8"}};
  label.setText(markup);
  label.render();
  (void)label.visibleText();
  (void)label.components();
  label.parseValidTags(markup, {"a", "b", "font"});
}

// The text up to the first 0 byte is the keyword, the rest the shown text.
void keywordMarkup(const std::string& bytes) {
  const size_t split = bytes.find('\0');
  const std::string keyword = split == std::string::npos ? std::string() : bytes.substr(0, split);
  const std::string text = split == std::string::npos ? bytes : bytes.substr(split + 1);
  // The promise holds for text the label can show: well-formed UTF-8
  // without control characters (NUL, line and paragraph separators), which
  // the label reads as layout or drops.
  const std::string shown = platform::ui::toUtf8(platform::ui::toUtf16(text));
  bool plain = shown == text;
  for (unsigned char c : text) plain = plain && c >= 0x20 && c != 0x7f;
  QZRTLabel label(Rect(0, 0, 300, 40));
  label.setText(QZRTLabel::getAttributedStringWithStrKeyWord(shown, keyword));
  label.render();
  if (plain && label.plainText() != text) fuzzsupport::fail("keyword markup changed the text", bytes);
}

void styled(const std::string& markup) {
  conv::NMCustomLabel label(Rect(0, 0, 200, 60));
  label.shouldBoldAtNames = true;
  label.setShouldLinkTypes(conv::NMCustomLabel::kLinkAtNames | conv::NMCustomLabel::kLinkAddresses);
  label.setLinkColor(platform::ui::Color{0, 0, 1, 1});
  label.setStyleForKey(conv::NMCustomLabelStyle::styleWithFontColor(platform::ui::Font::systemFont(20),
                                                                   platform::ui::Color{1, 0, 0, 1}),
                       "x");
  label.setText(markup);
  (void)label.attrString();
  (void)label.sizeThatFits(platform::ui::Size{200, 0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzzsupport::quietLogs();
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: richText(bytes); break;
    case 1: keywordMarkup(bytes); break;
    default: styled(bytes); break;
  }
  return 0;
}
