/*
 * Shows a PDF page or picture on a canvas and lets the user drag axis handles and support points
 * over it. The canvas passes paint and mouse events to the form, which changes either cal_ or the
 * picture section at pdfpos, then repaints and rewrites the value labels. Handles and points are
 * kept in canvas pixels, so panning and zooming move the picture beneath them and not the points
 * with it. View caches the scaled section, therefore pictureGeneration_ has to rise whenever
 * picture_ is replaced. OK stores the converted points before it closes the dialog.
 */
#include "editors/digitiserform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "editors/pdfpages.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

namespace {

// Minimum canvas size, and the smallest area ResetPoints lays the handles out for.
constexpr int AreaWidth = 420, AreaHeight = 592;

int RoundInt(double v) { return RoundToInt(v); }

// A dash stands for a position without a value, as on an uncalibrated axis.
QString Value(std::optional<double> v) {
  if (!v) return QStringLiteral("–");
  return QString::fromStdString(FormatFixed(*v, 8, 3, UserDecimalSeparator()));
}

QDoubleSpinBox* FloatEdit(QWidget* parent, double value) {
  auto* e = new QDoubleSpinBox(parent);
  e->setDecimals(6);
  e->setSingleStep(0.1);
  e->setRange(-1e12, 1e12);
  e->setValue(value);
  // An explicit minimum width takes precedence over the size hint, which the range of 1e12 with
  // six decimals would make far wider than the panel needs.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-0000,000000")) + 30);
  e->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  return e;
}

QLabel* Label(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

// Disables the window and shows the busy cursor while an outside tool runs.
class Busy {
 public:
  // Meant as a local object: the destructor enables the window again even when the outside tool's
  // failure leaves the block as an exception.
  explicit Busy(QWidget* w) : w_(w) {
    w_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~Busy() {
    // Override cursors form a stack, so each one set needs exactly one restore.
    QApplication::restoreOverrideCursor();
    w_->setEnabled(true);
  }

 private:
  QWidget* w_;
};

}  // namespace

// The picture area: paints the form's view and hands the mouse to the form.
class DigitiserCanvas : public QWidget {
 public:
  explicit DigitiserCanvas(TDigitiserForm* form) : QWidget(form), form_(form) {
    setObjectName(QStringLiteral("PaintBox1"));
    // Without tracking, moves would arrive only while a button is held and the current point could
    // not follow the cursor.
    setMouseTracking(true);
    setMinimumSize(AreaWidth, AreaHeight);
    // Paint fills the whole area itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    form_->Paint(p);
  }
  void mousePressEvent(QMouseEvent* e) override { form_->MouseDown(e->position().toPoint(), e->button()); }
  void mouseMoveEvent(QMouseEvent* e) override {
    form_->MouseMove(e->position().toPoint(), e->buttons(), e->modifiers());
  }
  void mouseReleaseEvent(QMouseEvent*) override { form_->MouseUp(); }
  void wheelEvent(QWheelEvent* e) override {
    // Stored before Wheel, because the new scale runs ScaleChanged, which centres the section by
    // mousepoint.
    form_->mousepoint = e->position().toPoint();
    // One wheel notch is 120 units: a delta of 240 gives 2 steps and so 20 % more scale, a delta
    // below 120 gives none.
    const int steps = e->angleDelta().y() / 120;
    if (steps) form_->Wheel(steps);
    e->accept();
  }
  void enterEvent(QEnterEvent*) override { form_->Panel2->setFocus(); }
  // Once the cursor is gone, the readout returns to the origin, where both pixel distances are 0.
  void leaveEvent(QEvent*) override { form_->ShowValues(form_->cal_.PointZero.x(), form_->cal_.PointZero.y()); }

 private:
  TDigitiserForm* form_;
};

// Builds all controls with their start values first and connects the handlers afterwards, so that
// no handler runs on a half-built form. The two calls at the end then bring cal_ and the labels in
// line with the controls.
TDigitiserForm::TDigitiserForm(const DigitiserDesign& design, QWidget* parent)
    : QDialog(parent), design_(design) {
  BindText(this, design.caption);
  setModal(true);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  outer->addLayout(top, 1);

  PaintBox1 = new DigitiserCanvas(this);
  top->addWidget(PaintBox1, 1);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameShape(QFrame::StyledPanel);
  Panel2->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  Panel2->setFocusPolicy(Qt::ClickFocus);
  top->addWidget(Panel2);
  auto* g = new QGridLayout(Panel2);
  g->setContentsMargins(6, 6, 6, 6);
  g->setHorizontalSpacing(4);
  g->setVerticalSpacing(3);
  int row = 0;

  // Adds the three grid rows of one axis. The widget pointers come in by reference so that the
  // form's members are set, and `row` advances with the last widget of each row.
  auto axis = [&](const char* caption, QLabel*& unit, QDoubleSpinBox*& minEdit, double minV,
                  QDoubleSpinBox*& maxEdit, double maxV) {
    g->addWidget(Label(Panel2, caption), row, 0, 1, 2);
    unit = new QLabel(Panel2);
    g->addWidget(unit, row++, 2);
    g->addWidget(Label(Panel2, zt_noop("min")), row, 0);
    minEdit = FloatEdit(Panel2, minV);
    g->addWidget(minEdit, row++, 1, 1, 2);
    g->addWidget(Label(Panel2, zt_noop("max")), row, 0);
    maxEdit = FloatEdit(Panel2, maxV);
    g->addWidget(maxEdit, row++, 1, 1, 2);
  };
  axis(zt_noop("Y-Achse:"), ylbl, minyvalueedit, design.yMin, maxyvalueedit, design.yMax);
  axis(zt_noop("X-Achse:"), xlbl, minxvalueedit, design.xMin, maxxvalueedit, design.xMax);

  CheckBox1 = new QCheckBox(Panel2);
  BindText(CheckBox1, "X/Y-Achse tauschen");
  CheckBox1->setChecked(design.swap);
  g->addWidget(CheckBox1, row++, 0, 1, 3);
  UseLogarithmicXCheckbox = new QCheckBox(Panel2);
  BindText(UseLogarithmicXCheckbox, "Log(X)");
  UseLogarithmicYCheckbox = new QCheckBox(Panel2);
  BindText(UseLogarithmicYCheckbox, "Log(Y)");
  for (QCheckBox* c : {UseLogarithmicXCheckbox, UseLogarithmicYCheckbox})
    BindTip(c, "Ist diese Option aktiviert, wird eine logarithmische Skalierung der Achse angenommen");
  auto* logs = new QHBoxLayout;
  logs->addWidget(UseLogarithmicXCheckbox);
  logs->addWidget(UseLogarithmicYCheckbox);
  g->addLayout(logs, row++, 0, 1, 3);

  g->addWidget(Label(Panel2, zt_noop("Skalierung:")), row, 0, 1, 1);
  ScaleEdit = new QSpinBox(Panel2);
  ScaleEdit->setRange(10, 1000);
  ScaleEdit->setSingleStep(10);
  ScaleEdit->setValue(100);
  ScaleEdit->setSuffix(QStringLiteral(" %"));
  g->addWidget(ScaleEdit, row++, 1, 1, 2);
  ResetBtn = new QPushButton(Panel2);
  BindText(ResetBtn, "Reset");
  g->addWidget(ResetBtn, row++, 0, 1, 3);
  KeepAspectRatioCheckbox = new QCheckBox(Panel2);
  BindText(KeepAspectRatioCheckbox, "Seitenverhältnis sichern");
  KeepAspectRatioCheckbox->setChecked(true);
  g->addWidget(KeepAspectRatioCheckbox, row++, 0, 1, 3);

  PDFPageLbl = Label(Panel2, zt_noop("PDF-Seite:"));
  g->addWidget(PDFPageLbl, row, 0);
  PDFPageEdit = new QSpinBox(Panel2);
  // Only page 1 can be chosen until OpenPdf knows the page count.
  PDFPageEdit->setRange(1, 1);
  g->addWidget(PDFPageEdit, row, 1);
  MaxPageLbl = new QLabel(QStringLiteral("/x"), Panel2);
  g->addWidget(MaxPageLbl, row++, 2);
  PDFResolutionLbl = Label(Panel2, zt_noop("Bildauflösung:"));
  g->addWidget(PDFResolutionLbl, row, 0);
  PDFResolutionEdit = new QSpinBox(Panel2);
  PDFResolutionEdit->setRange(72, 600);
  PDFResolutionEdit->setValue(200);
  g->addWidget(PDFResolutionEdit, row, 1);
  DpiLbl = new QLabel(QStringLiteral("dpi"), Panel2);
  g->addWidget(DpiLbl, row++, 2);
  SetPdfControlsVisible(false);

  g->addWidget(Label(Panel2, zt_noop("Aktueller Punkt:")), row++, 0, 1, 3);
  currentvaluexlbl = new QLabel(Panel2);
  currentvalueylbl = new QLabel(Panel2);
  g->addWidget(currentvaluexlbl, row++, 0, 1, 3);
  g->addWidget(currentvalueylbl, row++, 0, 1, 3);

  g->addWidget(Label(Panel2, zt_noop("Stützpunkte:")), row, 0);
  value1lbl = new QLabel(QString::fromUtf8(design.value1), Panel2);
  value2lbl = new QLabel(QString::fromUtf8(design.value2), Panel2);
  g->addWidget(value1lbl, row, 1, Qt::AlignRight);
  g->addWidget(value2lbl, row++, 2, Qt::AlignRight);
  for (const char* label : design.rowLabels) {
    g->addWidget(Label(Panel2, label), row, 0);
    // One label per row goes into each list, so sx[i] and sy[i] belong to support point i;
    // ResetPoints creates as many points as there are row labels.
    for (auto* list : {&sx, &sy}) {
      auto* l = new QLabel(QStringLiteral("0,000"), Panel2);
      l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("-0000,000")));
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      list->push_back(l);
    }
    g->addWidget(sx.back(), row, 1);
    g->addWidget(sy.back(), row++, 2);
  }
  g->setRowStretch(row, 1);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(2, 1);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 6, 6, 6);
  OKBtn = new QPushButton(this);
  BindText(OKBtn, "OK");
  CancelBtn = new QPushButton(this);
  BindText(CancelBtn, "Abbrechen");
  ResetPointsBtn = new QPushButton(this);
  BindText(ResetPointsBtn, "Reset Stützpunkte");
  OpenPDForPictureBtn = new QPushButton(this);
  BindText(OpenPDForPictureBtn, "PDF oder Bild öffnen...");
  bar->addWidget(OpenPDForPictureBtn);
  bar->addWidget(ResetPointsBtn);
  bar->addStretch(1);
  bar->addWidget(OKBtn);
  bar->addWidget(CancelBtn);
  outer->addLayout(bar);
  // Enter in an axis edit must not close the window.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  connect(OKBtn, &QPushButton::clicked, this, Command([this] { OKBtnClick(); }));
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ResetPointsBtn, &QPushButton::clicked, this, Command([this] { ResetPoints(); }));
  connect(OpenPDForPictureBtn, &QPushButton::clicked, this, Command([this] { OpenSourceDialog(); }));
  // The scale has to be set first: if it changes, ScaleChanged moves pdfpos, and only the
  // assignment after it brings the section back to the top left corner.
  connect(ResetBtn, &QPushButton::clicked, this, [this] {
    ScaleEdit->setValue(100);
    pdfpos = QPoint(0, 0);
    PaintBox1->update();
  });
  for (QDoubleSpinBox* e : {minyvalueedit, maxyvalueedit, minxvalueedit, maxxvalueedit})
    connect(e, &QDoubleSpinBox::valueChanged, this, &TDigitiserForm::ReadCalibrationEdits);
  for (QCheckBox* c : {CheckBox1, UseLogarithmicXCheckbox, UseLogarithmicYCheckbox})
    connect(c, &QCheckBox::toggled, this, &TDigitiserForm::ReadCalibrationEdits);
  connect(KeepAspectRatioCheckbox, &QCheckBox::toggled, PaintBox1, qOverload<>(&QWidget::update));
  connect(ScaleEdit, &QSpinBox::valueChanged, this, &TDigitiserForm::ScaleChanged);
  // A changed resolution has no handler of its own; it is read at the next rendering.
  connect(PDFPageEdit, &QSpinBox::valueChanged, this, Command([this] {
    if (sourceIsPdf_) RenderPDFPage();
  }));

  resize(584, 631);
  // Places the handles while both axes still have equal bounds, so the labels show dashes until
  // ReadCalibrationEdits supplies the real bounds.
  ResetPoints();
  ReadCalibrationEdits();
}

