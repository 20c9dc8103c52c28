/*
 * Sets up the shared digitiser form for curve import: captions, the names of six support points
 * and start values go to the base class, which does the digitising.
 */
#include "editors/importfrm.h"

#include "platform/gui/qtext.h"

Timportform* importform = nullptr;

namespace {

DigitiserDesign Design() {
  return {zt_noop("Verlustdaten aus PDF- oder Bilddatei ermitteln..."),
          {zt_noop("Stütz 1:"), zt_noop("Stütz 2:"), zt_noop("Stütz 3:"), zt_noop("Stütz 4:"), zt_noop("Stütz 5:"),
           zt_noop("Stütz 6:")},
          {"1", "2", "3", "4", "5", "6"},
          false,
          "[X]",
          "[Y]",
          0,
          400,
          0,
          3.5,
          true,
          30,
          30};
}

}  // namespace

Timportform::Timportform(QWidget* parent) : TDigitiserForm(Design(), parent) {
  setObjectName(QStringLiteral("importform"));
  // Matches the six point names in Design().
  StuetzpunkteConverted.resize(MaxStuetzpunkte);
}
