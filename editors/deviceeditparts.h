#pragma once
// Pieces the device editors share: the head, thermal and comment pages over a
// device's identity, ratings, thermal model and comment; the display options
// of the curve views; the page of the fit formulas; the copy of a curve's fit
// coefficients; and the routine run when an editor is shown.
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/devicexml.h"
#include "engine/model.h"

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QBoxLayout;
class QCheckBox;
class QDialog;
class DiagramKit;
struct DiagramViewState;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class TCurveFamilyTab;

QLabel* EditorCaption(const char* german, QWidget* parent);
QSpinBox* EditorWholeEdit(const char* name, int lo, int hi, const char* unit, QWidget* parent);
QDoubleSpinBox* EditorDecimalEdit(const char* name, int decimals, double step, double lo, double hi,
                                  const char* unit, QWidget* parent);

// What the head pages need of their editor.
struct DeviceEditHooks {
  // Runs a change of the device as a command; nothing while the editor fills
  // its controls or has no device.
  std::function<void(const std::function<void(TDevice&)>&)> onDevice;
  std::function<void()> ok;       // Enter in a head text edit
  std::function<void()> refresh;  // after a thermal term was added or removed
};

// Upper page control: "Grundeinstellungen", "Thermische Einstellungen", "Kommentar".
struct DeviceHeadPages {
  QTabWidget* UpperPages = nullptr;
  QGridLayout* HeadGrid = nullptr;  // the head page's layout (row 4 is free)
  QLineEdit* DeviceManufacturerEdit = nullptr;
  QLineEdit* DeviceNameEdit = nullptr;
  QLineEdit* DeviceBezeichnungEdit = nullptr;
  QSpinBox* CurrentEdit = nullptr;
  QSpinBox* VoltageEdit = nullptr;
  QSpinBox* ChipCountEdit = nullptr;
  QDoubleSpinBox* ChipAreaEdit = nullptr;
  QLineEdit* DeviceIDEdit = nullptr;
  QDoubleSpinBox* Rth1Edit = nullptr;
  QDoubleSpinBox* Rth2Edit = nullptr;
  QDoubleSpinBox* Rth3Edit = nullptr;
  QTableWidget* ZthGrid = nullptr;
  QPushButton* ZthAddBtn = nullptr;
  QPushButton* ZthRemoveBtn = nullptr;
  QPlainTextEdit* commentonlossesdatamemo = nullptr;
};

struct DeviceHeadTexts {
  const char* currentHint;
  const char* commentCaption;
};

DeviceHeadPages BuildDeviceHeadPages(QWidget* owner, const DeviceHeadTexts& texts, const DeviceEditHooks& hooks);
// The thermal and the comment page alone, their controls put into `pages`.
QWidget* BuildDeviceThermalPage(QWidget* owner, DeviceHeadPages& pages, const DeviceEditHooks& hooks);
QWidget* BuildDeviceCommentPage(QWidget* owner, DeviceHeadPages& pages, const char* caption,
                                const DeviceEditHooks& hooks);
// Writes the device into the pages (call under the editor's guard).
void RefreshDeviceHeadPages(const DeviceHeadPages& pages, const TDevice& device);

// The Zth grid: a title column and one column per Foster term ("-" without
// terms, then disabled); a typed cell is taken over when it is a number, else
// refused with an error and shown as before.
void RefreshZthGrid(QTableWidget* grid, const TDevice& device);
void TakeZthCell(QTableWidget* grid, QTableWidgetItem* item, TDevice& device);
// Thermal terms: one term (0, 0) appended; the last one removed.
void AddZthTerm(TDevice& device);
void RemoveZthTerm(TDevice& device);

// The display options of the curve views (right panel).
struct CurveViewOptions {
  QSpinBox* EndvalueXAxisEdit = nullptr;
  QSpinBox* ResolutionFitCurvesEdit = nullptr;
  QRadioButton* ShowPointCurveCheckbox = nullptr;
  QRadioButton* ShowFitCurveCheckbox = nullptr;
  QSpinBox* InterpolateTemperatureEdit = nullptr;
  QSpinBox* FittingCurveVoltageEdit = nullptr;
  QCheckBox* ShowOnlyCurrentTemperatureCheckbox = nullptr;
  QCheckBox* ShowNoPointsCheckbox = nullptr;
  QCheckBox* NoGridCheckbox = nullptr;
};
// Every change of an option runs `repaint`.
QWidget* BuildCurveViewOptions(QWidget* owner, CurveViewOptions& options, int interpolateTemperature,
                               const char* fittingUnit, const std::function<void()>& repaint);

// The bottom row: "Auto-Rotation", "µJ", "OK" and "Abbrechen". A click on
// "µJ" runs `microJoule`, "OK" runs `ok`, "Abbrechen" rejects the dialog.
struct EditorBottomBar {
  QCheckBox* AutoRotateCheckbox = nullptr;
  QCheckBox* UseMicroJoule = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};
EditorBottomBar BuildEditorBottomBar(QDialog* owner, QBoxLayout* into, const std::function<void()>& microJoule,
                                     const std::function<void()>& ok);
// Enter presses no button of the dialog (only the head's text edits press OK).
void NoDefaultButtons(QDialog* owner);

// Draws the view of a curve tab: an empty frame over the family's ranges,
// the x range cut at `endValuePercent` of its largest value.
void PaintCurveTabFrame(DiagramKit& kit, const DiagramViewState& view, TCurveFamilyTab& tab, int endValuePercent);

// The page "Verwendete Formeln": a caption (translated) and a formula per row.
QWidget* BuildFormulasPage(const std::vector<std::pair<const char*, const char*>>& rows);

// The fit coefficients of the tab's selected curve to the clipboard, with
// the method word, the set's temperature and, on a tab with sub-sets, the
// sub-set ("Voltage: " or "Current: "). Without a selected curve an error is
// shown and the clipboard keeps what it holds.
void CopyCurveCoefficients(TCurveFamilyTab& tab, bool logarithmic);

// "Aktuelle ... überschreiben...": nothing without a remembered file; else
// asks whether to write the device into it and, on "&Ja", writes it as it is
// (neither refitted nor sorted).
void OverwriteLastDeviceFile(const std::string& path, const TDevice& device, DeviceFileKind kind);

// What a device editor does when it is shown: the file named in `fileToLoad`
// (emptied first, so a failed load is not repeated) read by `load`, then the
// controls refreshed by `refresh`; each runs as a command.
void ShowDeviceEditor(std::string& fileToLoad, const std::function<void(const std::string&)>& load,
                      const std::function<void()>& refresh);