// Defined here, where PdfPages is a complete type; the header only declares it, and the unique_ptr
// needs its destructor.
TDigitiserForm::~TDigitiserForm() = default;

// Bound texts are translated by RetranslateBound. The texts composed in ShowValues and the marks
// drawn by Paint are not bound, so both are produced again.
void TDigitiserForm::Retranslate() {
  RetranslateBound(this);
  ShowValues(cal_.PointZero.x(), cal_.PointZero.y());
  PaintBox1->update();
}

// The timer lets the show event finish before the source question opens its own dialog.
// OpenSourceDialog tests the visibility again, since the window may be closed by then.
void TDigitiserForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  downHandle_ = -1;
  // Each opening starts with the source choice; a restore from the task bar does not.
  if (!e->spontaneous()) QTimer::singleShot(0, this, Command([this] { OpenSourceDialog(); }));
}

void TDigitiserForm::hideEvent(QHideEvent* e) {
  // A window hidden during a drag may never get the button release, so the held handle is dropped
  // here.
  downHandle_ = -1;
  QDialog::hideEvent(e);
}

void TDigitiserForm::OpenSourceDialog() {
  if (!isVisible()) return;
  // The captions replace the standard buttons in their order: Yes is the PDF, No the picture,
  // Cancel keeps what is loaded and Close gives up the whole dialog.
  const int r = MessageDlgCaptions(qzt("Möchten Sie eine PDF- oder eine Bilddatei als Quelle öffnen?"),
                                   MsgDlgType::Confirmation, mb::Yes | mb::No | mb::Cancel | mb::Close,
                                   {qzt("&PDF-Datei"), qzt("&Bilddatei"), qzt("&Letzte Datei"), qzt("&Abbrechen")});
  if (r == mrClose) {
    reject();
    return;
  }
  if (r == mrYes || r == mrNo) {
    FileDialogSpec spec;
    spec.folder = lastFolder_;
    spec.filter = r == mrYes
                      ? qzt("PDF-Datei (*.pdf)|*.pdf|Alle Dateien (*.*)|*.*")
                      : qzt("Bilddateien (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|Alle Dateien (*.*)|*.*");
    const QString path = Prompts().OpenFileName(spec);
    if (!path.isEmpty()) {
      // Remembered before the file is read, so the next choice starts in this folder even if
      // opening fails.
      lastFolder_ = QFileInfo(path).absolutePath();
      if (r == mrYes) OpenPdf(path);
      else OpenPicture(path);
    }
  }
  downHandle_ = -1;
  PaintBox1->update();
}

