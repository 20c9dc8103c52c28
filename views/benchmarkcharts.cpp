/*
 * Turns presets, devices and benchmark results into three charts: chip area per preset, the split
 * of losses at one operating point, and a comparison of presets at one point. Free functions first
 * build plain data with finished texts and axis limits; the widget class keeps the latest data of
 * each chart and fills the Qt series from it. Sliders, boxes and a timer cause a new calculation,
 * while style changes redraw from the kept data. Value marks on bars are separate text items
 * placed after values and axes are set. Pictures are taken from the chart views.
 */
#include "views/benchmarkcharts.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts>
#include <algorithm>
#include <stdexcept>

#include "engine/devices.h"
#include "engine/helpers.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/diagram/diagramexport.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Fixed2(double v, char sep) { return Q(FormatFixed(v, 15, 2, sep)); }
QString Eng(double v, char sep) { return Q(FormatEngineering(2, false, v, sep)) + QStringLiteral("W"); }

bool PointCalculated(const TScharValue& v) { return static_cast<bool>(v.Calculated); }

}  // namespace

// ---------------------------------------------------------------- data

ChipAreaChartData BuildChipAreaChart(const TCircuitList& presets, const TDeviceList& devices) {
  // Adds up the chip area of all devices for every preset, with IGBTs and MOSFETs in one sum and
  // diodes in the other. Devices of other types, such as resistors, count in neither.
  ChipAreaChartData r;
  double maxSwitch = 0, maxDiode = 0;
  for (const TCircuitData& c : presets) {
    double sw = 0, di = 0;
    for (const TDevice& d : devices) {
      const TDeviceSetup s = LookupDeviceSetup(c, d);
      // Dividing by 100 turns mm² into the cm² of the axis. A chip of 50 mm² with 2 in series, 3
      // in parallel and a multiplier of 6 gives 0.5 × 2 × 3 × 6 = 18 cm².
      const double a = d.Chiparea / 100 * s.UsedChipsInSerial * s.UsedChipsInParallel * d.lossmultiplicator;
      if (d.DeviceType == DeviceIGBT || d.DeviceType == DeviceMOSFET) sw += a;
      else if (d.DeviceType == DeviceDiode) di += a;
    }
    // Both vectors get an entry for every preset, even with area 0. They stay equally long, and
    // the labels of Switch can serve as categories for both.
    r.Switch.push_back({Q(c.Description), sw, chartcolors::Red});
    r.Diode.push_back({Q(c.Description), di, chartcolors::Blue});
    maxSwitch = std::max(maxSwitch, sw);
    maxDiode = std::max(maxDiode, di);
  }
  // The extra 15 % leave room for the marks above the highest bar. Without any area this is 0,
  // which FillBars replaces by 1.
  r.axisMax = 1.15 * std::max(maxSwitch, maxDiode);
  return r;
}

// Describes one grid point, either for one device or summed over all. An index outside the data
// returns with valid still false, and the caller then keeps what it shows. A point that exists but
// has no results is valid with texts and without slices.
LossDistributionData BuildLossDistribution(const TScharValues& grid, const TDeviceList& devices, int preset,
                                           int c, int u, int k, int device, bool sumAll, char sep) {
  LossDistributionData r;
  // Negative values are sorted out before the casts below, where -1 from a box without selection
  // would turn into a huge index.
  if (preset < 0 || device < 0 || c < 0 || u < 0 || k < 0) return r;
  if (static_cast<size_t>(preset) >= grid.size() || static_cast<size_t>(c) >= grid[preset].size() ||
      static_cast<size_t>(u) >= grid[preset][c].size())
    return r;
  const TScharValue& p = grid[preset][c][u];
  // This applies to the summed view too, because the junction temperature is taken from the row of
  // the selected device.
  if (static_cast<size_t>(device) >= p.ThreadDevices.size()) return r;
  // The device list is indexed by position only in the single-device branch, so the summed view
  // can do without this check.
  if (!sumAll && static_cast<size_t>(device) >= devices.size()) return r;
  const TThreadDevice& row = p.ThreadDevices[device];
  if (static_cast<size_t>(k) >= row.ConductionLossValues.size() || static_cast<size_t>(k) >= p.CalcValues.size())
    return r;
  r.valid = true;
  r.calculated = PointCalculated(p);
  r.cosphi = QStringLiteral("cosφ: ") + Fixed2(p.cosphi, sep);
  r.uin = QStringLiteral("Uin: ") + Q(FormatGeneral(p.Uin, sep)) + QStringLiteral(" V");
  r.pac = QStringLiteral("Pac: ") + Eng(p.CalcValues[k].Pac, sep);
  r.euroEta = QStringLiteral("η_Euro: ") + Fixed2(p.EuroEta, sep) + QStringLiteral(" %");
  r.cecEta = QStringLiteral("η_CEC: ") + Fixed2(p.CecEta, sep) + QStringLiteral(" %");
  r.etaMax = QStringLiteral("η_max: ") + Fixed2(p.EtaMax, sep) + QStringLiteral(" %");
  r.plossMax = QStringLiteral("P_LossMax: ") + Eng(p.PlossMax, sep);
  // Even when losses are summed, this is the temperature of the one selected device.
  r.junction = QStringLiteral("T_Junction: ") + QString::number(RoundToInt(row.CalculatedJunctionTemperature)) +
               QStringLiteral(" °C");
  if (!r.calculated) return r;  // no slices for a point without results
  // Just the conduction losses were checked for index k. A shorter vector of another loss kind
  // counts as 0 here instead of being read past its end.
  const auto at = [k](const std::vector<double>& v) { return static_cast<size_t>(k) < v.size() ? v[k] : 0.0; };
  if (sumAll) {
    // The order is switch conduction, switch-on, switch-off, diode conduction, diode recovery,
    // resistor conduction. The names and colours below follow the same order.
    double s[6] = {0, 0, 0, 0, 0, 0};
    for (const TThreadDevice& t : p.ThreadDevices) {
      // Rows are matched to devices by ID, not by position, and rows of unknown devices are
      // skipped. The index found is used in the passed list, so that must be the engine's list.
      const int i = FindDeviceIndex(t.ID);
      if (i < 0 || static_cast<size_t>(i) >= devices.size()) continue;
      const TDevice& d = devices[i];
      // The multiplier stands for devices that are calculated once but present several times. Two
      // IGBT rows with 10 W each and factors 3 and 6 add 30 + 60 = 90 W, shown as 0.09 kW.
      const double f = d.lossmultiplicator;
      if (d.DeviceType == DeviceIGBT || d.DeviceType == DeviceMOSFET) {
        s[0] += at(t.ConductionLossValues) * f;
        s[1] += at(t.SwitchOnLossValues) * f;
        s[2] += at(t.SwitchOffLossValues) * f;
      } else if (d.DeviceType == DeviceDiode) {
        s[3] += at(t.ConductionLossValues) * f;
        s[4] += at(t.SwitchRecLossValues) * f;
      } else if (d.DeviceType == DeviceResistor) {
        s[5] += at(t.ConductionLossValues) * f;
      }
    }
    static const char* names[6] = {"P_IGBT_Cond", "P_IGBT_SwOn", "P_IGBT_SwOff",
                                   "P_Diode_Cond", "P_Diode_Rec", "P_Resistance_Cond"};
    const QColor colors[6] = {chartcolors::Red,  chartcolors::Orange,     chartcolors::Yellow,
                              chartcolors::Lime, chartcolors::LightGreen, chartcolors::Blue};
    // Shares of 0 get no slice, so the summed pie has no labels without an area.
    for (int i = 0; i < 6; ++i)
      if (s[i] > 0) r.slices.push_back({QString::fromLatin1(names[i]), s[i] / 1000, colors[i]});
  } else {
    // For a single device the values are those of the row itself, without the multiplier, and
    // slices are added even when they are 0.
    const TDevice& d = devices[device];
    r.slices.push_back({QStringLiteral("P_Cond"), at(row.ConductionLossValues) / 1000, chartcolors::Red});
    if (d.DeviceType == DeviceIGBT || d.DeviceType == DeviceMOSFET) {
      r.slices.push_back({QStringLiteral("P_SwOn"), at(row.SwitchOnLossValues) / 1000, chartcolors::Lime});
      r.slices.push_back({QStringLiteral("P_SwOff"), at(row.SwitchOffLossValues) / 1000, chartcolors::Blue});
    } else if (d.DeviceType == DeviceDiode) {
      r.slices.push_back({QStringLiteral("P_Rec"), at(row.SwitchRecLossValues) / 1000, chartcolors::Yellow});
    }
  }
  return r;
}

