#pragma once
// The datasheet curve digitiser, shown modally: set InputUnit and OutputUnit,
// show it; after OK StuetzpunkteConverted holds MaxStuetzpunkte points in
// those units, sorted by X. ImportCurveFromDatasheet (curveimport.h) runs the
// whole import into a device's curve.
#include "editors/digitiserform.h"

class Timportform : public TDigitiserForm {
  Q_OBJECT
 public:
  explicit Timportform(QWidget* parent = nullptr);

  int MaxStuetzpunkte = 6;
};

extern Timportform* importform;