bool TDigitiserForm::OpenPdf(const QString& path) {
  // Everything is read into local variables; the members change only after both the count and the
  // page have succeeded, which leaves the previous source intact on failure.
  auto fresh = std::make_unique<PdfPages>(PdfTool);
  QImage page;
  int count = 0, shown = 1;
  try {
    // Ends with the try block, so the window is enabled again before an error message appears.
    Busy busy(this);
    count = fresh->Open(path);
    // Keeps the page number from the previous file as far as possible: with 7 in the edit and 3
    // pages in the new file, page 3 is shown.
    shown = std::min(PDFPageEdit->value(), count);
    page = fresh->Page(shown, PDFResolutionEdit->value());
  } catch (const PdfError& e) {
    Prompts().ErrorBox(QString::fromStdString(e.what()));
    return false;
  }
  pdf_ = std::move(fresh);
  pdfFile_ = path;
  {
    // The new maximum or value would otherwise signal a change and make RenderPDFPage run for a
    // page that is already here.
    const QSignalBlocker block(PDFPageEdit);
    PDFPageEdit->setMaximum(count);
    PDFPageEdit->setValue(shown);
  }
  MaxPageLbl->setText(QStringLiteral("/%1").arg(count));
  SetPicture(std::move(page), true);
  return true;
}

