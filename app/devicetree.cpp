/*
 * Turns the engine's device list into a sortable tree for Qt views and supplies the texts, icons
 * and alignment of its cells. Rebuild creates the nodes from scratch, while the Add methods insert
 * single nodes that mirror entries already in the device list. A QModelIndex carries a raw Node
 * pointer, and NodeOf and IndexOf translate between the two, with the hidden root standing for the
 * invalid index. Nodes refer to devices by position, so a change of positions in the device list
 * calls for a Rebuild. Once sort has run, its order is kept for later insertions and rebuilds.
 */
#include "app/devicetree.h"

#include <QLocale>
#include <algorithm>

#include "engine/devices.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/images.h"
#include "platform/gui/qtext.h"

// A node owns its children through unique_ptr, so its address stays the same when siblings are
// inserted or sorted. Model indexes depend on that, as they hold this address. The parent pointer
// does not own.
struct TDeviceTreeModel::Node {
  TDeviceNodeData data;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;

  // The row is searched for, not stored, so moving nodes leaves no stale numbers. The cost grows
  // with the number of siblings.
  int Row() const {
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
      if (parent->children[i].get() == this) return static_cast<int>(i);
    return 0;
  }
};

namespace {

// Gives nullptr for a position outside the list, including the -1 that root nodes carry. The
// result points into the device list, so use it at once and do not keep it.
const TDevice* DeviceAt(int index) {
  const auto& devices = Engine().Devices;
  if (index < 0 || static_cast<size_t>(index) >= devices.size()) return nullptr;
  return &devices[static_cast<size_t>(index)];
}

}  // namespace

int DeviceImageIndex(uint8_t deviceType, bool selected) {
  switch (deviceType) {
    case DeviceIGBT: return selected ? img::IGBTSelected : img::IGBT;
    case DeviceMOSFET: return selected ? img::MOSFETSelected : img::MOSFET;
    case DeviceDiode: return selected ? img::DiodeSelected : img::Diode;
    case DeviceResistor: return selected ? img::ResistorSelected : img::Resistor;
    default: return -1;
  }
}

// Without a preset or a device the count is 0 and still gets its "x". With real modules the count
// passes through CountedParallelChips and is formatted with 0 instead of 3 as the decimals
// argument.
QString ParallelColumnText(const TCircuitData* preset, int deviceIndex, bool realModules, QChar decimalPoint) {
  const TDevice* d = DeviceAt(deviceIndex);
  double parallel = 0;
  if (preset && d) parallel = LookupDeviceSetup(*preset, *d).UsedChipsInParallel;
  // toLatin1 yields 0 for a character outside Latin-1, such as the Arabic decimal separator
  // U+066B; the comma is used then.
  const char sep = decimalPoint.toLatin1() ? decimalPoint.toLatin1() : ',';
  std::string text;
  if (realModules)
    text = FormatFixed(d ? CountedParallelChips(*d, parallel, true) : 0.0, 15, 0, sep);
  else
    text = FormatFixed(parallel, 15, 3, sep);
  return QString::fromStdString(text) + QLatin1Char('x');
}

QString SerialColumnText(const TCircuitData* preset, int deviceIndex) {
  const TDevice* d = DeviceAt(deviceIndex);
  long long serial = 0;
  if (preset && d) serial = LookupDeviceSetup(*preset, *d).UsedChipsInSerial;
  return QString::fromStdString(FormatInt(serial)) + QLatin1Char('x');
}

// The hidden root exists from here on, but roots_ stays null until Rebuild, which therefore has to
// run before AddDeviceNode.
TDeviceTreeModel::TDeviceTreeModel(std::function<const TCircuitData*()> currentPreset, QObject* parent)
    : QAbstractItemModel(parent), currentPreset_(std::move(currentPreset)), root_(std::make_unique<Node>()) {
  Retranslate();
}

// Defined here because unique_ptr needs the complete Node to delete it, and the header only
// declares that type.
TDeviceTreeModel::~TDeviceTreeModel() = default;

