#pragma once
// The version and build date as the splash window and the about box show them.
#include <QString>

// The translated "Version", a blank and major.minor.release of the build.
QString VersionText();
// The build date as a short date text of the current locale.
QString LinkDateText();
