/*
 * Moves circuit presets between the project and preset files. Exports collect pointers to the
 * engine's presets and write them to the path the user picks. The import reads and derives the
 * presets before appending them to the engine's list and the preset box, which must stay in step
 * because one index serves both. The chip count takeover changes existing presets and adds none.
 */
#include "app/presetfiles.h"

#include <QDir>

#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "datafiles/presetxml.h"
#include "engine/circuitvalues.h"
#include "engine/benchmark_export.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

namespace {

// Takes the untranslated title and translates it here, which is why callers wrap theirs in
// zt_noop.
FileDialogSpec PresetDialog(const char* title, const Tmainform& m) {
  FileDialogSpec spec;
  spec.title = qzt(title);
  spec.folder = m.CircuitDatabasePath;
  spec.filter = qzt("Zephalon Schaltungspresets (*.zpk)|*.zpk|Alle Dateien (*.*)|*.*");
  spec.defaultExt = QStringLiteral("zpk");
  spec.overwritePrompt = true;
  return spec;
}


void Save(const Tmainform& m, const QString& proposed, const std::vector<const TCircuitData*>& presets,
          const char* title) {
  FileDialogSpec spec = PresetDialog(title, m);
  spec.fileName = proposed;
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  SavePresetFile(path.toStdString(), presets, UserDecimalSeparator());
}

}  // namespace

namespace PresetFiles {

void ExportAllDevicePresets(Tmainform& m) {
  const QString project = m.CurrentProjectfile;
  // Swaps the four characters of an extension such as ".zpj": "test.zpj" proposes "test.zpk". A
  // path of four characters or fewer gives just ".zpk".
  const QString proposed = (project.size() > 4 ? project.left(project.size() - 4) : QString()) + ".zpk";
  std::vector<const TCircuitData*> presets;
  // These point into the engine's list, so they hold only as long as it doesn't grow or shrink.
  for (const TCircuitData& c : Engine().CircuitData) presets.push_back(&c);
  Save(m, proposed, presets, zt_noop("Alle Schaltungspresets"));
}

void ExportCurrentPreset(Tmainform& m) {
  const int i = Host().PresetBoxItemIndex();
  if (i < 0 || static_cast<size_t>(i) >= Engine().CircuitData.size()) return;
  const TCircuitData& c = Engine().CircuitData[static_cast<size_t>(i)];
  Save(m, QString::fromStdString(FileNamePart(c.Description) + ".zpk"), {&c}, zt_noop("Schaltungspresets exportieren..."));
}

void ImportPresets(Tmainform& m) {
  const QString path = Prompts().OpenFileName(PresetDialog(zt_noop("Schaltungspresets importieren..."), m));
  if (path.isEmpty()) return;
  // Read and derived aside; the project takes them over only when all are sound.
  std::vector<TCircuitData> presets = ReadPresetFileAll(path.toStdString());
  for (TCircuitData& c : presets) CalcCircuitValues(c, Host().MainParser());
  if (presets.empty()) return;
  for (TCircuitData& c : presets) {
    Engine().CircuitData.push_back(std::move(c));
    // The text is read from the list because c has been moved from.
    Host().PresetBoxAdd(Engine().CircuitData.back().Description);
  }
  Host().PresetBoxSetItemIndex(Host().PresetBoxCount() - 1);
  // Selecting by code doesn't trigger the box's activated signal, so the display is updated by
  // hand.
  m.PresetPanel->PresetBoxChange();
}

void ImportAllDevicePresets(Tmainform& m) {
  const QString path = Prompts().OpenFileName(PresetDialog(zt_noop("Anzahl paralleler Halbleiter"), m));
  if (path.isEmpty()) return;
  const std::vector<TCircuitData> file = ReadPresetFileAll(path.toStdString());
  const int answer = MessageDlgCaptions(qzt("Soll jeweils nur die höhere Anzahl an parallelen Chips übernommen werden?"),
                                        MsgDlgType::Confirmation, mb::YesNoCancel,
                                        {qzt("&Höhere"), qzt("A&lle"), qzt("&Abbrechen")});
  // Yes stands for "Höhere" and No for "Alle"; every other answer leaves the project unchanged.
  if (answer != mrYes && answer != mrNo) return;
  const bool higherOnly = answer == mrYes;
  for (const TCircuitData& t : file)
    for (const TDeviceSetup& s : t.DeviceSetups) {
      // ID and description must both match, and the first such preset is taken. Presets and
      // devices of the file without a counterpart are skipped.
      TCircuitData* target = nullptr;
      for (TCircuitData& p : Engine().CircuitData)
        if (p.ID == t.ID && p.Description == t.Description) {
          target = &p;
          break;
        }
      if (!target) continue;
      for (TDeviceSetup& d : target->DeviceSetups)
        if (d.DeviceID == s.DeviceID) {
          // With 4 chips in the project and 3 in the file, "Höhere" keeps 4 and "Alle" sets 3.
          if (!higherOnly || s.UsedChipsInParallel > d.UsedChipsInParallel) d.UsedChipsInParallel = s.UsedChipsInParallel;
          break;
        }
    }
}

}  // namespace PresetFiles
