#pragma once
// The benchmark window (non-modal): operating-point grids over input voltage
// and power factor, the number of power steps and its own integration-steps edit.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class QSpinBox;
class QTableWidget;

class Tbenchmarkform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tbenchmarkform(QWidget* parent = nullptr);
  void Retranslate() override;

  // One column; row 0 holds the header text, rows 1.. the values.
  QTableWidget* UinGrid;
  QTableWidget* CosphiGrid;
  QSpinBox* PacStepCountEdit;
  QSpinBox* IntegrationStepsEdit;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetHeaders();
};

extern Tbenchmarkform* benchmarkform;

// Sets a one-column grid to `rows` rows: the header in row 0, `values` below.
void FillGridColumn(QTableWidget* grid, int rows, const QString& header, const QStringList& values);
// The text of a grid cell (empty for a cell never written).
QString GridCell(const QTableWidget* grid, int row, int column = 0);
