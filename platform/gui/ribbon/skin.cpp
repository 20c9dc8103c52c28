#include "platform/gui/ribbon/skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "platform/gui/ribbon/ribbon.h"

namespace {

QPalette SilverPalette(bool flat) {
  QPalette p = QApplication::style()->standardPalette();
  const QColor window = flat ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE9, 0xEC, 0xF0);
  const QColor button = flat ? QColor(0xFD, 0xFD, 0xFD) : QColor(0xF0, 0xF2, 0xF5);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::Button, button);
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF5, 0xF8));
  p.setColor(QPalette::WindowText, QColor(0x1F, 0x2D, 0x3D));
  p.setColor(QPalette::ButtonText, QColor(0x1F, 0x2D, 0x3D));
  p.setColor(QPalette::Text, QColor(0x10, 0x18, 0x20));
  p.setColor(QPalette::Highlight, flat ? QColor(0x2B, 0x57, 0x9A) : QColor(0x3D, 0x7B, 0xC8));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

}  // namespace

QColor ApplySkin(Ribbon& ribbon, int index) {
  index = std::clamp(index, 0, kSkinCount - 1);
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
      return Qt::white;
  }
}