// Collects the same operating point from every preset. The axis limits come from the whole grid
// instead, so the axes stand still while the sliders move and bars can be compared between points.
ComparisonChartData BuildCircuitComparison(const TScharValues& grid, int c, int u, char sep) {
  ComparisonChartData r;
  // Tells whether preset i has the point. The index i itself is not checked and must lie within
  // the grid.
  const auto holds = [&](size_t i) {
    return c >= 0 && u >= 0 && static_cast<size_t>(c) < grid[i].size() &&
           static_cast<size_t>(u) < grid[i][c].size();
  };
  if (!grid.empty() && holds(0)) {
    // The texts come from the first preset and are set even when its point has no results. They
    // stay empty if it lacks the point, which Chart2TrackbarChange uses as a sign to keep its
    // labels.
    r.cosphi = QStringLiteral("cosφ: ") + Fixed2(grid[0][c][u].cosphi, sep);
    r.uin = QStringLiteral("Uin: ") + Q(FormatGeneral(grid[0][c][u].Uin, sep)) + QStringLiteral(" V");
  }
  // The limits start at the wrong ends, so the first calculated efficiency between 0 and 100
  // replaces both.
  double maxLoss = 0, etaLo = 100, etaHi = 0;
  for (const auto& preset : grid)
    for (const auto& row : preset)
      for (const TScharValue& v : row) {
        if (!PointCalculated(v)) continue;
        maxLoss = std::max(maxLoss, static_cast<double>(v.PlossMax));
        // The three efficiencies share the right axis, so its range has to cover all of them.
        for (double e : {static_cast<double>(v.EtaMax), static_cast<double>(v.EuroEta),
                         static_cast<double>(v.CecEta)}) {
          etaLo = std::min(etaLo, e);
          etaHi = std::max(etaHi, e);
        }
      }
  for (size_t i = 0; i < grid.size(); ++i) {
    if (!holds(i)) continue;
    const TScharValue& v = grid[i][c][u];
    // A preset without results is left out of all four vectors, so index i means the same preset
    // in each of them.
    if (!PointCalculated(v)) continue;
    // The name is the one stored with the results, so it fits them even if the preset has been
    // renamed since.
    const QString label = Q(v.CircuitData.Description);
    r.PlossMax.push_back({label, v.PlossMax / 1000, chartcolors::Red});
    r.EuroEta.push_back({label, v.EuroEta, chartcolors::Yellow});
    r.CecEta.push_back({label, v.CecEta, chartcolors::Orange});
    r.EtaMax.push_back({label, v.EtaMax, chartcolors::Lime});
  }
  // A highest loss of 400 W gives an axis up to 0.46 kW.
  r.leftMax = 1.15 * maxLoss / 1000;
  r.rightMax = etaHi + 0.5;
  r.rightMin = 0;
  // The axis is cut to the range in use, as efficiencies differ by little: 96.2 to 98.4 gives 95.7
  // to 98.9. Without results the lowest value is still 100, the test fails, and the axis runs from
  // 0 to 0.5.
  if (r.rightMax > etaLo) r.rightMin = etaLo - 0.5;
  return r;
}

QString DeviceListEntry(const TDevice& d) {
  return Q(d.Identifier) + QStringLiteral(" (") + Q(d.Manufacturer) + QStringLiteral(" ") + Q(d.Name) +
         QStringLiteral(")");
}

// Makes "Uin=400 V" from "Uin: 400 V". Done before SanitizeFileName, this avoids an underscore in
// place of the colon. A text without the separator is returned unchanged.
QString LabelForFileName(const QString& label) {
  QString s = label;
  const int i = s.indexOf(QStringLiteral(": "));
  if (i >= 0) s.replace(i, 2, QStringLiteral("="));
  return s;
}

// Makes a name that common file systems accept: "a/b: c. " becomes "a_b_ c". It is meant for a
// single name, since path separators are replaced as well.
QString SanitizeFileName(const QString& name) {
  QString s;
  s.reserve(name.size());
  for (QChar ch : name) {
    // Control characters and the characters reserved in Windows file names become underscores.
    const bool bad = ch.unicode() < 32 || ch.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(ch);
    s += bad ? QChar(u'_') : ch;
  }
  while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'.')) s.chop(1);
  while (!s.isEmpty() && s.front() == u' ') s.remove(0, 1);
  // A name made of dots and spaces has been trimmed to nothing by now and still has to give a
  // usable name.
  if (s.isEmpty() || s == QStringLiteral(".") || s == QStringLiteral("..")) return QStringLiteral("_");
  return s;
}

// Expresses each bar as a percentage of the first one: 4 and 5 give 100 % and 125 %. A first value
// of 0 cannot serve as a base, so every mark becomes a dash. An empty list is never asked for its
// first element.
QStringList RelativeMarks(const std::vector<ChartBar>& bars) {
  QStringList r;
  const char sep = UserDecimalSeparator();
  for (const ChartBar& b : bars) {
    const double first = bars.front().value;
    r << (first != 0 ? Q(FormatFixed(100 * b.value / first, 15, 0, sep)) + QStringLiteral(" %")
                     : QStringLiteral("-"));
  }
  return r;
}

