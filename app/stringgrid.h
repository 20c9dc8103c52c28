#pragma once
// A table of texts addressed by row and column, with the header texts in the
// horizontal header (data row 0 is the first row below it). The open cell
// editor can be committed on demand, so a read of the cells sees what is
// being typed, and leaving the grid as a whole is one signal.
#include <QString>
#include <QStringList>
#include <QTableWidget>

class QStyledItemDelegate;

class TStringGrid : public QTableWidget {
  Q_OBJECT
 public:
  TStringGrid(int columns, QWidget* parent);

  // Cell text; empty for a cell outside the grid or never written.
  QString Cell(int row, int column) const;
  // Writes the text, creating the cell when needed; `editable` decides
  // whether the user can type into it.
  void SetCell(int row, int column, const QString& text, bool editable = true);
  void SetHeaders(const QStringList& texts);
  // Writes the open editor's text into its cell.
  void CommitOpenEditor();

 signals:
  // Enter (Return) released in the grid or its editor.
  void EnterReleased();
  // The focus moved from the grid (or a widget inside it) to another widget
  // of the same window.
  void Exited();

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void FocusChanged(QWidget* old, QWidget* now);
  class Delegate;
  Delegate* delegate_;
};
