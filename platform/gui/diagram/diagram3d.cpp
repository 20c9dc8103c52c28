// The 3-D frame of the diagram kit: an orthographic box turned by azimuth
// (around the vertical axis) and tilted by elevation.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gui/diagram/diagram.h"
#include "platform/gui/diagram/recorder.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Length of an axis relative to x: its span over the x span, times the factor. With factor 0.5, a
// span of 10 over an x span of 5 gives 1. A zero, negative or non-finite ratio becomes 1, and the
// rest is held to 0.05..20 so that no edge collapses or dwarfs the others.
double Length(double factor, double span, double xspan) {
  const double l = factor * span / xspan;
  if (!std::isfinite(l) || !(l > 0)) return 1;
  return std::clamp(l, 0.05, 20.0);
}

// About five rounded steps over [lo, hi].
std::vector<double> Ticks3D(double lo, double hi) {
  // The raw step is split into a power of ten and a factor, and the factor is rounded to 1, 2, 5
  // or 10. For 0..12 the raw step is 2.4, so the step is 2 and the ticks are 0, 2, ... 12.
  const double raw = (hi - lo) / 5;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / p;
  const double step = (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * p;
  std::vector<double> r;
  // An empty or reversed range ends up here with a step of zero or NaN and yields no ticks.
  if (!(step > 0) || !std::isfinite(step)) return r;
  const double eps = step * 1e-9;
  // Multiplying k by the step avoids the drift of repeated addition; eps keeps a tick that falls
  // on either end of the range despite rounding. The list stops at 50 entries.
  for (double k = std::ceil((lo - eps) / step); r.size() < 50; ++k) {
    double v = k * step;
    if (v > hi + eps) break;
    // Turns a rounding residue or a negative zero into plain 0 before it reaches a label.
    if (std::abs(v) < eps) v = 0;
    r.push_back(v);
  }
  return r;
}

// A vector too short to have a direction gives (0, 1), which points down on the screen.
QPointF Unit(QPointF v) {
  const double l = std::hypot(v.x(), v.y());
  return l > 1e-9 ? v / l : QPointF(0, 1);
}

}  // namespace

// Ids 100, 110 and 120 select the x, y and z axis; other ids are ignored. In the value, bit 1
// turns on tick labels and bit 2 tick marks, so 3 gives both. DrawAxisLabels3D reads them from
// mode 4 upwards.
void DiagramKit::SetOption3D(int id, int value) {
  const int i = id == 100 ? 0 : id == 110 ? 1 : id == 120 ? 2 : -1;
  if (i >= 0) options_[i] = std::clamp(value, 0, 3);
}

// Fixes everything the projection needs except the two view angles: data ranges, edge lengths,
// pixel scale and centre. Flush runs first, before any of these values change.
void DiagramKit::Box3D(double x0, double x1, double y0, double y1, double z0, double z1, double yFactor,
                       double zFactor, double zoom) {
  Flush();
  // Norm and Length divide by these spans, so the ranges pass through NormaliseRange before they
  // are stored or used.
  NormaliseRange(x0, x1);
  NormaliseRange(y0, y1);
  NormaliseRange(z0, z1);
  range_ = {x0, x1, y0, y1, z0, z1};
  const double ly = Length(yFactor, y1 - y0, x1 - x0), lz = Length(zFactor, z1 - z0, x1 - x0);
  const double mx = std::max({1.0, ly, lz});
  // Scaled so that the longest edge is 1: relative lengths 1, 2 and 0.5 become 0.5, 1 and 0.25.
  len_ = {1 / mx, ly / mx, lz / mx};
  zoom_ = std::isfinite(zoom) && zoom > 0 ? std::clamp(zoom, 0.01, 100.0) : 1;
  // The title and the legend sit above the box.
  const double u = m_ * scale_;
  QRectF area = plot_;
  // The inner min leaves at least one pixel of height when the plot is too low for the reserved
  // strip.
  area.setTop(std::min(area.bottom() - 1, std::max(area.top(), 75 * u)));
  // Half the space diagonal is the radius of the sphere around the box, so the scale does not
  // depend on the angles and turning the box never changes its size. Lengths 1, 1, 0.5 give r =
  // 0.75; in an area of 600 by 300 at zoom 1 the scale is 300 / 2 / 0.75 * 0.8 = 160 pixels per
  // unit, and the diagonal takes 80% of the smaller side.
  const double r = 0.5 * std::sqrt(len_[0] * len_[0] + len_[1] * len_[1] + len_[2] * len_[2]);
  pxScale_ = std::min(area.width(), area.height()) / 2 / r * zoom_ * 0.8;
  centre_ = area.center();
  have3d_ = true;
}

