#include "app/presetpanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

TPresetPanel::TPresetPanel(QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("PresetPanel"));
  BindText(this, " Schaltungseigenschaften ");
  auto* v = new QVBoxLayout(this);
  PresetButtons = new QHBoxLayout;
  PresetBox = new QComboBox(this);
  PresetBox->setObjectName(QStringLiteral("PresetBox"));
  PresetBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  PresetButtons->addWidget(PresetBox, 1);
  v->addLayout(PresetButtons);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PresetPageControl"));
  const char* const tabs[] = {zt_noop("DC/AC"), zt_noop("Schaltung"), zt_noop("DC/DC"), zt_noop("Variablen"),
                              zt_noop("Tools")};
  int i = 0;
  for (const char* t : tabs) {
    PageControl->addTab(new QWidget(PageControl), QString());
    BindTab(PageControl, i++, t);
  }
  v->addWidget(PageControl, 1);
}

void TPresetPanel::Retranslate() { RetranslateBound(this); }
