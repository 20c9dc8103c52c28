#pragma once
// What a file named on the command line, dropped on the window or handed over
// by a second start opens, chosen by its ending.
#include <QString>

enum class FileAction { None, Project, IGBT, MOSFET, Diode };

// By the last three characters, compared with case ("zpj", "zpg", "zpm", "zpw").
FileAction ActionByEnding(const QString& path);
// By the first of ".zpj", ".zpg", ".zpm", ".zpw" that the path contains
// anywhere, compared with case (the hand-over rule).
FileAction ActionByContainedEnding(const QString& path);
