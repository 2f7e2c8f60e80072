#include "platform/ui/web/html_document.h"

#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <functional>

#include "platform/thread_cpu_clock.h"

namespace platform::ui::web {

const std::string* HtmlNode::attribute(const std::string& name) const {
  for (const auto& [k, v] : attributes) {
    if (k == name) return &v;
  }
  return nullptr;
}

void HtmlNode::setAttribute(const std::string& name, const std::string& v) {
  for (auto& [k, old] : attributes) {
    if (k == name) {
      old = v;
      return;
    }
  }
  attributes.emplace_back(name, v);
}

struct GumboCopier {
  HtmlDocument& doc;

  // A node without its children; nothing for what the document does not
  // keep (comments, the document node).
  static std::unique_ptr<HtmlNode> make(const GumboNode* g) {
    if (g->type == GUMBO_NODE_TEXT || g->type == GUMBO_NODE_WHITESPACE || g->type == GUMBO_NODE_CDATA) {
      auto node = std::make_unique<HtmlNode>();
      node->kind = HtmlNode::Kind::Text;
      node->text = g->v.text.text;
      node->line = static_cast<int>(g->v.text.start_pos.line);
      return node;
    }
    if (g->type != GUMBO_NODE_ELEMENT && g->type != GUMBO_NODE_TEMPLATE) return nullptr;
    auto node = std::make_unique<HtmlNode>();
    const GumboElement& e = g->v.element;
    node->tag = e.tag == GUMBO_TAG_UNKNOWN ? unknownTag(e) : gumbo_normalized_tagname(e.tag);
    node->line = static_cast<int>(e.start_pos.line);
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      node->attributes.emplace_back(a->name, a->value);
    }
    if (const std::string* v = node->attribute("value")) node->value = *v;
    return node;
  }

  // Copies the children of `g` (an element) into `into`, which sits at
  // `depth` in the document. Without recursion, however deep the parser's
  // tree: elements that would sit deeper than kMaxDepth are put beside
  // their parent at that depth instead (as browsers' parsers do), so the
  // document's own walks stay shallow.
  static void copyChildren(const GumboNode* g, HtmlNode& into, size_t depth) {
    struct Frame {
      const GumboNode* g;
      HtmlNode* own;     // the node copied from g (nullptr for the start)
      HtmlNode* target;  // where g's children go
      size_t depth;      // the target's depth
      unsigned next;
    };
    std::vector<Frame> stack{{g, nullptr, &into, depth, 0}};
    while (!stack.empty()) {
      Frame& top = stack.back();
      const GumboVector& children = top.g->v.element.children;
      if (top.next >= children.length) {
        if (top.own && top.own->tag == "textarea") top.own->value = HtmlDocument::textContent(*top.own);
        stack.pop_back();
        continue;
      }
      const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
      auto node = make(child);
      if (!node) continue;
      HtmlNode* raw = node.get();
      HtmlNode* target = top.target;
      const size_t childDepth = top.depth + 1;
      raw->parent = target;
      target->children.push_back(std::move(node));
      if (raw->kind == HtmlNode::Kind::Element) {
        // `top` is not used past this point: the push may move it.
        if (childDepth < HtmlDocument::kMaxDepth) {
          stack.push_back({child, raw, raw, childDepth, 0});
        } else {
          stack.push_back({child, raw, target, top.depth, 0});
        }
      }
    }
  }

  static std::string unknownTag(const GumboElement& e) {
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string tag(piece.data, piece.length);
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
    return tag;
  }
};

