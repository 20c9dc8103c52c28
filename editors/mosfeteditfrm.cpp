/*
 * Builds a dialog for a MOSFET's general data, thermal data and three loss tables, all in the
 * constructor. The input fields are not kept in members and nothing is loaded into them or read
 * back, so only the OK button has an effect. Texts are bound through BindText and BindTab, which
 * lets Retranslate refresh the whole window with a single call.
 */
#include "editors/mosfeteditfrm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

// The constructor does not set this pointer; whoever creates the dialog has to assign it.
TMosfetEditForm* MosfetEditForm = nullptr;

namespace {

QLabel* Label(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

// The table takes the spare width through its stretch factor, and the stretch below the buttons
// keeps them at the top. The buttons have no connections.
QWidget* CurvePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* h = new QHBoxLayout(page);
  auto* grid = new QTableWidget(6, 2, page);
  h->addWidget(grid, 1);
  auto* buttons = new QVBoxLayout;
  for (const char* text : {zt_noop("Neue Temperatur..."), zt_noop("Temperatur löschen"),
                           zt_noop("Import aus Verlustkurve...")}) {
    auto* b = new QPushButton(page);
    BindText(b, text);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  h->addLayout(buttons);
  return page;
}

}  // namespace

TMosfetEditForm::TMosfetEditForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MosfetEditForm"));
  BindText(this, "Eigenschaften von MOSFET");
  resize(615, 544);
  auto* v = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* basic = new QGroupBox(this);
  BindText(basic, " Grundeinstellungen ");
  auto* bf = new QFormLayout(basic);
  bf->addRow(Label(basic, zt_noop("Bezeichnung:")), new QLineEdit(basic));
  bf->addRow(Label(basic, zt_noop("Hersteller:")), new QLineEdit(basic));
  bf->addRow(Label(basic, zt_noop("Name:")), new QLineEdit(basic));
  bf->addRow(Label(basic, zt_noop("Nennstrom [A]:")), new QSpinBox(basic));
  bf->addRow(Label(basic, zt_noop("Sperrspannung [V]:")), new QSpinBox(basic));
  top->addWidget(basic);
  auto* thermal = new QGroupBox(this);
  BindText(thermal, " Thermische Einstellungen ");
  auto* tf = new QFormLayout(thermal);
  tf->addRow(Label(thermal, zt_noop("Rth1 [K/W]:")), new QLineEdit(thermal));
  tf->addRow(Label(thermal, zt_noop("Rth2 [K/W]:")), new QLineEdit(thermal));
  tf->addRow(Label(thermal, zt_noop("Rth3 [K/W]:")), new QLineEdit(thermal));
  top->addWidget(thermal);
  v->addLayout(top);

  auto* pages = new QTabWidget(this);
  // The tabs start without titles and receive them by index below, so the order of the addTab
  // calls must match the BindTab numbers.
  pages->addTab(CurvePage(pages), QString());
  pages->addTab(CurvePage(pages), QString());
  pages->addTab(CurvePage(pages), QString());
  BindTab(pages, 0, "Durchlassverluste");
  BindTab(pages, 1, "Einschaltverluste");
  BindTab(pages, 2, "Ausschaltverluste");
  v->addWidget(pages, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(this);
  BindText(ok, "OK");
  buttons->addWidget(ok);
  v->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TMosfetEditForm::Retranslate() { RetranslateBound(this); }
