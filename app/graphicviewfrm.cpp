/*
 * Draws the devices as blocks and turns mouse input into changes of the device list. The paint
 * area forwards its events to the view, whose handlers change positions, selection flags and chip
 * counts; the next timer tick composes a frame from that state in Buffer, and paintEvent copies it
 * to the screen. The handlers share two indices: mouseOverIndex_ is the block under the pointer,
 * found by a move, and mouseOnIndex_ is the block held, taken from it on a press and reset on
 * release. A press on empty ground starts a selection rectangle in auswahl_ instead.
 */
#include "app/graphicviewfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "app/devicetreepanel.h"
#include "app/mainfrm.h"
#include "engine/devices.h"
#include "engine/helpers.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

Tgraphicviewform* graphicviewform = nullptr;

namespace {

// Three fine steps of 13 pixels. A 40 pixel block that starts on a strong line ends exactly on the
// next one, as it covers X to X + 39.
constexpr int kTileStep = 39;
// Modifiers are masked with this before they are compared with ==, so that another flag, such as
// the keypad one, does not make a plain click look modified.
const Qt::KeyboardModifiers kKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The background tile: a fine grid with a stronger line every block size.
QImage MakeTile() {
  QImage tile(57, 49, QImage::Format_RGB32);
  tile.fill(QColor(247, 249, 251));
  QPainter p(&tile);
  for (int x = 0; x < tile.width(); x += 13) {
    p.setPen(x % kTileStep == 0 ? QColor(205, 213, 222) : QColor(229, 234, 239));
    p.drawLine(x, 0, x, tile.height() - 1);
  }
  for (int y = 0; y < tile.height(); y += 13) {
    p.setPen(y % kTileStep == 0 ? QColor(205, 213, 222) : QColor(229, 234, 239));
    p.drawLine(0, y, tile.width() - 1, y);
  }
  return tile;
}

QImage BlockPicture(const char* icon) {
  return ZPixmap(icon, QSize(Tgraphicviewform::kBlockSize, Tgraphicviewform::kBlockSize)).toImage();
}

// The formatting functions take a single char, so a decimal point that has no Latin-1 form
// (toLatin1 gives 0), or an empty one, falls back to a comma.
char DecimalSeparator() {
  const QString p = QLocale().decimalPoint();
  return !p.isEmpty() && p.at(0).toLatin1() ? p.at(0).toLatin1() : ',';
}

// Both edges count as inside: a block at X = 100 is hit from 100 to 139.
bool Contains(const TDevice& d, const QPoint& pos) {
  return pos.x() >= d.X && pos.x() <= d.X + Tgraphicviewform::kBlockSize - 1 && pos.y() >= d.Y &&
         pos.y() <= d.Y + Tgraphicviewform::kBlockSize - 1;
}

// The index of the combo box is used directly as the index into CircuitData, so both must keep the
// same order. Gives null without a main window, with nothing selected (-1) or with an index past
// the end; callers must check for it. They look the preset up anew each time and do not keep the
// pointer.
TCircuitData* SelectedPreset() {
  if (!mainform || !mainform->PresetBox) return nullptr;
  const int i = mainform->PresetBox->currentIndex();
  auto& presets = Engine().CircuitData;
  if (i < 0 || static_cast<size_t>(i) >= presets.size()) return nullptr;
  return &presets[static_cast<size_t>(i)];
}

}  // namespace

// ----------------------------------------------------------------- paint box

TGraphicPaintBox::TGraphicPaintBox(Tgraphicviewform& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("PaintBox1"));
  // Without tracking, moves would arrive only while a button is held, and the block under the
  // pointer could not be found before a press.
  setMouseTracking(true);
  // Qt does not clear the area before painting, which would flicker at 20 frames a second.
  // paintEvent therefore draws the frame, or a flat fill while none has been composed.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphicPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (view_.Buffer.isNull()) p.fillRect(rect(), QColor(247, 249, 251));
  else p.drawImage(0, 0, view_.Buffer);
}

void TGraphicPaintBox::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  RunCommand([&] { view_.PaintBox1MouseMove(pos, e->buttons(), e->modifiers()); });
}

