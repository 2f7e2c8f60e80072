// The one font family pictures and measurements use, and the font settings
// that make pango's advances add up the same when measuring and drawing
// (no hinting, unrounded glyph positions, no kerning or ligatures).
#pragma once


#include <memory>
#include <mutex>

#include "platform/ui/font.h"
#include "render/graphics_library.h"

namespace render {

// WenQuanYi Micro Hei covers Latin and CJK alike, so a line keeps one look.
inline constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// The font at its point size in user space (one point is one unit).
FontDescription fontDescription(const platform::ui::Font& font);

// The process's one font map, made at first use and kept for its life (the
// fonts it loaded stay loaded). Pango's objects are not safe to share
// between threads: every call into pango holds pangoMutex().
PangoFontMap* sharedFontMap();
std::mutex& pangoMutex();

// Applies the measuring settings to a pango context.
void configureContext(PangoContext* context);

// The attributes every laid-out run carries (kerning and ligatures off, so
// a line is as wide as the sum of its characters' advances).
PangoAttrList* newTextAttributes();

// True when fontconfig finds the family itself, not a substitute.
bool fontFamilyInstalled();

}  // namespace render
