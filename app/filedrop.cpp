/*
 * Lets a window take files dropped on it: an event filter accepts drags that carry at least one
 * local file and passes the paths to a callback on the drop.
 */
#include "app/filedrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QStringList DroppedFiles(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

namespace {

// A link where the source offers one (the file stays where it is).
void Accept(QDropEvent* e) {
  if (e->possibleActions() & Qt::LinkAction) {
    e->setDropAction(Qt::LinkAction);
    e->accept();
  } else {
    e->acceptProposedAction();
  }
}

}  // namespace

TFileDropTarget::TFileDropTarget(QWidget* window, std::function<void(const QStringList&)> dropped)
    : QObject(window), dropped_(std::move(dropped)) {
  window->setAcceptDrops(true);
  // The window is also the parent of this object, so the filter goes when the window does.
  window->installEventFilter(this);
}

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (DroppedFiles(e->mimeData()).isEmpty()) return false;
      Accept(e);
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      const QStringList paths = DroppedFiles(e->mimeData());
      // Without a local file the event goes on to the window itself.
      if (paths.isEmpty()) return false;
      Accept(e);
      dropped_(paths);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}
