#pragma once
// The report viewer: one top-level node per report (kind icon, device,
// message) with eight detail rows, rebuilt from the report list each time the
// window is shown.
#include <QWidget>
#include <vector>

#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class QTreeWidget;

class Terrorreportform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Terrorreportform(QWidget* parent = nullptr);
  void Retranslate() override;

  // Shows the window (centred on `owner`), or brings it to the front when it
  // is showing already.
  void ShowReports(QWidget* owner);
  // Fills the tree from `reports`.
  void Rebuild(const std::vector<TReport>& reports);
  // The text of the cell at `pos` (viewport coordinates) when the cell shows
  // it cut off; empty otherwise. Shown as the cell's tooltip.
  QString CutOffText(const QPoint& pos) const;

  QTreeWidget* VST;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

extern Terrorreportform* errorreportform;

// The image-list position of a report kind (-1: none).
int ReportKindImage(uint8_t kind);
// The "Systemzeit t=" value: fixed point, 7 significant digits, 5 decimals,
// the locale's decimal separator, followed by "s".
QString ReportTimeText(double t);