bool TDigitiserForm::OpenPicture(const QString& path) {
  QImage image;
  try {
    image = LoadDatasheetPicture(path);
  } catch (const PdfError& e) {
    Prompts().ErrorBox(QString::fromStdString(e.what()));
    return false;
  }
  SetPicture(std::move(image), false);
  return true;
}

// Unlike SetPicture, this leaves pdfpos alone, so the same section stays in view when paging. On
// failure the old page remains on screen, although the edit already shows the new number.
bool TDigitiserForm::RenderPDFPage() {
  if (!pdf_) return false;
  QImage page;
  try {
    const int n = PDFPageEdit->value(), dpi = PDFResolutionEdit->value();
    // A page already rendered at this resolution needs no outside tool, so the window is not
    // disabled for it.
    if (pdf_->IsRendered(n, dpi)) {
      page = pdf_->Page(n, dpi);
    } else {
      Busy busy(this);
      page = pdf_->Page(n, dpi);
    }
  } catch (const PdfError& e) {
    Prompts().ErrorBox(QString::fromStdString(e.what()));
    return false;
  }
  picture_ = std::move(page);
  // Changes the key in View; without it the old page would still come from the cache.
  ++pictureGeneration_;
  PaintBox1->update();
  return true;
}

void TDigitiserForm::SetPicture(QImage image, bool pdf) {
  picture_ = std::move(image);
  ++pictureGeneration_;
  sourceIsPdf_ = pdf;
  // Releases the PDF, but pdfFile_ keeps its path; sourceIsPdf_ tells whether the picture comes
  // from it.
  if (!pdf) pdf_.reset();
  SetPdfControlsVisible(pdf);
  // The section starts at the top left corner again, while the chosen scale stays.
  pdfpos = QPoint(0, 0);
  PaintBox1->update();
}

