// Project commands of the main window: new, open, save, recent documents,
// the about box and files handed over by a second start.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include "app/aboutfrm.h"
#include "app/fileaction.h"
#include "app/mainfrm.h"
#include "app/mainhost.h"
#include "app/project_io.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "engine/state.h"
#include "app/buildinfo.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/ribbon/ribbon.h"
#include "platform/gui/ribbon/statusbar.h"

namespace {

// Pause before queued files are tried again when a long run or a modal window is in the way.
constexpr int kRetryMs = 250;

// Both the open and the save dialog start from this spec, so the filter and the default ending
// stay the same for loading and saving.
FileDialogSpec ProjectDialog(const char* title, const QString& folder) {
  FileDialogSpec spec;
  spec.title = qzt(title);
  spec.folder = folder;
  spec.filter = qzt("Zephalon-Projekt (*.zpj)|*.zpj|Alle Dateien (*.*)|*.*");
  spec.defaultExt = QStringLiteral("zpj");
  spec.overwritePrompt = true;
  return spec;
}

}  // namespace

RibbonAppMenu* Tmainform::AppMenu() const { return Toolbar->AppMenu(); }

void Tmainform::SetStatusProjectText(const QString& text) { dxRibbonStatusBar1->SetPanelText(0, text); }

void Tmainform::AddRecentDocument(const QString& path) { AppMenu()->AddRecentDocument(path); }

// The flag is set after ProjectIO::Save returns, so an exception in it skips the assignment.
// NewRibbonBtnClick depends on this result before it discards the project.
bool Tmainform::SaveProject() {
  if (CurrentProjectfile.isEmpty()) return SaveAsRibbonBtnClick();
  bool saved = false;
  RunCommand([this, &saved] {
    ProjectIO::Save(*this, CurrentProjectfile);
    saved = true;
  });
  return saved;
}

bool Tmainform::SaveRibbonBtnClick() { return SaveProject(); }

bool Tmainform::SaveAsRibbonBtnClick() {
  FileDialogSpec spec = ProjectDialog("Zephalon-Projekt speichern...", ProjectDatabasePath);
  if (!CurrentProjectfile.isEmpty()) spec.fileName = CurrentProjectfile;
  const QString path = Prompts().SaveFileName(spec);
  // An empty path means no file was chosen. It counts as not saved, which also stops a "Neu" that
  // asked for saving first.
  if (path.isEmpty()) return false;
  bool saved = false;
  RunCommand([this, &path, &saved] {
    ProjectIO::Save(*this, path);
    saved = true;
  });
  // The path becomes the project's own only once the file is written.
  if (saved) {
    CurrentProjectfile = path;
    AddRecentDocument(path);
    SetStatusProjectText(path);
  }
  return saved;
}

// Only "Nein" or a save that succeeded gets past the question. Cancelling it, cancelling the save
// dialog or a failed save leaves the project untouched.
void Tmainform::NewRibbonBtnClick() {
  const int answer = MessageDlgCaptions(qzt("Soll das aktuelle Projekt gespeichert werden?"), MsgDlgType::Confirmation,
                                        mb::YesNoCancel, {qzt("&Ja"), qzt("&Nein"), qzt("&Abbrechen")});
  if (answer == mrYes) {
    if (!SaveRibbonBtnClick()) return;
  } else if (answer != mrNo) {
    return;
  }
  // With the path empty, the next SaveProject asks for a file name and cannot overwrite the
  // previous project.
  CurrentProjectfile.clear();
  SetStatusProjectText(QString());
  EngineState& engine = Engine();
  engine.Devices.clear();
  engine.DeviceLosses.clear();
  engine.CircuitData.clear();
  // The box's index also selects the entry in CircuitData, so both are emptied before the first
  // new preset is added.
  host_->PresetBoxClear();
  AddNewCircuitPreset();
  WriteCircuitToGUI();
  ResetBenchmarkGrids();
  ReadCircuitFromGUI();
  WriteCircuitToGUI();
  RebuildDeviceTree();
}

