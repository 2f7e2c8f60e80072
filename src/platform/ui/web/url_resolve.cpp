/*
 * Resolves references by cutting strings, with no network or file access. The base is split into
 * scheme, origin, path and query, and the first characters of the reference decide how much of
 * that is kept; only path references go through dot removal. Two small helpers encode form values
 * and shorten addresses for the log.
 */
#include "platform/ui/web/url_resolve.h"

#include <cctype>
#include <vector>

namespace platform::ui::web {

namespace {

// A character that no scheme may hold ends the search, so "a/b:c" is a path while "mailto:x" has a
// scheme.
bool hasScheme(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string removeDots(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);
    const bool last = j == path.size();
    if (seg == "..") {
      // The first part is the empty text before the leading slash; keeping it stops ".." from
      // climbing above the root. "/a/b/../c" becomes "/a/c".
      if (parts.size() > 1) parts.pop_back();
      // An empty last part keeps the trailing slash: "/a/b/.." becomes "/a/".
      if (last) parts.emplace_back();
    } else if (seg == ".") {
      if (last) parts.emplace_back();
    } else {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::string out;
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
  if (out.empty() || out[0] != '/') out = "/" + out;
  return out;
}

}  // namespace

std::string resolveUrl(const std::string& base, const std::string& ref) {
  if (ref.empty()) return base.substr(0, base.find('#'));
  if (hasScheme(ref)) return ref;
  const size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return ref;
  const std::string scheme = base.substr(0, schemeEnd + 1);  // "http:"
  // Tested before the single slash below, which would also match and take the host for a path.
  if (ref.rfind("//", 0) == 0) return scheme + ref;
  const size_t pathStart = base.find('/', schemeEnd + 3);
  const std::string origin = base.substr(0, pathStart);
  std::string rest = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  rest = rest.substr(0, rest.find('#'));
  const std::string path = rest.substr(0, rest.find('?'));
  // A fragment keeps the base's query, while a query reference replaces it.
  if (ref[0] == '#') return origin + rest + ref;
  if (ref[0] == '?') return origin + path + ref;
  // The query and fragment are set aside so that dots and slashes in them are not treated as path
  // segments.
  std::string refPath = ref, tail;
  const size_t q = ref.find_first_of("?#");
  if (q != std::string::npos) {
    refPath = ref.substr(0, q);
    tail = ref.substr(q);
  }
  if (refPath[0] == '/') return origin + removeDots(refPath) + tail;
  return origin + removeDots(path.substr(0, path.rfind('/') + 1) + refPath) + tail;
}

std::string formEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string addressForLog(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

}  // namespace platform::ui::web
