#pragma once
// Starting the program's windows inside a test, with the user settings of the
// test's temporary home.
#include <QString>
#include <QStringList>
#include <memory>

#include "app/startup.h"

// Creates every window as the program does (the main window not yet shown).
std::unique_ptr<ProgramWindows> CreateProgram(const QStringList& arguments = {});
// Creates every window and shows the main window (its first show).
std::unique_ptr<ProgramWindows> StartProgram(const QStringList& arguments = {});
// The settings file of the test home, and its removal.
QString SettingsFile();
void RemoveSettings();
// Writes a project file with `presets` new presets (while no program runs).
void WriteProject(const QString& path, int presets = 1);
// Processes events for `ms` milliseconds.
void Pump(int ms);
