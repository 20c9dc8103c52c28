#pragma once
// Small devices for the exchange tests: a switch and a diode with every
// family the exports list, fitted and sorted.
#include "engine/model.h"

TDevice ExchangeSwitch();
// `microJoule` scales the recovery energies down to a few µJ.
TDevice ExchangeDiode(bool smallEnergies = false);
