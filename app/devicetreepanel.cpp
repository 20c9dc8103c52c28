#include "app/devicetreepanel.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/state.h"
#include "platform/gui/qtext.h"

TDeviceTreePanel::TDeviceTreePanel(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("DeviceTreePanel"));
  BindText(this, " Installierte Bauteile ");
  auto* v = new QVBoxLayout(this);
  VST = new QTreeWidget(this);
  VST->setObjectName(QStringLiteral("VST"));
  VST->setColumnCount(5);
  VST->setSelectionMode(QAbstractItemView::SingleSelection);
  VST->setSelectionBehavior(QAbstractItemView::SelectRows);
  VST->setAllColumnsShowFocus(true);
  VST->setAlternatingRowColors(true);
  VST->header()->setStretchLastSection(true);
  VST->setColumnWidth(0, 140);
  VST->setColumnWidth(1, 100);
  VST->setColumnWidth(2, 100);
  VST->setColumnWidth(3, 60);
  VST->setColumnWidth(4, 55);
  v->addWidget(VST, 1);
  DevicePanelLayout = new QVBoxLayout;
  v->addLayout(DevicePanelLayout);
  Retranslate();
}

void TDeviceTreePanel::Retranslate() {
  RetranslateBound(this);
  VST->setHeaderLabels({qzt("Bezeichnung"), qzt("Hersteller"), qzt("Name"), qzt("Parallel"), qzt("Seriell")});
  RebuildDeviceTree();
}

void TDeviceTreePanel::RebuildDeviceTree() {
  VST->setUpdatesEnabled(false);
  VST->clear();
  IGBTNode = new QTreeWidgetItem(VST, {qzt("Schalter")});
  DiodeNode = new QTreeWidgetItem(VST, {qzt("Dioden")});
  ResistorNode = new QTreeWidgetItem(VST, {qzt("Widerstände")});
  const auto& devices = Engine().Devices;
  for (size_t i = 0; i < devices.size(); ++i) {
    const TDevice& d = devices[i];
    const QStringList texts{QString::fromStdString(d.Identifier), QString::fromStdString(d.Manufacturer),
                            QString::fromStdString(d.Name)};
    QTreeWidgetItem* node = nullptr;
    switch (d.DeviceType) {
      case DeviceIGBT: node = new QTreeWidgetItem(IGBTNode, texts); break;
      case DeviceDiode: node = new QTreeWidgetItem(DiodeNode, texts); break;
      case DeviceResistor: node = new QTreeWidgetItem(ResistorNode, texts); break;
      default: node = new QTreeWidgetItem(VST, texts); break;
    }
    node->setData(0, Qt::UserRole, static_cast<int>(i));
    for (const TLossFraction& lf : d.LossFractions)
      new QTreeWidgetItem(node, {QString::fromStdString(lf.Description)});
  }
  VST->collapseAll();
  VST->setUpdatesEnabled(true);
}
