#pragma once
// The records a command creates, with the defaults of a new one: devices, loss
// fractions, DC/DC stages. Readers of older files start from them too.
#include <cstdint>

#include "engine/model.h"

// A device of the given type (new GUID, texts translated).
TDevice NewDevice(uint8_t deviceType);
// A loss fraction (new GUID, description "Neuer Verlustanteil").
TLossFraction NewLossFraction();
// A DC/DC stage as a new preset or the panel's "add stage" command gets it.
TDCDC NewDCDCStage();