// Orientation 2 turns a caption along its axis, 1 keeps it level but moves it out by one more text
// height, and 0 is level at the normal gap. The values take effect in DrawAxisLabels3D.
void DiagramKit::AxisTitles3D(const QString& x, const QString& y, const QString& z, int ox, int oy, int oz) {
  titles3_ = {x, y, z};
  orient3_ = {std::clamp(ox, 0, 2), std::clamp(oy, 0, 2), std::clamp(oz, 0, 2)};
}

// At elevation 90 the box is seen straight from above, at -90 from below. Azimuth needs no limit
// because it is used through sine and cosine; a non-finite angle falls back to 35 or 20.
void DiagramKit::View3D(double azimuth, double elevation) {
  Flush();
  azimuth_ = std::isfinite(azimuth) ? azimuth : 35;
  elevation_ = std::isfinite(elevation) ? std::clamp(elevation, -90.0, 90.0) : 20;
}

// Maps data to box coordinates centred on zero, so a range end lands on plus or minus half the
// edge length. With x in 0..10 and length 1, x = 7.5 gives 0.25. Values outside the range are not
// cut off and land outside the box.
std::array<double, 3> DiagramKit::Norm(double x, double y, double z) const {
  return {((x - range_[0]) / (range_[1] - range_[0]) - 0.5) * len_[0],
          ((y - range_[2]) / (range_[3] - range_[2]) - 0.5) * len_[1],
          ((z - range_[4]) / (range_[5] - range_[4]) - 0.5) * len_[2]};
}

// Turns by azimuth in the floor plane, then tilts by elevation. With both angles 0, x runs right,
// z runs up and y is pure depth. The vertical part is subtracted because pixel y grows downwards.
QPointF DiagramKit::ProjectNorm(const std::array<double, 3>& n) const {
  const double a = azimuth_ * kDeg, e = elevation_ * kDeg;
  const double sx = n[0] * std::cos(a) - n[1] * std::sin(a);
  const double up = (n[0] * std::sin(a) + n[1] * std::cos(a)) * std::sin(e) + n[2] * std::cos(e);
  // Points far outside the box are held to a million pixels either way.
  const auto clamp = [](double v) { return std::clamp(v, -1e6, 1e6); };
  return {clamp(centre_.x() + sx * pxScale_), clamp(centre_.y() - up * pxScale_)};
}

QPointF DiagramKit::Project3D(double x, double y, double z) const { return ProjectNorm(Norm(x, y, z)); }

// The coordinate along the viewing direction that ProjectNorm drops: a larger value lies further
// from the viewer. At elevation 90 it is -z, so higher points are nearer.
double DiagramKit::Depth3D(double x, double y, double z) const {
  const double a = azimuth_ * kDeg, e = elevation_ * kDeg;
  const auto n = Norm(x, y, z);
  return n[0] * std::sin(a) * std::cos(e) + n[1] * std::cos(a) * std::cos(e) - n[2] * std::sin(e);
}