// Renews the column headers only. The texts of the root nodes are translated in Rebuild.
void TDeviceTreeModel::Retranslate() {
  headers_ = {qzt("Bezeichnung"), qzt("Hersteller"), qzt("Name"), qzt("Parallel"), qzt("Seriell")};
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString TDeviceTreeModel::CompareKey(const TDeviceNodeData& d) {
  return d.NodeText + QLatin1Char(' ') + d.Manufacturer + QLatin1Char(' ') + d.Name;
}

TDeviceTreeModel::Node* TDeviceTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex TDeviceTreeModel::IndexOf(const Node* node, int column) const {
  if (!node || node == root_.get()) return {};
  return createIndex(node->Row(), column, const_cast<Node*>(node));
}

QModelIndex TDeviceTreeModel::RootIndex(int which) const { return IndexOf(roots_[which]); }

// An index of another model, such as a proxy, is refused, because its internal pointer would not
// be a Node.
const TDeviceNodeData* TDeviceTreeModel::Data(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  return &NodeOf(index)->data;
}

// Finds the first sibling that has to come after the new node, or the end. Ascending with A and C
// present, B compares greater than A and less than C and gets row 1. An equal key goes behind its
// equals, as in the stable sort. This needs siblings that are already in order.
int TDeviceTreeModel::InsertPosition(const Node* parent, const TDeviceNodeData& data) const {
  const auto& c = parent->children;
  if (!sortOrder_) return static_cast<int>(c.size());
  const QString key = CompareKey(data);
  for (size_t i = 0; i < c.size(); ++i) {
    const int cmp = QString::compare(key, CompareKey(c[i]->data), Qt::CaseInsensitive);
    if (*sortOrder_ == Qt::AscendingOrder ? cmp < 0 : cmp > 0) return static_cast<int>(i);
  }
  return static_cast<int>(c.size());
}

QModelIndex TDeviceTreeModel::Insert(Node* parent, TDeviceNodeData data) {
  const int row = InsertPosition(parent, data);
  // Qt needs the row announced before the children change, so the position is worked out first.
  beginInsertRows(IndexOf(parent), row, row);
  auto node = std::make_unique<Node>();
  node->data = std::move(data);
  node->parent = parent;
  // Keep the address now; node is empty after the move.
  Node* raw = node.get();
  parent->children.insert(parent->children.begin() + row, std::move(node));
  endInsertRows();
  return IndexOf(raw);
}

void TDeviceTreeModel::Rebuild() {
  beginResetModel();
  // This deletes all old nodes, so pointers from earlier indexes dangle. The surrounding reset
  // tells views to drop them.
  root_ = std::make_unique<Node>();
  const char* const rootTexts[] = {zt_noop("Schalter"), zt_noop("Dioden"), zt_noop("Widerstände")};
  for (int i = 0; i < 3; ++i) {
    auto node = std::make_unique<Node>();
    node->data.NodeText = qzt(rootTexts[i]);
    node->parent = root_.get();
    // roots_ remembers the node and not its row, so IGBTNode and its siblings still find it after
    // sorting.
    roots_[i] = node.get();
    root_->children.push_back(std::move(node));
  }
  const auto& devices = Engine().Devices;
  for (size_t i = 0; i < devices.size(); ++i) {
    const TDevice& d = devices[i];
    Node* parent = root_.get();
    // A type without a root of its own, such as a MOSFET, stays at the top level beside the three
    // roots.
    switch (d.DeviceType) {
      case DeviceIGBT: parent = roots_[0]; break;
      case DeviceDiode: parent = roots_[1]; break;
      case DeviceResistor: parent = roots_[2]; break;
      default: break;
    }
    auto node = std::make_unique<Node>();
    node->data = {QString::fromStdString(d.Identifier), QString::fromStdString(d.Manufacturer),
                  QString::fromStdString(d.Name), NodeDevice, static_cast<int>(i), -1};
    node->parent = parent;
    for (size_t j = 0; j < d.LossFractions.size(); ++j) {
      auto child = std::make_unique<Node>();
      child->data = {QString::fromStdString(d.LossFractions[j].Description), {}, {}, NodeLossFraction,
                     static_cast<int>(i), static_cast<int>(j)};
      child->parent = node.get();
      node->children.push_back(std::move(child));
    }
    parent->children.push_back(std::move(node));
  }
  // The nodes were appended in list order, so an order chosen earlier has to be applied again.
  if (sortOrder_) SortChildren(root_.get());
  endResetModel();
}

QModelIndex TDeviceTreeModel::AddDeviceNode(int deviceIndex) {
  const TDevice* d = DeviceAt(deviceIndex);
  if (!d) return {};
  Node* parent = root_.get();
  switch (d->DeviceType) {
    case DeviceIGBT: parent = roots_[0]; break;
    case DeviceDiode: parent = roots_[1]; break;
    case DeviceResistor: parent = roots_[2]; break;
    default: break;
  }
  return Insert(parent, {QString::fromStdString(d->Identifier), QString::fromStdString(d->Manufacturer),
                         QString::fromStdString(d->Name), NodeDevice, deviceIndex, -1});
}

// Returns an invalid index and adds nothing unless the node is a device node and the fraction
// exists in that device.
QModelIndex TDeviceTreeModel::AddLossFractionNode(const QModelIndex& deviceNode, int lossFractionIndex) {
  const TDeviceNodeData* dn = Data(deviceNode);
  if (!dn || dn->Kind != NodeDevice) return {};
  const TDevice* d = DeviceAt(dn->DeviceIndex);
  if (!d || lossFractionIndex < 0 || static_cast<size_t>(lossFractionIndex) >= d->LossFractions.size()) return {};
  const auto& lf = d->LossFractions[static_cast<size_t>(lossFractionIndex)];
  return Insert(NodeOf(deviceNode.siblingAtColumn(0)),
                {QString::fromStdString(lf.Description), {}, {}, NodeLossFraction, dn->DeviceIndex, lossFractionIndex});
}

void TDeviceTreeModel::SetNodeTexts(const QModelIndex& index, const QString& text, const QString& manufacturer,
                                    const QString& name) {
  if (!index.isValid()) return;
  Node* n = NodeOf(index);
  n->data.NodeText = text;
  n->data.Manufacturer = manufacturer;
  n->data.Name = name;
  // Covers the whole row. The node keeps its place even if the new key sorts elsewhere, until the
  // next sort or Rebuild.
  emit dataChanged(IndexOf(n, 0), IndexOf(n, ColumnCount - 1));
}

QModelIndex TDeviceTreeModel::DeviceNode(int deviceIndex) const {
  for (const QModelIndex& i : InTreeOrder()) {
    const TDeviceNodeData* d = Data(i);
    // The kind has to be checked too, since loss-fraction nodes carry the DeviceIndex of their
    // device.
    if (d->Kind == NodeDevice && d->DeviceIndex == deviceIndex) return i;
  }
  return {};
}

std::vector<QModelIndex> TDeviceTreeModel::InTreeOrder() const {
  std::vector<QModelIndex> out;
  std::function<void(const Node*)> visit = [&](const Node* n) {
    for (const auto& c : n->children) {
      out.push_back(IndexOf(c.get()));
      visit(c.get());
    }
  };
  // The hidden root itself is not listed, only what hangs below it.
  visit(root_.get());
  return out;
}

QModelIndex TDeviceTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const Node* p = NodeOf(parent);
  if (row < 0 || column < 0 || column >= ColumnCount || static_cast<size_t>(row) >= p->children.size()) return {};
  return createIndex(row, column, p->children[static_cast<size_t>(row)].get());
}

