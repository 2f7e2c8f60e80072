// Text, URL and view-frame helpers the IM screens use: search in a text,
// percent-encoding of URL components, the query of a URL, and reading or
// changing a view's frame one edge or dimension at a time (new values are
// rounded up to whole points).
#pragma once

#include <map>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

// Text operations.
struct UMString {
  enum Options : unsigned { kNone = 0, kCaseInsensitive = 1 };
  static bool containsStringOptions(const std::string& text, const std::string& s, unsigned options);
  static bool containsString(const std::string& text, const std::string& s) {
    return containsStringOptions(text, s, kNone);
  }
  // Only ASCII letters, digits and - . _ ~ stay; every other byte becomes %XX.
  static std::string urlencode(const std::string& text);
  // Nothing (nullopt) when the escapes do not make valid UTF-8; "+" stays.
  static std::optional<std::string> urldecode(const std::string& text);
};

// URL operations on the URL's absolute text.
struct UMSTRING {
  static std::map<std::string, std::string> params(const std::string& url);
  static std::string protocol(const std::string& url);
  // Values that are empty are left out; the order is the dictionary's.
  static std::string addParams(const std::string& url, const std::map<std::string, std::string>& params);
};

// View-frame operations.
struct UMView {
  using View = platform::ui::View;
  static double left(const View& v) { return v.frame().minX(); }
  static void setLeft(View& v, double x);
  static double top(const View& v) { return v.frame().minY(); }
  static void setTop(View& v, double y);
  static double right(const View& v) { return v.frame().maxX(); }
  static void setRight(View& v, double right);
  static double bottom(const View& v) { return v.frame().maxY(); }
  static void setBottom(View& v, double bottom);
  static double centerX(const View& v) { return v.center().x; }
  static void setCenterX(View& v, double x);
  static double centerY(const View& v) { return v.center().y; }
  static void setCenterY(View& v, double y);
  static double width(const View& v) { return v.frame().width(); }
  static void setWidth(View& v, double w);
  static double height(const View& v) { return v.frame().height(); }
  static void setHeight(View& v, double h);
  static platform::ui::Point origin(const View& v) { return v.frame().origin; }
  static void setOrigin(View& v, platform::ui::Point p);
  static platform::ui::Size size(const View& v) { return v.frame().size; }
  static void setSize(View& v, platform::ui::Size s);
  static void removeAllSubviews(View& v);
  // An image of the view's bounds size at scale 1, drawn as the screen shows
  // it (subviews and texts included); nothing for a view smaller than a
  // point.
  static platform::ui::ImagePtr imageFromView(const View& v);
};