void TGraphicPaintBox::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  RunCommand([&] { view_.PaintBox1MouseDown(pos, e->buttons(), e->modifiers()); });
}

void TGraphicPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  RunCommand([&] { view_.PaintBox1MouseUp(pos); });
}

void TGraphicPaintBox::mouseDoubleClickEvent(QMouseEvent*) {
  RunCommand([&] { view_.PaintBox1DblClick(); });
}

void TGraphicPaintBox::wheelEvent(QWheelEvent* e) {
  // Some platforms turn a wheel with Alt into a horizontal one.
  const QPoint d = e->angleDelta();
  const int delta = d.y() != 0 ? d.y() : d.x();
  // The sign alone counts: a delta of 120 and one of 360 both make one step.
  if (delta != 0) RunCommand([&] { view_.PaintBox1MouseWheel(delta > 0 ? 1 : -1, e->modifiers()); });
  e->accept();
}

void TGraphicPaintBox::leaveEvent(QEvent*) {
  RunCommand([&] { view_.PaintBox1MouseLeave(); });
}

// ---------------------------------------------------------------------- view

Tgraphicviewform::Tgraphicviewform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("graphicviewform"));
  BindText(this, "Grafische Ansicht");
  resize(632, 450);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  PaintBox1 = new TGraphicPaintBox(*this, this);
  v->addWidget(PaintBox1, 1);
  auto* bar = new QWidget(this);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(6, 3, 6, 3);
  RasterCheckbox = new QCheckBox(bar);
  RasterCheckbox->setObjectName(QStringLiteral("RasterCheckbox"));
  BindText(RasterCheckbox, "Raster verwenden");
  RasterCheckbox->setChecked(true);
  auto* label = new QLabel(bar);
  BindText(label, "Rastergröße:");
  RasterEdit = new QSpinBox(bar);
  RasterEdit->setObjectName(QStringLiteral("RasterEdit"));
  // The minimum of 1 keeps a grid size of 0 away from SnapToGrid. The starting value 13 matches
  // the fine lines of the tile.
  RasterEdit->setRange(1, 156);
  RasterEdit->setValue(13);
  h->addWidget(RasterCheckbox);
  h->addSpacing(12);
  h->addWidget(label);
  h->addWidget(RasterEdit);
  h->addStretch(1);
  v->addWidget(bar);

  Image321 = MakeTile();
  igbticon = BlockPicture("device_igbt");
  mosfeticon = BlockPicture("device_mosfet");
  diodeicon = BlockPicture("device_diode");
  resistoricon = BlockPicture("device_resistor");

  RepaintTimer = new QTimer(this);
  RepaintTimer->setObjectName(QStringLiteral("RepaintTimer"));
  // The timer is started by showEvent and stopped by hideEvent, so a hidden window composes no
  // frames.
  RepaintTimer->setInterval(50);
  connect(RepaintTimer, &QTimer::timeout, this, [this] { RunCommand([this] { RepaintTimerTimer(); }); });
}

void Tgraphicviewform::Retranslate() { RetranslateBound(this); }

void Tgraphicviewform::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RepaintTimer->start();
}

void Tgraphicviewform::hideEvent(QHideEvent* event) {
  RepaintTimer->stop();
  QWidget::hideEvent(event);
}

// For g = 13, c = 19 gives 1.46 and so 13, while c = 20 gives 1.54 and so 26. A grid size of 0 or
// less returns c unchanged, which also avoids the division by zero. The product is formed in long
// long and clamped, as rounding up near the end of the int range could overflow.
int Tgraphicviewform::SnapToGrid(int c, int g) {
  if (g <= 0) return c;
  const double q = static_cast<double>(c) / g;
  const double whole = std::trunc(q);
  const long long n = static_cast<long long>(whole) + (q - whole >= 0.5 ? 1 : 0);
  return ClampToInt(static_cast<long long>(g) * n);
}

void Tgraphicviewform::RepaintDeviceTree() {
  if (mainform && mainform->DeviceTreePanel) mainform->DeviceTreePanel->RepaintTree();
}

// ---------------------------------------------------------------- mouse

