#pragma once
// Project files (.zpj): root "Zephalon" with the info text, the devices, the
// circuit presets and, under "GUI", the calculation settings and the
// benchmark grid.
#include <string>

#include "datafiles/projectgui.h"
#include "engine/model.h"
#include "platform/xml/xml.h"

// A project as read from a file, not yet taken over.
struct TProjectContent {
  TDeviceList Devices;
  TCircuitList CircuitData;
  // The settings as the file leaves them: the values it was read over, with
  // the parts the file holds replaced.
  TProjectGUI GUI;
  bool HasMainForm = false;       // the file held "MainForm"
  bool HasBenchmarkForm = false;  // the file held "benchmarkform"
};

// Builds the project document from the given lists and settings.
void WriteProjectXML(XmlDocument& doc, const TDeviceList& devices, const TCircuitList& presets,
                     const TProjectGUI& gui, char decimalSeparator);

// Reads a loaded project document over `gui`. Drives the processing progress
// window's bar and label through Host(). Throws on any error; every device is
// validated, refitted and sorted.
TProjectContent ReadProjectXML(const XmlDocument& doc, const TProjectGUI& gui);

// Writes the project of Engine() and ProjectGUI() to fileName (replacing an
// existing file through a temporary file). An empty name runs the host's
// "save as" command instead and writes nothing.
void SaveProjectFile(const std::string& fileName, char decimalSeparator);

// Replaces the project by the file's content: Engine().Devices and
// CircuitData, the host's preset list, ProjectGUI() where the file has
// settings (and the calculation settings from them), the host's project path.
// The presets' values are derived afterwards. A file that fails to read
// changes nothing and throws; the progress window is closed either way.
void OpenProjectFile(const std::string& fileName);
