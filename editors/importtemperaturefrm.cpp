/*
 * Sets up the shared digitiser form with two named points, Tmin and Tmax, for reading a value at
 * two temperatures; the base class does the digitising.
 */
#include "editors/importtemperaturefrm.h"

#include "platform/gui/qtext.h"

Timporttemperatureform* importtemperatureform = nullptr;

Timporttemperatureform::Timporttemperatureform(QWidget* parent)
    : TDigitiserForm({zt_noop("Verlustdaten aus Bilddatei ermitteln..."),
                      {zt_noop("Tmin:"), zt_noop("Tmax:")},
                      {zt_noop("Tmin"), zt_noop("Tmax")},
                      true,
                      "[V]",
                      "[°C]",
                      0,
                      2,
                      0,
                      150,
                      false,
                      50,
                      0},
                     parent) {
  setObjectName(QStringLiteral("importtemperatureform"));
  // One slot for each of the two points named above.
  StuetzpunkteConverted.resize(2);
}