// ---------------------------------------------------------------- window part

namespace {

// These labels show values that the handlers rewrite, so unlike the captions they are not bound to
// a translation.
QLabel* Label(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  return l;
}

// The German text is the key for the translation. It is bound to the box, so Retranslate can set
// it again in another language.
QCheckBox* Check(QWidget* parent, const char* german, bool on, const char* name) {
  auto* b = new QCheckBox(parent);
  b->setObjectName(QString::fromLatin1(name));
  BindText(b, german);
  b->setChecked(on);
  return b;
}

// The range is a single position until PrepareComparisonCharts knows the grid, so the value is a
// valid index 0 at first.
QSlider* Slider(QWidget* parent, const char* name) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(0, 0);
  return s;
}

// Indexed by Which, so the order must follow that enumeration. The numbers in the names do not
// follow it: the chip area chart is Chart3.
const char* kNames[3] = {"Chart3", "Chart1", "Chart2"};

}  // namespace

// The pages are built before the event filters and Retranslate, as both use the widgets stored by
// BuildPage. Retranslate also fills the bar charts for the first time.
TBenchmarkCharts::TBenchmarkCharts(QObject* parent) : QObject(parent) {
  chipTimer_ = new QTimer(this);
  // While its page is visible, the chip area chart is rebuilt four times a second and so follows
  // edits of presets and devices without being told.
  chipTimer_->setInterval(250);
  connect(chipTimer_, &QTimer::timeout, this, &TBenchmarkCharts::Chart3Click);
  for (int w = 0; w < 3; ++w) pages_[w] = BuildPage(static_cast<Which>(w));
  // Showing and hiding are reported to the page, but mouse presses in a chart view arrive at its
  // viewport, so two objects are watched.
  pages_[ChipArea]->installEventFilter(this);
  views_[ChipArea]->viewport()->installEventFilter(this);
  Retranslate();
}

// A page that was placed in a window belongs to that window. Only pages still without a parent are
// deleted here.
TBenchmarkCharts::~TBenchmarkCharts() {
  for (QWidget* p : pages_)
    if (p && !p->parent()) delete p;
}

