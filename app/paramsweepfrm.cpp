/*
 * Builds the parameter sweep dialog and edits its two lists, the parameter values and the project
 * files. The values are kept as text in a one-column grid whose first row serves as header, so
 * value rows start at 1 and Values() skips row 0. Buttons add or remove the last row or replace
 * the whole series from a start, an end and a count. Widgets are created first and the
 * language-dependent texts of the grid and the combo box are filled in by SetItemTexts, which also
 * runs on a language change.
 */
#include "app/paramsweepfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

Tparamsweepform* paramsweepform = nullptr;

namespace {

// Series of the input box are limited to this many rows.
constexpr long long kMaxSeriesCount = 5000;

// An existing item is reused and just gets a new text; a new one passes into the table's
// ownership. The row must exist already, as setItem doesn't add rows.
void SetCell(QTableWidget* grid, int row, const QString& text) {
  if (QTableWidgetItem* item = grid->item(row, 0)) item->setText(text);
  else grid->setItem(row, 0, new QTableWidgetItem(text));
}

// Throws ConversionError when the text isn't a whole number, quoting it so the user sees which
// part of the input was meant.
long long WholeNumber(const QString& text) {
  const auto v = ParseInt(text.toStdString());
  if (!v) throw ConversionError(("\"" + text + "\" ").toStdString() + zt("ist keine gültige ganze Zahl."));
  return *v;
}

}  // namespace

QStringList StapleList(const QPlainTextEdit* memo) {
  QStringList out;
  // Order and duplicates are kept, and spaces around a path are cut: " a.zpj ", an empty line and
  // "b.zpj" give two entries.
  for (const QString& line : memo->toPlainText().split('\n'))
    if (!line.trimmed().isEmpty()) out << line.trimmed();
  return out;
}

bool AddStapleFile(QPlainTextEdit* memo) {
  FileDialogSpec spec;
  spec.title = qzt("Zephalon-Projekt laden...");
  spec.filter = qzt("Zephalon-Projekt (*.zpj)|*.zpj|Alle Dateien (*.*)|*.*");
  spec.defaultExt = QStringLiteral("zpj");
  const QString path = Prompts().OpenFileName(spec);
  if (path.isEmpty()) return false;
  // Added as a new line at the end, with no check whether the path is listed already.
  memo->appendPlainText(path);
  return true;
}

Tparamsweepform::Tparamsweepform(QWidget* parent) : QDialog(parent, Qt::Window) {
  setObjectName(QStringLiteral("paramsweepform"));
  BindText(this, "Parameter-Sweep-Assistent");
  auto* v = new QVBoxLayout(this);
  auto* sub = new QLabel(this);
  BindText(sub, "Berechnung der Schaltung bei verschiedenen Parametern");
  v->addWidget(sub);
  auto* h = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* choice = new QGroupBox(this);
  BindText(choice, " Wahl des Parameters ");
  auto* cl = new QVBoxLayout(choice);
  parameterbox = new QComboBox(choice);
  parameterbox->setObjectName(QStringLiteral("parameterbox"));
  // Two empty entries have to exist here because SetItemTexts fills them by index, and setItemText
  // does nothing for an index that isn't there.
  parameterbox->addItems({QString(), QString()});
  parameterbox->setCurrentIndex(0);
  cl->addWidget(parameterbox);
  left->addWidget(choice);
  ParamGrid = new QTableWidget(4, 1, this);
  ParamGrid->setObjectName(QStringLiteral("ParamGrid"));
  ParamGrid->horizontalHeader()->hide();
  ParamGrid->verticalHeader()->hide();
  ParamGrid->horizontalHeader()->setStretchLastSection(true);
  // Row 0 is left empty for the header text, as the real table headers are hidden.
  const QString rows[] = {QString(), QStringLiteral("1500"), QStringLiteral("3000"), QStringLiteral("4500")};
  for (int r = 0; r < 4; ++r) SetCell(ParamGrid, r, rows[r]);
  left->addWidget(ParamGrid);
  auto* gridButtons = new QHBoxLayout;
  ParameterAddBtn = new QPushButton(QStringLiteral("+"), this);
  BindTip(ParameterAddBtn, "Fügt einen neuen Spannungswert am Ende hinzu");
  ParameterAdd2Btn = new QPushButton(QStringLiteral("++"), this);
  BindTip(ParameterAdd2Btn, "Fügt mehrere Elemente mit definierter Schrittweite ein");
  ParameterDeleteBtn = new QPushButton(QStringLiteral("−"), this);
  BindTip(ParameterDeleteBtn, "Entfernt den letzten Spannungswert");
  for (QPushButton* b : {ParameterAddBtn, ParameterAdd2Btn, ParameterDeleteBtn}) gridButtons->addWidget(b);
  left->addLayout(gridButtons);
  h->addLayout(left);

  auto* mid = new QVBoxLayout;
  usechipoptimizercheckbox = new QCheckBox(this);
  BindText(usechipoptimizercheckbox, "Chipflächenoptimierung durchführen");
  CalcAllCircuits = new QCheckBox(this);
  BindText(CalcAllCircuits, "Sweep für alle Schaltungspresets durchführen");
  StapleSweepCheckbox = new QCheckBox(this);
  BindText(StapleSweepCheckbox, "Stapelverarbeitung rechts gelisteter Projekte");
  SaveProjectBeforeCalculationCheckbox = new QCheckBox(this);
  BindText(SaveProjectBeforeCalculationCheckbox, "Projekt mit neuen Parametern speichern");
  AddParameterCheckbox = new QCheckBox(this);
  BindText(AddParameterCheckbox, "Parameterwert jeweils an Datei anhängen");
  for (QCheckBox* c : {usechipoptimizercheckbox, CalcAllCircuits, StapleSweepCheckbox,
                       SaveProjectBeforeCalculationCheckbox, AddParameterCheckbox}) {
    // Every option starts switched on, the batch processing included, although the file list is
    // still empty.
    c->setChecked(true);
    mid->addWidget(c);
  }
  mid->addStretch(1);
  h->addLayout(mid);

  auto* right = new QVBoxLayout;
  StapleListMemo = new QPlainTextEdit(this);
  StapleListMemo->setObjectName(QStringLiteral("StapleListMemo"));
  StapleListMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  right->addWidget(StapleListMemo);
  AddStapleFilesBtn = new QPushButton(this);
  BindText(AddStapleFilesBtn, "Dateien hinzufügen");
  right->addWidget(AddStapleFilesBtn);
  h->addLayout(right, 1);
  v->addLayout(h);

  AddOkCancelRow(this, v, zt_noop("Berechnung starten"));

  connect(ParameterAddBtn, &QPushButton::clicked, this, Command([this] { ParameterAddBtnClick(); }));
  connect(ParameterAdd2Btn, &QPushButton::clicked, this, Command([this] { ParameterAdd2BtnClick(); }));
  connect(ParameterDeleteBtn, &QPushButton::clicked, this, Command([this] { ParameterDeleteBtnClick(); }));
  connect(AddStapleFilesBtn, &QPushButton::clicked, this, Command([this] { AddStapleFilesBtnClick(); }));
  // Must come after the combo box and the grid have been created.
  SetItemTexts();
}

