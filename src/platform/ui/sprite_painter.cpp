/*
 * Draws the interface's images as filled shapes rather than from image files. A sprite name is
 * resolved to a shape first; a radial fill below 1 then goes to the pie and arc drawing, while the
 * rest is painted whole and, when partly filled, has its new vertices pushed back behind a
 * straight edge. Icons are put together from small helpers that work in fractions of a square,
 * with their tints derived from the one colour passed in. Nothing is kept between calls: the
 * output is appended to the draw list.
 */
#include "platform/ui/sprite_painter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform::ui {

namespace {

constexpr float kTau = 6.28318530718f;
// Segments of a full turn; partial pies and arcs take their share of it.
constexpr int kCircleSegments = 48;

ImU32 ToU32(host::Color c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f),
                                               std::clamp(c.g, 0.0f, 1.0f),
                                               std::clamp(c.b, 0.0f, 1.0f),
                                               std::clamp(c.a, 0.0f, 1.0f)));
}

// Scales towards black and leaves alpha alone: k = 0.7 turns a channel of 0.5 into 0.35.
host::Color Shade(host::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Moves each channel the share k of the way to white: 0.6 with k = 0.5 becomes 0.8.
host::Color Lighten(host::Color c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
host::Color WithAlpha(host::Color c, float a) { return {c.r, c.g, c.b, a}; }

// Clockwise from 12 o'clock, y down.
ImVec2 Direction(float angle) { return {std::sin(angle), -std::cos(angle)}; }
ImVec2 Along(ImVec2 from, ImVec2 direction, float length) {
  return {from.x + direction.x * length, from.y + direction.y * length};
}

// A pie slice of up to half a turn is convex, so the draw list can smooth its edges; wider pies
// are drawn as two such slices.
template <class Edge>
void Pie(ImDrawList& list, ImVec2 centre, float fill, const std::vector<float>& corners,
         Edge edge, ImU32 color) {
  const float end = fill * kTau;
  // A fill of 0.75 gives one slice over the first half turn in 24 steps, then a second up to three
  // quarters in 12.
  for (float from = 0; from < end; from += kTau * 0.5f) {
    const float to = std::min(end, from + kTau * 0.5f);
    std::vector<ImVec2> points{centre};
    // Rounded up and at least 1, so even a sliver has two edge points and makes a triangle with
    // the centre.
    const int steps = std::max(1, static_cast<int>(std::ceil(kCircleSegments * (to - from) /
                                                             kTau)));
    const float step = (to - from) / static_cast<float>(steps);
    for (int i = 0; i <= steps; ++i) {
      const float a = from + step * static_cast<float>(i);
      // A corner goes in ahead of the step point that follows it, which keeps the outline in angle
      // order. The strict comparisons avoid doubling a corner that a step lands on exactly.
      for (float corner : corners)  // keep the rectangle's corners where its edge turns
        if (i > 0 && corner > a - step && corner < a) points.push_back(edge(corner));
      points.push_back(edge(a));
    }
    list.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), color);
  }
}

// A disk whose colour runs from `inner` at the centre through `middle` to clear at the rim.
void SoftDisk(ImDrawList& list, ImVec2 centre, float radius, host::Color color) {
  // Vertices written by hand need a texture coordinate too; the atlas's white pixel lets the
  // vertex colour through unchanged.
  const ImVec2 uv = ImGui::GetIO().Fonts->TexUvWhitePixel;
  // Full alpha at the centre, half at 45% of the radius and none at the rim; blending between the
  // vertices makes the falloff.
  const ImU32 rings[3] = {ToU32(color), ToU32(WithAlpha(color, color.a * 0.5f)),
                          ToU32(WithAlpha(color, 0))};
  const float radii[3] = {0, radius * 0.45f, radius};
  const int n = kCircleSegments;
  // The reserved counts must match the writes below: 48 inner triangles and 96 in the outer band
  // make 432 indices, over 1 + 48 + 48 = 97 vertices.
  list.PrimReserve(n * 3 + n * 6, 1 + 2 * n);
  // Read only after PrimReserve, which may begin a new vertex range and restart this index.
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  // The modulo closes the ring: for the last segment i + 1 is 48, which wraps to vertex 0.
  auto middle = [&](int i) { return static_cast<ImDrawIdx>(base + 1 + (i % n)); };
  auto outer = [&](int i) { return static_cast<ImDrawIdx>(base + 1 + n + (i % n)); };
  for (int i = 0; i < n; ++i) {
    list.PrimWriteIdx(base);
    list.PrimWriteIdx(middle(i));
    list.PrimWriteIdx(middle(i + 1));
    list.PrimWriteIdx(middle(i));
    list.PrimWriteIdx(outer(i));
    list.PrimWriteIdx(outer(i + 1));
    list.PrimWriteIdx(middle(i));
    list.PrimWriteIdx(outer(i + 1));
    list.PrimWriteIdx(middle(i + 1));
  }
  // Vertices must follow the order the indices assume: centre, middle ring, outer ring.
  list.PrimWriteVtx(centre, uv, rings[0]);
  for (int ring = 1; ring < 3; ++ring)
    for (int i = 0; i < n; ++i)
      list.PrimWriteVtx(Along(centre, Direction(kTau * i / n), radii[ring]), uv, rings[ring]);
}

