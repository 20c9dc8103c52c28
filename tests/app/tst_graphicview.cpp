// The graphic view: snapping, dragging the group, selecting with the
// rectangle and with clicks, chip counts by the wheel at their bounds, and a
// frame that shows the temperatures without changing the project.
#include <QCheckBox>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "app/devicetreepanel.h"
#include "app/graphicviewfrm.h"
#include "app/mainfrm.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "editors/igbteditfrm.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/statusbar.h"

namespace {

// Appends a device straight to the engine's list, bypassing the user interface, so a test that
// uses tree nodes must call RebuildDeviceTree afterwards. Callers keep the returned reference
// while placing further devices, which relies on push_back leaving the earlier elements where they
// are. X and Y are the block's top-left corner; its centre lies 19 pixels further right and down.
TDevice& Place(const std::string& id, int x, int y, uint8_t type = DeviceIGBT) {
  TDevice d = NewDevice(type);
  d.Identifier = id;
  d.X = x;
  d.Y = y;
  Engine().Devices.push_back(d);
  return Engine().Devices.back();
}

// Joins the identifiers in the order of placing, not of selecting. With one-letter identifiers the
// group fits in one string: clicking C into a group of A and B still gives "ABC".
QString SelectedIds() {
  QString s;
  for (const TDevice& d : Engine().Devices)
    if (d.Selected) s += QString::fromStdString(d.Identifier);
  return s;
}

// Moves the mouse to `to` with no button (hover), then presses there.
void Press(QWidget* w, const QPoint& at, Qt::KeyboardModifiers keys) {
  // The move without a button comes first, so the view can note the device under the mouse before
  // the press acts on it.
  SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier);
  SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, keys);
}

// Goes through a halfway point, so the view gets more than one move with the button down. With
// `release` false the button stays down and the caller can look at the state in the middle of the
// drag; it must then send the release itself, as RectangleSelects does.
void Drag(QWidget* w, const QPoint& from, const QPoint& to, Qt::KeyboardModifiers keys, bool release = true) {
  Press(w, from, keys);
  SendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, keys);
  SendMouse(w, QEvent::MouseMove, to, Qt::LeftButton, keys);
  if (release) SendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton, keys);
}

// Pixels of the frame within `r` close to the colour.
int PixelsLike(const QImage& frame, const QRect& r, const QColor& c) {
  int n = 0;
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
  // both loops.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor p = frame.pixelColor(x, y);
      // Each channel may be off by up to 39, which lets blended edge pixels count. Orange (255,
      // 128, 0) and red (255, 0, 0) differ by 128 in green, so one pixel cannot count as both.
      if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 && std::abs(p.blue() - c.blue()) < 40)
        ++n;
    }
  return n;
}

}  // namespace

// Drives the view with synthetic mouse and wheel events on its paint box and reads the outcome
// from Engine(), the device tree or the drawn buffer. Each test gets a freshly started program
// from init(), places its devices, and sends events in the order a user would cause them: hover,
// press, move, release.
class GraphicViewTest : public QObject {
  Q_OBJECT
 private:
  // Lives from init() to cleanup(). Main() dereferences it, so neither it nor the forms may be
  // used outside that span.
  std::unique_ptr<ProgramWindows> program_;
  Tmainform& Main() { return program_->main(); }
  QWidget* Area() { return graphicviewform->PaintBox1; }

 private slots:
  void init() {
    // Must run before StartProgram, so that settings kept from an earlier test do not reach the
    // new program.
    RemoveSettings();
    program_ = StartProgram();
    // Recalculation is not what these tests look at.
    Main().CalculateOnChangesCheckbox->setChecked(false);
    graphicviewform->show();
    QVERIFY(QTest::qWaitForWindowExposed(graphicviewform));
  }
  void cleanup() { program_.reset(); }