void Tmainform::OpenProjectRibbonBtnClick() {
  const QString path = Prompts().OpenFileName(ProjectDialog("Zephalon-Projekt laden...", ProjectDatabasePath));
  if (path.isEmpty()) return;
  OpenAndShowProject(path, true);
}

void Tmainform::OpenAndShowProject(const QString& path, bool addRecent) {
  // A file that fails to open leaves the project and its path as they were.
  ProjectIO::Open(*this, path);
  EnsureCircuitPreset();
  // The entry is taken from CurrentProjectfile, which this method does not set itself, so the line
  // has to stay behind ProjectIO::Open.
  if (addRecent) AddRecentDocument(CurrentProjectfile);
  ShowOpenedProject();
}

void Tmainform::AppMenuExtraPaneItemClick(int index) {
  const QString path = AppMenu()->RecentText(index);
  // An entry whose file no longer exists is passed over without a message, and the current project
  // stays open.
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  OpenAndShowProject(path, false);
}

void Tmainform::ExitRibbonBtnClick() { close(); }

void Tmainform::InfoRibbonBtnClick() {
  if (!aboutform) return;
  aboutform->Label2->setText(VersionText() + ' ' + qzt("vom") + ' ' + LinkDateText());
  // Puts the box's centre on the window's centre: with the centre at (800, 500) and a box of 400 x
  // 300, whose own centre is (199, 149), it moves to (601, 351).
  aboutform->move(geometry().center() - aboutform->rect().center());
  aboutform->exec();
}

// ----------------------------------------------------------- hand-over

void Tmainform::HandOverFile(const QString& path) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  pendingFiles_.append(path);
  if (!pendingScheduled_) {
    pendingScheduled_ = true;
    // The zero timer lets the caller return before the file is opened. The flag keeps it to one
    // timer: three files handed over in a row share it and are opened in that order.
    QTimer::singleShot(0, this, [this] { ProcessPendingFiles(); });
  }
}

void Tmainform::ProcessPendingFiles() {
  // Cleared first, so that a file arriving while another is being opened can start a timer of its
  // own.
  pendingScheduled_ = false;
  if (pendingFiles_.isEmpty()) return;
  if (LongRunActive() || QApplication::activeModalWidget()) {
    pendingScheduled_ = true;
    QTimer::singleShot(kRetryMs, this, [this] { ProcessPendingFiles(); });
    return;
  }
  // Tested again before each file, because opening one may start a long run or leave a modal
  // window up. The path leaves the queue before it is opened, so a file that fails is not tried
  // again.
  while (!pendingFiles_.isEmpty() && !LongRunActive() && !QApplication::activeModalWidget()) {
    const QString path = pendingFiles_.takeFirst();
    RunCommand([this, &path] { OpenHandedOverFile(path); });
  }
  // If a nested event loop has already set a timer during the loop above, that one is enough.
  if (!pendingFiles_.isEmpty() && !pendingScheduled_) {
    pendingScheduled_ = true;
    QTimer::singleShot(kRetryMs, this, [this] { ProcessPendingFiles(); });
  }
}

void Tmainform::OpenHandedOverFile(const QString& path) {
  switch (ActionByEnding(path)) {
    case FileAction::Project:
      OpenAndShowProject(path, true);
      break;
    case FileAction::IGBT:
      // The path has to be in the form before the add command runs, as that command is given no
      // path itself.
      if (IGBTEditForm) IGBTEditForm->ZephalonFileToLoad = path.toStdString();
      IGBTAddBtnClick();
      break;
    case FileAction::Diode:
      if (DiodeEditForm) DiodeEditForm->ZephalonFileToLoad = path.toStdString();
      DiodeAddBtnClick();
      break;
    case FileAction::MOSFET:
    case FileAction::None:
      break;
  }
}
