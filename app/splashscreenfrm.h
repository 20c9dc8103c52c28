#pragma once
// The splash window of the start-up: product name, status text, version and
// build date on our picture, a bar along the bottom edge, and a fade-out.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class QLabel;
class QProgressBar;
class QTimer;

class Tsplashscreenform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tsplashscreenform(QWidget* parent = nullptr);
  void Retranslate() override {}

  // Starts the fade-out: every tick lowers the opacity by 15; below 15 the
  // window hides.
  void StartFadeOut();
  int AlphaBlendValue() const { return alpha_; }
  // One tick of the fade-out timer.
  void FadeOutTimerTimer();

  QLabel* Label1;  // product name
  QLabel* Label2;  // status text
  QLabel* Label3;  // version
  QLabel* Label4;  // build date
  QProgressBar* progressbar;
  QTimer* FadeOutTimer;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int alpha_ = 255;
};

extern Tsplashscreenform* splashscreenform;
