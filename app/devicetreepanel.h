#pragma once
// The left-hand group " Installierte Bauteile ": the device tree with the
// device and loss-fraction commands beside it and, below it, the device panel
// with the values of the selected device and of its setup in the current
// preset.
#include <QGroupBox>
#include <QModelIndex>
#include <functional>
#include <optional>

#include "app/devicetree.h"
#include "engine/defaults.h"
#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class QAbstractSpinBox;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QTreeView;
class TFloatEdit;
class Tmainform;

class TDeviceTreePanel : public QGroupBox, public Retranslatable {
  Q_OBJECT
 public:
  TDeviceTreePanel(Tmainform& main, QWidget* parent);
  void Retranslate() override;

  // ------------------------------------------------------------- tree
  // Clears the tree and builds it anew from Devices (collapsed), then
  // UpdateSelectionControls.
  void RebuildDeviceTree();
  // Enables the commands and edits for the selected node and shows its
  // device's values in the device panel.
  void UpdateSelectionControls();
  // Expands and selects the first device node of the device with this ID.
  void VSTSelectDevice(const Guid& ID);
  void VSTDblClick();
  // Repaints the tree (chip columns, selection marks).
  void RepaintTree();
  // The selected node; invalid when none.
  QModelIndex SelectedNode() const;
  const TDeviceNodeData* SelectedData() const;
  // The preset of PresetBox's selection; nullptr when none.
  TCircuitData* CurrentPreset() const;

  // ---------------------------------------------------- device commands
  void AddDeviceBtnClick();
  void IGBTAddBtnClick();
  void MosfetAddBtnClick();
  void DiodeAddBtnClick();
  void NeuerWiderstand1Click();
  void DeviceConfigBtnClick();
  void DeviceCopyBtnClick();
  void DeviceDeleteBtnClick();
  // True while an editor holds a device of the list.
  bool EditorOpen() const { return editorsOpen_ > 0; }

  // ----------------------------------------------- loss-fraction commands
  void LossRelationAddBtnClick();
  void LossRelationConfigBtnClick();
  void LossFractionCopyBtnClick();
  void LossRelationDeleteBtnClick();

  // -------------------------------------------------- device panel edits
  void RgonEditChange();
  void RgoffEditChange();
  void RgRecEditChange();
  void difdtEditChange();
  void tjmaxEditChange();
  void lossmultiplicatoreditChange();
  void JunctionTemperatureEditChange();
  void SerialChipsEditChange();
  void ParallelChipsEditChange();
  void JunctionTemperatureEditDblClick();
  void SerialChipsEditDblClick();
  void ParallelChipsEditDblClick();

  TDeviceTreeModel* Model;
  QTreeView* VST;
  // " Halbleiter "
  QToolButton* AddDeviceBtn;
  QMenu* AddDeviceMenu;
  QAction* IGBTAddItem;
  QAction* MosfetAddItem;  // hidden
  QAction* DiodeAddItem;
  QAction* ResistorAddItem;
  QToolButton* DeviceConfigBtn;
  QToolButton* DeviceCopyBtn;
  QToolButton* DeviceDeleteBtn;
  // " Verlustanteil "
  QToolButton* LossRelationAddBtn;
  QToolButton* LossRelationConfigBtn;
  QToolButton* LossFractionCopyBtn;
  QToolButton* LossRelationDeleteBtn;
  // " Halbleiterkonfiguration "
  TFloatEdit* RgonEdit;
  TFloatEdit* RgoffEdit;
  TFloatEdit* RgRecEdit;
  TFloatEdit* difdtEdit;
  TFloatEdit* tjmaxEdit;
  TFloatEdit* lossmultiplicatoredit;
  // " Preset-Parameter pro Bauteil "
  QLabel* presetdevicelbl;  // the preset's description
  TFloatEdit* JunctionTemperatureEdit;
  TFloatEdit* SerialChipsEdit;
  TFloatEdit* ParallelChipsEdit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildCommands();
  QWidget* BuildDevicePanel();
  void ConnectEdits();
  void WatchDoubleClicks(QAbstractSpinBox* edit);
  void AddDevice(uint8_t deviceType);
  void SelectNode(const QModelIndex& index);
  // The device of the selected device node; nullptr for any other node.
  TDevice* SelectedDevice() const;
  // Applies `write` to the device of the selected device node and, while
  // multi-device changes are allowed, to every device selected in the
  // graphic view; then the repaints and the recalculation of a change.
  void ApplyDeviceValue(const std::function<void(TDevice&)>& write, bool chipCounts);
  void ApplySetupValue(std::optional<double> serial, std::optional<double> parallel,
                       std::optional<double> temperature);
  void AfterChange(bool chipCounts);
  void ApplyToAllPresets(std::optional<double> serial, std::optional<double> parallel,
                         std::optional<double> temperature);
  void RepaintPlotter();
  // Widens the first column to the names shown.
  void FitNameColumn();

  Tmainform& main_;
  int editorsOpen_ = 0;
  int sortColumn_ = -1;
};
