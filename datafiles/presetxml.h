#pragma once
// The circuit preset element (in projects and preset files) and the preset
// files (.zpk, root "ZephalonCircuitPresets").
#include <string>
#include <vector>

#include "engine/model.h"
#include "platform/xml/xml.h"

// Adds one preset element (named by the preset's GUID) as the last child of
// `parent`. Formulas are stored as text; evaluated and derived values are not.
void WriteCircuitDataXML(const TCircuitData& Preset, XmlElement& parent, char decimalSeparator);

// Reads one preset element into the record in place. Throws ConversionError
// on bad values; callers read into a scratch record. An old numeric AC
// inductance is replaced by the default formula with a message. The caller
// derives the values afterwards (CalcCircuitValues).
void ReadCircuitDataXML(TCircuitData& Preset, const XmlElement& element, bool takeIdFromName);

// Writes a preset file with the given presets in order.
void SavePresetFile(const std::string& path, const std::vector<const TCircuitData*>& presets,
                    char decimalSeparator);

// The presets of a preset file for importing: for every root child named
// "CircuitData", its first preset element. Nothing is appended anywhere; the
// caller appends, adds the list items and derives the values.
std::vector<TCircuitData> ReadPresetFileForImport(const std::string& path);
// Every preset element of every "CircuitData" root child (chip-count takeover).
std::vector<TCircuitData> ReadPresetFileAll(const std::string& path);
