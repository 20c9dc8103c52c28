#pragma once
// Helpers of the device tree and graphic view tests: a project with devices of
// every type, answers to modal windows, and events for the paint area.
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;
class Tmainform;
struct TDeviceNodeData;

// The project of tests/data/losses (one IGBT, one diode, one preset) opened in
// the main window.
QString LossProjectFile();
void OpenLossProject(Tmainform& m);

// Runs `body` on the next modal window as soon as it is shown, then ends it
// with OK (accept) or Cancel (reject). Returns a flag that is set once the
// window was handled.
std::shared_ptr<bool> OnNextModal(QDialog* dialog, std::function<void()> body, bool ok);

// The tree node of a device (by device index) or of one of its loss fractions.
QModelIndex DeviceNode(Tmainform& m, int deviceIndex);
QModelIndex LossFractionNode(Tmainform& m, int deviceIndex, int fractionIndex);
// Selects a node as a click would.
void SelectNode(Tmainform& m, const QModelIndex& index);

// Mouse and wheel events for a widget, with buttons and keys as given.
void SendMouse(QWidget* w, int type, const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
void SendWheel(QWidget* w, const QPoint& pos, int delta, Qt::KeyboardModifiers keys);
