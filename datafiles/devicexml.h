#pragma once
// The device element (in projects and device files), the IGBT (.zpg) and
// diode (.zpw) files, and the import of loss exports (.qvx).
#include <string>

#include "engine/model.h"
#include "platform/xml/xml.h"

// Adds one device element (named by the device's GUID) as the last child of
// `parent`. Device-file mode leaves out what belongs to a project: the label,
// the loss fractions, gate resistors, dIf/dt, loss multiplier, maximum
// junction temperature and the place in the graphic view.
void WriteDeviceXML(const TDevice& Device, XmlElement& parent, bool deviceFileMode,
                    char decimalSeparator);

// Reads one device element into the record in place. Throws ConversionError
// on a value that is no number of its kind or does not fit its field; the
// record then holds what was read so far, so callers read into a scratch copy.
// The caller validates, refits and sorts afterwards (RefitAndSortDevice).
void ReadDeviceXML(TDevice& Device, const XmlElement& element, bool takeIdFromName,
                   bool deviceFileMode);

enum class DeviceFileKind { IGBT, Diode };

// Writes a device file: root "ZephalonSemiconductorConfiguration" with one
// child "IGBT" or "Diode" holding the device element in device-file mode.
void SaveDeviceFile(const std::string& path, const TDevice& Device, DeviceFileKind kind,
                    char decimalSeparator);

// Reads a device file into the edited device: every root child named "IGBT"
// (or "Diode") gives its first element. The device changes only when the whole
// read succeeds (validated, refitted, sorted); a file of the other kind
// changes nothing. Returns whether a device of that kind was found.
bool ReadDeviceFile(const std::string& path, TDevice& Device, DeviceFileKind kind);

// Imports the curve families of a loss export: conduction, switch-on and
// switch-off curves for a switch; conduction and recovery curves for a diode.
// Families the file does not carry keep the device's curves. All or nothing,
// like ReadDeviceFile.
void ImportLossExport(const std::string& path, TDevice& Device, DeviceFileKind kind);

// Refuses (DataFileError naming device and field) negative or non-finite
// thermal resistances and time constants and integration borders outside
// 0 <= L <= R <= 2 pi.
void ValidateDeviceValues(const TDevice& Device);
