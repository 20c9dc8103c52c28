/*
 * Lays out a dialog with three tabs, a program summary and two read-only text panes, above an OK
 * button. The constructor creates the widgets and binds their German source texts, which
 * Retranslate later renews through RetranslateBound. The two text panes stay empty until showEvent
 * fills them from files beside the executable, so creating the dialog reads neither file. Label2
 * gets no text here.
 */
#include "app/aboutfrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/gui/images.h"
#include "platform/gui/qtext.h"
#include "platform/gui/rtf.h"

Taboutform* aboutform = nullptr;

Taboutform::Taboutform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutform"));
  BindText(this, "Info...");
  resize(565, 326);
  auto* v = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);

  auto* info = new QWidget(PageControl1);
  auto* ih = new QHBoxLayout(info);
  auto* picture = new QLabel(info);
  picture->setPixmap(ZPixmap("benchmark", QSize(96, 96)));
  picture->setAlignment(Qt::AlignTop);
  ih->addWidget(picture);
  auto* iv = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Zephalon"), info);
  QFont tf = title->font();
  tf.setBold(true);
  // Scaled from the label's own font, so the title keeps its proportion at any default size: 10 pt
  // becomes 16 pt.
  tf.setPointSizeF(tf.pointSizeF() * 1.6);
  title->setFont(tf);
  iv->addWidget(title);
  Label2 = new QLabel(info);
  iv->addWidget(Label2);
  auto* description = new QLabel(info);
  BindText(description, "Berechnung und Bewertung von leistungselektronischen Schaltungen");
  description->setWordWrap(true);
  iv->addWidget(description);
  auto* origin = new QLabel(info);
  BindText(origin, "Verluste, Sperrschichttemperaturen und Wirkungsgrade von Stromrichtern, berechnet aus den Kennlinien der Datenblätter.");
  origin->setWordWrap(true);
  iv->addWidget(origin);
  auto* licence = new QLabel(info);
  BindText(licence, "Freie Software unter der GNU General Public License, Version 3.");
  licence->setWordWrap(true);
  iv->addWidget(licence);
  iv->addStretch(1);
  ih->addLayout(iv, 1);
  PageControl1->addTab(info, QString());

  RichEdit1 = new QPlainTextEdit(PageControl1);
  RichEdit1->setReadOnly(true);
  PageControl1->addTab(RichEdit1, QString());
  GNUGPL = new QPlainTextEdit(PageControl1);
  GNUGPL->setReadOnly(true);
  GNUGPL->setLineWrapMode(QPlainTextEdit::NoWrap);
  PageControl1->addTab(GNUGPL, QString());
  // The tabs were added with empty captions; the indices here rely on the order of the addTab
  // calls above.
  BindTab(PageControl1, 0, "Programminfos");
  BindTab(PageControl1, 1, "Drittanbietersoftware");
  BindTab(PageControl1, 2, "Lizenzinformationen");
  v->addWidget(PageControl1, 1);

  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  auto* ok = new QPushButton(this);
  BindText(ok, "OK");
  bar->addWidget(ok);
  v->addLayout(bar);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Taboutform::Retranslate() { RetranslateBound(this); }

void Taboutform::showEvent(QShowEvent* event) {
  // Runs again at each show, so a changed file appears without a restart. A file that cannot be
  // opened leaves its pane as it was, and the dialog still opens.
  const QDir dir(QCoreApplication::applicationDirPath());
  QFile ack(dir.filePath(QStringLiteral("Acknowledgement.rtf")));
  if (ack.open(QIODevice::ReadOnly)) RichEdit1->setPlainText(RtfToPlainText(ack.readAll()));
  QFile gpl(dir.filePath(QStringLiteral("GNU_GPL.txt")));
  if (gpl.open(QIODevice::ReadOnly)) GNUGPL->setPlainText(QString::fromUtf8(gpl.readAll()));
  QDialog::showEvent(event);
}
