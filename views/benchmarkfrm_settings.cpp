// The benchmark window's tab "Einstellungen": grid buttons, the prompt that
// fills the voltage grid, the step count and the live previews.
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <cmath>

#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "views/benchmarkfrm.h"

namespace {

// The most rows the prompt fills in.
constexpr long long kMaxGridRows = 1000;

QColor Colour(uint32_t packed) {
  uint8_t r = 0, g = 0, b = 0;
  UnpackRGB(packed, r, g, b);
  return QColor(r, g, b);
}

// Throws with the offending text in the message when ParseInt finds no number, so a caller that
// reads several parts stops at the first bad one.
long long WholeNumber(const QString& part) {
  const std::optional<long long> v = ParseInt(part.toStdString());
  if (!v) throw std::runtime_error(qzt("'%1' ist kein gültiger ganzzahliger Wert.").arg(part).toStdString());
  return *v;
}

void AddRow(QTableWidget* grid) { grid->setRowCount(grid->rowCount() + 1); }

// One row of the grid is the heading, as the step count subtracts it. The limit of 3 therefore
// keeps the heading and one value row: a grid of 3 rows shrinks to 2, a grid of 2 stays as it is.
void RemoveLastRow(QTableWidget* grid) {
  if (grid->rowCount() >= 3) grid->setRowCount(grid->rowCount() - 1);
}

}  // namespace

// The new row counts at once, even while its cell is still blank, because the step count goes by
// the number of rows and not by their contents.
void Tbenchmarkform::UinAddBtnClick() {
  AddRow(UinGrid);
  UpdateCalcStepCount();
}

void Tbenchmarkform::CosphiAddBtnClick() {
  AddRow(CosphiGrid);
  UpdateCalcStepCount();
}

void Tbenchmarkform::UinDeleteBtnClick() {
  RemoveLastRow(UinGrid);
  UpdateCalcStepCount();
}

void Tbenchmarkform::CosphiRemoveBtnClick() {
  RemoveLastRow(CosphiGrid);
  UpdateCalcStepCount();
}

// Offers a text "start,end,count" for editing and fills the column with that many evenly spaced
// whole numbers, both ends included: 400,1000,3 gives 400, 700 and 1000. A part that is no whole
// number throws before the grid is touched.
void Tbenchmarkform::UinAdd2BtnClick() {
  // The current preset's input-voltage range; a fixed series without one.
  QString answer = QStringLiteral("400,1000,3");
  const int preset = Host().PresetBoxItemIndex();
  const auto& presets = Engine().CircuitData;
  if (preset >= 0 && static_cast<size_t>(preset) < presets.size()) {
    // Rounded to whole numbers, because the same text is read back through WholeNumber.
    const TDCAC& d = presets[static_cast<size_t>(preset)].DCAC;
    answer = QStringLiteral("%1,%2,3")
                 .arg(static_cast<long long>(RoundHalfEven(d.Uinmin)))
                 .arg(static_cast<long long>(RoundHalfEven(d.Uinmax)));
  }
  const std::optional<QString> typed =
      Prompts().InputQuery(qzt("Parameterschar eingeben"),
                           qzt("Bitte geben Sie einen Start- und Endwert, sowie eine Anzahl ein. Die einzelnen "
                               "Schritte werden danach automatisch berechnet und eingefügt: Start,Ende,Anzahl"),
                           answer);
  if (!typed) return;  // Cancel leaves the grid as it was
  // QString::split keeps blank parts, so "400,,3" still counts as three parts and it is
  // WholeNumber that has to judge the middle one.
  const QStringList parts = typed->split(',');
  if (parts.size() != 3) throw std::runtime_error(qzt("'%1' ist kein gültiger ganzzahliger Wert.").arg(*typed).toStdString());
  const long long start = WholeNumber(parts[0]);
  const long long end = WholeNumber(parts[1]);
  const long long count = WholeNumber(parts[2]);
  // The step width divides by count - 1, so a single value would divide by zero. The upper limit
  // also keeps the cast to int below in range.
  if (count > 1 && count <= kMaxGridRows) {
    QStringList values;
    for (long long l = 0; l < count; ++l) {
      // Each value is computed from the start and not from the previous one, so rounding does not
      // add up: 0,10,4 gives 0, 3, 7, 10. An end below the start gives a falling series, and a
      // range narrower than the count repeats values.
      const double v = static_cast<double>(start) +
                       (static_cast<double>(end) - static_cast<double>(start)) / static_cast<double>(count - 1) *
                           static_cast<double>(l);
      values << QString::number(static_cast<long long>(RoundHalfEven(v)));
    }
    // One row more than there are values, for the heading; its present text is passed along so
    // that it survives the refill.
    FillGridColumn(UinGrid, static_cast<int>(count) + 1, GridCell(UinGrid, 0), values);
  } else {
    Prompts().ShowMessage(qzt("Eingabe ungültig."));
  }
  UpdateCalcStepCount();
}

