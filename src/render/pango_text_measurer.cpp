#include "render/pango_text_measurer.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/ui/utf16.h"
#include "render/fonts.h"
#include "render/graphics_library.h"

namespace render {

using platform::ui::Font;

namespace {
// Advances grow linearly with the size once hinting is off, so each
// character is measured once at this size and scaled.
constexpr double kReferencePoints = 1000;

bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
}  // namespace

// Every use holds pangoMutex().
struct PangoTextMeasurer::Impl {
  PangoContext* context = nullptr;
  PangoLayout* layout[2] = {nullptr, nullptr};  // regular, bold
  PangoFontset* fontset[2] = {nullptr, nullptr};
  std::unordered_map<char16_t, double> em[2];
  double lineEm[2] = {0, 0};

  Impl() {
    context = pango_font_map_create_context(sharedFontMap());
    configureContext(context);
    for (int bold = 0; bold < 2; ++bold) {
      layout[bold] = pango_layout_new(context);
      FontDescription d = fontDescription(Font{kReferencePoints, bold == 1, {}, false});
      pango_layout_set_font_description(layout[bold], d.get());
      PangoAttrList* attrs = newTextAttributes();
      pango_layout_set_attributes(layout[bold], attrs);
      pango_attr_list_unref(attrs);
      fontset[bold] = pango_font_map_load_fontset(sharedFontMap(), context, d.get(), pango_context_get_language(context));
      PangoFontMetrics* m = pango_context_get_metrics(context, d.get(), nullptr);
      lineEm[bold] = static_cast<double>(pango_font_metrics_get_ascent(m) +
                                         pango_font_metrics_get_descent(m)) /
                     PANGO_SCALE / kReferencePoints;
      pango_font_metrics_unref(m);
    }
  }
  ~Impl() {
    for (auto* l : layout) g_object_unref(l);
    for (auto* f : fontset) {
      if (f) g_object_unref(f);
    }
    g_object_unref(context);
  }

  double measure(char16_t unit, int bold) {
    if (auto it = em[bold].find(unit); it != em[bold].end()) return it->second;
    double value = 0;
    if (!advanceFromFont(unit, bold, value)) value = measureLaidOut(unit, bold);
    em[bold].emplace(unit, value);
    return value;
  }

  // The advance of the glyph the font chosen for the character maps it to,
  // read from the font's horizontal metrics: what a one-character layout
  // measures with kerning, ligatures and hinting off, without the layout
  // reading the glyph's outline for its ink box (for a CJK font that reads
  // pages of outlines scattered over the whole file).
  bool advanceFromFont(char16_t unit, int bold, double& value) const {
    if (!fontset[bold]) return false;
    PangoFont* font = pango_fontset_get_font(fontset[bold], unit);
    if (!font) return false;
    bool found = false;
    if (hb_font_t* hb = pango_font_get_hb_font(font)) {
      hb_codepoint_t glyph = 0;
      if (hb_font_get_nominal_glyph(hb, unit, &glyph)) {
        value = static_cast<double>(hb_font_get_glyph_h_advance(hb, glyph)) / PANGO_SCALE / kReferencePoints;
        found = true;
      }
    }
    g_object_unref(font);
    return found;
  }

  // A character no font maps (shown as a box) takes the width pango lays out.
  double measureLaidOut(char16_t unit, int bold) {
    std::string utf8 = platform::ui::toUtf8(std::u16string(1, unit));
    pango_layout_set_text(layout[bold], utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout[bold], nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE / kReferencePoints;
  }
};

PangoTextMeasurer::PangoTextMeasurer() {
  std::lock_guard<std::mutex> lock(pangoMutex());
  impl_ = std::make_unique<Impl>();
}

PangoTextMeasurer::~PangoTextMeasurer() {
  std::lock_guard<std::mutex> lock(pangoMutex());
  impl_.reset();
}

double PangoTextMeasurer::advance(char16_t unit, const Font& font) const {
  // The same zero-width units as the metric model; an astral character
  // (emoji) puts one em on its high unit, as the layer expects of a measurer
  // that sees one unit at a time.
  if (unit < 0x20 || unit == 0x7F || unit == 0x200B || unit == 0xFEFF || isLowSurrogate(unit)) return 0;
  if (isHighSurrogate(unit)) return font.pointSize;
  std::lock_guard<std::mutex> lock(pangoMutex());
  return impl_->measure(unit, font.bold ? 1 : 0) * font.pointSize;
}

double PangoTextMeasurer::lineHeight(const Font& font) const {
  return impl_->lineEm[font.bold ? 1 : 0] * font.pointSize;
}

}  // namespace render
