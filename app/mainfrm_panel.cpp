// The main window's side of the preset panel (showing and reading the current
// preset), the calculation commands with the loss table, the project menu and
// files dropped on the window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "app/filedrop.h"
#include "app/fileaction.h"
#include "app/graphicviewfrm.h"
#include "app/losstablefrm.h"
#include "app/mainfrm.h"
#include "app/mainhost.h"
#include "app/presetpanel.h"
#include "app/projectmenu.h"
#include "app/varbrowserfrm.h"
#include "engine/circuitvalues.h"
#include "engine/efficiency.h"
#include "engine/losses.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/gui/ribbon/ribbon.h"
#include "views/benchmarkfrm.h"
#include "views/operationareafrm.h"
#include "views/plotterfrm.h"

void Tmainform::ConnectPanelCommands() {
  connect(CalcPLossBtn, &QToolButton::clicked, this, Command([this] { CalcPLossBtnClick(); }));
  connect(CalcEuroEtaBtn, &QToolButton::clicked, this, Command([this] { CalcEuroEtaBtnClick(); }));
  connect(CalcCecEtaBtn, &QToolButton::clicked, this, Command([this] { CalcCECEtaBtnClick(); }));
  connect(ProjectMenuRibbonBtn, &QToolButton::clicked, this, Command([this] { ProjectMenuRibbonBtnClick(); }));

  // Keys stay without effect while a long run keeps the window disabled.
  auto shortcut = [this](QKeySequence key, auto fn) {
    connect(new QShortcut(key, this), &QShortcut::activated, this, [this, fn] {
      if (!LongRunActive()) fn();
    });
  };
  shortcut(QKeySequence(Qt::Key_F5), Command([this] { CalcPLossBtnClick(); }));
  shortcut(QKeySequence(Qt::Key_F6), Command([this] { CalcEuroEtaBtnClick(); }));
  shortcut(QKeySequence(Qt::Key_F7), Command([this] { CalcCECEtaBtnClick(); }));
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { ShowView(varbrowserform); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), [this] { ShowView(graphicviewform); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F3), [this] { ShowView(losstableform); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), [this] {
    // The shortcut does not go through the ribbon button, so a disabled button alone would not
    // stop it.
    if (CommandBuilt(PlotterRibbonBtn)) ShowView(plotterform);
  });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F5), [this] {
    if (CommandBuilt(BenchmarkRibbonBtn)) ShowView(benchmarkform);
  });

  projectMenu_ = new TProjectMenu(this, [this](const QString& path) {
    RunCommand([this, &path] {
      // If opening throws, the next line is skipped and the file does not enter the recent
      // documents.
      OpenAndShowProject(path, false);
      AddRecentDocument(CurrentProjectfile);
    });
  });
  new TFileDropTarget(this, [this](const QStringList& paths) { RunCommand([this, &paths] { DropFiles(paths); }); });
}

// ------------------------------------------------------------ preset panel

void Tmainform::EnsureCircuitPreset() {
  if (!Engine().CircuitData.empty()) return;
  // The box is emptied along with the list, because a preset's position in the box is used as its
  // index in CircuitData.
  host_->PresetBoxClear();
  AddCircuitPreset();
}

void Tmainform::WriteCircuitToGUI() { WriteCircuit(true); }

// Shows the selected preset and refreshes the open views. Callers that calculate themselves
// afterwards pass false, which avoids a second calculation when immediate recalculation is ticked.
void Tmainform::WriteCircuit(bool calculate) {
  {
    // GUIUpdate is set for this block, so change handlers such as UinEditChange return at once and
    // do not read half-written controls back into the preset.
    GuiGuard guard(GUIUpdate);
    EnsureCircuitPreset();
    const auto& list = Engine().CircuitData;
    const int n = static_cast<int>(list.size());
    // The index is -1 without a selection and can lie past the end after the list has shrunk: with
    // 3 presets, index 3 falls back to 0. EnsureCircuitPreset has made sure that entry 0 exists.
    if (PresetBox->currentIndex() < 0 || PresetBox->currentIndex() >= n) host_->PresetBoxSetItemIndex(0);
    const TCircuitData& c = list[static_cast<size_t>(PresetBox->currentIndex())];
    // The device panel names the preset whose setup it shows.
    if (auto* label = findChild<QLabel*>(QStringLiteral("presetdevicelbl")))
      label->setText(QString::fromStdString(c.Description));
    PresetPanel->ShowCircuit(c);
  }
  if (varbrowserform && varbrowserform->isVisible()) varbrowserform->RefreshTreeview();
  if (calculate && !firstStart_ && CalculateOnChangesCheckbox->isChecked()) CalcCurrentSystem();
  if (operationareaform && operationareaform->isVisible()) {
    if (operationareaform->PaintBox1) operationareaform->PaintBox1->update();
    if (operationareaform->PaintBox2) operationareaform->PaintBox2->update();
  }
}

