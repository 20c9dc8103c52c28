#pragma once
// The ribbon main window: owner of the state that the windows and the engine
// share, of the user settings, the language and the project commands. Its
// areas are separate classes: the ribbon (mainfrm_ribbon.cpp), the device tree
// (TDeviceTreePanel), the preset panel (TPresetPanel) and the global settings
// (TGlobalSettingsGroup); the engine reaches it through TmainformHost.
#include <QColor>
#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/retranslatable.h"

class FormulaParser;
struct Guid;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QToolButton;
class RemoteControlServer;
class Ribbon;
class RibbonAppMenu;
class RibbonGroup;
class RibbonStatusBar;
class TDeviceTreePanel;
class TFloatEdit;
class TGlobalSettingsGroup;
class TPresetPanel;
class TProjectMenu;
class TaskbarProgress;
class TmainformHost;
class TmainformRemote;

// The main window's own number format (decimal comma whatever the locale).
struct TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
};

class Tmainform : public QMainWindow, public Retranslatable {
  Q_OBJECT
 public:
  // `arguments`: the command-line parameters without the program name.
  explicit Tmainform(const QStringList& arguments, QWidget* parent = nullptr);
  ~Tmainform() override;

  // ---------------------------------------------------------------- state
  QString CurrentProjectfile;
  bool LessMessages = false;
  uint8_t AntiAliasMode = 2;
  QString LanguageID;
  QString DatabasePath;
  QString IGBTDatabasePath, MOSFETDatabasePath, DiodeDatabasePath, CircuitDatabasePath, ProjectDatabasePath;
  QString PluginPath = QStringLiteral("Plugins/");
  std::vector<uint32_t> ColorArray;
  // Set while code writes values into the preset controls.
  bool GUIUpdate = false;

  bool FirstStart() const { return firstStart_; }
  const TFormatSettings& FormatSettings() const { return formatSettings_; }
  FormulaParser& MainParser() { return *mainParser_; }
  // Folder of the program (build/bin in a build tree).
  static QString ProgramFolder();
  // Folder of the translation catalogues beside the program.
  static QString LocaleFolder();

  // ------------------------------------------------------------ components
  Ribbon* Toolbar;
  RibbonStatusBar* dxRibbonStatusBar1;
  QToolButton* Button3;  // "Achtung!" in status-bar panel 1
  TaskbarProgress* Win7Taskbar;
  RemoteControlServer* tcpserver;
  QSplitter* Splitter1;
  TDeviceTreePanel* DeviceTreePanel;
  QWidget* Panel5;  // the right-hand circuit panel
  TPresetPanel* PresetPanel;
  QComboBox* PresetBox;
  TGlobalSettingsGroup* GlobalSettingsGroup;
  TFloatEdit* IntegrationStepsEdit;
  TFloatEdit* GridFrequencyEdit;
  TFloatEdit* HeatsinkTempEdit;
  QCheckBox* UseRealModulesCheckbox;

  // Ribbon items (tab "Start" and the application menu).
  QToolButton* NewRibbonBtn;
  QToolButton* OpenProjectRibbonBtn;
  QToolButton* SaveRibbonBtn;
  QToolButton* SaveAsRibbonBtn;
  QToolButton* InfoRibbonBtn;
  QToolButton* ExitRibbonBtn;
  QToolButton* ProjectMenuRibbonBtn;
  QToolButton* VarBrowserRibbonBtn;
  QToolButton* GraphicViewRibbonBtn;
  QToolButton* LossTableRibbonBtn;
  QToolButton* PlotterRibbonBtn;
  QToolButton* BenchmarkRibbonBtn;
  QToolButton* CalcPLossBtn;
  QToolButton* CalcEuroEtaBtn;
  QToolButton* CalcCecEtaBtn;
  QToolButton* OptimizeChipsBtn;
  QToolButton* OptimizeAndCalcByFrequencyBtn;
  QToolButton* BatchProcessingBtn;
  // Tab "Import/Export".
  QToolButton* ExportEtaCurveCSVBtn;
  QToolButton* ExportAllPresetsBtn;
  QToolButton* ImportParallelChipsBtn;
  QToolButton* ImportCSVParameterBtn;
  // Tab "Plugins".
  RibbonGroup* PluginsRibbonGroup;
  // Tab "Einstellungen".
  QToolButton* GermanLanguageBtn;
  QToolButton* EnglishLanguageBtn;
  QCheckBox* LessMessagesCheckbox;
  QCheckBox* AntialiasingCheckbox;
  QCheckBox* CalculateOnChangesCheckbox;
  QComboBox* SkinBox;
  QCheckBox* MultiDeviceChangeCheckbox;
  QCheckBox* SetSwitchOffLossToZeroCheckbox;
  QToolButton* InfoSettingsRibbonBtn;
  QLineEdit* TCPPortEdit;
  QCheckBox* TCPServerEnabledCheckbox;

  // ---------------------------------------------------------- start-up
  // Splash status text and bar, repainted at once.
  void SetSplash(const QString& NewText, int Percent);
  // Every SetSplash call so far (text, percent).
  const std::vector<std::pair<QString, int>>& SplashLog() const { return splashLog_; }
  // Registers a window for the language switch (in creation order).
  void RegisterWindow(QWidget* window, Retranslatable* texts);

