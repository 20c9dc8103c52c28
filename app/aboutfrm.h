#pragma once
// The about box: program information, the third-party acknowledgements
// ("Acknowledgement.rtf") and the licence ("GNU_GPL.txt"), both read from the
// program folder when the box is shown.
#include <QDialog>

#include "platform/gui/retranslatable.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;

class Taboutform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Taboutform(QWidget* parent = nullptr);
  void Retranslate() override;

  QLabel* Label2;  // version line
  QTabWidget* PageControl1;
  QPlainTextEdit* RichEdit1;
  QPlainTextEdit* GNUGPL;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern Taboutform* aboutform;
