#pragma once
// Diagram kit: 2-D and 3-D diagrams drawn into a supersampled off-screen
// image and reduced onto a paint box.
//
// Usage (one DiagramKit per window, kept as a member; m = the main window's
// supersampling factor, Host().AntiAliasMode(); every length handed to the
// kit is in buffer pixels, i.e. the screen length times m):
//
//   // 2-D
//   kit_.Prepare2DDiagram(box->size(), m, {title, "U [V]", "I [A]", 0, 800, 0, 50});
//   kit_.SetPen(Qt::blue, 2 * m);
//   kit_.MoveTo(x0, y0); kit_.DrawTo(x1, y1); ...      // data units
//   kit_.LegendEntry("Kurve 1");                        // takes the pen colour
//   kit_.TextAt(Qt::red, "MPP-Bereich", x, y);
//   kit_.FinishDiagram(box);                            // legend, reduction, shows it
//   // Tick steps default to (max - min) / 12 (Frame2DSpec::xStep/yStep = 0); a
//   // step that is zero, negative or not finite falls back to that default.
//   // Own frames: SizeBuffer, Start, PlotArea, TitleFont/Title, LabelFont,
//   // XAxis/YAxis, ..., FinishDiagram(box, 0) puts the legend at the top edge.
//   // Dashed lines: SetLineStyle(DiagramLineStyle::Dash, 8).
//
//   // 3-D
//   Frame3DSpec f; f.title = ...; f.xMin.. f.zMax; f.xCaption ...; f.yFactor/zFactor/zoom
//   kit_.Prepare3DDiagram(box->size(), m, f, view_);    // view_ : DiagramViewState
//   kit_.MoveTo3D(x, y, z); kit_.DrawTo3D(x, y, z);
//   kit_.Marker3D(view_.PaintSymbol, 5 * m, Qt::red, x, y, z);
//   kit_.FinishDiagram(box);
//
//   // Exports: the kit repaints through the window's paint routine first, so
//   // the picture is always this window's own, freshly drawn.
//   kit_.SetPaintRoutine([this] { RepaintGraph(); });
//   kit_.SaveBitmap(path);          // BMP (24 bit) of the full buffer; PNG for ".png"
//   kit_.SaveVector(path, scale);   // SVG, drawing size, margins and pens times scale
//   kit_.CopyToClipboard();
//   ExportDiagramPicture(kit_, spec, scale);  // save dialog + message (diagramexport.h)
//
//   // Tests: kit.SetRecorder(&rec) records every primitive (DiagramRecorder, recorder.h).
//
// Mouse navigation of 3-D views: DiagramBox (diagrambox.h) emits the mouse
// events; the pure functions below change a DiagramViewState.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class DiagramBox;
class QSvgGenerator;
class DiagramRecorder;
struct DiagramItem;

// ---- view state and mouse navigation of the 3-D views

struct DiagramViewState {
  int PaintScale = 100;    // zoom of the 3-D box, percent
  int PaintPosition = 35;  // azimuth, degrees
  int PaintHeight = 20;    // elevation, degrees
  int PaintMode = 4;       // frame style
  int PaintSymbol = 2;     // marker kind of calculation points
  int MouseOverPaintbox = 0;  // 0 over the box, -1 after it left
  QPoint LastMouseDown;
  bool MouseIsDown = false;  // views leave out grid lines while set
};

constexpr int kMinPaintScale = 3;
constexpr int kMaxPaintScale = 2000;