namespace {

// The parser takes time in the depth of its open elements for every tag (a
// page of 20 000 nested divs holds it a second, 300 000 for hours) and frees
// its tree by recursion. So its memory comes from this arena: a parse that
// runs past its time is left by a longjmp from the allocator (the only code
// of ours it calls, with nothing to unwind in between) and all it holds is
// freed at once, never walking its tree.
struct ParseArena {
  struct Block {
    Block* prev;
    Block* next;
  };
  static constexpr size_t kHeader = (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                    alignof(std::max_align_t);
  Block head{&head, &head};
  platform::ThreadCpuClock::time_point deadline;  // see ThreadCpuClock
  unsigned calls = 0;
  std::jmp_buf jump;

  explicit ParseArena(std::chrono::nanoseconds limit) : deadline(platform::ThreadCpuClock::now() + limit) {}
  ~ParseArena() {
    for (Block* b = head.next; b != &head;) {
      Block* next = b->next;
      std::free(b);
      b = next;
    }
  }
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  static void* allocate(void* udata, size_t size) {
    auto* arena = static_cast<ParseArena*>(udata);
    if ((++arena->calls & 63) == 0 && platform::ThreadCpuClock::now() > arena->deadline) std::longjmp(arena->jump, 1);
    auto* b = static_cast<Block*>(std::malloc(kHeader + size));
    if (!b) std::longjmp(arena->jump, 1);
    b->prev = &arena->head;
    b->next = arena->head.next;
    arena->head.next->prev = b;
    arena->head.next = b;
    return reinterpret_cast<char*>(b) + kHeader;
  }
  static void release(void* /*udata*/, void* p) {
    if (!p) return;
    auto* b = reinterpret_cast<Block*>(static_cast<char*>(p) - kHeader);
    b->prev->next = b->next;
    b->next->prev = b->prev;
    std::free(b);
  }
};

// Nothing with a destructor lives in this frame, which the allocator's
// longjmp returns to; nullptr when the parse ran out of time or memory.
GumboOutput* parseIn(ParseArena& arena, GumboOptions& options, const std::string& html) {
  options.allocator = &ParseArena::allocate;
  options.deallocator = &ParseArena::release;
  options.userdata = &arena;
  options.max_errors = 0;  // each error would keep a copy of the open elements
  if (setjmp(arena.jump) != 0) return nullptr;
  return gumbo_parse_with_options(&options, html.data(), html.size());
}

// False when the markup is too much for the parser in its time.
bool parseFragment(const std::string& html, size_t depth, std::vector<std::unique_ptr<HtmlNode>>& nodes) {
  ParseArena arena(HtmlDocument::kMaxParseTime);
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  GumboOutput* out = parseIn(arena, options, html);
  if (!out) return false;
  const GumboNode* root = out->root;
  if (root->type == GUMBO_NODE_ELEMENT) {
    HtmlNode holder;
    GumboCopier::copyChildren(root, holder, depth);
    nodes = std::move(holder.children);
  }
  return true;
}

// A node's own share of the document's size (its children not counted).
size_t ownBytes(const HtmlNode& n) {
  if (n.kind == HtmlNode::Kind::Text) return n.text.size();
  size_t bytes = 2 * n.tag.size() + 5 + n.value.size();
  for (const auto& [k, v] : n.attributes) bytes += k.size() + v.size() + 4;
  return bytes;
}

void walk(const HtmlNode& n, const std::function<void(const HtmlNode&)>& fn) {
  fn(n);
  for (const auto& c : n.children) walk(*c, fn);
}

bool isVoid(const std::string& tag) {
  static const char* const kVoid[] = {"area", "base", "br",   "col",   "embed",  "hr",    "img",
                                      "input", "link", "meta", "param", "source", "track", "wbr"};
  return std::any_of(std::begin(kVoid), std::end(kVoid), [&](const char* t) { return tag == t; });
}

std::string escape(const std::string& s, bool attribute) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"' && attribute) out += "&quot;";
    else out.push_back(c);
  }
  return out;
}

