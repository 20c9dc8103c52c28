// The datasheet digitiser: calibration arithmetic, PDF pages through mutool
// (real and stub), picture loading, the window's source handling and OK,
// and the conversion of digitised points into each curve family.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QWheelEvent>
#include <QApplication>
#include <QSpinBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "editors/curveimport.h"
#include "editors/importfrm.h"
#include "editors/pdfpages.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "platform/language.h"

namespace {

// A PDF of `pages` A4 pages, each with a diagram frame and its page number.
QString MakePdf(const QString& path, int pages) {
  QPdfWriter w(path);
  // At 72 dpi one painter unit is one PDF point, so the coordinates below can be reused as page
  // points by the grab test.
  w.setResolution(72);
  w.setPageSize(QPageSize(QPageSize::A4));
  w.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&w);
  for (int i = 1; i <= pages; ++i) {
    // The writer starts with its first page open; a newPage() before page 1 would add a blank page
    // and raise the count by one.
    if (i > 1) w.newPage();
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(80, 120, 400, 300);
    for (int k = 1; k < 5; ++k) p.drawLine(80, 120 + 60 * k, 480, 120 + 60 * k);
    p.setPen(QPen(Qt::darkGreen, 3));
    p.drawLine(80, 400, 480, 160);
    p.setPen(Qt::black);
    // The number is the only thing that differs between pages, and the window test relies on it to
    // see that page 3 replaced page 1.
    p.drawText(90, 100, QStringLiteral("Page %1: Uce(Ic)").arg(i));
  }
  // Locals are destroyed in reverse order, painter before writer, so the file is complete once the
  // caller has the path.
  return path;
}

// A mutool wrapper that logs each call, so tests can count the renders.
QString LoggingTool(const QTemporaryDir& dir) {
  const QString path = dir.filePath("mutool-log");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  // The script appends its first argument, the mutool subcommand, to "calls" and then becomes
  // mutool through exec, so output and exit status are those of the real tool. Needs mutool on the
  // PATH.
  f.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexec mutool \"$@\"\n").arg(dir.filePath("calls")).toUtf8());
  f.close();
  // Without the execute bit the script could not be started as a program.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// Number of runs logged by LoggingTool's script, one line each; 0 while the log does not exist,
