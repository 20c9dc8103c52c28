#pragma once
// The data export of the benchmark: a one-line template with placeholders in
// percent signs, evaluated for an exported preset and written to export files.
// Evaluating changes nothing in the project.
#include <set>
#include <string>

#include "engine/benchmark.h"

// The template the export starts with.
extern const char* const kDefaultExportTemplate;

// The template with every recognised placeholder replaced, in one pass over
// the template (inserted values are never scanned again). CircuitIndex is the
// preset that the index -1 stands for (-1: none). Throws ConversionError for
// an index that is no whole number.
std::string EvaluateExportString(const std::string& Template, int CircuitIndex, const TScharValues& Grid,
                                 const TCircuitList& Presets, const TDeviceList& Devices, char Sep);

// The help text of the export tab: every placeholder and its meaning.
std::string ExportHelpText();

// The export base name: FileEdit with every "%ZPJ%" (any case) replaced by the
// project path less its last four characters (".zpj").
std::string ExportBaseName(const std::string& FileEdit, const std::string& ProjectFile);

struct TExportSettings {
  bool ExportToFile = false;     // "Daten gemäß unterem Exportstring in Datei exportieren"
  bool FilePerPreset = true;     // "Für jedes Schaltungspreset eigene Datei erzeugen"
  std::string FileName = "%ZPJ%_Export";
  bool InsertHeader = false;     // "Header bei jedem neuen Datensatz einfügen"
  bool Append = true;            // "Neue Daten anhängen", else "Alte Daten überschreiben"
  std::string Template = kDefaultExportTemplate;
  bool CopyToClipboardAuto = false;
};

// The export files of one run: in overwrite mode each file is started anew
// only by the first preset of the run that writes to it, so every preset's
// line is kept.
class TExportRun {
 public:
  TExportRun(const TExportSettings& Settings, std::string ProjectFile) : s_(Settings), project_(std::move(ProjectFile)) {}

  // Evaluates the template for preset Index and, when exporting to files,
  // writes its file. Returns the evaluated line. Throws ConversionError for a
  // bad template and ZephalonError when the file cannot be read or written.
  std::string ExportPresetData(int Index, const TScharValues& Grid, const TCircuitList& Presets,
                               const TDeviceList& Devices, char Sep);

  // The file of preset Index.
  std::string FileNameOf(int Index, const TCircuitList& Presets) const;

 private:
  TExportSettings s_;
  std::string project_;
  std::set<std::string> started_;
};

// A preset description as part of a file name: path separators and control
// characters become "_".
std::string FileNamePart(const std::string& Text);

// The lines of a text file (UTF-8 with or without byte-order mark, UTF-16
// with one, otherwise Windows-1252). Throws ZephalonError when it cannot be
// read or is larger than the limit.
std::vector<std::string> ReadTextLines(const std::string& Path);
