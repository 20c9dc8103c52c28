/*
 * Builds the benchmark window page by page and carries data between its widgets and the
 * TBenchmarkSession that does the run. On start, the input widgets are copied into one
 * TBenchmarkInputs value and given to the session. The session gets the form as its counterpart,
 * and the form offers methods for locking inputs, moving the progress bars, polling, showing
 * result texts, preparing charts and saving pictures. Results stay in the session; tables, memos,
 * charts and surface are filled from there. The tabs have to be built before any of these methods
 * is used, because they reach straight for the widgets.
 */
#include "views/benchmarkfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "engine/helpers.h"
#include "platform/gui/command.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "views/benchmarkcharts.h"
#include "views/benchmarksurface.h"

// Starts as null, and the constructor does not set it, so it has to be assigned where the form is
// created.
Tbenchmarkform* benchmarkform = nullptr;

namespace {

// Indexed by page number, so the order has to match the page enumeration. The same entry names the
// tab and its line in JumpToPageBox. The texts are only marked for translation here; the lookup
// happens when they are bound or passed to qzt, which lets them follow a change of language.
const char* const kPageNames[Tbenchmarkform::PageCount] = {
    zt_noop("Einstellungen"),        zt_noop("Datenexport"),         zt_noop("Übersicht"),
    zt_noop("Einzelwerte"),          zt_noop("Chipflächenvergleich"), zt_noop("Verlustverteilung"),
    zt_noop("Schaltungsvergleich"),  zt_noop("Diagramme"),           zt_noop("Oberflächendiagramm")};

// The grid's own headers are hidden because row 0 serves as the heading. A new grid therefore has
// one heading and three value rows, and code that reads values starts at row 1.
QTableWidget* MakeGrid(QWidget* parent) {
  auto* g = new QTableWidget(4, 1, parent);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// Lines are not wrapped, so a row of the result text stays one row on screen. Read-only text can
// still be selected and copied, which eventFilter relies on.
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setReadOnly(true);
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return m;
}

// The German text is bound rather than set once, so that RetranslateBound can renew it. A label
// made with plain setText would keep its old language.
QLabel* Label(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

// Reads the bytes as UTF-8, which the umlauts in the engine's texts need.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The caption is a plain symbol and is set once; the tip alone is bound for translation. The
// caption goes through fromUtf8 because the minus sign used for the delete buttons is not an ASCII
// character.
QPushButton* GridButton(QWidget* parent, const char* name, const char* caption, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFixedWidth(40);
  BindTip(b, tip);
  return b;
}

// The grid takes the spare width, and the stretch below the buttons keeps them at the top. The
// returned layout has no parent yet, so the caller must add it to another layout, which then owns
// it.
QHBoxLayout* GridRow(QTableWidget* grid, std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addWidget(grid, 1);
  auto* col = new QVBoxLayout;
  for (QPushButton* b : buttons) col->addWidget(b);
  col->addStretch(1);
  row->addLayout(col);
  return row;
}

// Line breaks go between entries and not after the last one; an empty list gives an empty text.
QString Lines(const std::vector<std::string>& lines) {
  QStringList l;
  for (const std::string& s : lines) l << Q(s);
  return l.join('\n');
}

}  // namespace

// rows counts the heading too: row 0 gets the header and row r gets values[r - 1]. With rows = 4
// and two values, rows 1 and 2 are filled and row 3 becomes blank, since QStringList::value
// returns an empty string past the end. Surplus values are ignored, and a smaller row count drops
// the cells below it.
void FillGridColumn(QTableWidget* grid, int rows, const QString& header, const QStringList& values) {
  grid->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const QString text = r == 0 ? header : values.value(r - 1);
    // An existing item is reused, so its other properties survive; a new one is owned by the grid
    // once it is set.
    if (QTableWidgetItem* item = grid->item(r, 0)) item->setText(text);
    else grid->setItem(r, 0, new QTableWidgetItem(text));
  }
}

