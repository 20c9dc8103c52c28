#include "app/mainfrm_remote.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include "app/devicetreepanel.h"
#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/command.h"
#include "platform/numeric.h"

namespace {

RemoteRange RangeOf(const QDoubleSpinBox* e) { return {e->minimum(), e->maximum()}; }
RemoteRange RangeOf(const QSpinBox* e) { return {double(e->minimum()), double(e->maximum())}; }

// The edits are written under GUIUpdate, so the preset panel's change
// handlers do not commit the panel ("System berechnen" does that); the global
// settings edits take effect through their own change handler. The values
// arrive checked against the edit's range.
void SetEdit(Tmainform& main, QDoubleSpinBox* e, double v) {
  GuiGuard guard(main.GUIUpdate);
  e->setValue(v);
}

}  // namespace

bool TmainformRemote::Busy() const {
  return main_.FirstStart() || main_.LongRunActive() || QApplication::activeModalWidget() != nullptr;
}

void TmainformRemote::SetUin(double v) { SetEdit(main_, main_.PresetPanel->UinEdit, v); }
void TmainformRemote::SetIinMax(double v) { SetEdit(main_, main_.PresetPanel->IinMaxEdit, v); }
void TmainformRemote::SetUoutrms(double v) { SetEdit(main_, main_.PresetPanel->UoutrmsEdit, v); }
void TmainformRemote::SetPout(double v) { SetEdit(main_, main_.PresetPanel->PoutEdit, v); }
void TmainformRemote::SetGridFrequency(double v) { SetEdit(main_, main_.GridFrequencyEdit, v); }

size_t TmainformRemote::DeviceCount() const { return Engine().Devices.size(); }

RemoteRange TmainformRemote::Range(int32_t command) const {
  const TPresetPanel& p = *main_.PresetPanel;
  switch (command) {
    case cmdUin: return RangeOf(p.UinEdit);
    case cmdIinMax: return RangeOf(p.IinMaxEdit);
    case cmdUoutrms: return RangeOf(p.UoutrmsEdit);
    case cmdPout: return RangeOf(p.PoutEdit);
    case cmdHeatsinkTemp: return RangeOf(main_.HeatsinkTempEdit);
    case cmdCosphi: return RangeOf(p.cosphiEdit);
    case cmdGridFrequency: return RangeOf(main_.GridFrequencyEdit);
    case cmdJunctionTemperature: return RangeOf(main_.DeviceTreePanel->JunctionTemperatureEdit);
    default: return {0, 0};
  }
}

void TmainformRemote::SetCosphi(double magnitude, bool capacitive) {
  QDoubleSpinBox* e = main_.PresetPanel->cosphiEdit;
  GuiGuard guard(main_.GUIUpdate);
  main_.PresetPanel->KapazitiveBlindleistungCheckbox->setChecked(capacitive);
  e->setValue(magnitude);
}

void TmainformRemote::SetHeatsinkTemperature(double celsius) {
  GuiGuard guard(main_.GUIUpdate);
  main_.HeatsinkTempEdit->setValue(RoundToInt(celsius));
}

void TmainformRemote::SetJunctionTemperature(const Guid& device, double celsius) {
  EngineState& engine = Engine();
  const int index = main_.PresetBox->currentIndex();
  if (index < 0 || index >= static_cast<int>(engine.CircuitData.size())) return;
  for (const TDevice& d : engine.Devices) {
    if (d.ID != device) continue;
    SetDeviceSetup(engine.CircuitData[static_cast<size_t>(index)], d, std::nullopt, std::nullopt, celsius);
    return;
  }
}

std::vector<TZPLosses> TmainformRemote::CalculateAndAnswer() {
  main_.CalcPLossBtnClick();
  return BuildZPAnswer(Engine().Devices);
}

void TmainformRemote::RequestFailed() { main_.UpdateReportButton(); }
