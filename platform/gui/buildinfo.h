#pragma once
// The program's version and build date, taken from the build.
#include <QDate>
#include <QString>

// The translated "Version", a blank and major.minor.release.
QString GetVersionText();
// The build date (invalid when the build left none).
QDate GetLinkDate();
// The build date as a short date text of the current locale.
QString LinkDateText();
