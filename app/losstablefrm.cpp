/*
 * Shows the losses of the devices as a table with a row of totals. Rebuild keeps a copy of the
 * rows and Render writes the whole grid from it, so a change of language can redraw the table
 * without a new calculation. The constructor renders once without rows, which gives the headers
 * and zero totals before any data arrive.
 */
#include "app/losstablefrm.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/stringgrid.h"
#include "engine/helpers.h"
#include "platform/format.h"
#include "platform/gui/qtext.h"

Tlosstableform* losstableform = nullptr;

namespace {

QString Loss(double watts, char sep) { return QString::fromStdString(FormatEngineering(2, false, watts, sep)) + 'W'; }

}  // namespace

Tlosstableform::Tlosstableform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("losstableform"));
  BindText(this, "Verlusttabelle");
  resize(776, 308);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  StringGrid1 = new TStringGrid(7, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->horizontalHeader()->setDefaultSectionSize(100);
  StringGrid1->verticalHeader()->setDefaultSectionSize(30);
  StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->setShowGrid(true);
  StringGrid1->setWordWrap(false);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->addWidget(StringGrid1);
  Render();
}

void Tlosstableform::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later showings keep the size the user has given the window.
  if (shown_) return;
  shown_ = true;
  // At its first showing the window takes the width of the table where the
  // font needs more than the design width.
  int total = 2 * StringGrid1->frameWidth() + StringGrid1->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < StringGrid1->columnCount(); ++c) total += StringGrid1->columnWidth(c);
  // The base widths add up to 200 + 150 + 5 * 75 = 725, which leaves 51 of the 776 pixels for
  // frame and scroll bar before the window has to grow.
  if (total > width()) resize(total, height());
}

void Tlosstableform::Retranslate() {
  RetranslateBound(this);
  Render();
}

void Tlosstableform::Rebuild(const std::vector<TDeviceLosses>& rows) {
  rows_ = rows;
  Render();
}

void Tlosstableform::Render() {
  const char sep = UserDecimalSeparator();
  TStringGrid* g = StringGrid1;
  g->clearContents();
  g->SetHeaders({qzt("Bauteil"), qzt("Verlustanteil"), QStringLiteral("P_cond"), QStringLiteral("P_SwOn"),
                 QStringLiteral("P_SwOff"), QStringLiteral("P_Rec"), qzt("Summe")});
  const int widths[7] = {200, 150, 75, 75, 75, 75, 75};
  for (int c = 0; c < 7; ++c) g->setColumnWidth(c, widths[c]);
  // Two rows more than devices: an empty one as a gap and the totals. Without devices these two
  // remain.
  g->setRowCount(static_cast<int>(rows_.size()) + 2);
  double total[4] = {0, 0, 0, 0};
  int r = 0;
  for (const TDeviceLosses& d : rows_) {
    const double losses[4] = {d.ConductionLosses, d.SwitchOnLosses, d.SwitchOffLosses, d.SwitchRecLosses};
    const QString times = QStringLiteral(" x") + QString::number(d.LossMultiplicator);
    g->SetCell(r, 0, QString::fromStdString(d.DeviceName));
    g->SetCell(r, 1, QString::fromStdString(d.LossFractionName));
    double sum = 0;
    // The cells show the loss of one unit with its multiplier as text, while the totals include
    // the multiplier: 10 W with " x3" adds 30 W to the column's total.
    for (int k = 0; k < 4; ++k) {
      g->SetCell(r, 2 + k, Loss(losses[k], sep) + times);
      sum += losses[k];
      total[k] += losses[k] * d.LossMultiplicator;
    }
    // The sum of the row is also for one unit, so it carries the same multiplier text.
    g->SetCell(r, 6, Loss(sum, sep) + times);
    ++r;
  }
  for (int c = 0; c < 7; ++c) g->SetCell(r, c, QString());
  ++r;
  g->SetCell(r, 0, qzt("Gesamtsumme"));
  g->SetCell(r, 1, QString());
  for (int k = 0; k < 4; ++k) g->SetCell(r, 2 + k, Loss(total[k], sep));
  g->SetCell(r, 6, Loss(total[0] + total[1] + total[2] + total[3], sep));
  // The given widths at least; wider where the font needs it for a cell's text.
  for (int c = 0; c < 7; ++c) {
    // Fitting to the contents may make a column narrower than its base width; the next line brings
    // it back up to that.
    g->resizeColumnToContents(c);
    g->setColumnWidth(c, std::max(widths[c], g->columnWidth(c)));
  }
}
