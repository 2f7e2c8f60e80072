// Drawing the window as text: the pieces a person can see, grouped into
// rows by their vertical place, numbered in reading order.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/console.h"
#include "Conv/render/varn_attributed_label.h"
#include "Utils/controls/water_refresh_load_more_view.h"
#include "app/console_text.h"
#include "platform/date_format.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/pickers.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/gesture_lock_view.h"

namespace app {

using namespace platform::ui;

namespace {

// A field's keyboard and return key, after its text, when either is not the
// default one.
std::string keysText(platform::ui::KeyboardType keyboard, platform::ui::ReturnKeyType ret) {
  if (keyboard == platform::ui::KeyboardType::Default && ret == platform::ui::ReturnKeyType::Default) return "";
  return std::string(" [keyboard: ") + platform::ui::keyboardTypeName(keyboard) +
         ", return: " + platform::ui::returnKeyTitle(ret) + "]";
}

// A row whose free space on the left exceeds that on the right by this much
// sits on the right (own chat bubbles, a lone button at the right edge).
constexpr double kRightPlacementPoints = 30;
// Pieces share a row when they overlap by at least half the smaller one's
// height and neither is this many times taller (a backdrop is no row mate).
constexpr double kRowMateHeightRatio = 4;

Rect intersect(const Rect& a, const Rect& b) {
  double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect unite(const Rect& a, const Rect& b) {
  double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool rowMates(const Rect& a, const Rect& b) {
  double overlap = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  double small = std::max(1.0, std::min(a.height(), b.height()));
  double large = std::max(a.height(), b.height());
  return overlap >= small / 2 && large <= small * kRowMateHeightRatio;
}

bool hasTapGesture(const View& v) {
  for (auto& g : v.gestureRecognizers()) {
    if (g->enabled && (dynamic_cast<TapGestureRecognizer*>(g.get()) ||
                       dynamic_cast<LongPressGestureRecognizer*>(g.get()))) {
      return true;
    }
  }
  return false;
}

// A form whose background takes taps (to put the keyboard away) still
// shows its fields and buttons one by one.
bool holdsTextInput(const View& v) {
  for (const auto& sub : v.subviews()) {
    if (dynamic_cast<TextField*>(sub.get()) || dynamic_cast<TextView*>(sub.get()) || holdsTextInput(*sub)) return true;
  }
  return false;
}

std::string imageText(const ImagePtr& image, const View& v) {
  // What the view is called for people (its accessibility label) before its picture's file name.
  std::string name = !v.accessibilityLabel.empty() ? v.accessibilityLabel : image ? image->name : "";
  return name.empty() ? "[img]" : "[img: " + name + "]";
}

// A button's words: its title, else its name, else its picture's name; a
// check box (a button with its own art when selected, or one that is
// selected) shows whether it is checked.
std::string buttonText(Button& b) {
  std::string title = b.currentTitle();
  if (title.empty()) {
    auto img = b.currentImage() ? b.currentImage() : b.currentBackgroundImage();
    title = !b.accessibilityLabel.empty() ? b.accessibilityLabel
                                           : (img && !img->name.empty() ? "[" + img->name + "]" : "button");
  }
  const bool checkArt = (b.imageForState(kStateSelected) && b.imageForState(kStateSelected) != b.imageForState(kStateNormal)) ||
                        (b.backgroundImageForState(kStateSelected) &&
                         b.backgroundImageForState(kStateSelected) != b.backgroundImageForState(kStateNormal));
  if (checkArt || b.selected()) title = (b.selected() ? "[x] " : "[ ] ") + title;
  if (!b.enabled()) title += " (disabled)";
  return "(" + title + ")";
}

}  // namespace

int Console::add(Element e) {
  pending_.push_back(std::move(e));
  numbers_.push_back(0);
  return static_cast<int>(pending_.size()) - 1;
}

std::string Console::segmentText(const Segment& s) {
  if (s.element < 0) return s.text;
  int& n = numbers_[s.element];
  if (n == 0) {
    elements_.push_back(pending_[s.element]);
    n = static_cast<int>(elements_.size());
  }
  return "[" + std::to_string(n) + "] " + s.text;
}

void Console::walkToolbar(View& bar, Rect at, std::vector<Piece>& out) {
  auto* toolbar = dynamic_cast<Toolbar*>(&bar);
  if (!toolbar) return;
  Piece p{at, {}, ++order_};
  for (auto& item : toolbar->items) {
    if (item->isSpace()) continue;
    if (item->customView && (item->customView->hidden || item->customView->alpha < 0.01)) continue;
    p.segments.push_back({item->displayTitle(), add(Element{Kind::BarItem, {}, item, nullptr, {}, -1,
                                                             item->displayTitle(), false, at})});
  }
  if (!p.segments.empty()) out.push_back(std::move(p));
}

void Console::walk(View& v, Rect clip, std::vector<Piece>& out) {
  if (v.hidden || v.alpha < 0.01) return;
  const Rect at = intersect(v.convertRectToView(v.bounds(), nullptr), clip);
  const bool shows = !at.isEmpty();
  const int order = ++order_;
  if (shows && v.alpha >= 0.99 && v.backgroundColor.alpha >= 0.99) covers_.push_back(Cover{at, order});
  auto self = v.weak_from_this();
  auto piece = [&](std::string text, int element = -1) {
    out.push_back(Piece{at, {{std::move(text), element}}, order});
  };
  auto element = [&](Kind kind, const std::string& name) {
    return add(Element{kind, self, nullptr, nullptr, {}, -1, name, false, at});
  };
  if (auto* t = dynamic_cast<TableView*>(&v)) {
    walkTable(*t, clip, out);
    return;
  }
  if (auto* label = dynamic_cast<conv::VarnAttributedLabel*>(&v)) {
    // The message text with each link numbered, tapped where it shows.
    if (!shows) return;
    Piece text{at, {}, order};
    for (auto& segment : label->consoleSegments()) {
      int link = -1;
      if (segment.link) {
        const Rect where = label->convertRectToView(*segment.link, nullptr);
        link = add(Element{Kind::Tappable, self, nullptr, nullptr, {}, -1, segment.text, false, where});
      }
      text.segments.push_back({std::move(segment.text), link});
    }
    if (!text.segments.empty()) out.push_back(std::move(text));
    return;
  }
  if (std::string own = v.consoleDescription(); !own.empty()) {
    if (shows) piece(own, hasTapGesture(v) ? element(Kind::Tappable, own) : -1);
    // Buttons laid over a view that describes itself (the links of a
    // rich text) stay tappable.
    for (auto& sub : std::vector<ViewPtr>(v.subviews())) {
      if (shows && dynamic_cast<Button*>(sub.get())) walk(*sub, at, out);
    }
    return;
  }
  if (auto* b = dynamic_cast<Button*>(&v)) {
    std::string text = buttonText(*b);
    const std::string name = text.substr(1, text.size() - 2);
    // What a button carries on it that describes itself (a badge) follows
    // its title.
    for (auto& sub : b->subviews()) {
      if (sub->hidden || sub->alpha < 0.01) continue;
      if (std::string own = sub->consoleDescription(); !own.empty()) text += " " + own;
    }
    if (shows) piece(text, element(Kind::Button, name));
    return;
  }
  if (auto* f = dynamic_cast<TextField*>(&v)) {
    std::string text = f->text().empty() ? f->placeholder + "_"
                                         : (f->secureTextEntry ? std::string(f->text().size(), '*') : f->text());
    if (f->isFirstResponder()) text += " <typing>";
    if (f->showsClearButton()) text += " (x)";
    text = "[" + text + "]" + keysText(f->keyboardType, f->returnKeyType);
    if (shows) piece(text, element(Kind::Field, f->placeholder));
    return;
  }
  if (auto* tv = dynamic_cast<TextView*>(&v)) {
    std::string text = oneLine(tv->text());
    if (tv->isFirstResponder()) text += " <typing>";
    if (shows) piece("{" + text + "}" + keysText(tv->keyboardType, tv->returnKeyType), element(Kind::TextArea, ""));
    return;
  }
  if (auto* d = dynamic_cast<DatePicker*>(&v)) {
    // Set with the console's "date" command.
    if (shows) {
      const char* pattern = d->datePickerMode() == DatePickerMode::Time ? "HH:mm"
                            : d->datePickerMode() == DatePickerMode::Date ? "yyyy-MM-dd"
                                                                          : "yyyy-MM-dd HH:mm";
      piece("<date " + platform::formatDate(d->date(), pattern, d->locale, d->timeZone) + ">");
    }
    return;
  }
  if (auto* s = dynamic_cast<Switch*>(&v)) {
    if (shows) piece(std::string("<") + (s->isOn() ? "on" : "off") + ">", element(Kind::Switch, ""));
    return;
  }
  if (auto* w = dynamic_cast<WebView*>(&v)) {
    if (!shows) return;
    // The page's title, then its rows (text blocks, links, buttons, fields).
    piece("web: " + w->pageTitle() + (w->isLoading() ? " (loading)" : ""));
    for (auto& sub : std::vector<ViewPtr>(v.subviews())) walk(*sub, at, out);
    return;
  }
  if (dynamic_cast<shell::GestureLockView*>(&v)) {
    // The nodes are the view itself; its subviews (if any) are its drawing.
    if (shows) {
      piece(std::string("[pattern: nodes 0 1 2 / 3 4 5 / 6 7 8") +
            (v.userInteractionEnabled ? ", draw N N N ...]" : ", locked]"));
    }
    return;
  }
  if (hasTapGesture(v) && !holdsTextInput(v)) {
    if (!shows) return;
    // The view's words make one tappable piece; the buttons lying on it
    // (an advert's skip button) keep numbers of their own.
    std::vector<Piece> inside;
    std::vector<ViewPtr> buttons;
    for (auto& sub : std::vector<ViewPtr>(v.subviews())) {
      if (dynamic_cast<Button*>(sub.get())) {
        buttons.push_back(sub);
      } else {
        walk(*sub, at, inside);
      }
    }
    std::string text = piecesText(std::move(inside), " ", false);
    if (text.empty()) text = v.accessibilityLabel.empty() ? "view" : v.accessibilityLabel;
    piece("<" + text + ">", element(Kind::Tappable, text));
    for (auto& b : buttons) walk(*b, at, out);
    return;
  }
  if (dynamic_cast<Toolbar*>(&v)) {
    if (shows) walkToolbar(v, at, out);
  } else if (auto* pages = dynamic_cast<PageControl*>(&v)) {
    // The page dots, the current one filled.
    if (shows && (pages->numberOfPages() > 1 || (pages->numberOfPages() == 1 && !pages->hidesForSinglePage))) {
      std::string dots;
      for (int i = 0; i < pages->numberOfPages(); ++i) dots += (i ? " " : "") + std::string(i == pages->displayedPage() ? "●" : "○");
      piece(dots);
    }
  } else if (auto* a = dynamic_cast<ActivityIndicatorView*>(&v); a && a->isAnimating()) {
    if (shows) piece("(working...)");
  } else if (auto* l = dynamic_cast<Label*>(&v); l && !l->text.empty()) {
    // An overlay's text (a toast) is printed whole, wrapped, not cut.
    if (shows) piece(overlay_ ? l->text : l->visibleText());
  } else if (auto* iv = dynamic_cast<ImageView*>(&v); iv && iv->currentImage()) {
    if (shows) piece(imageText(iv->currentImage(), v));
  }
  // A clipping view or a scroll view shows its subviews only inside itself.
  const bool clips = v.clipsToBounds || dynamic_cast<ScrollView*>(&v);
  const Rect inner = clips ? at : clip;
  if (clips && !shows) return;
  for (auto& sub : std::vector<ViewPtr>(v.subviews())) walk(*sub, inner, out);
}

Console::Piece Console::describeCell(TableView& t, IndexPath ip, Rect visible) {
  auto cell = t.cellForRowAtIndexPath(ip);
  std::vector<Piece> inside;
  // Everything the row shows: its content view, its accessory and what was
  // put straight onto the cell (a switch at its right edge); its background
  // views are only its backdrop.
  for (auto& sub : std::vector<ViewPtr>(cell->subviews())) {
    if (sub == cell->backgroundView || sub == cell->selectedBackgroundView) continue;
    walk(*sub, visible, inside);
  }
  if (cell->accessoryView && cell->accessoryView->superview() != cell.get()) walk(*cell->accessoryView, visible, inside);
  // The row's words, and after them the controls inside it with their own
  // numbers.
  std::vector<Segment> controls;
  std::vector<std::string> words;
  std::stable_sort(inside.begin(), inside.end(), [](const Piece& a, const Piece& b) {
    return a.at.minY() + 1 < b.at.minY() || (std::abs(a.at.minY() - b.at.minY()) <= 1 && a.at.minX() < b.at.minX());
  });
  for (auto& p : inside) {
    for (auto& s : p.segments) {
      if (s.element >= 0) {
        controls.push_back(s);
      } else {
        words.push_back(oneLine(s.text));
      }
    }
  }
  std::string text = joinTexts(words, " | ");
  if (cell->accessoryType == TableViewCellAccessoryType::DisclosureIndicator) text += " >";
  if (cell->accessoryType == TableViewCellAccessoryType::Checkmark) text += " ✓";
  if (cell->isSelected()) text = "*" + text;
  if (t.deleteConfirmationIndexPath() == ip) text += "   [" + t.deleteConfirmationTitle() + "]";
  Piece row{visible, {{text, add(Element{Kind::Row, cell, nullptr, &t, ip, -1, text, false, visible})}}, ++order_};
  row.segments.insert(row.segments.end(), controls.begin(), controls.end());
  return row;
}

void Console::walkTable(TableView& t, Rect clip, std::vector<Piece>& out) {
  const Rect seen = intersect(t.convertRectToView(t.bounds(), nullptr), clip);
  if (seen.isEmpty()) return;
  if (auto h = t.tableHeaderView()) walk(*h, seen, out);
  int lastSection = -1;
  for (const IndexPath& ip : t.indexPathsForVisibleRows()) {
    auto cell = t.cellForRowAtIndexPath(ip);
    if (!cell || cell->hidden) continue;
    const Rect at = intersect(cell->window() ? cell->convertRectToView(cell->bounds(), nullptr)
                                             : t.convertRectToView(t.rectForRowAtIndexPath(ip), nullptr),
                              seen);
    if (at.isEmpty()) continue;
    if (ip.section != lastSection) {
      lastSection = ip.section;
      if (auto hv = t.headerViewForSection(ip.section)) {
        std::vector<Piece> inside;
        walk(*hv, Rect(-1e6, -1e6, 2e6, 2e6), inside);
        std::string title = piecesText(std::move(inside), " ", false);
        // Just above its first row, on a line of its own.
        if (!title.empty()) {
          out.push_back(Piece{Rect(at.minX(), at.minY() - 0.5, at.width(), 0.25), {{"  == " + title + " =="}}, ++order_});
        }
      }
    }
    out.push_back(describeCell(t, ip, at));
  }
  // Section footers that show (a button under a section).
  for (int s = 0; s < t.numberOfSections(); ++s) {
    if (auto fv = t.footerViewForSection(s); fv && !fv->hidden) walk(*fv, seen, out);
  }
  if (auto f = t.tableFooterView()) walk(*f, seen, out);
  // A label laid on the table itself, outside its rows and their headers,
  // says something of the list as a whole (a search's empty-results text).
  for (auto& sub : std::vector<ViewPtr>(t.subviews())) {
    if (!dynamic_cast<Label*>(sub.get())) continue;
    bool header = sub == t.tableHeaderView() || sub == t.tableFooterView();
    for (int s = 0; s < t.numberOfSections() && !header; ++s) {
      header = t.headerViewForSection(s) == sub || t.footerViewForSection(s) == sub;
    }
    if (!header) walk(*sub, seen, out);
  }
  // A pull-to-refresh header and its load-more footer ride on the table
  // outside its rows.
  for (auto& sub : std::vector<ViewPtr>(t.subviews())) {
    auto* refresh = dynamic_cast<WaterRefreshLoadMoreView*>(sub.get());
    if (!refresh) continue;
    walk(*refresh, seen, out);
    if (View* footer = refresh->loadMoreView(); footer && footer->superview() == &t) walk(*footer, seen, out);
  }
}

std::string Console::piecesText(std::vector<Piece> pieces, const std::string& separator, bool numbered) {
  if (!numbered) {
    for (auto& p : pieces) {
      for (auto& s : p.segments) s.element = -1;
    }
  }
  std::vector<std::string> texts;
  for (const std::string& line : layOut(std::move(pieces))) {
    size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) texts.push_back(line.substr(start));
  }
  return joinTexts(texts, separator);
}

std::vector<std::string> Console::layOut(std::vector<Piece> pieces) {
  // What an opaque view drawn later lies over wholly is not seen.
  auto under = [this](const Piece& p) {
    for (const Cover& c : covers_) {
      if (c.order > p.order && c.at.minX() <= p.at.minX() && c.at.minY() <= p.at.minY() &&
          c.at.maxX() >= p.at.maxX() && c.at.maxY() >= p.at.maxY()) {
        return true;
      }
    }
    return false;
  };
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(), under), pieces.end());
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.at.minY() < b.at.minY() || (a.at.minY() == b.at.minY() && a.at.minX() < b.at.minX());
  });
  std::vector<std::vector<Piece>> rows;
  for (auto& p : pieces) {
    if (!rows.empty() && (rowMates(rows.back().front().at, p.at) || rowMates(rows.back().back().at, p.at))) {
      rows.back().push_back(std::move(p));
    } else {
      rows.push_back({std::move(p)});
    }
  }
  const Rect screen = window_.bounds();
  std::vector<std::string> lines;
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(), [](const Piece& a, const Piece& b) { return a.at.minX() < b.at.minX(); });
    // Each piece's lines, the first ones side by side, the rest below at
    // the column where the piece began.
    std::vector<std::string> out;
    Rect all = row.front().at;
    for (auto& p : row) {
      all = unite(all, p.at);
      std::string text;
      for (auto& s : p.segments) {
        std::string part = segmentText(s);
        if (part.empty()) continue;
        text += (text.empty() ? "" : "  ") + part;
      }
      if (text.empty()) continue;
      std::vector<std::string> own;
      std::istringstream in(text);
      for (std::string l; std::getline(in, l);) own.push_back(l);
      if (own.empty()) continue;
      const int column = out.empty() ? 0 : displayWidth(out[0]) + 2;
      for (size_t k = 0; k < own.size(); ++k) {
        if (out.size() <= k) out.emplace_back();
        const int pad = out[k].empty() ? column : std::max(2, column - displayWidth(out[k]));
        out[k] += std::string(static_cast<size_t>(pad), ' ') + own[k];
      }
    }
    if (out.empty()) continue;
    const double leftGap = all.minX() - screen.minX(), rightGap = screen.maxX() - all.maxX();
    if (leftGap > rightGap + kRightPlacementPoints) {
      int widest = 0;
      for (auto& l : out) widest = std::max(widest, displayWidth(l));
      const std::string pad(std::max(4, kConsoleColumns - widest), ' ');
      for (auto& l : out) l = pad + l;
    }
    lines.insert(lines.end(), out.begin(), out.end());
  }
  return lines;
}

}  // namespace app
