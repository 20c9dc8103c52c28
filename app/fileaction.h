#pragma once
// What a file named on the command line, dropped on the window or handed over
// by a second start opens, chosen by its ending.
#include <QString>

enum class FileAction { None, Project, IGBT, MOSFET, Diode };

// By the ending ".zpj", ".zpg", ".zpm" or ".zpw", compared without regard to case.
FileAction ActionByEnding(const QString& path);
