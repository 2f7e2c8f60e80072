/*
 * Turns tag markup into UTF-16 text with a list of runs, and also writes such markup. The parser
 * cuts its input into chunks of text followed by at most one tag; the text is decoded and appended
 * in the current style, and only then is the tag applied, so a font tag affects what follows it.
 * Style and image records are parser members and carry over from one call to the next. The
 * builder's escaping and the parser's decoding are inverses and have to change together.
 */
#include "Conv/render/markup_parser.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/ui/utf16.h"

namespace conv {

namespace {

using platform::ui::Color;

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every value of `name="..."` or `name='...'` in the tag body, in order. A
// quoted value runs to the next quote of either kind; a word value to the
// end of the word characters.
std::vector<std::string> attributeValues(std::string_view body, std::string_view name,
                                         bool wordValue) {
  std::vector<std::string> values;
  const std::string key = std::string(name) + "=";
  size_t pos = 0;
  // The key is matched by case, so a search for "color=" passes over "strokeColor='red'", whose C
  // is a capital.
  while ((pos = body.find(key, pos)) != std::string_view::npos) {
    size_t start = pos + key.size();
    // Moves past the key before any check, so that each continue below still advances and the loop
    // ends.
    pos = start;
    if (start >= body.size() || (body[start] != '"' && body[start] != '\'')) continue;
    ++start;
    size_t end = start;
    if (wordValue) {
      while (end < body.size() && isWordChar(body[end])) ++end;
      if (end == start) continue;
    } else {
      end = body.find_first_of("\"'", start);
      // A value with no closing quote is dropped, not read to the end of the tag.
      if (end == std::string_view::npos) continue;
    }
    values.emplace_back(body.substr(start, end - start));
    pos = end;
  }
  return values;
}

// The integer at the start of the text, as a number field reads it: leading
// blanks, an optional sign, digits; 0 when there are none.
int leadingInt(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
  char* end = nullptr;
  // Reading stops at the first character that is no digit, so the "20.000000" written by
  // MarkupBuilder::image gives 20. A number too large for long comes back as its limit and is then
  // cut to the bounds below.
  const long value = std::strtol(p, &end, 10);
  if (end == p) return 0;
  if (value > 1 << 20) return 1 << 20;  // a size no label can use
  if (value < -(1 << 20)) return -(1 << 20);
  return static_cast<int>(value);
}

void appendPiece(MarkupString& out, const std::u16string& piece, MarkupRun run) {
  if (piece.empty()) return;
  // The location is taken before the text grows. As text and run are added together and empty
  // pieces are skipped, the runs follow one another without gaps and none has length 0.
  run.location = out.text.size();
  run.length = piece.size();
  out.text += piece;
  out.runs.push_back(std::move(run));
}

}  // namespace

std::string MarkupString::utf8() const { return platform::ui::toUtf8(text); }

std::optional<Color> namedMarkupColor(std::string_view word) {
  // The keys are views of string literals, which live as long as the program. They match by case:
  // "darkgray" finds nothing.
  static const std::map<std::string_view, Color> kColors = {
      {"black", Color::black()},
      {"darkGray", Color::darkGray()},
      {"lightGray", Color::lightGray()},
      {"white", Color::white()},
      {"gray", Color::gray()},
      {"red", Color{1, 0, 0, 1}},
      {"green", Color{0, 1, 0, 1}},
      {"blue", Color{0, 0, 1, 1}},
      {"cyan", Color{0, 1, 1, 1}},
      {"yellow", Color{1, 1, 0, 1}},
      {"magenta", Color{1, 0, 1, 1}},
      {"orange", Color{1, 0.5, 0, 1}},
      {"purple", Color{0.5, 0, 0.5, 1}},
      {"brown", Color{0.6, 0.4, 0.2, 1}},
      {"clear", Color::clear()},
  };
  const auto it = kColors.find(word);
  if (it == kColors.end()) return std::nullopt;
  return it->second;
}

MarkupParser::MarkupParser() = default;

std::string MarkupParser::escapedString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("&lt")) {
      out += '<';
      // Two here and one from the loop step pass the three bytes of the entity. Entities have no
      // semicolon in this markup, so "&lt;" gives "<;".
      i += 2;
    } else if (rest.starts_with("&gt")) {
      out += '>';
      i += 2;
    } else if (rest.starts_with("&amp")) {
      out += '&';
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

void MarkupParser::applyFontTag(std::string_view body) {
  // This attribute sets the stroke width too: "none" gives -1.0 and leaves the colour alone, while
  // another word gives -2.0 even when it names no known colour. Repeated attributes are applied in
  // order, so a later one overrides.
  for (const auto& word : attributeValues(body, "strokeColor", true)) {
    if (word == "none") {
      stroke_width_ = -1.0;
      continue;
    }
    stroke_width_ = -2.0;
    // An unknown colour word keeps the current colour.
    if (auto c = namedMarkupColor(word)) stroke_color_ = *c;
  }
  for (const auto& word : attributeValues(body, "color", true)) {
    if (auto c = namedMarkupColor(word)) color_ = *c;
  }
  for (const auto& face : attributeValues(body, "face", false)) font_ = face;
}

void MarkupParser::appendImageTag(std::string_view body, MarkupString& out) {
  MarkupImage image;
  for (const auto& v : attributeValues(body, "width", false)) image.width = leadingInt(v);
  for (const auto& v : attributeValues(body, "height", false)) image.height = leadingInt(v);
  for (const auto& v : attributeValues(body, "src", false)) image.fileName = v;
  // Taken before the placeholder is appended, so it is the index of that very character. It counts
  // within the text of this call, while images_ may also hold records from earlier calls.
  image.location = out.text.size();
  images_.push_back(image);
  MarkupRun run;
  run.placeholder = platform::ui::Size{static_cast<double>(image.width),
                                       static_cast<double>(image.height)};
  appendPiece(out, std::u16string(1, kImagePlaceholder), run);
}

MarkupString MarkupParser::attrStringFromMarkup(std::string_view markup) {
  MarkupString out;
  size_t pos = 0;
  while (pos <= markup.size()) {
    // One chunk: text, then a tag ("<", no ">", ">") or the end of input. A
    // "<" with no ">" after it belongs to a chunk that runs to the end.
    size_t chunkEnd = markup.size();
    const size_t lt = markup.find('<', pos);
    if (lt != std::string_view::npos) {
      const size_t gt = markup.find('>', lt);
      if (gt != std::string_view::npos) chunkEnd = gt + 1;
    }
    // With a new parser, "a<font color='red'>b" gives the chunks "a<font color='red'>" and "b":
    // "a" is appended in black, the tag sets red, and "b" is appended in red.
    const std::string_view chunk = markup.substr(pos, chunkEnd - pos);
    const size_t first = chunk.find('<');
    const std::string_view text = chunk.substr(0, first);

    MarkupRun run;
    run.style = MarkupTextStyle{color_, font_, 16, false, stroke_color_, stroke_width_};
    appendPiece(out, platform::ui::toUtf16(escapedString(text)), run);

    if (first != std::string_view::npos) {
      std::string_view body = chunk.substr(first + 1);
      // A second "<" ends the body, so "<b<img src='x'>" has the body "b" and inserts no image.
      body = body.substr(0, body.find('<'));
      // Only the start of the body is compared. A closing "/font" matches neither name, so it does
      // not bring back the earlier style.
      if (body.starts_with("font")) applyFontTag(body);
      if (body.starts_with("img")) appendImageTag(body, out);
    }
    if (chunkEnd == markup.size()) break;
    pos = chunkEnd;
  }
  MarkupRun space;
  // Added even for empty markup, so the result holds at least one character and one run.
  appendPiece(out, u" ", space);
  return out;
}

std::string MarkupBuilder::escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each input byte is looked at once, so the "&" of an entity just written is not escaped again.
  // Bytes of multi-byte UTF-8 characters match no case and pass unchanged.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp"; break;
      case '<': out += "&lt"; break;
      case '>': out += "&gt"; break;
      default: out += c;
    }
  }
  return out;
}

MarkupBuilder& MarkupBuilder::text(std::string_view text) {
  markup_ += escapeText(text);
  return *this;
}

MarkupBuilder& MarkupBuilder::image(std::string_view fileName, double width, double height) {
  bool safe = true;
  for (const char c : fileName) {
    if (!(isWordChar(c) || c == '-' || c == '.')) safe = false;
  }
  char sizes[96];
  std::snprintf(sizes, sizeof sizes, "' width='%f' height='%f'>", width, height);
  markup_ += "<img src='";
  // A refused name leaves src='' but the tag is still written, so the parser reserves the
  // picture's space and records an empty file name.
  if (safe) markup_ += fileName;
  markup_ += sizes;
  return *this;
}

}  // namespace conv
