/*
 * Walks the body depth first and turns it into a flat list of items. Text from inline nodes
 * gathers in one pending buffer, which is collapsed and emitted as a text item when a block edge,
 * a line break, a control or the end of the walk is reached. Links, buttons and fields become
 * items that carry their node's id, which leads back to the node in the document.
 */
#include "platform/ui/web/page_contents.h"

#include <algorithm>

namespace platform::ui::web {

namespace {

bool isBlock(const std::string& tag) {
  static const char* const kBlocks[] = {"p",  "div", "h1", "h2",      "h3",    "h4",     "h5",  "h6",
                                        "li", "ul",  "ol", "tr",      "table", "form",   "section",
                                        "header", "footer", "article", "nav", "blockquote", "pre", "dt", "dd"};
  return std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const char* t) { return tag == t; });
}

bool isHidden(const std::string& tag) {
  return tag == "head" || tag == "script" || tag == "style" || tag == "title" || tag == "template" ||
         tag == "iframe" || tag == "frame" || tag == "noscript" || tag == "select";
}

// A run of white space is only remembered, then written as one space when another character
// follows, so none is left at either end: "  a \n b " gives "a b".
std::string collapsed(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
      space = true;
    } else {
      if (space && !out.empty()) out.push_back(' ');
      space = false;
      out.push_back(c);
    }
  }
  return out;
}

struct Collector {
  std::vector<PageItem> items;
  std::string block;

  void flush() {
    std::string t = collapsed(block);
    block.clear();
    if (!t.empty()) items.push_back({PageItem::Kind::Text, t, 0, "", false});
  }
  // Pending text goes out first, so words before a control stay ahead of it in the list.
  void add(PageItem item) {
    flush();
    items.push_back(std::move(item));
  }

  void visit(const HtmlNode& n) {
    if (n.kind == HtmlNode::Kind::Text) {
      block += n.text;
      return;
    }
    const std::string& tag = n.tag;
    if (isHidden(tag)) return;
    const std::string* type = n.attribute("type");
    const std::string kind = type ? *type : "";
    // An anchor without href falls through and is read as inline text.
    if (tag == "a" && n.attribute("href")) {
      add({PageItem::Kind::Link, collapsed(HtmlDocument::textContent(n)), n.nodeId, "", false});
      return;
    }
    if (tag == "button") {
      add({PageItem::Kind::Button, collapsed(HtmlDocument::textContent(n)), n.nodeId, "", false});
      return;
    }
    if (tag == "input") {
      if (kind == "hidden" || kind == "checkbox" || kind == "radio" || kind == "file") return;
      if (kind == "submit" || kind == "button" || kind == "reset") {
        // A button with no value shows its type, such as "submit".
        add({PageItem::Kind::Button, n.value.empty() ? kind : n.value, n.nodeId, "", false});
        return;
      }
      const std::string* ph = n.attribute("placeholder");
      const std::string* name = n.attribute("name");
      add({PageItem::Kind::Field, n.value, n.nodeId, ph ? *ph : (name ? *name : ""), kind == "password"});
      return;
    }
    if (tag == "textarea") {
      const std::string* ph = n.attribute("placeholder");
      add({PageItem::Kind::Field, n.value, n.nodeId, ph ? *ph : "", false});
      return;
    }
    if (tag == "img") {
      // The spaces keep the alt text from joining its neighbours; collapsing drops any surplus.
      if (const std::string* alt = n.attribute("alt")) block += " " + *alt + " ";
      return;
    }
    if (tag == "br") {
      flush();
      return;
    }
    const bool blockTag = isBlock(tag);
    // Flushed before and after the children, so "a", a div holding "b", then "c" give three items,
    // not "abc".
    if (blockTag) flush();
    for (const auto& c : n.children) visit(*c);
    if (blockTag) flush();
  }
};

}  // namespace

std::vector<PageItem> pageItems(const HtmlDocument& document) {
  Collector c;
  if (const HtmlNode* body = document.body()) c.visit(*body);
  // Body is not a block tag here, so text after its last block is still pending.
  c.flush();
  return c.items;
}

}  // namespace platform::ui::web