  // ---------------------------------------------------------- reports
  // Shows status-bar panel 1 exactly when reports exist.
  void UpdateReportButton();
  void Button3Click();

  // ------------------------------------------------------- settings
  void LoadSettings();
  void SaveSettings();
  void ApplySkinIndex(int index);
  QColor SplitterColor() const { return splitterColor_; }
  void GlobalValuesEditChange();
  // False for a ribbon command that is not built yet (its button is disabled).
  bool CommandBuilt(const QToolButton* button) const;
  void TCPServerEnabledCheckboxChange();

  // ------------------------------------------------------- language
  void ApplyLanguage(const QString& code);
  void Retranslate() override;

  // ------------------------------------------------------- project
  // Saves to CurrentProjectfile, through "Speichern unter..." when it is
  // empty; true when the project was written.
  bool SaveProject();
  bool SaveRibbonBtnClick();
  bool SaveAsRibbonBtnClick();
  void NewRibbonBtnClick();
  void OpenProjectRibbonBtnClick();
  void ExitRibbonBtnClick();
  void InfoRibbonBtnClick();
  void AppMenuExtraPaneItemClick(int index);
  void AddRecentDocument(const QString& path);
  RibbonAppMenu* AppMenu() const;
  // Opens a project, optionally adds it to the recent documents, shows it.
  void OpenAndShowProject(const QString& path, bool addRecent);
  void SetStatusProjectText(const QString& text);
  // Appends a new preset (selected) to the project.
  void AddNewCircuitPreset();
  // A path handed over by a second start: acknowledged already, opened once
  // no long run and no modal window is active.
  void HandOverFile(const QString& path);
  const QStringList& PendingHandOvers() const { return pendingFiles_; }

  // ------------------------------------------------ panels and commands
  // Shows the current preset in the preset panel (selecting the first one
  // when none is selected), then refreshes the views and recalculates while
  // "Änderungen sofort neu berechnen" is ticked.
  void WriteCircuitToGUI();
  // Reads the preset panel into the current preset and derives it; nothing
  // while GUIUpdate is set. A bad entry throws and leaves the preset as it was.
  void ReadCircuitFromGUI();
  // A circuit input changed: commit, show, empty the reports, calculate.
  void UinEditChange();
  void RebuildDeviceTree();
  // Calculates the selected preset and refills the loss table.
  void CalcCurrentSystem();
  // Device tree (TDeviceTreePanel).
  void UpdateSelectionControls();
  void VSTSelectDevice(const Guid& ID);
  void CalcPLossBtnClick();
  void CalcEuroEtaBtnClick();
  void CalcCECEtaBtnClick();
  // Adds the default preset when the project has none.
  void EnsureCircuitPreset();
  // Shows the current preset after an open: write, read, write, device tree.
  void ShowOpenedProject();
  // Files dropped on the window: the first one counts.
  void DropFiles(const QStringList& paths);
  void ProjectMenuRibbonBtnClick();
  TProjectMenu* ProjectMenu() const { return projectMenu_; }
  void IGBTAddBtnClick();
  void DiodeAddBtnClick();
  // Shows a view window or brings it to the front.
  void ShowView(QWidget* view);

  // ----------------------------------------------------------- busy
  // A long run on the GUI thread: commands that change the project are
  // disabled and closing is refused until it ends.
  void BeginLongRun();
  void EndLongRun();
  bool LongRunActive() const { return longRuns_ > 0; }

 signals:
  // The window has closed for good (the program ends).
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class TmainformHost;
  void BuildRibbon();
  void BuildStatusBar();
  void BuildClientArea();
  void ConnectCommands();
  void FirstShow();
  void OpenCommandLineFile(const QString& path);
  void ProcessPendingFiles();
  void OpenHandedOverFile(const QString& path);
  void ResetBenchmarkGrids();
  void ChooseStartLanguage();
  void SetDatabaseFolders();
  void RegisterFonts();
  void RemoveFonts();
  void ShowBusy(bool busy);
  void ApplyPanelWidth();
  // Preset panel, calculation commands, project menu and file drops.
  void ConnectPanelCommands();
  void WriteCircuit(bool calculate);
  void EtaCommand(bool cec);

  QStringList arguments_;
  bool firstStart_ = true;
  TFormatSettings formatSettings_;
  std::unique_ptr<FormulaParser> mainParser_;
  std::unique_ptr<TmainformHost> host_;
  // What remote-control requests act on.
  std::unique_ptr<TmainformRemote> remote_;
  std::vector<std::pair<QString, int>> splashLog_;
  std::vector<std::pair<QWidget*, Retranslatable*>> windows_;
  QStringList pendingFiles_;
  bool pendingScheduled_ = false;
  int longRuns_ = 0;
  int cleanupId_ = 0;
  std::vector<int> fontIds_;
  QColor splitterColor_;
  bool closed_ = false;
  TProjectMenu* projectMenu_ = nullptr;
};

extern Tmainform* mainform;
