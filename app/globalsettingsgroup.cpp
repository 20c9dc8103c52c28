/*
 * Builds a four-row form of three number edits and a check box and gives the edits their starting
 * values. These go in through ShowValue, so the edits count as unchanged until the user or other
 * code changes them.
 */
#include "app/globalsettingsgroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "app/floatedit.h"
#include "platform/gui/qtext.h"

TGlobalSettingsGroup::TGlobalSettingsGroup(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("GlobalSettingsGroup"));
  BindText(this, " Globale Berechnungseinstellungen ");
  auto* g = new QGridLayout(this);
  auto label = [this](const char* text) {
    auto* l = new QLabel(this);
    BindText(l, text);
    return l;
  };
  IntegrationStepsEdit = new TFloatEdit(10, 99999, 0, this);
  IntegrationStepsEdit->setObjectName(QStringLiteral("IntegrationStepsEdit"));
  IntegrationStepsEdit->ShowValue(100);
  // Two decimals allow a frequency such as 16.67. A changed value below the minimum is raised to
  // kMinGridFrequency, so typing 1 ends as 2.
  GridFrequencyEdit = new TFloatEdit(kMinGridFrequency, 1e6, 2, this);
  GridFrequencyEdit->setObjectName(QStringLiteral("GridFrequencyEdit"));
  GridFrequencyEdit->ShowValue(50);
  HeatsinkTempEdit = new TFloatEdit(1, 1000, 0, this);
  HeatsinkTempEdit->setObjectName(QStringLiteral("HeatsinkTempEdit"));
  HeatsinkTempEdit->ShowValue(95);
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
  // Extra width goes to the edit column; the captions keep the width they need.
  g->setColumnStretch(1, 1);
}

void TGlobalSettingsGroup::Retranslate() { RetranslateBound(this); }
