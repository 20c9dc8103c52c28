#pragma once
// The preset file commands (.zpk): every preset or the current one into a
// file, presets from a file appended to the project, and the takeover of the
// parallel chip counts of matching presets.
class Tmainform;

namespace PresetFiles {

// "Alle Schaltungspresets": every preset into one file.
void ExportAllDevicePresets(Tmainform& m);
// "Schaltungspresets exportieren...": the current preset alone.
void ExportCurrentPreset(Tmainform& m);
// "Schaltungspresets importieren...": every preset of a file appended and
// listed, the last one selected; nothing changes when the file cannot be read.
void ImportPresets(Tmainform& m);
// "Anzahl paralleler Halbleiter": parallel chip counts of the presets of a
// file taken over by the presets with the same GUID and description.
void ImportAllDevicePresets(Tmainform& m);

}  // namespace PresetFiles
