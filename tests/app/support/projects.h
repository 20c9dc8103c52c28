#pragma once
// Project fixtures of tests/data and small helpers that drive the main
// window's preset list and read project files without a window.
#include <QString>

#include "engine/model.h"

class Tmainform;

// tests/data/<relative>.
QString TestData(const char* relative);
// A panel fixture: presets "Ohne DC/DC" (no stage), "Einstufig" (one) and
// "Dreistufig" (three) over three devices, one with loss multiplier 3.
QString PanelProject();
// The data files' golden project: two presets, the second with two stages.
QString GoldenProject();

// Chooses preset `index` in the preset list as the user does.
void SelectPreset(Tmainform& m, int index);
// The current preset of the main window.
TCircuitData& CurrentPreset(Tmainform& m);

// The presets of a project file as read and derived without a window.
TCircuitList PresetsOfFile(const QString& path);
// Makes the program German (decimal comma) when created after this call.
void UseGermanLocale();

// The fields in which two presets differ ("DCAC.Uin 400 / 401"), for messages.
QString PresetDifferences(const TCircuitData& a, const TCircuitData& b);
