/*
 * Builds the start-up window and runs its fade-out. The constructor lays white labels and a
 * progress bar over the picture that paintEvent draws across the whole window. StartFadeOut only
 * starts a timer; from then on FadeOutTimerTimer lowers alpha_ tick by tick, stops the timer and
 * hides the window, so the fade needs a running event loop.
 */
#include "app/splashscreenfrm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "platform/gui/images.h"
#include "platform/gui/qtext.h"

Tsplashscreenform* splashscreenform = nullptr;

namespace {

QFont SplashFont(const QString& family, int pixels, bool bold) {
  QFont f(family);
  f.setPixelSize(pixels);
  f.setBold(bold);
  // If the named family is not installed, the hint steers Qt towards another serif font.
  f.setStyleHint(QFont::Serif);
  return f;
}

QLabel* WhiteLabel(QWidget* parent, const QFont& font, Qt::Alignment align) {
  auto* l = new QLabel(parent);
  l->setFont(font);
  l->setAlignment(align);
  l->setAttribute(Qt::WA_TranslucentBackground);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(p);
  return l;
}

}  // namespace

Tsplashscreenform::Tsplashscreenform(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("splashscreenform"));
  setFixedSize(400, 100);
  Label1 = WhiteLabel(this, SplashFont(QStringLiteral("LM Roman 17"), 23, true), Qt::AlignLeft | Qt::AlignVCenter);
  Label1->setText(QStringLiteral("Zephalon"));
  Label1->setGeometry(14, 10, 260, 32);
  Label2 = WhiteLabel(this, SplashFont(QStringLiteral("LM Roman 12"), 16, false), Qt::AlignLeft | Qt::AlignVCenter);
  Label2->setText(qzt("Initialisiere Anwendung..."));
  Label2->setGeometry(14, 52, 270, 24);
  Label3 = WhiteLabel(this, SplashFont(QStringLiteral("LM Roman 12"), 12, false), Qt::AlignRight | Qt::AlignVCenter);
  Label3->setText(QStringLiteral("Version x.x.x"));
  Label3->setGeometry(250, 12, 140, 18);
  Label4 = WhiteLabel(this, SplashFont(QStringLiteral("LM Roman 12"), 12, false), Qt::AlignRight | Qt::AlignVCenter);
  Label4->setText(QStringLiteral("xx.xx.xxxx"));
  Label4->setGeometry(250, 30, 140, 18);
  progressbar = new QProgressBar(this);
  progressbar->setRange(0, 100);
  progressbar->setValue(0);
  progressbar->setTextVisible(false);
  progressbar->setGeometry(0, 81, 400, 19);
  progressbar->setStyleSheet(QStringLiteral(
      "QProgressBar { background: rgba(0,0,0,90); border: none; }"
      "QProgressBar::chunk { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffe08a, stop:1 #f0a830); }"));
  // With 5 ms per tick and steps of 15 from 255, alpha_ reaches 0 on the 17th tick, so the fade
  // takes about 85 ms.
  FadeOutTimer = new QTimer(this);
  FadeOutTimer->setInterval(5);
  connect(FadeOutTimer, &QTimer::timeout, this, &Tsplashscreenform::FadeOutTimerTimer);
  // Move() takes the top-left corner, so the window's own centre is subtracted from the screen's
  // centre.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void Tsplashscreenform::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(rect(), ZPixmap("splash", size()));
}

// The fade goes on from the current alpha_; nothing sets it back to 255.
void Tsplashscreenform::StartFadeOut() { FadeOutTimer->start(); }

void Tsplashscreenform::FadeOutTimerTimer() {
  alpha_ -= 15;
  if (alpha_ < 0) alpha_ = 0;
  // Platforms without a compositor (offscreen, minimal) have no opacity.
  static const bool opacity = !QGuiApplication::platformName().startsWith(QLatin1String("offscreen")) &&
                              !QGuiApplication::platformName().startsWith(QLatin1String("minimal"));
  // Opacity runs from 0.0 to 1.0, so 240 becomes about 0.94. Where opacity is skipped, alpha_
  // still counts down, so the window hides after the same number of ticks.
  if (opacity) setWindowOpacity(alpha_ / 255.0);
  if (alpha_ < 15) {
    FadeOutTimer->stop();
    hide();
  }
}
