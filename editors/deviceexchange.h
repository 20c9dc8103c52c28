#pragma once
// The exchange commands both device editors share: PLECS and CSV exports,
// the device-file export, the coefficients of the orange curve to the
// clipboard and the picture of the curve view. Each asks through the prompts
// and throws on a failed write (the command wrapper shows it).
#include <QString>

#include "engine/model.h"

class DiagramKit;

enum class ExchangeEditor { IGBT, Diode };

// "Export in PLECS-Datei...": the save dialog in the program's folder, the
// proposed name from the device's manufacturer and name.
void ExportPlecsCommand(const TDevice& device);
// "Import aus PLECS-Datei..." of the diode editor: the open dialog; empty on Cancel.
QString AskPlecsFile();

// "Export in CSV-Datei...": the save dialog in the editor's database folder,
// the proposed name from the manufacturer and name edits.
void ExportCsvCommand(const TDevice& device, ExchangeEditor editor, const QString& manufacturerText,
                      const QString& nameText, bool microJoule);

// "Export in Zephalon-Datei...": .zpg (IGBT) or .zpw (diode) in the editor's
// database folder, the proposed name from the manufacturer and name edits.
void ExportDeviceFileCommand(const TDevice& device, ExchangeEditor editor, const QString& manufacturerText,
                             const QString& nameText);

// How the orange curve is fitted: by the conduction method (0 logarithmic,
// else polynomial), as a polynomial (energy and charge tabs), or not at all
// (the formulas tab).
enum class OrangeFit { Conduction, Polynomial, None };

// The clipboard text of the orange curve's coefficients (SI units, exponent
// form with 18 digits and `sep`); false (and no text) when there is no curve
// to fit or the fit fails.
bool OrangeCurveCoefficientText(const TStuetzpunkte& points, OrangeFit fit, uint8_t conductionMethod,
                                int temperature, int rowValue, char sep, QString& text);
// "Kopiere Koeffizienten der orangenen Kurve in Zwischenablage": the text on
// the clipboard and "Daten wurden in die Zwischenablage kopiert.", or
// "Fehler bei Export!" and the clipboard unchanged.
void CopyOrangeCurveCoefficients(const TStuetzpunkte& points, OrangeFit fit, uint8_t conductionMethod,
                                 int temperature, int rowValue);

// Whether the kit writes a picture for this file name: ".bmp", ".png",
// ".svg" (also ".wmf", ".emf", written as SVG), without regard to case.
bool IsPictureFileName(const QString& path);
// Writes the view under `path`; the kit first repaints it into its own
// buffer through the editor's paint routine. False for another file ending
// or a failed write.
bool WriteViewPicture(DiagramKit& kit, const QString& path);
// "Graph als Bild exportieren...": the picture dialog, then WriteViewPicture;
// a failure shows "Fehler beim Export oder nicht unterstütztes Grafikformat!".
void ExportViewPictureCommand(DiagramKit& kit);
