/*
 * Turns the engine's host calls into actions on the main window, its preset box, the two progress
 * windows and the taskbar, and hands settings back as plain values. Text is converted between
 * std::string and QString on the way. A progress window goes through start, updates and close, and
 * a busy flag for each window pairs one BeginLongRun with one EndLongRun. Plug-in menus built here
 * report their clicks to the engine by object name.
 */
#include "app/mainhost.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/progress2frm.h"
#include "app/progressfrm.h"
#include "engine/plugins.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/gui/ribbon/ribbon.h"
#include "platform/gui/taskbar.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
QString Percent(int v) { return QString::number(v) + QLatin1Char('%'); }
}  // namespace

FormulaParser& TmainformHost::MainParser() { return main_.MainParser(); }

int TmainformHost::PresetBoxCount() const { return main_.PresetBox->count(); }

// An index outside the box gives an empty string, which a caller can't tell from an entry with
// empty text.
std::string TmainformHost::PresetBoxItem(int index) const {
  if (index < 0 || index >= PresetBoxCount()) return {};
  return S(main_.PresetBox->itemText(index));
}

void TmainformHost::PresetBoxAdd(const std::string& text) { main_.PresetBox->addItem(Q(text)); }

void TmainformHost::PresetBoxSetItem(int index, const std::string& text) {
  if (index >= 0 && index < PresetBoxCount()) main_.PresetBox->setItemText(index, Q(text));
}

void TmainformHost::PresetBoxDelete(int index) {
  if (index >= 0 && index < PresetBoxCount()) main_.PresetBox->removeItem(index);
}

void TmainformHost::PresetBoxClear() { main_.PresetBox->clear(); }
int TmainformHost::PresetBoxItemIndex() const { return main_.PresetBox->currentIndex(); }

// An index outside the box clears the selection: with 3 entries, 3 becomes -1. QComboBox emits
// activated only for the user's choice, so callers that need the preset shown must run
// PresetBoxChange themselves.
void TmainformHost::PresetBoxSetItemIndex(int index) {
  main_.PresetBox->setCurrentIndex(index >= 0 && index < PresetBoxCount() ? index : -1);
}

// ------------------------------------------------------------ progress

void TmainformHost::CalcProgressStart(const std::string& frameCaption, const std::string& label) {
  Tprogressform* p = progressform;
  // Without the window no long run is begun either, so the busy flag stays false and the matching
  // close has nothing to end.
  if (!p) return;
  p->Progressbar1->setValue(0);
  p->Progressbar2->setValue(0);
  p->ProgressLbl1->setText(Percent(0));
  p->ProgressLbl2->setText(Percent(0));
  p->GroupBox1->setTitle(Q(frameCaption));
  p->Label1->setText(Q(label));
  p->Start();
  p->myRefresh();
  // A second start before the close must not begin a second run: start, start, close gives one
  // BeginLongRun and one EndLongRun.
  if (!calcProgressBusy_) {
    calcProgressBusy_ = true;
    main_.BeginLongRun();
  }
  // Puts the window's middle on the middle of the usable screen area. An area of 1920x1040 at 0,0
  // has its center at 959,519; a window of 400x200 has 199,99, so it moves to 760,420.
  p->move(p->screen()->availableGeometry().center() - p->rect().center());
  p->show();
  // show() leaves painting to the event loop, which a busy calculation may not reach soon;
  // repaint() draws at once.
  p->Progressbar1->repaint();
  p->Progressbar2->repaint();
}

void TmainformHost::CalcProgressSetLabel(const std::string& label) {
  if (progressform) progressform->Label1->setText(Q(label));
}

void TmainformHost::CalcProgressUpdate(int bar1, int bar2) {
  Tprogressform* p = progressform;
  if (!p) return;
  p->Progressbar1->setValue(bar1);
  p->Progressbar2->setValue(bar2);
  p->ProgressLbl1->setText(Percent(bar1));
  p->ProgressLbl2->setText(Percent(bar2));
  // The taskbar has room for one value and follows the second bar: 40 and 75 show 75 there.
  main_.Win7Taskbar->SetValue(bar2);
  p->myRefresh();
}