// Where the ray from the rectangle's centre at `angle` leaves it.
ImVec2 RectEdge(const PaintRect& rect, float angle) {
  const ImVec2 d = Direction(angle);
  const float hw = rect.Width() * 0.5f;
  const float hh = rect.Height() * 0.5f;
  float t = 1e9f;
  // The nearer pair of sides wins. In a 200 by 100 rectangle, straight up gives t = 50 and a
  // quarter turn gives t = 100. A component near zero cannot reach its sides and is skipped rather
  // than divided by.
  if (std::abs(d.x) > 1e-6f) t = std::min(t, hw / std::abs(d.x));
  if (std::abs(d.y) > 1e-6f) t = std::min(t, hh / std::abs(d.y));
  return Along(rect.Center(), d, t);
}

void RectPie(ImDrawList& list, const PaintRect& rect, float fill, ImU32 color) {
  // Width comes first because angles run from 12 o'clock, not from the x axis; a square gives an
  // eighth of a turn. The other three corners mirror this one.
  const float corner = std::atan2(rect.Width(), rect.Height());  // upper-right corner's angle
  const std::vector<float> corners{corner, kTau * 0.5f - corner, kTau * 0.5f + corner,
                                   kTau - corner};
  Pie(list, rect.Center(), fill, corners, [&](float a) { return RectEdge(rect, a); }, color);
}

void DiskPie(ImDrawList& list, ImVec2 centre, float radius, float fill, ImU32 color) {
  Pie(list, centre, fill, {}, [&](float a) { return Along(centre, Direction(a), radius); },
      color);
}

// Keeps the painted vertices on the filled side of a straight fill edge.
void ClampToFill(ImDrawList& list, int firstVertex, const PaintRect& rect, float fill,
                 host::FillKind kind) {
  // A bar from x = 10 to 110 at fill 0.25 gets right = 35, and vertices beyond that are pulled
  // back onto the line.
  const float right = rect.min.x + rect.Width() * fill;
  const float top = rect.max.y - rect.Height() * fill;
  for (int i = firstVertex; i < list.VtxBuffer.Size; ++i) {
    ImVec2& pos = list.VtxBuffer[i].pos;
    // Since y runs down, taking the larger y cuts the top away and leaves the lower share. Kinds
    // other than Horizontal are handled this way; partial radial fills have already gone to
    // PaintRadial.
    if (kind == host::FillKind::Horizontal) pos.x = std::min(pos.x, right);
    else pos.y = std::max(pos.y, top);
  }
}

// Icons are drawn on the largest square inside the rectangle, in fractions of it (y down).
struct IconFrame {
  ImVec2 origin;
  float size;
  ImVec2 P(float u, float v) const { return {origin.x + u * size, origin.y + v * size}; }
  float L(float fraction) const { return fraction * size; }
};

IconFrame SquareIn(const PaintRect& rect) {
  // The square is centred: a 100 by 60 rectangle gives a side of 60 that starts 20 in from the
  // left.
  const float size = std::min(rect.Width(), rect.Height());
  const ImVec2 c = rect.Center();
  return {{c.x - size * 0.5f, c.y - size * 0.5f}, size};
}

