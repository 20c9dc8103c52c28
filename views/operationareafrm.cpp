/*
 * Draws two outlines over the DC input voltage, input current in PaintBox1 and AC power in
 * PaintBox2, with each segment coloured by the region that limits the power there. On a paint, the
 * box's handler reads the input range from the host and builds an OperatingArea from it. Frame
 * then sets up the axes, Outline traces the curve, and the region names are added. Both handlers
 * draw through the one Kit, so a drawing must run from Frame to FinishDiagram before the other
 * begins.
 */
#include "views/operationareafrm.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

#include "engine/host.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/qtext.h"
#include "views/operationarea.h"

Toperationareaform* operationareaform = nullptr;

namespace {

// The paint handlers write the region names in these same colours, so a change here must be made
// there too.
QColor RegionColour(AreaRegion r) {
  switch (r) {
    case AreaRegion::CurrentLimit:
      return Qt::blue;
    case AreaRegion::Derating:
      return Qt::black;
    default:
      return Qt::red;
  }
}

// At most this many voltage steps are drawn (an absurd range stays cheap).
constexpr double kMaxSteps = 200000;

// The frame both diagrams share; the y axis from 0 to 1.1 × top.
void Frame(DiagramKit& kit, DiagramBox* box, int m, const char* title, const char* yCaption, double top,
           const OperatingArea& a) {
  // Kit serves both boxes, so the buffer is fitted to this box before anything is drawn.
  kit.SizeBuffer(box->size(), m);
  kit.Start();
  kit.PlotArea(50 * m, 50 * m, 75 * m, 50 * m);
  kit.SetGridColor(QColor(192, 192, 192));
  kit.ClearLegend();
  kit.TitleFont();
  kit.Title(qzt(title));
  kit.LabelFont();
  const double x0 = 0.9 * a.in.Uinmin, x1 = 1.1 * a.in.Uinmax;
  kit.XAxis(QStringLiteral("Uin [V]"), x0, x1, DefaultTickStep(a.in.Uinmin, a.in.Uinmax));
  // With top = 12 A the axis ends at 13.2 and has a tick every 1 A.
  kit.YAxis(qzt(yCaption), 0, 1.1 * top, std::abs(top) / 12);
}

// The outline from (Umin, 0) along the whole volts to (Umax, 0); value(U, P) gives y.
template <class F>
void Outline(DiagramKit& kit, int m, const QColor& first, const OperatingArea& a, F value) {
  kit.SetPen(first, 2 * m);
  kit.MoveTo(a.in.Uinmin, 0);
  const double lo = std::nearbyint(a.in.Uinmin), hi = std::nearbyint(a.in.Uinmax);
  // Up to kMaxSteps the step is 1 V; a span of 500000 V gives ceil(2.5) = 3 V.
  const double step = hi - lo > kMaxSteps ? std::ceil((hi - lo) / kMaxSteps) : 1;
  for (double U = lo; U <= hi; U += step) {
    AreaRegion r;
    const double P = a.Power(U, r);
    // The pen is set before DrawTo, so a segment takes the region of its right end.
    kit.SetPen(RegionColour(r), 2 * m);
    kit.DrawTo(U, value(U, P));
  }
  kit.DrawTo(a.in.Uinmax, 0);
}

}  // namespace

Toperationareaform::Toperationareaform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("operationareaform"));
  BindText(this, "Arbeitsbereich");
  resize(640, 620);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Vertical, this);
  PaintBox1 = new DiagramBox(Splitter1);
  PaintBox2 = new DiagramBox(Splitter1);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
  PaintBox1->setMinimumHeight(60);
  PaintBox2->setMinimumHeight(60);
  Splitter1->addWidget(PaintBox1);
  Splitter1->addWidget(PaintBox2);
  // Extra height goes to PaintBox1 when the window grows.
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({420, 200});
  v->addWidget(Splitter1);
  // The main window repaints the boxes with update(): each paint draws anew.
  PaintBox1->DrawOnEveryPaint = true;
  PaintBox2->DrawOnEveryPaint = true;
  PaintBox1->OnPaint = [this] { PaintBox1Paint(); };
  PaintBox2->OnPaint = [this] { PaintBox2Paint(); };
}

void Toperationareaform::Retranslate() {
  RetranslateBound(this);
  PaintBox1->update();
  PaintBox2->update();
}

void Toperationareaform::PaintBox1Paint() {
  const int m = Host().AntiAliasMode();
  const OperatingArea a(Host().InputRangeEdits());
  Frame(Kit, PaintBox1, m, "I/U-Arbeitsbereich", "Iin [A]", a.Itop, a);
  // The outline can start at 0 V, where P / U has no value; the current is drawn as 0 there.
  Outline(Kit, m, Qt::blue, a, [](double U, double P) { return U != 0 ? P / U : 0; });
  Kit.TextAt(Qt::blue, qzt("Imax-Bereich"), a.in.Uinmin, (a.U1 - 100) * a.Itop / 1000);
  Kit.TextAt(Qt::red, qzt("MPP-Bereich"), a.U1, a.I2);
  Kit.TextAt(Qt::black, qzt("Derating-Bereich"), a.U2, (a.U2 - 100) * a.I2 / 1000);
  Kit.FinishDiagram(PaintBox1);
}

void Toperationareaform::PaintBox2Paint() {
  const int m = Host().AntiAliasMode();
  const OperatingArea a(Host().InputRangeEdits());
  // U2 * I2 gives back the full power when U2 is at least 1 V: 10 kW at 800 V is 12.5 A, so top is
  // 10.
  Frame(Kit, PaintBox2, m, "P/U-Arbeitsbereich", "Pac [kW]", a.U2 * a.I2 / 1000, a);
  Outline(Kit, m, Qt::black, a, [](double, double P) { return P / 1000; });
  Kit.TextAt(Qt::blue, qzt("Imax-Bereich"), a.in.Uinmin, (a.U1 - 100) * a.Itop / 1000);
  Kit.TextAt(Qt::red, qzt("MPP-Bereich"), a.U1, (a.U2 - 100) * a.I2 / 1000);
  Kit.TextAt(Qt::black, qzt("Derating-Bereich"), a.U2, (a.U2 - 100) * a.I2 / 1000);
  Kit.FinishDiagram(PaintBox2);
}