// A cell that was never filled has no item, so it reads as an empty text, the same as a cell the
// user cleared.
QString GridCell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// The session is handed the form before any widget exists, as the initializer list runs ahead of
// the body. The body then builds the pages, and last come the steps that need widgets from several
// of them, such as SetItemTexts.
Tbenchmarkform::Tbenchmarkform(QWidget* parent)
    : QWidget(parent, Qt::Window), session_(std::make_unique<TBenchmarkSession>(*this)) {
  setObjectName(QStringLiteral("benchmarkform"));
  BindText(this, "Benchmark Tool");
  resize(1160, 700);
  auto* v = new QVBoxLayout(this);
  Charts = new TBenchmarkCharts(this);  // before the tabs, so it goes before their pages
  auto* head = new QWidget(this);
  head->setObjectName(QStringLiteral("HeadPanel"));
  head->setAutoFillBackground(true);
  head->setBackgroundRole(QPalette::Base);
  auto* hl = new QVBoxLayout(head);
  auto* title = Label(head, zt_noop("Benchmarking des aktuellen Umrichter-Systems"));
  title->setObjectName(QStringLiteral("TitleLbl"));
  title->setFont(QFont(QStringLiteral("LM Roman 17"), 17, QFont::Bold));
  auto* subtitle = Label(head, zt_noop("Wirkungsgrad, Verlustleistung und Vergleichsparameter"));
  subtitle->setFont(QFont(QStringLiteral("LM Roman 10"), 11));
  hl->addWidget(title);
  hl->addWidget(subtitle);
  v->addWidget(head);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  v->addWidget(PageControl1);
  // Made without a parent; adding it as a tab below hands its ownership to the tab widget.
  Surface = new TBenchmarkSurface;
  // Pages are added in ascending page number, so a tab's index equals its page number. SavePicture
  // and JumpToPage pass page numbers directly to setCurrentIndex and depend on this.
  for (int i = 0; i < PageCount; ++i) {
    QWidget* page = nullptr;
    switch (i) {
      case Einstellungen: page = BuildSettingsTab(); break;
      case Datenexport: page = BuildExportTab(); break;
      case Uebersicht: page = BuildOverviewTab(); break;
      case Einzelwerte: page = BuildSingleValuesTab(); break;
      case Chipflaechenvergleich: page = Charts->ChipAreaPage(); break;
      case Verlustverteilung: page = Charts->LossDistributionPage(); break;
      case Schaltungsvergleich: page = Charts->ComparisonPage(); break;
      case Oberflaechendiagramm: page = Surface; break;
      case Diagramme: page = BuildDiagramTab(); break;
      // A page number without a case still gets an empty page, otherwise the tabs after it would
      // shift by one.
      default: page = new QWidget(this); break;
    }
    // The tab starts without a title; BindTab supplies it and needs the tab to exist at index i.
    PageControl1->addTab(page, QString());
    BindTab(PageControl1, i, kPageNames[i]);
  }
  // These four pages show results of a run and stay locked until there are some. The chip area
  // page is not among them, because its chart is drawn from presets and devices. Page pointers are
  // kept instead of indices, so the lookup still works if a tab is moved.
  for (int i : {Verlustverteilung, Schaltungsvergleich, Diagramme, Oberflaechendiagramm})
    resultPages_.push_back(PageControl1->widget(i));
  SetResultTabsEnabled(false);
  // Routes the focus events of the result memos through eventFilter, which copies their text. It
  // has to come after the loop that creates them.
  for (QPlainTextEdit* m : {Memo1, Memo2, Memo3}) m->installEventFilter(this);
  SetHeaders();
  SetItemTexts();
  ConnectDiagramTab();
}

Tbenchmarkform::~Tbenchmarkform() = default;

