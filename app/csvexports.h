#pragma once
// The CSV efficiency curve of the current preset and the CSV parameter batch
// (one calculation of the current preset per line of an input file).
#include <QString>
#include <QStringList>

class Tmainform;

namespace CsvExports {

// "Export in CSV-Datei": efficiency at 1 % to 100 % of the preset's maximum
// power and its European and CEC efficiency.
void ExportExcelRibbonBtnClick(Tmainform& m);
// "CSV-Parameterdatei": the losses and junction temperatures of every device
// for each operating point of the chosen file, into "<file> - ZPOutput.csv".
void ImportParameterVectorRibbonBtnClick(Tmainform& m);
// The batch on a file without the dialog.
void RunParameterFile(Tmainform& m, const QString& path);

// Splits at every delimiter only; a field enclosed in double quotes loses them.
QStringList SplitDelimited(QChar delimiter, const QString& text);

}  // namespace CsvExports
