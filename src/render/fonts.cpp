/*
 * Builds the font descriptions, context settings and text attributes that measuring and drawing
 * share, around one font map and one mutex. The callers hold that mutex around these calls;
 * fontFamilyInstalled alone takes it itself, so it must not be called with the mutex already held.
 */
#include "render/fonts.h"
#include "render/graphics_library.h"

#include <cstring>

namespace render {

FontDescription fontDescription(const platform::ui::Font& font) {
  FontDescription d(pango_font_description_new());
  pango_font_description_set_family(d.get(), kFontFamily);
  pango_font_description_set_weight(d.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  double size = font.pointSize > 0 ? font.pointSize : 1;
  // An absolute size is in device units, so the font map's resolution does not scale it: 17 points
  // become 17 * 1024 = 17408.
  pango_font_description_set_absolute_size(d.get(), size * PANGO_SCALE);
  return d;
}

void configureContext(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
}

PangoAttrList* newTextAttributes() {
  PangoAttrList* attrs = pango_attr_list_new();
  // The list takes ownership of the attribute, so the caller has only the list to unref.
  pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  return attrs;
}

PangoFontMap* sharedFontMap() {
  static PangoFontMap* map = pango_cairo_font_map_new();
  return map;
}

std::mutex& pangoMutex() {
  static std::mutex mutex;
  return mutex;
}

bool fontFamilyInstalled() {
  std::lock_guard<std::mutex> lock(pangoMutex());
  PangoFontMap* map = sharedFontMap();
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(map, &families, &n);
  bool found = false;
  for (int i = 0; i < n && !found; ++i) {
    // The comparison is exact, case included, and the loop ends at the first match.
    found = std::strcmp(pango_font_family_get_name(families[i]), kFontFamily) == 0;
  }
  // Only the array is ours to free; the families in it belong to the font map.
  g_free(families);
  return found;
}

}  // namespace render

// Fontconfig keeps its match results and caches for the life of the
// process and frees some of them nowhere; in builds with the leak checker
// those are not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