// Lays the page out on two columns in the ratio 1:3, with the parameter lists on the left and
// settings, run information and progress on the right. Default values are set before the signals
// are connected at the end, so building the page triggers none of the handlers.
QWidget* Tbenchmarkform::BuildSettingsTab() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);

  auto* sets = new QGroupBox(page);
  BindText(sets, " Scharparameter definieren ");
  auto* sl = new QVBoxLayout(sets);
  sl->addWidget(Label(sets, zt_noop("Berechnung für folgende Eingangsspannungen durchführen:")));
  UinGrid = MakeGrid(sets);
  UinGrid->setObjectName(QStringLiteral("UinGrid"));
  UinAddBtn = GridButton(sets, "UinAddBtn", "+", "Fügt einen neuen Spannungswert am Ende hinzu");
  UinAdd2Btn = GridButton(sets, "UinAdd2Btn", "+...", "Fügt mehrere Elemente mit definierter Schrittweite ein");
  UinDeleteBtn = GridButton(sets, "UinDeleteBtn", "−", "Entfernt den letzten Spannungswert");
  sl->addLayout(GridRow(UinGrid, {UinAddBtn, UinAdd2Btn, UinDeleteBtn}));
  sl->addWidget(Label(sets, zt_noop("Berechnung für folgende Werte für cosφ durchführen:")));
  CosphiGrid = MakeGrid(sets);
  CosphiGrid->setObjectName(QStringLiteral("CosphiGrid"));
  CosphiAddBtn = GridButton(sets, "CosphiAddBtn", "+", "Fügt einen neuen Wert für cosphi am Ende hinzu");
  CosphiRemoveBtn = GridButton(sets, "CosphiRemoveBtn", "−", "Entfernt den letzten Wert für cosphi");
  sl->addLayout(GridRow(CosphiGrid, {CosphiAddBtn, CosphiRemoveBtn}));
  grid->addWidget(sets, 0, 0, 3, 1);
  PaintBox4 = new DiagramBox(page);
  PaintBox4->setObjectName(QStringLiteral("PaintBox4"));
  PaintBox4->setMinimumHeight(90);
  // The box calls back into the form when it needs painting. Poll and SetRunning call the same
  // paint method directly, so it has to cope with both ways in.
  PaintBox4->OnPaint = [this] { PaintBox4Paint(); };
  grid->addWidget(PaintBox4, 3, 0);

  auto* more = new QGroupBox(page);
  BindText(more, " Weitere Einstellungen ");
  auto* form = new QFormLayout(more);
  PacStepCountEdit = new QSpinBox(more);
  PacStepCountEdit->setObjectName(QStringLiteral("PacStepCountEdit"));
  // The spin box keeps the count at 2 or more, so the power axis has at least two points.
  PacStepCountEdit->setRange(2, 5000);
  PacStepCountEdit->setValue(50);
  BindTip(PacStepCountEdit, "Anzahl der Berechnungsschritte für Pac=0%...100%");
  form->addRow(Label(more, zt_noop("Schrittanzahl für Leistungsberechnung:")), PacStepCountEdit);
  IntegrationStepsEdit = new QSpinBox(more);
  IntegrationStepsEdit->setObjectName(QStringLiteral("IntegrationStepsEdit"));
  IntegrationStepsEdit->setRange(10, 99999);
  IntegrationStepsEdit->setValue(100);
  BindTip(IntegrationStepsEdit, "Globale Einstellung der Berechnungsschritte pro Integration");
  form->addRow(Label(more, zt_noop("Auflösung für numerische Integration:")), IntegrationStepsEdit);
  CalcAllCircuits = new QRadioButton(more);
  CalcAllCircuits->setObjectName(QStringLiteral("CalcAllCircuits"));
  BindText(CalcAllCircuits, "Alle Schaltungspresets berechnen");
  CalcAllCircuits->setChecked(true);
  CalcCurrentCircuit = new QRadioButton(more);
  CalcCurrentCircuit->setObjectName(QStringLiteral("CalcCurrentCircuit"));
  BindText(CalcCurrentCircuit, "Nur aktuelles Schaltungspreset berechnen");
  auto* methods = new QVBoxLayout;
  methods->addWidget(CalcAllCircuits);
  methods->addWidget(CalcCurrentCircuit);
  form->addRow(Label(more, zt_noop("Berechnungsmethode:")), methods);
  PacVerteilungCombobox = new QComboBox(more);
  PacVerteilungCombobox->setObjectName(QStringLiteral("PacVerteilungCombobox"));
  // Three blank entries fix the number of choices, so index 2 can be selected at once.
  // SetItemTexts writes the texts later. The index is what goes into the run's inputs, so the
  // order of the entries matters.
  PacVerteilungCombobox->addItems({QString(), QString(), QString()});
  PacVerteilungCombobox->setCurrentIndex(2);
  form->addRow(Label(more, zt_noop("Verteilung der Leistungspunkte auf Leistungsachse:")), PacVerteilungCombobox);
  grid->addWidget(more, 0, 1);

  auto* info = new QGroupBox(page);
  BindText(info, " Infos zur Berechnung ");
  auto* iv = new QVBoxLayout(info);
  auto* il = new QFormLayout;
  iv->addLayout(il);
  NrOfCalcStepsLbl = new QLabel(QStringLiteral("0"), info);
  NrOfCalcStepsLbl->setObjectName(QStringLiteral("NrOfCalcStepsLbl"));
  il->addRow(Label(info, zt_noop("Anzahl Berechnungsschritte:")), NrOfCalcStepsLbl);
  timeleftlbl = new QLabel(QStringLiteral("..."), info);
  timeleftlbl->setObjectName(QStringLiteral("timeleftlbl"));
  il->addRow(Label(info, zt_noop("Berechnungszeit:")), timeleftlbl);
  auto* previews = new QSplitter(Qt::Horizontal, info);
  PaintBox2 = new DiagramBox(previews);
  PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
  PaintBox2->OnPaint = [this] { PaintBox2Paint(); };
  PaintBox3 = new DiagramBox(previews);
  PaintBox3->setObjectName(QStringLiteral("PaintBox3"));
  PaintBox3->OnPaint = [this] { PaintBox3Paint(); };
  for (DiagramBox* b : {PaintBox2, PaintBox3}) {
    b->setMinimumSize(200, 160);
    previews->addWidget(b);
  }
  iv->addWidget(previews, 1);
  grid->addWidget(info, 1, 1, 2, 1);

  auto* prog = new QGroupBox(page);
  BindText(prog, " Berechnungsfortschritt ");
  auto* pl = new QGridLayout(prog);
  Progressbar1 = new QProgressBar(prog);
  Progressbar2 = new QProgressBar(prog);
  ProgressLbl1 = new QLabel(QStringLiteral("0%"), prog);
  ProgressLbl2 = new QLabel(QStringLiteral("0%"), prog);
  // Both bars share one construction, and row moves on with each. It ends at 2, which is the row
  // the buttons take below, across all three columns.
  int row = 0;
  for (auto [bar, lbl, text] : {std::tuple{Progressbar1, ProgressLbl1, zt_noop("Vorbereitungen")},
                                std::tuple{Progressbar2, ProgressLbl2, zt_noop("Berechnungsfortschritt")}}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    pl->addWidget(Label(prog, text), row, 0);
    pl->addWidget(bar, row, 1);
    pl->addWidget(lbl, row, 2);
    ++row;
  }
  Progressbar1->setObjectName(QStringLiteral("Progressbar1"));
  Progressbar2->setObjectName(QStringLiteral("Progressbar2"));
  StartCalcBtn = new QPushButton(prog);
  StartCalcBtn->setObjectName(QStringLiteral("StartCalcBtn"));
  BindText(StartCalcBtn, "Berechnung starten");
  StopCalcBtn = new QPushButton(prog);
  StopCalcBtn->setObjectName(QStringLiteral("StopCalcBtn"));
  BindText(StopCalcBtn, "Berechnung abbrechen");
  // Nothing is running yet; from here on SetRunning and SetStopEnabled decide the state of this
  // button.
  StopCalcBtn->setEnabled(false);
  JumpToPageBox = new QComboBox(prog);
  JumpToPageBox->setObjectName(QStringLiteral("JumpToPageBox"));
  // One entry per page, so the selected index is the page number that JumpToPage receives.
  for (int i = 0; i < PageCount; ++i) JumpToPageBox->addItem(QString());
  JumpToPageBox->setCurrentIndex(Verlustverteilung);
  BindTip(JumpToPageBox, "Nach Abschluss der Berechnung zu folgendem Tab springen...");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(StartCalcBtn);
  buttons->addWidget(StopCalcBtn);
  buttons->addWidget(JumpToPageBox, 1);
  pl->addLayout(buttons, row, 0, 1, 3);
  grid->addWidget(prog, 3, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 3);
  // Row 2 takes the spare height. The information group spans rows 1 and 2, so its two previews
  // grow with the window.
  grid->setRowStretch(2, 1);

  // StartCalcBtnClick calls RunCommand itself, so it is connected without the Command wrapper that
  // the others use.
  connect(StartCalcBtn, &QPushButton::clicked, this, [this] { StartCalcBtnClick(); });
  connect(UinAddBtn, &QPushButton::clicked, this, Command([this] { UinAddBtnClick(); }));
  connect(UinAdd2Btn, &QPushButton::clicked, this, Command([this] { UinAdd2BtnClick(); }));
  connect(UinDeleteBtn, &QPushButton::clicked, this, Command([this] { UinDeleteBtnClick(); }));
  connect(CosphiAddBtn, &QPushButton::clicked, this, Command([this] { CosphiAddBtnClick(); }));
  connect(CosphiRemoveBtn, &QPushButton::clicked, this, Command([this] { CosphiRemoveBtnClick(); }));
  connect(PacStepCountEdit, &QSpinBox::valueChanged, this, Command([this] { UpdateCalcStepCount(); }));
  // The two radio buttons share a parent and exclude each other. Choosing either one toggles
  // CalcAllCircuits, so this one connection covers both.
  connect(CalcAllCircuits, &QRadioButton::toggled, this, Command([this] { UpdateCalcStepCount(); }));
  // The new value goes to the callback first, if one is set, and the step count is refreshed
  // afterwards. The initial 100 is not reported through the callback, because it is set before
  // this connection is made.
  connect(IntegrationStepsEdit, &QSpinBox::valueChanged, this, Command([this] {
            if (OnIntegrationStepsChange) OnIntegrationStepsChange(IntegrationStepsEdit->value());
            UpdateCalcStepCount();
          }));
  connect(StopCalcBtn, &QPushButton::clicked, this, Command([this] { StopCalcBtnClick(); }));
  // SetRunning locks the widgets in this list during a run. A new control that feeds Inputs
  // belongs here if it must not change meanwhile. The start and stop buttons are left out, because
  // SetRunning switches them separately.
  inputs_ = {UinGrid, CosphiGrid, UinAddBtn, UinAdd2Btn, UinDeleteBtn, CosphiAddBtn, CosphiRemoveBtn, PacStepCountEdit, IntegrationStepsEdit, CalcAllCircuits, CalcCurrentCircuit, PacVerteilungCombobox,
             JumpToPageBox};
  return page;
}