void Box(ImDrawList& list, const IconFrame& f, float u0, float v0, float u1, float v1,
         host::Color color, float rounding = 0) {
  // The rounding is a fraction of the square's side as well, so corners keep their look at any
  // icon size.
  list.AddRectFilled(f.P(u0, v0), f.P(u1, v1), ToU32(color), f.L(rounding));
}

void Dot(ImDrawList& list, const IconFrame& f, float u, float v, float r, host::Color color) {
  list.AddCircleFilled(f.P(u, v), f.L(r), ToU32(color), 24);
}

void Limb(ImDrawList& list, const IconFrame& f, float u0, float v0, float u1, float v1,
          float width, host::Color color) {
  list.AddLine(f.P(u0, v0), f.P(u1, v1), ToU32(color), f.L(width));
}

// Tall and thin under a pointed roof, like the archer's model.
void ArcherTower(ImDrawList& list, const IconFrame& f, host::Color c) {
  // Parts are painted back to front and overlap a little: the shaft reaches down to 0.86, past the
  // base's top at 0.84, so no gap shows.
  Box(list, f, 0.28f, 0.84f, 0.72f, 0.94f, Shade(c, 0.7f));
  Box(list, f, 0.36f, 0.34f, 0.64f, 0.86f, c);
  Box(list, f, 0.30f, 0.30f, 0.70f, 0.38f, Shade(c, 0.85f));
  list.AddTriangleFilled(f.P(0.24f, 0.32f), f.P(0.76f, 0.32f), f.P(0.5f, 0.06f),
                         ToU32(Shade(c, 0.65f)));
  Box(list, f, 0.47f, 0.46f, 0.53f, 0.62f, Shade(c, 0.35f));
}

// A squat drum with a short, wide barrel tipped up.
void MortarTower(ImDrawList& list, const IconFrame& f, host::Color c) {
  Box(list, f, 0.14f, 0.74f, 0.86f, 0.92f, Shade(c, 0.7f), 0.04f);
  const ImVec2 from = f.P(0.48f, 0.6f);
  const ImVec2 to = f.P(0.68f, 0.26f);
  ImVec2 dir{to.x - from.x, to.y - from.y};
  // The ends differ by (0.20, -0.34) of the side, and PaintImage turns away empty rectangles, so
  // the length divided by below is above zero.
  const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
  dir = {dir.x / length, dir.y / length};
  const ImVec2 side{-dir.y, dir.x};
  const float half = f.L(0.14f);
  list.AddQuadFilled(Along(from, side, half), Along(to, side, half), Along(to, side, -half),
                     Along(from, side, -half), ToU32(Shade(c, 0.85f)));
  list.AddCircleFilled(to, half * 0.75f, ToU32(Shade(c, 0.3f)), 20);
  // Painted last to cover the barrel's lower corners, which fall near (0.36, 0.53) and (0.60,
  // 0.67).
  Box(list, f, 0.24f, 0.52f, 0.76f, 0.76f, c, 0.05f);
}

// A boxy turret with a long barrel on a thin post.
void SentryTower(ImDrawList& list, const IconFrame& f, host::Color c) {
  Box(list, f, 0.30f, 0.86f, 0.70f, 0.94f, Shade(c, 0.7f));
  Box(list, f, 0.45f, 0.48f, 0.55f, 0.88f, Shade(c, 0.85f));
  // The barrel starts at 0.60, inside the turret that ends at 0.66; the turret is painted next and
  // hides the joint.
  Box(list, f, 0.60f, 0.34f, 0.92f, 0.42f, Shade(c, 0.65f));
  Box(list, f, 0.24f, 0.24f, 0.66f, 0.52f, c, 0.06f);
  Dot(list, f, 0.40f, 0.38f, 0.05f, Shade(c, 0.3f));
}

// `gap` runs from the middle to each eye, so 0.05 sets them 0.10 apart.
void Eyes(ImDrawList& list, const IconFrame& f, float u, float v, float gap, host::Color c) {
  Dot(list, f, u - gap, v, 0.025f, Shade(c, 0.2f));
  Dot(list, f, u + gap, v, 0.025f, Shade(c, 0.2f));
}

