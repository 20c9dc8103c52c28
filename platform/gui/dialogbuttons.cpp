/*
 * Builds the confirm and cancel buttons of a dialog and wires them to accept and reject, with the
 * dialog as their parent.
 */
#include "platform/gui/dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "platform/gui/qtext.h"

void AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* okText) {
  auto* buttons = new QHBoxLayout;
  // The stretch takes up the free width and so pushes both buttons to the right.
  buttons->addStretch(1);
  auto* ok = new QPushButton(dialog);
  ok->setObjectName(QStringLiteral("OKBtn"));
  // A null okText selects the standard caption.
  BindText(ok, okText ? okText : "OK");
  auto* cancel = new QPushButton(dialog);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  BindText(cancel, "Abbrechen");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
