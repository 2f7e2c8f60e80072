// The drawing and text libraries (cairo, pango and what they stand on) are
// loaded when the first picture is drawn or the first text measured, not
// when the program starts: a run that shows no screen (--once) never maps
// them, nor the two dozen libraries they pull in after them.
//
// Every function of theirs that this library calls is named below, in
// namespace render, by an object that stands for it: a call inside the
// namespace finds the object before the library's own declaration, and the
// object looks the function up once, on its first call. The declarations
// give each object its function's exact type.
#pragma once

#include <cairo.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <string>

namespace render {

// Loads the libraries once; false with the loader's reason when one is
// missing. The entry points check it before they draw or measure.
bool graphicsLibrariesLoaded(std::string* error = nullptr);

// The address of the named function in the loaded libraries. A function
// asked for without the libraries, or missing from them, is a broken
// installation: it is reported and the program ends.
void* graphicsFunction(const char* name);

template <class F>
class GraphicsFunction;

template <class R, class... A>
class GraphicsFunction<R (*)(A...)> {
 public:
  constexpr explicit GraphicsFunction(const char* name) : name_(name) {}
  R operator()(A... args) const {
    auto* fn = fn_.load(std::memory_order_acquire);
    if (!fn) [[unlikely]] {
      fn = reinterpret_cast<R (*)(A...)>(graphicsFunction(name_));
      fn_.store(fn, std::memory_order_release);
    }
    return fn(args...);
  }

 private:
  const char* name_;
  mutable std::atomic<R (*)(A...)> fn_{nullptr};
};

#define ORVIX_GRAPHICS_FUNCTION(name) inline const GraphicsFunction<decltype(&::name)> name{#name};

// cairo
ORVIX_GRAPHICS_FUNCTION(cairo_arc)
ORVIX_GRAPHICS_FUNCTION(cairo_arc_negative)
ORVIX_GRAPHICS_FUNCTION(cairo_clip)
ORVIX_GRAPHICS_FUNCTION(cairo_clip_extents)
ORVIX_GRAPHICS_FUNCTION(cairo_close_path)
ORVIX_GRAPHICS_FUNCTION(cairo_create)
ORVIX_GRAPHICS_FUNCTION(cairo_curve_to)
ORVIX_GRAPHICS_FUNCTION(cairo_destroy)
ORVIX_GRAPHICS_FUNCTION(cairo_device_to_user_distance)
ORVIX_GRAPHICS_FUNCTION(cairo_fill)
ORVIX_GRAPHICS_FUNCTION(cairo_font_options_create)
ORVIX_GRAPHICS_FUNCTION(cairo_font_options_destroy)
ORVIX_GRAPHICS_FUNCTION(cairo_font_options_set_antialias)
ORVIX_GRAPHICS_FUNCTION(cairo_font_options_set_hint_metrics)
ORVIX_GRAPHICS_FUNCTION(cairo_font_options_set_hint_style)
ORVIX_GRAPHICS_FUNCTION(cairo_get_current_point)
ORVIX_GRAPHICS_FUNCTION(cairo_get_source)
ORVIX_GRAPHICS_FUNCTION(cairo_get_target)
ORVIX_GRAPHICS_FUNCTION(cairo_has_current_point)
ORVIX_GRAPHICS_FUNCTION(cairo_image_surface_create)
ORVIX_GRAPHICS_FUNCTION(cairo_image_surface_get_data)
ORVIX_GRAPHICS_FUNCTION(cairo_image_surface_get_height)
ORVIX_GRAPHICS_FUNCTION(cairo_image_surface_get_stride)
ORVIX_GRAPHICS_FUNCTION(cairo_image_surface_get_width)
ORVIX_GRAPHICS_FUNCTION(cairo_line_to)
ORVIX_GRAPHICS_FUNCTION(cairo_mask)
ORVIX_GRAPHICS_FUNCTION(cairo_matrix_init)
ORVIX_GRAPHICS_FUNCTION(cairo_matrix_translate)
ORVIX_GRAPHICS_FUNCTION(cairo_move_to)
ORVIX_GRAPHICS_FUNCTION(cairo_new_path)
ORVIX_GRAPHICS_FUNCTION(cairo_new_sub_path)
ORVIX_GRAPHICS_FUNCTION(cairo_paint)
ORVIX_GRAPHICS_FUNCTION(cairo_paint_with_alpha)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_add_color_stop_rgba)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_create_linear)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_create_radial)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_destroy)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_get_matrix)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_set_extend)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_set_filter)
ORVIX_GRAPHICS_FUNCTION(cairo_pattern_set_matrix)
ORVIX_GRAPHICS_FUNCTION(cairo_pop_group)
ORVIX_GRAPHICS_FUNCTION(cairo_pop_group_to_source)
ORVIX_GRAPHICS_FUNCTION(cairo_push_group)
ORVIX_GRAPHICS_FUNCTION(cairo_rectangle)
ORVIX_GRAPHICS_FUNCTION(cairo_restore)
ORVIX_GRAPHICS_FUNCTION(cairo_save)
ORVIX_GRAPHICS_FUNCTION(cairo_scale)
ORVIX_GRAPHICS_FUNCTION(cairo_set_line_cap)
ORVIX_GRAPHICS_FUNCTION(cairo_set_line_join)
ORVIX_GRAPHICS_FUNCTION(cairo_set_line_width)
ORVIX_GRAPHICS_FUNCTION(cairo_set_operator)
ORVIX_GRAPHICS_FUNCTION(cairo_set_source)
ORVIX_GRAPHICS_FUNCTION(cairo_set_source_rgba)
ORVIX_GRAPHICS_FUNCTION(cairo_set_source_surface)
ORVIX_GRAPHICS_FUNCTION(cairo_stroke)
ORVIX_GRAPHICS_FUNCTION(cairo_surface_create_for_rectangle)
ORVIX_GRAPHICS_FUNCTION(cairo_surface_destroy)
ORVIX_GRAPHICS_FUNCTION(cairo_surface_flush)
ORVIX_GRAPHICS_FUNCTION(cairo_surface_mark_dirty)
ORVIX_GRAPHICS_FUNCTION(cairo_surface_status)
ORVIX_GRAPHICS_FUNCTION(cairo_transform)
ORVIX_GRAPHICS_FUNCTION(cairo_translate)
ORVIX_GRAPHICS_FUNCTION(cairo_user_to_device_distance)

