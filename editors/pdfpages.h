#pragma once
// The pages of one PDF file, counted and rendered by the outside tool mutool.
// Rendered pages stay as PNG files in a private temporary folder for the
// object's lifetime, so a page shown before opens again without the tool.
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

// A failure of a tool or of reading its output; what() is a translated text.
class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PdfPages {
 public:
  // `tool`: the mutool program (a path, or a name looked up on PATH).
  explicit PdfPages(QString tool = QStringLiteral("mutool"), int timeoutMs = 30000);

  // Counts the pages of `pdf` (throws PdfError); from then on this object
  // belongs to that file.
  int Open(const QString& pdf);
  // Page `page` (1 to Count) at `dpi` as a 32-bit picture, rendered now or
  // read from the private folder (throws PdfError).
  QImage Page(int page, int dpi);
  // Whether that page has been rendered already.
  bool IsRendered(int page, int dpi) const;

  const QString& File() const { return file_; }
  int Count() const { return count_; }

  // The page count from the tool's answer: the integer after "Pages:", or the
  // whole answer; 0 when there is none.
  static int ParsePageCount(const QByteArray& answer);
  // Longest side of a rendered page, in pixels.
  static constexpr int MaxPagePixels = 10000;
  // Rendered pages kept; beyond it the one rendered first is removed.
  static constexpr size_t MaxKeptPages = 64;

 private:
  QString tool_;
  int timeoutMs_;
  QTemporaryDir dir_;
  QString file_;
  int count_ = 0;
  std::map<std::pair<int, int>, QString> rendered_;
  std::deque<std::pair<int, int>> order_;  // rendering order of rendered_
};

// Reads a picture file (PNG, JPEG or BMP) as a 32-bit picture; throws PdfError
// with a translated text when it cannot be read.
QImage LoadDatasheetPicture(const QString& path);