// Builds the controls, chart and series of one page and stores them under index w. The page has no
// parent yet; the destructor deletes it if it never gets one. Other methods fetch the series and
// bar sets by position, so the order in which they are added here must match theirs.
QWidget* TBenchmarkCharts::BuildPage(Which w) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("%1Page").arg(QString::fromLatin1(kNames[w])));
  auto* chart = new QChart;
  chart->setObjectName(QString::fromLatin1(kNames[w]));
  charts_[w] = chart;
  auto* view = new QChartView(chart, page);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(300, 200);
  views_[w] = view;
  chart->legend()->setAlignment(Qt::AlignTop);
  chart->setMargins(QMargins(4, 4, 4, 4));

  auto* outer = new QVBoxLayout(page);
  auto* panel = new QWidget(page);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  int col = 0;
  // Adds the two buttons with their menus and moves the column on, so the caller can continue in
  // the same row. The connections capture w by value, because they outlive this call.
  const auto buttons = [&](QWidget* into, QGridLayout* g, int row, int& c) {
    CopyBtn[w] = new QPushButton(into);
    CopyBtn[w]->setObjectName(QStringLiteral("%1CopyClipboardBtn").arg(QString::fromLatin1(kNames[w])));
    CopyBtn[w]->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
    BindText(CopyBtn[w], "Kopieren");
    BindTip(CopyBtn[w], "Diagramm in Zwischenablage kopieren...");
    ExportBtn[w] = new QPushButton(into);
    ExportBtn[w]->setObjectName(QStringLiteral("%1ExportFileBtn").arg(QString::fromLatin1(kNames[w])));
    BindText(ExportBtn[w], "Speichern");
    BindTip(ExportBtn[w], "Diagramm in Datei speichern...");
    g->addWidget(CopyBtn[w], row, c++);
    g->addWidget(ExportBtn[w], row, c++);
    // The menus are children of the panel and are deleted with the page.
    copyMenu_[w] = new QMenu(into);
    saveMenu_[w] = new QMenu(into);
    // The value 0 stands for the bitmap entry and 1 for the vector entry; it is passed on to
    // CopyChart and SaveChart as their flag.
    for (int vector = 0; vector < 2; ++vector) {
      QAction* a = copyMenu_[w]->addAction(QString());
      BindText(a, vector ? zt_noop("...als Metadatei (WMF)") : zt_noop("...als Bitmap (BMP)"));
      connect(a, &QAction::triggered, this, [this, w, vector] { CopyChart(w, vector); });
      QAction* b = saveMenu_[w]->addAction(QString());
      BindText(b, vector ? zt_noop("...als Metadatei (WMF)") : zt_noop("...als Bitmap (BMP)"));
      connect(b, &QAction::triggered, this, [this, w, vector] { SaveChart(w, vector); });
    }
    connect(CopyBtn[w], &QPushButton::clicked, this,
            [this, w] { copyMenu_[w]->popup(CopyBtn[w]->mapToGlobal(QPoint(0, 16))); });
    connect(ExportBtn[w], &QPushButton::clicked, this,
            [this, w] { saveMenu_[w]->popup(ExportBtn[w]->mapToGlobal(QPoint(0, 16))); });
  };
  // Adds the appearance boxes. With bars false the two boxes for marks are not created, which
  // suits the pie, as ApplyMarks returns for it before reading them.
  const auto looks = [&](QGridLayout* g, int row, int& c, bool bars) {
    const QString n = QString::fromLatin1(kNames[w]);
    if (bars) {
      RotatedFont[w] = Check(panel, zt_noop("Gedrehte Beschriftung"), false, "");
      RotatedFont[w]->setObjectName(n + QStringLiteral("RotatedFontCheckbox"));
      ShowRelative[w] = Check(panel, zt_noop("Relative Größen darstellen"), false, "");
      ShowRelative[w]->setObjectName(n + QStringLiteral("ShowRelativeCheckbox"));
      g->addWidget(RotatedFont[w], row, c++);
      g->addWidget(ShowRelative[w], row, c++);
      connect(RotatedFont[w], &QCheckBox::toggled, this, [this, w] { ApplyMarks(w); });
      connect(ShowRelative[w], &QCheckBox::toggled, this, [this, w] { ApplyMarks(w); });
    }
    DeactivateGradients[w] = Check(panel, zt_noop("Verläufe deaktivieren"), false, "");
    DeactivateGradients[w]->setObjectName(n + QStringLiteral("DeactivateGradientsCheckbox"));
    g->addWidget(DeactivateGradients[w], row, c++);
    // The box switches gradients off, hence the negated state.
    connect(DeactivateGradients[w], &QCheckBox::toggled, this, [this, w](bool on) { SetGradients(w, !on); });
  };

  if (w == ChipArea) {
    looks(grid, 0, col, true);
    buttons(panel, grid, 0, col);
    grid->setColumnStretch(col, 1);
    outer->addWidget(view, 1);
    outer->addWidget(panel);
    auto* bars = new QBarSeries(chart);
    // Set 0 is the switches and set 1 the diodes. StyleChart, FillBars and ApplyMarks rely on this
    // order.
    bars->append(new QBarSet(QStringLiteral("Switch")));
    bars->append(new QBarSet(QStringLiteral("Diode")));
    chart->addSeries(bars);
  } else if (w == LossDistribution) {
    auto* l = new QLabel(panel);
    BindText(l, "Angezeigtes Schaltungspreset und Bauteil:");
    grid->addWidget(l, 0, 0, 1, 2);
    Chart1CircuitDataIndexBox = new QComboBox(panel);
    Chart1CircuitDataIndexBox->setObjectName(QStringLiteral("Chart1CircuitDataIndexBox"));
    Chart1DeviceSelectBox = new QComboBox(panel);
    Chart1DeviceSelectBox->setObjectName(QStringLiteral("Chart1DeviceSelectBox"));
    // The box starts disabled because the sum over all devices starts checked. ChartTrackbarChange
    // keeps the two in step from then on.
    Chart1DeviceSelectBox->setEnabled(false);
    Chart1SumAllDeviceLossesCheckbox =
        Check(panel, zt_noop("Verluste aller Bauteile summiert anzeigen"), true, "Chart1SumAllDeviceLossesCheckbox");
    grid->addWidget(Chart1CircuitDataIndexBox, 1, 0, 1, 2);
    grid->addWidget(Chart1DeviceSelectBox, 2, 0, 1, 2);
    grid->addWidget(Chart1SumAllDeviceLossesCheckbox, 3, 0, 1, 2);
    Chart1cosphiTrackbar = Slider(panel, "Chart1cosphiTrackbar");
    Chart1UinTrackbar = Slider(panel, "Chart1UinTrackbar");
    Chart1PacTrackbar = Slider(panel, "Chart1PacTrackbar");
    Chartcosphilbl = Label(panel, QStringLiteral("cosφ: 0,00"));
    chartuinlbl = Label(panel, QStringLiteral("Uin: 0 V"));
    chartpaclbl = Label(panel, QStringLiteral("Pac: 0 W"));
    grid->addWidget(Chartcosphilbl, 4, 0);
    grid->addWidget(Chart1cosphiTrackbar, 4, 1);
    grid->addWidget(chartuinlbl, 5, 0);
    grid->addWidget(Chart1UinTrackbar, 5, 1);
    grid->addWidget(chartpaclbl, 6, 0);
    grid->addWidget(Chart1PacTrackbar, 6, 1);
    charteuroetalbl = Label(panel, QStringLiteral("η_Euro: 0,00 %"));
    chartcecetalbl = Label(panel, QStringLiteral("η_CEC: 0,00 %"));
    chartetamaxlbl = Label(panel, QStringLiteral("η_max: 0,00 %"));
    chartplossmaxlbl = Label(panel, QStringLiteral("P_LossMax: 0,00 W"));
    chartdevicejunctiontemperaturelbl = Label(panel, QStringLiteral("T_Junction: 0° C"));
    int row = 7;
    for (QLabel* x : {charteuroetalbl, chartcecetalbl, chartetamaxlbl, chartplossmaxlbl,
                      chartdevicejunctiontemperaturelbl})
      grid->addWidget(x, row++, 0, 1, 2);
    auto* zl = new QLabel(panel);
    BindText(zl, "Zoom");
    Chart1ZoomTrackbar = Slider(panel, "Chart1ZoomTrackbar");
    // The value is set before the slider is connected, so no handler runs while the page is half
    // built.
    Chart1ZoomTrackbar->setRange(1, 500);
    Chart1ZoomTrackbar->setValue(100);
    grid->addWidget(zl, row, 0);
    grid->addWidget(Chart1ZoomTrackbar, row++, 1);
    Chart1ShowLossesCheckbox = Check(panel, zt_noop("Verlustleistung anzeigen"), false, "Chart1ShowLossesCheckbox");
    grid->addWidget(Chart1ShowLossesCheckbox, row++, 0, 1, 2);
    int c = 0;
    auto* looksRow = new QGridLayout;
    looks(looksRow, 0, c, false);
    Switch2D3D = new QPushButton(QStringLiteral("2D/3D"), panel);
    Switch2D3D->setObjectName(QStringLiteral("Chart1Switch2D3D"));
    BindTip(Switch2D3D, "Umschalten zwischen 2D/3D");
    looksRow->addWidget(Switch2D3D, 0, c++);
    buttons(panel, looksRow, 0, c);
    grid->addLayout(looksRow, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    auto* h = new QHBoxLayout;
    outer->addLayout(h, 1);
    h->addWidget(view, 1);
    h->addWidget(panel);
    auto* pie = new QPieSeries(chart);
    pie->setName(QStringLiteral("Verlustaufteilung"));
    chart->addSeries(pie);
    // The handlers are connected last, since ChartTrackbarChange reads all of these widgets and
    // writes to the labels.
    connect(Chart1CircuitDataIndexBox, &QComboBox::currentIndexChanged, this, &TBenchmarkCharts::ChartTrackbarChange);
    connect(Chart1DeviceSelectBox, &QComboBox::currentIndexChanged, this, &TBenchmarkCharts::ChartTrackbarChange);
    connect(Chart1SumAllDeviceLossesCheckbox, &QCheckBox::toggled, this, &TBenchmarkCharts::ChartTrackbarChange);
    for (QSlider* s : {Chart1cosphiTrackbar, Chart1UinTrackbar, Chart1PacTrackbar})
      connect(s, &QSlider::valueChanged, this, &TBenchmarkCharts::ChartTrackbarChange);
    connect(Chart1ShowLossesCheckbox, &QCheckBox::toggled, this, [this] { FillPie(); });
    connect(Chart1ZoomTrackbar, &QSlider::valueChanged, this, [this](int v) {
      auto* pie = static_cast<QPieSeries*>(charts_[LossDistribution]->series().value(0));
      // The value 100 gives 0.99 × 0.7 = 0.693 of the plot area. From 144 on the pie would exceed
      // it and is held at 1. FillPie uses the same formula.
      pie->setPieSize(std::clamp((v - 1) / 100.0 * 0.7, 0.0, 1.0));
    });
    connect(Switch2D3D, &QPushButton::clicked, this, [this] {
      // The switch changes just the slice borders, so refilling the pie from the kept data is
      // enough.
      threeD_ = !threeD_;
      FillPie();
    });
  } else {
    chart2cosphilbl = Label(panel, QStringLiteral("cosφ: 0,00"));
    chart2uinlbl = Label(panel, QStringLiteral("Uin: 0 V"));
    Chart2cosphiTrackbar = Slider(panel, "Chart2cosphiTrackbar");
    Chart2UinTrackbar = Slider(panel, "Chart2UinTrackbar");
    grid->addWidget(chart2cosphilbl, 0, col);
    grid->addWidget(Chart2cosphiTrackbar, 0, col + 1);
    grid->addWidget(chart2uinlbl, 1, col);
    grid->addWidget(Chart2UinTrackbar, 1, col + 1);
    // The two sliders take the first two columns of both rows; boxes and buttons follow to their
    // right.
    col += 2;
    looks(grid, 0, col, true);
    buttons(panel, grid, 0, col);
    grid->setColumnStretch(col, 1);
    outer->addWidget(view, 1);
    outer->addWidget(panel);
    // Two series on two value axes; Qt Charts sets bar series of one category
    // axis side by side, so the four bars of one preset stand together.
    auto* left = new QBarSeries(chart);
    auto* right = new QBarSeries(chart);
    left->append(new QBarSet(QStringLiteral("PlossMax")));
    // The order Euro, CEC, maximum is repeated in StyleChart, FillBars and ApplyMarks and must be
    // changed in all of them together.
    for (const char* name : {"EuroEta", "CecEta", "EtaMax"}) right->append(new QBarSet(QString::fromLatin1(name)));
    chart->addSeries(left);
    chart->addSeries(right);
    for (QSlider* s : {Chart2cosphiTrackbar, Chart2UinTrackbar})
      connect(s, &QSlider::valueChanged, this, &TBenchmarkCharts::Chart2TrackbarChange);
  }
  // Styling needs the series and the gradient box, so it follows both.
  StyleChart(w);
  // The marks have fixed positions within the chart, so they are placed anew whenever the plot
  // area moves or changes size.
  connect(chart, &QChart::plotAreaChanged, this, [this, w] { ApplyMarks(w); });
  return page;
}