// Builds three groups: the data export, the automatic pictures and the export string. The first
// group and the export string join inputs_ and are locked during a run; the picture group is not.
QWidget* Tbenchmarkform::BuildExportTab() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);

  auto* data = new QGroupBox(page);
  BindText(data, "Automatischer Datenexport nach Berechnung");
  auto* dl = new QGridLayout(data);
  ExportCheckbox = new QCheckBox(data);
  ExportCheckbox->setObjectName(QStringLiteral("ExportCheckbox"));
  BindText(ExportCheckbox, "Daten gemäß unterem Exportstring in Datei exportieren");
  CreateOwnFileEachCircuitpresetCheckbox = new QCheckBox(data);
  CreateOwnFileEachCircuitpresetCheckbox->setObjectName(QStringLiteral("CreateOwnFileEachCircuitpresetCheckbox"));
  BindText(CreateOwnFileEachCircuitpresetCheckbox, "Für jedes Schaltungspreset eigene Datei erzeugen");
  CreateOwnFileEachCircuitpresetCheckbox->setChecked(true);
  ExportFileEdit = new QLineEdit(QStringLiteral("%ZPJ%_Export"), data);
  ExportFileEdit->setObjectName(QStringLiteral("ExportFileEdit"));
  BindTip(ExportFileEdit, "Exportiert die Daten gemäß der oben angegebenen Platzhalter in die hier angegebene Datei");
  InsertHeaderCheckbox = new QCheckBox(data);
  InsertHeaderCheckbox->setObjectName(QStringLiteral("InsertHeaderCheckbox"));
  BindText(InsertHeaderCheckbox, "Header bei jedem neuen Datensatz einfügen");
  InsertRadiobtn = new QRadioButton(data);
  InsertRadiobtn->setObjectName(QStringLiteral("InsertRadiobtn"));
  BindText(InsertRadiobtn, "Neue Daten anhängen");
  InsertRadiobtn->setChecked(true);
  OverwriteRadiobtn = new QRadioButton(data);
  OverwriteRadiobtn->setObjectName(QStringLiteral("OverwriteRadiobtn"));
  BindText(OverwriteRadiobtn, "Alte Daten überschreiben");
  CopyToClipboardAutoCheckbox = new QCheckBox(data);
  CopyToClipboardAutoCheckbox->setObjectName(QStringLiteral("CopyToClipboardAutoCheckbox"));
  BindText(CopyToClipboardAutoCheckbox, "Daten automatisch in Zwischenablage kopieren");
  BindTip(CopyToClipboardAutoCheckbox, "Kopiert automatisch nach jeder Berechnung die Werte in die Zwischenablage");
  dl->addWidget(ExportCheckbox, 0, 0, 1, 2);
  dl->addWidget(CreateOwnFileEachCircuitpresetCheckbox, 1, 0, 1, 2);
  dl->addWidget(Label(data, zt_noop("Export in folgende Datei speichern:")), 2, 0);
  dl->addWidget(ExportFileEdit, 2, 1);
  dl->addWidget(InsertHeaderCheckbox, 3, 0, 1, 2);
  dl->addWidget(Label(data, zt_noop("Neue Daten wie folgt in vorhandene Datei schreiben:")), 4, 0);
  auto* modes = new QHBoxLayout;
  modes->addWidget(InsertRadiobtn);
  modes->addWidget(OverwriteRadiobtn);
  modes->addStretch(1);
  dl->addLayout(modes, 4, 1);
  dl->addWidget(CopyToClipboardAutoCheckbox, 5, 0, 1, 2);
  dl->setColumnStretch(1, 1);
  v->addWidget(data);

  // The pictures come with the charts and diagrams of the window.
  auto* pics = new QGroupBox(page);
  BindText(pics, "Automatischer Grafikexport nach Berechnung");
  auto* gl = new QGridLayout(pics);
  ExportChipareaGraphCheckbox = new QCheckBox(pics);
  BindText(ExportChipareaGraphCheckbox, "Chipflächenvergleich exportieren");
  ExportLossdistributionGraphCheckbox = new QCheckBox(pics);
  BindText(ExportLossdistributionGraphCheckbox, "Verlustverteilung exportieren");
  ExportCircuitComparisonGraphCheckbox = new QCheckBox(pics);
  BindText(ExportCircuitComparisonGraphCheckbox, "Schaltungsvergleich exportieren");
  // The position k ties each text to ExportSurfaceGraphCheckbox[k] and, through Inputs, to
  // ExportSurfaceGraph[k]. Reordering the texts alone would make a box promise a different diagram
  // from the one its flag stands for.
  static const char* const surfaces[4] = {zt_noop("Oberflächendiagramm MaxEta exportieren"),
                                          zt_noop("Oberflächendiagramm MaxPloss exportieren"),
                                          zt_noop("Oberflächendiagramm EuroEta exportieren"),
                                          zt_noop("Oberflächendiagramm CecEta exportieren")};
  gl->addWidget(ExportChipareaGraphCheckbox, 0, 0);
  gl->addWidget(ExportLossdistributionGraphCheckbox, 1, 0);
  gl->addWidget(ExportCircuitComparisonGraphCheckbox, 2, 0);
  // The object names count from 1 while the array counts from 0, so index 0 is
  // ExportSurfaceGraph1Checkbox.
  for (int k = 0; k < 4; ++k) {
    ExportSurfaceGraphCheckbox[k] = new QCheckBox(pics);
    ExportSurfaceGraphCheckbox[k]->setObjectName(QStringLiteral("ExportSurfaceGraph%1Checkbox").arg(k + 1));
    BindText(ExportSurfaceGraphCheckbox[k], surfaces[k]);
    gl->addWidget(ExportSurfaceGraphCheckbox[k], k, 1);
  }
  ExportVectorCheckbox = new QCheckBox(pics);
  ExportVectorCheckbox->setObjectName(QStringLiteral("ExportVectorCheckbox"));
  BindText(ExportVectorCheckbox, "Export als Vektorgrafik (wenn möglich)");
  gl->addWidget(ExportVectorCheckbox, 3, 0);
  CheckAllGraphsBtn = new QPushButton(pics);
  BindText(CheckAllGraphsBtn, "Alle aktivieren");
  UncheckAllGraphsBtn = new QPushButton(pics);
  BindText(UncheckAllGraphsBtn, "Alle deaktivieren");
  gl->addWidget(CheckAllGraphsBtn, 4, 0);
  gl->addWidget(UncheckAllGraphsBtn, 4, 1);
  // Both buttons share one handler. The captured flag is worked out per button when connecting:
  // true for the button that checks all, false for the other.
  for (QPushButton* b : {CheckAllGraphsBtn, UncheckAllGraphsBtn})
    connect(b, &QPushButton::clicked, this, [this, on = b == CheckAllGraphsBtn] {
      // Lists the seven picture choices. The vector option is left as it is, because it selects a
      // format and not a picture.
      for (QCheckBox* c : {ExportChipareaGraphCheckbox, ExportLossdistributionGraphCheckbox,
                           ExportCircuitComparisonGraphCheckbox, ExportSurfaceGraphCheckbox[0],
                           ExportSurfaceGraphCheckbox[1], ExportSurfaceGraphCheckbox[2], ExportSurfaceGraphCheckbox[3]})
        c->setChecked(on);
    });
  v->addWidget(pics);

  auto* tpl = new QGroupBox(page);
  BindText(tpl, "Exportstring");
  auto* tl = new QGridLayout(tpl);
  ParseTextEdit = new QLineEdit(Q(kDefaultExportTemplate), tpl);
  ParseTextEdit->setObjectName(QStringLiteral("ParseTextEdit"));
  // Shows the start of a long template instead of its end.
  ParseTextEdit->setCursorPosition(0);
  ClipboardBtn = new QPushButton(tpl);
  ClipboardBtn->setObjectName(QStringLiteral("ClipboardBtn"));
  BindText(ClipboardBtn, "Daten in Zwischenablage kopieren");
  BindTip(ClipboardBtn, "Kopiert die oben als Platzhalter angegebenen Werte in die Zwischenablage");
  ParseHelpBtn = new QPushButton(tpl);
  ParseHelpBtn->setObjectName(QStringLiteral("ParseHelpBtn"));
  BindText(ParseHelpBtn, "Info zu Exportstring");
  BindTip(ParseHelpBtn, "Kurzinfo zu möglichen Platzhaltern für Datenexport");
  ClipboardCopyEdit = new QLineEdit(QStringLiteral("Clipboardcopy"), tpl);
  ClipboardCopyEdit->setObjectName(QStringLiteral("ClipboardCopyEdit"));
  // Stays hidden and serves as a buffer: SetClipboardLine puts the line in, and CopyClipboardLine
  // takes it from there to the clipboard.
  ClipboardCopyEdit->hide();
  tl->addWidget(ParseTextEdit, 0, 0, 1, 3);
  tl->addWidget(ClipboardBtn, 1, 0);
  tl->addWidget(ParseHelpBtn, 1, 1);
  tl->setColumnStretch(2, 1);
  v->addWidget(tpl);
  v->addStretch(1);

  connect(ClipboardBtn, &QPushButton::clicked, this, Command([this] { ClipboardBtnClick(); }));
  connect(ParseHelpBtn, &QPushButton::clicked, this, Command([this] { ParseHelpBtnClick(); }));
  // Disabling the data group disables everything inside it, so its single controls need not be
  // listed. This adds to the entries made by BuildSettingsTab, which assigns inputs_ anew and
  // therefore has to run first.
  for (QWidget* w : std::initializer_list<QWidget*>{data, ParseTextEdit, ClipboardBtn}) inputs_.push_back(w);
  return page;
}