void Tmainform::ReadCircuitFromGUI() {
  if (GUIUpdate) return;
  const int index = PresetBox->currentIndex();
  auto& list = Engine().CircuitData;
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  TCircuitData& c = list[static_cast<size_t>(index)];
  PresetPanel->ReadInto(c);
  // Derived values follow from the inputs just read, so this has to come before the variable
  // browser and the plotter are refreshed.
  CalcCircuitValues(c, MainParser());
  if (varbrowserform && varbrowserform->isVisible()) varbrowserform->RefreshTreeview();
  if (plotterform && plotterform->isVisible()) plotterform->RepaintGraph();
}

void Tmainform::UinEditChange() {
  if (GUIUpdate) return;
  // A bad entry throws here, before the display, the reports or the loss table are touched.
  ReadCircuitFromGUI();
  // The calculation follows below, after the reports are emptied.
  WriteCircuit(false);
  Engine().Reports.clear();
  CalcCurrentSystem();
}

void Tmainform::ShowOpenedProject() {
  EnsureCircuitPreset();
  WriteCircuitToGUI();
  // Reading back derives the dependent values of the opened preset, which the second write then
  // shows.
  ReadCircuitFromGUI();
  WriteCircuitToGUI();
  RebuildDeviceTree();
}

// ----------------------------------------------------------- calculation

void Tmainform::CalcCurrentSystem() {
  auto& list = Engine().CircuitData;
  const int index = PresetBox->currentIndex();
  if (list.empty() || index < 0 || index >= static_cast<int>(list.size())) return;
  try {
    CalcSystemLosses(list[static_cast<size_t>(index)]);
  } catch (...) {
    // The table shows no results of earlier inputs.
    UpdateReportButton();
    if (losstableform) losstableform->Rebuild(Engine().DeviceLosses);
    // The error goes on to the caller once the button and the table match the engine state.
    throw;
  }
  UpdateReportButton();
  if (losstableform) losstableform->Rebuild(Engine().DeviceLosses);
}

// Commits the panel first, so the calculation uses what the controls show. Reports are emptied
// right before it, and those left afterwards belong to this run.
void Tmainform::CalcPLossBtnClick() {
  ReadCircuitFromGUI();
  WriteCircuit(false);
  Engine().Reports.clear();
  CalcCurrentSystem();
}

void Tmainform::CalcEuroEtaBtnClick() { EtaCommand(false); }
void Tmainform::CalcCECEtaBtnClick() { EtaCommand(true); }

// Works on the preset as last committed and does not read the panel first. An empty result means
// that the run was cancelled; then no value is shown and the selected preset is calculated again,
// which restores its losses in the engine and the table.
void Tmainform::EtaCommand(bool cec) {
  Engine().Reports.clear();
  auto& list = Engine().CircuitData;
  const int index = PresetBox->currentIndex();
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  // A copy: the run lets input through to its progress window.
  const TCircuitData c = list[static_cast<size_t>(index)];
  const std::optional<double> eta = cec ? CalcCecEta(c) : CalcEuroEta(c);
  if (eta) {
    const QString value = QString::fromStdString(FormatFixed(*eta, 7, 3, UserDecimalSeparator()));
    Prompts().ShowMessage(cec ? qzt("CEC-Eta der aktuellen Schaltung: ") + QString::fromUtf8("η_cec=") + value + '%'
                              : qzt("EuroEta der aktuellen Schaltung: ") + QString::fromUtf8("η_euro=") + value + '%');
  } else {
    // A cancelled run left the results of some operating point behind.
    CalcCurrentSystem();
  }
  // The reports were emptied at the start and the run may have added new ones, so the button is
  // brought up to date after a completed run too.
  UpdateReportButton();
}

// ------------------------------------------------------------ project menu

void Tmainform::ProjectMenuRibbonBtnClick() {
  // Built anew at each click, so the menu follows the current contents of the project folder.
  projectMenu_->Build(ProjectDatabasePath);
  const QRect g = frameGeometry();
  // Opens 50 pixels right of the window's left edge and 50 above the ribbon height measured from
  // the frame's top: a frame at (200, 100) with a ribbon 150 high gives (250, 200).
  projectMenu_->Menu()->popup(QPoint(g.left() + 50, g.top() + Toolbar->height() - 50));
}

// ------------------------------------------------------------- file drops

void Tmainform::DropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const QString path = paths.front();
  switch (ActionByEnding(path)) {
    case FileAction::None:
      Prompts().ShowMessage(qzt("Es werden lediglich Zephalon-Projektdateien unterstützt..."));
      return;
    case FileAction::MOSFET:
      return;
    case FileAction::Project:
    case FileAction::IGBT:
    case FileAction::Diode:
      break;
  }
  // Opened from the event loop, after the drop has ended (and after a long run).
  pendingFiles_.append(path);
  // One timer serves the whole list: if a pass is already scheduled, the path just added waits for
  // it, and no second one is started.
  if (!pendingScheduled_) {
    pendingScheduled_ = true;
    QTimer::singleShot(0, this, [this] { ProcessPendingFiles(); });
  }
}
