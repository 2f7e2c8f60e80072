// The web view's document: the HTML5 parser's tree (libgumbo) copied into
// nodes that scripts can change. Elements carry an id that stays the same
// for the node's life, so script objects refer to nodes by id and a node
// that has gone (its parent's innerHTML replaced) is simply not found.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui::web {

struct HtmlNode {
  enum class Kind { Element, Text };
  Kind kind = Kind::Element;
  uint64_t nodeId = 0;
  std::string tag;   // lower case; empty for text
  std::string text;  // text nodes
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<HtmlNode>> children;
  HtmlNode* parent = nullptr;
  std::string value;  // form controls: the current value
  int line = 0;       // where the node starts in the page (1 = first line)

  const std::string* attribute(const std::string& name) const;
  void setAttribute(const std::string& name, const std::string& v);
};

class HtmlDocument {
 public:
  // Bounds on what a page's scripts may grow the document to. The portal's
  // pages are some tens of kilobytes and a few thousand nodes; every
  // innerHTML read or write copies or parses the whole of what it touches,
  // so a document held to these keeps each such call to some tens of
  // milliseconds and a script's deadline, checked between calls, holds.
  // The size is the document's markup as innerHTML writes it (tags,
  // attributes, text, before escaping) plus the form controls' values.
  static constexpr size_t kMaxMarkupBytes = size_t{4} << 20;
  static constexpr size_t kMaxNodes = 100000;
  // Elements deeper than this are put beside their parent at this depth,
  // as browsers' parsers do; the document's walks recurse no deeper.
  static constexpr size_t kMaxDepth = 512;
  // The HTML parser takes time in the depth of its open elements for every
  // tag; a parse (a page's or an innerHTML write's) is given up after this.
  static constexpr std::chrono::milliseconds kMaxParseTime{1000};

  HtmlDocument();
  // Parses a whole page. A page the parser cannot finish in its time is
  // an empty one (parseFailed()).
  explicit HtmlDocument(const std::string& html);
  bool parseFailed() const { return parse_failed_; }
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  HtmlNode* root() { return root_.get(); }
  const HtmlNode* root() const { return root_.get(); }
  HtmlNode* find(uint64_t nodeId) const;
  HtmlNode* getElementById(const std::string& id) const;
  std::vector<HtmlNode*> elementsByTag(const std::string& tag) const;
  HtmlNode* body() const;

  std::string title() const;

  // The writes a page's scripts make. Each answers false, changing
  // nothing, when it would take the document past its bounds (a document
  // loaded beyond them can still be made smaller) or its markup is too
  // much for the parser in its time.
  bool setTitle(const std::string& title);
  static std::string textContent(const HtmlNode& node);
  bool setTextContent(HtmlNode& node, const std::string& text);
  static std::string innerHTML(const HtmlNode& node);
  bool setInnerHTML(HtmlNode& node, const std::string& html);
  bool setAttribute(HtmlNode& node, const std::string& name, const std::string& value);
  bool setValue(HtmlNode& node, const std::string& value);
  size_t markupBytes() const { return bytes_; }
  size_t nodeCount() const { return nodes_.size(); }

  // Inline scripts in document order (their first line in the page, for
  // error reports).
  struct Script {
    std::string source;
    std::string src;
    int line = 1;
  };
  std::vector<Script> scripts() const;

  // Bumped by every change, so views know when to draw again.
  uint64_t revision() const { return revision_; }
  void touch() { ++revision_; }

 private:
  bool fits(size_t bytes, size_t nodes, size_t oldBytes, size_t oldNodes) const;
  bool adopt(HtmlNode& parent, std::vector<std::unique_ptr<HtmlNode>> nodes);
  void forget(HtmlNode& node);
  std::unique_ptr<HtmlNode> root_;
  std::map<uint64_t, HtmlNode*> nodes_;
  uint64_t next_id_ = 1;
  uint64_t revision_ = 0;
  size_t bytes_ = 0;
  bool parse_failed_ = false;
  friend struct GumboCopier;
};

}  // namespace platform::ui::web
