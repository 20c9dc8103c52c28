/*
 * Renders PDF pages to pictures by running an external tool, and loads ordinary picture files
 * through the same bounded reader. Open must succeed before Page, since it sets the file and page
 * count that Page checks against. Rendered pages stay as PNG files in a temporary folder;
 * rendered_ maps page and resolution to the file, and order_ holds the same keys in the order of
 * rendering. Failures leave the public calls as PdfError with a translated text.
 */
#include "editors/pdfpages.h"

#include <QFileInfo>
#include <algorithm>
#include <QImageReader>
#include <QRegularExpression>

#include "platform/gui/qtext.h"
#include "platform/gui/toolrunner.h"

namespace {

[[noreturn]] void Fail(const QString& text) { throw PdfError(text.toStdString()); }

// 256 shifted by 20 bits is 268435456 bytes, that is 256 MiB.
constexpr qint64 MaxPictureBytes = 256ll << 20;
constexpr qint64 MaxPicturePixels = 60ll * 1000 * 1000;

// Reads `path` with Qt's reader for PNG, JPEG or BMP, bounded in size.
QImage ReadPicture(const QString& path, QString* why) {
  QImageReader reader(path);
  // The format is judged by the content, so a wrong file extension does not matter.
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
  const QByteArray format = reader.format();
  if (format != "png" && format != "jpeg" && format != "bmp") {
    *why = qzt("Nur PNG-, JPEG- und BMP-Bilder werden unterstützt.");
    return {};
  }
  // Asked before decoding, so an oversized picture is refused before memory is spent on its
  // pixels. A reader that cannot tell the size passes this test and is held only by the file size.
  const QSize size = reader.size();
  if (QFileInfo(path).size() > MaxPictureBytes ||
      (size.isValid() && qint64(size.width()) * size.height() > MaxPicturePixels)) {
    *why = qzt("Das Bild ist zu groß.");
    return {};
  }
  QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1) {
    *why = reader.errorString();
    return {};
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

PdfPages::PdfPages(QString tool, int timeoutMs) : tool_(std::move(tool)), timeoutMs_(timeoutMs) {}

// Accepts "Pages: 12" as well as a bare "12". At most nine digits match, so the number fits an
// int; anything else gives 0, which Open rejects.
int PdfPages::ParsePageCount(const QByteArray& answer) {
  static const QRegularExpression afterPages(QStringLiteral("Pages:\\s*(\\d{1,9})\\b"));
  static const QRegularExpression whole(QStringLiteral("^\\s*(\\d{1,9})\\s*$"));
  const QString text = QString::fromUtf8(answer);
  QRegularExpressionMatch m = afterPages.match(text);
  if (!m.hasMatch()) m = whole.match(text);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int PdfPages::Open(const QString& pdf) {
  const QString what = qzt("Die PDF-Datei konnte nicht gelesen werden: ") + pdf;
  if (!dir_.isValid()) Fail(what + '\n' + qzt("Es konnte kein temporärer Ordner angelegt werden."));
  const QFileInfo fi(pdf);
  if (!fi.isFile()) Fail(what);
  // An absolute path never reads as an option of the tool.
  const QString path = fi.absoluteFilePath();
  const ToolRun run = RunTool({tool_, {QStringLiteral("show"), path, QStringLiteral("trailer/Root/Pages/Count")},
                               dir_.path(), timeoutMs_, 64 * 1024});
  if (!run.ok()) Fail(what + '\n' + ToolFailureText(run, QStringLiteral("mutool")));
  const int count = ParsePageCount(run.out);
  if (count < 1) Fail(what + '\n' + qzt("Die Seitenzahl der PDF-Datei ist ungültig."));
  // Pages of an earlier file are forgotten.
  for (const auto& [key, png] : rendered_) QFile::remove(png);
  rendered_.clear();
  order_.clear();
  file_ = path;
  count_ = count;
  return count;
}

bool PdfPages::IsRendered(int page, int dpi) const { return rendered_.count({page, dpi}) > 0; }

QImage PdfPages::Page(int page, int dpi) {
  const QString what = qzt("Die PDF-Seite konnte nicht erzeugt werden: ") + file_;
  if (count_ < 1 || page < 1 || page > count_ || dpi < 1) Fail(what);
  QString why;
  if (auto it = rendered_.find({page, dpi}); it != rendered_.end()) {
    QImage image = ReadPicture(it->second, &why);
    if (!image.isNull()) return image;
    // The kept file can no longer be read. Its key must leave both containers, otherwise order_
    // would hold it twice after the new rendering below.
    rendered_.erase(it);
    if (auto o = std::find(order_.begin(), order_.end(), std::make_pair(page, dpi)); o != order_.end())
      order_.erase(o);
  }
  const QString png = dir_.filePath(QStringLiteral("page-%1-%2.png").arg(page).arg(dpi));
  // Removes a leftover first, so that an old picture cannot pass for the result of this run.
  QFile::remove(png);
  // Together with -r, the options -w and -h act as upper limits, so a high resolution or a huge
  // page cannot exceed this many pixels per side.
  const QString limit = QString::number(MaxPagePixels);
  const ToolRun run = RunTool({tool_,
                               {QStringLiteral("draw"), QStringLiteral("-r"), QString::number(dpi),
                                QStringLiteral("-w"), limit, QStringLiteral("-h"), limit,
                                QStringLiteral("-o"), png, file_, QString::number(page)},
                               dir_.path(), timeoutMs_, 256 * 1024});
  if (!run.ok()) Fail(what + '\n' + ToolFailureText(run, QStringLiteral("mutool")));
  QImage image = ReadPicture(png, &why);
  if (image.isNull()) Fail(what + '\n' + why);
  rendered_[{page, dpi}] = png;
  order_.push_back({page, dpi});
  // Drops the page rendered longest ago. A hit above does not move its key, so frequent use does
  // not keep a page longer.
  while (order_.size() > MaxKeptPages) {
    if (auto old = rendered_.find(order_.front()); old != rendered_.end()) {
      QFile::remove(old->second);
      rendered_.erase(old);
    }
    order_.pop_front();
  }
  return image;
}

// Never returns a null image: an unreadable, oversized or unsupported file ends in a PdfError that
// includes the reason.
QImage LoadDatasheetPicture(const QString& path) {
  QString why;
  QImage image = ReadPicture(path, &why);
  if (image.isNull()) Fail(qzt("Das Bild konnte nicht gelesen werden: ") + path + '\n' + why);
  return image;
}