// GLib's objects and memory
ORVIX_GRAPHICS_FUNCTION(g_free)
ORVIX_GRAPHICS_FUNCTION(g_object_unref)

// harfbuzz
ORVIX_GRAPHICS_FUNCTION(hb_font_get_glyph_h_advance)
ORVIX_GRAPHICS_FUNCTION(hb_font_get_nominal_glyph)

// pango
ORVIX_GRAPHICS_FUNCTION(pango_attr_font_features_new)
ORVIX_GRAPHICS_FUNCTION(pango_attr_list_insert)
ORVIX_GRAPHICS_FUNCTION(pango_attr_list_new)
ORVIX_GRAPHICS_FUNCTION(pango_attr_list_unref)
ORVIX_GRAPHICS_FUNCTION(pango_cairo_context_set_font_options)
ORVIX_GRAPHICS_FUNCTION(pango_cairo_font_map_new)
ORVIX_GRAPHICS_FUNCTION(pango_cairo_layout_path)
ORVIX_GRAPHICS_FUNCTION(pango_cairo_show_layout)
ORVIX_GRAPHICS_FUNCTION(pango_cairo_update_layout)
ORVIX_GRAPHICS_FUNCTION(pango_context_get_language)
ORVIX_GRAPHICS_FUNCTION(pango_context_get_metrics)
ORVIX_GRAPHICS_FUNCTION(pango_context_set_round_glyph_positions)
ORVIX_GRAPHICS_FUNCTION(pango_font_description_free)
ORVIX_GRAPHICS_FUNCTION(pango_font_description_new)
ORVIX_GRAPHICS_FUNCTION(pango_font_description_set_absolute_size)
ORVIX_GRAPHICS_FUNCTION(pango_font_description_set_family)
ORVIX_GRAPHICS_FUNCTION(pango_font_description_set_weight)
ORVIX_GRAPHICS_FUNCTION(pango_font_family_get_name)
ORVIX_GRAPHICS_FUNCTION(pango_font_get_hb_font)
ORVIX_GRAPHICS_FUNCTION(pango_font_map_create_context)
ORVIX_GRAPHICS_FUNCTION(pango_font_map_list_families)
ORVIX_GRAPHICS_FUNCTION(pango_font_map_load_fontset)
ORVIX_GRAPHICS_FUNCTION(pango_font_metrics_get_ascent)
ORVIX_GRAPHICS_FUNCTION(pango_font_metrics_get_descent)
ORVIX_GRAPHICS_FUNCTION(pango_font_metrics_unref)
ORVIX_GRAPHICS_FUNCTION(pango_fontset_get_font)
ORVIX_GRAPHICS_FUNCTION(pango_layout_get_extents)
ORVIX_GRAPHICS_FUNCTION(pango_layout_new)
ORVIX_GRAPHICS_FUNCTION(pango_layout_set_attributes)
ORVIX_GRAPHICS_FUNCTION(pango_layout_set_font_description)
ORVIX_GRAPHICS_FUNCTION(pango_layout_set_text)

#undef ORVIX_GRAPHICS_FUNCTION

}  // namespace render