  void SnapToGrid_data() {
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("snapped");
    // 20 / 13 is 1.54 and goes to 2 * 13 = 26; in the next row 19 / 13 is 1.46 and goes to 13.
    QTest::newRow("20 on 13") << 20 << 13 << 26;
    QTest::newRow("19 on 13") << 19 << 13 << 13;
    QTest::newRow("45 on 13") << 45 << 13 << 39;
    QTest::newRow("on the grid") << 39 << 13 << 39;
    // 78 is exactly half of 156 and goes up, while 77 falls back to 0.
    QTest::newRow("a half goes up") << 78 << 156 << 156;
    QTest::newRow("just below a half") << 77 << 156 << 0;
    // The nearest multiple would be -26. The expected -13 fits adding half a grid and cutting
    // toward zero: -1.54 + 0.5 = -1.04, which becomes -1. Rounding with floor would break this
    // row.
    QTest::newRow("negative") << -20 << 13 << -13;
    QTest::newRow("small negative") << -6 << 13 << 0;
    QTest::newRow("grid 1") << 17 << 1 << 17;
  }

  void SnapToGrid() {
    QFETCH(int, c);
    QFETCH(int, grid);
    QFETCH(int, snapped);
    QCOMPARE(Tgraphicviewform::SnapToGrid(c, grid), snapped);
  }

  void DropSnapsEveryDevice_data() {
    QTest::addColumn<bool>("raster");
    QTest::newRow("grid") << true;
    QTest::newRow("no grid") << false;
  }

  void DropSnapsEveryDevice() {
    QFETCH(bool, raster);
    TDevice& moved = Place("A", 100, 100);
    TDevice& still = Place("B", 20, 45);
    graphicviewform->RasterCheckbox->setChecked(raster);
    Drag(Area(), {110, 110}, {130, 145}, Qt::NoModifier);
    // The drag is 20 right and 35 down, so A arrives at (120, 135). On a grid of 13 that becomes 9
    // * 13 = 117 and 10 * 13 = 130.
    QCOMPARE(QPoint(moved.X, moved.Y), raster ? QPoint(117, 130) : QPoint(120, 135));
    // B was not dragged, yet the drop puts it on the grid too: 20 goes to 26 and 45 to 39.
    QCOMPARE(QPoint(still.X, still.Y), raster ? QPoint(26, 39) : QPoint(20, 45));
    // After the release no device is held any more.
    QCOMPARE(graphicviewform->MouseOnIndex(), -1);
  }

  void DragMovesTheGroup() {
    // Snapping would blur the exact distances checked below; even D, which stays put, would go
    // from 300 to 23 * 13 = 299.
    graphicviewform->RasterCheckbox->setChecked(false);
    TDevice& a = Place("A", 100, 100);
    TDevice& b = Place("B", 300, 100);
    TDevice& c = Place("C", 100, 300);
    TDevice& d = Place("D", 300, 300);
    b.Selected = true;
    c.Selected = true;
    // Dragging a device outside the group moves it and the group alike.
    Drag(Area(), {120, 120}, {146, 133}, Qt::NoModifier);
    // The mouse travels by (26, 13). A moves because it is held, B and C because they are
    // selected, and D, which is neither, stays.
    QCOMPARE(QPoint(a.X, a.Y), QPoint(126, 113));
    QCOMPARE(QPoint(b.X, b.Y), QPoint(326, 113));
    QCOMPARE(QPoint(c.X, c.Y), QPoint(126, 313));
    QCOMPARE(QPoint(d.X, d.Y), QPoint(300, 300));
    // Dragging A does not add it to the group.
    QCOMPARE(SelectedIds(), QString("BC"));
  }