void Grunt(ImDrawList& list, const IconFrame& f, host::Color c) {
  Box(list, f, 0.36f, 0.72f, 0.46f, 0.92f, Shade(c, 0.7f));
  Box(list, f, 0.54f, 0.72f, 0.64f, 0.92f, Shade(c, 0.7f));
  Box(list, f, 0.30f, 0.40f, 0.70f, 0.78f, c, 0.08f);
  Dot(list, f, 0.5f, 0.27f, 0.13f, Lighten(c, 0.15f));
  Eyes(list, f, 0.5f, 0.26f, 0.05f, c);
}

// Slim and leaning forward mid-stride.
void Runner(ImDrawList& list, const IconFrame& f, host::Color c) {
  // Both legs start at 0.62, above the torso's lower edge at 0.66, so the torso painted next
  // covers their tops.
  Limb(list, f, 0.48f, 0.62f, 0.30f, 0.90f, 0.07f, Shade(c, 0.7f));
  Limb(list, f, 0.50f, 0.62f, 0.68f, 0.88f, 0.07f, Shade(c, 0.7f));
  list.AddQuadFilled(f.P(0.44f, 0.36f), f.P(0.62f, 0.33f), f.P(0.57f, 0.66f), f.P(0.41f, 0.66f),
                     ToU32(c));
  Limb(list, f, 0.55f, 0.42f, 0.76f, 0.52f, 0.06f, Shade(c, 0.85f));
  Dot(list, f, 0.60f, 0.22f, 0.10f, Lighten(c, 0.15f));
  // Set 0.03 right of the head's centre, so the figure looks the way it leans.
  Eyes(list, f, 0.63f, 0.21f, 0.035f, c);
}

// Broad, heavy arms, small head.
void Brute(ImDrawList& list, const IconFrame& f, host::Color c) {
  Box(list, f, 0.30f, 0.78f, 0.44f, 0.95f, Shade(c, 0.7f));
  Box(list, f, 0.56f, 0.78f, 0.70f, 0.95f, Shade(c, 0.7f));
  Box(list, f, 0.06f, 0.40f, 0.22f, 0.76f, Shade(c, 0.85f), 0.06f);
  Box(list, f, 0.78f, 0.40f, 0.94f, 0.76f, Shade(c, 0.85f), 0.06f);
  // Wide enough to overlap the arms, which end at 0.22 and begin at 0.78; painting it after them
  // hides the seams.
  Box(list, f, 0.18f, 0.32f, 0.82f, 0.84f, c, 0.12f);
  Dot(list, f, 0.5f, 0.24f, 0.09f, Lighten(c, 0.15f));
  Eyes(list, f, 0.5f, 0.24f, 0.035f, c);
}

using IconPainter = void (*)(ImDrawList&, const IconFrame&, host::Color);

IconPainter IconFor(std::string_view sprite) {
  struct Entry {
    std::string_view name;
    IconPainter paint;
  };
  // A new icon needs only its painter and a row here, since ShapeOf recognises icons through this
  // lookup.
  static constexpr Entry kIcons[] = {
      {"icons/tower_archer", ArcherTower}, {"icons/tower_mortar", MortarTower},
      {"icons/tower_sentry", SentryTower}, {"icons/enemy_grunt", Grunt},
      {"icons/enemy_runner", Runner},      {"icons/enemy_brute", Brute},
  };
  for (const Entry& entry : kIcons)
    if (entry.name == sprite) return entry.paint;
  return nullptr;
}

enum class Shape { Rect, Circle, Ring, Coin, Glow, ArrowDown, Icon };

Shape ShapeOf(std::string_view sprite) {
  if (sprite == "circle") return Shape::Circle;
  if (sprite == "ring") return Shape::Ring;
  if (sprite == "coin") return Shape::Coin;
  if (sprite == "glow") return Shape::Glow;
  if (sprite == "arrow_down") return Shape::ArrowDown;
  // PaintWhole looks the painter up again and calls it without a null check, so Icon may be
  // returned only when the lookup succeeds.
  if (IconFor(sprite)) return Shape::Icon;
  return Shape::Rect;
}