void NavMouseEnter(DiagramViewState& s);
void NavMouseLeave(DiagramViewState& s);
void NavMousePress(DiagramViewState& s, QPoint pos);
void NavMouseRelease(DiagramViewState& s);
// Exactly the left button: both angles held within 0..90. Exactly the right
// button: azimuth wraps (below 0 -> 359, 360 or more -> 0), elevation held
// within -90..90. Anything else (other buttons, modifiers): nothing.
// Returns true when the view changed (the caller repaints).
bool NavMouseMove(DiagramViewState& s, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
// Wheel steps (positive up): PaintScale +3 per step up, -3 per step down,
// only while the mouse is over the box; held within kMinPaintScale..kMaxPaintScale.
bool NavMouseWheel(DiagramViewState& s, int steps);
// One auto-rotation step: azimuth + 1, 360 becoming 0.
void NavAutoRotate(DiagramViewState& s);

// ---- axes

// The ends of an axis made usable: ascending, finite (else 0..1) and apart
// (equal ends are widened by a tenth of their value, or by 1 around 0).
void NormaliseRange(double& lo, double& hi);
// Default tick step of an axis from min to max: (max - min) / 12.
double DefaultTickStep(double min, double max);
// Tick values from the lower end of [min, max] (ends in either order) in
// steps of `step`. A step that is zero, negative, not finite or would give
// more than 500 ticks is replaced by a rounded step of about a twelfth of
// the range; an empty or non-finite range gives no ticks.
std::vector<double> TickValues(double min, double max, double step);
// The axis label of a tick value: decimals from the step, user locale.
QString TickLabel(double value, double step);

// ---- the kit

// Registers the diagram fonts of `folder` (lmroman12/17-regular.otf) once per
// run; the program's main window registers them itself, tests and benchmarks
// call this.
void RegisterDiagramFonts(const QString& folder);
// The supersampled buffer reduced by `m` in both directions (mean of each
// m × m block, rounded; m = 1 gives the image itself).
QImage ReduceImage(const QImage& src, int m);

enum class DiagramLineStyle { Solid, Dash, Dot };

struct Frame2DSpec {
  QString title, xCaption, yCaption;
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  double xStep = 0, yStep = 0;  // 0: DefaultTickStep
  bool zeroLines = true;
  // Margins in screen pixels (times m inside).
  int left = 50, right = 50, top = 75, bottom = 50;
};

struct Frame3DSpec {
  QString title, xCaption, yCaption, zCaption;
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1, zMin = 0, zMax = 1;
  // Length of the y and z axis relative to x: y data times yFactor, z data
  // times zFactor, in x units. Not finite or not above 0: the axis as long as x.
  double yFactor = 1, zFactor = 0.5;
  double zoom = 100.0 / 75;
  std::array<int, 3> textOrientation{2, 2, 2};  // 0 straight near, 1 straight far, 2 turned
  bool grid = true;          // grid lines on the walls (off while dragging)
  QColor fill = Qt::white;   // wall fill
  int margin = 20;           // all four margins, screen pixels (times m inside)
};

// Options 100, 110 and 120 (SetOption3D) belong to the x, y and z axis of the
// 3-D frame: 0 no ticks, 1 tick labels, 2 tick marks, 3 both.
// Frame styles of Frame3D: 0 nothing, 1 box edges, 2 back walls, 3 back walls
// with grid, 4 back walls with grid, ticks and tick labels.
// Marker kinds: 0 none, 1 square, 2 circle, 3 triangle, 4 cross, 5 plus, 6 diamond.

class DiagramKit {
 public:
  DiagramKit();
  ~DiagramKit();
  DiagramKit(const DiagramKit&) = delete;
  DiagramKit& operator=(const DiagramKit&) = delete;

  // The paint routine of the owning window (used by the exports).
  void SetPaintRoutine(std::function<void()> paint) { paint_ = std::move(paint); }
  // Records every primitive into `rec` as well (nullptr: stop recording).
  void SetRecorder(DiagramRecorder* rec) { recorder_ = rec; }

  // ---- the Part-level frames
  // Sizes the buffer, starts, draws the standard 2-D frame: margins, silver
  // grid, title, axes with ticks and captions, zero lines; clears the legend.
  void Prepare2DDiagram(QSize box, int m, const Frame2DSpec& f);
  // Sizes the buffer, starts, draws the 3-D box of `f` in the view of `v`.
  void Prepare3DDiagram(QSize box, int m, const Frame3DSpec& f, const DiagramViewState& v);
  // Legend centred on the buffer's middle with its top at legendTop (buffer
  // pixels; < 0: 50 × m), finish, reduction; shows the picture on `box`
  // (may be nullptr).
  void FinishDiagram(DiagramBox* box, double legendTop = -1);

  // ---- buffer
  // Sets the buffer to box × m when it differs (not cleared here).
  void SizeBuffer(QSize box, int m);
  const QImage& Buffer() const { return buffer_; }
  int Factor() const { return m_; }
  QSize BoxSize() const { return box_; }
  // The buffer reduced onto the paint box by the last Finish.
  const QImage& Picture() const { return picture_; }

  // ---- primitive kit operations
  void Start();  // clears white, black pen of width m, label font
  void PlotArea(double left, double right, double top, double bottom);  // margins, px
  void SetGridColor(const QColor& c) { gridColor_ = c; }
  void ClearLegend() { legend_.clear(); }
  void TitleFont();  // "LM Roman 17" (else a serif) at 17 × m pt
  void LabelFont();  // "LM Roman 12" (else a serif) at 12 × m pt
  const QFont& Font() const { return font_; }
  void Title(const QString& text);
  void XAxis(const QString& caption, double min, double max, double step);
  void YAxis(const QString& caption, double min, double max, double step);
  void SetPen(const QColor& c, double width);
  void SetLineStyle(DiagramLineStyle s, double dash = 8);
  QColor PenColor() const { return pen_; }
  double PenWidth() const { return penWidth_; }
  void MoveTo(double x, double y);
  void DrawTo(double x, double y);
  void LegendEntry(const QString& text);
  void TextAt(const QColor& c, const QString& text, double x, double y);
  void Marker(int kind, double size, const QColor& c, double x, double y);
  void DrawLegend(double centreX, double top);
  void Finish();

  // ---- 3-D
  void SetOption3D(int id, int value);
  void Box3D(double x0, double x1, double y0, double y1, double z0, double z1, double yFactor,
             double zFactor, double zoom);
  void AxisTitles3D(const QString& x, const QString& y, const QString& z, int ox, int oy, int oz);
  void View3D(double azimuth, double elevation);
  void Frame3D(int mode, const QColor& fill, bool grid = true);
  void MoveTo3D(double x, double y, double z);
  void DrawTo3D(double x, double y, double z);
  void Marker3D(int kind, double size, const QColor& c, double x, double y, double z);
  void TextAt3D(const QColor& c, const QString& text, double x, double y, double z);
  // Buffer pixel of a 3-D data point in the current view.
  QPointF Project3D(double x, double y, double z) const;
  // Buffer pixel of a 2-D data point.
  QPointF Map2D(double x, double y) const;
  // Depth of a 3-D data point in the current view (larger: farther away).
  double Depth3D(double x, double y, double z) const;

  // ---- own drawings in buffer pixels (recorded with their role)
  // A filled polygon; an invalid outline colour draws no outline.
  void FillPolygon(const QPolygonF& px, const QColor& fill, const QColor& outline, double width,
                   const QString& role, std::vector<std::array<double, 3>> data = {});
  // A vertical gradient from `top` to `bottom` over `px` (recorded as a Rect).
  void GradientRect(const QRectF& px, const QColor& top, const QColor& bottom, const QString& role);
  // Text at a buffer pixel, aligned by `align` (Qt::Alignment flags).
  void TextPx(const QPointF& at, int align, const QString& text, const QColor& c, const QString& role);
  // Width and height of a text in the current font, buffer pixels.
  QSizeF MeasureText(const QString& text) const { return TextSize(text) / scale_; }
  // The current font at `pixels` buffer pixels.
  void SetFontPixels(const QString& family, double pixels);

  // ---- exports (each repaints through the paint routine first)
  bool SaveBitmap(const QString& path);
  bool SaveVector(const QString& path, int scale);
  void CopyToClipboard();
  // The image the bitmap exports write (full buffer, freshly painted).
  QImage ExportImage();

 private:
  struct Axis {
    QString caption;
    double lo = 0, hi = 1, step = 0;
    bool set = false;
  };
  struct LegendItem {
    QString text;
    QColor color;
  };
  void Flush();
  bool Painting() const;
  void Record(DiagramItem item);
  void DrawLine(const QPolygonF& pts, const QPen& pen, const QString& role, bool clip,
                std::vector<std::array<double, 3>> data);
  void DrawText(const QPointF& at, int align, const QString& text, const QColor& c, const QString& role,
                double angle = 0, std::vector<std::array<double, 3>> data = {});
  void DrawMarkerAt(QPointF p, int kind, double size, const QColor& c, std::vector<std::array<double, 3>> data);
  QSizeF TextSize(const QString& text) const;
  QPen MakePen(const QColor& c, double width) const;  // width in buffer px, times the export scale
  QPen CurvePen() const;
  void ApplyFont(const char* family, double points);
  void DrawYCaption();
  void Axis2D(bool vertical, const QString& caption, double min, double max, double step);
  void LineTo(const QPointF& p, const std::array<double, 3>& d, bool is3d);
  // 3-D helpers
  std::array<double, 3> Norm(double x, double y, double z) const;  // centred box coordinates
  QPointF ProjectNorm(const std::array<double, 3>& n) const;
  void DrawAxisLabels3D(int mode);

  std::function<void()> paint_;
  DiagramRecorder* recorder_ = nullptr;

  QImage buffer_, picture_;
  int m_ = 1;
  QSize box_;
  double scale_ = 1;  // vector export scale
  QPaintDevice* target_ = nullptr;  // the vector export's device while it runs
  QSvgGenerator* svg_ = nullptr;
  std::unique_ptr<QPainter> painter_;
  QSizeF size_;  // drawing size, px

  QRectF plot_;
  QColor gridColor_{192, 192, 192};
  std::vector<LegendItem> legend_;
  QFont font_;
  double fontPoints_ = 12;
  Axis xAxis_, yAxis_;
  std::vector<QRectF> taken_;  // title and legend boxes
  QString yCaption_;           // drawn by Finish
  QFont yCaptionFont_;
  double yCaptionPoints_ = 12;
  QColor pen_ = Qt::black;
  double penWidth_ = 1;
  DiagramLineStyle style_ = DiagramLineStyle::Solid;
  double dash_ = 8;
  QString curveRole_ = QStringLiteral("curve");
  QPolygonF path_;
  std::vector<std::array<double, 3>> pathData_;
  bool path3d_ = false;
  bool lastValid_ = false;
  QPointF lastPixel_;
  std::array<double, 3> last_{0, 0, 0};

  // 3-D
  std::array<int, 3> options_{3, 3, 3};  // 100, 110, 120: x, y, z tick labels
  std::array<double, 6> range_{0, 1, 0, 1, 0, 1};
  std::array<double, 3> len_{1, 1, 0.5};  // normalised axis lengths
  double zoom_ = 1;
  QPointF centre_;     // buffer pixel of the box centre
  double pxScale_ = 1;  // buffer pixels per normalised unit
  double azimuth_ = 35, elevation_ = 20;
  std::array<QString, 3> titles3_;
  std::array<int, 3> orient3_{2, 2, 2};
  bool have3d_ = false;
};