void serialize(const HtmlNode& n, std::string& out) {
  if (n.kind == HtmlNode::Kind::Text) {
    const bool raw = n.parent && (n.parent->tag == "script" || n.parent->tag == "style");
    out += raw ? n.text : escape(n.text, false);
    return;
  }
  out += "<" + n.tag;
  for (const auto& [k, v] : n.attributes) out += " " + k + "=\"" + escape(v, true) + "\"";
  out += ">";
  if (isVoid(n.tag)) return;
  for (const auto& c : n.children) serialize(*c, out);
  out += "</" + n.tag + ">";
}

}  // namespace

HtmlDocument::HtmlDocument() : HtmlDocument(std::string()) {}

HtmlDocument::HtmlDocument(const std::string& html) {
  {
    ParseArena arena(kMaxParseTime);
    GumboOptions options = kGumboDefaultOptions;
    const GumboOutput* out = parseIn(arena, options, html);
    parse_failed_ = !out;
    if (out) {
      root_ = GumboCopier::make(out->root);
      if (root_) GumboCopier::copyChildren(out->root, *root_, 0);
    }
  }
  if (!root_) {
    // What is left of a page the parser could not finish: an empty one.
    root_ = std::make_unique<HtmlNode>();
    root_->tag = "html";
    for (const char* part : {"head", "body"}) {
      auto n = std::make_unique<HtmlNode>();
      n->tag = part;
      n->parent = root_.get();
      root_->children.push_back(std::move(n));
    }
  }
  std::function<void(HtmlNode&)> index = [&](HtmlNode& n) {
    n.nodeId = next_id_++;
    nodes_[n.nodeId] = &n;
    bytes_ += ownBytes(n);
    for (auto& c : n.children) index(*c);
  };
  index(*root_);
}

bool HtmlDocument::fits(size_t bytes, size_t nodes, size_t oldBytes, size_t oldNodes) const {
  // What the document becomes once the old part is replaced by the new.
  const size_t newBytes = bytes_ - oldBytes + bytes;
  const size_t newNodes = nodes_.size() - oldNodes + nodes;
  return (newBytes <= kMaxMarkupBytes || newBytes <= bytes_) && (newNodes <= kMaxNodes || newNodes <= nodes_.size());
}

bool HtmlDocument::setAttribute(HtmlNode& node, const std::string& name, const std::string& value) {
  const std::string* old = node.attribute(name);
  const size_t oldBytes = old ? name.size() + old->size() + 4 : 0;
  if (!fits(name.size() + value.size() + 4, 0, oldBytes, 0)) return false;
  bytes_ = bytes_ - oldBytes + name.size() + value.size() + 4;
  node.setAttribute(name, value);
  return true;
}

bool HtmlDocument::setValue(HtmlNode& node, const std::string& value) {
  if (node.kind != HtmlNode::Kind::Element || !fits(value.size(), 0, node.value.size(), 0)) return false;
  bytes_ = bytes_ - node.value.size() + value.size();
  node.value = value;
  return true;
}

HtmlNode* HtmlDocument::find(uint64_t nodeId) const {
  auto it = nodes_.find(nodeId);
  return it == nodes_.end() ? nullptr : it->second;
}

HtmlNode* HtmlDocument::getElementById(const std::string& id) const {
  for (const auto& [nid, n] : nodes_) {
    const std::string* v = n->attribute("id");
    if (v && *v == id) return n;
  }
  return nullptr;
}

std::vector<HtmlNode*> HtmlDocument::elementsByTag(const std::string& tag) const {
  std::vector<HtmlNode*> out;
  walk(*root_, [&](const HtmlNode& n) {
    if (n.kind == HtmlNode::Kind::Element && n.tag == tag) out.push_back(const_cast<HtmlNode*>(&n));
  });
  return out;
}

HtmlNode* HtmlDocument::body() const {
  auto bodies = elementsByTag("body");
  return bodies.empty() ? root_.get() : bodies.front();
}

