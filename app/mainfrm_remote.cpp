#include "app/mainfrm_remote.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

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

// The edits are written under GUIUpdate, so the preset panel's change
// handlers do not commit the panel ("System berechnen" does that); the global
// settings edits take effect through their own change handler. A remote value
// counts as a change of its edit; it arrives checked against the edit's range.
void SetEdit(Tmainform& main, TFloatEdit* e, double v) {
  GuiGuard guard(main.GUIUpdate);
  e->ChangeValue(v);
}

}  // namespace

bool TmainformRemote::Busy() const {
  return main_.FirstStart() || main_.LongRunActive() || QApplication::activeModalWidget() != nullptr;
}

void TmainformRemote::SetUin(double v) { SetEdit(main_, main_.PresetPanel->UinEdit, v); }
void TmainformRemote::SetIinMax(double v) { SetEdit(main_, main_.PresetPanel->IinMaxEdit, v); }
void TmainformRemote::SetUoutrms(double v) { SetEdit(main_, main_.PresetPanel->UoutrmsEdit, v); }
void TmainformRemote::SetPout(double v) { SetEdit(main_, main_.PresetPanel->PoutEdit, v); }
// The grid frequency edit is a floating-point one: it keeps the value as
// sent, unrounded, as a value it shows; its change handler carries it into the
// calculation settings.
void TmainformRemote::SetGridFrequency(double v) {
  TFloatEdit* e = main_.GridFrequencyEdit;
  bool handled = false;
  const auto watch = QObject::connect(e, &QDoubleSpinBox::valueChanged, [&handled] { handled = true; });
  {
    GuiGuard guard(main_.GUIUpdate);
    e->ShowValue(v);
  }
  QObject::disconnect(watch);
  if (!handled) main_.GlobalValuesEditChange();
}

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
  GuiGuard guard(main_.GUIUpdate);
  main_.PresetPanel->KapazitiveBlindleistungCheckbox->setChecked(capacitive);
  main_.PresetPanel->cosphiEdit->ChangeValue(magnitude);
}

void TmainformRemote::SetHeatsinkTemperature(double celsius) {
  GuiGuard guard(main_.GUIUpdate);
  main_.HeatsinkTempEdit->ChangeValue(RoundHalfEven(celsius));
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
