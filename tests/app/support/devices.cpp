/*
 * Lets tests act on the main window and its dialogs without a user. Projects are loaded and tree
 * nodes found through the program's own model, while mouse and wheel input is built as Qt events
 * and delivered synchronously. Modal dialogs block their caller, so OnNextModal has to be armed
 * before the action that opens one.
 */
#include "app/support/devices.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <memory>

#include "app/devicetreepanel.h"
#include "app/mainfrm.h"
#include "datafiles/projectfile.h"

QString LossProjectFile() { return QStringLiteral(ZEPHALON_TEST_DATA "/losses/sine_pwm.zpj"); }

void OpenLossProject(Tmainform& m) {
  OpenProjectFile(LossProjectFile().toStdString());
  m.RebuildDeviceTree();
}

// Polls every 5 ms from the dialog's own event loop. The body is copied and runs later, so locals
// it refers to must live until then.
std::shared_ptr<bool> OnNextModal(QDialog* dialog, std::function<void()> body, bool ok) {
  auto done = std::make_shared<bool>(false);
  auto* timer = new QTimer(dialog);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, dialog, [dialog, body, ok, done, timer] {
    if (!dialog->isVisible()) return;
    // Stopped before the body runs, since a body that processes events would otherwise be entered
    // again.
    timer->stop();
    timer->deleteLater();
    if (body) body();
    *done = true;
    if (ok) dialog->accept();
    else dialog->reject();
  });
  timer->start();
  return done;
}

QModelIndex DeviceNode(Tmainform& m, int deviceIndex) { return m.DeviceTreePanel->Model->DeviceNode(deviceIndex); }

QModelIndex LossFractionNode(Tmainform& m, int deviceIndex, int fractionIndex) {
  TDeviceTreeModel* model = m.DeviceTreePanel->Model;
  for (const QModelIndex& i : model->InTreeOrder()) {
    const TDeviceNodeData* d = model->Data(i);
    if (d->Kind == NodeLossFraction && d->DeviceIndex == deviceIndex && d->LossFractionIndex == fractionIndex)
      return i;
  }
  // An invalid index tells the caller that no such node exists.
  return {};
}

void SelectNode(Tmainform& m, const QModelIndex& index) {
  m.DeviceTreePanel->VST->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SendMouse(QWidget* w, int type, const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  const auto t = static_cast<QEvent::Type>(type);
  Qt::MouseButton button = Qt::NoButton;
  // A move carries no button of its own; a held one appears only in buttons.
  if (t != QEvent::MouseMove) button = Qt::LeftButton;
  // After a release the left button is no longer down, whatever the caller passed.
  if (t == QEvent::MouseButtonRelease) buttons = Qt::NoButton;
  QMouseEvent e(t, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, keys);
  QApplication::sendEvent(w, &e);
}

void SendWheel(QWidget* w, const QPoint& pos, int delta, Qt::KeyboardModifiers keys) {
  QWheelEvent e(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}