std::string HtmlDocument::title() const {
  auto titles = elementsByTag("title");
  if (titles.empty()) return "";
  std::string t = textContent(*titles.front());
  // As a browser does: surrounding white space dropped, inner runs made one space.
  std::string out;
  bool space = false;
  for (char c : t) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = !out.empty();
    } else {
      if (space) out.push_back(' ');
      space = false;
      out.push_back(c);
    }
  }
  return out;
}

bool HtmlDocument::setTitle(const std::string& title) {
  auto titles = elementsByTag("title");
  return titles.empty() || setTextContent(*titles.front(), title);
}

std::string HtmlDocument::textContent(const HtmlNode& node) {
  std::string out;
  walk(node, [&](const HtmlNode& n) {
    if (n.kind == HtmlNode::Kind::Text) out += n.text;
  });
  return out;
}

void HtmlDocument::forget(HtmlNode& node) {
  nodes_.erase(node.nodeId);
  bytes_ -= ownBytes(node);
  for (auto& c : node.children) forget(*c);
}

bool HtmlDocument::adopt(HtmlNode& parent, std::vector<std::unique_ptr<HtmlNode>> nodes) {
  size_t oldBytes = 0, oldNodes = 0, newBytes = 0, newNodes = 0;
  for (const auto& c : parent.children) {
    walk(*c, [&](const HtmlNode& n) {
      oldBytes += ownBytes(n);
      ++oldNodes;
    });
  }
  for (const auto& c : nodes) {
    walk(*c, [&](const HtmlNode& n) {
      newBytes += ownBytes(n);
      ++newNodes;
    });
  }
  if (!fits(newBytes, newNodes, oldBytes, oldNodes)) return false;
  for (auto& c : parent.children) forget(*c);
  parent.children.clear();
  std::function<void(HtmlNode&)> index = [&](HtmlNode& n) {
    n.nodeId = next_id_++;
    nodes_[n.nodeId] = &n;
    bytes_ += ownBytes(n);
    for (auto& c : n.children) index(*c);
  };
  for (auto& n : nodes) {
    n->parent = &parent;
    index(*n);
    parent.children.push_back(std::move(n));
  }
  ++revision_;
  return true;
}

bool HtmlDocument::setTextContent(HtmlNode& node, const std::string& text) {
  std::vector<std::unique_ptr<HtmlNode>> nodes;
  auto t = std::make_unique<HtmlNode>();
  t->kind = HtmlNode::Kind::Text;
  t->text = text;
  nodes.push_back(std::move(t));
  return adopt(node, std::move(nodes));
}

std::string HtmlDocument::innerHTML(const HtmlNode& node) {
  std::string out;
  for (const auto& c : node.children) serialize(*c, out);
  return out;
}

bool HtmlDocument::setInnerHTML(HtmlNode& node, const std::string& html) {
  // Markup longer than the bound is not parsed at all.
  if (html.size() > kMaxMarkupBytes) return false;
  size_t depth = 0;
  for (const HtmlNode* p = node.parent; p; p = p->parent) ++depth;
  std::vector<std::unique_ptr<HtmlNode>> nodes;
  if (!parseFragment(html, depth, nodes)) return false;
  // Elements put into a node at the depth bound would sit deeper than it,
  // and one write after another could take the document ever deeper.
  const auto isElement = [](const auto& n) { return n->kind == HtmlNode::Kind::Element; };
  if (depth >= kMaxDepth && std::any_of(nodes.begin(), nodes.end(), isElement)) return false;
  return adopt(node, std::move(nodes));
}

std::vector<HtmlDocument::Script> HtmlDocument::scripts() const {
  std::vector<Script> out;
  for (HtmlNode* n : elementsByTag("script")) {
    const std::string* type = n->attribute("type");
    if (type && !type->empty() && *type != "text/javascript" && *type != "application/javascript") continue;
    Script s;
    s.source = textContent(*n);
    if (const std::string* src = n->attribute("src")) s.src = *src;
    s.line = n->children.empty() ? n->line : n->children.front()->line;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace platform::ui::web
