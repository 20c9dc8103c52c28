// The device commands and the loss-fraction commands of the device tree.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <numbers>

#include "app/devicetreepanel.h"
#include "app/graphicviewfrm.h"
#include "app/mainfrm.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "editors/losseditorfrm.h"
#include "editors/mosfeteditfrm.h"
#include "editors/resistoreditfrm.h"
#include "engine/devices.h"
#include "engine/formulavars.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"
#include "views/plotterfrm.h"

namespace {

// Grid step of the graphic view, by which a copied device is moved away.
int GridStep() {
  // At least 1, so that a copy always moves: a raster that rounds to 0 still gives a step of 1.
  // The fixed 13 applies when the graphic view has not been created.
  if (graphicviewform) return std::max(1, RoundToInt(graphicviewform->RasterEdit->value()));
  return 13;
}

// Only the Yes button counts as consent; any other way of closing the question is taken as No.
bool AskYesNo(const QString& question) {
  return MessageDlgCaptions(question, MsgDlgType::Confirmation, mb::YesNo, {qzt("&Ja"), qzt("&Nein")}) == mrYes;
}

// Counts an open modal editor for as long as it holds a device of the list.
class EditorScope {
 public:
  // Counting up here and down in the destructor keeps the count right even if the editor throws. A
  // count rather than a flag also allows scopes to nest.
  explicit EditorScope(int& count) : count_(count) { ++count_; }
  ~EditorScope() { --count_; }
  // A copy would count down a second time for a single count up.
  EditorScope(const EditorScope&) = delete;
  EditorScope& operator=(const EditorScope&) = delete;

 private:
  int& count_;
};

}  // namespace


// Does nothing while the plotter does not exist or is hidden, so callers need not check first.
void TDeviceTreePanel::RepaintPlotter() {
  if (plotterform && plotterform->isVisible()) plotterform->RepaintGraph();
}

// ------------------------------------------------------------ device commands

void TDeviceTreePanel::AddDeviceBtnClick() { AddDeviceMenu->popup(AddDeviceBtn->mapToGlobal(QPoint(0, AddDeviceBtn->height()))); }

void TDeviceTreePanel::IGBTAddBtnClick() { AddDevice(DeviceIGBT); }
void TDeviceTreePanel::MosfetAddBtnClick() { AddDevice(DeviceMOSFET); }
void TDeviceTreePanel::DiodeAddBtnClick() { AddDevice(DeviceDiode); }
void TDeviceTreePanel::NeuerWiderstand1Click() { AddDevice(DeviceResistor); }

// Appends a new device, shows it in the tree and opens its editor at once. Cancelling that editor
// does not remove the device: DeviceConfigBtnClick then only restores the state it had on opening,
// so the new device stays in the list.
void TDeviceTreePanel::AddDevice(uint8_t deviceType) {
  auto& devices = Engine().Devices;
  // The list entry comes first, because the tree node refers to the device by its index: with
  // three devices present, the new one gets index 3. Growing the vector may move its elements, so
  // pointers to devices taken earlier must not be used afterwards.
  devices.push_back(NewDevice(deviceType));
  const QModelIndex node = Model->AddDeviceNode(static_cast<int>(devices.size()) - 1);
  if (node.parent().isValid()) VST->expandRecursively(node.parent());
  else VST->expandAll();
  SelectNode(node);
  // A click on a disabled button does nothing in Qt, so the controls are brought up to the new
  // selection before the click below.
  UpdateSelectionControls();
  DeviceConfigBtn->click();
}

