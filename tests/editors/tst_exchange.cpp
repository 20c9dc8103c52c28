// The device editors' exchange commands through their windows: the database
// menu over a folder with hidden entries, a link loop and other file kinds;
// the diode editor's PLECS, device-file and Quorvel imports; the exports'
// dialogs and files; the orange curve's coefficients; the view's picture.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "datafiles/devicexml.h"
#include "editors/databasemenu.h"
#include "editors/deviceexchange.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "engine/defaults.h"
#include "engine/headless_host.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "platform/language.h"
#include "support/exchange_devices.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// Both database paths are plain fields that start empty, so a test points an editor at its own
// folder by assigning one. The fixture keeps one host for the whole run, so an assigned path stays
// set until another test overwrites it.
struct TestHost : HeadlessHost {
  std::string igbt, diode;
  std::string IGBTDatabasePath() const override { return igbt; }
  std::string DiodeDatabasePath() const override { return diode; }
};

// Creates or truncates the file; the QFile destructor closes it on return. QFile makes no
// directories, so the parent folder has to exist first.
void Touch(const QString& path, const QByteArray& bytes = "x") {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}

// Captions of a menu, sub-menus as "name/{...}".
QString Outline(const QMenu* menu) {
  QStringList parts;
  for (const QAction* a : menu->actions())
    parts << (a->menu() ? a->text() + "/{" + Outline(a->menu()) + "}" : a->text());
  return parts.join(", ");
}

// Gives the listing's data the same text form as a built menu, so one expected string can check
// both. A folder kept without children would show as "name/{}" and fail the comparison.
QString Outline(const std::vector<DatabaseMenuEntry>& entries) {
  QStringList parts;
  for (const auto& e : entries) parts << (e.isFolder ? e.caption + "/{" + Outline(e.children) + "}" : e.caption);
  return parts.join(", ");
}

}  // namespace

// Qt Test runs the private slots: initTestCase and cleanupTestCase once, init and cleanup around
// each test function and each data row. Tests act on a form and then read the results from
// device_, the recorded prompts, or the disk.
class ExchangeTest : public QObject {
  Q_OBJECT

  TestHost host_;
  // The open form points at this object, so an import shows up here directly. It is declared
  // before the forms and therefore outlives them on destruction.
  TDevice device_;
  std::unique_ptr<TDiodeEditForm> diode_;
  std::unique_ptr<TIGBTEditForm> igbt_;

  // Copies the device, so the caller's object stays untouched. A second call within a test reuses
  // the same form, and references returned earlier remain valid.
  TDiodeEditForm& OpenDiode(const TDevice& d) {
    device_ = d;
    diode_->Device = &device_;
    diode_->show();
    return *diode_;
  }
  TIGBTEditForm& OpenIgbt(const TDevice& d) {
    device_ = d;
    igbt_->Device = &device_;
    igbt_->show();
    return *igbt_;
  }

 private slots:
  void initTestCase() {
    SetUserDecimalSeparator(',');
    SetHost(&host_);
  }
  // host_ is a member of this fixture, so the global pointer is dropped before the object it
  // points to goes away.
  void cleanupTestCase() { SetHost(nullptr); }
  void init() {
    // The messages and dialog filters compared below are German, so the language is chosen before
    // the forms are built.
    SwitchLanguage("de", ZEPHALON_BIN_DIR "/locale");
    // New forms for each test keep state such as LastPreConfigurationFile from carrying over.
    diode_ = std::make_unique<TDiodeEditForm>();
    igbt_ = std::make_unique<TIGBTEditForm>();
  }
  void cleanup() {
    diode_.reset();
    igbt_.reset();
  }

