#pragma once
// The three skins of the settings combo box ("Office 2007", "Office 2010",
// "Office 2013") on Qt: the ribbon's style and colour scheme, and the
// application's style and palette.
#include <QColor>

class Ribbon;

constexpr int kSkinCount = 3;

// Applies skin `index` (clamped to 0..2) and returns the splitter colour of
// the skin: the button face for 2007 and 2010, white for 2013. The colour
// scheme "Silver" is set by 2007 and 2010; 2013 leaves it as it is.
QColor ApplySkin(Ribbon& ribbon, int index);
