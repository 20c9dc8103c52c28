/*
 * Creates the program's windows from a table and tears them down again. Each table entry carries a
 * splash percentage, an optional text and a function that creates one window and stores it in that
 * window's global pointer. The ProgramWindows constructor creates the main window, then runs the
 * entries in order, noting which windows have no parent. The destructor deletes those itself,
 * leaves the rest to the main window, and finally clears the globals.
 */
#include "app/startup.h"

#include <QMetaObject>
#include <QWidget>

#include "app/aboutfrm.h"
#include "app/batchprocessingfrm.h"
#include "app/chipoptimizerfrm.h"
#include "app/errorreportfrm.h"
#include "app/floatedit.h"
#include "app/graphicviewfrm.h"
#include "app/losstablefrm.h"
#include "app/mainfrm.h"
#include "app/paramsweepfrm.h"
#include "app/progress2frm.h"
#include "app/progressfrm.h"
#include "app/varbrowserfrm.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "editors/importfrm.h"
#include "editors/importtemperaturefrm.h"
#include "editors/losseditorfrm.h"
#include "editors/mosfeteditfrm.h"
#include "editors/resistoreditfrm.h"
#include "editors/selectfrm.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"
#include "views/benchmarkfrm.h"
#include "views/operationareafrm.h"
#include "views/plotterfrm.h"

namespace {

// Windows with a taskbar button of their own have no parent; dialogs and
// owned windows belong to the main window.
template <typename T, typename G>
std::function<QWidget*(Tmainform&)> Own(G& global) {
  // Captures the global pointer by reference, so it is assigned when the step runs, not when the
  // table is built.
  return [&global](Tmainform&) -> QWidget* {
    global = new T(nullptr);
    return global;
  };
}

template <typename T, typename G>
std::function<QWidget*(Tmainform&)> Owned(G& global) {
  // The main window becomes the Qt parent and deletes this window with itself, so ProgramWindows
  // must not delete it too.
  return [&global](Tmainform& m) -> QWidget* {
    global = new T(&m);
    return global;
  };
}

}  // namespace

const std::vector<StartupStep>& StartupSteps() {
  // Built once on the first call. The percentages rise from 10 to 84, and the constructor closes
  // with 90, so a new step should keep the bar from running backwards.
  static const std::vector<StartupStep> steps = {
      {10, zt_noop("Starte Fehlerreport..."), Own<Terrorreportform>(errorreportform)},
      {14, zt_noop("Starte Fortschrittsanzeige..."),
       [](Tmainform& m) -> QWidget* {
         // Written out by hand because this constructor also takes the main window's taskbar
         // object, which the Own template does not pass.
         progressform = new Tprogressform(m.Win7Taskbar, nullptr);
         return progressform;
       }},
      {14, nullptr,
       [](Tmainform& m) -> QWidget* {
         // With a null text the splash is left as it is, so the preceding progress entry's message
         // stays on show.
         progress2form = new Tprogress2form(m.Win7Taskbar, &m);
         return progress2form;
       }},
      {18, zt_noop("Starte Auswahlfeld..."), Owned<Tselectform>(selectform)},
      {22, zt_noop("Starte Infodialog..."), Owned<Taboutform>(aboutform)},
      {26, zt_noop("Starte IGBT-Editor..."), Owned<TIGBTEditForm>(IGBTEditForm)},
      {30, zt_noop("Starte MOSFET-Editor..."), Owned<TMosfetEditForm>(MosfetEditForm)},
      {34, zt_noop("Starte Diodeneditor..."), Owned<TDiodeEditForm>(DiodeEditForm)},
      {38, zt_noop("Starte Widerstands-Editor..."), Owned<Tresistoreditform>(resistoreditform)},
      {42, zt_noop("Starte Verlustanteil-Editor..."), Owned<Tlosseditorform>(losseditorform)},
      {46, zt_noop("Starte Daten-Importer..."), Owned<Timportform>(importform)},
      {50, zt_noop("Starte Temperatur-Importer..."), Owned<Timporttemperatureform>(importtemperatureform)},
      {54, zt_noop("Starte Variablenbrowser..."), Own<Tvarbrowserform>(varbrowserform)},
      {58, zt_noop("Starte Grafische Ansicht..."), Own<Tgraphicviewform>(graphicviewform)},
      {62, zt_noop("Starte Verlusttabelle..."), Own<Tlosstableform>(losstableform)},
      {66, zt_noop("Starte Funktionsplotter..."), Own<Tplotterform>(plotterform)},
      {70, zt_noop("Starte Benchmark-Anzeige..."), Own<Tbenchmarkform>(benchmarkform)},
      {74, zt_noop("Starte Chipoptimizer..."), Own<Tchipoptimizerform>(chipoptimizerform)},
      {78, zt_noop("Starte Parametersweep..."), Own<Tparamsweepform>(paramsweepform)},
      {82, zt_noop("Starte Batchprocessing..."), Own<Tbatchprocessingform>(batchprocessingform)},
      {84, zt_noop("Starte Operation Area Display..."), Owned<Toperationareaform>(operationareaform)},
  };
  return steps;
}

ProgramWindows::ProgramWindows(const QStringList& arguments) {
  // Must come first: the steps receive a reference to the main window, and the splash is reached
  // through it.
  main_ = std::make_unique<Tmainform>(arguments);
  order_ << QString::fromLatin1(main_->metaObject()->className());
  for (const StartupStep& step : StartupSteps()) {
    if (step.text) main_->SetSplash(qzt(step.text), step.percent);
    QWidget* w = step.create(*main_);
    // Ownership follows the parent the window really has, not the template that made it; a window
    // with a parent here would otherwise be deleted twice.
    if (!w->parent()) ownWindows_.push_back(w);
    order_ << QString::fromLatin1(w->metaObject()->className());
    // Only windows that also implement Retranslatable are registered with the main window.
    if (auto* t = dynamic_cast<Retranslatable*>(w)) main_->RegisterWindow(w, t);
  }
  if (benchmarkform)
    // The benchmark window's integration-steps edit changes the main window's
    // (which writes its value back); a value the main edit already holds is left alone.
    benchmarkform->OnIntegrationStepsChange = [m = main_.get()](int steps) {
      if (RoundToInt(m->IntegrationStepsEdit->Value()) != steps) m->IntegrationStepsEdit->ChangeValue(steps);
    };
  main_->SetSplash(qzt("Starte Zephalon..."), 90);
}

ProgramWindows::~ProgramWindows() {
  // Parentless windows go first, newest first, while the main window they may refer to still
  // exists. Resetting main_ then deletes its child windows, and the globals are nulled so that
  // none keeps pointing at a deleted window.
  for (auto it = ownWindows_.rbegin(); it != ownWindows_.rend(); ++it) delete *it;
  main_.reset();
  errorreportform = nullptr;
  progressform = nullptr;
  progress2form = nullptr;
  selectform = nullptr;
  aboutform = nullptr;
  IGBTEditForm = nullptr;
  MosfetEditForm = nullptr;
  DiodeEditForm = nullptr;
  resistoreditform = nullptr;
  losseditorform = nullptr;
  importform = nullptr;
  importtemperatureform = nullptr;
  varbrowserform = nullptr;
  graphicviewform = nullptr;
  losstableform = nullptr;
  plotterform = nullptr;
  benchmarkform = nullptr;
  chipoptimizerform = nullptr;
  paramsweepform = nullptr;
  batchprocessingform = nullptr;
  operationareaform = nullptr;
}
