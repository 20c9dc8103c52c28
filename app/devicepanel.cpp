// The device panel edits: values of the selected device and of its setup in
// the current preset, optionally written into every device selected in the
// graphic view as well.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>

#include "app/devicetreepanel.h"
#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

void TDeviceTreePanel::ConnectEdits() {
  // The edits change on Enter, on leaving them and on the arrows, not on
  // every key typed.
  auto on = [this](TFloatEdit* edit, void (TDeviceTreePanel::*handler)()) {
    // valueChanged also fires when code sets a new value, so the handlers rely on the GUIUpdate
    // check further down. The number in the signal is dropped; each handler reads its edit again.
    connect(edit, &QDoubleSpinBox::valueChanged, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
  };
  on(RgonEdit, &TDeviceTreePanel::RgonEditChange);
  on(RgoffEdit, &TDeviceTreePanel::RgoffEditChange);
  on(RgRecEdit, &TDeviceTreePanel::RgRecEditChange);
  on(difdtEdit, &TDeviceTreePanel::difdtEditChange);
  on(tjmaxEdit, &TDeviceTreePanel::tjmaxEditChange);
  on(lossmultiplicatoredit, &TDeviceTreePanel::lossmultiplicatoreditChange);
  on(JunctionTemperatureEdit, &TDeviceTreePanel::JunctionTemperatureEditChange);
  on(SerialChipsEdit, &TDeviceTreePanel::SerialChipsEditChange);
  on(ParallelChipsEdit, &TDeviceTreePanel::ParallelChipsEditChange);
  for (QAbstractSpinBox* e : std::initializer_list<QAbstractSpinBox*>{JunctionTemperatureEdit, SerialChipsEdit,
                                                                      ParallelChipsEdit})
    WatchDoubleClicks(e);
}

void TDeviceTreePanel::WatchDoubleClicks(QAbstractSpinBox* edit) {
  edit->installEventFilter(this);
  // The text field inside the spin box receives the clicks.
  if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(this);
}

bool TDeviceTreePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    QObject* edit = watched;
    // A click in the text field arrives with the inner QLineEdit as the watched object, so step up
    // to the spin box before comparing.
    if (qobject_cast<QLineEdit*>(watched)) edit = watched->parent();
    if (edit == JunctionTemperatureEdit) {
      RunCommand([this] { JunctionTemperatureEditDblClick(); });
      // Returning true consumes the double click, so the field does not also select the text under
      // the mouse.
      return true;
    }
    if (edit == SerialChipsEdit) {
      RunCommand([this] { SerialChipsEditDblClick(); });
      return true;
    }
    if (edit == ParallelChipsEdit) {
      RunCommand([this] { ParallelChipsEditDblClick(); });
      return true;
    }
  }
  return QGroupBox::eventFilter(watched, event);
}

// Runs write on the device of the panel, then, with the checkbox on, on each device marked
// Selected. The panel's device can be among these and be written twice, so write must assign a
// value and not add to one.
void TDeviceTreePanel::ApplyDeviceValue(const std::function<void(TDevice&)>& write, bool chipCounts) {
  // Edits filled by code while GUIUpdate is set write nothing back and start no calculation.
  if (main_.GUIUpdate) return;
  TDevice* device = SelectedDevice();
  if (!device) return;
  write(*device);
  if (main_.MultiDeviceChangeCheckbox->isChecked())
    for (TDevice& d : Engine().Devices)
      if (d.Selected) write(d);
  AfterChange(chipCounts);
}

// An empty optional leaves that value alone, so a caller fills just the one it edits: 2 in
// SerialChipsEdit arrives as serial = 2 with the other two empty.
void TDeviceTreePanel::ApplySetupValue(std::optional<double> serial, std::optional<double> parallel,
                                       std::optional<double> temperature) {
  if (main_.GUIUpdate) return;
  TDevice* device = SelectedDevice();
  if (!device) return;
  // SetDeviceSetup gives a device without a setup the defaults first, then
  // the value; the other two values stay.
  if (TCircuitData* preset = CurrentPreset()) {
    SetDeviceSetup(*preset, *device, serial, parallel, temperature);
    if (main_.MultiDeviceChangeCheckbox->isChecked())
      for (TDevice& d : Engine().Devices)
        if (d.Selected) SetDeviceSetup(*preset, d, serial, parallel, temperature);
  }
  // The chip counts have columns in the tree and the temperature has none, so a temperature change
  // skips the tree repaint.
  AfterChange(serial.has_value() || parallel.has_value());
}