// Starts the chip area refresh when its page appears and stops it when the page is hidden, so no
// work is done for an invisible chart. A click refreshes at once. The events are passed on, so the
// widgets still handle them.
bool TBenchmarkCharts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pages_[ChipArea] && event->type() == QEvent::Show) Chart3Click();
  if (watched == pages_[ChipArea] && event->type() == QEvent::Hide) chipTimer_->stop();
  if (watched == views_[ChipArea]->viewport() && event->type() == QEvent::MouseButtonPress) Chart3Click();
  return QObject::eventFilter(watched, event);
}

void TBenchmarkCharts::Retranslate() {
  for (QWidget* p : pages_) RetranslateBound(p);
  for (QMenu* m : saveMenu_) RetranslateBound(m);
  for (QMenu* m : copyMenu_) RetranslateBound(m);
  // The axis titles are translated when FillBars creates the axes, so the bar charts are filled
  // again. The pie has no axes.
  FillBars(ChipArea);
  FillBars(Comparison);
}

// Applies the background, legend and bar colours for the current state of the gradient box. The
// pie is only partly covered, as its slices get their colours in FillPie.
void TBenchmarkCharts::StyleChart(Which w) {
  const bool on = !DeactivateGradients[w]->isChecked();
  QChart* c = charts_[w];
  if (on) {
    QLinearGradient g(0, 0, 0, 1);
    // In this mode 0 to 1 spans the painted object, so the gradient fits the background at any
    // size.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(220, 228, 240));
    g.setColorAt(1, Qt::white);
    c->setBackgroundBrush(g);
    c->legend()->setBrush(QBrush(QColor(245, 245, 250)));
  } else {
    c->setBackgroundBrush(Qt::white);
    c->legend()->setBrush(Qt::white);
  }
  c->legend()->setPen(QPen(on ? QColor(128, 128, 128) : QColor(0, 0, 0)));
  c->legend()->setBackgroundVisible(true);
  // Gives a bar the plain full colour, or a run from the light tone at the top to the full one at
  // the bottom.
  const auto barBrush = [on](const QColor& light, const QColor& full) {
    if (!on) return QBrush(full);
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, light);
    g.setColorAt(1, full);
    return QBrush(g);
  };
  const auto series = c->series();
  if (w == ChipArea) {
    auto* s = static_cast<QBarSeries*>(series.value(0));
    s->barSets()[0]->setBrush(barBrush(chartcolors::LightRed, chartcolors::Red));
    s->barSets()[1]->setBrush(barBrush(chartcolors::LightBlue, chartcolors::Blue));
  } else if (w == Comparison) {
    static_cast<QBarSeries*>(series.value(0))->barSets()[0]->setBrush(barBrush(chartcolors::LightRed, chartcolors::Red));
    // The three efficiencies keep plain colours in both settings; only the loss bars of this chart
    // change.
    const QColor colors[3] = {chartcolors::Yellow, chartcolors::Orange, chartcolors::Lime};
    auto* right = static_cast<QBarSeries*>(series.value(1));
    for (int i = 0; i < 3; ++i) right->barSets()[i]->setBrush(colors[i]);
  }
}

void TBenchmarkCharts::SetGradients(Which w, bool on) {
  // Called from the box itself, the state already fits and this is skipped. Called from
  // ExportPicture, the box may disagree: with on true and the box checked it is unchecked, with
  // signals blocked so that this method is not entered again.
  if (DeactivateGradients[w]->isChecked() == on) {
    const QSignalBlocker b(DeactivateGradients[w]);
    DeactivateGradients[w]->setChecked(!on);
  }
  StyleChart(w);
  // The slices carry their own brushes, so the pie has to be refilled to show the new setting.
  if (w == LossDistribution) FillPie();
}

