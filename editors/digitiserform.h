#pragma once
// The common window of both datasheet digitisers: a picture area showing a
// PDF page (rendered by mutool) or a picture file, three handles that
// calibrate the axes and a number of support points; OK converts the points
// into axis values in the units the caller named.
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

#include "editors/digitisercalibration.h"
#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class PdfPages;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

struct DigitiserDesign {
  const char* caption;                   // window title (German)
  std::vector<const char*> rowLabels;    // side-panel rows of the support points (German)
  std::vector<const char*> marks;        // labels under the points in the picture
  bool translateMarks;                   // whether `marks` pass the translation
  const char* value1, * value2;          // column captions at design
  double yMin, yMax, xMin, xMax;         // calibration at design
  bool swap;                             // "X/Y-Achse tauschen" at design
  int pointStepX, pointStepY;            // step from one support point to the next (right, up)
};

class TDigitiserForm : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  TDigitiserForm(const DigitiserDesign& design, QWidget* parent);
  ~TDigitiserForm() override;
  void Retranslate() override;

  // Set by the caller before showing: unit texts of its X and Y quantities.
  QString InputUnit;
  QString OutputUnit;
  // Filled by OK: the support points in those units, sorted by X.
  std::vector<TStuetzpunkt> StuetzpunkteConverted;
  // The PDF tool (a path, or a name looked up on PATH).
  QString PdfTool = QStringLiteral("mutool");

  // The source choice that every show starts with; "&Abbrechen" closes with Cancel.
  void OpenSourceDialog();
  // Counts and renders the PDF (the page the page edit shows); a failure
  // shows one message and changes nothing. True on success.
  bool OpenPdf(const QString& path);
  // Loads a picture file; a failure shows one message and changes nothing.
  bool OpenPicture(const QString& path);
  // Renders the page the page edit shows from the open PDF.
  bool RenderPDFPage();
  void ResetPoints();
  void ShowValues(int x, int y);
  // Converts the points and closes with OK, or refuses with a message while
  // the calibration gives no values.
  void OKBtnClick();

  DigitiserCalibration& Calibration() { return cal_; }
  const QImage& DataSheetBitmap() const { return picture_; }
  const QString& PDFFile() const { return pdfFile_; }
  bool SourceIsPdf() const { return sourceIsPdf_; }
  QPoint pdfpos;

  QWidget* PaintBox1;
  QFrame* Panel2;
  QDoubleSpinBox *minyvalueedit, *maxyvalueedit, *minxvalueedit, *maxxvalueedit;
  QLabel *xlbl, *ylbl;
  QCheckBox *CheckBox1, *UseLogarithmicXCheckbox, *UseLogarithmicYCheckbox, *KeepAspectRatioCheckbox;
  QSpinBox* ScaleEdit;
  QPushButton* ResetBtn;
  QLabel *PDFPageLbl, *MaxPageLbl, *PDFResolutionLbl, *DpiLbl;
  QSpinBox *PDFPageEdit, *PDFResolutionEdit;
  QLabel *currentvaluexlbl, *currentvalueylbl, *value1lbl, *value2lbl;
  std::vector<QLabel*> sx, sy;
  QPushButton *OKBtn, *CancelBtn, *ResetPointsBtn, *OpenPDForPictureBtn;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  friend class DigitiserCanvas;
  void SetPicture(QImage image, bool pdf);
  void SetPdfControlsVisible(bool on);
  void ReadCalibrationEdits();
  void ScaleChanged();
  void Paint(QPainter& p);
  const QImage& View();
  void MouseDown(QPoint pos, Qt::MouseButton button);
  void MouseMove(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  void MouseUp();
  void Wheel(int steps);

  DigitiserDesign design_;
  DigitiserCalibration cal_;
  QImage picture_;
  QImage view_;
  QString viewKey_;
  int pictureGeneration_ = 0;
  std::unique_ptr<PdfPages> pdf_;
  QString pdfFile_;
  QString lastFolder_;
  bool sourceIsPdf_ = false;
  int downHandle_ = -1;  // what the left button holds: see DigitiserCalibration::HitTest
  QPoint mousepoint, mousedownpoint;
};
