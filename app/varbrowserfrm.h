#pragma once
// The variable browser: every formula variable of the current preset with its
// formula or an explanation, its value and a description, in a tree. The
// tree is a snapshot, rebuilt on show and when the preset panel copies a
// preset while the window shows.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class QTreeWidget;

class Tvarbrowserform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tvarbrowserform(QWidget* parent = nullptr);
  void Retranslate() override;

  // Rebuilds the tree for the preset selected in the main window's preset
  // list; empty when none is selected.
  void RefreshTreeview();

  QTreeWidget* VST;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetHeaders();
  void SortBy(int column);
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

extern Tvarbrowserform* varbrowserform;
