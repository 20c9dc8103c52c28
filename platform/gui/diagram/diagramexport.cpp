/*
 * Writes a diagram as BMP, PNG or SVG, or copies it to the clipboard. Each export reruns the kit's
 * paint callback, into the pixel buffer for bitmaps and into an SVG generator for vectors. The
 * encoded bytes are collected in memory and reach the disk only when complete.
 * ExportDiagramPicture puts the file dialog and the error message around this.
 */
#include "platform/gui/diagram/diagramexport.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>

#include "platform/gui/diagram/diagram.h"
#include "platform/gui/qtext.h"

namespace {

// Replaces only the last ending: "a.b.txt" with "svg" becomes "a.b.svg". A name without an ending
// gets one appended.
QString WithSuffix(const QString& path, const QString& suffix) {
  const QFileInfo fi(path);
  const QString base = fi.completeSuffix().isEmpty() ? path : path.left(path.size() - fi.suffix().size() - 1);
  return base + QLatin1Char('.') + suffix;
}

// QSaveFile writes to a temporary file and renames it in commit, so a failed write leaves an
// existing file as it was.
bool WriteAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace

QImage DiagramKit::ExportImage() {
  // Without a paint callback the buffer is returned as it stands, and it may be null.
  if (paint_) paint_();
  return buffer_;
}

bool DiagramKit::SaveBitmap(const QString& path) {
  if (path.isEmpty()) return false;
  const QImage img = ExportImage();
  if (img.isNull()) return false;
  const bool png = QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  // RGB888 has no alpha channel, which makes the BMP 24-bit; PNG keeps the image's own format.
  const bool ok = png ? img.save(&buf, "PNG") : img.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
  if (!ok) return false;
  return WriteAtomically(png ? path : WithSuffix(path, QStringLiteral("bmp")), bytes);
}

bool DiagramKit::SaveVector(const QString& path, int scale) {
  if (path.isEmpty() || !paint_) return false;
  scale = std::clamp(scale, 1, 50);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  QSvgGenerator gen;
  gen.setOutputDevice(&buf);
  gen.setResolution(96);  // size and view box are set when the paint starts
  gen.setTitle(QStringLiteral("Zephalon"));
  // These three members redirect the paint callback to the generator at the chosen scale; they
  // must be set before it runs.
  scale_ = scale;
  target_ = &gen;
  svg_ = &gen;
  // Back to the buffer however the paint ends.
  struct Restore {
    DiagramKit& k;
    ~Restore() {
      // The painter must end while its device still exists. Restore is destroyed before gen and
      // buf, also when the paint throws.
      if (k.painter_ && k.painter_->isActive()) k.painter_->end();
      k.painter_.reset();
      k.target_ = nullptr;
      k.svg_ = nullptr;
      k.scale_ = 1;
    }
  };
  {
    // The inner block ends the painter before the bytes are examined, since the SVG is completed
    // only then.
    Restore restore{*this};
    paint_();
  }
  buf.close();
  if (bytes.isEmpty()) return false;
  return WriteAtomically(WithSuffix(path, QStringLiteral("svg")), bytes);
}

void DiagramKit::CopyToClipboard() {
  const QImage img = ExportImage();
  if (!img.isNull()) QGuiApplication::clipboard()->setImage(img);
}

QString DiagramPictureFilter() {
  return qzt("Bitmap (*.bmp)") + QStringLiteral("|*.bmp|") + qzt("PNG-Bild (*.png)") + QStringLiteral("|*.png|") +
         qzt("Vektorgrafik (*.svg)") + QStringLiteral("|*.svg");
}

QString DiagramExportErrorText() { return qzt("Fehler beim Export oder nicht unterstütztes Grafikformat!"); }

// The two metafile endings are accepted but produce SVG under a changed name: "a.emf" is written
// as "a.svg".
bool WriteDiagramPicture(DiagramKit& kit, const QString& path, int scale) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("svg") || ext == QLatin1String("wmf") || ext == QLatin1String("emf"))
    return kit.SaveVector(path, scale);
  if (ext == QLatin1String("bmp") || ext == QLatin1String("png")) return kit.SaveBitmap(path);
  return false;  // a format the kit does not write
}

bool ExportDiagramPicture(DiagramKit& kit, const FileDialogSpec& spec, int scale) {
  const QString path = Prompts().SaveFileName(spec);
  // A cancelled dialog also returns false, but without a message.
  if (path.isEmpty()) return false;
  if (WriteDiagramPicture(kit, path, scale)) return true;
  Prompts().ShowMessage(DiagramExportErrorText());
  return false;
}