QWidget* Tbenchmarkform::BuildOverviewTab() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  v->addWidget(Label(page, zt_noop("Wirkungsgrad- und Schaltungsinformationen")));
  // Six columns are fixed here, and ResultTextsChanged writes exactly that many. The rows come
  // with the results, and the header stays hidden until then.
  ResultGrid = new QTableWidget(0, 6, page);
  ResultGrid->setObjectName(QStringLiteral("ResultGrid"));
  ResultGrid->verticalHeader()->hide();
  ResultGrid->horizontalHeader()->setDefaultSectionSize(95);
  ResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ResultGrid->setWordWrap(false);
  ResultGrid->horizontalHeader()->hide();
  v->addWidget(ResultGrid, 1);
  v->addWidget(Label(page, zt_noop("Schaltungsinformationen")));
  Memo1 = MakeMemo(page, "Memo1");
  v->addWidget(Memo1, 1);
  return page;
}

QWidget* Tbenchmarkform::BuildSingleValuesTab() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  v->addWidget(Label(page, zt_noop("Wirkungsgradkurven")));
  Memo2 = MakeMemo(page, "Memo2");
  v->addWidget(Memo2, 1);
  v->addWidget(Label(page, zt_noop("Verlustleistungskurven")));
  Memo3 = MakeMemo(page, "Memo3");
  v->addWidget(Memo3, 1);
  return page;
}