// Multiplies the sizes of the nested calculation loops. With 20 power steps, 2 cosphi rows, 3
// voltages, 10 loss fractions and 100 integration steps that is 20 * 6 * 10 * 100 = 120000. The
// product is formed in double, so large settings do not overflow an int.
void Tbenchmarkform::UpdateCalcStepCount() {
  double fractions = 0;
  for (const TDevice& d : Engine().Devices) fractions += static_cast<double>(d.LossFractions.size());
  // The heading row is taken off in both grids; the lower bound of 0 keeps a grid without rows
  // from giving a negative count.
  const double rows = static_cast<double>(std::max(0, CosphiGrid->rowCount() - 1)) *
                      static_cast<double>(std::max(0, UinGrid->rowCount() - 1));
  double steps = RoundHalfEven(PacStepCountEdit->value() * rows * fractions * IntegrationStepsEdit->value());
  if (CalcAllCircuits->isChecked()) steps *= static_cast<double>(Engine().CircuitData.size());
  NrOfCalcStepsLbl->setText(QString::fromStdString(FormatEngineering(1, false, steps, UserDecimalSeparator())) + ' ' +
                            qzt("Schritte"));
}

// ------------------------------------------------------------------ previews

void Tbenchmarkform::PaintBox2Paint() { PaintPreview(true); }
void Tbenchmarkform::PaintBox3Paint() { PaintPreview(false); }

// The frame is fixed before the curves are read, while the curves widen the session's ranges as
// they are drawn. A point beyond the current range therefore enlarges the axes at the next paint,
// not in this one.
void Tbenchmarkform::PaintPreview(bool efficiency) {
  TBenchmarkSession& s = *session_;
  DiagramKit& kit = efficiency ? preview1_ : preview2_;
  DiagramBox* box = efficiency ? PaintBox2 : PaintBox3;
  if (box->width() <= 0 || box->height() <= 0) return;
  const int m = std::max(1, Host().AntiAliasMode());
  // The ranges as the run left them; before a run or after its reset
  // (nothing calculated yet) a fixed range stands in.
  double pacmax = s.temp_pacmax / 1000;
  if (!std::isfinite(pacmax) || pacmax <= 0) pacmax = 1;
  double lo = efficiency ? s.temp_etamin : s.temp_plossmin / 1000;
  double hi = efficiency ? s.temp_etamax : s.temp_plossmax / 1000;
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) {
    lo = 0;
    hi = efficiency ? 100 : 1;
  }
  Frame2DSpec f;
  f.xCaption = qzt("Ausgangsleistung Pac [kW]");
  f.yCaption = efficiency ? qzt("Wirkungsgrad [%]") : qzt("Verlustleistung [kW]");
  f.xMin = 0;
  f.xMax = pacmax;
  f.xStep = pacmax / 12;
  f.yMin = lo;
  f.yMax = hi;
  f.yStep = (hi - lo) / 12;
  // Room for the tick labels and captions of the label font.
  f.left = 70;
  f.right = 25;
  f.top = 30;
  f.bottom = 55;
  kit.Prepare2DDiagram(box->size(), m, f);

  const int preset = s.global_circuitdata_index;
  if (preset >= 0 && static_cast<size_t>(preset) < s.ScharValues.size()) {
    const auto& rows = s.ScharValues[static_cast<size_t>(preset)];
    for (size_t c = 0; c < rows.size(); ++c) {
      const size_t uins = rows[c].size();
      for (size_t u = 0; u < uins; ++u) {
        const TScharValue& p = rows[c][u];
        // Gives every curve its own colour index as long as the rows are equally long: with 3
        // voltages, row 1 and voltage 2 give 2 + 1 * 3 = 5.
        kit.SetPen(Colour(GetPlotColor(static_cast<int>(u + c * uins))), 2.0 * m);
        // Steps not yet calculated are left out: the line resumes at the next calculated one.
        bool down = false;
        for (size_t k = 0; k < p.CalcValues.size(); ++k) {
          const TCalcValues& v = p.CalcValues[k];
          if (!v.Calculated) {
            down = false;
            continue;
          }
          const double pac = v.Pac, eta = v.Eta, ploss = v.Ploss;
          const double y = efficiency ? eta : ploss / 1000;
          if (down) kit.DrawTo(pac / 1000, y);
          else kit.MoveTo(pac / 1000, y);
          down = true;
          if (k == 0) continue;  // the first step does not widen the ranges
          if (efficiency) {
            // A zero efficiency is kept out of the minimum, as it would pull the lower end of the
            // axis down to 0.
            if (eta < s.temp_etamin && eta > 0) s.temp_etamin = eta;
            if (eta > s.temp_etamax) s.temp_etamax = eta;
          } else {
            if (ploss < s.temp_plossmin) s.temp_plossmin = ploss;
            if (ploss > s.temp_plossmax) s.temp_plossmax = ploss;
          }
          if (pac > s.temp_pacmax) s.temp_pacmax = pac;
        }
      }
    }
  }
  kit.FinishDiagram(box);
}

