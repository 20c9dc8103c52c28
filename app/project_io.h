#pragma once
// Reading and writing the project file for the main window: the values the
// file holds of the windows (global settings edits, benchmark grids) go
// through ProjectGUI() to and from the data-file layer.
#include <QString>

class Tmainform;

namespace ProjectIO {

// Writes the project to `fileName`, replacing it only when the whole file has
// been written. Throws on failure; the project in memory is unchanged.
void Save(Tmainform& main, const QString& fileName);

// Replaces the project by the file's content and sets CurrentProjectfile and
// status-bar panel 0. Throws on failure, leaving the project, its path and
// the windows as they were.
void Open(Tmainform& main, const QString& fileName);

// The windows' values into ProjectGUI(), and back.
void FillProjectGUI(Tmainform& main);
void TakeOverProjectGUI(Tmainform& main);

}  // namespace ProjectIO
