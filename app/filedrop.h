#pragma once
// Files dropped on the main window from the file manager: the window takes
// link drops of local files and hands the paths on.
#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

class TFileDropTarget : public QObject {
  Q_OBJECT
 public:
  // Accepts drops on `window`; `dropped` receives the local paths in order.
  TFileDropTarget(QWidget* window, std::function<void(const QStringList&)> dropped);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QStringList&)> dropped_;
};

// The local files of a drop, in order (other links left out).
class QMimeData;
QStringList DroppedFiles(const QMimeData* data);
