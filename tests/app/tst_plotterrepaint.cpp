// The main window redraws the function plotter while it shows, after a change
// of a circuit input or of the global settings, and the operating-area view
// after a preset was written into the panel.
#include <QComboBox>
#include <QtTest>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "platform/gui/diagram/recorder.h"
#include "support/program.h"
#include "views/operationareafrm.h"
#include "views/plotterfrm.h"

class PlotterRepaintTest : public QObject {
  Q_OBJECT
 private slots:
  void ChangesRedrawTheShownViews() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    QVERIFY(plotterform && operationareaform);
    DiagramRecorder rec;
    plotterform->Kit.SetRecorder(&rec);
    plotterform->show();
    plotterform->DrawSelectBox->setCurrentIndex(4);  // AC output quantities
    QVERIFY(QTest::qWaitForWindowExposed(plotterform));
    rec.Clear();
    m.PresetPanel->UoutrmsEdit->setValue(m.PresetPanel->UoutrmsEdit->value() + 10);
    QVERIFY(rec.starts >= 1);
    QCOMPARE(rec.Texts("legend"), (QStringList{"u.ac(t)", "i.ac(t)", "p.ac(t)"}));
    plotterform->Kit.SetRecorder(nullptr);
    plotterform->hide();

    DiagramRecorder area;
    operationareaform->Kit.SetRecorder(&area);
    operationareaform->show();
    QVERIFY(QTest::qWaitForWindowExposed(operationareaform));
    area.Clear();
    m.WriteCircuitToGUI();
    Pump(50);
    QVERIFY(area.starts >= 1);
    operationareaform->Kit.SetRecorder(nullptr);
  }
};

QTEST_MAIN(PlotterRepaintTest)
#include "tst_plotterrepaint.moc"
