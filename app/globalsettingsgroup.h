#pragma once
// The group of the global calculation settings: integration steps, grid
// frequency, heatsink temperature and "Reale Module".
#include <QGroupBox>

#include "platform/gui/retranslatable.h"

class QCheckBox;
class TFloatEdit;

class TGlobalSettingsGroup : public QGroupBox, public Retranslatable {
  Q_OBJECT
 public:
  explicit TGlobalSettingsGroup(QWidget* parent);
  void Retranslate() override;

  // Lowest grid frequency accepted anywhere a value enters.
  static constexpr double kMinGridFrequency = 2.0;

  TFloatEdit* IntegrationStepsEdit;
  TFloatEdit* GridFrequencyEdit;
  TFloatEdit* HeatsinkTempEdit;
  QCheckBox* UseRealModulesCheckbox;
};