// Edits the selected device directly in the engine's list, with a backup for the way back. After
// an accepted edit the node texts are renewed, and the loss data can be passed on to other devices
// that are selected in the graphic view.
void TDeviceTreePanel::DeviceConfigBtnClick() {
  TDevice* selected = SelectedDevice();
  if (!selected) return;
  // Kept by value for finding the node again after the editor has closed.
  const int index = SelectedData()->DeviceIndex;
  TDevice& device = *selected;
  TDevice backup;
  CopyDevice(device, backup, true);

  bool ok = false;
  {
    // The editor changes the device in place; the list keeps it where it is
    // until the editor has closed.
    EditorScope scope(editorsOpen_);
    // The editors are unrelated types that share only a Device member and exec, hence the generic
    // lambda. An editor that does not exist counts as cancelled.
    auto run = [&device](auto* editor) {
      if (!editor) return false;
      editor->Device = &device;
      const bool accepted = editor->exec() == QDialog::Accepted;
      // The editor keeps no pointer into the list once it has closed.
      editor->Device = nullptr;
      return accepted;
    };
    switch (device.DeviceType) {
      case DeviceIGBT: ok = run(IGBTEditForm); break;
      case DeviceMOSFET: ok = run(MosfetEditForm); break;
      case DeviceDiode: ok = run(DiodeEditForm); break;
      case DeviceResistor: ok = run(resistoreditform); break;
      default: break;
    }
  }

  if (!ok) {
    // The editor has written straight into the list entry, so a cancel has to copy the old state
    // back. An unknown device type ends here too.
    CopyDevice(backup, device, true);
  } else {
    Model->SetNodeTexts(Model->DeviceNode(index), QString::fromStdString(device.Identifier),
                        QString::fromStdString(device.Manufacturer), QString::fromStdString(device.Name));
    RepaintTree();
    auto& devices = Engine().Devices;
    const bool anySelected = std::any_of(devices.begin(), devices.end(), [](const TDevice& d) { return d.Selected; });
    if (anySelected &&
        AskYesNo(qzt("Es wurden Geräte in der grafischen Ansicht selektiert. Sollen alle dort selektierten Geräte des "
                     "gleichen Gerätetyps die bearbeiteten Verlustdaten übernehmen?"))) {
      // Narrows the selection to other devices of the same type. When an IGBT is edited while
      // another IGBT and a diode are selected, only that other IGBT takes over the loss data.
      for (TDevice& other : devices)
        if (&other != &device && other.Selected && other.DeviceType == device.DeviceType)
          CopyDeviceLossData(device, other);
      RebuildDeviceTree();
    }
  }
  RepaintPlotter();
}

void TDeviceTreePanel::DeviceCopyBtnClick() {
  const TDevice* source = SelectedDevice();
  if (!source) return;
  TDevice copy;
  copy.ID = Guid::New();
  CopyDevice(*source, copy, false);
  copy.Identifier += zt(" (Kopie)");
  // One grid step away and not selected: the copy neither hides under the
  // original nor joins the group unseen.
  const int step = GridStep();
  copy.X += step;
  copy.Y += step;
  copy.Selected = false;
  // Read before the move below, after which the copy's contents can no longer be relied on. The ID
  // then finds the new device in the rebuilt tree. The source pointer is not used after push_back
  // either, since the list may have moved.
  const Guid id = copy.ID;
  Engine().Devices.push_back(std::move(copy));
  RebuildDeviceTree();
  VSTSelectDevice(id);
}

void TDeviceTreePanel::DeviceDeleteBtnClick() {
  TDevice* device = SelectedDevice();
  // An open editor holds a pointer into the device list, which removing a device would leave
  // pointing at the wrong place or at nothing.
  if (!device || EditorOpen()) return;
  const QString question = qzt("Soll das selektierte Bauteil \"") + QString::fromStdString(device->Identifier) +
                           QStringLiteral(" (") + QString::fromStdString(device->Manufacturer) + QLatin1Char(' ') +
                           QString::fromStdString(device->Name) + QStringLiteral(")") + qzt("\" gelöscht werden?");
  if (AskYesNo(question)) DeleteDevice(device);
  RebuildDeviceTree();
}

// ----------------------------------------------------- loss-fraction commands

void TDeviceTreePanel::LossRelationAddBtnClick() {
  TDevice* device = SelectedDevice();
  if (!device) return;
  const QModelIndex deviceNode = SelectedNode();
  // Same order as in AddDevice: first the entry, then the node with its index, then the editor.
  // Cancelling the editor keeps the new loss fraction with its initial values.
  device->LossFractions.push_back(NewLossFraction());
  const QModelIndex node =
      Model->AddLossFractionNode(deviceNode, static_cast<int>(device->LossFractions.size()) - 1);
  VST->expand(deviceNode);
  SelectNode(node);
  LossRelationConfigBtn->click();
}

