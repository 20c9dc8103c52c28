#pragma once
// The right-hand group " Schaltungseigenschaften ": the preset list PresetBox
// and the page control of the current preset's inputs.
#include <QGroupBox>

#include "platform/gui/retranslatable.h"

class QComboBox;
class QHBoxLayout;
class QTabWidget;

class TPresetPanel : public QGroupBox, public Retranslatable {
  Q_OBJECT
 public:
  explicit TPresetPanel(QWidget* parent);
  void Retranslate() override;

  // The presets' descriptions, one item per entry of CircuitData; the item
  // index is the current preset.
  QComboBox* PresetBox;
  // Room for the preset buttons beside the list.
  QHBoxLayout* PresetButtons;
  // "DC/AC", "Schaltung", "DC/DC", "Variablen", "Tools".
  QTabWidget* PageControl;
};