void DiagramKit::Frame3D(int mode, const QColor& fill, bool grid) {
  Flush();
  // Done before the mode check, so later projections have a valid box even when no frame is drawn.
  if (!have3d_) Box3D(0, 1, 0, 1, 0, 1, 1, 0.5, 1);
  if (mode <= 0) return;
  const double a = azimuth_ * kDeg, e = elevation_ * kDeg;
  // Direction into the screen; a wall whose outward normal points along it is at the back.
  const std::array<double, 3> into{std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), -std::sin(e)};
  std::array<double, 3> back{};
  // Position of the rear wall on each axis. At azimuth 35 and elevation 20 the signs of into are
  // +, +, -, which selects the walls at high x and high y and the floor. An edge-on wall, with a
  // component of 0, takes the positive side.
  for (int i = 0; i < 3; ++i) back[i] = (into[i] >= 0 ? 0.5 : -0.5) * len_[i];
  const QPen black = MakePen(Qt::black, m_), silver = MakePen(gridColor_, m_);
  // Sets coordinates by axis index, which lets one loop serve all three directions; i, j and k
  // must be different axes.
  const auto corner = [&](int i, double si, int j, double sj, int k, double sk) {
    std::array<double, 3> n{};
    n[i] = si;
    n[j] = sj;
    n[k] = sk;
    return ProjectNorm(n);
  };

  if (mode == 1) {
    // Four parallel edges for each of three directions give the twelve edges of the box.
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      for (double sj : {-0.5, 0.5})
        for (double sk : {-0.5, 0.5})
          DrawLine(QPolygonF{corner(i, -0.5 * len_[i], j, sj * len_[j], k, sk * len_[k]),
                             corner(i, 0.5 * len_[i], j, sj * len_[j], k, sk * len_[k])},
                   black, QStringLiteral("edge"), false, {});
    }
  } else {
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      const double hj = 0.5 * len_[j], hk = 0.5 * len_[k];
      // The corners go round the rim in order; swapping two would fold the polygon into a bow tie.
      const QPolygonF wall{corner(i, back[i], j, -hj, k, -hk), corner(i, back[i], j, hj, k, -hk),
                           corner(i, back[i], j, hj, k, hk), corner(i, back[i], j, -hj, k, hk)};
      if (Painting()) {
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(fill);
        painter_->drawPolygon(wall);
      }
      // Independent of painting, so the walls are recorded even when nothing is being painted.
      if (recorder_) {
        DiagramItem it;
        it.kind = DiagramItem::Polygon;
        it.role = QStringLiteral("wall");
        it.color = fill;
        it.points = wall;
        Record(std::move(it));
      }
      if (mode >= 3 && grid) {
        // Ticks of one wall axis become lines that run across the full length of the other, and
        // then the reverse.
        for (int axis : {j, k}) {
          const int other = axis == j ? k : j;
          for (double t : Ticks3D(range_[2 * axis], range_[2 * axis + 1])) {
            const double n = ((t - range_[2 * axis]) / (range_[2 * axis + 1] - range_[2 * axis]) - 0.5) * len_[axis];
            const double ho = 0.5 * len_[other];
            DrawLine(QPolygonF{corner(i, back[i], axis, n, other, -ho), corner(i, back[i], axis, n, other, ho)},
                     silver, QStringLiteral("grid"), false, {});
          }
        }
      }
      // A polyline does not close by itself, so the first corner is repeated. The outline follows
      // the grid and therefore covers the ends of its lines.
      QPolygonF outline = wall;
      outline << wall.front();
      DrawLine(outline, black, QStringLiteral("edge"), false, {});
    }
  }
  DrawAxisLabels3D(mode);
}

