#pragma once
// The two-point value-over-temperature digitiser, shown modally.
#include <QDialog>
#include <QString>
#include <vector>
#include "engine/model.h"

#include "platform/gui/retranslatable.h"

class Timporttemperatureform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Timporttemperatureform(QWidget* parent = nullptr);
  void Retranslate() override;

  QString InputUnit;
  QString OutputUnit;
  std::vector<TStuetzpunkt> StuetzpunkteConverted;
};

extern Timporttemperatureform* importtemperatureform;