// Paints one horizontal bar per worker into an image that is kept between calls and made anew when
// the box changes its size.
void Tbenchmarkform::PaintBox4Paint() {
  const int w = PaintBox4->width(), h = PaintBox4->height();
  if (w <= 0 || h <= 0) return;
  if (BufferProgress.size() != QSize(w, h)) BufferProgress = QImage(w, h, QImage::Format_RGB32);
  BufferProgress.fill(Qt::white);
  QPainter p(&BufferProgress);
  p.setPen(QColor(192, 192, 192));
  p.drawRect(0, 0, w - 1, h - 1);
  // The values are copied while a run exists, so the last state stays visible once there is no
  // current run.
  if (const TBenchmarkRun* run = session_->CurrentRun()) {
    workerProgress_.resize(run->WorkerCount());
    for (size_t i = 0; i < workerProgress_.size(); ++i) workerProgress_[i] = run->WorkerProgress(i);
  }
  const TScharValues& g = session_->ScharValues;
  if (!g.empty() && !g[0].empty() && !g[0][0].empty() && !g[0][0][0].CalcValues.empty()) {
    const int n = static_cast<int>(workerProgress_.size());
    p.setPen(Qt::black);
    for (int i = 0; i < n; ++i) {
      const double f = std::clamp(workerProgress_[static_cast<size_t>(i)], 0.0, 1.0);
      const auto pos = static_cast<int32_t>(RoundHalfEven(100 * f));
      p.setBrush(Colour(ColorRamp3(0, 50, 100, pos, PackRGB(255, 0, 0), PackRGB(255, 255, 0), PackRGB(0, 255, 0), 255)));
      double top = 0, bottom = 0;
      // The spacing shrinks as bars are added: up to 9 stand 4 pixels apart, up to 19 one pixel,
      // and beyond that they overlap by one. With h = 104 and 4 bars the first covers 4 to 25 and
      // the second starts at 29.
      if (n <= 9) {
        top = (h - 4.0) / n * i + 4;
        bottom = (h - 4.0) / n * (i + 1);
      } else if (n <= 19) {
        top = i * (h - 1.0) / n + 1;
        bottom = (i + 1) * (h - 1.0) / n;
      } else {
        top = i * double(h) / n - 1;
        bottom = (i + 1) * double(h) / n;
      }
      const int left = 4, right = static_cast<int>(RoundHalfEven(f * (w - 8))) + 4;
      const int t = static_cast<int>(RoundHalfEven(top)), b = static_cast<int>(RoundHalfEven(bottom));
      // QRect counts both corner points as inside, hence the -1 on the right and bottom edges.
      p.drawRect(QRect(QPoint(left, t), QPoint(right - 1, b - 1)));
    }
  }
  // The painter has to let go of the image before it is passed on.
  p.end();
  PaintBox4->SetPicture(BufferProgress);
}
