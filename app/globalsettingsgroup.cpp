#include "app/globalsettingsgroup.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>

#include "platform/gui/qtext.h"

namespace {

// A floating-point edit: keeps every value of its range unrounded (17
// decimals hold any double from 1 up) and shows the shortest text of it.
class FloatingPointEdit : public QDoubleSpinBox {
 public:
  explicit FloatingPointEdit(QWidget* parent) : QDoubleSpinBox(parent) { setDecimals(17); }

 protected:
  QString textFromValue(double value) const override {
    QLocale l = locale();
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', QLocale::FloatingPointShortest);
  }
};

}  // namespace

TGlobalSettingsGroup::TGlobalSettingsGroup(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("GlobalSettingsGroup"));
  BindText(this, " Globale Berechnungseinstellungen ");
  auto* g = new QGridLayout(this);
  auto label = [this](const char* text) {
    auto* l = new QLabel(this);
    BindText(l, text);
    return l;
  };
  IntegrationStepsEdit = new QSpinBox(this);
  IntegrationStepsEdit->setObjectName(QStringLiteral("IntegrationStepsEdit"));
  IntegrationStepsEdit->setRange(10, 99999);
  IntegrationStepsEdit->setValue(100);
  GridFrequencyEdit = new FloatingPointEdit(this);
  GridFrequencyEdit->setObjectName(QStringLiteral("GridFrequencyEdit"));
  GridFrequencyEdit->setRange(kMinGridFrequency, 1e6);
  GridFrequencyEdit->setValue(50);
  HeatsinkTempEdit = new QSpinBox(this);
  HeatsinkTempEdit->setObjectName(QStringLiteral("HeatsinkTempEdit"));
  HeatsinkTempEdit->setRange(1, 1000);
  HeatsinkTempEdit->setValue(95);
  UseRealModulesCheckbox = new QCheckBox(this);
  UseRealModulesCheckbox->setObjectName(QStringLiteral("UseRealModulesCheckbox"));
  BindText(UseRealModulesCheckbox, "Reale Module");
  g->addWidget(label(zt_noop("Integrationsschritte:")), 0, 0);
  g->addWidget(IntegrationStepsEdit, 0, 1);
  g->addWidget(label(zt_noop("Netzfrequenz [Hz]:")), 1, 0);
  g->addWidget(GridFrequencyEdit, 1, 1);
  g->addWidget(label(zt_noop("Kühlkörpertemperatur [°C]:")), 2, 0);
  g->addWidget(HeatsinkTempEdit, 2, 1);
  g->addWidget(UseRealModulesCheckbox, 3, 0, 1, 2);
  g->setColumnStretch(1, 1);
}

void TGlobalSettingsGroup::Retranslate() { RetranslateBound(this); }
