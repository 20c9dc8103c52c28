#pragma once
// Reading and writing the project file for the main window: collects what the
// file holds of the windows (global settings edits, benchmark grids) and hands
// it to the data-file layer.
#include <QString>

class Tmainform;

namespace ProjectIO {

// Writes the project to `fileName`, replacing it only when the whole file has
// been written. Throws on failure; the project in memory is unchanged.
void Save(Tmainform& main, const QString& fileName);

// Replaces the project by the file's content, sets CurrentProjectfile and
// status-bar panel 0 and shows the file's settings. Throws on failure; the
// project is then unchanged.
void Open(Tmainform& main, const QString& fileName);

}  // namespace ProjectIO