void PaintWhole(ImDrawList& list, const PaintRect& rect, Shape shape, std::string_view sprite,
                host::Color color) {
  const ImVec2 c = rect.Center();
  const float radius = std::min(rect.Width(), rect.Height()) * 0.5f;
  const ImU32 col = ToU32(color);
  switch (shape) {
    case Shape::Rect:
      list.AddRectFilled(rect.min, rect.max, col);
      break;
    case Shape::Circle:
      list.AddCircleFilled(c, radius, col, kCircleSegments);
      break;
    case Shape::Ring: {
      // A stroke is centred on its path, so the path moves in by half the thickness to stay inside
      // the radius: 50 gives a thickness of 9, a path at 45.5 and an outer edge at 50.
      const float thickness = radius * 0.18f;
      list.AddCircle(c, radius - thickness * 0.5f, col, kCircleSegments, thickness);
      break;
    }
    case Shape::Coin: {
      list.AddCircleFilled(c, radius, col, kCircleSegments);
      const float rim = radius * 0.14f;
      list.AddCircle(c, radius - rim * 0.5f, ToU32(Shade(color, 0.7f)), kCircleSegments, rim);
      const float w = radius * 0.28f;
      const float h = radius * 0.46f;
      list.AddQuadFilled({c.x, c.y - h}, {c.x + w, c.y}, {c.x, c.y + h}, {c.x - w, c.y},
                         ToU32(Lighten(color, 0.5f)));
      break;
    }
    case Shape::Glow:
      SoftDisk(list, c, radius, color);
      break;
    case Shape::ArrowDown: {
      const float w = rect.Width();
      const float h = rect.Height();
      // The shaft runs one pixel past the middle, under the arrow head, so no seam shows where
      // they meet.
      list.AddRectFilled({c.x - w * 0.13f, rect.min.y + h * 0.06f}, {c.x + w * 0.13f, c.y + 1},
                         col);
      list.AddTriangleFilled({rect.min.x + w * 0.1f, c.y}, {rect.max.x - w * 0.1f, c.y},
                             {c.x, rect.max.y - h * 0.06f}, col);
      break;
    }
    case Shape::Icon:
      IconFor(sprite)(list, SquareIn(rect), color);
      break;
  }
}

void PaintRadial(ImDrawList& list, const PaintRect& rect, Shape shape, host::Color color,
                 float fill) {
  const ImVec2 c = rect.Center();
  const float radius = std::min(rect.Width(), rect.Height()) * 0.5f;
  switch (shape) {
    // A partial coin or glow is a flat pie, without the rim, diamond or soft falloff of the whole
    // one.
    case Shape::Circle:
    case Shape::Coin:
    case Shape::Glow:
      DiskPie(list, c, radius, fill, ToU32(color));
      break;
    case Shape::Ring: {
      const float thickness = radius * 0.18f;
      const float start = -kTau * 0.25f;  // 12 o'clock in the draw list's angles
      // At least two segments, because a small fill would otherwise round down to none: 48 * 0.01
      // is 0.
      list.PathArcTo(c, radius - thickness * 0.5f, start, start + fill * kTau,
                     std::max(2, static_cast<int>(kCircleSegments * fill)));
      // Flags of 0 leave the path open, so the two ends of the arc are not joined.
      list.PathStroke(ToU32(color), 0, thickness);
      break;
    }
    // The pie covers the whole rectangle, so arrows and icons lose their own outline here.
    default:
      RectPie(list, rect, fill, ToU32(color));
      break;
  }
}

}  // namespace

void PaintImage(ImDrawList& list, const PaintRect& rect, std::string_view sprite,
                host::Color color, float fill, host::FillKind fillKind) {
  // Beyond this point the fill and both sides are above zero, which the painters' divisions rely
  // on.
  if (fill <= 0 || color.a <= 0 || rect.Width() <= 0 || rect.Height() <= 0) return;
  const Shape shape = ShapeOf(sprite);
  if (fill < 1 && fillKind == host::FillKind::Radial) {
    PaintRadial(list, rect, shape, color, fill);
    return;
  }
  // Marks where this image's vertices begin, so the clamp leaves those painted earlier alone.
  const int first = list.VtxBuffer.Size;
  PaintWhole(list, rect, shape, sprite, color);
  if (fill < 1) ClampToFill(list, first, rect, fill, fillKind);
}

}  // namespace platform::ui
