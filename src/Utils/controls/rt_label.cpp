/*
 * Turns a small HTML-like markup into styled text with links that can be pressed, and measures and
 * draws it. setText strips the tags and leaves the plain text with a list of runs, each a tag, its
 * attributes, a position and the text it covers. render, reached through layout and through the
 * size queries, turns the runs into text attributes, lays the text out and puts clear buttons over
 * the links. Positions count UTF-16 units, as the attributed text does. While a link is held, its
 * run index is kept and the buttons stay; at -1 they are built anew.
 */
#include "Utils/controls/rt_label.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/checked_numbers.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"

using namespace platform::ui;

namespace {

// Where a search keyword stands in the text: its first match that begins
// and ends on whole characters. A keyword that is no UTF-8 of its own, or
// a match inside a character, would cut that character in two.
size_t keywordPosition(const std::string& str, const std::string& keyword) {
  if (keyword.empty() || !platform::isValidUtf8(keyword)) return std::string::npos;
  // A byte of the form 10xxxxxx continues a character, so a match may neither start on one nor be
  // followed by one. The end of the text counts as a boundary.
  auto boundary = [&](size_t i) { return i >= str.size() || (static_cast<unsigned char>(str[i]) & 0xC0) != 0x80; };
  for (size_t at = str.find(keyword); at != std::string::npos; at = str.find(keyword, at + 1)) {
    if (boundary(at) && boundary(at + keyword.size())) return at;
  }
  return std::string::npos;
}


const char* kHighlightColour = "'#4F70A1'";

// The standard colours a markup may name ("red" is the platform's red
// colour). A fixed table: a name from the text is never looked up as code.
std::optional<Color> namedColour(const std::string& name) {
  // Names match in this exact spelling: "red" is found, "Red" is not, and a name not found leaves
  // the text's colour as it was.
  static const std::map<std::string, Color> table = {
      {"black", Color::black()},          {"darkGray", Color::darkGray()},   {"lightGray", Color::lightGray()},
      {"white", Color::white()},          {"gray", Color::gray()},           {"red", Color{1, 0, 0, 1}},
      {"green", Color{0, 1, 0, 1}},       {"blue", Color{0, 0, 1, 1}},       {"cyan", Color{0, 1, 1, 1}},
      {"yellow", Color{1, 1, 0, 1}},      {"magenta", Color{1, 0, 1, 1}},    {"orange", Color{1, 0.5, 0, 1}},
      {"purple", Color{0.5, 0, 0.5, 1}},  {"brown", Color{0.6, 0.4, 0.2, 1}}, {"clear", Color::clear()},
  };
  auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::string withoutSingleQuotes(std::string v) {
  v.erase(std::remove(v.begin(), v.end(), '\''), v.end());
  return v;
}

// The leading whole number of the text as written ("17" 17, "'17'" 0).
int leadingInt(const std::string& v) { return platform::leadingInteger<int>(v, 0); }

// Folds A to Z only; other letters must match exactly. One unit stays one unit, so a comparison
// never shifts positions.
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void replaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  // Goes on after the inserted text, so a replacement is not searched again. `from` must not be
  // empty, as an empty one would match without end.
  for (size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// The characters escapedText wrote, in one pass; `map` (when given) gets,
// for each unit of `s` and its end, where it lies in the result.
std::u16string decodeEscapes(std::u16string_view s, std::vector<size_t>* map) {
  // One pass matters: "&#38;#60;" becomes the literal "&#60;" and is not decoded a second time
  // into "<".
  static constexpr std::pair<std::u16string_view, char16_t> kEscapes[] = {
      {u"&#38;", u'&'}, {u"&#60;", u'<'}, {u"&#62;", u'>'}};
  std::u16string out;
  out.reserve(s.size());
  // One entry more than there are units, so that a run at the very end can be looked up too. For
  // "a&#60;b" the entries are 0, then 1 five times, then 2, and 3 for the end.
  if (map) map->assign(s.size() + 1, 0);
  for (size_t i = 0; i < s.size();) {
    bool decoded = false;
    if (s[i] == u'&') {
      for (const auto& [escape, c] : kEscapes) {
        if (s.substr(i, escape.size()) != escape) continue;
        if (map) std::fill(map->begin() + static_cast<std::ptrdiff_t>(i),
                           map->begin() + static_cast<std::ptrdiff_t>(i + escape.size()), out.size());
        out.push_back(c);
        i += escape.size();
        decoded = true;
        break;
      }
    }
    if (decoded) continue;
    if (map) (*map)[i] = out.size();
    out.push_back(s[i++]);
  }
  if (map) map->back() = out.size();
  return out;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Runs one past the end to close the last part. An empty text gives one empty part, and two
  // separators in a row give an empty part between them.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == by) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

TextAlignment alignmentOf(int32_t a) {
  switch (a) {
    case 1: return TextAlignment::Right;
    case 2: return TextAlignment::Center;
    case 3: return TextAlignment::Justified;
    default: return TextAlignment::Left;
  }
}

// The numbers agree with the names in the table of
// applyParagraphStyleToTextAttributesAtPositionWithLength, so change both together. An unknown
// number wraps by words.
LineBreakMode breakModeOf(int32_t m) {
  switch (m) {
    case 1: return LineBreakMode::CharWrap;
    case 2: return LineBreakMode::Clip;
    case 3: return LineBreakMode::TruncateHead;
    case 4: return LineBreakMode::TruncateTail;
    case 5: return LineBreakMode::TruncateMiddle;
    default: return LineBreakMode::WordWrap;
  }
}

}  // namespace

QZRTLabelComponent QZRTLabelComponent::componentWithStringTagAttributes(std::string text, std::string tag,
                                                                        std::map<std::string, std::string> attributes) {
  QZRTLabelComponent c;
  c.text = std::move(text);
  c.tagLabel = std::move(tag);
  c.attributes = std::move(attributes);
  return c;
}

// Leaves the text unset, which marks the run as open until extractTextStyle meets its end tag.
QZRTLabelComponent QZRTLabelComponent::componentWithTagPositionAttributes(std::string tag, int32_t position,
                                                                          std::map<std::string, std::string> attributes) {
  QZRTLabelComponent c;
  c.tagLabel = std::move(tag);
  c.position = position;
  c.attributes = std::move(attributes);
  return c;
}

std::string QZRTLabelComponent::description() const {
  std::string out = "text: " + text.value_or("(null)") + ", position: " + std::to_string(position);
  if (!tagLabel.empty()) out += ", tag: " + tagLabel;
  if (!attributes.empty()) {
    out += ", attributes: {";
    bool first = true;
    for (const auto& [k, v] : attributes) {
      out += (first ? "" : ", ") + k + " = " + v;
      first = false;
    }
    out += "}";
  }
  return out;
}

QZRTLabel::QZRTLabel(Rect frame) : View(frame) {
  backgroundColor = Color::clear();
  opaque = false;
}

QZRTLabel::~QZRTLabel() { delegate = nullptr; }

void QZRTLabel::setText(const std::string& markup) {
  std::string s = markup;
  // Comes before the tags are read, so markup that arrives escaped still works as markup:
  // "&lt;b&gt;hi&lt;/b&gt;" shows a bold "hi". Text that must show its angle brackets has to go
  // through escapedText, whose numeric forms are untouched here.
  replaceAll(s, "&lt;", "<");
  replaceAll(s, "&gt;", ">");
  replaceAll(s, "<br>", "\n");
  replaceAll(s, "<br/>", "\n");
  replaceAll(s, "<br />", "\n");
  // Keeps the tags, with the entities and line breaks replaced; components() splits this text and
  // not the plain one.
  text_ = s;
  extractTextStyle(text_);
  setNeedsLayout();
  setNeedsDisplay();
}

void QZRTLabel::setTextAlignment(int32_t a) {
  textAlignment_ = a;
  setNeedsLayout();
}
void QZRTLabel::setLineBreakMode(int32_t m) {
  lineBreakMode_ = m;
  setNeedsLayout();
}
void QZRTLabel::setLineSpacing(double s) {
  lineSpacing_ = s;
  setNeedsLayout();
}

// Walks the tags in the untouched source while removing them from a working copy, so a position is
// an offset into text whose earlier tags are gone. For "a<b>x</b>" the start tag stands at 1 and
// leaves "ax</b>", the end tag then stands at 2 and leaves "ax", and the run gets the units from 1
// to 2, "x".
void QZRTLabel::extractTextStyle(const std::string& markup) {
  const std::u16string source = toUtf16(markup);
  std::u16string working = source;
  std::vector<QZRTLabelComponent> runs;
  size_t previous = 0;
  size_t scan = 0;
  const std::u16string paragraph = toUtf16(paragraphReplacement);
  while (true) {
    const size_t open = source.find(u'<', scan);
    if (open == std::u16string::npos) break;
    const size_t close = source.find(u'>', open);
    // The tag is held without its closing bracket. One that is never closed gets a bracket in the
    // delimiter that the text lacks, so it is not found and stays visible as text.
    const std::u16string tag = source.substr(open, close == std::u16string::npos ? std::u16string::npos : close - open);
    scan = close == std::u16string::npos ? source.size() : close;
    const std::u16string delimiter = tag + u">";
    const size_t position = working.find(delimiter);
    if (position == std::u16string::npos) continue;
    // The tag goes from the working copy (ignoring case from the previous
    // tag on); a paragraph start tag leaves its replacement behind.
    const std::u16string replacement = tag.rfind(u"<p", 0) == 0 ? paragraph : std::u16string();
    size_t end = position + delimiter.size();
    for (size_t at = std::min(previous, end); at + delimiter.size() <= end;) {
      if (equalsIgnoringCase(std::u16string_view(working).substr(at, delimiter.size()), delimiter)) {
        working.replace(at, delimiter.size(), replacement);
        // The end of the searched stretch moves with every replacement, so text after this tag is
        // not touched.
        end = end - delimiter.size() + replacement.size();
        at += replacement.size();
      } else {
        ++at;
      }
    }
    replaceAll(working, u"&lt;", u"<");
    replaceAll(working, u"&gt;", u">");
    const std::string tagText = toUtf8(tag);
    if (tagText.rfind("</", 0) == 0) {
      const std::string name = tagText.substr(2);
      // Searched from the back, so an end tag closes the innermost open run of its name; runs that
      // already have a text are passed over. Tags inside the run are gone from the working copy by
      // now, so an outer run's text takes in that of the inner ones. For a paragraph it also
      // includes the replacement left at its start.
      for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (it->tagLabel == name && !it->text) {
          const size_t from = std::min(static_cast<size_t>(it->position), position);
          it->text = toUtf8(std::u16string_view(working).substr(from, position - from));
          break;
        }
      }
    } else {
      // Parts are split at spaces, and each at its first "=": "font size=17 color=red" gives the
      // tag "font" with size "17" and color "red". An address keeps any later "=", but a value
      // cannot contain a space. Quotes stay in the value and are dealt with where it is used.
      std::vector<std::string> parts = split(tagText.substr(1), ' ');
      std::map<std::string, std::string> attributes;
      for (size_t i = 1; i < parts.size(); ++i) {
        const size_t eq = parts[i].find('=');
        if (eq == std::string::npos) continue;
        attributes[parts[i].substr(0, eq)] = parts[i].substr(eq + 1);
      }
      runs.push_back(QZRTLabelComponent::componentWithTagPositionAttributes(parts.empty() ? "" : parts[0],
                                                                            static_cast<int32_t>(position), attributes));
    }
    previous = position;
  }
  // Escaped text (escapedText) becomes its characters once every tag is
  // read, so it is never taken for markup; the runs move with it.
  std::vector<size_t> map;
  const std::u16string plain = decodeEscapes(working, &map);
  for (QZRTLabelComponent& run : runs) {
    // The positions were taken before the escapes were decoded, and each escape shrinks from five
    // units to one. The limit keeps the lookup within the map, whose last entry is the end of the
    // text.
    const size_t at = std::min(static_cast<size_t>(std::max(run.position, 0)), working.size());
    run.position = static_cast<int32_t>(map[at]);
    if (run.text) run.text = toUtf8(decodeEscapes(toUtf16(*run.text), nullptr));
  }
  textComponents_ = std::move(runs);
  plainText_ = toUtf8(plain);
}

double QZRTLabel::frameHeight(const TextLayout& frame) {
  double height = 0;
  // Takes the size of the descent whichever sign it has, and rounds the sum up once at the end, so
  // the last line is not cut.
  for (const LaidOutLine& line : frame.lines()) height += line.ascent + std::abs(line.descent);
  return std::ceil(height);
}

namespace {
// Punctuation that ends a sentence rather than an address: "见http://a.cn。"
// keeps the full stop out of the link.
bool rtLabelEndsSentence(const std::string& address, size_t* width) {
  static const char* const kMarks[] = {".", ",", ";", ":", "!", "?", ")", "'", "\"", "。", "，", "；", "：", "！", "？", "）"};
  for (const char* mark : kMarks) {
    // Lengths are in bytes, since the full-width marks take three each in UTF-8. An address has to
    // be longer than the mark, so taking the mark off never leaves it empty. One mark is taken
    // off, not a whole row of them.
    const size_t n = std::char_traits<char>::length(mark);
    if (address.size() > n && address.compare(address.size() - n, n, mark) == 0) {
      *width = n;
      return true;
    }
  }
  return false;
}
}  // namespace

std::vector<std::string> QZRTLabel::components() const {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text_.size()) {
    const size_t http = text_.find("http", from);
    if (http == std::string::npos) {
      out.push_back(text_.substr(from));
      break;
    }
    if (http > from) out.push_back(text_.substr(from, http - from));
    const size_t space = text_.find(' ', http);
    size_t end = space == std::string::npos ? text_.size() : space;
    std::string address = text_.substr(http, end - http);
    size_t mark = 0;
    if (rtLabelEndsSentence(address, &mark)) {
      address.resize(address.size() - mark);
      end -= mark;  // the mark opens the next stretch
    }
    out.push_back(address);
    from = end;
  }
  return out;
}

// Tags named in the list stay in the text as written, and the others are cut out. Each tag cut
// closes a component holding the text since the previous cut, with the attributes of the start tag
// before it; the tag name is set when an end tag closes it. Fills the same fields as
// extractTextStyle, so whichever ran last decides what is shown.
void QZRTLabel::parseValidTags(const std::string& markup, const std::vector<std::string>& validTags) {
  const std::u16string source = toUtf16(markup);
  std::u16string working = source;
  std::vector<QZRTLabelComponent> runs;
  std::map<std::string, std::string> lastAttributes;
  size_t last = 0;
  size_t scan = 0;
  while (scan < source.size()) {
    const size_t open = source.find(u'<', scan);
    if (open == std::u16string::npos) break;
    const size_t close = source.find(u'>', open);
    const std::u16string tag = source.substr(open, close == std::u16string::npos ? std::u16string::npos : close - open);
    scan = close == std::u16string::npos ? source.size() : close + 1;
    const std::string tagText = toUtf8(tag);
    const bool isEnd = tagText.find("</") != std::string::npos;
    std::string name = isEnd ? tagText.substr(std::min(tagText.size(), tagText.find("</") + 2)) : tagText.substr(1);
    if (!isEnd) name = name.substr(0, name.find(' '));
    // A tag that stays is not cut from the working copy, so it ends up inside the text of the
    // component around it.
    if (std::find(validTags.begin(), validTags.end(), name) != validTags.end()) continue;
    const std::u16string delimiter = tag + u">";
    size_t position = std::u16string::npos;
    for (size_t at = last; at + delimiter.size() <= working.size(); ++at) {
      if (equalsIgnoringCase(std::u16string_view(working).substr(at, delimiter.size()), delimiter)) {
        position = at;
        break;
      }
    }
    if (position == std::u16string::npos) {
      runs.push_back(QZRTLabelComponent::componentWithStringTagAttributes(toUtf8(working.substr(last)), "", {}));
      continue;
    }
    runs.push_back(QZRTLabelComponent::componentWithStringTagAttributes(
        toUtf8(working.substr(last, position - last)), isEnd ? name : "", lastAttributes));
    lastAttributes.clear();
    if (!isEnd) {
      for (const std::string& part : split(tagText.substr(1), ' ')) {
        const size_t eq = part.find('=');
        if (eq == std::string::npos || part.find('=', eq + 1) != std::string::npos) continue;
        lastAttributes[part.substr(0, eq)] = part.substr(eq + 1);
      }
    }
    working.erase(position, delimiter.size());
    // The next component starts where the removed tag stood.
    last = position;
  }
  textComponents_ = std::move(runs);
  plainText_ = toUtf8(working);
  setNeedsLayout();
  setNeedsDisplay();
}

// Expects the value without quotes. A leading "#" is read as hexadecimal digits and anything else
// as a colour name; an unknown name changes nothing.
void QZRTLabel::applyColour(const std::string& value, TextRange range, bool underline) {
  std::optional<Color> c;
  if (!value.empty() && value[0] == '#') {
    c = colorForHex(value.substr(1));
  } else {
    c = namedColour(value);
  }
  if (!c) return;
  if (underline) {
    attributed_.modify(range, [&](TextAttributes& a) { a.underlineColor = c; });
  } else {
    attributed_.setColor(*c, range);
  }
}

// Colour, style and underline are compared with their quotes taken off, but size, kern and stroke
// are read as written, so those need plain digits: size=17.
void QZRTLabel::applyFontAttributesToTextAtPositionWithLength(const Attributes& attributes, TextRange range) {
  for (const auto& [key, written] : attributes) {
    const std::string value = withoutSingleQuotes(written);
    if (key == "color") {
      applyColour(value, range, false);
    } else if (key == "stroke") {
      attributed_.setValue(key, std::to_string(leadingInt(written)), range);
      // The outline in the text's colour; a positive width leaves the
      // letters hollow.
      attributed_.setStroke(leadingInt(written), std::nullopt, range);
    } else if (key == "kern") {
      const int kern = leadingInt(written);
      attributed_.modify(range, [kern](TextAttributes& a) { a.kern = kern; });
    } else if (key == "underline") {
      if (value == "1" || value == "2") attributed_.setUnderline(value == "1" ? 1 : 2, range);
    } else if (key == "style") {
      // Sets a face at the label's own size. The size attribute is applied after this loop and
      // keeps the weight and slant, so style=bold size=20 ends as bold at 20; the other way round,
      // the size would be lost.
      if (value == "bold") attributed_.setFont(Font::boldSystemFont(font.pointSize), range);
      if (value == "italic") attributed_.setFont(Font::italicSystemFont(font.pointSize), range);
    }
  }
  // The face: only the size reaches our fonts (a face by name has no
  // font of its own here, so it is left as it is).
  if (auto it = attributes.find("size"); it != attributes.end()) {
    const double size = leadingInt(it->second);
    attributed_.modify(range, [&](TextAttributes& a) {
      const bool bold = a.font ? a.font->bold : font.bold;
      const bool italic = a.font ? a.font->italic : font.italic;
      a.font = Font{size, bold, {}, italic};
    });
  }
}

void QZRTLabel::applyParagraphStyleToTextAttributesAtPositionWithLength(const Attributes& attributes,
                                                                       TextRange range) {
  // The alignment belongs to the run's own lines, starting from the
  // label's; the break mode is the laid-out text's one setting, so a
  // paragraph run sets it for the whole text.
  TextAlignment alignment = alignmentOf(textAlignment_);
  double firstLineHeadIndent = 0;
  for (const auto& [key, value] : attributes) {
    if (key == "indent") {
      // The value as written, read as a float (a quoted one reads as 0).
      firstLineHeadIndent = platform::leadingNumber(value, 0.0);
    } else if (key == "align") {
      // Compared as written, so the value has to come without quotes. One that matches none keeps
      // the label's alignment.
      if (value == "left") alignment = TextAlignment::Left;
      if (value == "right") alignment = TextAlignment::Right;
      if (value == "justify") alignment = TextAlignment::Justified;
      if (value == "center") alignment = TextAlignment::Center;
    } else if (key == "linebreakmode") {
      static const std::map<std::string, int32_t> modes = {{"wordwrap", 0},       {"charwrap", 1},
                                                           {"clipping", 2},       {"truncatinghead", 3},
                                                           {"truncatingtail", 4}, {"truncatingmiddle", 5}};
      if (auto it = modes.find(value); it != modes.end()) attributed_.paragraph.lineBreakMode = breakModeOf(it->second);
    }
  }
  attributed_.modify(range, [alignment, firstLineHeadIndent](TextAttributes& a) {
    a.alignment = alignment;
    a.firstLineHeadIndent = firstLineHeadIndent;
  });
}

// Builds everything from the runs each time, so it may be called repeatedly, and changes to the
// font, the colours or the frame take effect here.
void QZRTLabel::render() {
  if (currentSelectedButtonComponentIndex == -1) {
    // Goes over a copy, because removing a subview changes the list being walked. Every subview
    // goes, not just the link buttons, so views added to the label from outside do not last. While
    // a link is held this is skipped: the pressed button must survive to deliver its release.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews())) sub->removeFromSuperview();
  }
  // Cleared before the check for empty text, so an emptied label measures zero and draws nothing
  // instead of keeping its last layout.
  attributed_ = AttributedString();
  optimumSize_ = Size{};
  visibleRange_ = TextRange{};
  laidOut_ = false;
  if (plainText_.empty()) return;
  attributed_ = AttributedString(plainText_);
  attributed_.defaultFont = font;
  attributed_.defaultColor = textColor;
  attributed_.paragraph.alignment = alignmentOf(textAlignment_);
  attributed_.paragraph.lineBreakMode = breakModeOf(lineBreakMode_);
  attributed_.paragraph.lineSpacing = lineSpacing_;
  struct Link {
    TextRange range;
    int32_t index;
    std::string url;
  };
  std::vector<Link> links;
  // Runs are in the order of their start tags, so an outer one is applied before those inside it
  // and the inner style wins: with a blue font inside a red one, the inner text ends blue.
  for (size_t i = 0; i < textComponents_.size(); ++i) {
    QZRTLabelComponent& run = textComponents_[i];
    run.componentIndex = static_cast<int32_t>(i);
    // A start tag whose end tag never came has no text and styles nothing.
    if (!run.text) continue;
    const TextRange range{static_cast<size_t>(run.position), utf16Length(*run.text)};
    const std::string& tag = run.tagLabel;
    if (tag == "b" || tag == "bi") {
      // "bi" asks for the label face's bold oblique: bold, and slanted.
      Font bold = Font::boldSystemFont(font.pointSize);
      bold.italic = tag == "bi";
      attributed_.setFont(bold, range);
    } else if (tag == "i") {
      attributed_.setFont(Font::italicSystemFont(font.pointSize), range);
    } else if (tag == "u" || tag == "uu") {
      attributed_.setUnderline(tag == "u" ? 1 : 2, range);
      if (auto it = run.attributes.find("color"); it != run.attributes.end()) {
        applyColour(withoutSingleQuotes(it->second), range, true);
      }
    } else if (tag == "font") {
      applyFontAttributesToTextAtPositionWithLength(run.attributes, range);
    } else if (tag == "p") {
      applyParagraphStyleToTextAttributesAtPositionWithLength(run.attributes, range);
    } else if (tag == "a") {
      const bool held = currentSelectedButtonComponentIndex == run.componentIndex;
      const std::optional<Attributes>& own = held ? selectedLinkAttributes : linkAttributes;
      // Given attributes replace the built-in look altogether. Without them a link is bold and
      // underlined, and while held bold and red with no underline.
      if (own) {
        applyFontAttributesToTextAtPositionWithLength(*own, range);
      } else {
        attributed_.setFont(Font::boldSystemFont(font.pointSize), range);
        if (held) {
          attributed_.setColor(colorForHex("FF0000"), range);
        } else {
          attributed_.setUnderline(1, range);
        }
      }
      std::string url;
      if (auto it = run.attributes.find("href"); it != run.attributes.end()) {
        // The stripped address is written back to the run; later renders find no quotes left and
        // change nothing.
        it->second = withoutSingleQuotes(it->second);
        url = it->second;
        attributed_.setLink(url, range);
      }
      links.push_back(Link{range, run.componentIndex, url});
    }
  }
  const double w = frame().width();
  layout_ = TextLayout(attributed_, Size{w, frame().height()});
  // A second layout with practically unlimited height, so the wanted size covers all the text even
  // when the frame shows part of it. The width is the frame's own and decides where lines wrap, so
  // set it before asking for the size.
  optimumSize_ = TextLayout(attributed_, Size{w, 1000000}).fittingSize();
  laidOut_ = true;
  if (currentSelectedButtonComponentIndex == -1) {
    for (const Link& link : links) {
      // A link that wraps gets one button for each rectangle, all with the same index and address,
      // so pressing any part holds the whole link.
      for (const Rect& r : layout_.rectsForRange(link.range)) {
        auto button = std::make_shared<QZRTLabelButton>();
        button->setFrame(r);
        button->backgroundColor = Color::clear();
        button->componentIndex = link.index;
        button->url = link.url;
        button->accessibilityLabel = attributed_.substring(link.range);
        // The handlers take a plain pointer; a shared one stored in the button's own target would
        // make the button keep itself alive.
        QZRTLabelButton* raw = button.get();
        button->addTarget([this, raw](Control&) { onButtonTouchDown(*raw); }, kTouchDown, this);
        button->addTarget([this, raw](Control&) { onButtonTouchUpOutside(*raw); }, kTouchUpOutside, this);
        button->addTarget([this, raw](Control&) { onButtonPressed(*raw); }, kTouchUpInside, this);
        addSubview(button);
      }
    }
  }
  visibleRange_ = layout_.visibleRange();
}

std::vector<QZRTLabelButton*> QZRTLabel::linkButtons() const {
  std::vector<QZRTLabelButton*> out;
  for (auto& sub : subviews()) {
    if (auto* b = dynamic_cast<QZRTLabelButton*>(sub.get())) out.push_back(b);
  }
  return out;
}

void QZRTLabel::layoutSubviews() { render(); }

void QZRTLabel::drawRect(GraphicsContext& context, Rect) {
  if (laidOut_) context.drawTextLayout(layout_, Point{0, 0});
}

// Renders first, so the size fits the present text, font and width, at the cost of a full layout
// for each call.
Size QZRTLabel::optimumSize() {
  render();
  return optimumSize_;
}

void QZRTLabel::sizeToFitText() {
  Size s = optimumSize();
  setFrame(Rect(frame().origin, s));
}

// Keeps the width and takes the height the text needs at that width.
void QZRTLabel::heightToFit() {
  Size s = optimumSize();
  setFrame(Rect(frame().minX(), frame().minY(), frame().width(), s.height));
}

// Measures the plain text as a single line in the label's own font; fonts set by the runs do not
// count.
void QZRTLabel::widthToFit() {
  const double w = TextMeasurer::current().sizeOfLine(plainText_, font).width;
  setFrame(Rect(frame().minX(), frame().minY(), w, frame().height()));
}

void QZRTLabel::widthFitsMinWidth(double min) {
  widthToFit();
  if (frame().width() < min) setFrame(Rect(frame().origin, Size{min, frame().height()}));
}

// Fits first and then cuts back to the limit: a text 250 wide with a limit of 200 gives 200, and
// one 120 wide stays at 120.
void QZRTLabel::widthFitsMaxWidth(double max) {
  widthToFit();
  if (frame().width() > max) setFrame(Rect(frame().origin, Size{max, frame().height()}));
}

void QZRTLabel::heightFitsMinHeight(double min) {
  heightToFit();
  if (frame().height() < min) setFrame(Rect(frame().origin, Size{frame().width(), min}));
}

void QZRTLabel::heightFitsMaxHeight(double max) {
  heightToFit();
  if (frame().height() > max) setFrame(Rect(frame().origin, Size{frame().width(), max}));
}

std::string QZRTLabel::visibleText() {
  render();
  // The visible range counts UTF-16 units, so the text is converted before it is cut; the same
  // numbers used on UTF-8 bytes could split a character.
  const std::u16string units = toUtf16(plainText_);
  if (visibleRange_.location >= units.size()) return {};
  return toUtf8(std::u16string_view(units).substr(visibleRange_.location, visibleRange_.length));
}

// Takes the digits without "#". "4F70A1" gives 79, 112 and 161, each divided by 255. A pair that
// is missing counts as 0, so "FF" is pure red, and the result is opaque.
Color QZRTLabel::colorForHex(const std::string& hex) {
  std::string s = hex;
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!s.empty() && space(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
  while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.pop_back();
  // Each pair as far as its hexadecimal digits go ("Fz" as 15); a sign or
  // a blank in a pair is no digit (it read as a negative level).
  auto component = [&](size_t at) -> double {
    if (at + 2 > s.size()) return 0;
    const std::string_view pair = std::string_view(s).substr(at, 2);
    size_t digits = 0;
    while (digits < pair.size() && std::isxdigit(static_cast<unsigned char>(pair[digits]))) ++digits;
    return platform::hexIntegerInText<uint8_t>(pair.substr(0, digits)).value_or(0) / 255.0;
  };
  return Color{component(0), component(2), component(4), 1.0};
}

// Writes numeric forms because setText turns the named ones back into brackets before it looks for
// tags. The ampersand is escaped as well, so a text that already contains "&#60;" shows exactly
// that. decodeEscapes has to know the same three forms.
std::string QZRTLabel::escapedText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&#38;"; break;
      case '<': out += "&#60;"; break;
      case '>': out += "&#62;"; break;
      default: out += c;
    }
  }
  return out;
}