// Edits one loss fraction of a device. Unlike the device editor, this one gets a working copy, and
// the stored fraction changes only when the dialog is accepted. It needs a current preset, which
// supplies the voltage levels, the DC/DC stages and the variables of the formulas.
void TDeviceTreePanel::LossRelationConfigBtnClick() {
  const TDeviceNodeData* n = SelectedData();
  if (!n || n->Kind != NodeLossFraction) return;
  auto& devices = Engine().Devices;
  // The node stores only positions in the lists, so both indices are checked before they are used.
  if (n->DeviceIndex < 0 || static_cast<size_t>(n->DeviceIndex) >= devices.size()) return;
  TDevice& device = devices[static_cast<size_t>(n->DeviceIndex)];
  if (n->LossFractionIndex < 0 || static_cast<size_t>(n->LossFractionIndex) >= device.LossFractions.size()) return;
  // Copied out of the node data, because the tree may be rebuilt while the editor is open and n
  // would then be stale.
  const int deviceIndex = n->DeviceIndex;
  const int fractionIndex = n->LossFractionIndex;
  TLossFraction& stored = device.LossFractions[static_cast<size_t>(fractionIndex)];
  TCircuitData* preset = CurrentPreset();
  Tlosseditorform* editor = losseditorform;

  // Without a preset this is only a default value, and the first branch below leaves before it is
  // looked at.
  const TDeviceSetup setup = preset ? GetDeviceSetup(*preset, device) : TDeviceSetup{};
  if (!preset || !editor) {
    // Without a preset there is nothing to edit against.
  } else if (setup.UsedChipsInSerial == 0 || !(setup.UsedChipsInParallel > 0)) {
    Prompts().ShowMessage(qzt("Die Anzahl an parallelen oder seriellen Elementen wurde für dieses Bauteil auf 0 "
                              "gesetzt. Ein Einstellen der Verlustanteile ist somit nicht möglich."));
  } else {
    TLossFraction work;
    CopyLossFraction(stored, work, true);
    FormulaParser& parser = main_.MainParser();
    // The editor opens even on formulas that cannot be evaluated, so they can
    // be corrected there; their values stay as they were.
    try {
      // The parser has to know the variables of the circuit before the formulas of the fraction
      // can be evaluated.
      SetCircuitVariables(*preset, parser, 0);
      EvalLossFractionValues(work, parser);
    } catch (const ZephalonError&) {
    }

    editor->CircuitData = preset;
    editor->Device = &device;
    // Points to a local variable, so it must be reset before this block ends.
    editor->LossFraction = &work;
    {
      // Covers the filling of the controls only and ends with the block, before ValueChanged is
      // called on the complete set of values.
      GuiGuard guard(editor->GUIUpdate);
      editor->LevelLbl->setText(QString::number(preset->General.NrOfVoltageLevels) + qzt("-Level-Betrieb"));
      editor->SemiconductorLevelBox->clear();
      // Starts at 1, so row 0 shows U[1] and the stored level number is one above its row. With
      // three entries in LevelVoltages the box has two rows: level 2 selects row 1, while level 3
      // finds no row and selects nothing.
      for (size_t k = 1; k < preset->General.LevelVoltages.size(); ++k)
        editor->SemiconductorLevelBox->addItem(QStringLiteral("U[%1] | k=%1").arg(k));
      editor->SemiconductorLevelBox->setCurrentIndex(static_cast<int>(work.UseLevelNumber) - 1 <
                                                             editor->SemiconductorLevelBox->count()
                                                         ? static_cast<int>(work.UseLevelNumber) - 1
                                                         : -1);
      editor->DCDCNumberBox->clear();
      // Here the stored number is the row itself, and only the text counts from 1: UseDCDCNumber 0
      // selects the entry that begins with "1". A stage that no longer exists leaves the box
      // without a selection.
      for (size_t k = 0; k < preset->DCDCs.size(); ++k)
        editor->DCDCNumberBox->addItem(QString::number(k + 1) + QLatin1Char(' ') +
                                       QString::fromStdString(preset->DCDCs[k].Description));
      editor->DCDCNumberBox->setCurrentIndex(work.UseDCDCNumber < editor->DCDCNumberBox->count() ? work.UseDCDCNumber
                                                                                                   : -1);
      editor->DescriptionEdit->setText(QString::fromStdString(work.Description));
      editor->modulationbox->setCurrentIndex(work.TypeOfModulation);
      editor->gatebox->setCurrentIndex(work.TypeOfGating);
      editor->DuringNegativeHalfwaveCheckbox->setChecked(work.DuringNegativeHalfwave);
      editor->InvertModulationCheck->setChecked(work.Inverted);
      editor->DeviceCurrentBox->setCurrentIndex(work.DeviceCurrentType);
      editor->UseOwnDCModulationCheckbox->setChecked(work.DeviceCurrentUseOwnDCEquation);
      editor->DeviceCurrentScaleEdit->setValue(work.DeviceCurrentScale);
      editor->DeviceCurrentOffsetEdit->setValue(work.DeviceCurrentOffset);
      editor->DutyCycleScaleEdit->setValue(work.DutyCycleScale);
      editor->DutyCycleOffsetEdit->setValue(work.DutyCycleOffset);
      editor->AboveOneToZeroCheckbox->setChecked(work.AboveOneToZero);
      editor->CalcSwitchingLossesForAllDCCheckBox->setChecked(work.CalcSwitchingLossesForAllDC);
      editor->UseNegativeCurrentCheckbox->setChecked(work.UseNegativeCurrent);
      editor->ExchangeSwOnOffCurrentCheckbox->setChecked(work.ExchangeSwitchOnOffCurrent);
      editor->CalcConductionLossesCheckbox->setChecked(work.CalcConductionLosses);
      editor->ConductionLossScaleEdit->setValue(work.ScaleConductionLosses);
      editor->CalcSwitchingOnLossesCheckbox->setChecked(work.CalcSwitchingOnLosses);
      editor->CalcSwitchingOffLossesCheckbox->setChecked(work.CalcSwitchingOffLosses);
      editor->CalcSwitchingRecLossesCheckbox->setChecked(work.CalcSwitchingRecLosses);
      editor->SwitchingVoltageEdit->setText(QString::fromStdString(work.SwitchingVoltage));
      editor->SwitchingFrequencyEdit->setText(QString::fromStdString(work.SwitchingFrequency));
      editor->CurrentRippleEdit->setText(QString::fromStdString(work.CurrentRipple));
      editor->SwitchingOnLossScaleEdit->setValue(work.ScaleSwitchingOnLosses);
      editor->SwitchingOffLossScaleEdit->setValue(work.ScaleSwitchingOffLosses);
      editor->SwitchingRecLossScaleEdit->setValue(work.ScaleSwitchingRecLosses);
      editor->rth1checkbox->setChecked(work.UseRth1);
      editor->rth2checkbox->setChecked(work.UseRth2);
      editor->rth3checkbox->setChecked(work.UseRth3);
      editor->zthcheckbox->setChecked(work.UseZth);
      editor->scalerth1checkbox->setChecked(work.ScaleRth1);
      editor->scalerth2checkbox->setChecked(work.ScaleRth2);
      editor->scalerth3checkbox->setChecked(work.ScaleRth3);
      editor->scalezthcheckbox->setChecked(work.ScaleZth);
      // The borders are shown as multiples of pi: a stored value of pi/2 appears as 0.5.
      editor->BorderLEdit->setValue(work.IntegrationBorderL / std::numbers::pi);
      editor->BorderREdit->setValue(work.IntegrationBorderR / std::numbers::pi);
    }
    // Lets the editor work through the loaded values once. An error from the calculation is
    // dropped here, so that it does not keep the dialog from opening.
    try {
      editor->ValueChanged();
    } catch (const ZephalonError&) {
    }

    bool ok = false;
    {
      // The editor holds the address of a device in the list, and the stored reference is used
      // again after it closes, so the list must not change in between. The delete commands ask
      // EditorOpen for that reason.
      EditorScope scope(editorsOpen_);
      ok = editor->exec() == QDialog::Accepted;
    }
    // Reset on cancel as well as on acceptance, as the working copy is about to go out of scope
    // and the device may move later.
    editor->LossFraction = nullptr;
    editor->Device = nullptr;
    editor->CircuitData = nullptr;
    if (ok) {
      CopyLossFraction(work, stored, true);
      // The node may have been rebuilt meanwhile: find it by its indices.
      for (const QModelIndex& i : Model->InTreeOrder()) {
        const TDeviceNodeData* d = Model->Data(i);
        if (d->Kind == NodeLossFraction && d->DeviceIndex == deviceIndex && d->LossFractionIndex == fractionIndex) {
          Model->SetNodeTexts(i, QString::fromStdString(stored.Description), {}, {});
          break;
        }
      }
    }
  }
  // Reached by every branch above, including the refusals and a cancel.
  RepaintTree();
  RepaintPlotter();
}