// Call this after the values are written, so that the calculation sees them. During FirstStart or
// with the checkbox off, nothing is calculated and the earlier reports stay.
void TDeviceTreePanel::AfterChange(bool chipCounts) {
  if (chipCounts) RepaintTree();
  RepaintPlotter();
  // The reports of the calculation are those of the new value only.
  if (!main_.FirstStart() && main_.CalculateOnChangesCheckbox->isChecked()) {
    Engine().Reports.clear();
    main_.CalcCurrentSystem();
  }
}

void TDeviceTreePanel::RgonEditChange() {
  // Read once and captured by copy, so each device written gets the same number.
  const double v = RgonEdit->Value();
  ApplyDeviceValue([v](TDevice& d) { d.GateOnResistor = v; }, false);
}

void TDeviceTreePanel::RgoffEditChange() {
  const double v = RgoffEdit->Value();
  ApplyDeviceValue([v](TDevice& d) { d.GateOffResistor = v; }, false);
}

void TDeviceTreePanel::RgRecEditChange() {
  const double v = RgRecEdit->Value();
  ApplyDeviceValue([v](TDevice& d) { d.GateRecResistor = v; }, false);
}

void TDeviceTreePanel::difdtEditChange() {
  // The edit shows dIfdt in millions: 2.5 in the edit is stored as 2500000.
  const double v = difdtEdit->Value() * 1e6;
  ApplyDeviceValue([v](TDevice& d) { d.dIfdt = v; }, false);
}

void TDeviceTreePanel::tjmaxEditChange() {
  // The limit is kept as a whole number; decimals in the edit are lost here.
  const int32_t v = RoundToInt(tjmaxEdit->Value());
  ApplyDeviceValue([v](TDevice& d) { d.MaxJunctionTemperature = v; }, false);
}

void TDeviceTreePanel::lossmultiplicatoreditChange() {
  const uint16_t v = RoundToWord(lossmultiplicatoredit->Value());
  ApplyDeviceValue([v](TDevice& d) { d.lossmultiplicator = v; }, false);
}

void TDeviceTreePanel::JunctionTemperatureEditChange() {
  ApplySetupValue(std::nullopt, std::nullopt, JunctionTemperatureEdit->Value());
}

void TDeviceTreePanel::SerialChipsEditChange() { ApplySetupValue(SerialChipsEdit->Value(), std::nullopt, std::nullopt); }

void TDeviceTreePanel::ParallelChipsEditChange() {
  ApplySetupValue(std::nullopt, ParallelChipsEdit->Value(), std::nullopt);
}

// Writes to each device in each preset, whatever is Selected and whatever the checkbox says: 3
// presets and 4 devices make 12 calls of SetDeviceSetup.
void TDeviceTreePanel::ApplyToAllPresets(std::optional<double> serial, std::optional<double> parallel,
                                         std::optional<double> temperature) {
  // Any answer but Yes leaves before the first write.
  if (MessageDlgCaptions(qzt("Soll dieser Wert auf alle Bauteile und alle Schaltungspresets übertragen werden?"),
                         MsgDlgType::Confirmation, mb::YesNo, {qzt("&Ja"), qzt("&Nein")}) != mrYes)
    return;
  for (TCircuitData& preset : Engine().CircuitData)
    for (const TDevice& d : Engine().Devices) SetDeviceSetup(preset, d, serial, parallel, temperature);
}

// The edit is read before the question is shown, so the answer applies to the number present at
// the double click.
void TDeviceTreePanel::JunctionTemperatureEditDblClick() {
  ApplyToAllPresets(std::nullopt, std::nullopt, JunctionTemperatureEdit->Value());
}

void TDeviceTreePanel::SerialChipsEditDblClick() { ApplyToAllPresets(SerialChipsEdit->Value(), std::nullopt, std::nullopt); }

void TDeviceTreePanel::ParallelChipsEditDblClick() {
  ApplyToAllPresets(std::nullopt, ParallelChipsEdit->Value(), std::nullopt);
}
