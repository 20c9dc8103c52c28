#pragma once
// The CSV listing of a device's curves ("Export in CSV-Datei..." of the IGBT
// and diode editors): head data, thermal terms, then every curve set of every
// family with its support points and fitted coefficients, fields separated by
// ";", numbers with the given decimal separator, energies in mJ or µJ.
#include <string>

#include "engine/model.h"

struct CurveCsvOptions {
  bool diode = false;       // the diode editor's families, else the IGBT editor's
  bool microJoule = false;  // energies in µJ (x 1e6), else mJ (x 1e3)
  char decimalSeparator = ',';
};

// The whole text, every line ended by CR LF.
std::string CurveCsvText(const TDevice& device, const CurveCsvOptions& options);

// The proposed file name: manufacturer + "_" + name + ".csv", made fit as a
// file name.
std::string CurveCsvFileName(const std::string& manufacturer, const std::string& name);

// Writes the text as UTF-8 without byte-order mark through a temporary file
// renamed over `path`. Throws XmlError with the reason on failure.
void WriteCurveCsvFile(const std::string& path, const TDevice& device, const CurveCsvOptions& options);
