#include "app/mainfrm_remote.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/command.h"
#include "platform/numeric.h"

namespace {

// A value the edit cannot hold leaves it as it was (no clamping).
bool Fits(const QDoubleSpinBox* e, double v) { return v >= e->minimum() && v <= e->maximum(); }

// The edits are written under GUIUpdate, so the preset panel's change
// handlers do not commit the panel ("System berechnen" does that); the global
// settings edits take effect through their own change handler.
// A remote value counts as a change of its edit.
void SetEdit(Tmainform& main, TFloatEdit* e, double v) {
  if (!Fits(e, v)) return;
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
void TmainformRemote::SetGridFrequency(double v) { SetEdit(main_, main_.GridFrequencyEdit, v); }

void TmainformRemote::SetCosphi(double magnitude, bool capacitive) {
  TFloatEdit* e = main_.PresetPanel->cosphiEdit;
  if (!Fits(e, magnitude)) return;
  GuiGuard guard(main_.GUIUpdate);
  main_.PresetPanel->KapazitiveBlindleistungCheckbox->setChecked(capacitive);
  e->ChangeValue(magnitude);
}

void TmainformRemote::SetHeatsinkTemperature(double celsius) {
  TFloatEdit* e = main_.HeatsinkTempEdit;
  const double v = RoundHalfEven(celsius);
  if (v < e->minimum() || v > e->maximum()) return;
  GuiGuard guard(main_.GUIUpdate);
  e->ChangeValue(v);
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
