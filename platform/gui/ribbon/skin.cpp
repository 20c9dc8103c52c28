/*
 * Switches the whole application to one of three looks. ApplySkin first makes sure the Fusion
 * style is running, then sets the ribbon's style and installs an application-wide palette built by
 * SilverPalette. That palette starts from the current style's standard colours, so the style has
 * to be in place before the palette is built.
 */
#include "platform/gui/ribbon/skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "platform/gui/ribbon/ribbon.h"

namespace {

// The skin's colours for the active and inactive groups; the disabled group
// gets greyed texts on the window colour, so disabled controls look disabled.
QPalette SilverPalette(bool flat) {
  // Roles not set below keep the standard colours of the style that is active at the time of the
  // call.
  QPalette p = QApplication::style()->standardPalette();
  const QColor window = flat ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE9, 0xEC, 0xF0);
  const QColor button = flat ? QColor(0xFD, 0xFD, 0xFD) : QColor(0xF0, 0xF2, 0xF5);
  const QColor text(0x10, 0x18, 0x20), windowText(0x1F, 0x2D, 0x3D);
  const QColor highlight = flat ? QColor(0x2B, 0x57, 0x9A) : QColor(0x3D, 0x7B, 0xC8);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Window, window);
    p.setColor(g, QPalette::Button, button);
    p.setColor(g, QPalette::Base, Qt::white);
    p.setColor(g, QPalette::AlternateBase, QColor(0xF3, 0xF5, 0xF8));
    p.setColor(g, QPalette::WindowText, windowText);
    p.setColor(g, QPalette::ButtonText, windowText);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::Highlight, highlight);
    p.setColor(g, QPalette::HighlightedText, Qt::white);
  }
  const QPalette::ColorGroup off = QPalette::Disabled;
  const QColor grey(0x9A, 0xA1, 0xAB);
  p.setColor(off, QPalette::Window, window);
  // Disabled buttons take the window colour: with `flat` false that is #E9ECF0, against #F0F2F5
  // for enabled ones.
  p.setColor(off, QPalette::Button, window);
  p.setColor(off, QPalette::Base, flat ? QColor(0xF4, 0xF4, 0xF4) : QColor(0xF2, 0xF3, 0xF5));
  p.setColor(off, QPalette::AlternateBase, window);
  p.setColor(off, QPalette::WindowText, grey);
  p.setColor(off, QPalette::ButtonText, grey);
  p.setColor(off, QPalette::Text, grey);
  p.setColor(off, QPalette::Highlight, QColor(0xC8, 0xCD, 0xD4));
  p.setColor(off, QPalette::HighlightedText, Qt::white);
  return p;
}

}  // namespace

QColor ApplySkin(Ribbon& ribbon, int index) {
  // Index -1 becomes 0 and 7 becomes 2, so the default branch below is reached only for 2.
  index = std::clamp(index, 0, kSkinCount - 1);
  // setStyle takes ownership of the new style, so it is not deleted here. If Fusion cannot be
  // created, the current style stays.
  if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(s);
  }
  switch (index) {
    case 0:
      ribbon.SetStyle(RibbonStyle::Office2007);
      ribbon.SetColorScheme(QStringLiteral("Silver"));
      QApplication::setPalette(SilverPalette(false));
      return QApplication::palette().color(QPalette::Button);
    case 1:
      ribbon.SetStyle(RibbonStyle::Office2010);
      ribbon.SetColorScheme(QStringLiteral("Silver"));
      QApplication::setPalette(SilverPalette(false));
      return QApplication::palette().color(QPalette::Button);
    default:
      ribbon.SetStyle(RibbonStyle::Office2013);
      QApplication::setPalette(SilverPalette(true));
      // Not read from the palette, whose flat button colour is #FDFDFD rather than pure white.
      return Qt::white;
  }
}
