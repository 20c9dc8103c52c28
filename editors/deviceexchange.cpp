/*
 * Carries out the export, import-prompt and clipboard commands of the device editors. An export
 * fills a dialog spec, asks for a path through Prompts(), returns silently when the path is empty,
 * and otherwise hands the path on to a writer. The device is taken by const reference throughout,
 * so no command here changes it. The coefficient command works without a dialog: it refits the
 * given points, builds the text and puts it on the clipboard only when that succeeded. Nothing is
 * kept between calls; folders and the decimal separator are looked up when a command runs.
 */
#include "editors/deviceexchange.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <cmath>

#include "datafiles/devicexml.h"
#include "datafiles/plecsexport.h"
#include "editors/curvecsv.h"
#include "engine/curves.h"
#include "engine/host.h"
#include "platform/filenames.h"
#include "platform/format.h"
#include "platform/gui/diagram/diagram.h"
#include "platform/gui/diagram/diagramexport.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

namespace {

// Stored untranslated and passed through qzt where a dialog is set up, so the export and the
// import share one wording.
const char* const kPlecsFilter = zt_noop("PLECS-Geräte-Daten (*.xml)|*.xml|Alle Dateien (*.*)|*.*");

QString DatabaseFolder(ExchangeEditor editor) {
  return QString::fromStdString(editor == ExchangeEditor::Diode ? Host().DiodeDatabasePath()
                                                                : Host().IGBTDatabasePath());
}

// The extension is appended after sanitizing, so its dot never goes through SanitizedFileName. "A"
// and "B1" with "csv" are joined to "A_B1" first; two empty texts still give "_" as input.
QString ProposedName(const QString& manufacturer, const QString& name, const char* ext) {
  return QString::fromStdString(SanitizedFileName((manufacturer + "_" + name).toStdString())) + "." + ext;
}

}  // namespace

void ExportPlecsCommand(const TDevice& device) {
  FileDialogSpec spec;
  spec.folder = QCoreApplication::applicationDirPath();
  spec.filter = qzt(kPlecsFilter);
  spec.defaultExt = QStringLiteral("xml");
  // The name comes from the stored device here, whereas the CSV and device-file exports propose
  // one from the texts their caller passes in.
  spec.fileName = QString::fromStdString(PlecsExportFileName(device.Manufacturer, device.Name));
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  ExportPLECSFile(path.toStdString(), device);
}

QString AskPlecsFile() {
  FileDialogSpec spec;
  spec.folder = QCoreApplication::applicationDirPath();
  spec.filter = qzt(kPlecsFilter);
  spec.defaultExt = QStringLiteral("xml");
  return Prompts().OpenFileName(spec);
}

// The two texts shape only the proposed file name; the contents come from `device`, so an edit not
// yet taken over into it can make the two differ.
void ExportCsvCommand(const TDevice& device, ExchangeEditor editor, const QString& manufacturerText,
                      const QString& nameText, bool microJoule) {
  FileDialogSpec spec;
  spec.folder = DatabaseFolder(editor);
  spec.filter = qzt("Text-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*");
  spec.defaultExt = QStringLiteral("csv");
  spec.fileName = ProposedName(manufacturerText, nameText, "csv");
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  CurveCsvOptions o;
  o.diode = editor == ExchangeEditor::Diode;
  o.microJoule = microJoule;
  o.decimalSeparator = UserDecimalSeparator();
  WriteCurveCsvFile(path.toStdString(), device, o);
}

void ExportDeviceFileCommand(const TDevice& device, ExchangeEditor editor, const QString& manufacturerText,
                             const QString& nameText) {
  // This one flag picks filter, extension and file kind together; they must agree, or a diode
  // would be saved under the IGBT ending.
  const bool diode = editor == ExchangeEditor::Diode;
  FileDialogSpec spec;
  spec.folder = DatabaseFolder(editor);
  spec.filter = diode ? qzt("Zephalon Dioden-Daten (*.zpw)|*.zpw|Alle Dateien (*.*)|*.*")
                      : qzt("Zephalon IGBT-Daten (*.zpg)|*.zpg|Alle Dateien (*.*)|*.*");
  spec.defaultExt = diode ? QStringLiteral("zpw") : QStringLiteral("zpg");
  spec.fileName = ProposedName(manufacturerText, nameText, diode ? "zpw" : "zpg");
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  SaveDeviceFile(path.toStdString(), device, diode ? DeviceFileKind::Diode : DeviceFileKind::IGBT,
                 UserDecimalSeparator());
}

