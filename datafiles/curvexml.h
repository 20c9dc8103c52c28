#pragma once
// Curve-family elements: one child per curve set, named by its temperature,
// inside a device element or directly under the root of a loss export.
#include <string>

#include "engine/model.h"
#include "platform/xml/xml.h"

// Family readers: append one record per child of the family element to the
// device's list of that family (the list is not emptied here).
void ReadConductionLossesXML(TDevice& Device, const XmlElement& Family);
void ReadSwitchOnLossesXML(TDevice& Device, const XmlElement& Family);
void ReadSwitchOffLossesXML(TDevice& Device, const XmlElement& Family);
void ReadSwitchRecLossesXML(TDevice& Device, const XmlElement& Family);
void ReadReverseRecoveryXML(TDevice& Device, const XmlElement& Family);
// The gate-resistor families, read by the device reader.
void ReadSwitchOnRgLossesXML(TDevice& Device, const XmlElement& Family);
void ReadSwitchOffRgLossesXML(TDevice& Device, const XmlElement& Family);
void ReadSwitchRecRgLossesXML(TDevice& Device, const XmlElement& Family);

// Adds the eight family elements of a device to `parent`, in file order.
void WriteCurveFamiliesXML(const TDevice& Device, XmlElement& parent, char decimalSeparator);

// Checks every curve set of the device: parallel arrays of equal length, as
// many current rows and energy rows as voltages, finite values. Throws
// DataFileError naming the device, the family and the set.
void ValidateDeviceCurves(const TDevice& Device);

// "Identifier (Manufacturer Name)" as reports and messages name a device.
std::string DeviceText(const TDevice& Device);

// After a read: the grouped families' coefficient lists get one entry per set,
// the curves are refitted as a switch (types 1, 2) or a diode (type 3), none
// for other types, and sorted.
void RefitAndSortDevice(TDevice& Device, uint8_t refitAs);
