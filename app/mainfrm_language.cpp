// The language of the main window and the retranslation of every window.
#include <QComboBox>
#include <QDoubleSpinBox>

#include "app/devicetreepanel.h"
#include "app/globalsettingsgroup.h"
#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "engine/state.h"
#include "platform/gui/qtext.h"
#include "platform/gui/ribbon/ribbon.h"
#include "platform/language.h"

void Tmainform::ChooseStartLanguage() {
  const std::string folder = LocaleFolder().toStdString();
  // The leading :: reaches the free function; the plain name would find this member, which takes
  // no arguments.
  const std::string code = ::ChooseStartLanguage(GetUserLanguageCode(), folder);
  LanguageID = QString::fromStdString(code);
  SwitchLanguage(code, folder);
}

void Tmainform::ApplyLanguage(const QString& code) {
  // Remembered so that the same preset is selected again if retranslating changes the box's
  // selection.
  const int preset = PresetBox->currentIndex();
  SwitchLanguage(code.toStdString(), LocaleFolder().toStdString());
  LanguageID = code;
  // The catalogue must be switched before this loop, since the windows fetch their texts anew
  // here, in the order of their registration.
  for (const auto& [window, texts] : windows_) texts->Retranslate();
  PresetBox->setCurrentIndex(preset);
  RebuildDeviceTree();
  GridFrequencyEdit->ShowValue(Engine().CalcSettings.GridFrequency);
}

void Tmainform::Retranslate() {
  RetranslateBound(this);
  Toolbar->Retranslate();
  DeviceTreePanel->Retranslate();
  PresetPanel->Retranslate();
}