QModelIndex TDeviceTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  // For a top-level node the parent is the hidden root, which IndexOf turns into the invalid index
  // Qt expects.
  return IndexOf(NodeOf(child)->parent);
}

int TDeviceTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt convention only column 0 has children.
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(NodeOf(parent)->children.size());
}

int TDeviceTreeModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant TDeviceTreeModel::data(const QModelIndex& index, int role) const {
  const TDeviceNodeData* n = Data(index);
  if (!n) return {};
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case ColText: return n->NodeText;
      case ColManufacturer: return n->Manufacturer;
      case ColName: return n->Name;
      case ColParallel:
        if (n->Kind != NodeDevice) return QString();
        return ParallelColumnText(currentPreset_(), n->DeviceIndex, Engine().CalcSettings.UseRealModules,
                                  QLocale().decimalPoint().at(0));
      case ColSerial:
        if (n->Kind != NodeDevice) return QString();
        return SerialColumnText(currentPreset_(), n->DeviceIndex);
      default: return {};
    }
  }
  // A loss-fraction node shows the image of its device, including the selected variant.
  if (role == Qt::DecorationRole && index.column() == ColText && n->Kind != NodeRoot) {
    const TDevice* d = DeviceAt(n->DeviceIndex);
    if (!d) return {};
    const int image = DeviceImageIndex(d->DeviceType, d->Selected);
    if (image < 0) return {};
    return ImageListIcon(image);
  }
  if (role == Qt::TextAlignmentRole && (index.column() == ColParallel || index.column() == ColSerial))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant TDeviceTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
    return headers_[section];
  return {};
}

// Requires sortOrder_ to be set. The roots are sorted as well: ascending, the German texts give
// Dioden, Schalter, Widerstände.
void TDeviceTreeModel::SortChildren(Node* node) {
  const bool ascending = *sortOrder_ == Qt::AscendingOrder;
  std::stable_sort(node->children.begin(), node->children.end(), [ascending](const auto& a, const auto& b) {
    const int cmp = QString::compare(CompareKey(a->data), CompareKey(b->data), Qt::CaseInsensitive);
    return ascending ? cmp < 0 : cmp > 0;
  });
  for (auto& c : node->children) SortChildren(c.get());
}

// The column is ignored; whichever header is clicked, the order follows CompareKey.
void TDeviceTreeModel::sort(int, Qt::SortOrder order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Read after the signal above, because views may create persistent indexes in response to it.
  const QModelIndexList before = persistentIndexList();
  std::vector<std::pair<Node*, int>> nodes;
  nodes.reserve(static_cast<size_t>(before.size()));
  // Remember nodes instead of rows. If a node moves from row 2 to row 0, IndexOf finds the new row
  // below and the selection stays on the same node.
  for (const QModelIndex& i : before) nodes.emplace_back(NodeOf(i), i.column());
  sortOrder_ = order;
  SortChildren(root_.get());
  QModelIndexList after;
  after.reserve(before.size());
  for (const auto& [node, column] : nodes) after << IndexOf(node, column);
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
