// The bars: their backgrounds, and the items that their controllers hold
// (the top screen's navigation item, the tabs' items, a toolbar's items),
// laid out the way the bars place them; and the status bar.
#include <algorithm>
#include <cmath>

#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/utf16.h"
#include "platform/ui/window.h"
#include "render/view_renderer.h"

namespace render {

using namespace platform::ui;

namespace {

// The space at both ends of a navigation bar; drawToolbar uses 12 points instead.
constexpr double kBarMarginPoints = 8;
constexpr double kItemGapPoints = 10;
const Color kHairlineColor = Color::black(0.3);
const Color kUnselectedTabColor = Color::rgb255(146, 146, 146);
const Color kBadgeColor = Color::rgb255(255, 59, 48);

// Bar items are drawn as text in the tint, as images, or as their own view.
struct ItemLook {
  // Used where an item has no visible tint of its own.
  Color tint;
  Font font = Font::systemFont(17);
};

std::u16string itemText(const BarButtonItem& item) { return toUtf16(item.displayTitle()); }

// The share item of the system is a picture (a tray with an arrow going up
// out of it), not a word.
constexpr double kActionGlyphWidth = 22;

// A view, image or title set on the item wins over the picture. itemWidth and drawItem both ask
// here, so the space reserved matches what is drawn.
bool drawnAsActionGlyph(const BarButtonItem& item) {
  return item.systemItem == BarButtonSystemItem::Action && !item.customView && !item.image && item.title.empty();
}

// Draws around the middle of the space given, with y = 0 at the bar's top edge. Width and join are
// set here because cairo keeps them from earlier strokes.
void drawActionGlyph(Painter& p, double x, double width, double barHeight, Color c) {
  cairo_t* cr = p.cr();
  const double midX = x + width / 2, midY = barHeight / 2;
  p.setColor(c);
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // The tray: open at the top around the arrow.
  cairo_new_path(cr);
  // Starts on the left part of the rim, runs down and around, and ends on the right part, leaving
  // a gap of 7 points for the arrow's shaft.
  cairo_move_to(cr, midX - 3.5, midY - 5);
  cairo_line_to(cr, midX - 8, midY - 5);
  cairo_line_to(cr, midX - 8, midY + 9);
  cairo_line_to(cr, midX + 8, midY + 9);
  cairo_line_to(cr, midX + 8, midY - 5);
  cairo_line_to(cr, midX + 3.5, midY - 5);
  cairo_stroke(cr);
  // The arrow.
  cairo_new_path(cr);
  cairo_move_to(cr, midX, midY + 3);
  cairo_line_to(cr, midX, midY - 11);
  cairo_move_to(cr, midX - 4, midY - 7);
  cairo_line_to(cr, midX, midY - 11);
  cairo_line_to(cr, midX + 4, midY - 7);
  cairo_stroke(cr);
}

// The order of the checks decides which width wins: an item's own view comes before an explicit
// width, and that before the image. An image 30 wide on an item with width 44 reserves 44, and
// drawItem then centres it with 7 points on either side. A flexible space reports 0; drawToolbar
// works out its share separately.
double itemWidth(Painter& p, const BarButtonItem& item, const ItemLook& look) {
  if (item.systemItem == BarButtonSystemItem::FixedSpace) return item.width;
  if (item.systemItem == BarButtonSystemItem::FlexibleSpace) return 0;
  if (item.customView) return item.customView->frame().width();
  if (item.width > 0) return item.width;
  if (item.image) return item.image->size().width;
  if (drawnAsActionGlyph(item)) return kActionGlyphWidth;
  Font f = look.font;
  // drawItem makes the same change to the font; if the two differed, the text would not fit the
  // width measured here.
  if (item.style == BarButtonItemStyle::Done) f.bold = true;
  return p.measurer().width(itemText(item), f);
}

// The caller has already chosen x and width, normally from itemWidth; this centres the content
// vertically in the bar. A custom view starts right at x, since its reserved width is its own
// frame's width.
void drawItem(ViewRenderer& r, const BarButtonItem& item, double x, double width, double barHeight,
              const ItemLook& look) {
  Painter& p = r.painter();
  if (item.isSpace()) return;
  if (item.customView) {
    Size s = item.customView->frame().size;
    r.drawView(*item.customView, Point{x, (barHeight - s.height) / 2});
    return;
  }
  if (item.image) {
    Size s = item.image->size();
    cairo_save(p.cr());
    // A disabled image is drawn into a group first and then painted once at reduced alpha, so the
    // picture fades as a whole. The push and the pop must stay under the same condition, inside
    // the save and restore that also bring back the old source.
    if (!item.enabled) cairo_push_group(p.cr());
    p.drawImage(*item.image, Rect(x + (width - s.width) / 2, (barHeight - s.height) / 2, s.width, s.height));
    if (!item.enabled) {
      cairo_pop_group_to_source(p.cr());
      cairo_paint_with_alpha(p.cr(), 0.35);
    }
    cairo_restore(p.cr());
    return;
  }
  Font f = look.font;
  if (item.style == BarButtonItemStyle::Done) f.bold = true;
  // An alpha of 0 means that the item has no tint of its own and takes the bar's.
  Color c = item.tintColor.alpha > 0 ? item.tintColor : look.tint;
  // Scales the alpha instead of replacing it, so a tint at 0.5 becomes 0.175.
  if (!item.enabled) c = c.withAlpha(c.alpha * 0.35);
  if (drawnAsActionGlyph(item)) {
    drawActionGlyph(p, x, width, barHeight, c);
    return;
  }
  std::u16string text = itemText(item);
  double lh = p.measurer().lineHeight(f);
  p.drawTextLine(text, f, c, x + (width - p.measurer().width(text, f)) / 2, (barHeight - lh) / 2, lh,
                 p.measurer().width(text, f));
}

// The tip points left at x + 0.5 and the arms reach x + 9, 9.5 points above and below midY.
void drawChevron(Painter& p, double x, double midY, Color c) {
  cairo_t* cr = p.cr();
  p.setColor(c);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, x + 9, midY - 9.5);
  cairo_line_to(cr, x + 0.5, midY);
  cairo_line_to(cr, x + 9, midY + 9.5);
  cairo_stroke(cr);
  // Back to cairo's defaults, as the cap and join would otherwise carry over to later strokes.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

// A bar's background: its image or tint. A bar right below the status bar
// reaches up under it; an image tall enough for both covers both.
void drawBarBackground(Painter& p, View& bar, const ImagePtr& image, Color tint, bool reachUp) {
  Rect local(0, 0, bar.frame().width(), bar.frame().height());
  double up = 0;
  if (reachUp) {
    double top = bar.convertPointToView(Point{}, nullptr).y;
    // A bar whose top is at 0 or lies further down than the status bar's height, with half a point
    // of tolerance, keeps its own bounds. If a bar 44 high reaches up by 20, whole runs from -20
    // to 44.
    if (top > 0 && top <= Screen::kStatusBarHeightPoints + 0.5) up = top;
  }
  Rect whole(0, -up, local.width(), local.height() + up);
  if (image) {
    // For a whole of 64 points, an image 44 high covers just the bar and the tint fills the strip
    // above it. One of 63 or more is stretched over both. The tint is forced opaque, so nothing
    // behind the bar shows through it.
    if (up > 0 && image->size().height < whole.height() - 1) {
      p.fillRect(Rect(0, -up, local.width(), up), tint.withAlpha(1));
      p.drawImage(*image, local);
    } else {
      p.drawImage(*image, whole);
    }
  } else {
    p.fillRect(whole, tint.withAlpha(1));
  }
}

}  // namespace

void ViewRenderer::drawNavigationBar(View& v, NavigationController& nav) {
  // The cast is unchecked: the caller must pass the view that really is the navigation bar.
  auto& bar = static_cast<NavigationBar&>(v);
  drawBarBackground(painter_, bar, bar.backgroundImage, bar.barTintColor, true);
  double w = bar.frame().width(), h = bar.frame().height();
  if (bar.shadowImage) {
    painter_.drawImage(*bar.shadowImage, Rect(0, h - 1, w, 1));
  } else {
    painter_.hairline(0, w, h, kHairlineColor);
  }
  ViewController* top = nav.topViewController();
  if (!top) return;
  NavigationItem& item = top->navigationItem();
  ItemLook look{bar.tintColor};
  // The clip starts after the background, which may reach above y = 0, and after the early return,
  // so that save and restore stay paired. It cuts off items that are larger than the bar.
  cairo_save(cr_);
  cairo_rectangle(cr_, 0, 0, w, h);
  cairo_clip(cr_);

  // left and right are the edges of the space still free. They move inwards as items are placed,
  // and the title gets what remains, so it has to be drawn last.
  double left = kBarMarginPoints;
  std::string back = nav.backButtonTitle();
  if (!back.empty()) {
    drawChevron(painter_, left, h / 2, look.tint);
    left += 16;
    std::u16string text = toUtf16(back);
    // Caps the back title at a third of the bar, about 106 points on a bar 320 wide; a longer one
    // is truncated. Below, left advances by the width actually shown.
    double tw = std::min(painter_.measurer().width(text, look.font), w / 3);
    double lh = painter_.measurer().lineHeight(look.font);
    auto lines = painter_.measurer().layout(text, look.font, tw, LineBreakMode::TruncateTail, 1);
    if (!lines.empty()) {
      painter_.drawTextLine(lines[0].shown, look.font, look.tint, left, (h - lh) / 2, lh, lines[0].width);
      left += lines[0].width + kItemGapPoints;
    }
  }
  for (auto& i : item.leftBarButtonItems) {
    double iw = itemWidth(painter_, *i, look);
    drawItem(*this, *i, left, iw, h, look);
    left += iw + kItemGapPoints;
  }
  double right = w - kBarMarginPoints;
  // Works from the edge inwards, so the first item in the list ends up rightmost. The width is
  // taken off before drawing, because drawItem wants the left edge, and the gap after it.
  for (auto& i : item.rightBarButtonItems) {
    double iw = itemWidth(painter_, *i, look);
    right -= iw;
    drawItem(*this, *i, right, iw, h, look);
    right -= kItemGapPoints;
  }

  // The title in the middle of the bar, moved aside or shortened only
  // where the items leave no room.
  if (item.titleView) {
    Size s = item.titleView->frame().size;
    // On a bar 320 wide, a view of 100 is centred at 110; if the left items end at 130, it moves
    // to 130. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp requires. A view too wide for the room therefore starts at left.
    const double x = std::clamp((w - s.width) / 2, left, std::max(left, right - s.width));
    drawView(*item.titleView, Point{x, (h - s.height) / 2});
  } else {
    std::u16string title = toUtf16(item.title.empty() ? top->title() : item.title);
    Font font = bar.titleTextAttributes.font.value_or(Font::boldSystemFont(17));
    Color color = bar.titleTextAttributes.foregroundColor.value_or(
        bar.barStyle == BarStyle::Black ? Color::white() : Color::black());
    // Zero when the items from both sides meet or overlap, so the layout is not asked for a
    // negative width.
    double room = std::max(0.0, right - left);
    auto lines = painter_.measurer().layout(title, font, room, LineBreakMode::TruncateTail, 1);
    if (!lines.empty()) {
      double tw = lines[0].width;
      double x = std::clamp((w - tw) / 2, left, std::max(left, right - tw));
      double lh = painter_.measurer().lineHeight(font);
      painter_.drawTextLine(lines[0].shown, font, color, x, (h - lh) / 2, lh, tw);
    }
  }
  cairo_restore(cr_);
}

void ViewRenderer::drawTabBar(View& v, TabBarController& tabs) {
  if (tabs.isTabBarHidden()) return;
  auto& bar = static_cast<TabBar&>(v);
  drawBarBackground(painter_, bar, bar.backgroundImage, bar.barTintColor, false);
  double w = bar.frame().width(), h = bar.frame().height();
  painter_.fillRect(Rect(0, 0, w, 0.5), kHairlineColor);
  const auto& vcs = tabs.viewControllers();
  if (vcs.empty()) return;
  double iw = w / static_cast<double>(vcs.size());
  const TextMeasurer& m = painter_.measurer();
  for (size_t i = 0; i < vcs.size(); ++i) {
    // A pointer, because it may be redirected to the root screen's item below.
    TabBarItem* item = &vcs[i]->tabBarItem();
    // A navigation stack without its own item shows its root screen's.
    auto* stack = dynamic_cast<NavigationController*>(vcs[i].get());
    if (item->title.empty() && !item->image && stack && !stack->viewControllers().empty()) {
      item = &stack->viewControllers().front()->tabBarItem();
    }
    bool selected = static_cast<int>(i) == tabs.selectedIndex();
    double x = iw * static_cast<double>(i);
    if (selected && bar.selectionIndicatorImage) painter_.drawImage(*bar.selectionIndicatorImage, Rect(x, 0, iw, h));
    unsigned state = selected ? kStateSelected : kStateNormal;
    Color color = selected ? bar.tintColor : kUnselectedTabColor;
    // A colour set on the item for this state wins over the bar's tint and the default grey.
    if (auto it = item->titleColors.find(state); it != item->titleColors.end()) color = it->second;
    ImagePtr image = selected && item->selectedImage ? item->selectedImage : item->image;
    Font font = Font::systemFont(10);
    double lh = m.lineHeight(font);
    double imageBottom = 4;
    if (image) {
      Size s = image->size();
      // Shrinks the longer side to 30 points and keeps the proportions: 60 by 40 becomes 30 by 20.
      // The min leaves smaller images at their own size.
      double f = std::min(1.0, 30 / std::max(s.width, s.height));
      Size d{s.width * f, s.height * f};
      // With a title, the image is centred in the height left above the label: a bar of 49, a line
      // of 12 and an image of 30 give a top of 2.5.
      double top = item->title.empty() ? (h - d.height) / 2 : std::max(2.0, (h - lh - 2 - d.height) / 2);
      painter_.drawImage(*image, Rect(x + (iw - d.width) / 2, top, d.width, d.height));
      // Holds the image's top edge, or 4 without an image; the badge is placed 3 points above that
      // value.
      imageBottom = top;
    }
    if (!item->title.empty()) {
      auto lines = m.layout(toUtf16(item->title), font, iw - 4, LineBreakMode::TruncateTail, 1);
      double top = image ? h - lh - 2 : (h - lh) / 2;
      if (!lines.empty()) {
        painter_.drawTextLine(lines[0].shown, font, color, x + (iw - lines[0].width) / 2, top, lh, lines[0].width);
      }
    }
    if (!item->badgeValue.empty()) {
      Font bf = Font::systemFont(13);
      std::u16string text = toUtf16(item->badgeValue);
      double tw = m.width(text, bf);
      // At least as wide as high, so short text gives a circle; longer text keeps 5 points on
      // either side, so text 20 wide gives a badge of 30.
      double bh = 18, bw = std::max(bh, tw + 10);
      Rect badge(x + iw / 2 + 6, std::max(1.0, imageBottom - 3), bw, bh);
      painter_.fillRect(badge, kBadgeColor, bh / 2);
      painter_.drawTextLine(text, bf, Color::white(), badge.midX() - tw / 2, badge.minY(), bh, tw);
    }
  }
}

void ViewRenderer::drawToolbar(View& v) {
  auto& bar = static_cast<Toolbar&>(v);
  drawBarBackground(painter_, bar, bar.backgroundImage, bar.barTintColor, false);
  double w = bar.frame().width(), h = bar.frame().height();
  painter_.fillRect(Rect(0, 0, w, 0.5), kHairlineColor);
  ItemLook look{bar.tintColor};
  // Flexible spaces share what the other items leave.
  double used = 0;
  int flexible = 0, shown = 0;
  for (auto& i : bar.items) {
    if (i->systemItem == BarButtonSystemItem::FlexibleSpace) ++flexible;
    used += itemWidth(painter_, *i, look);
    if (!i->isSpace()) ++shown;
  }
  // Gaps count between visible items, not around spaces, which matches how x advances below.
  used += kItemGapPoints * std::max(0, shown - 1);
  // On a bar 320 wide with two items of 40 around one flexible space, used is 90 and spare 206.
  // The second item then starts at 268 and ends at 308, 12 points from the edge.
  double spare = std::max(0.0, w - 2 * 12 - used);
  double x = 12;
  for (auto& i : bar.items) {
    // The division is reached only for a flexible space, so the count is at least 1 there.
    double iw = i->systemItem == BarButtonSystemItem::FlexibleSpace ? spare / flexible : itemWidth(painter_, *i, look);
    drawItem(*this, *i, x, iw, h, look);
    x += iw + (i->isSpace() ? 0 : kItemGapPoints);
  }
}

// Picks its colour from the pixels already on the surface, so it has to run after the content
// beneath it is drawn. The target must be a cairo image surface with 32-bit pixels.
void ViewRenderer::drawStatusBar() {
  // Dark content gets light text, light content dark text.
  cairo_surface_t* s = cairo_get_target(cr_);
  // cairo requires a flush before the pixels are read directly, so that pending drawing has
  // reached them.
  cairo_surface_flush(s);
  double sx = 1, sy = 1;
  // Turns one point into device pixels, since the rows below are counted in pixels: at a scale of
  // 2, each point of status bar height is two rows.
  cairo_user_to_device_distance(cr_, &sx, &sy);
  int w = cairo_image_surface_get_width(s);
  int rows = std::min(cairo_image_surface_get_height(s), static_cast<int>(Screen::kStatusBarHeightPoints * sy));
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  double sum = 0;
  long count = 0;
  // A sample of every second row and every fourth pixel is enough for an average.
  for (int y = 0; y < rows; y += 2) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; x += 4) {
      uint32_t p = row[x];
      // Weighted brightness from 0 to 255, with green counting most. An average below 128 counts
      // as dark; with no samples the text stays black.
      sum += 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
      ++count;
    }
  }
  bool dark = count > 0 && sum / static_cast<double>(count) < 128;
  Color c = dark ? Color::white() : Color::black();
  double width = window_.bounds().width(), h = Screen::kStatusBarHeightPoints;
  // Five dots, 7 points apart; a radius of half the side turns each square into a circle.
  for (int i = 0; i < 5; ++i) painter_.fillRect(Rect(6 + i * 7, h / 2 - 3, 5.5, 5.5), c, 2.75);
  Font bold = Font::boldSystemFont(12);
  std::u16string time = u"9:41";
  double tw = painter_.measurer().width(time, bold);
  double lh = painter_.measurer().lineHeight(bold);
  painter_.drawTextLine(time, bold, c, (width - tw) / 2, (h - lh) / 2, lh, tw);
  // The outline ends 8 points from the right edge and the small cap after it ends at 6, the same
  // margin as the dots on the left.
  Rect battery(width - 6 - 25, h / 2 - 5.5, 23, 11);
  painter_.strokeRect(battery, c, 1, 2.5);
  painter_.fillRect(Rect(battery.maxX() + 0.5, h / 2 - 2, 1.5, 4), c);
  painter_.fillRect(battery.insetBy(2, 2), c, 1);
  Font small = Font::systemFont(12);
  // The level is fixed text, like the time, and the battery is drawn full to match. It is placed
  // leftwards from the battery, so its measured width sets where it starts.
  std::u16string level = u"100%";
  double lw = painter_.measurer().width(level, small);
  painter_.drawTextLine(level, small, c, battery.minX() - 4 - lw, (h - lh) / 2, lh, lw);
}

}  // namespace render
