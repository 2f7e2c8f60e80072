/*
 * Plays a recorded list of drawing commands, in order, onto the painter's cairo context. Shapes
 * become cairo paths that are then filled, stroked or clipped to. Transform and clip live in
 * cairo's own state stack, while alpha and shadow sit in two stacks beside it that are pushed and
 * popped in step with it. Paint that must be treated as one piece, such as a shape with a shadow,
 * faded text or a list that clears, first goes into a temporary group. Groups and saves have to be
 * closed in the reverse order of their opening.
 */
#include "render/display_list_replay.h"

// Built once the view layer has display lists.
#if __has_include("platform/ui/display_list.h")

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "platform/ui/display_list.h"
#include "platform/ui/utf16.h"

namespace render {

using namespace platform::ui;

namespace {

// Works on the path the caller has built and uses it up, since cairo's fill and stroke both clear
// it. The line width matters just for strokes.
void paint(Painter& p, DrawMode mode, Color color, double lineWidth) {
  p.setColor(color);
  if (mode == DrawMode::Fill) {
    cairo_fill(p.cr());
  } else {
    cairo_set_line_width(p.cr(), lineWidth);
    cairo_stroke(p.cr());
  }
}

// Adds a unit circle under a stretched matrix: a rect of 40 by 20 scales it by 20 and 10. The
// matrix is restored before the caller strokes, which keeps the line equally thick all round; the
// path itself outlives the restore. An empty rect is left out because a scale of zero would put
// cairo into an error state.
void ellipsePath(cairo_t* cr, Rect r) {
  if (r.isEmpty()) return;
  cairo_save(cr);
  cairo_translate(cr, r.midX(), r.midY());
  cairo_scale(cr, r.width() / 2, r.height() / 2);
  // Without a fresh sub-path cairo would join an earlier current point to the circle with a line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Angles grow clockwise on a y-down screen, as cairo's do.
void arcPath(cairo_t* cr, Point c, double radius, double start, double end, bool clockwise) {
  // The direction decides which part of the circle is drawn: from 0 to a quarter turn, clockwise
  // gives that quarter and the other way gives the remaining three.
  if (clockwise) {
    cairo_arc(cr, c.x, c.y, radius, start, end);
  } else {
    cairo_arc_negative(cr, c.x, c.y, radius, start, end);
  }
}

// Replaces the context's current path and leaves the new one there for the caller to fill, stroke
// or clip with.
void pathOf(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const PathElement& e : path.elements) {
    switch (e.kind) {
      case PathElement::Kind::MoveTo:
        cairo_move_to(cr, e.to.x, e.to.y);
        break;
      case PathElement::Kind::LineTo:
        cairo_line_to(cr, e.to.x, e.to.y);
        break;
      case PathElement::Kind::QuadTo: {
        // Cairo has no quadratic curves, so each cubic control point is put two thirds of the way
        // from an end to the single control point: with x going from 0 to 60 and a control at 30,
        // they land on 20 and 40. Without a current point the start counts as (0, 0).
        double x0 = 0, y0 = 0;
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
        // The same curve as a cubic one.
        cairo_curve_to(cr, x0 + 2.0 / 3 * (e.control1.x - x0), y0 + 2.0 / 3 * (e.control1.y - y0),
                       e.to.x + 2.0 / 3 * (e.control1.x - e.to.x), e.to.y + 2.0 / 3 * (e.control1.y - e.to.y),
                       e.to.x, e.to.y);
        break;
      }
      case PathElement::Kind::CurveTo:
        cairo_curve_to(cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.to.x, e.to.y);
        break;
      case PathElement::Kind::Arc:
        // For an arc the element's end point holds the centre. If there is a current point, cairo
        // draws a line from it to the start of the arc.
        arcPath(cr, e.to, e.radius, e.startAngle, e.endAngle, e.clockwise);
        break;
      case PathElement::Kind::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

void gradient(Painter& p, const draw::Gradient& g) {
  if (g.area.isEmpty() || g.stops.empty()) return;
  cairo_pattern_t* pattern =
      g.kind == draw::Gradient::Kind::Linear
          ? cairo_pattern_create_linear(g.start.x, g.start.y, g.end.x, g.end.y)
          : cairo_pattern_create_radial(g.start.x, g.start.y, g.startRadius, g.end.x, g.end.y, g.endRadius);
  for (const GradientStop& s : g.stops) {
    cairo_pattern_add_color_stop_rgba(pattern, s.location, s.color.red, s.color.green, s.color.blue, s.color.alpha);
  }
  // Beyond the start and end the outermost colours carry on, so the whole area is covered and not
  // just the stretch between the two.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // The paint call fills everything inside the clip, so the area is set as clip first; the restore
  // then drops both the clip and the source.
  cairo_save(p.cr());
  cairo_rectangle(p.cr(), g.area.minX(), g.area.minY(), g.area.width(), g.area.height());
  cairo_clip(p.cr());
  cairo_set_source(p.cr(), pattern);
  cairo_paint(p.cr());
  cairo_restore(p.cr());
  cairo_pattern_destroy(pattern);
}

// The fragments arrive already placed, so nothing is measured or wrapped here.
void text(Painter& p, const draw::DrawText& t) {
  for (const TextFragment& f : t.fragments) {
    Rect r = f.frame;
    p.drawTextLine(toUtf16(f.text), f.font, f.color, r.minX(), r.minY(), r.height(), r.width(), f.strokeWidth,
                   f.strokeColor);
    if (f.underline) {
      // Finds the size of one device pixel in user units, the least thickness an underline may
      // have. At a scale of 2 that is 0.5, so a 16-point font gets 1 and a 4-point font gets 0.5
      // instead of 0.25. A flipped axis makes the distance negative, hence the absolute value.
      double dx = 1, dy = 1;
      cairo_device_to_user_distance(p.cr(), &dx, &dy);
      double thickness = std::max(std::abs(dy), f.font.pointSize / 16);
      p.fillRect(Rect(r.minX(), f.baseline + thickness, r.width(), thickness), f.underlineColor);
    }
  }
}

// Tells which commands get a group of their own while a shadow is set. State commands must be
// listed here: popping a group restores the state from before it, so a clip or transform set
// inside would be lost and a save would end up unpaired. A type that is not listed counts as
// painting.
bool paints(const DrawCommand& command) {
  return !(std::holds_alternative<draw::SaveState>(command) || std::holds_alternative<draw::RestoreState>(command) ||
           std::holds_alternative<draw::ClipRect>(command) || std::holds_alternative<draw::ClipPath>(command) ||
           std::holds_alternative<draw::ConcatTransform>(command) || std::holds_alternative<draw::SetAlpha>(command) ||
           std::holds_alternative<draw::SetShadow>(command) || std::holds_alternative<draw::ClearRect>(command));
}

bool casts(const draw::SetShadow& s) { return s.color.alpha > 0; }

// The shadow of what `shape` holds: the shape's coverage in the shadow's
// colour, moved by the offset and spread over a 5 x 5 grid of positions
// across the blur with Gaussian weights (sigma half the blur), summed in a
// group so that the weights add up to the colour's own alpha.
void paintShadow(cairo_t* cr, cairo_pattern_t* shape, const draw::SetShadow& s) {
  // The loop below moves the pattern by changing its matrix. The original is kept and put back
  // afterwards, because the caller still paints the shape itself with the same pattern.
  cairo_matrix_t base;
  cairo_pattern_get_matrix(shape, &base);
  struct Sample {
    double dx, dy, weight;
  };
  std::vector<Sample> samples;
  if (s.blur <= 0) {
    samples.push_back(Sample{0, 0, 1});
  } else {
    // A blur of 8 gives a sigma of 4 and offsets of -8, -4, 0, 4 and 8. The centre weighs 1 and a
    // corner exp(-4), about 0.018, before the division by the total.
    const double sigma = s.blur / 2;
    double total = 0;
    for (int i = -2; i <= 2; ++i) {
      for (int j = -2; j <= 2; ++j) {
        const double dx = i * s.blur / 2, dy = j * s.blur / 2;
        const double w = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
        samples.push_back(Sample{dx, dy, w});
        total += w;
      }
    }
    for (Sample& sample : samples) sample.weight /= total;
  }
  cairo_push_group(cr);
  // Adding makes the weights sum to full coverage where the copies overlap; cairo's usual operator
  // would lay them over one another and fall short of it.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  for (const Sample& sample : samples) {
    cairo_matrix_t moved = base;
    // A pattern's matrix leads from user space to the pattern, so moving the shape right and down
    // takes a negative shift.
    cairo_matrix_translate(&moved, -(s.offset.width + sample.dx), -(s.offset.height + sample.dy));
    cairo_pattern_set_matrix(shape, &moved);
    cairo_set_source_rgba(cr, s.color.red, s.color.green, s.color.blue, sample.weight);
    cairo_mask(cr, shape);
  }
  cairo_pattern_set_matrix(shape, &base);
  cairo_pop_group_to_source(cr);
  // The shape already carries the alpha it was painted with.
  cairo_paint_with_alpha(cr, std::clamp(s.color.alpha, 0.0, 1.0));
}

}  // namespace

// Leaves the context's transform and clip as it found them, whatever the list does. The last
// entries of the two stacks are the alpha and shadow in force.
void replayDisplayList(Painter& p, const DisplayList& list) {
  cairo_t* cr = p.cr();
  // A drawing that clears parts of itself is made apart and then laid
  // over what lies below, so that the clearing reaches only its own paint.
  const bool clears = std::any_of(list.commands.begin(), list.commands.end(), [](const DrawCommand& c) {
    return std::holds_alternative<draw::ClearRect>(c);
  });
  if (clears) cairo_push_group(cr);
  // Every SaveState is matched here even when the list forgets to restore.
  int saved = 0;
  // The alpha and the shadow hold for what follows until the state they
  // were set in is restored.
  std::vector<double> alphas{1};
  std::vector<draw::SetShadow> shadows{draw::SetShadow{}};
  for (const DrawCommand& command : list.commands) {
    // Decided per command, so each painted item casts its own shadow, which can fall on items
    // painted before it.
    const bool shadowed = casts(shadows.back()) && paints(command);
    if (shadowed) cairo_push_group(cr);
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, draw::FillRect>) {
            // The state's alpha multiplies the colour's own: 0.5 under a state of 0.5 paints at
            // 0.25.
            p.fillRect(c.rect, c.color.withAlpha(c.color.alpha * alphas.back()));
          } else if constexpr (std::is_same_v<T, draw::StrokeRect>) {
            cairo_new_path(cr);
            cairo_rectangle(cr, c.rect.minX(), c.rect.minY(), c.rect.width(), c.rect.height());
            paint(p, DrawMode::Stroke, c.color.withAlpha(c.color.alpha * alphas.back()), c.lineWidth);
          } else if constexpr (std::is_same_v<T, draw::RoundedRect>) {
            cairo_new_path(cr);
            p.roundedRectPath(c.rect, c.radius);
            paint(p, c.mode, c.color.withAlpha(c.color.alpha * alphas.back()), c.lineWidth);
          } else if constexpr (std::is_same_v<T, draw::Ellipse>) {
            cairo_new_path(cr);
            ellipsePath(cr, c.rect);
            paint(p, c.mode, c.color.withAlpha(c.color.alpha * alphas.back()), c.lineWidth);
          } else if constexpr (std::is_same_v<T, draw::Arc>) {
            cairo_new_path(cr);
            // A filled arc is a wedge, running from the centre to the arc and back; a stroked one
            // is just the curve.
            if (c.mode == DrawMode::Fill) cairo_move_to(cr, c.center.x, c.center.y);
            arcPath(cr, c.center, c.radius, c.startAngle, c.endAngle, c.clockwise);
            if (c.mode == DrawMode::Fill) cairo_close_path(cr);
            cairo_set_line_cap(cr, c.roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
            paint(p, c.mode, c.color.withAlpha(c.color.alpha * alphas.back()), c.lineWidth);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
          } else if constexpr (std::is_same_v<T, draw::DrawPath>) {
            pathOf(cr, c.path);
            paint(p, c.mode, c.color.withAlpha(c.color.alpha * alphas.back()), c.lineWidth);
          } else if constexpr (std::is_same_v<T, draw::Gradient>) {
            if (alphas.back() < 1) cairo_push_group(cr);
            gradient(p, c);
            if (alphas.back() < 1) {
              cairo_pop_group_to_source(cr);
              cairo_paint_with_alpha(cr, alphas.back());
            }
          } else if constexpr (std::is_same_v<T, draw::DrawImage>) {
            // A command without an image is skipped. The cap insets are handed over just for
            // resizable images.
            if (c.image) p.drawImage(*c.image, c.rect, c.resizable ? &c.capInsets : nullptr, c.alpha * alphas.back());
          } else if constexpr (std::is_same_v<T, draw::DrawText>) {
            // Letters, outlines and underlines can overlap. Fading them as one group keeps the
            // overlaps from looking denser than the rest.
            if (alphas.back() < 1) cairo_push_group(cr);
            text(p, c);
            if (alphas.back() < 1) {
              cairo_pop_group_to_source(cr);
              cairo_paint_with_alpha(cr, alphas.back());
            }
          } else if constexpr (std::is_same_v<T, draw::SaveState>) {
            cairo_save(cr);
            alphas.push_back(alphas.back());
            shadows.push_back(shadows.back());
            ++saved;
          } else if constexpr (std::is_same_v<T, draw::RestoreState>) {
            // A restore without a matching save is ignored. It would put cairo into an error state
            // and take away the bottom entries that back() relies on.
            if (saved > 0) {
              cairo_restore(cr);
              alphas.pop_back();
              shadows.pop_back();
              --saved;
            }
          } else if constexpr (std::is_same_v<T, draw::SetShadow>) {
            // Replaces the current entry only, so the shadow from before the last save comes back
            // on restore.
            shadows.back() = c;
          } else if constexpr (std::is_same_v<T, draw::ClearRect>) {
            // Erases within the group opened before the loop. The save and restore keep the clear
            // operator from reaching the commands that follow.
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_new_path(cr);
            cairo_rectangle(cr, c.rect.minX(), c.rect.minY(), c.rect.width(), c.rect.height());
            cairo_fill(cr);
            cairo_restore(cr);
          } else if constexpr (std::is_same_v<T, draw::ClipRect>) {
            cairo_new_path(cr);
            cairo_rectangle(cr, c.rect.minX(), c.rect.minY(), c.rect.width(), c.rect.height());
            // Cairo intersects the new clip with the one in force, so clips can only shrink until
            // a restore.
            cairo_clip(cr);
          } else if constexpr (std::is_same_v<T, draw::ClipPath>) {
            pathOf(cr, c.path);
            cairo_clip(cr);
          } else if constexpr (std::is_same_v<T, draw::ConcatTransform>) {
            const AffineTransform& t = c.transform;
            cairo_matrix_t m;
            cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
            // A transform that collapses the plane would put cairo in an
            // error state for the rest of the picture.
            if (std::abs(t.a * t.d - t.b * t.c) > 1e-12) cairo_transform(cr, &m);
          } else if constexpr (std::is_same_v<T, draw::SetAlpha>) {
            // Sets the alpha and does not multiply it: 0.5 followed by 0.8 leaves 0.8, not 0.4.
            alphas.back() = std::clamp(c.alpha, 0.0, 1.0);
          }
        },
        command);
    if (shadowed) {
      // The popped pattern belongs to this code and is destroyed below. The shadow is painted
      // first so that it lies under the shape.
      cairo_pattern_t* shape = cairo_pop_group(cr);
      paintShadow(cr, shape, shadows.back());
      cairo_set_source(cr, shape);
      cairo_paint(cr);
      cairo_pattern_destroy(shape);
    }
  }
  while (saved-- > 0) cairo_restore(cr);
  // The group was opened before any save, so the leftover saves have to be undone before it can be
  // popped.
  if (clears) {
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
}

}  // namespace render

#endif
