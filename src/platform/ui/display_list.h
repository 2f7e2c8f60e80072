// What a view's drawing produced: a plain list of drawing commands in the
// view's own coordinates (points, y down). Views record into it through a
// GraphicsContext; tests read it, the console describes it in one line and
// the picture renderer replays it command by command.
//
// Replaying: commands run in order over the view's bounds. SaveState and
// RestoreState bracket changes to the clip, the transform and the alpha;
// ClipRect narrows the clip to a rectangle (in the current transform),
// ClipPath to the inside of a path;
// ConcatTransform applies a transform before the current one; SetAlpha
// multiplies what follows by the alpha; SetShadow gives what follows a
// shadow. ClearRect makes a rectangle of the drawing transparent. Every
// other command paints.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/ui/affine_transform.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace platform::ui {

enum class DrawMode { Fill, Stroke };

// A path of lines, curves and arcs. Arcs are centred circles from
// startAngle to endAngle (radians, 0 along +x, growing clockwise on the
// screen); `clockwise` false goes the other way round. An arc that does not
// start where the path is draws a line to its start first, as usual.
struct PathElement {
  enum class Kind { MoveTo, LineTo, QuadTo, CurveTo, Arc, Close };
  Kind kind = Kind::MoveTo;
  Point to;              // MoveTo, LineTo, QuadTo, CurveTo: the end point; Arc: the centre
  Point control1;        // QuadTo, CurveTo
  Point control2;        // CurveTo
  double radius = 0;     // Arc
  double startAngle = 0; // Arc
  double endAngle = 0;   // Arc
  bool clockwise = true; // Arc
  bool operator==(const PathElement&) const = default;
};

struct Path {
  std::vector<PathElement> elements;

  Path& moveTo(Point p);
  Path& lineTo(Point p);
  Path& quadTo(Point control, Point p);
  Path& curveTo(Point control1, Point control2, Point p);
  Path& arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true);
  Path& close();
  // Whole figures, each closed.
  Path& addRect(Rect r);
  Path& addRoundedRect(Rect r, double radius);
  Path& addEllipse(Rect r);
  bool empty() const { return elements.empty(); }
  // The box of every point and control point; an arc counts its whole
  // circle.
  Rect bounds() const;
  bool operator==(const Path&) const = default;
};

struct GradientStop {
  double location = 0;  // 0..1 along the gradient
  Color color;
  bool operator==(const GradientStop&) const = default;
};

// One piece of laid-out text: a run of one font and colour on one line.
// `frame` is the run's box (its line's top and height); `baseline` the y of
// the line's baseline. `text` is what shows (with "…" where truncated).
struct TextFragment {
  std::string text;
  Rect frame;
  double baseline = 0;
  Font font;
  Color color = Color::black();
  bool underline = false;
  Color underlineColor = Color::black();
  // The glyphs' outline (TextAttributes::strokeWidth: a percentage of the
  // point size, negative when the letters are filled as well).
  double strokeWidth = 0;
  Color strokeColor = Color::black();
  // The fragment is part of a link (for the console and the renderer's use).
  std::string link;
  bool operator==(const TextFragment&) const = default;
};

namespace draw {

struct FillRect {
  Rect rect;
  Color color;
};
struct StrokeRect {
  Rect rect;
  Color color;
  double lineWidth = 1;
};
struct RoundedRect {
  Rect rect;
  double radius = 0;
  DrawMode mode = DrawMode::Fill;
  Color color;
  double lineWidth = 1;
};
struct Ellipse {
  Rect rect;
  DrawMode mode = DrawMode::Fill;
  Color color;
  double lineWidth = 1;
};
// A stroked arc, or (filled) the sector between the arc and its centre.
struct Arc {
  Point center;
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;
  bool clockwise = true;
  DrawMode mode = DrawMode::Stroke;
  Color color;
  double lineWidth = 1;
  bool roundCaps = false;
};
struct DrawPath {
  Path path;
  DrawMode mode = DrawMode::Fill;
  Color color;
  double lineWidth = 1;
};
// Fills `area` (clipped like everything else) with a gradient: linear from
// `start` to `end`, or radial from a circle at `start` with startRadius to
// one at `end` with endRadius. Beyond the ends the end colours extend.
struct Gradient {
  enum class Kind { Linear, Radial };
  Kind kind = Kind::Linear;
  Rect area;
  Point start;
  Point end;
  double startRadius = 0;
  double endRadius = 0;
  std::vector<GradientStop> stops;
};
// The image drawn into `rect`: stretched, or (resizable) with its caps kept
// at their size and the middle stretched. `name` is the picture's name.
struct DrawImage {
  ImagePtr image;
  std::string name;
  Rect rect;
  bool resizable = false;
  EdgeInsets capInsets;
  double alpha = 1;
};
// Laid-out text; `origin` is where it was drawn, `frame` the box of all its
// lines, `plainText` the whole string for descriptions.
struct DrawText {
  Point origin;
  Rect frame;
  std::string plainText;
  std::vector<TextFragment> fragments;
};
struct SaveState {};
struct RestoreState {};
struct ClipRect {
  Rect rect;
};
// Narrows the clip to the inside of a path (a picture masked to an outline).
struct ClipPath {
  Path path;
};
struct ConcatTransform {
  AffineTransform transform;
};
struct SetAlpha {
  double alpha = 1;
};
// What is painted after it casts a shadow: each painting command is drawn
// once in `color`, moved by `offset` and softened over about `blur` points,
// then as itself. A colour of alpha 0 ends the shadow. Saved and restored
// like the alpha.
struct SetShadow {
  Size offset;
  double blur = 0;
  Color color = Color::clear();
};
// Makes the rectangle of the view's own drawing transparent again.
struct ClearRect {
  Rect rect;
};

}  // namespace draw

using DrawCommand =
    std::variant<draw::FillRect, draw::StrokeRect, draw::RoundedRect, draw::Ellipse, draw::Arc,
                 draw::DrawPath, draw::Gradient, draw::DrawImage, draw::DrawText, draw::SaveState,
                 draw::RestoreState, draw::ClipRect, draw::ConcatTransform, draw::SetAlpha,
                 draw::ClipPath, draw::SetShadow, draw::ClearRect>;

struct DisplayList {
  std::vector<DrawCommand> commands;

  bool empty() const { return commands.empty(); }
  size_t size() const { return commands.size(); }
  void add(DrawCommand c) { commands.push_back(std::move(c)); }
  void append(const DisplayList& other) {
    commands.insert(commands.end(), other.commands.begin(), other.commands.end());
  }
  // Every command of one kind, in order (pointers into this list, so not
  // for a list about to go away).
  template <typename T>
  std::vector<const T*> all() const&& = delete;
  template <typename T>
  std::vector<const T*> all() const& {
    std::vector<const T*> out;
    for (const auto& c : commands) {
      if (const T* t = std::get_if<T>(&c)) out.push_back(t);
    }
    return out;
  }
  template <typename T>
  size_t count() const {
    size_t n = 0;
    for (const auto& c : commands) n += std::holds_alternative<T>(c) ? 1 : 0;
    return n;
  }
  // One line for the console: the painting commands counted by kind, the
  // pictures by name and the texts quoted ("2 rounded rects, arc, image
  // bubble_right, text "hello"").
  std::string describe() const;
};

// One command as text, for diagnostics and test failures.
std::string describe(const DrawCommand& command);

}  // namespace platform::ui