bool OrangeCurveCoefficientText(const TStuetzpunkte& points, OrangeFit fit, uint8_t conductionMethod,
                                int temperature, int rowValue, char sep, QString& text) {
  // Count and the two vectors are tested separately: a Count of 2 with a single stored Y value is
  // refused before any fit runs.
  if (fit == OrangeFit::None || points.Count < 2 || points.X.size() < 2 || points.Y.size() < 2) return false;
  // The method counts only for OrangeFit::Conduction. With Polynomial, method 0 still gives the
  // polynomial fit and the word "Polynomic".
  const bool logarithmic = fit == OrangeFit::Conduction && conductionMethod == 0;
  const TCoefficients c = logarithmic ? FitLogarithmicTrendline(points) : FitPolynomialTrendline(points);
  // A fit that yields NaN or infinity counts as failed, so such values never reach the text.
  if (!std::isfinite(c.Alpha) || !std::isfinite(c.Beta) || !std::isfinite(c.Gamma)) return false;
  auto number = [sep](double v) { return QString::fromStdString(FormatExponent(v, 18, 0, sep)); };
  const QStringList lines{
      QStringLiteral("Methode: ") + (logarithmic ? QStringLiteral("Logarithmic") : QStringLiteral("Polynomic")),
      QStringLiteral("Temperature: ") + QString::number(temperature) + QStringLiteral("°C"),
      QStringLiteral("Voltage/Current: ") + QString::number(rowValue) + QStringLiteral("V / A"),
      QStringLiteral("Alpha: ") + number(c.Alpha),
      QStringLiteral("Beta: ") + number(c.Beta),
      QStringLiteral("Gamma: ") + number(c.Gamma),
      QStringLiteral(
          "Comment: All coefficients are in basic units. So please use J, A/s or A. Dont use mJ, µJ or A/µs!")};
  // `text` is assigned only here, after the checks; on a false return it keeps what the caller had
  // in it.
  text = lines.join(QStringLiteral("\r\n"));
  return true;
}

void CopyOrangeCurveCoefficients(const TStuetzpunkte& points, OrangeFit fit, uint8_t conductionMethod,
                                 int temperature, int rowValue) {
  QString text;
  if (!OrangeCurveCoefficientText(points, fit, conductionMethod, temperature, rowValue, UserDecimalSeparator(),
                                  text)) {
    Prompts().ShowMessage(qzt("Fehler bei Export!"));
    return;
  }
  QGuiApplication::clipboard()->setText(text);
  Prompts().ShowMessage(qzt("Daten wurden in die Zwischenablage kopiert."));
}

// Only the part after the last dot counts: "view.1.PNG" gives "png" and passes, while a name
// without a dot gives an empty suffix and fails.
bool IsPictureFileName(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  return ext == QLatin1String("bmp") || ext == QLatin1String("png") || ext == QLatin1String("svg") ||
         ext == QLatin1String("wmf") || ext == QLatin1String("emf");
}

bool WriteViewPicture(DiagramKit& kit, const QString& path) {
  if (!IsPictureFileName(path)) return false;
  return WriteDiagramPicture(kit, path, 1);
}

void ExportViewPictureCommand(DiagramKit& kit) {
  FileDialogSpec spec;
  spec.filter = DiagramPictureFilter();
  spec.defaultExt = QStringLiteral("bmp");
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  // An unsupported ending and a failed write both arrive as false, hence one shared message; a
  // cancelled dialog has already returned without any.
  if (!WriteViewPicture(kit, path)) Prompts().ShowMessage(DiagramExportErrorText());
}