void TDigitiserForm::SetPdfControlsVisible(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{PDFPageLbl, PDFPageEdit, MaxPageLbl, PDFResolutionLbl,
                                                    PDFResolutionEdit, DpiLbl})
    w->setVisible(on);
}

void TDigitiserForm::ResetPoints() {
  downHandle_ = -1;
  // A canvas below the minimum size counts as 420 x 592, which puts the handles at (20, 20), (20,
  // 572) and (400, 572).
  const int w = PaintBox1->width() >= AreaWidth ? PaintBox1->width() : AreaWidth;
  const int h = PaintBox1->height() >= AreaHeight ? PaintBox1->height() : AreaHeight;
  cal_.Reset(w, h, int(design_.rowLabels.size()), design_.pointStepX, design_.pointStepY);
  ShowValues(cal_.PointZero.x(), cal_.PointZero.y());
  PaintBox1->update();
}

// Rereads all the calibration controls, whichever one changed. The X edits belong to the
// horizontal screen axis even when the axes are swapped; SwapAxes affects only the units and which
// value counts as the caller's X.
void TDigitiserForm::ReadCalibrationEdits() {
  cal_.YAxis = {minyvalueedit->value(), maxyvalueedit->value(), UseLogarithmicYCheckbox->isChecked()};
  cal_.XAxis = {minxvalueedit->value(), maxxvalueedit->value(), UseLogarithmicXCheckbox->isChecked()};
  cal_.SwapAxes = CheckBox1->isChecked();
  PaintBox1->update();
  ShowValues(cal_.PointZero.x(), cal_.PointZero.y());
}

// Takes a canvas position and rewrites all labels that depend on the calibration. xlbl, ylbl and
// the current point follow the screen axes, whereas the columns sx and sy follow the caller's
// quantities. Swapping therefore exchanges the units in the former and the values in the latter.
void TDigitiserForm::ShowValues(int x, int y) {
  const QString u1 = InputUnit, u2 = OutputUnit;
  value1lbl->setText('[' + u1 + ']');
  value2lbl->setText('[' + u2 + ']');
  const bool swap = cal_.SwapAxes;
  xlbl->setText(swap ? u2 : u1);
  ylbl->setText(swap ? u1 : u2);
  // The distance counts in pixels from the origin. Value and unit are inserted by one call, so a
  // percent sign in the unit text is not taken for a placeholder.
  currentvaluexlbl->setText(QStringLiteral("X: %1 -> %2 [%3]")
                                .arg(x - cal_.PointZero.x())
                                .arg(Value(cal_.PixelToX(x)), swap ? u2 : u1));
  // Screen rows grow downwards, so the difference is reversed: with the origin in row 572, row 472
  // shows 100.
  currentvalueylbl->setText(QStringLiteral("Y: %1 -> %2 [%3]")
                                .arg(cal_.PointZero.y() - y)
                                .arg(Value(cal_.PixelToY(y)), swap ? u1 : u2));
  // Both limits are needed because Calibration() lets callers change the number of points, while
  // the labels stay as built.
  for (size_t i = 0; i < sx.size() && i < cal_.Points.size(); ++i) {
    const QPoint p = cal_.Points[i];
    const auto h = cal_.PixelToX(p.x()), v = cal_.PixelToY(p.y());
    sx[i]->setText(Value(swap ? v : h));
    sy[i]->setText(Value(swap ? h : v));
  }
}

