#pragma once
// Picture export of a diagram through the save dialog.
//
//   FileDialogSpec spec{qzt("Diagramm exportieren"), folder, DiagramPictureFilter(), "bmp"};
//   ExportDiagramPicture(kit_, spec, scale);
//
// ".svg" (also ".wmf" and ".emf", written as SVG) is the vector export at
// `scale`; ".bmp" a 24-bit BMP and ".png" a PNG of the full supersampled
// buffer; any other name is not written. A failure shows the translated
// "Fehler beim Export oder nicht unterstütztes Grafikformat!"; a cancelled
// dialog writes and shows nothing. (SaveBitmap itself writes a BMP under any
// name with the extension set to ".bmp".)
#include <QString>

#include "platform/gui/prompts.h"

class DiagramKit;

// "Bitmap (*.bmp)|*.bmp|PNG-Bild (*.png)|*.png|Vektorgrafik (*.svg)|*.svg"
QString DiagramPictureFilter();
// The translated failure message.
QString DiagramExportErrorText();
// Writes the picture under `path` by its extension; false on failure.
bool WriteDiagramPicture(DiagramKit& kit, const QString& path, int scale);
// Asks for the file name, writes, reports failure. True when written.
bool ExportDiagramPicture(DiagramKit& kit, const FileDialogSpec& spec, int scale);