  void RectangleSelects_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Centres: A (119, 119), B (219, 119), C (319, 319); every corner lies
    // beside the blocks.
    QTest::newRow("top-left to bottom-right") << QPoint(90, 90) << QPoint(230, 150) << 0 << "C" << "AB";
    QTest::newRow("bottom-right to top-left") << QPoint(230, 150) << QPoint(90, 90) << 0 << "C" << "AB";
    // A's centre x of 119 equals the left edge and does not count as inside; B's 219 does. The
    // next row checks the same for the bottom edge with y = 119.
    QTest::newRow("centre on the left edge") << QPoint(119, 90) << QPoint(300, 150) << 0 << "" << "B";
    QTest::newRow("centre on the bottom edge") << QPoint(90, 90) << QPoint(300, 119) << 0 << "" << "";
    // Shift keeps C, which lies outside the rectangle; the next row has the same rectangle without
    // the key and loses C.
    QTest::newRow("shift adds") << QPoint(90, 90) << QPoint(130, 150) << int(Qt::ShiftModifier) << "C" << "AC";
    QTest::newRow("plain replaces") << QPoint(90, 90) << QPoint(130, 150) << 0 << "C" << "A";
  }

  void RectangleSelects() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, keys);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Place("A", 100, 100).Selected = before.contains('A');
    Place("B", 200, 100).Selected = before.contains('B');
    Place("C", 300, 300).Selected = before.contains('C');
    Main().RebuildDeviceTree();
    // The button is still down here: the selection has to follow the rectangle during the drag,
    // and the later release must leave it as it is.
    Drag(Area(), from, to, Qt::KeyboardModifiers(keys), false);
    QCOMPARE(SelectedIds(), after);
    // Called directly, so the test need not wait for the timer to tick.
    graphicviewform->RepaintTimerTimer();
    // The rectangle keeps its starting corner as topLeft even when dragged backwards: from (230,
    // 150) to (90, 90) it stays (230, 150), so code that uses it must allow for negative sizes.
    QCOMPARE(graphicviewform->Auswahl().topLeft(), from);
    SendMouse(Area(), QEvent::MouseButtonRelease, to, Qt::NoButton, Qt::KeyboardModifiers(keys));
    QCOMPARE(SelectedIds(), after);
    // The group shows in the tree's icons.
    const QModelIndex a = DeviceNode(Main(), 0);
    const QIcon icon = a.data(Qt::DecorationRole).value<QIcon>();
    // QIcon has no comparison of its own, so the rendered 16 x 16 images are compared.
    QCOMPARE(icon.pixmap(16, 16).toImage(),
             ImageListIcon(DeviceImageIndex(DeviceIGBT, after.contains('A'))).pixmap(16, 16).toImage());
  }

  void ClicksSelect_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QString>("after");
    // A and B selected before; A at (100, 100), B at (200, 100), C at (300, 300).
    QTest::newRow("ctrl on a selected device") << QPoint(110, 110) << int(Qt::ControlModifier) << "B";
    QTest::newRow("ctrl on an unselected device") << QPoint(310, 310) << int(Qt::ControlModifier) << "ABC";
    QTest::newRow("empty space") << QPoint(500, 20) << 0 << "";
    QTest::newRow("empty space, shift") << QPoint(500, 20) << int(Qt::ShiftModifier) << "AB";
    QTest::newRow("empty space, ctrl") << QPoint(500, 20) << int(Qt::ControlModifier) << "AB";
    // A plain click on a device leaves the group alone, unlike one on empty space, so a group
    // survives the press that starts a drag.
    QTest::newRow("a device without keys") << QPoint(310, 310) << 0 << "AB";
  }

  void ClicksSelect() {
    QFETCH(QPoint, at);
    QFETCH(int, keys);
    QFETCH(QString, after);
    Place("A", 100, 100).Selected = true;
    Place("B", 200, 100).Selected = true;
    Place("C", 300, 300);
    Main().RebuildDeviceTree();
    // Expanded first, so that the check for a collapsed diode node below can fail.
    Main().DeviceTreePanel->VST->expandAll();
    Press(Area(), at, Qt::KeyboardModifiers(keys));
    SendMouse(Area(), QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::KeyboardModifiers(keys));
    QCOMPARE(SelectedIds(), after);
    // A click on a device selects its node in the collapsed tree.
    TDeviceTreePanel* p = Main().DeviceTreePanel;
    // Negative when the click hit no device; there is then no node to check.
    const int hit = graphicviewform->MouseOverIndex();
    if (hit >= 0) {
      QCOMPARE(p->SelectedNode(), DeviceNode(Main(), hit));
      QVERIFY(!p->VST->isExpanded(p->Model->DiodeNode()));
    }
  }

  void WheelChangesChipsWithinBounds_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("hasSetup");
    QTest::addColumn<int>("serialBefore");
    QTest::addColumn<double>("parallelBefore");
    QTest::addColumn<int>("serialAfter");
    QTest::addColumn<double>("parallelAfter");
    const int ctrl = int(Qt::ControlModifier), alt = int(Qt::AltModifier);
    // Ctrl changes the chips in series and Alt those in parallel, by 1 for a delta of 120.
    QTest::newRow("ctrl up") << ctrl << 120 << true << 3 << 2.0 << 4 << 2.0;
    QTest::newRow("ctrl down") << ctrl << -120 << true << 3 << 2.0 << 2 << 2.0;
    QTest::newRow("ctrl down at 0") << ctrl << -120 << true << 0 << 2.0 << 0 << 2.0;
    // 65535 is the largest 16-bit number; another step must stop there and not wrap to 0.
    QTest::newRow("ctrl up at 65535") << ctrl << 120 << true << 65535 << 2.0 << 65535 << 2.0;
    QTest::newRow("alt up") << alt << 120 << true << 3 << 2.5 << 3 << 3.5;
    QTest::newRow("alt down") << alt << -120 << true << 3 << 2.5 << 3 << 1.5;
    // 0.5 - 1 would be negative, so the count ends at 0 instead.
    QTest::newRow("alt down below 1") << alt << -120 << true << 3 << 0.5 << 3 << 0.0;
    QTest::newRow("alt down at 0") << alt << -120 << true << 3 << 0.0 << 3 << 0.0;
    QTest::newRow("no key") << 0 << 120 << true << 3 << 2.0 << 3 << 2.0;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << 120 << true << 3 << 2.0 << 3 << 2.0;
    // With both keys down neither count changes.
    QTest::newRow("ctrl and alt") << (ctrl | alt) << 120 << true << 3 << 2.0 << 3 << 2.0;
    // Turning the wheel creates the missing setup with one chip each way and then applies the
    // step, hence 2 in series.
    QTest::newRow("no setup yet") << ctrl << 120 << false << 1 << 1.0 << 2 << 1.0;
  }

  void WheelChangesChipsWithinBounds() {
    QFETCH(int, keys);
    QFETCH(int, delta);
    QFETCH(bool, hasSetup);
    QFETCH(int, serialBefore);
    QFETCH(double, parallelBefore);
    QFETCH(int, serialAfter);
    QFETCH(double, parallelAfter);
    TDevice& d = Place("A", 100, 100);
    TCircuitData& c = Engine().CircuitData[0];
    if (hasSetup) SetDeviceSetup(c, d, serialBefore, parallelBefore, 85);
    ScriptedPrompts prompts;
    // Every turn recalculates, also when nothing changed: the calculation
    // shows the status-bar button while reports exist.
    AddReport(0, "A", "", "", "", "", "", "Hinweis", ReportWarning);
    // Hidden beforehand, so that its being visible after the turn proves a calculation ran, even
    // though init() unchecked the box for recalculating on changes.
    Main().dxRibbonStatusBar1->SetPanelVisible(1, false);
    // The wheel acts on the device the view noted at the last mouse move, so the hover has to come
    // first.
    SendMouse(Area(), QEvent::MouseMove, {120, 120}, Qt::NoButton, Qt::NoModifier);
    SendWheel(Area(), {120, 120}, delta, Qt::KeyboardModifiers(keys));
    QVERIFY(Main().dxRibbonStatusBar1->PanelVisible(1));
    QCOMPARE(c.DeviceSetups.size(), size_t(1));
    const TDeviceSetup s = c.DeviceSetups[0];
    QCOMPARE(int(s.UsedChipsInSerial), serialAfter);
    QCOMPARE(s.UsedChipsInParallel, parallelAfter);
    // A setup created by the wheel starts at 140; an existing one keeps its 85.
    QCOMPARE(s.JunctionTemperature, hasSetup ? 85 : 140);
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
  }

  void WheelBesideADeviceChangesNothing() {
    TDevice& d = Place("A", 100, 100);
    SetDeviceSetup(Engine().CircuitData[0], d, 3, 2, 85);
    // A full copy, so the comparison below would also notice a setup added or changed anywhere in
    // the circuits.
    const auto before = Engine().CircuitData;
    SendMouse(Area(), QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoModifier);
    SendWheel(Area(), {300, 300}, 120, Qt::ControlModifier);
    QVERIFY(Engine().CircuitData == before);
  }

  void FrameShowsTemperaturesAndLeavesTheProject_data() {
    QTest::addColumn<double>("temperature");
    QTest::addColumn<int>("orange");
    QTest::addColumn<int>("red");
    QTest::newRow("well below the maximum") << 100.0 << 0 << 0;
    // The maximum is 150: 148 lies within 5 of it and shows orange, 151 lies above it and shows
    // red without orange, and 100 shows neither.
    QTest::newRow("within 5 K of the maximum") << 148.0 << 1 << 0;
    QTest::newRow("above the maximum") << 151.0 << 0 << 1;
  }

  void FrameShowsTemperaturesAndLeavesTheProject() {
    QFETCH(double, temperature);
    QFETCH(int, orange);
    QFETCH(int, red);
    TDevice& d = Place("A", 100, 100);
    d.CalculatedJunctionTemperature = temperature;
    d.MaxJunctionTemperature = 150;
    Place("B", 300, 100, DeviceResistor);
    const auto before = Engine().CircuitData;
    SendMouse(Area(), QEvent::MouseMove, {500, 400}, Qt::NoButton, Qt::NoModifier);
    graphicviewform->RepaintTimerTimer();
    // Place adds no setups, so drawing has to manage without them and must not create them on the
    // way.
    QVERIFY(Engine().CircuitData == before);
    const QImage& frame = graphicviewform->Buffer;
    QCOMPARE(frame.size(), Area()->size());
    // Both areas are given relative to the device's corner, so a change to the view's text layout
    // needs matching offsets here and below.
    const QRect line(d.X + 41, d.Y + 26, 110, 12);
    // The columns serve as flags: what counts is whether the colour appears, not how many pixels
    // have it.
    QCOMPARE(PixelsLike(frame, line, QColor(255, 128, 0)) > 0, orange > 0);
    QCOMPARE(PixelsLike(frame, line, QColor(255, 0, 0)) > 0, red > 0);
    QVERIFY(PixelsLike(frame, QRect(d.X + 1, d.Y - 36, 40, 12), QColor(40, 40, 40)) > 0);
  }

  void TimerRunsWhileShown() {
    QVERIFY(graphicviewform->RepaintTimer->isActive());
    // Milliseconds, so about 20 frames a second while the view is shown; hiding it must stop that
    // work.
    QCOMPARE(graphicviewform->RepaintTimer->interval(), 50);
    graphicviewform->hide();
    QVERIFY(!graphicviewform->RepaintTimer->isActive());
    Main().ShowView(graphicviewform);
    QVERIFY(graphicviewform->RepaintTimer->isActive());
  }

  void DoubleClickEditsTheDevice() {
    Place("A", 100, 100);
    TDevice& b = Place("B", 200, 100);
    Main().RebuildDeviceTree();
    PDevice edited = nullptr;
    // Has to be set up before the double click, since the modal editor holds up SendMouse until it
    // is closed. The callback runs while the editor is open, and false closes it without OK.
    auto done = OnNextModal(IGBTEditForm, [&] { edited = IGBTEditForm->Device; }, false);
    SendMouse(Area(), QEvent::MouseMove, {210, 110}, Qt::NoButton, Qt::NoModifier);
    SendMouse(Area(), QEvent::MouseButtonDblClick, {210, 110}, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(*done);
    // Compares addresses: the editor was opened on the engine's own element, not on a copy.
    QCOMPARE(edited, &b);
    QCOMPARE(Main().DeviceTreePanel->SelectedNode(), DeviceNode(Main(), 1));
  }
};

QTEST_MAIN(GraphicViewTest)
#include "tst_graphicview.moc"