void TDeviceTreePanel::LossFractionCopyBtnClick() {
  const TDeviceNodeData* n = SelectedData();
  if (!n || n->Kind != NodeLossFraction) return;
  auto& devices = Engine().Devices;
  if (n->DeviceIndex < 0 || static_cast<size_t>(n->DeviceIndex) >= devices.size()) return;
  TDevice& device = devices[static_cast<size_t>(n->DeviceIndex)];
  if (n->LossFractionIndex < 0 || static_cast<size_t>(n->LossFractionIndex) >= device.LossFractions.size()) return;
  TLossFraction copy;
  CopyLossFraction(device.LossFractions[static_cast<size_t>(n->LossFractionIndex)], copy, true);
  // Set after copying, so that original and copy do not share an ID.
  copy.ID = Guid::New();
  copy.Description += zt(" (Kopie)");
  device.LossFractions.push_back(std::move(copy));
  // The rebuild makes the node data behind n unusable, so the device is found again by its ID. The
  // selection goes to the owning device, not to the new fraction.
  const Guid id = device.ID;
  RebuildDeviceTree();
  VSTSelectDevice(id);
}

void TDeviceTreePanel::LossRelationDeleteBtnClick() {
  const TDeviceNodeData* n = SelectedData();
  // Besides the node type this checks for an open editor, which may be working on the very entry
  // that would be removed or overwritten.
  if (!n || n->Kind != NodeLossFraction || EditorOpen()) return;
  auto& devices = Engine().Devices;
  if (n->DeviceIndex < 0 || static_cast<size_t>(n->DeviceIndex) >= devices.size()) return;
  TDevice& device = devices[static_cast<size_t>(n->DeviceIndex)];
  const int j = n->LossFractionIndex;
  if (j < 0 || static_cast<size_t>(j) >= device.LossFractions.size()) return;
  auto& fractions = device.LossFractions;
  const QString question = qzt("Soll der Verlustanteil \"") +
                           QString::fromStdString(fractions[static_cast<size_t>(j)].Description) +
                           qzt("\" gelöscht werden?");
  if (AskYesNo(question)) {
    // The last loss fraction takes the freed place.
    if (static_cast<size_t>(j) + 1 != fractions.size())
      CopyLossFraction(fractions.back(), fractions[static_cast<size_t>(j)], true);
    // Removes the last entry, which by now is either the deleted one or already copied forward.
    // Deleting B from A, B, C, D leaves A, D, C, so the order is not kept and the index of the
    // moved fraction changes.
    fractions.pop_back();
  }
  const Guid id = device.ID;
  // Rebuilt after a No as well; the nodes refer to fractions by index, so after a deletion the old
  // ones would no longer match.
  RebuildDeviceTree();
  VSTSelectDevice(id);
}
