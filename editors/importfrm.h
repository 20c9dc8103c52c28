#pragma once
// The datasheet curve digitiser, shown modally; after OK StuetzpunkteConverted
// holds the points in the units InputUnit (x) and OutputUnit (y).
#include <QDialog>
#include <QString>
#include <vector>
#include "engine/model.h"

#include "platform/gui/retranslatable.h"

class Timportform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Timportform(QWidget* parent = nullptr);
  void Retranslate() override;

  QString InputUnit;
  QString OutputUnit;
  std::vector<TStuetzpunkt> StuetzpunkteConverted;
};

extern Timportform* importform;