  // Hidden files and folders, a link loop, a link to a folder, other file
  // kinds and folders without files below them are left out; a folder named
  // like a device file is a folder, never a file item.
  void DatabaseFolderListing() {
    QTemporaryDir dir;
    QDir d(dir.path());
    d.mkpath("Hersteller/Reihe A");
    d.mkpath("leer/leerer");
    d.mkpath(".versteckt");
    d.mkpath("ordner.zpw");
    Touch(dir.filePath("Hersteller/Reihe A/tief.zpw"));
    Touch(dir.filePath("Hersteller/b.ZPW"));
    Touch(dir.filePath("a.zpw"));
    Touch(dir.filePath("schalter.zpg"));
    Touch(dir.filePath("liesmich.txt"));
    Touch(dir.filePath(".geheim.zpw"));
    Touch(dir.filePath(".versteckt/x.zpw"));
    Touch(dir.filePath("ordner.zpw/innen.zpw"));
    // This link leads back to the root folder; a listing that followed it would descend without
    // end.
    QVERIFY(QFile::link(dir.path(), dir.filePath("Hersteller/schleife")));
    // Following this one would list the files of Hersteller a second time.
    QVERIFY(QFile::link(dir.filePath("Hersteller"), dir.filePath("verweis")));
    const auto entries = ListDatabaseFolder(dir.path(), "zpw");
    // Folders come before files at each level, and b.ZPW shows that the ending is matched without
    // regard to case.
    QCOMPARE(Outline(entries), QString("Hersteller/{Reihe A/{tief.zpw}, b.ZPW}, ordner.zpw/{innen.zpw}, a.zpw"));
    // Two folders precede it, so index 2 is the first file at the top level; its path is the full
    // one, not just the caption.
    QCOMPARE(entries[2].path, dir.filePath("a.zpw"));
    QVERIFY(ListDatabaseFolder(dir.filePath("fehlt"), "zpw").empty());
    QVERIFY(ListDatabaseFolder(QString(), "zpw").empty());

    // Through the diode editor: rebuilt at every opening.
    host_.diode = dir.path().toStdString();
    TDiodeEditForm& e = OpenDiode(ExchangeDiode());
    e.DatabaseMenuPopup();
    QCOMPARE(Outline(e.DatabaseMenu), QString("Hersteller/{Reihe A/{tief.zpw}, b.ZPW}, ordner.zpw/{innen.zpw}, a.zpw"));
    // The second popup must lose this entry and must not append to the items of the first one.
    QFile::remove(dir.filePath("a.zpw"));
    e.DatabaseMenuPopup();
    QCOMPARE(Outline(e.DatabaseMenu), QString("Hersteller/{Reihe A/{tief.zpw}, b.ZPW}, ordner.zpw/{innen.zpw}"));
  }

