// The user settings of the main window.
#include <QCheckBox>
#include <QComboBox>

#include "app/mainfrm.h"
#include "engine/state.h"
#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/ribbon/ribbon.h"
#include "platform/gui/ribbon/skin.h"
#include "platform/gui/settings.h"

namespace {

// More recent documents than this are never stored.
constexpr int kMaxRecentDocuments = 100;

}  // namespace

// Each read yields an optional, and a value that is not stored leaves the state set by
// BuildRibbon.
void Tmainform::LoadSettings() {
  SettingsStore s;
  RibbonAppMenu* menu = Toolbar->AppMenu();
  // The limit keeps a damaged count from causing a huge loop. A missing entry is added as empty
  // text, so later ones keep their positions; clicking an empty one does nothing.
  if (auto n = s.ReadIntClamped(QStringLiteral("RecentDocumentCount"), 0, kMaxRecentDocuments)) {
    for (int i = 0; i < *n; ++i)
      menu->AppendRecent(s.ReadString(QStringLiteral("RecentDocument%1").arg(i)).value_or(QString()));
  }
  if (auto v = s.ReadBool(QStringLiteral("LessMessages"))) {
    LessMessagesCheckbox->setChecked(*v);
    // Assigned directly, because setChecked sends no signal when the stored value equals the
    // current state.
    LessMessages = LessMessagesCheckbox->isChecked();
  }
  if (auto v = s.ReadBool(QStringLiteral("Antialiasing"))) AntialiasingCheckbox->setChecked(*v);
  if (auto v = s.ReadBool(QStringLiteral("CalculateImmediatly"))) CalculateOnChangesCheckbox->setChecked(*v);
  if (auto v = s.ReadBool(QStringLiteral("MultiDeviceChange"))) MultiDeviceChangeCheckbox->setChecked(*v);
  if (auto v = s.ReadIntClamped(QStringLiteral("Skin"), 0, kSkinCount - 1)) SkinBox->setCurrentIndex(*v);
  if (auto v = s.ReadBool(QStringLiteral("SetSwitchOffLossToZeroOnZeroCurrent"))) {
    SetSwitchOffLossToZeroCheckbox->setChecked(*v);
    Engine().CalcSettings.SetSwitchOffLossToZeroOnZeroCurrent = SetSwitchOffLossToZeroCheckbox->isChecked();
  }
  // Kept last because starting the server may throw; by then the other settings have been applied.
  if (auto v = s.ReadBool(QStringLiteral("TCPServerEnabled"))) {
    TCPServerEnabledCheckbox->setChecked(*v);
    TCPServerEnabledCheckboxChange();
  }
}

// The keys must match those in LoadSettings letter for letter, "CalculateImmediatly" included, or
// stored values are no longer found.
void Tmainform::SaveSettings() {
  SettingsStore s;
  RibbonAppMenu* menu = Toolbar->AppMenu();
  // The count decides how many entries are read back: after shrinking from 5 to 3, old entries 3
  // and 4 are ignored.
  s.WriteInt(QStringLiteral("RecentDocumentCount"), menu->RecentCount());
  for (int i = 0; i < menu->RecentCount(); ++i)
    s.WriteString(QStringLiteral("RecentDocument%1").arg(i), menu->RecentText(i));
  s.WriteBool(QStringLiteral("LessMessages"), LessMessagesCheckbox->isChecked());
  s.WriteBool(QStringLiteral("Antialiasing"), AntialiasingCheckbox->isChecked());
  s.WriteBool(QStringLiteral("CalculateImmediatly"), CalculateOnChangesCheckbox->isChecked());
  s.WriteBool(QStringLiteral("MultiDeviceChange"), MultiDeviceChangeCheckbox->isChecked());
  s.WriteInt(QStringLiteral("Skin"), SkinBox->currentIndex());
  s.WriteBool(QStringLiteral("SetSwitchOffLossToZeroOnZeroCurrent"), SetSwitchOffLossToZeroCheckbox->isChecked());
  s.WriteBool(QStringLiteral("TCPServerEnabled"), TCPServerEnabledCheckbox->isChecked());
  s.Flush();
}