void Tgraphicviewform::SelectInRectangle(bool add) {
  // The rectangle may be drawn in any direction, so its corners are sorted first.
  const int l = std::min(auswahl_[0], auswahl_[2]), r = std::max(auswahl_[0], auswahl_[2]);
  const int t = std::min(auswahl_[1], auswahl_[3]), b = std::max(auswahl_[1], auswahl_[3]);
  for (TDevice& d : Engine().Devices) {
    // The centre of a block decides, not its outline, and it must lie strictly inside: a block at
    // X = 100 has its centre at 119, so a right edge at 119 misses it and one at 120 takes it.
    const int cx = d.X + 19, cy = d.Y + 19;
    const bool inside = cx > l && cx < r && cy > t && cy < b;
    // This runs on each move of the rectangle. When adding, a block once caught stays selected
    // even if the rectangle shrinks again; otherwise the selection follows the rectangle.
    if (add) d.Selected = d.Selected || inside;
    else d.Selected = inside;
  }
}

void Tgraphicviewform::PaintBox1MouseMove(const QPoint& pos, Qt::MouseButtons buttons,
                                          Qt::KeyboardModifiers modifiers) {
  auto& devices = Engine().Devices;
  // While a block is held, neither the hover index nor the old positions may change: the drag
  // below measures from the positions at the press.
  if (mouseOnIndex_ < 0) {
    mouseOverIndex_ = -1;
    for (size_t i = 0; i < devices.size(); ++i) {
      TDevice& d = devices[i];
      d.Xoldpos = d.X;
      d.Yoldpos = d.Y;
      // No break here: where blocks overlap the last match wins, which is the one drawn on top, as
      // the frame draws the devices in list order.
      if (Contains(d, pos)) mouseOverIndex_ = static_cast<int>(i);
    }
  }
  const Qt::KeyboardModifiers keys = modifiers & kKeys;
  // The left button must be the only one held. With Ctrl or Alt neither a drag nor a rectangle
  // goes on, which leaves Ctrl free for toggling the selection.
  const bool left = buttons == Qt::LeftButton && keys == Qt::NoModifier;
  const bool shiftLeft = buttons == Qt::LeftButton && keys == Qt::ShiftModifier;
  if (left || shiftLeft) {
    // The list can be shorter than at the press, so the held index is checked against its present
    // size.
    if (mouseOnIndex_ < 0 || static_cast<size_t>(mouseOnIndex_) >= devices.size()) {
      if (selecting_) {
        auswahl_[2] = pos.x();
        auswahl_[3] = pos.y();
        SelectInRectangle(shiftLeft);
      }
    } else {
      // The offset is taken from the press, not from the last move, so nothing adds up over many
      // moves: a block at 100, pressed at 110 with the pointer now at 150, goes to 100 + 40 = 140.
      const QPoint offset = pos - MouseDownPoint;
      TDevice& dragged = devices[static_cast<size_t>(mouseOnIndex_)];
      dragged.X = ClampToInt(static_cast<long long>(dragged.Xoldpos) + offset.x());
      dragged.Y = ClampToInt(static_cast<long long>(dragged.Yoldpos) + offset.y());
      // The selected blocks move by the same offset and keep their distances. The held block moves
      // even when it is not selected; if it is, this sets the same position again.
      for (TDevice& d : devices)
        if (d.Selected) {
          d.X = ClampToInt(static_cast<long long>(d.Xoldpos) + offset.x());
          d.Y = ClampToInt(static_cast<long long>(d.Yoldpos) + offset.y());
        }
    }
  }
  RepaintDeviceTree();
}