// Marks the first match only. For "my key here" and "key" the result is a black "my ", a
// highlighted "key" and a black " here", all at size 17. Without a match the escaped text carries
// no font tag, so the label's own font and colour apply. Each piece is escaped on its own, after
// the cut, so the keyword is sought in the real text.
std::string QZRTLabel::getAttributedStringWithStrKeyWord(const std::string& str, const std::string& keyword) {
  const size_t at = keywordPosition(str, keyword);
  if (at == std::string::npos) return escapedText(str);
  const std::string hl = std::string("<font size=17 color=") + kHighlightColour + ">";
  const std::string word = escapedText(keyword);
  const std::string after = escapedText(str.substr(at + keyword.size()));
  if (at == 0) return hl + word + "</font><font  size=17 color=black>" + after + "</font>";
  return "<font size=17 color=black>" + escapedText(str.substr(0, at)) + "</font>" + hl + word +
         "</font><font size=17 color=black>" + after + "</font>";
}

// Cuts the text as getAttributedStringWithStrKeyWord does and shows it at once. The second space
// in some of the font tags does no harm: it gives an empty part without "=", which the parser
// skips.
void QZRTLabel::setAttributedStringWithStrKeyWord(const std::string& str, const std::string& keyword) {
  const size_t at = keywordPosition(str, keyword);
  if (at == std::string::npos) {
    setText(escapedText(str));
    return;
  }
  const std::string hl = std::string("<font size=17 color=") + kHighlightColour + ">";
  const std::string word = escapedText(keyword);
  const std::string after = escapedText(str.substr(at + keyword.size()));
  if (at == 0) {
    setText(hl + word + "</font><font  size=17 color=black>" + after + "</font>");
    return;
  }
  setText("<font  size=17 color=black>" + escapedText(str.substr(0, at)) + "</font>" + hl + word +
          "</font><font  size=17 color=black>" + after + "</font>");
}

void QZRTLabel::onButtonTouchDown(QZRTLabelButton& button) {
  // Set before rendering, because render reads it both to style the held link and to leave the
  // buttons in place.
  currentSelectedButtonComponentIndex = button.componentIndex;
  render();
}

void QZRTLabel::onButtonTouchUpOutside(QZRTLabelButton&) {
  currentSelectedButtonComponentIndex = -1;
  // The next layout restyles the link and lays the buttons anew (not now:
  // the button that is being let go of is still sending its events).
  setNeedsLayout();
  setNeedsDisplay();
}

void QZRTLabel::onButtonPressed(QZRTLabelButton& button) {
  // Copied first, so the address handed over does not depend on the button. The selection is
  // cleared and the new layout asked for before the delegate is called, so it meets the label in
  // its released state.
  const std::string url = button.url;
  currentSelectedButtonComponentIndex = -1;
  setNeedsLayout();
  setNeedsDisplay();
  if (delegate) delegate->rtLabelDidSelectLinkWithURL(*this, url);
}

std::string QZRTLabel::consoleDescription() const {
  if (plainText_.empty()) return {};
  // What fits in the view, on the label's lines.
  if (laidOut_) return layout_.visibleText();
  return plainText_;
}
