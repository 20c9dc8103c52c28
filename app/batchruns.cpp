/*
 * Runs the chip optimiser, the parameter sweep and the batch calculation behind three command
 * functions. The sweep and the batch first insist on a configured export, then ask their dialog
 * for input, and only then mark the main window busy and start one benchmark run after another.
 * State is shared through the engine's preset list and the global forms, so a sweep writes its
 * values straight into the presets. Small scope objects undo this on every way out, be it the
 * normal end, a cancel or an exception.
 */
#include "app/batchruns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QTabWidget>

#include "app/batchprocessingfrm.h"
#include "app/chipoptimizerfrm.h"
#include "app/mainfrm.h"
#include "app/paramsweepfrm.h"
#include "app/project_io.h"
#include "engine/chipoptimization.h"
#include "engine/circuitvalues.h"
#include "engine/benchmark_export.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "views/benchmarkfrm.h"

namespace {

// The main window stays busy for the whole run, between the benchmark runs too.
struct Busy {
  Tmainform& m;
  // The box's index before the run. It is read in the initialiser list, before the constructor
  // body sets the box to 0, and put back by the destructor.
  int jump;
  explicit Busy(Tmainform& main) : m(main), jump(benchmarkform->JumpToPageBox->currentIndex()) {
    m.BeginLongRun();
    benchmarkform->JumpToPageBox->setCurrentIndex(0);
  }
  ~Busy() {
    benchmarkform->JumpToPageBox->setCurrentIndex(jump);
    m.EndLongRun();
    m.UpdateReportButton();
  }
};

// Checks the auto-export setting before a run starts. If it is off, the user gets the message and
// is taken to the export page, and the caller has to give up. The message is an untranslated
// source text, translated here.
bool ExportConfigured(Tmainform& m, const char* message) {
  if (benchmarkform->ExportCheckbox->isChecked()) return true;
  Prompts().ShowMessage(qzt(message));
  m.ShowView(benchmarkform);
  benchmarkform->PageControl1->setCurrentIndex(Tbenchmarkform::Datenexport);
  return false;
}

// One benchmark run; false when it was stopped.
bool RunBenchmark(Tmainform& m, bool allPresets) {
  Tbenchmarkform& b = *benchmarkform;
  m.ShowView(&b);
  b.PageControl1->setCurrentIndex(Tbenchmarkform::Einstellungen);
  b.CalcAllCircuits->setChecked(allPresets);
  b.CalcCurrentCircuit->setChecked(!allPresets);
  // A false result means that no run was started, which differs from a cancelled one: it raises an
  // error instead of returning false.
  if (!b.StartCalc()) throw ZephalonError(zt("Es läuft bereits eine Berechnung."));
  return !b.Session().CancelPressed();
}

// The files of a list that exist, in order.
QStringList ExistingFiles(const QStringList& list) {
  QStringList out;
  for (const QString& p : list)
    if (QFileInfo(p).isFile()) out << p;
  return out;
}


// The values a sweep changes, given back to the presets however it ends.
class SweptValues {
 public:
  explicit SweptValues(Tmainform& m) : m_(m) {
    // The three vectors run parallel to CircuitData: entry i of each belongs to preset i.
    // DeviceSetups are kept too, beside the frequencies the sweep itself writes.
    for (const TCircuitData& c : Engine().CircuitData) {
      fswAc_.push_back(c.DCAC.fsw_ac);
      std::vector<std::string> dc;
      for (const TDCDC& s : c.DCDCs) dc.push_back(s.fsw_dc);
      fswDc_.push_back(dc);
      setups_.push_back(c.DeviceSetups);
    }
  }
  ~SweptValues() {
    auto& list = Engine().CircuitData;
    // The size checks keep the indices valid should the presets or their DC/DC stages have changed
    // in number since the snapshot.
    for (size_t i = 0; i < list.size() && i < fswAc_.size(); ++i) {
      list[i].DCAC.fsw_ac = fswAc_[i];
      for (size_t k = 0; k < list[i].DCDCs.size() && k < fswDc_[i].size(); ++k) list[i].DCDCs[k].fsw_dc = fswDc_[i][k];
      list[i].DeviceSetups = setups_[i];
    }
    // The controls are refreshed only after all presets have their values back. Destructors are
    // noexcept by default, so an exception escaping here would end the program; the refresh
    // therefore goes through RunCommand.
    RunCommand([this] {
      m_.WriteCircuitToGUI();
      m_.CalcCurrentSystem();
    });
  }

