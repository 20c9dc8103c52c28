/*
 * Lays out the two windows in code, each as a column of labels that ends in the same right-aligned
 * OK button and is fixed to the size of its contents. The list text enters and leaves the
 * configuration window through SetIdText and IdText. Its OK button writes the text to the settings
 * before closing; closing the window another way leaves the settings as they are.
 */
#include "dialogs.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings.h"

namespace {
// A fixed single border: the window keeps the size of its contents.
void FixSize(QDialog* w) {
  w->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  // Needs the window's layout to exist, so the constructors call FixSize last.
  w->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns the row for the caller to add to its layout, which then takes ownership, and hands the
// button out through the pointer so that each window can connect its own action.
QHBoxLayout* OkRow(QDialog* w, QPushButton** button) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  *button = new QPushButton(QStringLiteral("OK"), w);
  (*button)->setDefault(true);
  row->addWidget(*button);
  return row;
}
}  // namespace

ConfigWindow::ConfigWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("ZephalonLib"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("ZephalonLib Konfiguration"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  heading->setFont(bold);
  layout->addWidget(heading);
  layout->addWidget(new QLabel(QString::fromUtf8("Liste der zu setzenden Geräte-IDs:"), this));
  idlist_ = new QPlainTextEdit(this);
  idlist_->setObjectName(QStringLiteral("idlist"));
  // Keeps one ID on one visible line; a long line scrolls instead of wrapping.
  idlist_->setLineWrapMode(QPlainTextEdit::NoWrap);
  idlist_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  idlist_->setFont(QFont(QStringLiteral("monospace")));
  // 44 digit widths leave some room around a braced GUID of 38 characters.
  idlist_->setMinimumSize(idlist_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 44,
                          idlist_->fontMetrics().lineSpacing() * 12);
  layout->addWidget(idlist_);
  QPushButton* ok = nullptr;
  layout->addLayout(OkRow(this, &ok));
  connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
  FixSize(this);
}

void ConfigWindow::SetIdText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // The settings keep the list with CR LF, while the editor works with LF; IdText therefore
  // returns LF only.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  idlist_->setPlainText(s);
}

std::string ConfigWindow::IdText() const { return idlist_->toPlainText().toStdString(); }

void ConfigWindow::Button1Click() {
  WriteDeviceIds(IdText());
  accept();
}

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About..."));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(QStringLiteral("ZephalonLib"), this);
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.5);
  name->setFont(bold);
  layout->addWidget(name);
  // The pointer size tells how this library was built, not what the system is.
  layout->addWidget(new QLabel(sizeof(void*) == 8 ? QStringLiteral("v1.2.0 (64-Bit)")
                                                  : QStringLiteral("v1.2.0 (32-Bit)"),
                               this));
  layout->addWidget(new QLabel(QStringLiteral("17.06.2019"), this));
  layout->addWidget(new QLabel(QStringLiteral("Haldra"), this));
  layout->addWidget(new QLabel(QString::fromUtf8("Kontakt: Haldra, Entwicklung Zephalon"), this));
  QPushButton* ok = nullptr;
  layout->addLayout(OkRow(this, &ok));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  FixSize(this);
}