// Fits the boxes and sliders to a new result grid and shows it. It returns without change unless
// the first preset has at least one point. The slider limits are taken from that preset, so the
// others are expected to have the same dimensions.
void TBenchmarkCharts::PrepareComparisonCharts(int currentPreset) {
  if (!grid_ || grid_->empty() || (*grid_)[0].empty() || (*grid_)[0][0].empty()) return;
  const TScharValues& g = *grid_;
  {
    // Clearing the box and moving the sliders would each run a handler on half-updated limits.
    // With the signals blocked, both handlers run once at the end.
    const QSignalBlocker b1(Chart1CircuitDataIndexBox), b2(Chart1cosphiTrackbar), b3(Chart1UinTrackbar),
        b4(Chart1PacTrackbar), b5(Chart2cosphiTrackbar), b6(Chart2UinTrackbar);
    Chart1CircuitDataIndexBox->clear();
    for (const TCircuitData& c : Engine().CircuitData) Chart1CircuitDataIndexBox->addItem(Q(c.Description));
    // Minus one means no current preset, and the first is shown then.
    Chart1CircuitDataIndexBox->setCurrentIndex(currentPreset >= 0 ? currentPreset : 0);
    // The sliders hold indices, so their maximum is the size less one: 5 rows give 0 to 4.
    const int rows = static_cast<int>(g[0].size()) - 1, pts = static_cast<int>(g[0][0].size()) - 1;
    const int pac = static_cast<int>(g[0][0][0].CalcValues.size()) - 1;
    Chart1cosphiTrackbar->setMaximum(rows);
    Chart2cosphiTrackbar->setMaximum(rows);
    Chart1UinTrackbar->setMaximum(pts);
    Chart2UinTrackbar->setMaximum(pts);
    // A point without power values would give -1, so the maximum is kept at 0.
    Chart1PacTrackbar->setMaximum(std::max(pac, 0));
    Chart1DeviceSelectBoxDropDown();
    // The view opens at the last power point.
    Chart1PacTrackbar->setValue(Chart1PacTrackbar->maximum());
  }
  ChartTrackbarChange();
  Chart2TrackbarChange();
}

// Refills the list and keeps the selected position if it still exists, otherwise the first entry.
// Signals are blocked because clear() would pass through index -1; a caller that needs the chart
// updated must do so itself.
void TBenchmarkCharts::Chart1DeviceSelectBoxDropDown() {
  const QSignalBlocker b(Chart1DeviceSelectBox);
  const int was = Chart1DeviceSelectBox->currentIndex();
  Chart1DeviceSelectBox->clear();
  for (const TDevice& d : Engine().Devices) Chart1DeviceSelectBox->addItem(DeviceListEntry(d));
  if (Chart1DeviceSelectBox->count() > 0)
    Chart1DeviceSelectBox->setCurrentIndex(was >= 0 && was < Chart1DeviceSelectBox->count() ? was : 0);
}

void TBenchmarkCharts::Chart3Click() {
  // The timer calls this method too, so it is started only if it is not running yet. On a hidden
  // page the data is refreshed once without starting it.
  if (pages_[ChipArea]->isVisible() && !chipTimer_->isActive()) chipTimer_->start();
  chipArea = BuildChipAreaChart(Engine().CircuitData, Engine().Devices);
  FillBars(ChipArea);
}

void TBenchmarkCharts::ChartTrackbarChange() {
  // This comes before the test for a grid, so the device box follows the check box even without
  // results.
  Chart1DeviceSelectBox->setEnabled(!Chart1SumAllDeviceLossesCheckbox->isChecked());
  if (!grid_) return;
  LossDistributionData d = BuildLossDistribution(
      *grid_, Engine().Devices, Chart1CircuitDataIndexBox->currentIndex(), Chart1cosphiTrackbar->value(),
      Chart1UinTrackbar->value(), Chart1PacTrackbar->value(), Chart1DeviceSelectBox->currentIndex(),
      Chart1SumAllDeviceLossesCheckbox->isChecked(), UserDecimalSeparator());
  // An index outside the grid, for instance from a box without selection, leaves the last chart
  // and its labels in place.
  if (!d.valid) return;
  // The data is kept because FillPie also runs on its own, when gradients, values or borders are
  // switched.
  lossDistribution = d;
  Chartcosphilbl->setText(d.cosphi);
  chartuinlbl->setText(d.uin);
  chartpaclbl->setText(d.pac);
  charteuroetalbl->setText(d.euroEta);
  chartcecetalbl->setText(d.cecEta);
  chartetamaxlbl->setText(d.etaMax);
  chartplossmaxlbl->setText(d.plossMax);
  chartdevicejunctiontemperaturelbl->setText(d.junction);
  FillPie();
}

void TBenchmarkCharts::Chart2TrackbarChange() {
  if (!grid_) return;
  comparison = BuildCircuitComparison(*grid_, Chart2cosphiTrackbar->value(), Chart2UinTrackbar->value(),
                                      UserDecimalSeparator());
  // Empty texts mean that the first preset lacks this point. The labels then stay, while the bars
  // are still refilled from the presets that have it.
  if (!comparison.cosphi.isEmpty()) {
    chart2cosphilbl->setText(comparison.cosphi);
    chart2uinlbl->setText(comparison.uin);
  }
  FillBars(Comparison);
}

// Rebuilds the slices from the kept data. It reads all display settings itself, so any handler can
// call it after a change.
void TBenchmarkCharts::FillPie() {
  QChart* c = charts_[LossDistribution];
  auto* pie = static_cast<QPieSeries*>(c->series().value(0));
  pie->clear();
  const bool on = !DeactivateGradients[LossDistribution]->isChecked();
  const char sep = UserDecimalSeparator();
  // The total is needed before the first slice, as the percentages refer to it. Losses of 0.03 and
  // 0.01 kW give 75 % and 25 %.
  double total = 0;
  for (const PieSlice& s : lossDistribution.slices) total += s.value;
  QPieSlice* biggest = nullptr;
  for (const PieSlice& s : lossDistribution.slices) {
    auto* slice = pie->append(s.label, s.value);
    QString mark = s.label + QStringLiteral("\n");
    if (Chart1ShowLossesCheckbox->isChecked())
      mark += Q(FormatFixed(s.value, 15, 3, sep)) + QStringLiteral(" kW");
    else
      mark += Q(FormatFixed(total > 0 ? 100 * s.value / total : 0, 15, 1, sep)) + QStringLiteral("%");
    slice->setLabel(mark);
    slice->setLabelVisible(true);
    slice->setLabelPosition(QPieSlice::LabelOutside);
    if (on) {
      QRadialGradient g(0.5, 0.5, 0.7);
      g.setCoordinateMode(QGradient::ObjectBoundingMode);
      g.setColorAt(0, s.color.lighter(150));
      g.setColorAt(1, s.color);
      slice->setBrush(g);
    } else {
      slice->setBrush(s.color);
    }
    slice->setColor(s.color);
    slice->setBorderColor(threeD_ ? QColor(60, 60, 60) : QColor(255, 255, 255));
    slice->setBorderWidth(threeD_ ? 2 : 1);
    // The first of several equal slices stays the biggest, so exactly one is pulled out below.
    if (!biggest || s.value > biggest->value()) biggest = slice;
  }
  if (biggest) {
    biggest->setExploded(true);
    biggest->setExplodeDistanceFactor(0.1);
  }
  // Legend entries name the slice only (the marks carry the values).
  const auto markers = c->legend()->markers(pie);
  for (int i = 0; i < markers.size() && i < static_cast<int>(lossDistribution.slices.size()); ++i)
    markers[i]->setLabel(lossDistribution.slices[i].label);
  // The zoom is set again from the slider, so the chosen size holds after a refill.
  pie->setPieSize(std::clamp((Chart1ZoomTrackbar->value() - 1) / 100.0 * 0.7, 0.0, 1.0));
}

