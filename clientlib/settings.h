#pragma once
// The device-ID list in the user settings: organisation "Haldra", application
// "ZephalonLib", string value "DeviceIDs" with lines separated by CR LF.
#include <string>

// Empty when the value is missing or no string.
std::string ReadDeviceIds();
// Stores `text` with CR LF line ends; a failed write leaves the stored list as it was.
void WriteDeviceIds(const std::string& text);
