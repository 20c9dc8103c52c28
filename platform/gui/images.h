#pragma once
// The program's pictures: our own SVG icons, and the positions of the main
// window's small image list that other windows refer to by number.
#include <QIcon>
#include <QPixmap>

// An icon by file name without ending ("save", "report_warning").
QIcon ZIcon(const char* name);
// A picture rendered from an SVG at the given size.
QPixmap ZPixmap(const char* name, const QSize& size);

// Image-list positions used by the windows.
namespace img {
constexpr int Folder = 5;
constexpr int ReportCritical = 19;
constexpr int ReportUnknown = 43;
constexpr int ReportError = 62;
constexpr int ReportWarning = 65;
constexpr int ProjectFile = 78;
constexpr int IGBTFile = 87;
constexpr int DiodeFile = 88;
// Device types in the device tree, and their variants for devices selected in
// the graphic view.
constexpr int IGBT = 0;
constexpr int MOSFET = 1;
constexpr int Diode = 2;
constexpr int Resistor = 73;
constexpr int IGBTSelected = 74;
constexpr int MOSFETSelected = 75;
constexpr int DiodeSelected = 76;
constexpr int ResistorSelected = 77;
}  // namespace img

// The icon at a position of the small image list (a null icon for positions
// without a picture).
QIcon ImageListIcon(int index);