// Rewrites the heading in row 0 and keeps the values. FillGridColumn overwrites the whole column,
// so the present values are read first and passed back: a grid of 4 rows reads rows 1 to 3 and
// writes them to the same places.
void Tbenchmarkform::SetHeaders() {
  for (auto [grid, head] : {std::pair{UinGrid, QStringLiteral("Uin [V]")}, std::pair{CosphiGrid, QStringLiteral("cosφ")}}) {
    QStringList l;
    for (int r = 1; r < grid->rowCount(); ++r) l << GridCell(grid, r);
    FillGridColumn(grid, grid->rowCount(), head, l);
  }
}

// Runs on each showing, not just the first. It therefore fills in defaults where nothing is
// selected and leaves a choice the user made untouched.
void Tbenchmarkform::showEvent(QShowEvent* event) {
  TitelEditChange();
  SetHeaders();
  // The cast to int gives all four pairs the same type, which the braced list needs.
  for (auto [box, item] : {std::pair{PacVerteilungCombobox, 2}, std::pair{SemiconductorLossCombobox, 0},
                           std::pair{AchsenTextOptionEdit, 2}, std::pair{JumpToPageBox, int(Verlustverteilung)}})
    if (box->currentIndex() < 0) box->setCurrentIndex(item);
  UpdateCalcStepCount();
  QWidget::showEvent(event);
}