// that is before the first run.
int Calls(const QTemporaryDir& dir) {
  QFile f(dir.filePath("calls"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return f.readAll().count('\n');
}

// Both axes span 400 pixels from the origin (20, 420): 4 pixels per X unit and 1 pixel per Y unit.
// Pixel rows grow downwards, so the top handle has the smaller y.
DigitiserCalibration Linear() {
  DigitiserCalibration c;
  c.PointTop = {20, 20};
  c.PointZero = {20, 420};
  c.PointRight = {420, 420};
  c.XAxis = {0, 100, false};
  c.YAxis = {0, 400, false};
  return c;
}

}  // namespace

// Lets the axis type travel through QTest::addColumn and QFETCH; the macro has to stand outside
// the anonymous namespace.
Q_DECLARE_METATYPE(DigitiserAxis)

class DigitiserTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before the first test, so a test that changes the separator has to put the comma
  // back itself.
  void initTestCase() { SetUserDecimalSeparator(','); }

  // ---------------------------------------------------------------- calibration
  void PixelValues_data() {
    QTest::addColumn<bool>("logX");
    QTest::addColumn<bool>("logY");
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Origin (20, 420), Xmax 400 px right, Ymax 400 px up.
    QTest::newRow("linear") << false << false << 0.0 << 100.0 << 0.0 << 400.0 << QPoint(120, 320) << 25.0 << 100.0;
    // A full span lands on both maxima, which shows that the minimum is added and not just the
    // span scaled.
    QTest::newRow("linear offset") << false << false << 10.0 << 20.0 << -5.0 << 5.0 << QPoint(420, 20) << 20.0
                                   << 5.0;
    // Values are extrapolated, not clamped: 100 pixels left of the origin gives -100 / 400 * 100 =
    // -25.
    QTest::newRow("beyond the handles") << false << false << 0.0 << 100.0 << 0.0 << 400.0 << QPoint(-80, 520)
                                        << -25.0 << -100.0;
    // A linear axis may run downwards: a quarter of the way from 100 to 0 is 75.
    QTest::newRow("reversed range") << false << false << 100.0 << 0.0 << 0.0 << 400.0 << QPoint(120, 420) << 75.0
                                    << 0.0;
    // Halfway along four decades from 1 is two decades up, 10^2 = 100.
    QTest::newRow("log x") << true << false << 1.0 << 10000.0 << 0.0 << 400.0 << QPoint(220, 420) << 100.0 << 0.0;
    // Halfway along the four decades from 0.1 to 1000 is 0.1 * 10^2 = 10.
    QTest::newRow("log y") << false << true << 0.0 << 100.0 << 0.1 << 1000.0 << QPoint(20, 220) << 0.0 << 10.0;
  }

  void PixelValues() {
    QFETCH(bool, logX);
    QFETCH(bool, logY);
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(QPoint, pixel);
    QFETCH(double, x);
    QFETCH(double, y);
    DigitiserCalibration c = Linear();
    c.XAxis = {xMin, xMax, logX};
    c.YAxis = {yMin, yMax, logY};
    QVERIFY(c.PixelToX(pixel.x()).has_value());
    // qFuzzyCompare is relative and useless against 0, an expected value in several rows, so both
    // sides are shifted by 1.
    QVERIFY(qFuzzyCompare(1 + *c.PixelToX(pixel.x()), 1 + x));
    QVERIFY(qFuzzyCompare(1 + *c.PixelToY(pixel.y()), 1 + y));
  }

  void LogarithmicAxisOfThreeDecades() {
    // min 1, max 1000, Xmax 300 px right of the origin: 100 px gives 10.
    DigitiserCalibration c = Linear();
    c.PointRight = {320, 420};
    c.XAxis = {1, 1000, true};
    QCOMPARE(*c.PixelToX(120), 10.0);
  }

  void SwappedAxesDeliverTheCallersQuantities() {
    // Y 0..400, X 0..3.5: level with Ymax and plumb with Xmax gives X = 400, Y = 3.5.
    DigitiserCalibration c = Linear();
    c.XAxis = {0, 3.5, false};
    // Without the swap the same pixel would read X = 3.5 and Y = 400.
    c.SwapAxes = true;
    c.Points = {{420, 20}};
    QVERIFY(c.Problem().isEmpty());
    const auto pts = c.Converted();
    QCOMPARE(pts[0].X, 400.0);
    QCOMPARE(pts[0].Y, 3.5);
  }

  void BadCalibrationsAreRefused_data() {
    // Each row breaks one rule of an otherwise usable calibration; "says" is a fragment of the
    // German message that must name the broken rule.
    QTest::addColumn<QPoint>("top");
    QTest::addColumn<QPoint>("zero");
    QTest::addColumn<QPoint>("right");
    QTest::addColumn<DigitiserAxis>("x");
    QTest::addColumn<DigitiserAxis>("y");
    QTest::addColumn<QString>("says");
    const DigitiserAxis lin{0, 100, false}, linY{0, 400, false};
    QTest::newRow("Xmax left of the origin") << QPoint(220, 20) << QPoint(220, 420) << QPoint(20, 420) << lin
                                             << linY << "X-Achse";
    // Coinciding handles count as a wrong X axis too, since a span of 0 pixels would leave nothing
    // to divide by.
    QTest::newRow("Xmax on the origin") << QPoint(20, 20) << QPoint(20, 420) << QPoint(20, 420) << lin << linY
                                        << "X-Achse";
    QTest::newRow("Ymax below the origin") << QPoint(20, 500) << QPoint(20, 420) << QPoint(420, 420) << lin
                                           << linY << "Y-Achse";
    QTest::newRow("x min = max") << QPoint(20, 20) << QPoint(20, 420) << QPoint(420, 420)
                                 << DigitiserAxis{5, 5, false} << linY << "gleich";
    QTest::newRow("y min = max") << QPoint(20, 20) << QPoint(20, 420) << QPoint(420, 420) << lin
                                 << DigitiserAxis{1, 1, false} << "gleich";
    // A logarithmic axis cannot start at 0, which has no logarithm.
    QTest::newRow("log x from 0") << QPoint(20, 20) << QPoint(20, 420) << QPoint(420, 420)
                                  << DigitiserAxis{0, 100, true} << linY << "logarithmische X";
    // Unlike a linear axis, a logarithmic one has to rise.
    QTest::newRow("log y descending") << QPoint(20, 20) << QPoint(20, 420) << QPoint(420, 420) << lin
                                      << DigitiserAxis{100, 10, true} << "logarithmische Y";
    // Ymax is one pixel above the origin, so each pixel is worth 300 decades. The point at y = 100
    // is 320 pixels up and would need 10^96000, far beyond a double.
    QTest::newRow("log y overflows") << QPoint(20, 419) << QPoint(20, 420) << QPoint(420, 420) << lin
                                     << DigitiserAxis{1, 1e300, true} << "endlichen";
  }

  void BadCalibrationsAreRefused() {
    QFETCH(QPoint, top);
    QFETCH(QPoint, zero);
    QFETCH(QPoint, right);
    QFETCH(DigitiserAxis, x);
    QFETCH(DigitiserAxis, y);
    QFETCH(QString, says);
    DigitiserCalibration c;
    c.PointTop = top;
    c.PointZero = zero;
    c.PointRight = right;
    c.XAxis = x;
    c.YAxis = y;
    // The overflow row needs these points: its axes are valid in themselves and only converting a
    // point leaves the finite range.
    c.Points = {{100, 100}, {200, 200}};
    const QString problem = c.Problem();
    QVERIFY2(problem.contains(says), qPrintable(problem));
  }

  void HandlesKeepTheAxesStraightAndWinTheHitTest() {
    DigitiserCalibration c = Linear();
    // Moving the origin drags one coordinate of each other handle along: the top takes its x, the
    // right one its y. The free coordinates, 20 and 420, stay.
    c.MoveZero({30, 400});
    QCOMPARE(c.PointTop, QPoint(30, 20));
    QCOMPARE(c.PointRight, QPoint(420, 400));
    // In the other direction the origin follows: its x from the top handle, its y from the right
    // one. This keeps the axes vertical and horizontal whichever handle is dragged.
    c.MoveTop({50, 10});
    QCOMPARE(c.PointZero, QPoint(50, 400));
    c.MoveRight({300, 390});
    QCOMPARE(c.PointZero, QPoint(50, 390));
    QCOMPARE(c.PointTop, QPoint(50, 10));

    // Hit results count the three handles first, so these points answer as 3, 4 and 5.
    c.Points = {{100, 100}, {102, 102}, {300, 393}};
    // Both (100, 100) and (102, 102) are one pixel away on each axis; the tie goes to the first.
    QCOMPARE(c.HitTest({101, 101}), 3);   // the lower index
    // Distance is taken per axis: (102, 102) is 4 pixels off in x and in y and still hit, although
    // the diagonal is about 5.7.
    QCOMPARE(c.HitTest({106, 106}), 4);
    // The right handle at (300, 390) wins even though the point at (300, 393) is nearer.
    QCOMPARE(c.HitTest({299, 392}), 2);   // the handle over the point
    QCOMPARE(c.HitTest({95, 100}), -1);   // strictly within 5 pixels
  }

  void ConvertedPointsAreSortedByX() {
    DigitiserCalibration c = Linear();
    // Entered out of order; they convert to (75, 320), (0, 20) and (25, 120). Checking the last Y
    // as well shows that pairs move together.
    c.Points = {{320, 100}, {20, 400}, {120, 300}};
    const auto p = c.Converted();
    QCOMPARE(int(p.size()), 3);
    QCOMPARE(p[0].X, 0.0);
    QCOMPARE(p[1].X, 25.0);
    QCOMPARE(p[2].X, 75.0);
    QCOMPARE(p[2].Y, 320.0);
  }

  // ---------------------------------------------------------------- PDF and pictures
  void PageCountAnswers_data() {
    // The parser takes two answer forms, a bare number and a "Pages:" line among others, and
    // returns 0 for whatever is no usable count.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count");
    QTest::newRow("count query") << QByteArray("17\n") << 17;
    // The digits of the version line must not be mistaken for the count.
    QTest::newRow("info line") << QByteArray("PDF-1.4\nPages: 12\nRetrieving info\n") << 12;
    QTest::newRow("zero") << QByteArray("0\n") << 0;
    QTest::newRow("negative") << QByteArray("-3\n") << 0;
    // An indirect object reference starts with a number too, but 5 is an object number here and
    // not a page count.
    QTest::newRow("reference") << QByteArray("5 0 R\n") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
  }

  void PageCountAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(int, count);
    QCOMPARE(PdfPages::ParsePageCount(answer), count);
  }

  void MutoolCountsAndRendersAndRenderedPagesOpenFromTheFolder() {
    QTemporaryDir dir;
    // The blanks in the name check that the path reaches the tool as one argument.
    const QString pdf = MakePdf(dir.filePath("sheet with blanks.pdf"), 3);
    PdfPages pages(LoggingTool(dir));
    QCOMPARE(pages.Open(pdf), 3);
    const QImage p2 = pages.Page(2, 72);
    QCOMPARE(p2.format(), QImage::Format_RGB32);
    // A4 is about 595.3 by 841.9 points, so at 72 dpi the size depends on how the tool rounds; one
    // pixel of play allows for that.
    QVERIFY(qAbs(p2.width() - 595) <= 1 && qAbs(p2.height() - 842) <= 1);
    // Twice the resolution gives twice the width; the integer division absorbs an odd pixel, as in
    // 1191 / 2 = 595. This is also the second draw run counted below.
    QCOMPARE(pages.Page(2, 144).width() / 2, p2.width());
    const int calls = Calls(dir);
    QCOMPARE(calls, 3);  // show, draw, draw
    // Rendered pages are kept per page and resolution, so the first picture is still there after
    // the 144 dpi run.
    QVERIFY(pages.IsRendered(2, 72));
    QCOMPARE(pages.Page(2, 72), p2);
    QCOMPARE(Calls(dir), calls);  // no new run

    // Pages count from 1, so with three pages 0 and 4 are the nearest invalid numbers.
    for (int bad : {0, 4}) QVERIFY_THROWS_EXCEPTION(PdfError, pages.Page(bad, 72));
  }

  void PdfFailuresThrowOneTranslatedText() {
    QTemporaryDir dir;
    QFile notPdf(dir.filePath("notes.pdf"));
    notPdf.open(QIODevice::WriteOnly);
    notPdf.write("no PDF at all");
    notPdf.close();
    // Returns the text of the PdfError thrown by f, or an empty string if nothing was thrown,
    // which then fails the startsWith or contains check. Other exceptions pass through and fail
    // the test.
    auto what = [](auto&& f) {
      try {
        f();
      } catch (const PdfError& e) {
        return QString::fromStdString(e.what());
      }
      return QString();
    };
    PdfPages real;
    QVERIFY(what([&] { real.Open(notPdf.fileName()); }).startsWith("Die PDF-Datei konnte nicht gelesen werden"));
    QVERIFY(what([&] { real.Open(dir.filePath("absent.pdf")); }).contains("absent.pdf"));

    // A tool that answers a page count below 1.
    QFile stub(dir.filePath("zero"));
    stub.open(QIODevice::WriteOnly);
    // The stub succeeds and prints 0, so the refusal has to come from checking the count and not
    // from the exit status.
    stub.write("#!/bin/sh\necho 0\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PdfPages zero(stub.fileName());
    QVERIFY(what([&] { zero.Open(notPdf.fileName()); }).contains("Seitenzahl"));
    // A tool that cannot be started has its own message, distinct from the one for an unreadable
    // PDF.
    PdfPages missing(dir.filePath("no-mutool"));
    QVERIFY(what([&] { missing.Open(notPdf.fileName()); }).contains("nicht gefunden"));
  }

  void PicturesLoadAsThirtyTwoBit() {
    QTemporaryDir dir;
    QImage src(64, 48, QImage::Format_RGB888);
    src.fill(QColor(10, 200, 30));
    for (const char* fmt : {"png", "jpg", "bmp"}) {
      const QString path = dir.filePath(QStringLiteral("sheet.") + fmt);
      QVERIFY(src.save(path, fmt));
      const QImage img = LoadDatasheetPicture(path);
      // Only size and format are compared, because JPEG does not keep colours exactly.
      QCOMPARE(img.size(), src.size());
      QCOMPARE(img.format(), QImage::Format_RGB32);
    }
    // Content decides, not the name; other kinds and broken files are refused.
    QVERIFY(src.save(dir.filePath("really-a-png.bmp"), "png"));
    QCOMPARE(LoadDatasheetPicture(dir.filePath("really-a-png.bmp")).size(), src.size());
    QFile text(dir.filePath("text.png"));
    text.open(QIODevice::WriteOnly);
    text.write("not a picture");
    text.close();
    // A PPM written by Qt is an intact picture, so its refusal shows that the accepted kinds are
    // restricted and not merely that decoding failed.
    QVERIFY(src.save(dir.filePath("sheet.ppm"), "ppm"));
    for (const char* name : {"text.png", "sheet.ppm", "absent.png"})
      QVERIFY_THROWS_EXCEPTION(PdfError, LoadDatasheetPicture(dir.filePath(name)));
  }

  // ---------------------------------------------------------------- the window
  void OpeningAPdfSetsThePageControlsAndAFailureChangesNothing() {
    QTemporaryDir dir;
    Timportform form;
    // Collects the messages the form raises, so that the failed open below can be checked for
    // exactly one error.
    ScriptedPrompts prompts;
    QVERIFY(form.OpenPdf(MakePdf(dir.filePath("a.pdf"), 12)));
    QCOMPARE(form.MaxPageLbl->text(), QStringLiteral("/12"));
    QCOMPARE(form.PDFPageEdit->maximum(), 12);
    QVERIFY(!form.PDFPageEdit->isHidden());
    QVERIFY(form.SourceIsPdf());
    const QImage page1 = form.DataSheetBitmap();
    // 210 mm / 25.4 * 200 is about 1653.5 pixels, hence the tolerance of one.
    QVERIFY(qAbs(page1.width() - 1654) <= 1);  // A4 at 200 dpi

    // Changing the spin box loads the page before setValue returns; the next line already compares
    // the new picture.
    form.PDFPageEdit->setValue(3);
    QVERIFY(form.DataSheetBitmap() != page1);

    QFile bad(dir.filePath("bad.pdf"));
    bad.open(QIODevice::WriteOnly);
    bad.write("garbage");
    bad.close();
    // Taken while page 3 is showing: a failed open must keep this picture and the old page count,
    // not fall back to page 1 or an empty view.
    const QImage shown = form.DataSheetBitmap();
    QVERIFY(!form.OpenPdf(bad.fileName()));
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QCOMPARE(form.DataSheetBitmap(), shown);
    QCOMPARE(form.MaxPageLbl->text(), QStringLiteral("/12"));
    QVERIFY(form.isEnabled());

    QImage pic(100, 80, QImage::Format_RGB32);
    pic.fill(Qt::gray);
    QVERIFY(pic.save(dir.filePath("p.png")));
    QVERIFY(form.OpenPicture(dir.filePath("p.png")));
    QVERIFY(form.PDFPageEdit->isHidden());
    QVERIFY(!form.SourceIsPdf());
  }

  void WindowIsDisabledWhileTheToolRunsAndAFailureStopsWithOneMessage() {
    QTemporaryDir dir;
    // Counts three pages after a pause, then fails to render.
    QFile stub(dir.filePath("slow-mutool"));
    stub.open(QIODevice::WriteOnly);
    // Every run pauses 0.3 s. "show" then reports three pages; any other command fails with a text
    // on stderr that must appear in the message.
    stub.write("#!/bin/sh\nsleep 0.3\nif [ \"$1\" = show ]; then echo 3; exit 0; fi\n"
               "echo 'error: cannot render page' >&2\nexit 1\n");
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Timportform form;
    // Has to be set before OpenPdf, which starts the tool.
    form.PdfTool = stub.fileName();
    ScriptedPrompts prompts;
    bool disabledMeanwhile = false;
    // Fires at 100 ms, inside the first 0.3 s pause, and only if OpenPdf keeps processing events
    // while it waits. If it blocked, the flag would stay false.
    QTimer::singleShot(100, &form, [&] { disabledMeanwhile = !form.isEnabled(); });
    QVERIFY(!form.OpenPdf(MakePdf(dir.filePath("a.pdf"), 3)));
    QVERIFY(disabledMeanwhile);
    QVERIFY(form.isEnabled());
    const auto errors = prompts.Of(ScriptedPrompts::Kind::Error);
    // Counting succeeded and rendering failed, yet the user sees one message.
    QCOMPARE(errors.size(), size_t(1));
    QVERIFY(errors[0].text.startsWith("Die PDF-Seite konnte nicht erzeugt werden"));
    QVERIFY(errors[0].text.contains("error: cannot render page"));
    // With nothing loaded before, the failure leaves the form without a picture and without page
    // controls, although the page count was known.
    QVERIFY(form.DataSheetBitmap().isNull());
    QVERIFY(form.PDFPageEdit->isHidden());
  }

  void WheelZoomStaysWithinItsRangeAndResetReturnsTheView() {
    Timportform form;
    QImage pic(800, 1000, QImage::Format_RGB32);
    pic.fill(Qt::white);
    QTemporaryDir dir;
    QVERIFY(pic.save(dir.filePath("p.png")));
    QVERIFY(form.OpenPicture(dir.filePath("p.png")));
    // Sends wheel events one at a time at a fixed spot of the paint box; a delta of 120 is one
    // notch.
    auto wheel = [&](int delta, int times) {
      for (int i = 0; i < times; ++i) {
        QWheelEvent e(QPointF(210, 296), QPointF(210, 296), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.PaintBox1, &e);
      }
    };
    wheel(120, 3);
    // Three notches add 30 to the initial 100.
    QCOMPARE(form.ScaleEdit->value(), 130);
    QVERIFY(form.pdfpos != QPoint(0, 0));  // centred on the pointer
    // At 10 per notch this would lead to 1630, so the value must stop at the upper limit; the same
    // number of notches back reaches the lower one.
    wheel(120, 150);
    QCOMPARE(form.ScaleEdit->value(), 1000);
    wheel(-120, 150);
    QCOMPARE(form.ScaleEdit->value(), 10);
    form.ResetBtn->click();
    QCOMPARE(form.ScaleEdit->value(), 100);
    QCOMPARE(form.pdfpos, QPoint(0, 0));
  }

  void EnterInAnAxisEditKeepsTheWindowOpen() {
    Timportform form;
    ScriptedPrompts prompts;  // the source dialog: "&Letzte Datei"
    form.show();
    // Lets the form finish showing and the scripted answer settle the source dialog before keys
    // are sent.
    QCoreApplication::processEvents();
    form.maxxvalueedit->setFocus();
    QTest::keyClicks(form.maxxvalueedit, "5");
    // In a QDialog, Return normally presses the default button, which would close the window here.
    QTest::keyClick(form.maxxvalueedit, Qt::Key_Return);
    QVERIFY(form.isVisible());
    // 0 is also the value of Rejected, so this check rules out an accept; the visibility check
    // above rules out a cancel.
    QCOMPARE(form.result(), 0);
    form.hide();
  }

  void SourceDialogAbortClosesWithCancel() {
    Timportform form;
    ScriptedPrompts prompts;
    // Queued before exec(), because the source question is asked as soon as the window opens and
    // the script must have its answer by then.
    prompts.QueueResult(mrClose);
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    const auto asked = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    QCOMPARE(asked.size(), size_t(1));
    // The order counts as well as the texts, since the buttons are compared as a list.
    QCOMPARE(asked[0].captions,
             (QStringList{"&PDF-Datei", "&Bilddatei", "&Letzte Datei", "&Abbrechen"}));
  }

  void OkRefusesABadCalibrationAndConvertsAGoodOne() {
    Timportform form;
    ScriptedPrompts prompts;
    prompts.QueueResult(mrCancel);  // "&Letzte Datei": nothing loaded
    // exec() blocks until the dialog closes, so the clicks come from a timer that runs inside its
    // event loop.
    QTimer::singleShot(50, &form, [&] {
      // MoveRight also sets the origin's y, so the current one is passed back to change nothing
      // but the X span.
      form.Calibration().MoveRight({10, form.Calibration().PointZero.y()});  // left of the origin
      form.OKBtnClick();
      QVERIFY(form.isVisible());
      form.Calibration().MoveRight({420, form.Calibration().PointZero.y()});
      // This accepted OK is what ends exec() below.
      form.OKBtnClick();
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    const auto warnings = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    // The first entry is the source question, the second the refusal; the good calibration adds
    // none.
    QCOMPARE(warnings.size(), size_t(2));
    QVERIFY(warnings[1].text.contains("Xmax"));
    QCOMPARE(form.StuetzpunkteConverted.size(), size_t(6));
    for (size_t i = 1; i < 6; ++i)
      QVERIFY(form.StuetzpunkteConverted[i - 1].X <= form.StuetzpunkteConverted[i].X);
  }

  // ---------------------------------------------------------------- into the device
  void PointsGoIntoEachFamilyInItsUnits_data() {
    // Here x and y are the factors from the digitiser's display units to the stored SI units, for
    // example 1e-3 from mJ to J.
    QTest::addColumn<int>("family");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("units");
    using F = CurveFamily;
    QTest::newRow("conduction") << int(F::Conduction) << 1.0 << 1.0 << "A V";
    QTest::newRow("Eon") << int(F::SwitchOn) << 1.0 << 1e-3 << "A mJ";
    QTest::newRow("Eoff") << int(F::SwitchOff) << 1.0 << 1e-3 << "A mJ";
    QTest::newRow("EonRg") << int(F::SwitchOnRg) << 1.0 << 1e-3 << "Ω mJ";
    QTest::newRow("EoffRg") << int(F::SwitchOffRg) << 1.0 << 1e-3 << "Ω mJ";
    QTest::newRow("Erec") << int(F::SwitchRec) << 1.0 << 1e-3 << "A mJ";
    QTest::newRow("ErecRg") << int(F::SwitchRecRg) << 1.0 << 1e-3 << "Ω mJ";
    // 1 A/µs is 1e6 A/s and 1 µC is 1e-6 C, so this is the one family whose X is scaled too.
    QTest::newRow("Qrr") << int(F::Qrr) << 1e6 << 1e-6 << "A/µs µC";
  }

  void PointsGoIntoEachFamilyInItsUnits() {
    QFETCH(int, family);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QString, units);
    using F = CurveFamily;
    const auto f = CurveFamily(family);
    QCOMPARE(DigitiserInputUnit(f) + ' ' + DigitiserOutputUnit(f), units);

    TDevice d;
    // Two records per family, with the curve going into the second, so that a store into the wrong
    // record shows up.
    d.ConductionLosses.resize(2);
    d.SwitchingOnRgLosses.resize(2);
    d.SwitchingOffRgLosses.resize(2);
    d.SwitchingRecRgLosses.resize(2);
    d.SwitchingOnLosses.resize(2);
    // The voltages define which rows exist; in the Qrr family the currents do.
    d.SwitchingOnLosses[1].Voltages = {400, 600};
    d.SwitchingOffLosses.resize(2);
    d.SwitchingOffLosses[1].Voltages = {400, 600};
    d.SwitchingRecLosses.resize(2);
    d.SwitchingRecLosses[1].Voltages = {400, 600};
    d.SwitchingReverseRecoveryCharges.resize(2);
    d.SwitchingReverseRecoveryCharges[1].Currents = {10, 20};
    // Rows that exist by their label only get their arrays when written.
    d.SwitchingOnLosses[1].Currents = {{9}};
    // Eon has one row while Voltages has two, so storing row 1 must lengthen the arrays without
    // touching the 9 in row 0.
    d.SwitchingOnLosses[1].Eon = {{9}};
    const TDevice before = d;

    // Row -1 stands for families that hold a single curve per record.
    const CurveTarget t{f, 1, FamilyHasRows(f) ? 1 : -1};
    const std::vector<TStuetzpunkt> pts{{1, 2}, {3, 4}, {5, 6}};
    QVERIFY(StoreDigitisedCurve(d, t, pts));
    std::vector<double> X, Y;
    switch (f) {
      case F::Conduction: X = d.ConductionLosses[1].Currents; Y = d.ConductionLosses[1].VoltageDrops; break;
      case F::SwitchOn: X = d.SwitchingOnLosses[1].Currents[1]; Y = d.SwitchingOnLosses[1].Eon[1]; break;
      case F::SwitchOff: X = d.SwitchingOffLosses[1].Currents[1]; Y = d.SwitchingOffLosses[1].Eoff[1]; break;
      case F::SwitchOnRg: X = d.SwitchingOnRgLosses[1].Resistors; Y = d.SwitchingOnRgLosses[1].Eon; break;
      case F::SwitchOffRg: X = d.SwitchingOffRgLosses[1].Resistors; Y = d.SwitchingOffRgLosses[1].Eoff; break;
      case F::SwitchRec: X = d.SwitchingRecLosses[1].Currents[1]; Y = d.SwitchingRecLosses[1].Erec[1]; break;
      case F::SwitchRecRg: X = d.SwitchingRecRgLosses[1].Resistors; Y = d.SwitchingRecRgLosses[1].Erec; break;
      case F::Qrr:
        X = d.SwitchingReverseRecoveryCharges[1].dIfdt[1];
        Y = d.SwitchingReverseRecoveryCharges[1].Qrr[1];
        break;
    }
    // Vector elements are compared exactly, without a tolerance; for Eon the second energy is 4 *
    // 1e-3 J.
    QCOMPARE(X, (std::vector<double>{1 * x, 3 * x, 5 * x}));
    QCOMPARE(Y, (std::vector<double>{2 * y, 4 * y, 6 * y}));
    // The other row and record stay as they were.
    if (f == F::SwitchOn) QCOMPARE(d.SwitchingOnLosses[1].Eon[0], (std::vector<double>{9}));
    QVERIFY(d.ConductionLosses[0] == before.ConductionLosses[0]);

    // Targets that do not exist change nothing.
    TDevice untouched = before;
    // Records 0 and 1 exist, so 2 is the first index past the end and -1 lies before the start.
    for (CurveTarget bad : {CurveTarget{f, 2, 0}, CurveTarget{f, -1, 0}})
      QVERIFY(!StoreDigitisedCurve(untouched, bad, pts));
    QVERIFY(untouched == before);
  }

  void RowTargetsNeedAnExistingRow() {
    TDevice d;
    d.SwitchingOnLosses.resize(1);
    // One voltage means row 0 is the only valid target, although Currents and Eon are still empty.
    d.SwitchingOnLosses[0].Voltages = {600};
    const TDevice before = d;
    for (int row : {-1, 1}) QVERIFY(!StoreDigitisedCurve(d, {CurveFamily::SwitchOn, 0, row}, {{1, 1}}));
    QVERIFY(d == before);
    QVERIFY(StoreDigitisedCurve(d, {CurveFamily::SwitchOn, 0, 0}, {{10, 2}, {20, 5}}));
    QCOMPARE(d.SwitchingOnLosses[0].Currents, (std::vector<std::vector<double>>{{10, 20}}));
    // The energies entered as 2 and 5 mJ are stored in joules, in a row created by the store.
    QCOMPARE(d.SwitchingOnLosses[0].Eon, (std::vector<std::vector<double>>{{0.002, 0.005}}));
  }

  void ImportRunsHintDigitiserAndStore() {
    Timportform form;
    ScriptedPrompts prompts;
    prompts.QueueResult(mrCancel);  // "&Letzte Datei"
    TDevice d;
    d.DeviceType = 3;
    d.ConductionLosses.resize(1);
    // Eight old points against six digitised ones: the size check below fails if the new curve is
    // merged into the old one or written over only part of it.
    d.ConductionLosses[0].Currents = {1, 2, 3, 4, 5, 6, 7, 8};
    d.ConductionLosses[0].VoltageDrops = {1, 2, 3, 4, 5, 6, 7, 8};
    QTimer::singleShot(50, &form, [&] {
      QCOMPARE(form.InputUnit, QStringLiteral("A"));
      QCOMPARE(form.OutputUnit, QStringLiteral("V"));
      // Deliberately out of X order. The pixel (20, 572) is the origin of the form's initial
      // calibration, which is why the stored curve starts at exactly 0 and 0.
      form.Calibration().Points = {{220, 20}, {20, 572}, {120, 300}, {420, 100}, {320, 200}, {70, 500}};
      form.OKBtnClick();
    });
    // The caller hands in the form, which lets the timer above reach the window while the import
    // waits for it.
    QVERIFY(ImportCurveFromDatasheet(d, {CurveFamily::Conduction, 0, -1}, &form));
    const auto msgs = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(msgs.size(), size_t(1));
    QCOMPARE(msgs[0].text, QString::fromUtf8("Bitte öffnen Sie nun den Kurvenverlauf für \"Uf(If)\""));
    const auto& c = d.ConductionLosses[0];
    QCOMPARE(c.Currents.size(), size_t(6));
    QCOMPARE(c.VoltageDrops.size(), size_t(6));
    QVERIFY(std::is_sorted(c.Currents.begin(), c.Currents.end()));
    QCOMPARE(c.Currents.front(), 0.0);
    QCOMPARE(c.VoltageDrops.front(), 0.0);

    // Cancel in the source dialog changes nothing.
    const TDevice before = d;
    // The same form is used again, so this also shows that points left from the accepted run are
    // not stored after a cancel.
    prompts.QueueResult(mrClose);
    QVERIFY(!ImportCurveFromDatasheet(d, {CurveFamily::Conduction, 0, -1}, &form));
    QVERIFY(d == before);
  }

  // ---------------------------------------------------------------- a look at it
  void GrabWithARenderedPageAndCalibratedAxes() {
    QTemporaryDir dir;
    // Without the variable the pictures go into the temporary directory and vanish with it.
    const QString out = qEnvironmentVariable("ZEPHALON_GRAB_DIR", dir.path());
    const QString pdf = MakePdf(dir.filePath("sheet.pdf"), 2);
    for (const char* lang : {"de", "en"}) {
      // Language and separator are switched before the form is built, so each picture shows one
      // language throughout.
      QVERIFY(SwitchLanguage(lang, ZEPHALON_BIN_DIR "/locale"));
      SetUserDecimalSeparator(QString(lang) == "de" ? ',' : '.');
      Timportform form;
      ScriptedPrompts prompts;
      form.InputUnit = "A";
      form.OutputUnit = "V";
      form.CheckBox1->setChecked(false);
      form.maxxvalueedit->setValue(400);
      form.maxyvalueedit->setValue(3.5);
      QVERIFY(form.OpenPdf(pdf));
      form.show();
      QCoreApplication::processEvents();
      prompts.Clear();
      // Page 1 at 200 dpi: the diagram frame spans (80..480, 120..420) pt.
      const double k = 420.0 / 595.0;
      auto at = [&](double xpt, double ypt) { return QPoint(qRound(xpt * k), qRound(ypt * k)); };
      form.Calibration().MoveZero(at(80, 420));
      form.Calibration().MoveTop(at(80, 120));
      form.Calibration().MoveRight(at(480, 420));
      // Follows the page's green line, which rises 240 points over 400, so 48 for each step of 80;
      // the extra 8 puts the points just above it.
      for (int i = 0; i < 6; ++i) form.Calibration().Points[i] = at(80 + 80 * i, 400 - 48 * i - 8);
      // The readout is taken on the green line itself: at x = 280 it has risen 120 points from 400
      // to 280.
      form.ShowValues(at(280, 280).x(), at(280, 280).y());
      QCoreApplication::processEvents();
      const QImage img = form.grab().toImage();
      QVERIFY(img.save(QDir(out).filePath(QStringLiteral("digitiser-%1.png").arg(lang))));
      QVERIFY(form.Calibration().Problem().isEmpty());
      form.hide();
    }
    // Both settings outlive this test, so the German text and the comma that the others expect are
    // put back.
    QVERIFY(SwitchLanguage("de", ZEPHALON_BIN_DIR "/locale"));
    SetUserDecimalSeparator(',');
  }
};

// Creates a QApplication, which the widget tests need.
QTEST_MAIN(DigitiserTest)
#include "tst_digitiser.moc"