// Replaces texts in place, so the chosen parameter and the value rows survive a language change.
void Tparamsweepform::SetItemTexts() {
  parameterbox->setItemText(0, qzt("AC-Schaltfrequenz"));
  parameterbox->setItemText(1, qzt("DC-Schaltfrequenz"));
  SetCell(ParamGrid, 0, qzt("Parameter"));
}

void Tparamsweepform::Retranslate() {
  // Reaches the texts set through BindText and BindTip; the combo entries and the header cell are
  // not bound and follow by hand.
  RetranslateBound(this);
  SetItemTexts();
}

void Tparamsweepform::showEvent(QShowEvent* event) {
  // The header is an ordinary cell the user can overwrite, so its text is restored at each show.
  SetCell(ParamGrid, 0, qzt("Parameter"));
  QDialog::showEvent(event);
}

// Returns one entry for each value row, empty ones included, so the caller has to check the texts.
// A new dialog gives "1500", "3000", "4500".
QStringList Tparamsweepform::Values() const {
  QStringList out;
  for (int r = 1; r < ParamGrid->rowCount(); ++r) {
    const QTableWidgetItem* item = ParamGrid->item(r, 0);
    out << (item ? item->text() : QString());
  }
  return out;
}

void Tparamsweepform::ParameterAddBtnClick() {
  ParamGrid->setRowCount(ParamGrid->rowCount() + 1);
  SetCell(ParamGrid, ParamGrid->rowCount() - 1, QString());
}

void Tparamsweepform::ParameterDeleteBtnClick() {
  // Keeps the header and one value row: from the initial 4 rows two clicks lead to 2, and a third
  // changes nothing.
  if (ParamGrid->rowCount() > 2) ParamGrid->setRowCount(ParamGrid->rowCount() - 1);
}

void Tparamsweepform::ParameterAdd2BtnClick() {
  const auto answer = Prompts().InputQuery(
      qzt("Parameterschar eingeben"),
      qzt("Bitte geben Sie einen Start- und Endwert, sowie eine Anzahl ein. Die einzelnen Schritte werden danach "
          "automatisch berechnet und eingefügt: Start,Ende,Anzahl"),
      QStringLiteral("1500,18000,3"));
  if (!answer) return;
  const QStringList parts = answer->split(',');
  // value() gives an empty string for a missing part, so a short answer reaches WholeNumber
  // instead of reading past the list.
  const long long start = WholeNumber(parts.value(0));
  const long long end = WholeNumber(parts.value(1));
  // Everything after the second comma belongs to the count: "1500,18000,3,5" passes "3,5" on, so
  // extra parts aren't dropped unnoticed.
  const long long count = WholeNumber(parts.mid(2).join(','));
  // A count of 1 would divide by zero in the step below; the upper limit keeps the grid small and
  // the casts to int in range.
  if (count <= 1 || count > kMaxSeriesCount) {
    Prompts().ShowMessage(qzt("Eingabe ungültig."));
    return;
  }
  // Reached only after the whole input has been accepted, so a bad answer leaves the old series
  // alone. One row more than the count is for the header.
  ParamGrid->setRowCount(static_cast<int>(count) + 1);
  for (long long k = 0; k < count; ++k) {
    // Both ends are included: 1500,18000,3 has a step of 8250 and gives 1500, 9750, 18000. Steps
    // that don't divide evenly are rounded, so 0,10,4 gives 0, 3, 7, 10. An end below the start
    // gives a falling series.
    const double v = RoundHalfEven(static_cast<double>(start) +
                                   static_cast<double>(end - start) / static_cast<double>(count - 1) * k);
    SetCell(ParamGrid, static_cast<int>(k) + 1, QString::number(static_cast<long long>(v)));
  }
}

void Tparamsweepform::AddStapleFilesBtnClick() {
  // Choosing a file switches batch processing on; a cancelled dialog leaves the check box as it
  // was.
  if (AddStapleFile(StapleListMemo)) StapleSweepCheckbox->setChecked(true);
}