void Tgraphicviewform::PaintBox1MouseDown(const QPoint& pos, Qt::MouseButtons buttons,
                                          Qt::KeyboardModifiers modifiers) {
  auto& devices = Engine().Devices;
  MouseDownPoint = pos;
  // The block is not searched for here: the press relies on the hover index that the last move
  // found.
  mouseOnIndex_ = mouseOverIndex_;
  // The old positions are taken again because the last release may have snapped the blocks with no
  // move since.
  for (TDevice& d : devices) {
    d.Xoldpos = d.X;
    d.Yoldpos = d.Y;
  }
  const Qt::KeyboardModifiers keys = modifiers & kKeys;
  const bool leftButton = buttons == Qt::LeftButton;
  if (mouseOverIndex_ >= 0 && static_cast<size_t>(mouseOverIndex_) < devices.size()) {
    TDevice& d = devices[static_cast<size_t>(mouseOverIndex_)];
    if (leftButton && keys == Qt::ControlModifier) d.Selected = !d.Selected;
    // A press with any button also shows the device in the tree; collapsing first leaves just the
    // branch that the selection opens.
    if (mainform && mainform->DeviceTreePanel) {
      mainform->DeviceTreePanel->VST->collapseAll();
      mainform->VSTSelectDevice(d.ID);
    }
  } else {
    // Shift and Ctrl keep the present selection, so a rectangle or further clicks can add to it.
    const bool keep = leftButton && (keys == Qt::ShiftModifier || keys == Qt::ControlModifier);
    if (!keep)
      for (TDevice& d : devices) d.Selected = false;
    // The rectangle starts with both corners at the press and grows with the moves.
    auswahl_[0] = auswahl_[2] = pos.x();
    auswahl_[1] = auswahl_[3] = pos.y();
    selecting_ = true;
  }
  RepaintDeviceTree();
}

void Tgraphicviewform::PaintBox1MouseUp(const QPoint& pos) {
  mouseOnIndex_ = -1;
  auswahl_[0] = auswahl_[2] = pos.x();
  auswahl_[1] = auswahl_[3] = pos.y();
  selecting_ = false;
  // Snapping waits for the release, so a drag follows the pointer smoothly. It covers the whole
  // device list, not just the blocks that were moved.
  if (RasterCheckbox->isChecked()) {
    const int g = RoundToInt(RasterEdit->value());
    for (TDevice& d : Engine().Devices) {
      d.X = SnapToGrid(d.X, g);
      d.Y = SnapToGrid(d.Y, g);
    }
  }
}

// Leaving the area ends a drag where it stands, without snapping, and collapses the rectangle to
// its starting corner. The selection made so far stays.
void Tgraphicviewform::PaintBox1MouseLeave() {
  mouseOnIndex_ = -1;
  selecting_ = false;
  auswahl_[2] = auswahl_[0];
  auswahl_[3] = auswahl_[1];
}

void Tgraphicviewform::PaintBox1DblClick() {
  auto& devices = Engine().Devices;
  if (mouseOverIndex_ < 0 || static_cast<size_t>(mouseOverIndex_) >= devices.size() || !mainform) return;
  // A drag or rectangle is ended before the configuration opens, so that later moves do not carry
  // a block along.
  mouseOnIndex_ = -1;
  selecting_ = false;
  mainform->VSTSelectDevice(devices[static_cast<size_t>(mouseOverIndex_)].ID);
  mainform->DeviceTreePanel->DeviceConfigBtnClick();
}

// Ctrl turns the chips in series, Alt those in parallel, each by one per call. Needs a block under
// the pointer and a selected preset. The counts are changed in a working copy, written back to the
// preset, and the system is calculated again so that losses and temperatures fit the new counts.
void Tgraphicviewform::PaintBox1MouseWheel(int steps, Qt::KeyboardModifiers modifiers) {
  auto& devices = Engine().Devices;
  TCircuitData* preset = SelectedPreset();
  if (mouseOverIndex_ < 0 || static_cast<size_t>(mouseOverIndex_) >= devices.size() || !preset) return;
  const TDevice& d = devices[static_cast<size_t>(mouseOverIndex_)];
  DeviceSetup = GetDeviceSetup(*preset, d);
  const Qt::KeyboardModifiers keys = modifiers & kKeys;
  // Counts stop at their bounds: never below 0, chips in series not above 65535.
  if (steps > 0) {
    if (keys == Qt::ControlModifier && DeviceSetup.UsedChipsInSerial < 65535) ++DeviceSetup.UsedChipsInSerial;
    if (keys == Qt::AltModifier) DeviceSetup.UsedChipsInParallel += 1;
  } else if (steps < 0) {
    if (keys == Qt::ControlModifier && DeviceSetup.UsedChipsInSerial > 0) --DeviceSetup.UsedChipsInSerial;
    // The parallel count may be fractional, so a step down from 0.5 ends at 0, not at -0.5.
    if (keys == Qt::AltModifier && DeviceSetup.UsedChipsInParallel > 0)
      DeviceSetup.UsedChipsInParallel = std::max(0.0, DeviceSetup.UsedChipsInParallel - 1);
  }
  // Only the count that was turned changes; the other values stay as stored.
  const bool serial = keys == Qt::ControlModifier, parallel = keys == Qt::AltModifier;
  SetDeviceSetup(*preset, d, serial ? std::optional<double>(DeviceSetup.UsedChipsInSerial) : std::nullopt,
                 parallel ? std::optional<double>(DeviceSetup.UsedChipsInParallel) : std::nullopt, std::nullopt);
  if (mainform) mainform->CalcCurrentSystem();
}