// Refuses to close while a run is active, since the session works with this form and its widgets.
// The user gets a message and the window stays open.
void Tbenchmarkform::closeEvent(QCloseEvent* event) {
  if (session_->Running()) {
    Prompts().ShowMessage(qzt("Die Benchmark-Berechnung läuft noch. Bitte brechen Sie sie zuerst ab."));
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

// Handles two unrelated events. A double click on PaintBox1 is consumed, while a focus event goes
// on to the widget as usual.
bool Tbenchmarkform::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the diagram switches the automatic rotation on or off.
  if (watched == PaintBox1 && event->type() == QEvent::MouseButtonDblClick) {
    if (RotationTimer->isActive()) RotationTimer->stop();
    else RotationTimer->start();
    return true;
  }
  // When a memo gains focus, its whole text is selected and placed on the clipboard, replacing
  // what was there. This includes focus gained with the Tab key.
  if (event->type() == QEvent::FocusIn)
    if (auto* memo = qobject_cast<QPlainTextEdit*>(watched)) {
      memo->selectAll();
      QApplication::clipboard()->setText(memo->toPlainText());
    }
  return QWidget::eventFilter(watched, event);
}

// Bound texts are renewed in one go. Combo box entries, charts, surface and painted previews are
// not covered by that and follow one by one.
void Tbenchmarkform::Retranslate() {
  RetranslateBound(this);
  SetItemTexts();
  Charts->Retranslate();
  Surface->Retranslate();
  SetDiagramItemTexts();
  UpdateCalcStepCount();
  PaintBox2Paint();
  PaintBox3Paint();
  RepaintGraph();
}

// Replaces the texts in place and does not clear the boxes, so indices and selections stay valid.
// The constructor and Retranslate both use it.
void Tbenchmarkform::SetItemTexts() {
  const int spacing = PacVerteilungCombobox->currentIndex();
  PacVerteilungCombobox->setItemText(0, qzt("Linear"));
  PacVerteilungCombobox->setItemText(1, qzt("Nichtlinear (Mittel)"));
  PacVerteilungCombobox->setItemText(2, qzt("Nichtlinear (Stark)"));
  PacVerteilungCombobox->setCurrentIndex(spacing);
  for (int i = 0; i < PageCount; ++i) JumpToPageBox->setItemText(i, qzt(kPageNames[i]));
}

// ------------------------------------------------------------------ the run

TBenchmarkInputs Tbenchmarkform::Inputs() const {
  // Takes a snapshot by value, so later edits in the widgets do not reach a run that has been
  // given it. Row 0 is skipped as the heading. Cells are passed as raw text, blank ones included:
  // a grid of 4 rows gives 3 entries.
  TBenchmarkInputs in;
  for (int r = 1; r < UinGrid->rowCount(); ++r) in.UinCells.push_back(GridCell(UinGrid, r).toStdString());
  for (int r = 1; r < CosphiGrid->rowCount(); ++r) in.CosphiCells.push_back(GridCell(CosphiGrid, r).toStdString());
  in.PacSteps = PacStepCountEdit->value();
  in.PacSpacing = PacVerteilungCombobox->currentIndex();
  in.AllPresets = CalcAllCircuits->isChecked();
  in.JumpToPage = JumpToPageBox->currentIndex();
  TExportSettings& e = in.Export;
  e.ExportToFile = ExportCheckbox->isChecked();
  e.FilePerPreset = CreateOwnFileEachCircuitpresetCheckbox->isChecked();
  e.FileName = ExportFileEdit->text().toStdString();
  e.InsertHeader = InsertHeaderCheckbox->isChecked();
  e.Append = InsertRadiobtn->isChecked();
  e.Template = ParseTextEdit->text().toStdString();
  e.CopyToClipboardAuto = CopyToClipboardAutoCheckbox->isChecked();
  in.ExportChipareaGraph = ExportChipareaGraphCheckbox->isChecked();
  in.ExportLossdistributionGraph = ExportLossdistributionGraphCheckbox->isChecked();
  in.ExportCircuitComparisonGraph = ExportCircuitComparisonGraphCheckbox->isChecked();
  for (int k = 0; k < 4; ++k) in.ExportSurfaceGraph[k] = ExportSurfaceGraphCheckbox[k]->isChecked();
  return in;
}

// Returns the session's answer; StartCalcBtnClick treats false as a calculation already being
// under way.
bool Tbenchmarkform::StartCalc() { return session_->Run(Inputs()); }

// The host is asked first. If another long run is active, the condition short-circuits and
// StartCalc is not called at all; both refusals lead to the same message.
void Tbenchmarkform::StartCalcBtnClick() {
  RunCommand([this] {
    // Another long run of the main window (or this one) is under way.
    if (Host().LongRunActive() || !StartCalc()) Prompts().ShowMessage(qzt("Es läuft bereits eine Berechnung."));
  });
}

void Tbenchmarkform::StopCalcBtnClick() { session_->Stop(); }

void Tbenchmarkform::ClipboardBtnClick() {
  // Uses the preset currently selected in the host together with the values held by the session,
  // so the line can be made again for another preset without a new run.
  const std::string line = EvaluateExportString(ParseTextEdit->text().toStdString(), Host().PresetBoxItemIndex(),
                                                session_->ScharValues, Engine().CircuitData, Engine().Devices,
                                                UserDecimalSeparator());
  SetClipboardLine(line);
  ClipboardCopyEdit->selectAll();
  CopyClipboardLine();
}

void Tbenchmarkform::ParseHelpBtnClick() { Prompts().ShowMessage(Q(ExportHelpText())); }

// Start and stop are switched in opposition, and the listed inputs are locked with the start
// button. When a run ends, the three previews are painted once more to show the final state.
void Tbenchmarkform::SetRunning(bool running) {
  StartCalcBtn->setEnabled(!running);
  StopCalcBtn->setEnabled(running);
  for (QWidget* w : inputs_) w->setEnabled(!running);
  if (!running) {
    PaintBox2Paint();
    PaintBox3Paint();
    PaintBox4Paint();
  }
}

void Tbenchmarkform::SetStopEnabled(bool enabled) { StopCalcBtn->setEnabled(enabled); }

void Tbenchmarkform::SetResultTabsEnabled(bool enabled) {
  // Finds each tab by its page and hides the page's direct children as well, so a locked page that
  // is in front shows no controls. Unlocking makes every direct child visible, so a control meant
  // to stay hidden must sit deeper in the page.
  for (QWidget* page : resultPages_) {
    PageControl1->setTabEnabled(PageControl1->indexOf(page), enabled);
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setVisible(enabled);
  }
}

// Bar 1 is the preparation bar; any other number means the main one. SetProgress(2, 40) moves the
// lower bar to 40 and writes "40%" beside it. QProgressBar ignores values outside its range of 0
// to 100, but the label would print them.
void Tbenchmarkform::SetProgress(int bar, int percent) {
  (bar == 1 ? Progressbar1 : Progressbar2)->setValue(percent);
  (bar == 1 ? ProgressLbl1 : ProgressLbl2)->setText(QString::number(percent) + '%');
}

void Tbenchmarkform::SetTimeLeft(const std::string& text) { timeleftlbl->setText(Q(text)); }

// Brings the previews up to date before handing control to the host's event processing. Handlers
// of this form can run inside that call, so a caller must expect state such as a stop request to
// have changed on return.
void Tbenchmarkform::Poll() {
  PaintBox2Paint();
  PaintBox3Paint();
  PaintBox4Paint();
  Host().ProcessEvents();
}

void Tbenchmarkform::ShowMessage(const std::string& text) { Prompts().ShowMessage(Q(text)); }

// Row 0 of the session's texts becomes the table header, and row r goes to table row r - 1, so 7
// text rows give 6 table rows. Every text row must hold at least six entries, as they are indexed
// without a check.
void Tbenchmarkform::ResultTextsChanged() {
  const TBenchmarkResultTexts& t = session_->Texts;
  // Needed because blank texts get no item below; without it, a cell that is blank now would still
  // show the text of the run before.
  ResultGrid->clearContents();
  const int rows = static_cast<int>(t.ResultGrid.size());
  // The head row is the table's header; it stays in view.
  ResultGrid->horizontalHeader()->setVisible(rows > 0);
  // The max covers an empty result, where rows - 1 would be -1.
  ResultGrid->setRowCount(std::max(0, rows - 1));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 6; ++c) {
      const QString text = Q(t.ResultGrid[r][c]);
      if (r == 0) ResultGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(text));
      else if (!text.isEmpty()) ResultGrid->setItem(r - 1, c, new QTableWidgetItem(text));
    }
  Memo1->setPlainText(Lines(t.Memo1));
  Memo2->setPlainText(Lines(t.Memo2));
  Memo3->setPlainText(Lines(t.Memo3));
}

