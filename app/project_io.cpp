#include "app/project_io.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTableWidget>

#include "app/mainfrm.h"
#include "datafiles/projectfile.h"
#include "datafiles/projectgui.h"
#include "platform/format.h"
#include "platform/numeric.h"
#include "views/benchmarkfrm.h"

namespace {

std::vector<std::string> Column(const QTableWidget* grid) {
  std::vector<std::string> cells;
  for (int r = 0; r < grid->rowCount(); ++r) cells.push_back(GridCell(grid, r).toStdString());
  return cells;
}

void SetColumn(QTableWidget* grid, const std::vector<std::string>& cells) {
  grid->setRowCount(static_cast<int>(cells.size()));
  for (int r = 0; r < grid->rowCount(); ++r) {
    const QString text = QString::fromStdString(cells[static_cast<size_t>(r)]);
    if (QTableWidgetItem* item = grid->item(r, 0)) item->setText(text);
    else grid->setItem(r, 0, new QTableWidgetItem(text));
  }
}

}  // namespace

namespace ProjectIO {

void FillProjectGUI(Tmainform& main) {
  TProjectGUI& gui = ProjectGUI();
  gui.IntegrationSteps = main.IntegrationStepsEdit->value();
  gui.GridFrequency = main.GridFrequencyEdit->value();
  gui.HeatsinkTemperature = main.HeatsinkTempEdit->value();
  if (benchmarkform) {
    gui.UinColumn = Column(benchmarkform->UinGrid);
    gui.CosphiColumn = Column(benchmarkform->CosphiGrid);
    gui.PacStepCount = benchmarkform->PacStepCountEdit->value();
  }
}

void TakeOverProjectGUI(Tmainform& main) {
  const TProjectGUI& gui = ProjectGUI();
  // The edits' own change handling carries the values into the calculation settings.
  main.IntegrationStepsEdit->setValue(RoundToInt(gui.IntegrationSteps));
  main.GridFrequencyEdit->setValue(gui.GridFrequency);
  main.HeatsinkTempEdit->setValue(RoundToInt(gui.HeatsinkTemperature));
  if (benchmarkform) {
    SetColumn(benchmarkform->UinGrid, gui.UinColumn);
    SetColumn(benchmarkform->CosphiGrid, gui.CosphiColumn);
    benchmarkform->PacStepCountEdit->setValue(RoundToInt(gui.PacStepCount));
  }
}

void Save(Tmainform& main, const QString& fileName) {
  FillProjectGUI(main);
  SaveProjectFile(fileName.toStdString(), UserDecimalSeparator());
}

void Open(Tmainform& main, const QString& fileName) {
  // What the file does not hold keeps the windows' values.
  FillProjectGUI(main);
  OpenProjectFile(fileName.toStdString());
  TakeOverProjectGUI(main);
}

}  // namespace ProjectIO
