/*
 * Saves pictures of the benchmark form in German and then in English. One engine setup and one
 * prepared result grid serve both passes, so the pictures of a pair differ in language alone. Each
 * pass shows four chart tabs and then the surface tab under several settings, with a pause before
 * every grab so that pending events and repaints are handled.
 */
#include <QTabWidget>
#include <QtTest>
#include "engine/state.h"
#include "platform/format.h"
#include "platform/translation.h"
#include "support/benchfixture.h"
#include "views/benchmarkfrm.h"
#include "views/benchmarksurface.h"
#include "views/benchmarkcharts.h"
#include <QComboBox>
#include <QCheckBox>
class Grab : public QObject {
  Q_OBJECT
 private slots:
  void Grabs() {
    SetUserDecimalSeparator(',');
    BenchFixture::SetupEngine(4);
    Engine().CircuitData[1].Description = "B6 Brücke 3L";
    Engine().CircuitData[2].Description = "NPC";
    Tbenchmarkform f;
    // The results are in place before PrepareViews, which sets up the views from the session.
    f.Session().ScharValues = BenchFixture::Build(4, 3, 5, 20, {3});
    f.resize(1160, 700);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.Session().global_circuitdata_index = 1;
    f.PrepareViews();
    f.SetResultTabsEnabled(true);
    for (int lang = 0; lang < 2; ++lang) {
      if (lang == 1) {
        // The catalogue is loaded in the second pass only, so the first shows the German source
        // texts.
        auto cat = std::make_shared<MoCatalogue>();
        QVERIFY(cat->Load(ZEPHALON_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"));
        SetActiveCatalogue(cat);
        f.Retranslate();
      }
      const QString L = lang ? "en" : "de";
      for (int t : {1, 4, 5, 6}) {
        f.PageControl1->setCurrentIndex(t);
        QTest::qWait(300);
        f.grab().save(QString("/tmp/bcgrabs/%1-tab%2.png").arg(L).arg(t));
      }
      f.PageControl1->setCurrentIndex(8);
      QTest::qWait(200);
      f.grab().save(QString("/tmp/bcgrabs/%1-map.png").arg(L));
      f.Surface->SurfaceUseSurface2Checkbox->setChecked(false);
      QTest::qWait(200);
      f.grab().save(QString("/tmp/bcgrabs/%1-surface-plateau.png").arg(L));
      f.Surface->SurfaceShownFunctionCombobox->setCurrentIndex(SfEta);
      QTest::qWait(200);
      f.grab().save(QString("/tmp/bcgrabs/%1-surface-eta.png").arg(L));
      f.Surface->SurfaceShownFunctionCombobox->setCurrentIndex(SfPlossMaxPreset);
      f.Surface->SurfaceUseSurface2Checkbox->setChecked(true);
      QTest::qWait(200);
      f.grab().save(QString("/tmp/bcgrabs/%1-map-loss.png").arg(L));
      // The function is set back so that the English pass starts from the same selection as the
      // German one.
      f.Surface->SurfaceShownFunctionCombobox->setCurrentIndex(SfEuroEtaPreset);
    }
  }
};
QTEST_MAIN(Grab)
#include "tst_zgrab.moc"