// ----------------------------------------------------------------- frame

void Tgraphicviewform::RedrawBackground(const QSize& size) {
  BackgroundBuffer = QImage(size, QImage::Format_RGB32);
  Buffer = QImage(size, QImage::Format_RGB32);
  BackgroundBuffer.fill(QColor(247, 249, 251));
  QPainter p(&BackgroundBuffer);
  // Rounding down is harmless, as the loops include the last index and a tile is wider than its
  // step: for a width of 632, 16.2 becomes 16, and the last tile starts at 624 and reaches past
  // the edge.
  const int columns = RoundToInt(size.width() / static_cast<double>(kTileStep));
  const int rows = RoundToInt(size.height() / static_cast<double>(kTileStep));
  for (int c = 0; c <= columns; ++c)
    for (int r = 0; r <= rows; ++r) p.drawImage(c * kTileStep, r * kTileStep, Image321);
}

void Tgraphicviewform::DrawDevice(QPainter& p, const TDevice& d, int index, const TCircuitData* preset) {
  const char sep = DecimalSeparator();
  auto Q = [](const std::string& s) { return QString::fromStdString(s); };
  // drawText places the baseline, so adding the ascent lets the positions below mean the top of
  // the text. The metrics come from the painter's font, which the caller must set before.
  const QFontMetrics fm(p.font());
  auto text = [&](int x, int y, const QString& s) { p.drawText(x, y + fm.ascent(), s); };

  switch (d.DeviceType) {
    case DeviceIGBT: p.drawImage(d.X, d.Y, igbticon); break;
    case DeviceMOSFET: p.drawImage(d.X, d.Y, mosfeticon); break;
    case DeviceDiode: p.drawImage(d.X, d.Y, diodeicon); break;
    case DeviceResistor: p.drawImage(d.X, d.Y, resistoricon); break;
    default: break;
  }
  // The block under the pointer is blue even when it is selected; red shows on the other selected
  // ones.
  const QColor colour = index == mouseOverIndex_ ? Qt::blue : d.Selected ? Qt::red : Qt::black;
  p.setPen(colour);
  text(d.X + 1, d.Y - 36, Q(d.Identifier));
  text(d.X + 1, d.Y - 24, Q(d.Manufacturer));
  text(d.X + 1, d.Y - 12, Q(d.Name));

  // The loss is shown for one unit with the multiplier as text, not multiplied in.
  const QString times = QStringLiteral("W x") + QString::number(d.lossmultiplicator);
  auto loss = [&](const char* caption, double value) {
    return QLatin1String(caption) + Q(FormatEngineering(2, false, value, sep)) + times;
  };
  switch (d.DeviceType) {
    case DeviceIGBT:
    case DeviceMOSFET:
      text(d.X + 1, d.Y + 41, loss("Pcond: ", d.ConductionLossValue));
      text(d.X + 1, d.Y + 53, loss("Pswon: ", d.SwitchOnLossValue));
      text(d.X + 1, d.Y + 65, loss("Pswoff: ", d.SwitchOffLossValue));
      break;
    case DeviceDiode:
      text(d.X + 1, d.Y + 41, loss("Pcond: ", d.ConductionLossValue));
      text(d.X + 1, d.Y + 53, loss("Pswrec: ", d.SwitchRecLossValue));
      break;
    case DeviceResistor:
      // A resistor with AC loss estimation carries its winding loss in the conduction field and
      // its core loss in the switch-on field.
      if (d.ResistorLosses.UseACLossEstimation) {
        text(d.X + 1, d.Y + 41, loss("Ploss_winding: ", d.ConductionLossValue));
        text(d.X + 1, d.Y + 53, loss("Ploss_core: ", d.SwitchOnLossValue));
      } else {
        text(d.X + 1, d.Y + 41, loss("Ploss: ", d.ConductionLossValue));
      }
      break;
    default: break;
  }

  if (preset) {
    // Reading the setup leaves the preset as it is.
    DeviceSetup = LookupDeviceSetup(*preset, d);
    // With real modules the text shows the count that CountedParallelChips derives, otherwise the
    // stored one, which may be fractional.
    const bool real = Engine().CalcSettings.UseRealModules;
    const QString parallel =
        real ? Q(FormatFixed(CountedParallelChips(d, DeviceSetup.UsedChipsInParallel, true), 15, 0, sep))
             : Q(FormatFixed(DeviceSetup.UsedChipsInParallel, 9, 3, sep));
    text(d.X + 41, d.Y + 2,
         QStringLiteral("S: ") + QString::number(DeviceSetup.UsedChipsInSerial) + QStringLiteral("x P: ") + parallel +
             qzt("x"));
    // 100 mm² make 1 cm²: a chip area of 80 with 2 in series and 3 in parallel gives 0.8 * 2 * 3 =
    // 4.8 cm².
    const double area = d.Chiparea / 100 * DeviceSetup.UsedChipsInSerial * DeviceSetup.UsedChipsInParallel;
    text(d.X + 41, d.Y + 14, QStringLiteral("A: ") + Q(FormatFixed(area, 7, 2, sep)) + qzt(" cm²"));
  }

  const double T = d.CalculatedJunctionTemperature;
  const int M = d.MaxJunctionTemperature;
  const QString t = QStringLiteral("T: ") + QString::number(RoundToInt(T)) + QStringLiteral("°C");
  // With a limit of 150, a temperature of 140 is drawn plainly in the colour of the block, 147
  // bold in orange, and 151 bold in red with the limit behind it.
  if (T > M || T > M - 5) {
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    if (T > M) {
      p.setPen(Qt::red);
      text(d.X + 41, d.Y + 26, t + QStringLiteral(" > ") + QString::number(M) + QStringLiteral("°C"));
    } else {
      p.setPen(QColor(255, 128, 0));
      text(d.X + 41, d.Y + 26, t);
    }
    // The painter goes on to the next device, whose texts and metrics would otherwise be bold too.
    bold.setBold(false);
    p.setFont(bold);
    p.setPen(Qt::black);
  } else {
    text(d.X + 41, d.Y + 26, t);
  }
}