bool TmainformHost::CalcProgressCancelPressed() {
  if (!progressform) return false;
  // Slots for clicks and timers run inside this call, so a loop that polls here must keep its data
  // in a state they can work with. The flag is read afterwards to catch a press handled just now.
  ProcessEvents();
  return progressform->CancelPressed;
}

void TmainformHost::CalcProgressResetCancel() {
  if (progressform) progressform->CancelPressed = false;
}

void TmainformHost::CalcProgressClose() {
  if (progressform) progressform->close();
  // Tested apart from the window pointer, so a run begun by the start is ended even if the window
  // is gone; a close without a start ends nothing.
  if (calcProgressBusy_) {
    calcProgressBusy_ = false;
    main_.EndLongRun();
  }
}

void TmainformHost::ProcessingProgressStart(const std::string& label) {
  Tprogress2form* p = progress2form;
  if (!p) return;
  p->Progressbar1->setValue(0);
  p->ProgressLbl1->setText(Percent(0));
  p->Label1->setText(Q(label));
  p->Start();
  p->myRefresh();
  // This window has its own flag, so its close gives back just the BeginLongRun taken here and not
  // the one of the calculation window.
  if (!processingBusy_) {
    processingBusy_ = true;
    main_.BeginLongRun();
  }
  p->move(p->screen()->availableGeometry().center() - p->rect().center());
  p->show();
  p->repaint();
}

void TmainformHost::ProcessingProgressSetLabel(const std::string& label) {
  if (!progress2form) return;
  progress2form->Label1->setText(Q(label));
  progress2form->myRefresh();
}

void TmainformHost::ProcessingProgressUpdate(int percent) {
  Tprogress2form* p = progress2form;
  if (!p) return;
  p->Progressbar1->setValue(percent);
  p->ProgressLbl1->setText(Percent(percent));
  main_.Win7Taskbar->SetValue(percent);
  p->myRefresh();
}

void TmainformHost::ProcessingProgressClose() {
  if (progress2form) progress2form->close();
  if (processingBusy_) {
    processingBusy_ = false;
    main_.EndLongRun();
  }
}

// Qt doesn't drop the excluded socket events; it delivers them once events are processed without
// this flag.
void TmainformHost::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers); }

void TmainformHost::ShowMessage(const std::string& text) { Prompts().ShowMessage(Q(text)); }

// Returns at once; the box opens when the event loop of the main window's thread gets to the call.
// The lambda holds its own copy of the text because the caller's string may be gone by then.
void TmainformHost::QueueMessage(const std::string& text) {
  const QString t = Q(text);
  QMetaObject::invokeMethod(&main_, [t] { Prompts().ShowMessage(t); }, Qt::QueuedConnection);
}

void TmainformHost::TaskbarProgressReset() { main_.Win7Taskbar->SetState(TaskbarProgress::State::NoProgress); }

void TmainformHost::TaskbarProgressIndeterminate() {
  main_.Win7Taskbar->SetState(TaskbarProgress::State::Indeterminate);
}

void TmainformHost::TaskbarProgressValue(int percent) {
  // Leaves a previous NoProgress or Indeterminate state before the number is set.
  main_.Win7Taskbar->SetState(TaskbarProgress::State::Normal);
  main_.Win7Taskbar->SetValue(percent);
}

// Passed on without a busy flag, so the caller has to pair it with LongRunEnd itself.
void TmainformHost::LongRunBegin() { main_.BeginLongRun(); }

void TmainformHost::LongRunEnd() { main_.EndLongRun(); }

bool TmainformHost::LongRunActive() const { return main_.LongRunActive(); }

std::vector<uint32_t> TmainformHost::ColorArray() const { return main_.ColorArray; }

