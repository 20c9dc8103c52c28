#pragma once
// The model behind the device tree: root nodes per device type, a node per
// device of Engine().Devices and a child per loss fraction. Nodes hold
// indices into the device list, never copies; the chip columns are read from
// the current preset each time they are shown, without changing it.
#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TCircuitData;

// Kind of a node.
enum : uint8_t { NodeRoot = 0, NodeDevice = 1, NodeLossFraction = 2 };

struct TDeviceNodeData {
  QString NodeText;
  QString Manufacturer;
  QString Name;
  uint8_t Kind = NodeRoot;
  int DeviceIndex = -1;
  int LossFractionIndex = -1;
};

// The image-list position of the image of a device node and its loss-fraction nodes; -1 for none.
int DeviceImageIndex(uint8_t deviceType, bool selected);

// The texts of the "Parallel" and "Seriell" columns for a device in a preset
// (nullptr: no preset), with `decimalPoint` as the separator.
QString ParallelColumnText(const TCircuitData* preset, int deviceIndex, bool realModules, QChar decimalPoint);
QString SerialColumnText(const TCircuitData* preset, int deviceIndex);

class TDeviceTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Column { ColText = 0, ColManufacturer, ColName, ColParallel, ColSerial, ColumnCount };

  // `currentPreset` names the preset whose setups the chip columns show.
  explicit TDeviceTreeModel(std::function<const TCircuitData*()> currentPreset, QObject* parent = nullptr);
  ~TDeviceTreeModel() override;

  // Builds the roots and a node per device and loss fraction from Devices.
  void Rebuild();
  // Adds a device node for device `deviceIndex` (with no children) under the
  // root of its type, or at the top level for a MOSFET.
  QModelIndex AddDeviceNode(int deviceIndex);
  // Adds a loss-fraction node under a device node.
  QModelIndex AddLossFractionNode(const QModelIndex& deviceNode, int lossFractionIndex);
  // Writes a node's texts.
  void SetNodeTexts(const QModelIndex& index, const QString& text, const QString& manufacturer, const QString& name);

  // Node data of an index; nullptr for an invalid one.
  const TDeviceNodeData* Data(const QModelIndex& index) const;
  QModelIndex IGBTNode() const { return RootIndex(0); }
  QModelIndex DiodeNode() const { return RootIndex(1); }
  QModelIndex ResistorNode() const { return RootIndex(2); }
  // The device node of device `deviceIndex`, invalid when there is none.
  QModelIndex DeviceNode(int deviceIndex) const;
  // Every index in tree order (parents before their children).
  std::vector<QModelIndex> InTreeOrder() const;

  // Sorting by the node key, kept while nodes are added.
  std::optional<Qt::SortOrder> SortOrder() const { return sortOrder_; }
  // The compare key: text, manufacturer and name, blank-separated.
  static QString CompareKey(const TDeviceNodeData& data);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

  // Header texts (translated).
  void Retranslate();

 private:
  struct Node;
  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const Node* node, int column = 0) const;
  QModelIndex RootIndex(int which) const;
  QModelIndex Insert(Node* parent, TDeviceNodeData data);
  void SortChildren(Node* node);
  int InsertPosition(const Node* parent, const TDeviceNodeData& data) const;

  std::function<const TCircuitData*()> currentPreset_;
  std::unique_ptr<Node> root_;
  Node* roots_[3] = {nullptr, nullptr, nullptr};
  std::optional<Qt::SortOrder> sortOrder_;
  QStringList headers_;
};