void TDigitiserForm::OKBtnClick() {
  // With a problem the dialog stays open, so the handles or bounds can be corrected.
  const QString problem = cal_.Problem();
  if (!problem.isEmpty()) {
    Prompts().MessageDlg(problem, MsgDlgType::Warning, mb::OK, {});
    return;
  }
  StuetzpunkteConverted = cal_.Converted();
  accept();
}

// Centres the visible section on the cursor's relative place in the whole picture. 50 / scale is
// half the visible share: with a picture 1000 pixels wide, a canvas of 500, the cursor at 250 and
// 200 %, the left edge becomes 500 - 250 = 250, and pixels 250 to 749 are visible.
void TDigitiserForm::ScaleChanged() {
  if (!picture_.isNull() && PaintBox1->width() > 0 && PaintBox1->height() > 0) {
    const double scale = ScaleEdit->value();
    pdfpos.setX(RoundInt(double(mousepoint.x()) / PaintBox1->width() * picture_.width() -
                         picture_.width() * 50.0 / scale));
    pdfpos.setY(RoundInt(double(mousepoint.y()) / PaintBox1->height() * picture_.height() -
                         picture_.height() * 50.0 / scale));
  }
  PaintBox1->update();
}

// The spin box limits the result to 10 to 1000 %; at a limit nothing changes and ScaleChanged does
// not run.
void TDigitiserForm::Wheel(int steps) { ScaleEdit->setValue(ScaleEdit->value() + 10 * steps); }