std::string TmainformHost::PluginFolder() const {
  // A relative PluginPath is taken from the program folder; QDir::filePath returns an absolute one
  // unchanged.
  return S(QDir(Tmainform::ProgramFolder()).filePath(main_.PluginPath));
}

// The index at the end of the object names tells the plug-ins apart: index 2 gives
// "PluginConfigRibbonBtn2". The names are handed to PluginRibbonBtnClick on a click, so they can't
// be changed here alone.
void TmainformHost::AddPluginRibbonItems(int index, const std::string& name) {
  const QString n = QString::number(index);
  auto* menu = new QMenu(&main_);
  menu->setObjectName(QStringLiteral("PluginRibbonMenu") + n);
  QAction* windowSection = menu->addSection(QString());
  windowSection->setObjectName(QStringLiteral("PluginAboutRibbonBtnA") + n);
  BindText(windowSection, "Fenster");
  QAction* config = menu->addAction(QString());
  config->setObjectName(QStringLiteral("PluginConfigRibbonBtn") + n);
  BindText(config, "Konfiguration...");
  QAction* about = menu->addAction(QString());
  about->setObjectName(QStringLiteral("PluginAboutRibbonBtn") + n);
  BindText(about, "Info...");
  QAction* optionSection = menu->addSection(QString());
  optionSection->setObjectName(QStringLiteral("PluginAboutRibbonBtnB") + n);
  BindText(optionSection, "Optionen");
  QAction* enabled = menu->addAction(QString());
  enabled->setObjectName(QStringLiteral("PluginEnabledRibbonBtn") + n);
  enabled->setCheckable(true);
  BindText(enabled, "Verwende Plugin");
  for (QAction* item : {config, about, enabled}) {
    QObject::connect(item, &QAction::triggered, &main_, [item, enabled] {
      RunCommand([item, enabled] {
        const auto down = PluginRibbonBtnClick(item->objectName().toStdString());
        // Qt has already flipped the check mark when triggered arrives. The engine's answer
        // overrides it, and no answer counts as unchecked; setChecked doesn't emit triggered, so
        // this can't loop.
        if (item == enabled) enabled->setChecked(down.value_or(false));
      });
    });
  }
  main_.PluginsRibbonGroup->AddMenuButton(Q(name), ZIcon("plugin"), menu, QStringLiteral("PluginRibbonSubitem") + n);
}

// ------------------------------------------------------------ services

int TmainformHost::AntiAliasMode() const { return main_.AntiAliasMode; }
bool TmainformHost::LessMessages() const { return main_.LessMessages; }
std::string TmainformHost::IGBTDatabasePath() const { return S(main_.IGBTDatabasePath); }
std::string TmainformHost::MOSFETDatabasePath() const { return S(main_.MOSFETDatabasePath); }
std::string TmainformHost::DiodeDatabasePath() const { return S(main_.DiodeDatabasePath); }
std::string TmainformHost::CircuitDatabasePath() const { return S(main_.CircuitDatabasePath); }
std::string TmainformHost::ProjectDatabasePath() const { return S(main_.ProjectDatabasePath); }
std::string TmainformHost::CurrentProjectfile() const { return S(main_.CurrentProjectfile); }

IHost::InputRange TmainformHost::InputRangeEdits() const {
  const TPresetPanel& p = *main_.PresetPanel;
  // The order must match the fields of InputRange. The numbers come from the edits as displayed,
  // not from the stored preset, so the power is in kW.
  return {p.UinminEdit->value(), p.UinmaxEdit->value(), p.IinMaxEdit->value(),
          p.PoutEdit->value(),   p.UmppmaxEdit->value(), p.PderateEdit->value()};
}

void TmainformHost::UpdateReportButton() { main_.UpdateReportButton(); }

void TmainformHost::SetCurrentProjectFile(const std::string& path) {
  main_.CurrentProjectfile = Q(path);
  main_.SetStatusProjectText(main_.CurrentProjectfile);
}

void TmainformHost::ProjectSaveAs() { main_.SaveAsRibbonBtnClick(); }
