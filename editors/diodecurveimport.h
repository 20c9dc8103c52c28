#pragma once
// The digitiser commands of the diode editor's curve tabs, by tab: 0 "Uf(If)",
// 1 "Erec(If)", 2 "Erec(Rg)", 3 "Qrr(dIfdt)"; `set` and `sub` name the
// selected curve. They forward to editors/curveimport.h (kept out of the
// editor's own unit, whose curve-family tab has a class of the same name as
// that header's family enumeration) and return whether the curve changed.
#include "engine/model.h"

bool ImportDiodeCurve(TDevice& device, int tab, int set, int sub);
bool ScaleDiodeCurve(TDevice& device, int tab, int set, int sub);
