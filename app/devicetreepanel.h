#pragma once
// The left-hand group " Installierte Bauteile ": the device tree and, below
// it, the device panel.
#include <QGroupBox>

#include "platform/gui/retranslatable.h"

class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

class TDeviceTreePanel : public QGroupBox, public Retranslatable {
  Q_OBJECT
 public:
  explicit TDeviceTreePanel(QWidget* parent);
  void Retranslate() override;

  // Clears the tree and builds it anew from Devices.
  void RebuildDeviceTree();

  QTreeWidget* VST;
  QTreeWidgetItem* IGBTNode = nullptr;
  QTreeWidgetItem* MOSFETNode = nullptr;  // never created: MOSFETs sit at the top level
  QTreeWidgetItem* DiodeNode = nullptr;
  QTreeWidgetItem* ResistorNode = nullptr;
  // Room for the device panel below the tree.
  QVBoxLayout* DevicePanelLayout;
};
