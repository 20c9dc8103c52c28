#pragma once
// The import of a PLECS semiconductor description ("SemiconductorLibrary"
// XML files): name, manufacturer, conduction table, switching energies and
// the thermal model (a Foster chain) into a device.
#include <string>

#include "engine/model.h"

enum class PlecsDeviceClass { IGBT, MOSFET, Diode, Other };

// The class a file declares: the "type" of its "SemiconductorData", else the
// "class" of its "Package", compared without regard to case.
PlecsDeviceClass PlecsClassOf(const std::string& typeText);

// Reads the file as the IGBT editor imports it into `device`: a device of
// another class (diode, MOSFET) is refused; name and manufacturer, chips per
// module (1), the Foster terms, the conduction curves (one set per
// temperature) and the switch-on and switch-off energies (one set per
// temperature, one row per voltage) come from the file, the comment from its
// "Comment" lines; every other curve family is emptied. The result is
// validated, refitted and sorted, and `device` changes only when all of it
// succeeds. Throws DataFileError (or XmlError) naming what is wrong.
void ImportPLECSFile(const std::string& path, TDevice& device);

// Reads the file as the diode editor imports it into `device`: a switch file
// (IGBT, MOSFET) is refused; name and manufacturer, chips per module (1), the
// Foster terms, the conduction curves and the recovery energies (the turn-off
// table, one set per temperature, one row per voltage taken positive) come
// from the file, the comment from its "Comment" lines; the reverse-recovery
// charges stay, every other family is emptied. A file of class "Diode" sets
// the type and identifier "D?". All or nothing, like ImportPLECSFile.
void ImportPLECSDiodeFile(const std::string& path, TDevice& device);