void Tgraphicviewform::RepaintTimerTimer() {
  const QSize size = PaintBox1->size();
  // An empty area would give null images, which cannot be painted on.
  if (size.isEmpty()) return;
  if (BackgroundBuffer.size() != size) RedrawBackground(size);
  // A fresh copy wipes the last frame; the tiles are laid again only when the size changes.
  Buffer = BackgroundBuffer.copy();
  QPainter p(&Buffer);
  QFont font = p.font();
  font.setPointSize(7);
  p.setFont(font);
  const TCircuitData* preset = SelectedPreset();
  const auto& devices = Engine().Devices;
  for (size_t i = 0; i < devices.size(); ++i) DrawDevice(p, devices[i], static_cast<int>(i), preset);
  if (selecting_) {
    // With a black pen this mode inverts the pixels beneath, so the dotted line shows on the light
    // grid as well as on dark text.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    const int l = std::min(auswahl_[0], auswahl_[2]), r = std::max(auswahl_[0], auswahl_[2]);
    const int t = std::min(auswahl_[1], auswahl_[3]), b = std::max(auswahl_[1], auswahl_[3]);
    p.drawRect(l, t, r - l, b - t);
  }
  // Painting must be finished before the image is shown: repaint calls paintEvent at once, and
  // that reads Buffer.
  p.end();
  PaintBox1->repaint();
}