// Returns the section of the picture scaled to the canvas. The picture must not be empty, since
// its width is a divisor; Paint checks this before the call.
const QImage& TDigitiserForm::View() {
  const int aw = PaintBox1->width(), ah = PaintBox1->height();
  const double scale = ScaleEdit->value();
  // Height at which the full canvas width keeps the picture's proportions: a picture of 1000 x
  // 1400 on a canvas 420 wide gives 588. Otherwise the picture is stretched to the canvas height.
  const int dh = KeepAspectRatioCheckbox->isChecked()
                     ? RoundInt(double(aw) * picture_.height() / picture_.width())
                     : ah;
  // Holds everything the result depends on. A further input to the drawing has to be added here,
  // or a stale image would be returned.
  const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                          .arg(pictureGeneration_)
                          .arg(aw)
                          .arg(ah)
                          .arg(dh)
                          .arg(scale)
                          .arg(pdfpos.x())
                          .arg(pdfpos.y());
  if (key == viewKey_) return view_;
  viewKey_ = key;
  view_ = QImage(aw, ah, QImage::Format_RGB32);
  view_.fill(Qt::white);
  // Source rectangle in picture pixels, mapped onto (0, 0, aw, dh).
  const QRect src(pdfpos, QSize(RoundInt(100.0 / scale * picture_.width()),
                                RoundInt(100.0 / scale * picture_.height())));
  // Panning can move the section beyond the picture; only the overlap is drawn and the rest stays
  // white.
  const QRect part = src.intersected(picture_.rect());
  if (part.isEmpty() || src.width() < 1 || src.height() < 1 || dh < 1) return view_;
  // Canvas pixels per picture pixel. If a section of 500 starts at -100 on a canvas 400 wide, the
  // factor is 0.8 and the picture begins at canvas column 80.
  const double fx = double(aw) / src.width(), fy = double(dh) / src.height();
  const QRect dest(QPoint(RoundInt((part.left() - src.left()) * fx), RoundInt((part.top() - src.top()) * fy)),
                   QSize(std::max(1, RoundInt(part.width() * fx)), std::max(1, RoundInt(part.height() * fy))));
  QPainter p(&view_);
  // Cutting out the visible part first avoids scaling picture areas that would not be seen.
  p.drawImage(dest.topLeft(),
              picture_.copy(part).scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return view_;
}

void TDigitiserForm::Paint(QPainter& p) {
  p.fillRect(PaintBox1->rect(), Qt::white);
  // Without a picture the handles are not drawn either.
  if (picture_.isNull() || picture_.width() == 0) return;
  p.drawImage(0, 0, View());
  // Drawn around the point, roughly as large as the area in which HitTest accepts a click.
  auto square = [&](QPoint c) { p.drawRect(QRect(c - QPoint(3, 3), c + QPoint(3, 3))); };
  p.setPen(Qt::red);
  p.setBrush(Qt::red);
  square(cal_.PointTop);
  square(cal_.PointZero);
  square(cal_.PointRight);
  p.drawPolyline(QList<QPoint>{cal_.PointTop, cal_.PointZero, cal_.PointRight});
  p.setPen(Qt::blue);
  p.setBrush(Qt::blue);
  for (const QPoint& q : cal_.Points) square(q);
  p.drawPolyline(QList<QPoint>(cal_.Points.begin(), cal_.Points.end()));
  p.setBrush(Qt::NoBrush);
  const QFontMetrics fm(p.font());
  auto mark = [&](QPoint c, const QString& text, QColor color) {
    // Centres the text on the point; adding the ascent to the baseline puts its upper edge 5
    // pixels below.
    p.setPen(color);
    p.drawText(QPoint(c.x() - fm.horizontalAdvance(text) / 2, c.y() + 5 + fm.ascent()), text);
  };
  mark(cal_.PointTop, qzt("Ymax"), Qt::red);
  mark(cal_.PointZero, qzt("Null"), Qt::red);
  mark(cal_.PointRight, qzt("Xmax"), Qt::red);
  // Points beyond the last mark stay without a label.
  for (size_t i = 0; i < cal_.Points.size() && i < design_.marks.size(); ++i)
    mark(cal_.Points[i], design_.translateMarks ? qzt(design_.marks[i]) : QString::fromUtf8(design_.marks[i]),
         Qt::blue);
}

void TDigitiserForm::MouseDown(QPoint pos, Qt::MouseButton button) {
  // Start of a possible pan; MouseMove measures the distance from here.
  mousedownpoint = pos;
  if (button != Qt::LeftButton) return;
  downHandle_ = cal_.HitTest(pos);
}

void TDigitiserForm::MouseMove(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  mousepoint = pos;
  // Compares for equality, so a second button or a modifier key suspends the drag and only the
  // readout follows.
  if (buttons == Qt::LeftButton && mods == Qt::NoModifier) {
    // The numbers are those of HitTest. With -1 nothing is held, and the drag pans the picture
    // instead.
    if (downHandle_ == 0) cal_.MoveTop(pos);
    else if (downHandle_ == 1) cal_.MoveZero(pos);
    else if (downHandle_ == 2) cal_.MoveRight(pos);
    else if (downHandle_ >= 3 && downHandle_ - 3 < int(cal_.Points.size())) cal_.Points[downHandle_ - 3] = pos;
    else if (!picture_.isNull() && PaintBox1->width() > 0 && PaintBox1->height() > 0) {
      // Turns canvas distance into picture pixels. With a picture 1000 wide, a canvas of 500 and
      // 200 %, dragging 10 pixels to the right changes pdfpos by 0.5 * 1000 * -10 / 500 = -10, so
      // the picture follows the cursor.
      const double f = 100.0 / ScaleEdit->value();
      pdfpos.setX(RoundInt(f * picture_.width() * (mousedownpoint.x() - pos.x()) / PaintBox1->width() + pdfpos.x()));
      pdfpos.setY(
          RoundInt(f * picture_.height() * (mousedownpoint.y() - pos.y()) / PaintBox1->height() + pdfpos.y()));
      // pdfpos already contains this movement; with the old start point the same distance would be
      // added again at the next move.
      mousedownpoint = pos;
    }
    PaintBox1->update();
  }
  ShowValues(pos.x(), pos.y());
}

void TDigitiserForm::MouseUp() { downHandle_ = -1; }
