/*
 * Builds the pages, option panels and button row of the device editors and moves values between
 * their controls and a TDevice. An edit travels from a control's signal through hooks.onDevice
 * into one field or value of the device; the refresh functions carry the values back to the
 * controls. Setting a control by code can raise the same signals, so the hook must ignore them
 * while a refresh runs. The thermal terms lie in two parallel vectors and appear as grid columns
 * behind a title column. The remaining functions copy coefficients to the clipboard, run the
 * loading when an editor is shown, and draw an empty diagram frame.
 */
#include "editors/deviceeditparts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "editors/curvefamilytab.h"
#include "engine/host.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

namespace {

// The decimal comma is fixed here, whereas CopyCurveCoefficients asks for the user's separator.
QString ZthText(double v) { return QString::fromStdString(FormatFixed(v, 15, 8, ',')); }

// A cell that shows a title: not editable, shaded.
QTableWidgetItem* TitleCell(const QString& text) {
  auto* it = new QTableWidgetItem(text);
  // ItemIsEnabled alone leaves out the editable and selectable flags, so the cell can be neither
  // typed into nor selected.
  it->setFlags(Qt::ItemIsEnabled);
  it->setBackground(QColor(0xe8, 0xe8, 0xe8));
  return it;
}

// The device keeps line ends as CR LF, the memo uses LF: "a\r\nb" becomes "a\nb". Without this the
// comparison in RefreshDeviceHeadPages would find a difference in every comment of several lines.
QString CommentFromDevice(const std::string& s) {
  return QString::fromStdString(s).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace

QLabel* EditorCaption(const char* german, QWidget* parent) {
  auto* l = new QLabel(parent);
  // Bound and not just set, so that the caption follows a change of language.
  BindText(l, german);
  return l;
}

QSpinBox* EditorWholeEdit(const char* name, int lo, int hi, const char* unit, QWidget* parent) {
  auto* e = new QSpinBox(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setRange(lo, hi);
  // valueChanged then comes when the entry is finished and not per key: typing 650 does not pass 6
  // and 65 on to the device.
  e->setKeyboardTracking(false);
  if (unit && *unit) e->setSuffix(QStringLiteral(" ") + QString::fromUtf8(unit));
  return e;
}

QDoubleSpinBox* EditorDecimalEdit(const char* name, int decimals, double step, double lo, double hi,
                                  const char* unit, QWidget* parent) {
  auto* e = new QDoubleSpinBox(parent);
  e->setObjectName(QString::fromLatin1(name));
  // The spin box rounds its value to this many decimals; with 6, 0.1234567 becomes 0.123457.
  e->setDecimals(decimals);
  e->setSingleStep(step);
  e->setRange(lo, hi);
  e->setKeyboardTracking(false);
  if (unit && *unit) e->setSuffix(QStringLiteral(" ") + QString::fromUtf8(unit));
  return e;
}

namespace {

// One function serves the double fields, with the member pointer choosing the field. The hooks are
// captured by value because the connection outlives this call, and owner as context ends the
// connection when the form is destroyed.
void ConnectDouble(QWidget* owner, const DeviceEditHooks& hooks, QDoubleSpinBox* e, double TDevice::*field) {
  QObject::connect(e, &QDoubleSpinBox::valueChanged, owner,
                   [hooks, field](double v) { hooks.onDevice([&](TDevice& d) { d.*field = v; }); });
}

}  // namespace

// The page is created without a parent and gets one when BuildDeviceHeadPages adds it as a tab.
// The pointers stored in p are the ones the refresh uses later, so they have to be set before the
// first refresh.
QWidget* BuildDeviceThermalPage(QWidget* owner, DeviceHeadPages& p, const DeviceEditHooks& hooks) {
  auto real = [&](QDoubleSpinBox* e, double TDevice::*field) { ConnectDouble(owner, hooks, e, field); };
  auto* thermal = new QWidget;
  auto* h = new QHBoxLayout(thermal);
  h->setContentsMargins(6, 6, 6, 6);
  auto* form = new QFormLayout;
  p.Rth1Edit = EditorDecimalEdit("Rth1Edit", 6, 0.001, 0, 1e6, "K/W", thermal);
  BindTip(p.Rth1Edit, "Thermischer Widerstand Junction zu Case");
  p.Rth2Edit = EditorDecimalEdit("Rth2Edit", 6, 0.001, 0, 1e6, "K/W", thermal);
  BindTip(p.Rth2Edit, "Thermischer Widerstand Case zu Heatsink");
  p.Rth3Edit = EditorDecimalEdit("Rth3Edit", 6, 0.001, 0, 1e6, "K/W", thermal);
  BindTip(p.Rth3Edit, "Thermischer Widerstand Case zu Heatsink (Modul)");
  form->addRow(EditorCaption(zt_noop("Rth 1 (Junction -> Case)"), thermal), p.Rth1Edit);
  form->addRow(EditorCaption(zt_noop("Rth 2 (Case -> Heatsink)"), thermal), p.Rth2Edit);
  form->addRow(EditorCaption(zt_noop("Rth 3 (Zusätzlich)"), thermal), p.Rth3Edit);
  h->addLayout(form);
  real(p.Rth1Edit, &TDevice::Rth1);
  real(p.Rth2Edit, &TDevice::Rth2);
  real(p.Rth3Edit, &TDevice::Rth3);

  auto* zth = new QVBoxLayout;
  auto* zhead = new QHBoxLayout;
  zhead->addWidget(EditorCaption(zt_noop("Zth-Kurve definieren (Junction -> Case):"), thermal));
  zhead->addStretch(1);
  p.ZthAddBtn = new QPushButton(ZIcon("cmd_add"), QString(), thermal);
  p.ZthAddBtn->setObjectName(QStringLiteral("ZthAddBtn"));
  p.ZthAddBtn->setFixedSize(26, 24);
  p.ZthRemoveBtn = new QPushButton(ZIcon("cmd_delete"), QString(), thermal);
  p.ZthRemoveBtn->setObjectName(QStringLiteral("ZthRemoveBtn"));
  p.ZthRemoveBtn->setFixedSize(26, 24);
  zhead->addWidget(p.ZthAddBtn);
  zhead->addWidget(p.ZthRemoveBtn);
  zth->addLayout(zhead);
  // Rows are title, R_i and τ_i. Two columns are the smallest layout, which RefreshZthGrid keeps
  // even without terms.
  QTableWidget* grid = p.ZthGrid = new QTableWidget(3, 2, thermal);
  grid->setObjectName(QStringLiteral("ZthGrid"));
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setDefaultSectionSize(75);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  // Room for three rows, both frame edges and a horizontal scroll bar, so a long curve scrolls
  // sideways without covering the τ_i row. The row height must match the default section size
  // above: a font height of 14 gives rows of 20, 60 together.
  grid->setFixedHeight(3 * (grid->fontMetrics().height() + 6) + 2 * grid->frameWidth() +
                       grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
  zth->addWidget(grid);
  zth->addStretch(1);
  h->addLayout(zth, 1);
  // Makes a click handler from a plain function on the device. The refresh sits inside the
  // onDevice body, so it runs only if the change was really made.
  auto zthCommand = [hooks](void (*change)(TDevice&)) {
    return [hooks, change] {
      hooks.onDevice([&](TDevice& d) {
        change(d);
        hooks.refresh();
      });
    };
  };
  QObject::connect(p.ZthAddBtn, &QPushButton::clicked, owner, zthCommand(&AddZthTerm));
  QObject::connect(p.ZthRemoveBtn, &QPushButton::clicked, owner, zthCommand(&RemoveZthTerm));
  // itemChanged also fires for cells set by code. RefreshZthGrid blocks the grid's signals for
  // this reason, so a refill does not come back as a series of edits.
  QObject::connect(grid, &QTableWidget::itemChanged, owner, [hooks, grid](QTableWidgetItem* it) {
    hooks.onDevice([&](TDevice& d) { TakeZthCell(grid, it, d); });
  });

  return thermal;
}

QWidget* BuildDeviceCommentPage(QWidget* owner, DeviceHeadPages& p, const char* caption, const DeviceEditHooks& hooks) {
  auto* comment = new QWidget;
  auto* v = new QVBoxLayout(comment);
  v->setContentsMargins(6, 6, 6, 6);
  v->addWidget(EditorCaption(caption, comment));
  QPlainTextEdit* memo = p.commentonlossesdatamemo = new QPlainTextEdit(comment);
  memo->setObjectName(QStringLiteral("commentonlossesdatamemo"));
  v->addWidget(memo, 1);
  QObject::connect(memo, &QPlainTextEdit::textChanged, owner, [hooks, memo] {
    hooks.onDevice([memo](TDevice& d) {
      // The counterpart of CommentFromDevice: LF from the memo is stored as CR LF. The whole text
      // is written at each change.
      d.CommentOnLossesData = memo->toPlainText().replace(QLatin1String("\n"), QLatin1String("\r\n")).toStdString();
    });
  });

  return comment;
}

// The thermal and comment builders fill the same p as the code here. The result carries pointers
// to the controls; the widgets belong to their Qt parents, with owner at the top, so p must not be
// used after the form is gone.
DeviceHeadPages BuildDeviceHeadPages(QWidget* owner, const DeviceHeadTexts& texts, const DeviceEditHooks& hooks) {
  DeviceHeadPages p;
  p.UpperPages = new QTabWidget(owner);
  p.UpperPages->setObjectName(QStringLiteral("UpperPageControl"));

  // Head page.
  auto* head = new QWidget;
  auto* g = new QGridLayout(head);
  p.HeadGrid = g;
  g->setContentsMargins(6, 6, 6, 6);
  auto line = [head](const char* name) {
    auto* e = new QLineEdit(head);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  p.DeviceManufacturerEdit = line("DeviceManufacturerEdit");
  p.DeviceNameEdit = line("DeviceNameEdit");
  p.DeviceBezeichnungEdit = line("DeviceBezeichnungEdit");
  g->addWidget(EditorCaption(zt_noop("Hersteller:"), head), 0, 0);
  g->addWidget(p.DeviceManufacturerEdit, 0, 1);
  g->addWidget(EditorCaption(zt_noop("Name:"), head), 1, 0);
  g->addWidget(p.DeviceNameEdit, 1, 1);
  g->addWidget(EditorCaption(zt_noop("Bezeichnung:"), head), 2, 0);
  g->addWidget(p.DeviceBezeichnungEdit, 2, 1);
  p.CurrentEdit = EditorWholeEdit("CurrentEdit", 0, 65535, "A", head);
  BindTip(p.CurrentEdit, texts.currentHint);
  p.VoltageEdit = EditorWholeEdit("VoltageEdit", 0, 65535, "V", head);
  BindTip(p.VoltageEdit, "Maximale Nenn-Sperrspannung");
  p.ChipCountEdit = EditorWholeEdit("ChipCountEdit", 1, 65535, "", head);
  BindTip(p.ChipCountEdit, "Anzahl an parallelen Halbleiterchips pro Modul/Bauteil");
  p.ChipAreaEdit = EditorDecimalEdit("ChipAreaEdit", 6, 1, 0, 1e9, "mm²", head);
  BindTip(p.ChipAreaEdit, "Chipfläche in mm² für einen einzelnen Halbleiterchip");
  g->addWidget(EditorCaption(zt_noop("Strom:"), head), 0, 2);
  g->addWidget(p.CurrentEdit, 0, 3);
  g->addWidget(EditorCaption(zt_noop("Spannung:"), head), 1, 2);
  g->addWidget(p.VoltageEdit, 1, 3);
  g->addWidget(EditorCaption(zt_noop("Anzahl Chips:"), head), 2, 2);
  g->addWidget(p.ChipCountEdit, 2, 3);
  g->addWidget(EditorCaption(zt_noop("Chipfläche:"), head), 3, 2);
  g->addWidget(p.ChipAreaEdit, 3, 3);
  p.DeviceIDEdit = line("DeviceIDEdit");
  // No hook is connected to this field, so its text changes through the refresh alone.
  p.DeviceIDEdit->setReadOnly(true);
  g->addWidget(EditorCaption(zt_noop("Bauteil-Identifikation:"), head), 3, 0);
  g->addWidget(p.DeviceIDEdit, 3, 1);
  // Rows 0 to 3 are used here and spare height goes to row 5, which leaves row 4 free for whoever
  // uses HeadGrid.
  g->setRowStretch(5, 1);
  g->setVerticalSpacing(4);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(3, 1);

  auto text = [&](QLineEdit* e, std::string TDevice::*field) {
    QObject::connect(e, &QLineEdit::textChanged, owner,
                     [hooks, field](const QString& t) { hooks.onDevice([&](TDevice& d) { d.*field = t.toStdString(); }); });
    // Enter in a line edit acts as OK by this connection, since NoDefaultButtons takes the default
    // button from the dialog.
    QObject::connect(e, &QLineEdit::returnPressed, owner, [hooks] { hooks.ok(); });
  };
  text(p.DeviceManufacturerEdit, &TDevice::Manufacturer);
  text(p.DeviceNameEdit, &TDevice::Name);
  text(p.DeviceBezeichnungEdit, &TDevice::Identifier);
  auto word = [&](QSpinBox* e, uint16_t TDevice::*field) {
    QObject::connect(e, &QSpinBox::valueChanged, owner, [hooks, field](int v) {
      // The boxes using this end at 65535, the largest uint16_t, so the cast keeps the value. With
      // a wider range 65536 would become 0.
      hooks.onDevice([&](TDevice& d) { d.*field = static_cast<uint16_t>(v); });
    });
  };
  // Connected after the ranges are set: the range of ChipCountEdit starts at 1 and moves the box
  // from its initial 0, which would otherwise reach the hook as an edit.
  word(p.CurrentEdit, &TDevice::Current);
  word(p.VoltageEdit, &TDevice::Voltage);
  word(p.ChipCountEdit, &TDevice::NumberOfParallelChipsPerModule);
  auto real = [&](QDoubleSpinBox* e, double TDevice::*field) { ConnectDouble(owner, hooks, e, field); };
  real(p.ChipAreaEdit, &TDevice::Chiparea);

  QWidget* thermal = BuildDeviceThermalPage(owner, p, hooks);
  QWidget* comment = BuildDeviceCommentPage(owner, p, texts.commentCaption, hooks);

  // The titles are bound by index below, so the order of these calls and the indices must agree.
  p.UpperPages->addTab(head, QString());
  p.UpperPages->addTab(thermal, QString());
  p.UpperPages->addTab(comment, QString());
  BindTab(p.UpperPages, 0, "Grundeinstellungen");
  BindTab(p.UpperPages, 1, "Thermische Einstellungen");
  BindTab(p.UpperPages, 2, "Kommentar");
  return p;
}

// Call it only while the hook ignores changes. The spin boxes round and clamp what they are given
// and emit valueChanged, and those altered values would otherwise be written into the device.
void RefreshDeviceHeadPages(const DeviceHeadPages& p, const TDevice& d) {
  p.DeviceIDEdit->setText(QString::fromStdString(d.ID.ToBracedString()));
  p.DeviceNameEdit->setText(QString::fromStdString(d.Name));
  p.DeviceManufacturerEdit->setText(QString::fromStdString(d.Manufacturer));
  p.DeviceBezeichnungEdit->setText(QString::fromStdString(d.Identifier));
  p.CurrentEdit->setValue(d.Current);
  p.ChipCountEdit->setValue(d.NumberOfParallelChipsPerModule);
  p.ChipAreaEdit->setValue(d.Chiparea);
  p.VoltageEdit->setValue(d.Voltage);
  p.Rth1Edit->setValue(d.Rth1);
  p.Rth2Edit->setValue(d.Rth2);
  p.Rth3Edit->setValue(d.Rth3);
  RefreshZthGrid(p.ZthGrid, d);
  const QString comment = CommentFromDevice(d.CommentOnLossesData);
  // setPlainText resets the cursor and the undo history, so an unchanged comment is left alone and
  // a refresh does not disturb typing.
  if (p.commentonlossesdatamemo->toPlainText() != comment) p.commentonlossesdatamemo->setPlainText(comment);
}

void RefreshZthGrid(QTableWidget* grid, const TDevice& d) {
  // Only complete pairs are shown: with 3 values of R_i and 2 of τ_i, n is 2 and the grid gets 3
  // columns.
  const int n = static_cast<int>(std::min(d.Zth_r.size(), d.Zth_tau.size()));
  // Silences the table's own signals, itemChanged among them; the model still tells the view what
  // to redraw.
  QSignalBlocker block(grid);
  grid->setColumnCount(std::max(n + 1, 2));
  // setItem takes ownership and deletes the item it replaces, so the cells need no clearing before
  // a refill.
  grid->setItem(0, 0, TitleCell(QStringLiteral("Zth(t)")));
  grid->setItem(1, 0, TitleCell(QStringLiteral("R_i [K/W]")));
  grid->setItem(2, 0, TitleCell(QStringLiteral("τ_i [s]")));
  if (n == 0) {
    for (int r = 0; r < 3; ++r) grid->setItem(r, 1, TitleCell(QStringLiteral("-")));
  } else {
    for (int i = 1; i <= n; ++i) {
      grid->setItem(0, i, TitleCell(QStringLiteral("i=") + QString::number(i)));
      grid->setItem(1, i, new QTableWidgetItem(ZthText(d.Zth_r[i - 1])));
      grid->setItem(2, i, new QTableWidgetItem(ZthText(d.Zth_tau[i - 1])));
    }
  }
  grid->resizeColumnsToContents();
  // Without terms the grid is one column of dashes and takes no input; the add button, which lies
  // outside it, still works.
  grid->setEnabled(n > 0);
}

void TakeZthCell(QTableWidget* grid, QTableWidgetItem* item, TDevice& d) {
  const int row = item->row(), column = item->column();
  // Row 0 and column 0 hold titles. Column i stands for term i - 1, so row 1, column 2 is
  // Zth_r[1].
  if (row < 1 || row > 2 || column < 1) return;
  std::vector<double>& values = row == 1 ? d.Zth_r : d.Zth_tau;
  // The dash column of an empty grid has no value behind it: column 1 exceeds the size 0 and is
  // left here.
  if (column > static_cast<int>(values.size())) return;
  // Kept as typed, because the cell is reset before the message quotes it.
  const QString text = item->text();
  const auto v = ReadCurveGridNumber(text);
  if (!v) {
    {
      // Putting the old value back would otherwise raise itemChanged and enter this function
      // again. The scope ends before the message box opens, so the grid is not muted while it is
      // shown.
      QSignalBlocker block(grid);
      item->setText(ZthText(values[column - 1]));
    }
    Prompts().ErrorBox(qzt("\"%1\" ist keine Zahl (Zeile %2, Spalte \"%3\"); der Wert bleibt unverändert.")
                           .arg(text)
                           .arg(row == 1 ? QStringLiteral("R_i [K/W]") : QStringLiteral("τ_i [s]"))
                           .arg(QStringLiteral("i=") + QString::number(column)));
    return;
  }
  // The cell itself is not rewritten; it shows the text as typed until the next refresh formats
  // the stored value.
  values[column - 1] = *v;
}

void AddZthTerm(TDevice& d) {
  // Both vectors are cut to the shorter length first, so the new term has the same index in both.
  // Lengths 3 and 2 become 2 and 2, then 3 and 3.
  const size_t n = std::min(d.Zth_r.size(), d.Zth_tau.size());
  d.Zth_r.resize(n);
  d.Zth_tau.resize(n);
  d.Zth_r.push_back(0);
  d.Zth_tau.push_back(0);
}

void RemoveZthTerm(TDevice& d) {
  // Tested separately, since pop_back on an empty vector is undefined; with no terms left the call
  // changes nothing.
  if (!d.Zth_r.empty()) d.Zth_r.pop_back();
  if (!d.Zth_tau.empty()) d.Zth_tau.pop_back();
}

QWidget* BuildCurveViewOptions(QWidget* owner, CurveViewOptions& o, int interpolateTemperature,
                               const char* fittingUnit, const std::function<void()>& repaint) {
  auto* w = new QWidget(owner);
  w->setObjectName(QStringLiteral("OptionsPanel"));
  w->setFixedWidth(180);
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(2, 0, 0, 0);
  o.EndvalueXAxisEdit = EditorWholeEdit("EndvalueXAxisEdit", 0, 500, "%", w);
  o.EndvalueXAxisEdit->setSingleStep(5);
  o.EndvalueXAxisEdit->setValue(100);
  BindTip(o.EndvalueXAxisEdit, "Endwert der X-Achse für die 3D-Darstellung");
  o.ResolutionFitCurvesEdit = EditorWholeEdit("ResolutionFitCurvesEdit", 2, 500, "Pkt.", w);
  o.ResolutionFitCurvesEdit->setSingleStep(5);
  o.ResolutionFitCurvesEdit->setValue(40);
  BindTip(o.ResolutionFitCurvesEdit, "Anzahl zu zeichnender Punkte für gefittete Kurven");
  v->addWidget(EditorCaption(zt_noop("Endwert X-Achse:"), w));
  v->addWidget(o.EndvalueXAxisEdit);
  v->addWidget(EditorCaption(zt_noop("Anzahl Punkte:"), w));
  v->addWidget(o.ResolutionFitCurvesEdit);
  v->addWidget(EditorCaption(zt_noop("Darstellungsart:"), w));
  o.ShowPointCurveCheckbox = new QRadioButton(w);
  o.ShowPointCurveCheckbox->setObjectName(QStringLiteral("ShowPointCurveCheckbox"));
  BindText(o.ShowPointCurveCheckbox, "Nur Stützpunkte");
  o.ShowFitCurveCheckbox = new QRadioButton(w);
  o.ShowFitCurveCheckbox->setObjectName(QStringLiteral("ShowFitCurveCheckbox"));
  BindText(o.ShowFitCurveCheckbox, "Gefittete Kurven");
  // Radio buttons with the same parent exclude each other, so checking this one is enough to
  // settle the pair, and reading it alone tells the chosen display.
  o.ShowFitCurveCheckbox->setChecked(true);
  v->addWidget(o.ShowPointCurveCheckbox);
  v->addWidget(o.ShowFitCurveCheckbox);
  QLabel* fitCaption = EditorCaption(zt_noop("Einstellungen für gefittete Kurve:"), w);
  fitCaption->setWordWrap(true);
  v->addWidget(fitCaption);
  o.InterpolateTemperatureEdit = EditorWholeEdit("InterpolateTemperatureEdit", -100, 200, "°C", w);
  o.InterpolateTemperatureEdit->setSingleStep(5);
  o.InterpolateTemperatureEdit->setValue(interpolateTemperature);
  o.FittingCurveVoltageEdit = EditorWholeEdit("FittingCurveVoltageEdit", 0, 65535, fittingUnit, w);
  o.FittingCurveVoltageEdit->setSingleStep(5);
  // Works only because EditorWholeEdit has already set the range: a new QSpinBox ends at 99 and
  // would cut 600 down to that.
  o.FittingCurveVoltageEdit->setValue(600);
  v->addWidget(o.InterpolateTemperatureEdit);
  v->addWidget(o.FittingCurveVoltageEdit);
  // The pointer is taken by reference, so the lambda sets the member of o itself.
  auto check = [w](QCheckBox*& box, const char* name, const char* caption) {
    box = new QCheckBox(w);
    box->setObjectName(QString::fromLatin1(name));
    BindText(box, caption);
  };
  check(o.ShowOnlyCurrentTemperatureCheckbox, "ShowOnlyCurrentTemperatureCheckbox", "Nur aktuelle Temperatur");
  check(o.ShowNoPointsCheckbox, "ShowNoPointsCheckbox", "Keine Stützpunkte");
  check(o.NoGridCheckbox, "NoGridCheckbox", "Kein Gitternetz");
  v->addWidget(o.ShowOnlyCurrentTemperatureCheckbox);
  v->addWidget(o.ShowNoPointsCheckbox);
  v->addWidget(o.NoGridCheckbox);
  v->addStretch(1);

  // Connected last, so the starting values above cause no repaint. Qt drops the signal's argument,
  // as repaint takes none.
  for (QSpinBox* e : {o.EndvalueXAxisEdit, o.ResolutionFitCurvesEdit, o.InterpolateTemperatureEdit,
                      o.FittingCurveVoltageEdit})
    QObject::connect(e, &QSpinBox::valueChanged, owner, repaint);
  // Changing the display toggles both radio buttons and so calls repaint twice. A callback that
  // gathers its requests, as PaintGraph does, still draws once.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           o.ShowPointCurveCheckbox, o.ShowFitCurveCheckbox, o.ShowOnlyCurrentTemperatureCheckbox,
           o.ShowNoPointsCheckbox, o.NoGridCheckbox})
    QObject::connect(b, &QAbstractButton::toggled, owner, repaint);
  return w;
}

QWidget* BuildFormulasPage(const std::vector<std::pair<const char*, const char*>>& rows) {
  auto* w = new QWidget;
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(12, 12, 12, 12);
  for (const auto& [caption, formula] : rows) {
    v->addWidget(EditorCaption(caption, w));
    // The formula is plain UTF-8 text and not bound, so a change of language alters the caption
    // above it but not the formula.
    auto* f = new QLabel(QString::fromUtf8(formula), w);
    QFont font = f->font();
    // Relative to the label's own font, so it follows the user's font size: 10 points become 15.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setItalic(true);
    f->setFont(font);
    f->setContentsMargins(24, 4, 0, 12);
    v->addWidget(f);
  }
  v->addStretch(1);
  return w;
}

// The flag only chooses the method's name in the text. The coefficients are taken from the family
// as they are, so the caller has to pass the method they were fitted with.
void CopyCurveCoefficients(TCurveFamilyTab& tab, bool logarithmic) {
  // The indices used below must point at an existing curve; without one the clipboard keeps its
  // contents.
  if (!tab.ValidCurve()) {
    Prompts().ShowMessage(qzt("Fehler bei Export!"));
    return;
  }
  const char sep = UserDecimalSeparator();
  auto number = [sep](double v) { return QString::fromStdString(FormatExponent(v, 18, 0, sep)); };
  const TCoefficients c = tab.Family().Coefficients(tab.SetIndex(), tab.SubIndex());
  QStringList lines{QStringLiteral("Methode: ") + (logarithmic ? QStringLiteral("Logarithmic") : QStringLiteral("Polynomic")),
                    QStringLiteral("Temperature: ") + tab.TemperatureBox->currentText()};
  // Only tabs with rows inside a record have this box. The first letter of the unit decides the
  // label: "V" gives Voltage, any other unit Current.
  if (tab.SubBox)
    lines << (tab.Spec().subUnit[0] == 'V' ? QStringLiteral("Voltage: ") : QStringLiteral("Current: ")) +
                 tab.SubBox->currentText();
  lines << QStringLiteral("Alpha: ") + number(c.Alpha) << QStringLiteral("Beta: ") + number(c.Beta)
        << QStringLiteral("Gamma: ") + number(c.Gamma)
        << QStringLiteral(
               "Comment: All coefficients are in basic units. So please use J, A/s or A. Dont use mJ, µJ or A/µs!");
  QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
  Prompts().ShowMessage(qzt("Daten wurden in die Zwischenablage kopiert."));
}

void ShowDeviceEditor(std::string& fileToLoad, const std::function<void(const std::string&)>& load,
                      const std::function<void()>& refresh) {
  if (!fileToLoad.empty()) {
    // Taken out before loading, so a file that is refused is not tried again the next time the
    // editor is shown. The clear is needed because a moved-from string has unspecified contents.
    const std::string path = std::move(fileToLoad);
    fileToLoad.clear();
    RunCommand([&] { load(path); });
  }
  // A command of its own, separate from the load, so the controls are filled even if no file was
  // waiting or the load failed.
  RunCommand(refresh);
}

void OverwriteLastDeviceFile(const std::string& path, const TDevice& device, DeviceFileKind kind) {
  if (path.empty()) return;
  const QString question =
      qzt("Sollen die Daten in die Datei \"") + QString::fromStdString(path) + qzt("\" gespeichert werden?");
  // Any answer but Yes leaves the file untouched, closing the question included.
  if (MessageDlgCaptions(question, MsgDlgType::Confirmation, mb::YesNo, {qzt("&Ja"), qzt("&Nein")}) != mrYes) return;
  SaveDeviceFile(path, device, kind, UserDecimalSeparator());
}

EditorBottomBar BuildEditorBottomBar(QDialog* owner, QBoxLayout* into, const std::function<void()>& microJoule,
                                     const std::function<void()>& ok) {
  EditorBottomBar b;
  auto* bar = new QHBoxLayout;
  b.AutoRotateCheckbox = new QCheckBox(owner);
  b.AutoRotateCheckbox->setObjectName(QStringLiteral("AutoRotateCheckbox"));
  BindText(b.AutoRotateCheckbox, "Auto-Rotation");
  b.UseMicroJoule = new QCheckBox(QStringLiteral("µJ"), owner);
  b.UseMicroJoule->setObjectName(QStringLiteral("UseMicroJoule"));
  // toggled also fires when code changes the box, so the callback has to guard itself, as the one
  // in BuildBottomBar does.
  QObject::connect(b.UseMicroJoule, &QCheckBox::toggled, owner, microJoule);
  b.OKBtn = new QPushButton(owner);
  b.OKBtn->setObjectName(QStringLiteral("OKBtn"));
  BindText(b.OKBtn, "OK");
  b.CancelBtn = new QPushButton(owner);
  b.CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  BindText(b.CancelBtn, "Abbrechen");
  // OK runs the caller's function instead of accepting directly, because that work may fail and
  // must then keep the dialog open. Cancel closes at once.
  QObject::connect(b.OKBtn, &QPushButton::clicked, owner, ok);
  QObject::connect(b.CancelBtn, &QPushButton::clicked, owner, &QDialog::reject);
  bar->addWidget(b.AutoRotateCheckbox);
  bar->addWidget(b.UseMicroJoule);
  bar->addStretch(1);
  bar->addWidget(b.OKBtn);
  bar->addWidget(b.CancelBtn);
  into->addLayout(bar);
  return b;
}

// Push buttons in a QDialog are auto-default, so Enter in a spin box could press one and close the
// form. The search finds the buttons that exist at the time of the call, so this belongs after the
// last one is created.
void NoDefaultButtons(QDialog* owner) {
  for (QPushButton* b : owner->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

void PaintCurveTabFrame(DiagramKit& kit, const DiagramViewState& view, TCurveFamilyTab& tab, int endValuePercent) {
  // A hidden view is skipped; it has to be painted again when its tab is shown.
  if (!tab.View->isVisible()) return;
  // The percentage becomes a factor on the x range: 150 gives 1.5.
  Frame3DSpec f = tab.ViewFrame(endValuePercent / 100.0);
  // PaintScale is a percentage as well: 100 gives a zoom of 0.65, 200 gives 1.3.
  f.zoom = 0.65 * view.PaintScale / 100.0;  // room for the axis captions of the narrow view
  // The frame must be prepared before FinishDiagram hands the picture to the view. No curves are
  // drawn in between, so the result is the bare frame.
  kit.Prepare3DDiagram(tab.View->size(), Host().AntiAliasMode(), f, view);
  kit.FinishDiagram(tab.View);
}
