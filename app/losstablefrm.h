#pragma once
// The loss table: one row per device and loss fraction of the last
// calculation with its four losses and their sum, an empty row and the totals.
#include <QWidget>
#include <vector>

#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class TStringGrid;

class Tlosstableform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tlosstableform(QWidget* parent = nullptr);
  void Retranslate() override;

  // Refills the table from the result rows of a calculation.
  void Rebuild(const std::vector<TDeviceLosses>& rows);

  TStringGrid* StringGrid1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Render();
  bool shown_ = false;
  std::vector<TDeviceLosses> rows_;
};

extern Tlosstableform* losstableform;