 private:
  Tmainform& m_;
  std::vector<double> fswAc_;
  std::vector<std::vector<std::string>> fswDc_;
  std::vector<std::vector<TDeviceSetup>> setups_;
};

// Brings every preset up to date first, then writes to the controls, then calculates the system,
// so that the later steps see the new frequency.
void Recalculate(Tmainform& m) {
  for (TCircuitData& c : Engine().CircuitData) CalcCircuitValues(c, Host().MainParser());
  m.WriteCircuitToGUI();
  m.CalcCurrentSystem();
}

// One sweep over the values of the dialog for the open project; false when
// a step was cancelled.
bool RunParameterSweep(Tmainform& m, const QStringList& values) {
  Tparamsweepform& d = *paramsweepform;
  const bool ac = d.parameterbox->currentIndex() == 0;
  const bool all = d.CalcAllCircuits->isChecked();
  // Lives until the function returns, so the early returns below restore the presets as well.
  const SweptValues keep(m);
  for (const QString& value : values) {
    for (TCircuitData& c : Engine().CircuitData) {
      // The caller has already checked that each AC value parses as a positive integer, hence the
      // dereference without a test. DC values stay text, because fsw_dc is a string.
      if (ac) c.DCAC.fsw_ac = static_cast<double>(*ParseInt(value.toStdString()));
      else
        for (TDCDC& s : c.DCDCs) s.fsw_dc = value.toStdString();
    }
    Recalculate(m);
    if (d.usechipoptimizercheckbox->isChecked()) {
      // The preset index -1 stands for all presets. A false result ends the whole sweep, not just
      // this value.
      if (!OptimizeChipUtilisation(chipoptimizerform->Settings(all ? -1 : Host().PresetBoxItemIndex()))) return false;
      m.ReadCircuitFromGUI();
      m.WriteCircuitToGUI();
      m.CalcCurrentSystem();
    }
    if (d.SaveProjectBeforeCalculationCheckbox->isChecked() && d.AddParameterCheckbox->isChecked()) {
      const QString own = m.CurrentProjectfile;
      // Drops the four characters of the extension and appends the value: "Motor.zpj" with the AC
      // value 20000 becomes "Motor fswAC=20000Hz.zpj". Saving before the benchmark run keeps the
      // file even if that run is cancelled.
      ProjectIO::Save(m, own.left(own.size() - 4) + (ac ? " fswAC=" : " fswDC=") + QString::fromStdString(FileNamePart(value.toStdString())) + "Hz.zpj");
    }
    if (!RunBenchmark(m, all)) return false;
  }
  return true;
}

}  // namespace

namespace BatchRuns {

void OptimizeChipareaBtnClick(Tmainform& m) {
  if (chipoptimizerform->exec() != QDialog::Accepted) return;
  Engine().Reports.clear();
  const int preset = chipoptimizerform->CalcAllCircuits->isChecked() ? -1 : Host().PresetBoxItemIndex();
  // Updates the report button when the function is left, also when the optimisation throws.
  struct Shown {
    Tmainform& m;
    ~Shown() { m.UpdateReportButton(); }
  } shown{m};
  OptimizeChipUtilisation(chipoptimizerform->Settings(preset));
  m.ReadCircuitFromGUI();
  m.WriteCircuitToGUI();
  m.CalcCurrentSystem();
}

void OptimizeAndCalcByFrequencyBtnClick(Tmainform& m) {
  if (!ExportConfigured(m, zt_noop("Im Benchmarktool wurde der Datenexport nicht für \"Auto-Export\" konfiguriert. "
                                   "Holen Sie dies bitte im folgenden Dialog nach und starten Sie den Parameter-Sweep "
                                   "erneut.")))
    return;
  Tparamsweepform& d = *paramsweepform;
  if (d.exec() != QDialog::Accepted) return;
  // Every row is checked before anything changes.
  const QStringList values = d.Values();
  const bool ac = d.parameterbox->currentIndex() == 0;
  for (const QString& v : values) {
    const auto n = ParseInt(v.toStdString());
    // An AC value must be a whole number above zero, so "0", "-5" and "abc" are refused. A DC
    // value only has to be non-blank.
    if (ac ? !n || *n <= 0 : v.trimmed().isEmpty())
      throw ConversionError(
          (qzt("Ungültiger Parameterwert:") + " \"" + v + "\"").toStdString());
  }
  const bool save = d.SaveProjectBeforeCalculationCheckbox->isChecked();
  const bool list = d.StapleSweepCheckbox->isChecked();
  // Saving needs a file name. A project without one is saved by the user first, and declining ends
  // the command. With a list, the name comes from each opened project.
  if (save && !list && m.CurrentProjectfile.isEmpty() && !m.SaveProject()) return;
  Engine().Reports.clear();
  // Created only after the dialogs and checks, so that none of the returns above has a busy state
  // to undo.
  const Busy busy(m);
  if (list) {
    for (const QString& path : ExistingFiles(StapleList(d.StapleListMemo))) {
      m.OpenAndShowProject(path, false);
      m.RebuildDeviceTree();
      // Saved once under its own name, before the sweep changes the presets. With the parameter in
      // the name, RunParameterSweep writes one file per value instead.
      if (save && !d.AddParameterCheckbox->isChecked()) ProjectIO::Save(m, m.CurrentProjectfile);
      // A cancel ends the remaining projects too, not only the sweep of this one.
      if (!RunParameterSweep(m, values)) return;
    }
  } else {
    if (save && !d.AddParameterCheckbox->isChecked()) ProjectIO::Save(m, m.CurrentProjectfile);
    RunParameterSweep(m, values);
  }
}

void BatchProcessingBtnClick(Tmainform& m) {
  if (!ExportConfigured(m, zt_noop("Im Benchmarktool wurde der Datenexport nicht für \"Auto-Export\" konfiguriert. "
                                   "Holen Sie dies bitte im folgenden Dialog nach und starten Sie die "
                                   "Stapelverarbeitung erneut.")))
    return;
  if (batchprocessingform->exec() != QDialog::Accepted) return;
  Engine().Reports.clear();
  const Busy busy(m);
  // Entries that are not existing files are skipped without a message.
  for (const QString& path : ExistingFiles(StapleList(batchprocessingform->StapleListMemo))) {
    m.OpenAndShowProject(path, false);
    m.RebuildDeviceTree();
    m.WriteCircuitToGUI();
    m.CalcCurrentSystem();
    if (!RunBenchmark(m, true)) return;
  }
}

}  // namespace BatchRuns