void Tbenchmarkform::SetClipboardLine(const std::string& line) { ClipboardCopyEdit->setText(Q(line)); }

// Copies what SetClipboardLine stored last, so that call has to come first.
void Tbenchmarkform::CopyClipboardLine() { QApplication::clipboard()->setText(ClipboardCopyEdit->text()); }

// The charts' and the surface's part of PrepareViews.
void Tbenchmarkform::PrepareChartViews() {
  // The charts keep this pointer and do not copy the grid, and it has to be set before they are
  // prepared. The same order holds for the surface below. The preset index is taken from the
  // session, so both views start from the same preset.
  Charts->SetGrid(&session_->ScharValues);
  Charts->PrepareComparisonCharts(session_->global_circuitdata_index);
  Surface->SetGrid(&session_->ScharValues);
  Surface->PrepareSurface(session_->global_circuitdata_index);
}

// Brings the matching tab to the front and then lets its view write the picture. Errors thrown by
// ExportPicture are not caught here and reach the caller. The vector option is read at this moment
// and not from the run's inputs, so changing it during a run affects pictures still to be written.
void Tbenchmarkform::SavePicture(TBenchmarkPicture which, int preset, const std::string& path) {
  const QString base = QString::fromStdString(path);
  const bool vector = ExportVectorCheckbox->isChecked();
  switch (which) {
    case TBenchmarkPicture::Chiparea:
      PageControl1->setCurrentIndex(Chipflaechenvergleich);
      // Passes -1 because this chart covers all presets; the circuit comparison does the same. The
      // loss distribution shows a single one and gets the real index.
      Charts->ExportPicture(TBenchmarkCharts::ChipArea, -1, base, vector);
      break;
    case TBenchmarkPicture::Lossdistribution:
      PageControl1->setCurrentIndex(Verlustverteilung);
      Charts->ExportPicture(TBenchmarkCharts::LossDistribution, preset, base, vector);
      break;
    case TBenchmarkPicture::CircuitComparison:
      PageControl1->setCurrentIndex(Schaltungsvergleich);
      Charts->ExportPicture(TBenchmarkCharts::Comparison, -1, base, vector);
      break;
    default:
      PageControl1->setCurrentIndex(Oberflaechendiagramm);
      // Shifts the picture number onto the surface numbers: SurfaceMaxEta gives SfEtaMaxPreset,
      // and the picture after it gives SfEtaMaxPreset + 1. Both enumerations must therefore list
      // the surfaces in the same order.
      Surface->ExportMap(SfEtaMaxPreset + static_cast<int>(which) - static_cast<int>(TBenchmarkPicture::SurfaceMaxEta),
                         base);
      break;
  }
}

void Tbenchmarkform::JumpToPage(int page) {
  // Page numbers out of range are ignored and the current tab stays. This covers the -1 that a
  // combo box reports when nothing is selected.
  if (page >= 0 && page < PageCount) PageControl1->setCurrentIndex(page);
}