  // A file of the menu that is refused leaves the last loaded file as it
  // was; a loaded one becomes it.
  void DatabaseMenuRemembersOnlyLoadedFiles() {
    QTemporaryDir dir;
    host_.diode = dir.path().toStdString();
    Touch(dir.filePath("kaputt.zpw"), "<kein xml");
    SaveDeviceFile(dir.filePath("gut.zpw").toStdString(), ExchangeDiode(), DeviceFileKind::Diode, ',');
    // A switch file under the diode ending: the listing goes by name and shows it, so the refusal
    // has to come when it is loaded.
    QFile::copy(ZEPHALON_TEST_DATA "/datafiles/igbt.zpg", dir.filePath("schalter.zpw"));
    TDevice start = ExchangeDiode();
    // Differs from the name stored in gut.zpw, so the name alone tells whether a file was loaded.
    start.Name = "anders";
    TDiodeEditForm& e = OpenDiode(start);
    e.DatabaseMenuPopup();
    QCOMPARE(Outline(e.DatabaseMenu), QString("gut.zpw, kaputt.zpw, schalter.zpw"));
    ScriptedPrompts prompts;
    // The outline checked above fixes the indices: 0 is gut.zpw, 1 is kaputt.zpw and 2 is
    // schalter.zpw.
    e.DatabaseMenu->actions()[1]->trigger();
    e.DatabaseMenu->actions()[2]->trigger();
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(2));
    QVERIFY(e.LastPreConfigurationFile.empty());
    QCOMPARE(device_.Name, std::string("anders"));
    e.DatabaseMenu->actions()[0]->trigger();
    QCOMPARE(e.LastPreConfigurationFile, dir.filePath("gut.zpw").toStdString());
    QCOMPARE(device_.Name, std::string("FD-1200"));
    // A refusal after a successful load must keep the earlier path, not clear it.
    e.DatabaseMenu->actions()[1]->trigger();
    QCOMPARE(e.LastPreConfigurationFile, dir.filePath("gut.zpw").toStdString());
  }

  // The diode editor's PLECS import shows the file; a switch file is refused
  // with a message and changes nothing, the comment included.
  void DiodePlecsImport() {
    TDiodeEditForm& e = OpenDiode(ExchangeDiode());
    const TDevice shown = device_;
    ScriptedPrompts prompts;
    // The answer is queued before the command is triggered, because the dialog is answered from
    // the queue.
    prompts.QueueText(ZEPHALON_TEST_DATA "/plecs/Fuji_2MBI300XBE120-50_switch.xml");
    e.ImportMenu->findChild<QAction*>("ImportausPLECSDatei1")->trigger();
    QCOMPARE(prompts.Of(Kind::Error).size(), size_t(1));
    QCOMPARE(device_.CommentOnLossesData, shown.CommentOnLossesData);
    QVERIFY(device_ == shown);
    QCOMPARE(prompts.Of(Kind::OpenFile)[0].file.filter,
             QString("PLECS-Geräte-Daten (*.xml)|*.xml|Alle Dateien (*.*)|*.*"));
    // Drops the recorded error of the refused file, so the check below sees only the second
    // import.
    prompts.Clear();
    prompts.QueueText(ZEPHALON_TEST_DATA "/plecs/Fuji_2MBI300XBE120-50_diode.xml");
    e.ImportausPLECSDatei1Click();
    QVERIFY(prompts.Of(Kind::Error).empty());
    QCOMPARE(e.ConductionTab->TemperatureBox->count(), 4);
    QCOMPARE(e.SwitchRecTab->TemperatureBox->count(), 4);
    QCOMPARE(e.SwitchRecRgTab->TemperatureBox->count(), 0);
    QCOMPARE(e.QrrTab->TemperatureBox->count(), 1);
    QCOMPARE(e.DeviceManufacturerEdit->text(), QString("Fuji Electric"));
    QVERIFY(e.commentonlossesdatamemo->toPlainText().startsWith("\n"));
  }

  // The diode's device-file export and import, and the Quorvel import.
  void DiodeDeviceFiles() {
    QTemporaryDir dir;
    host_.diode = dir.path().toStdString();
    TDiodeEditForm& e = OpenDiode(ExchangeDiode());
    // The slash cannot stay in a file name; the proposal below turns "FD/1200" into "FD_1200" and
    // puts the manufacturer in front.
    e.DeviceNameEdit->setText("FD/1200");
    ScriptedPrompts prompts;
    prompts.QueueText(dir.filePath("x.zpw"));
    e.ExportinZephalonDatei1Click();
    const auto asked = prompts.Of(Kind::SaveFile);
    QCOMPARE(asked[0].file.fileName, QString("Beispiel_FD_1200.zpw"));
    QCOMPARE(asked[0].file.folder, dir.path());
    QCOMPARE(asked[0].file.filter, QString("Zephalon Dioden-Daten (*.zpw)|*.zpw|Alle Dateien (*.*)|*.*"));
    const TDevice written = device_;
    // Starts from a new device, so the losses compared below have to come from the file and not
    // from what was shown before.
    OpenDiode(NewDevice(DeviceDiode));
    prompts.QueueText(dir.filePath("x.zpw"));
    e.ImportausZephalonDatei1Click();
    QCOMPARE(device_.ConductionLosses, written.ConductionLosses);
    QCOMPARE(device_.SwitchingRecLosses, written.SwitchingRecLosses);

    OpenDiode(ExchangeDiode());
    const TDevice before = device_;
    prompts.QueueText(ZEPHALON_TEST_DATA "/datafiles/lossexport.qvx");
    e.ImportausQuorvelDatei1Click();
    // The prompts were not cleared, so the device-file import's open dialog is still recorded;
    // back() picks the latest one.
    QCOMPARE(prompts.Of(Kind::OpenFile).back().file.defaultExt, QString("qvx"));
    // The thermal data and the recovery charges must come through this import unchanged.
    QCOMPARE(device_.Zth_r, before.Zth_r);
    QCOMPARE(device_.SwitchingReverseRecoveryCharges, before.SwitchingReverseRecoveryCharges);
  }

  // PLECS and CSV exports through the dialogs: proposed names made fit as
  // file names, Cancel writes nothing.
  void ExportDialogs() {
    QTemporaryDir dir;
    host_.igbt = dir.path().toStdString();
    TDevice d = ExchangeSwitch();
    d.Manufacturer = "Bei:spiel";
    TIGBTEditForm& e = OpenIgbt(d);
    ScriptedPrompts prompts;
    // A cancelled dialog is still recorded, so the proposed name can be checked although nothing
    // is written.
    prompts.QueueCancel();
    e.ExportMenu->findChild<QAction*>("ExportinPLECSDatei1")->trigger();
    QCOMPARE(prompts.Of(Kind::SaveFile)[0].file.fileName, QString("Bei_spiel_HB-1200.xml"));
    QVERIFY(QDir(dir.path()).isEmpty());
    prompts.QueueText(dir.filePath("p.xml"));
    e.ExportinPLECSDatei1Click();
    QVERIFY(QFile::exists(dir.filePath("p.xml")));
    // After clearing, index 0 below is the CSV dialog and no longer one of the PLECS dialogs.
    prompts.Clear();
    e.UseMicroJoule->setChecked(true);
    prompts.QueueText(dir.filePath("c.csv"));
    e.ExportMenu->findChild<QAction*>("ExportinCSVDatei1")->trigger();
    QCOMPARE(prompts.Of(Kind::SaveFile)[0].file.fileName, QString("Bei_spiel_HB-1200.csv"));
    QCOMPARE(prompts.Of(Kind::SaveFile)[0].file.folder, dir.path());
    QFile f(dir.filePath("c.csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The unit follows the UseMicroJoule box; the two escaped bytes are the micro sign in UTF-8.
    QVERIFY(f.readAll().contains("Energy [\xC2\xB5J]"));
    QVERIFY(prompts.Of(Kind::Error).empty());
  }

  // The coefficient text: the fit of the SI points, by method; no text
  // without a curve or on the formulas tab.
  void CoefficientText() {
    // The points lie exactly on 1 + 2x + 3x², giving Y = 1, 6, 17 and 57, so the fit has to return
    // 1, 2 and 3. Count must grow along with the two vectors.
    TStuetzpunkte p;
    for (double x : {0.0, 1.0, 2.0, 4.0}) {
      p.X.push_back(x);
      p.Y.push_back(1 + 2 * x + 3 * x * x);
      ++p.Count;
    }
    QString text;
    QVERIFY(OrangeCurveCoefficientText(p, OrangeFit::Polynomial, 0, 75, 600, ',', text));
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QString("Methode: Polynomic"));
    QCOMPARE(lines[1], QString("Temperature: 75°C"));
    QCOMPARE(lines[2], QString("Voltage/Current: 600V / A"));
    QVERIFY(lines[3].startsWith("Alpha: "));
    QVERIFY(std::fabs(lines[3].mid(7).replace(',', '.').toDouble() - 1) < 1e-9);
    QVERIFY(std::fabs(lines[4].mid(6).replace(',', '.').toDouble() - 2) < 1e-9);
    QVERIFY(std::fabs(lines[5].mid(7).replace(',', '.').toDouble() - 3) < 1e-9);
    QVERIFY(lines[5].contains(',') && lines[5].contains('E'));
    QVERIFY(lines[6].startsWith("Comment: All coefficients are in basic units."));
    // For the conduction fit the third argument selects the method: 0 gives the logarithmic one, 1
    // the polynomial one.
    QVERIFY(OrangeCurveCoefficientText(p, OrangeFit::Conduction, 0, 75, 600, '.', text));
    QVERIFY(text.startsWith("Methode: Logarithmic\r\n"));
    QVERIFY(OrangeCurveCoefficientText(p, OrangeFit::Conduction, 1, 75, 600, '.', text));
    QVERIFY(text.startsWith("Methode: Polynomic\r\n"));
    QVERIFY(!OrangeCurveCoefficientText(p, OrangeFit::None, 0, 75, 600, ',', text));
    QVERIFY(!OrangeCurveCoefficientText(TStuetzpunkte{}, OrangeFit::Polynomial, 0, 75, 600, ',', text));
  }

  // Through the IGBT editor: the orange curve of the Eon(Ic) view (in J)
  // to the clipboard; on the formulas tab the failure is reported and the
  // clipboard keeps its text.
  void CoefficientCommand() {
    TIGBTEditForm& e = OpenIgbt(ExchangeSwitch());
    e.PageControl->setCurrentIndex(1);
    e.PaintNow();
    ScriptedPrompts prompts;
    QGuiApplication::clipboard()->setText("vorher");
    e.ExportMenu->findChild<QAction*>("ExportCoefficientsBtn")->trigger();
    QCOMPARE(prompts.Of(Kind::Message).back().text, QString("Daten wurden in die Zwischenablage kopiert."));
    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines[0], QString("Methode: Polynomic"));
    const double alpha = lines[3].mid(7).replace(',', '.').toDouble();
    QVERIFY(std::fabs(alpha) < 0.01);  // J, not mJ
    e.PageControl->setCurrentIndex(5);
    // The first export replaced the clipboard text, so the marker is set again; otherwise an
    // untouched clipboard could not be recognised.
    QGuiApplication::clipboard()->setText("vorher");
    e.ExportCoefficientsBtnClick();
    QCOMPARE(prompts.Of(Kind::Message).back().text, QString("Fehler bei Export!"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("vorher"));
  }

  // The view's picture: repainted into the kit's own buffer, the format by
  // the file's ending without regard to case; another ending is refused.
  void PictureExport_data() {
    // "name" answers the dialog, "written" is the file expected on disk, and "magic" holds its
    // first bytes. An empty "written" marks a refused ending.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("bmp") << "v.bmp" << "v.bmp" << QByteArray("BM");
    // The spelling on disk can differ from the answer: BMP ends up in lower case, while v.Png
    // below keeps its own.
    QTest::newRow("BMP") << "v.BMP" << "v.bmp" << QByteArray("BM");
    QTest::newRow("PNG") << "v.Png" << "v.Png" << QByteArray("\x89PNG");
    // The vector format is written as SVG, so the ending changes and the content starts as XML
    // text.
    QTest::newRow("WMF as SVG") << "v.WMF" << "v.svg" << QByteArray("<?xml");
    QTest::newRow("txt") << "v.txt" << "" << QByteArray();
  }
  void PictureExport() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    TDiodeEditForm& e = OpenDiode(ExchangeDiode());
    e.PageControl->setCurrentIndex(1);
    ScriptedPrompts prompts;
    prompts.QueueText(dir.filePath(name));
    e.ExportMenu->findChild<QAction*>("ExportAsMetafileBtn")->trigger();
    if (written.isEmpty()) {
      QCOMPARE(prompts.Of(Kind::Message).back().text,
               QString("Fehler beim Export oder nicht unterstütztes Grafikformat!"));
      QVERIFY(QDir(dir.path()).isEmpty());
      return;
    }
    QVERIFY(prompts.Of(Kind::Message).empty());
    QFile f(dir.filePath(written));
    // On failure the folder's entries are printed, which shows the name the export actually used.
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(QDir(dir.path()).entryList().join(',')));
    QVERIFY(f.readAll().startsWith(magic));
    if (magic == "BM") {
      const QImage img(dir.filePath(written));
      QVERIFY(!img.isNull());
      // The picture may be larger than the view on screen, but not narrower.
      QVERIFY(img.width() >= e.SwitchRecTab->View->width());
    }
  }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ExchangeTest)
#include "tst_exchange.moc"
