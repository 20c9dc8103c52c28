#include "views/benchmarkfrm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tbenchmarkform* benchmarkform = nullptr;

namespace {

QTableWidget* MakeGrid(QWidget* parent) {
  auto* g = new QTableWidget(4, 1, parent);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

}  // namespace

void FillGridColumn(QTableWidget* grid, int rows, const QString& header, const QStringList& values) {
  grid->setRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const QString text = r == 0 ? header : values.value(r - 1);
    if (QTableWidgetItem* item = grid->item(r, 0)) item->setText(text);
    else grid->setItem(r, 0, new QTableWidgetItem(text));
  }
}

QString GridCell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

Tbenchmarkform::Tbenchmarkform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("benchmarkform"));
  BindText(this, "Benchmark Tool");
  resize(900, 640);
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  UinGrid = MakeGrid(this);
  CosphiGrid = MakeGrid(this);
  h->addWidget(UinGrid);
  h->addWidget(CosphiGrid);
  auto* form = new QFormLayout;
  PacStepCountEdit = new QSpinBox(this);
  PacStepCountEdit->setRange(2, 5000);
  PacStepCountEdit->setValue(50);
  IntegrationStepsEdit = new QSpinBox(this);
  IntegrationStepsEdit->setRange(10, 99999);
  IntegrationStepsEdit->setValue(100);
  auto* l1 = new QLabel(this);
  BindText(l1, "Anzahl Leistungsschritte:");
  auto* l2 = new QLabel(this);
  BindText(l2, "Integrationsschritte:");
  form->addRow(l1, PacStepCountEdit);
  form->addRow(l2, IntegrationStepsEdit);
  h->addLayout(form);
  h->addStretch(1);
  v->addLayout(h);
  v->addStretch(1);
  SetHeaders();
}

void Tbenchmarkform::SetHeaders() {
  FillGridColumn(UinGrid, UinGrid->rowCount(), QStringLiteral("Uin [V]"), [this] {
    QStringList l;
    for (int r = 1; r < UinGrid->rowCount(); ++r) l << GridCell(UinGrid, r);
    return l;
  }());
  FillGridColumn(CosphiGrid, CosphiGrid->rowCount(), QStringLiteral("cosφ"), [this] {
    QStringList l;
    for (int r = 1; r < CosphiGrid->rowCount(); ++r) l << GridCell(CosphiGrid, r);
    return l;
  }());
}

void Tbenchmarkform::showEvent(QShowEvent* event) {
  SetHeaders();
  QWidget::showEvent(event);
}

void Tbenchmarkform::Retranslate() { RetranslateBound(this); }
