// Replays a view's recorded drawing (its display list) onto a painter, in
// the view's own coordinates.
#pragma once

#include <cmath>

#include "render/painting.h"

namespace platform::ui {
struct DisplayList;
}

namespace render {

void replayDisplayList(Painter& painter, const platform::ui::DisplayList& list);

// Replays what the view recorded of its own drawing; false when it recorded
// nothing (or the view layer records no drawing), so the renderer draws the
// view's kind of content itself.
template <class V>
bool replayOwnDrawing(Painter& painter, V& view) {
  if constexpr (requires { view.drawing().commands; }) {
    auto list = view.drawing();
    if (list.commands.empty()) return false;
    replayDisplayList(painter, list);
    return true;
  } else {
    return false;
  }
}

// Turns and scales the drawing about the view's centre by its transform,
// where the view layer has one.
template <class V>
void applyViewTransform(cairo_t* cr, const V& view) {
  if constexpr (requires { view.transform.a; }) {
    const auto& t = view.transform;
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0) return;
    if (std::abs(t.a * t.d - t.b * t.c) < 1e-12) return;  // collapsed: cairo could not invert it
    double w = view.frame().width() / 2, h = view.frame().height() / 2;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_translate(cr, w, h);
    cairo_transform(cr, &m);
    cairo_translate(cr, -w, -h);
  }
}

}  // namespace render
