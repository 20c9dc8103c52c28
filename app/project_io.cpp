#include "app/project_io.h"

#include <QSpinBox>
#include <QTableWidget>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "datafiles/projectfile.h"
#include "datafiles/projectgui.h"
#include "platform/format.h"
#include "views/benchmarkfrm.h"

namespace {

std::vector<std::string> Column(const QTableWidget* grid) {
  std::vector<std::string> column;
  for (int r = 0; r < grid->rowCount(); ++r) column.push_back(GridCell(grid, r).toStdString());
  return column;
}

void SetColumn(QTableWidget* grid, const std::vector<std::string>& column) {
  grid->setRowCount(static_cast<int>(column.size()));
  for (int r = 0; r < grid->rowCount(); ++r) {
    const QString text = QString::fromStdString(column[static_cast<size_t>(r)]);
    if (QTableWidgetItem* item = grid->item(r, 0)) item->setText(text);
    else grid->setItem(r, 0, new QTableWidgetItem(text));
  }
}

// What the windows show now, as the project file holds it.
void CollectGUI(Tmainform& main) {
  TProjectGUI& gui = ProjectGUI();
  gui.IntegrationSteps = main.IntegrationStepsEdit->Value();
  gui.GridFrequency = main.GridFrequencyEdit->Value();
  gui.HeatsinkTemperature = main.HeatsinkTempEdit->Value();
  if (benchmarkform) {
    gui.UinColumn = Column(benchmarkform->UinGrid);
    gui.CosphiColumn = Column(benchmarkform->CosphiGrid);
    gui.PacStepCount = benchmarkform->PacStepCountEdit->value();
  }
}

// The settings of an opened project into the windows; the edits' own change
// handler carries them into the calculation settings.
void ShowGUI(Tmainform& main) {
  const TProjectGUI& gui = ProjectGUI();
  main.IntegrationStepsEdit->ShowValue(gui.IntegrationSteps);
  main.GridFrequencyEdit->ShowValue(gui.GridFrequency);
  main.HeatsinkTempEdit->ShowValue(gui.HeatsinkTemperature);
  if (benchmarkform) {
    SetColumn(benchmarkform->UinGrid, gui.UinColumn);
    SetColumn(benchmarkform->CosphiGrid, gui.CosphiColumn);
    benchmarkform->PacStepCountEdit->setValue(static_cast<int>(gui.PacStepCount));
  }
  // Also when no edit changed its value: the settings follow what the edits
  // hold.
  main.GlobalValuesEditChange();
}

}  // namespace

namespace ProjectIO {

void Save(Tmainform& main, const QString& fileName) {
  CollectGUI(main);
  SaveProjectFile(fileName.toStdString(), UserDecimalSeparator());
}

void Open(Tmainform& main, const QString& fileName) {
  CollectGUI(main);
  OpenProjectFile(fileName.toStdString());
  ShowGUI(main);
}

}  // namespace ProjectIO