// For each axis this picks an edge, finds the direction that leads away from the box on the
// screen, then stacks tick marks, labels and the caption along it. Captions need only a title;
// marks and labels also need mode 4 or more and their option bit.
void DiagramKit::DrawAxisLabels3D(int mode) {
  const double u = m_ * scale_;
  const double a = azimuth_ * kDeg, e = elevation_ * kDeg;
  const std::array<double, 3> into{std::sin(a) * std::cos(e), std::cos(a) * std::cos(e), -std::sin(e)};
  std::array<double, 3> back{};
  for (int i = 0; i < 3; ++i) back[i] = (into[i] >= 0 ? 0.5 : -0.5) * len_[i];
  const QPen black = MakePen(Qt::black, m_);
  const double th = TextSize(QStringLiteral("0")).height();

  for (int axis = 0; axis < 3; ++axis) {
    // The edge that carries the labels: x and y on the front edges of the
    // floor, z on the vertical silhouette edge further left.
    std::array<double, 3> base{};
    if (axis == 0) base = {0, -back[1], back[2]};
    else if (axis == 1) base = {-back[0], 0, back[2]};
    else {
      // The two vertical edges where a rear wall meets a front side form the left and right
      // outline of the box; the one further left wins.
      const std::array<double, 3> p{back[0], -back[1], 0}, q{-back[0], back[1], 0};
      base = ProjectNorm(p).x() <= ProjectNorm(q).x() ? p : q;
    }
    std::array<double, 3> lo = base, hi = base;
    lo[axis] = -0.5 * len_[axis];
    hi[axis] = 0.5 * len_[axis];
    const QPointF plo = ProjectNorm(lo), phi = ProjectNorm(hi), mid = (plo + phi) / 2;
    QPointF dir = axis == 2 ? QPointF(mid.x() <= centre_.x() ? -1 : 1, 0) : Unit(mid - centre_);
    if (axis != 2) {
      // Outward and across the edge, so labels do not run along it.
      const QPointF along = Unit(phi - plo);
      QPointF across(-along.y(), along.x());
      // Of the two perpendiculars, takes the one pointing away from the box centre.
      if (across.x() * dir.x() + across.y() * dir.y() < 0) across = -across;
      // Adding half of the centre-to-edge direction leans the labels slightly outwards.
      dir = Unit(across + dir * 0.5);
    }
    // Half the size of a w by h text box measured along dir, where t is the reading direction. A
    // level text of 40 by 12 gives 20 when dir is horizontal and 6 when it is vertical. Texts are
    // placed by their centre, so this much extra distance keeps them off the edge.
    const auto extent = [&](double w, double h, QPointF t) {
      const QPointF n(-t.y(), t.x());
      return std::abs(dir.x() * t.x() + dir.y() * t.y()) * w / 2 + std::abs(dir.x() * n.x() + dir.y() * n.y()) * h / 2;
    };
    const QString tickRole = QStringLiteral("tick-") + QChar(u"xyz"[axis]);
    double labelExtent = 0;
    const int opt = mode >= 4 ? options_[axis] : 0;
    const double lo_ = range_[2 * axis], hi_ = range_[2 * axis + 1];
    const auto ticks = Ticks3D(lo_, hi_);
    // With fewer than two ticks there is no spacing to measure, so the whole span stands in for
    // it.
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : hi_ - lo_;
    for (double t : ticks) {
      std::array<double, 3> n = base;
      n[axis] = ((t - lo_) / (hi_ - lo_) - 0.5) * len_[axis];
      const QPointF p = ProjectNorm(n);
      if (opt & 2) DrawLine(QPolygonF{p, p + dir * 4 * u}, black, QStringLiteral("tick-mark"), false, {});
      if (opt & 1) {
        const QString label = TickLabel(t, step);
        const QSizeF s = TextSize(label);
        const double ext = extent(s.width(), s.height(), QPointF(1, 0));
        // Keeps the full depth of the deepest label, which the caption must clear; it stays 0 when
        // labels are off.
        labelExtent = std::max(labelExtent, 2 * ext);
        std::array<double, 3> d{0, 0, 0};
        d[axis] = t;
        DrawText(p + dir * (6 * u + ext), Qt::AlignCenter, label, Qt::black, tickRole, 0, {d});
      }
    }
    const QString& title = titles3_[axis];
    if (title.isEmpty()) continue;
    const QSizeF s = TextSize(title);
    QPointF t(1, 0);
    double angle = 0;
    if (orient3_[axis] == 2) {
      t = axis == 2 ? QPointF(0, -1) : Unit(phi - plo);
      // Reverses a direction that would put the text upside down; a vertical one is made to read
      // upwards, at -90 degrees.
      if (t.x() < -1e-9 || (std::abs(t.x()) <= 1e-9 && t.y() > 0)) t = -t;
      angle = std::atan2(t.y(), t.x()) / kDeg;
    }
    const double gap = orient3_[axis] == 1 ? 6 * u + th : 6 * u;
    const QPointF at = mid + dir * (6 * u + labelExtent + gap + extent(s.width(), s.height(), t));
    DrawText(at, Qt::AlignCenter, title, Qt::black, QStringLiteral("caption-") + QChar(u"xyz"[axis]), angle);
  }
}
