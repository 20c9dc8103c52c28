#pragma once
// The diode editor, shown modally: it edits the diode `Device` in place (the
// caller keeps a copy and restores it unless the editor ends with OK); a
// device file named in ZephalonFileToLoad is read when it is shown. Head,
// thermal and comment pages, four curve-family tabs ("Uf(If)", "Erec(If)",
// "Erec(Rg)", "Qrr(dIfdt)") with the datasheet digitiser and the scaling by
// temperature, the display options of the curve views, and the overwrite of
// the device file last taken from the database.
#include <string>

#include "editors/curveimport.h"
#include "editors/deviceeditform.h"
#include "editors/deviceeditparts.h"

class QCheckBox;
class QMenu;
class QTimer;

class TDiodeEditForm : public TDeviceEditFormBase {
  Q_OBJECT
 public:
  explicit TDiodeEditForm(QWidget* parent = nullptr);
  ~TDiodeEditForm() override;

  // Writes the whole device into the controls and redraws the view.
  void RefreshGUI() override;
  // Default selections of the set lists and the enabled states.
  void UpdateControlStates() override;

  // Reads a PLECS semiconductor description into the diode (all or nothing).
  void ImportPLECSFile(const std::string& path) override;

  // Commands.
  void CopyCoeffToGUI();
  // "Import aus Verlustkurve..." and "...(Tj) auswerten..." of a curve tab.
  void ImportClick(TCurveFamilyTab* tab);
  void ScaleClick(TCurveFamilyTab* tab);
  // "Aktuelle Zephalon-Datei überschreiben...".
  void OverwriteDeviceFileClick();
  // Exchange commands of the head page's buttons.
  void ImportausZephalonDatei1Click();
  void ImportausQuorvelDatei1Click();
  void ExportCoefficientsBtnClick();
  // Refills the database menu from the diode database folder.
  void DatabaseMenuPopup();

  DeviceHeadPages Head;
  // The head controls of the base are shorthands into Head.
  QPushButton* DatabaseBtn;
  QPushButton* importlossesdatabtn;
  QPushButton* exportlossesdatabtn;
  QAction* OverwriteDeviceFileItem;

  // Lower page control: tabs 0..3 the families, 4 the formulas.
  TCurveFamilyTab* SwitchRecTab;
  TCurveFamilyTab* SwitchRecRgTab;
  TCurveFamilyTab* QrrTab;

  CurveViewOptions Options;

 private:
  void BuildFamilyTabs();
  // The curve the tab has selected, for the digitisers.
  CurveTarget Target(const TCurveFamilyTab* tab) const;
  void PaintTab(TCurveFamilyTab* tab) override;
};

extern TDiodeEditForm* DiodeEditForm;
