/*
 * Adds text access by cell, committing of the open editor and a leave signal to Qt's table widget.
 * A delegate of its own remembers the editor it last created, which CommitOpenEditor uses to push
 * unfinished typing into the cell. Leaving the grid is worked out from the application-wide focus
 * signal, since focus may sit in a child widget and not in the grid itself.
 */
#include "app/stringgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>

class TStringGrid::Delegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    editor = w;
    return w;
  }
  void destroyEditor(QWidget* w, const QModelIndex& index) const override {
    // Another editor may have been opened before the old one is destroyed; the check keeps that
    // newer one remembered.
    if (editor == w) editor = nullptr;
    QStyledItemDelegate::destroyEditor(w, index);
  }

  // Mutable because Qt's create and destroy hooks are const; the QPointer turns null by itself if
  // the widget is deleted another way.
  mutable QPointer<QWidget> editor;
};

TStringGrid::TStringGrid(int columns, QWidget* parent) : QTableWidget(0, columns, parent) {
  delegate_ = new Delegate(this);
  setItemDelegate(delegate_);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  horizontalHeader()->setHighlightSections(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  connect(qApp, &QApplication::focusChanged, this, &TStringGrid::FocusChanged);
}

QString TStringGrid::Cell(int row, int column) const {
  const QTableWidgetItem* it = item(row, column);
  return it ? it->text() : QString();
}

void TStringGrid::SetCell(int row, int column, const QString& text, bool editable) {
  QTableWidgetItem* it = item(row, column);
  if (!it) {
    it = new QTableWidgetItem;
    setItem(row, column, it);
  }
  Qt::ItemFlags flags = it->flags();
  flags.setFlag(Qt::ItemIsEditable, editable);
  // Flags and text are written only when they differ, so rewriting the same content raises no
  // change signals.
  if (it->flags() != flags) it->setFlags(flags);
  if (it->text() != text) it->setText(text);
}

void TStringGrid::SetHeaders(const QStringList& texts) { setHorizontalHeaderLabels(texts); }

void TStringGrid::CommitOpenEditor() {
  // The view answers this signal by storing the editor's content in the model; the editor stays
  // open.
  if (QWidget* w = delegate_->editor) emit delegate_->commitData(w);
}

void TStringGrid::keyReleaseEvent(QKeyEvent* event) {
  QTableWidget::keyReleaseEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) emit EnterReleased();
}

void TStringGrid::FocusChanged(QWidget* old, QWidget* now) {
  // Pop-ups of widgets inside the grid (a drop-down list) count as inside.
  auto inside = [this](QWidget* w) {
    for (; w; w = w->parentWidget())
      if (w == this) return true;
    return false;
  };
  // Focus that goes to another window, or leaves the program, comes back to
  // the grid: only a move within the grid's window leaves it.
  if (inside(old) && now && !inside(now) && now->window() == window()) emit Exited();
}
