#pragma once
// The 3-D curve views of the device editors: one curve family of a device in
// the diagram kit's 3-D frame, with the fitted curves (or straight lines
// through the support points), a mesh over the fitted surfaces, the support
// points, an orange curve interpolated at a chosen temperature (and voltage
// or forward current) and, in the row views, a legend of the temperatures.
//
//   CurveViewSettings o = ReadCurveViewSettings(*this, tab->TemperatureBox);
//   PaintCurveView(kit, box, box->size(), m, *Device, CurveViewKind::SwitchOn, o,
//                  viewState, StuetzpunkteForCoeffExport);
//
// Temperature views show one curve per temperature record (the temperature on
// y); row views one curve per row of every record (the row's voltage or
// forward current on y), every record a surface of its own. All curves are
// evaluated by the engine with reporting switched off, so repainting adds
// nothing to the report list. Mouse navigation and auto-rotation are the
// kit's (DiagramViewState, AttachNavigation, NavAutoRotate).
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSize>
#include <QSpinBox>
#include <QString>

#include "engine/model.h"
#include "platform/gui/diagram/diagram.h"

class DiagramBox;

enum class CurveViewKind {
  // IGBT editor
  Conduction,   // "Uce(Ic)", temperature view
  SwitchOn,     // "Eon(Ic)", rows per voltage
  SwitchOnRg,   // "Eon(Rg)", temperature view
  SwitchOff,    // "Eoff(Ic)", rows per voltage
  SwitchOffRg,  // "Eoff(Rg)", temperature view
  // diode editor
  DiodeConduction,  // "Uf(If)", temperature view
  Rec,              // "Erec(If)", rows per voltage
  RecRg,            // "Erec(Rg)", temperature view
  Qrr,              // "Qrr(dIfdt)", rows per forward current
};

// True for the views with rows inside every record.
bool IsRowView(CurveViewKind kind);

// The editors' view controls.
struct CurveViewSettings {
  int xEndPercent = 100;      // EndvalueXAxisEdit: end of x in % of the largest x
  int resolution = 40;        // ResolutionFitCurvesEdit: steps of every curve
  bool fitted = true;         // "Gefittete Kurven" (else "Nur Stützpunkte")
  int temperature = 75;       // InterpolateTemperatureEdit, °C
  int rowValue = 600;         // FittingCurveVoltageEdit: V (A in the Qrr view)
  bool onlyCurrentTemperature = false;  // "Nur aktuelle Temperatur" (row views)
  int currentTemperature = -1;          // item index of the tab's temperature box
  bool noPoints = false;      // "Keine Stützpunkte"
  bool noGrid = false;        // "Kein Gitternetz"
  bool microJoule = false;    // energies in µJ
  double zoomScale = 1;       // extra factor on the zoom PaintScale / 100
};

// The settings from an editor's view controls (both editors name them alike).
template <class Controls, class Box>
CurveViewSettings ReadCurveViewSettings(const Controls& c, bool microJoule, const Box* temperatureBox) {
  CurveViewSettings o;
  o.xEndPercent = c.EndvalueXAxisEdit->value();
  o.resolution = c.ResolutionFitCurvesEdit->value();
  o.fitted = c.ShowFitCurveCheckbox->isChecked();
  o.temperature = c.InterpolateTemperatureEdit->value();
  o.rowValue = c.FittingCurveVoltageEdit->value();
  o.onlyCurrentTemperature = c.ShowOnlyCurrentTemperatureCheckbox->isChecked();
  o.currentTemperature = temperatureBox ? temperatureBox->currentIndex() : -1;
  o.noPoints = c.ShowNoPointsCheckbox->isChecked();
  o.noGrid = c.NoGridCheckbox->isChecked();
  o.microJoule = microJoule;
  return o;
}

// The axis ranges of a view: x from 0 to xMax, y from yMin to yMax, z from 0
// to zMax, degenerate ranges already widened to 0..1.
struct CurveViewRanges {
  double xMax = 1, yMin = 0, yMax = 1, zMax = 1;
};
CurveViewRanges CurveViewRangesOf(const TDevice& device, CurveViewKind kind, const CurveViewSettings& o);

// The translated title and axis captions of a view.
struct CurveViewTexts {
  QString title, x, y, z;
};
CurveViewTexts CurveViewTextsOf(CurveViewKind kind, bool microJoule);

// Draws the view into the kit (buffer = size × m) and shows it on `box`
// (may be nullptr). `orange` receives the points of the orange curve in SI
// units (A, Ω or A/s; V, J or C), from the end of the x range down to 0;
// empty when the view has none.
void PaintCurveView(DiagramKit& kit, DiagramBox* box, QSize size, int m, const TDevice& device,
                    CurveViewKind kind, const CurveViewSettings& o, const DiagramViewState& view,
                    TStuetzpunkte& orange);