// Replaces values and axes of a bar chart while its series and bar sets stay, so the brushes set
// by StyleChart are kept.
void TBenchmarkCharts::FillBars(Which w) {
  QChart* c = charts_[w];
  for (QAbstractAxis* a : c->axes()) {
    // removeAxis hands the axis back to the caller, so it has to be deleted here. The axes are
    // created anew because names, ranges and title language may all have changed.
    c->removeAxis(a);
    delete a;
  }
  const auto series = c->series();
  const auto setValues = [](QBarSet* set, const std::vector<ChartBar>* bars, size_t n) {
    set->remove(0, set->count());
    for (size_t i = 0; i < n; ++i) set->append(bars ? (*bars)[i].value : 0.0);
  };
  QStringList categories;
  auto* cat = new QBarCategoryAxis;
  if (w == ChipArea) {
    auto* s = static_cast<QBarSeries*>(series.value(0));
    setValues(s->barSets()[0], &chipArea.Switch, chipArea.Switch.size());
    setValues(s->barSets()[1], &chipArea.Diode, chipArea.Diode.size());
    for (const ChartBar& b : chipArea.Switch) categories << b.label;
    auto* y = new QValueAxis;
    y->setTitleText(qzt("Chipfläche [cm²]"));
    // A range from 0 to 0 has no height, so an empty chart gets an axis up to 1.
    y->setRange(0, chipArea.axisMax > 0 ? chipArea.axisMax : 1);
    y->setLabelFormat(QStringLiteral("%.2f"));
    y->setGridLineVisible(false);
    // An axis must belong to the chart before a series can be attached to it; this holds for all
    // axes below.
    c->addAxis(y, Qt::AlignLeft);
    s->attachAxis(y);
    cat->append(categories);
    c->addAxis(cat, Qt::AlignBottom);
    s->attachAxis(cat);
  } else if (w == Comparison) {
    auto* left = static_cast<QBarSeries*>(series.value(0));
    auto* right = static_cast<QBarSeries*>(series.value(1));
    const std::vector<ChartBar>* data[4] = {&comparison.PlossMax, &comparison.EuroEta, &comparison.CecEta,
                                            &comparison.EtaMax};
    // The four vectors are filled together by BuildCircuitComparison, so one length serves for
    // all.
    const size_t n = comparison.PlossMax.size();
    setValues(left->barSets()[0], data[0], n);
    for (int i = 1; i < 4; ++i) setValues(right->barSets()[i - 1], data[i], n);
    for (const ChartBar& b : comparison.PlossMax) categories << b.label;
    auto* y = new QValueAxis;
    y->setTitleText(qzt("Verlustleistung [kW]"));
    y->setRange(0, comparison.leftMax > 0 ? comparison.leftMax : 1);
    y->setLabelFormat(QStringLiteral("%.3f"));
    auto* y2 = new QValueAxis;
    y2->setTitleText(qzt("Wirkungsgrad [%]"));
    // The upper limit is raised to one above the lower if the range would be empty, as with data
    // that has not been built yet.
    y2->setRange(comparison.rightMin, comparison.rightMax > comparison.rightMin ? comparison.rightMax
                                                                                : comparison.rightMin + 1);
    y2->setLabelFormat(QStringLiteral("%.2f"));
    y2->setGridLineVisible(false);
    c->addAxis(y, Qt::AlignLeft);
    c->addAxis(y2, Qt::AlignRight);
    left->attachAxis(y);
    right->attachAxis(y2);
    cat->append(categories);
    c->addAxis(cat, Qt::AlignBottom);
    left->attachAxis(cat);
    right->attachAxis(cat);
  }
  // The marks come last, as their positions depend on the new axes and values.
  ApplyMarks(w);
}

// Removes the old marks and writes new ones above the bars, with either the value or its share of
// the first bar. It runs after a refill, when a box is switched and when the plot area changes.
void TBenchmarkCharts::ApplyMarks(Which w) {
  if (w == LossDistribution) return;
  QChart* c = charts_[w];
  // The chart is the parent of these items; deleting them also takes them out of it.
  for (auto* i : marks_[w]) delete i;
  marks_[w].clear();
  const char sep = UserDecimalSeparator();
  const bool rotated = RotatedFont[w]->isChecked(), relative = ShowRelative[w]->isChecked();
  const auto series = c->series();
  // The three lists run in parallel: entry j names the series, the values and the unit of one
  // quantity.
  std::vector<std::pair<QBarSeries*, int>> sets;  // (series, set index) of the visible quantities
  std::vector<const std::vector<ChartBar>*> data;
  std::vector<QString> units;
  if (w == ChipArea) {
    auto* s = static_cast<QBarSeries*>(series.value(0));
    sets = {{s, 0}, {s, 1}};
    data = {&chipArea.Switch, &chipArea.Diode};
    units = {QStringLiteral(" cm²"), QStringLiteral(" cm²")};
  } else {
    auto* l = static_cast<QBarSeries*>(series.value(0));
    auto* r = static_cast<QBarSeries*>(series.value(1));
    sets = {{l, 0}, {r, 0}, {r, 1}, {r, 2}};
    data = {&comparison.PlossMax, &comparison.EuroEta, &comparison.CecEta, &comparison.EtaMax};
    units = {QStringLiteral(" kW"), QStringLiteral(" %"), QStringLiteral(" %"), QStringLiteral(" %")};
  }
  const int k = w == ChipArea ? 2 : 4;
  // This is the default bar width of Qt Charts, which nothing here changes. Setting another width
  // on the series would need the same value here.
  const double bw = 0.5;
  for (size_t j = 0; j < sets.size(); ++j) {
    const auto& bars = *data[j];
    if (bars.empty()) continue;
    const QStringList rel = RelativeMarks(bars);
    // Losses in kW are small and get three decimals; areas and efficiencies get two.
    const int digits = w == ChipArea ? 2 : j == 0 ? 3 : 2;
    const int slot = static_cast<int>(j);
    // For the first preset the chip area marks lie at x = -0.125 and 0.125. In the comparison the
    // loss mark lies at -0.25 and the efficiencies at about 0.167, 0.25 and 0.333, the three
    // sharing the right half of the bar group.
    for (size_t i = 0; i < bars.size(); ++i) {
      // Bar series of one category axis stand side by side, each in its share.
      const double x = w == ChipArea ? i - bw / 2 + (slot + 0.5) * bw / k
                       : slot == 0   ? i - 0.25
                                     : i + 0.125 + (slot - 0.5) * 0.25 / 3;
      // The series is passed along so that its own value axis is used. Efficiencies would land at
      // the wrong height on the loss axis.
      const QPointF top = c->mapToPosition(QPointF(x, bars[i].value), sets[j].first);
      const QString text =
          relative ? rel[static_cast<int>(i)] : Q(FormatFixed(bars[i].value, 15, digits, sep)) + units[j];
      auto* item = new QGraphicsSimpleTextItem(text, c);
      QFont f = item->font();
      f.setPointSizeF(7.5);
      item->setFont(f);
      const QRectF br = item->boundingRect();
      if (rotated) {
        // The item turns about its upper left corner and then reads upwards from there. The text
        // height is now its width on screen, so half of it centres the mark over the bar.
        item->setRotation(-90);
        item->setPos(top.x() - br.height() / 2, top.y() - 3);
      } else {
        item->setPos(top.x() - br.width() / 2, top.y() - br.height() - 2);
      }
      item->setZValue(10);
      // The list is what the next call deletes.
      marks_[w].push_back(item);
    }
  }
}

