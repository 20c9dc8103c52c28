#pragma once
// The two-point value-over-temperature digitiser, shown modally: after OK
// StuetzpunkteConverted holds the points "Tmin" and "Tmax" (temperature in X,
// value in Y), sorted by X. ScaleCurveByTemperature (curveimport.h) runs the
// whole scaling flow.
#include "editors/digitiserform.h"

class Timporttemperatureform : public TDigitiserForm {
  Q_OBJECT
 public:
  explicit Timporttemperatureform(QWidget* parent = nullptr);
};

extern Timporttemperatureform* importtemperatureform;
