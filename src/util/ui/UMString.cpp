/*
 * Searches and URL-codes text, reads and extends URL queries, and places or draws views. params
 * decodes with urldecode and addParams encodes with urlencode, so a value containing "&" or "="
 * survives the way out and back. The view setters rewrite one part of a frame or centre and keep
 * the rest. imageFromView tries the screen's renderer first and falls back on drawTree, which
 * walks the subviews recursively.
 */
#include "util/ui/UMString.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/debug_log.h"
#include "platform/ui/image_view.h"
#include "platform/ui/utf16.h"
#include "platform/ui/view_image.h"
#include "util/utf8.h"

namespace {
std::string lowercased(std::string s) {
  // Works byte by byte, so in the default C locale just ASCII letters are folded. The cast to
  // unsigned char is needed because tolower is undefined for negative values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool UMString::containsStringOptions(const std::string& text, const std::string& s, unsigned options) {
  if (s.empty()) return false;  // the platform's range search finds nothing for an empty text
  if (options & kCaseInsensitive) return lowercased(text).find(lowercased(s)) != std::string::npos;
  return text.find(s) != std::string::npos;
}

// Keeps the unreserved URL characters and writes each other byte as an escape: a space becomes
// "%20", and a two-byte UTF-8 letter becomes two escapes.
std::string UMString::urlencode(const std::string& text) {
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      // Four bytes hold the percent sign, two digits and the closing zero.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Gives nothing for a cut or non-hex escape and for bytes that are not valid UTF-8 after decoding.
// A plus sign stays a plus sign.
std::optional<std::string> UMString::urldecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // For "%41" the byte is 4 * 16 + 1 = 65, "A". The length test comes first so that a trailing
    // "%4" is refused without reading past the digits.
    if (text[i] == '%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else if (text[i] == '%') {
      return std::nullopt;  // a broken escape
    } else {
      out.push_back(text[i]);
    }
  }
  if (!util::isValidUtf8(out)) return std::nullopt;
  return out;
}

std::map<std::string, std::string> UMSTRING::params(const std::string& url) {
  std::map<std::string, std::string> out;
  size_t q = url.find('?');
  if (q == std::string::npos) return out;
  std::string query = url.substr(q + 1);
  size_t i = 0;
  // i may equal the length after a trailing "&"; substr then gives an empty pair, which is
  // skipped.
  while (i <= query.size()) {
    size_t amp = query.find('&', i);
    std::string pair = query.substr(i, amp == std::string::npos ? std::string::npos : amp - i);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      // Exactly one "=" is accepted: "a=1&b&c=2=3" yields a alone. "a=" counts, with an empty
      // value.
      if (eq != std::string::npos && pair.find('=', eq + 1) == std::string::npos) {
        auto key = UMString::urldecode(pair.substr(0, eq));
        auto value = UMString::urldecode(pair.substr(eq + 1));
        // A pair that fails to decode is dropped without affecting the others; for a repeated key
        // the last value wins.
        if (key && value) out[*key] = *value;
      }
    }
    if (amp == std::string::npos) break;
    i = amp + 1;
  }
  return out;
}

std::string UMSTRING::protocol(const std::string& url) {
  size_t at = url.find("://");
  return at == std::string::npos ? "" : url.substr(0, at);
}

std::string UMSTRING::addParams(const std::string& url, const std::map<std::string, std::string>& params) {
  std::string appendix = url.find('?') != std::string::npos ? "&" : "?";
  for (const auto& [key, value] : params) {
    if (value.empty()) continue;
    appendix += key + "=" + UMString::urlencode(value) + "&";
  }
  // Drops the trailing "&", or the lone separator when no value was added, which leaves the URL
  // unchanged. "page" with a = "1", b empty and c = "x y" gives "page?a=1&c=x%20y".
  appendix.pop_back();
  return url + appendix;
}

namespace {
using platform::ui::Rect;
using platform::ui::View;
// Rounds positions and sizes up to whole points; setOrigin and setSize do without it.
double up(double v) { return std::ceil(v); }
}  // namespace

void UMView::setLeft(View& v, double x) {
  Rect f = v.frame();
  v.setFrame(Rect(up(x), f.minY(), f.width(), f.height()));
}
void UMView::setTop(View& v, double y) {
  Rect f = v.frame();
  v.setFrame(Rect(f.minX(), up(y), f.width(), f.height()));
}
void UMView::setRight(View& v, double right) {
  Rect f = v.frame();
  // The left edge is what gets rounded, so the right edge can land up to a point further: width
  // 50.5 and right 100 give left 50 and right 100.5.
  v.setFrame(Rect(up(right - f.width()), f.minY(), f.width(), f.height()));
}
void UMView::setBottom(View& v, double bottom) {
  Rect f = v.frame();
  v.setFrame(Rect(f.minX(), up(bottom - f.height()), f.width(), f.height()));
}
void UMView::setCenterX(View& v, double x) { v.setCenter(platform::ui::Point{up(x), v.center().y}); }
void UMView::setCenterY(View& v, double y) { v.setCenter(platform::ui::Point{v.center().x, up(y)}); }
void UMView::setWidth(View& v, double w) {
  Rect f = v.frame();
  v.setFrame(Rect(f.minX(), f.minY(), up(w), f.height()));
}
void UMView::setHeight(View& v, double h) {
  Rect f = v.frame();
  v.setFrame(Rect(f.minX(), f.minY(), f.width(), up(h)));
}
void UMView::setOrigin(View& v, platform::ui::Point p) { v.setFrame(Rect(p, v.frame().size)); }
void UMView::setSize(View& v, platform::ui::Size s) { v.setFrame(Rect(v.frame().origin, s)); }

void UMView::removeAllSubviews(View& v) {
  // A copy of the list, because removing a subview changes the original during the loop.
  auto subs = v.subviews();
  for (auto& s : subs) s->removeFromSuperview();
}

namespace {
// Without the screen's renderer: the backgrounds and pictures of the tree.
void drawTree(platform::ui::Canvas& canvas, const View& v, Rect frameInRoot) {
  // Returning here leaves out the whole subtree, as a hidden parent hides its children too.
  if (v.hidden || v.alpha <= 0) return;
  if (v.backgroundColor.alpha > 0) canvas.fillRect(frameInRoot, v.backgroundColor);
  if (const auto* iv = dynamic_cast<const platform::ui::ImageView*>(&v)) {
    if (auto image = iv->currentImage()) canvas.drawImage(*image, frameInRoot);
  }
  // The bounds origin is the scroll offset. A parent at (10, 20) scrolled by (0, 30) draws a child
  // framed at (5, 40) at (15, 30). Children come after their parent's background and picture, and
  // so lie on top.
  const platform::ui::Point o = v.bounds().origin;
  for (const auto& sub : v.subviews()) {
    const Rect f = sub->frame();
    drawTree(canvas, *sub,
             Rect(frameInRoot.minX() + f.minX() - o.x, frameInRoot.minY() + f.minY() - o.y, f.width(), f.height()));
  }
}
}  // namespace

platform::ui::ImagePtr UMView::imageFromView(const View& v) {
  platform::ui::Size s = v.bounds().size;
  platform::debugLog("imageFromView size: {%g, %g}\n", s.width, s.height);
  // A view under one point in either direction gives null, so no canvas is made with a zero side.
  if (s.width < 1 || s.height < 1) return nullptr;
  // The view as the screen shows it, subviews and texts included.
  if (auto drawn = platform::ui::renderedImageOfView(v)) return drawn;
  platform::ui::Canvas canvas(static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height)));
  drawTree(canvas, v, Rect(0, 0, s.width, s.height));
  return canvas.image();
}
