#pragma once
// The export of a switch or a diode as a PLECS semiconductor description:
// loss tables over a fixed 10 x 10 x 10 grid of current, voltage and junction
// temperature, evaluated from the device's fitted curves, the Foster terms
// and a comment.
#include <string>
#include <vector>

#include "engine/model.h"
#include "platform/xml/xml.h"

// The grid of a device with nominal current I and voltage V: currents
// n/9 * 2I (unrounded; the file writes them rounded), voltages (n+2)/11 * V
// and temperatures 25 + n/9 * 150 degrees C, both rounded (halves to even).
struct PlecsGrid {
  std::vector<double> currents;
  std::vector<uint16_t> voltages;
  std::vector<int32_t> temperatures;
};
PlecsGrid PlecsExportGrid(const TDevice& device);

// The file name the export proposes: manufacturer + "_" + name + ".xml", made
// fit as a file name.
std::string PlecsExportFileName(const std::string& manufacturer, const std::string& name);

// Builds the document of `device`: an IGBT (class "IGBT", turn-on and
// turn-off energies from Eon(Ic) and Eoff(Ic)) unless it is a diode (class
// "Diode", a placeholder turn-on table, the recovery energy as turn-off table
// with the voltage axis negated, from Erec(If) or else from the Qrr curves).
// Energies in mJ (scale 0.001), voltage drops in V. A switching family
// without voltage rows gives temperature elements without voltage rows.
// Throws DataFileError when the device has no conduction curve.
void BuildPLECSDocument(const TDevice& device, XmlDocument& doc);

// BuildPLECSDocument, saved to `path` (temporary file renamed over it).
void ExportPLECSFile(const std::string& path, const TDevice& device);