// ---------------------------------------------------------------- pictures

bool TBenchmarkCharts::WriteChart(Which w, const QString& path) {
  // The extension decides on the format: svg, wmf and emf names go to the SVG generator,
  // everything else is written as BMP. False is returned if the file could not be written.
  QChartView* v = views_[w];
  const QString ext = QFileInfo(path).suffix().toLower();
  // A view that has not been laid out yet can be tiny, so it gets a usable size before the picture
  // is taken.
  if (v->size().width() < 50 || v->size().height() < 50) v->resize(800, 500);
  if (ext == QLatin1String("svg") || ext == QLatin1String("wmf") || ext == QLatin1String("emf")) {
    QSvgGenerator gen;
    gen.setFileName(path);
    gen.setSize(v->size());
    // With a view box as large as the picture, one unit of the drawing equals one pixel of the
    // view.
    gen.setViewBox(QRect(QPoint(0, 0), v->size()));
    QPainter p;
    if (!p.begin(&gen)) return false;
    v->render(&p);
    // The painter is ended before the size is read, so the file is complete by then. An empty file
    // counts as a failure.
    return p.end() && QFileInfo(path).size() > 0;
  }
  // The picture is reduced to 24-bit colour without an alpha channel before it is saved.
  const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB888);
  return img.save(path, "BMP");
}

// Builds the name from what the chart shows, for example "Schaltungsvergleich cosφ=1,00 Uin=400 V"
// from the two labels. Preset and device names may hold any character, so the whole is sanitized
// at the end.
QString TBenchmarkCharts::ProposedName(Which w) const {
  QString n;
  if (w == ChipArea) n = qzt("Chipflächenvergleich");
  else if (w == Comparison)
    n = qzt("Schaltungsvergleich") + QStringLiteral(" ") + LabelForFileName(chart2cosphilbl->text()) +
        QStringLiteral(" ") + LabelForFileName(chart2uinlbl->text());
  else
    n = QStringList{Chart1CircuitDataIndexBox->currentText(), Chart1DeviceSelectBox->currentText(),
                    LabelForFileName(Chartcosphilbl->text()), LabelForFileName(chartuinlbl->text()),
                    LabelForFileName(chartpaclbl->text())}
            .join(QLatin1Char(' '));
  return SanitizeFileName(n);
}

void TBenchmarkCharts::SaveChart(Which w, bool vector) {
  FileDialogSpec spec;
  spec.title = qzt("Diagramm in Datei speichern...");
  spec.filter = vector ? QStringLiteral("Vektorgrafik (*.svg)|*.svg|Alle Dateien (*.*)|*.*")
                       : QStringLiteral("Bitmap-Datei (*.bmp)|*.bmp|Alle Dateien (*.*)|*.*");
  spec.defaultExt = vector ? QStringLiteral("svg") : QStringLiteral("bmp");
  spec.fileName = ProposedName(w) + (vector ? QStringLiteral(".svg") : QStringLiteral(".bmp"));
  // An empty path means that the dialog was cancelled. The format follows the extension of the
  // returned name, not the flag: a name ending in .svg gives an SVG even from the bitmap dialog.
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  if (!WriteChart(w, path)) Prompts().ErrorBox(DiagramExportErrorText());
}

// Puts the bitmap on the clipboard in both cases and adds the SVG for the vector entry, so a
// program that cannot read SVG still has a picture to paste.
void TBenchmarkCharts::CopyChart(Which w, bool vector) {
  auto* mime = new QMimeData;
  if (vector) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    QSvgGenerator gen;
    gen.setOutputDevice(&buf);
    gen.setSize(views_[w]->size());
    gen.setViewBox(QRect(QPoint(0, 0), views_[w]->size()));
    QPainter p(&gen);
    views_[w]->render(&p);
    // Ending the painter completes the SVG text; the buffer is read only after that.
    p.end();
    mime->setData(QStringLiteral("image/svg+xml"), buf.data());
  }
  mime->setImageData(views_[w]->grab().toImage());
  // The clipboard takes ownership of the data, so it is not deleted here.
  QApplication::clipboard()->setMimeData(mime);
}

// Writes a chart without asking, for export runs. The base is path and start of the file name, and
// the kind of chart is appended to it.
void TBenchmarkCharts::ExportPicture(Which w, int preset, const QString& base, bool vector) {
  QString name = base + QStringLiteral(" ");
  if (w == ChipArea) {
    Chart3Click();
    // Chart3Click starts the timer if the page is visible. It is stopped again here and restarts
    // with the next show or click.
    chipTimer_->stop();
    name += qzt("Chipfläche");
  } else if (w == LossDistribution) {
    Chart1CircuitDataIndexBox->setCurrentIndex(preset);
    // Setting the index runs the handler only if the index changes, so the chart is updated
    // explicitly for the case that the preset was selected already.
    ChartTrackbarChange();
    // A preset outside the list has no description, and the name then ends in [_].
    const QString d = preset >= 0 && static_cast<size_t>(preset) < Engine().CircuitData.size()
                          ? Q(Engine().CircuitData[preset].Description)
                          : QString();
    name += qzt("Verlustverteilung") + QStringLiteral(" [") + SanitizeFileName(d) + QStringLiteral("]");
  } else {
    name += qzt("Schaltungsvergleich");
  }
  // A failed write throws instead of opening a message box, and the caller decides how to go on.
  // If the SVG fails, the bitmap is not attempted.
  const auto write = [&](const QString& path) {
    if (!WriteChart(w, path))
      throw std::runtime_error(qzt("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(path, DiagramExportErrorText()).toStdString());
  };
  if (vector) {
    // The SVG is drawn with plain colours and the bitmap with gradients. The bitmap is written in
    // either case, the SVG just on request.
    SetGradients(w, false);
    write(name + QStringLiteral(".svg"));
  }
  // This also moves the check box, so gradients are on after an export even if the user had
  // switched them off.
  SetGradients(w, true);
  write(name + QStringLiteral(".bmp"));
}
