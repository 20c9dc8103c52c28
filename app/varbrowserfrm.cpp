/*
 * Shows the values of the selected preset as a tree with name, formula, value and description.
 * RefreshTreeview clears the tree and builds it anew from the engine's data; it runs when the
 * program shows the window and after a language change, so later changes to the preset appear only
 * with the next refresh. Clicking a header sorts the existing rows through SortBy, and a refresh
 * drops that order again. The window only reads the preset.
 */
#include "app/varbrowserfrm.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cctype>

#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/qtext.h"

Tvarbrowserform* varbrowserform = nullptr;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Engineering form with 3 digits, directly followed by the unit.
QString E(double x, const char* unit, char sep) { return Q(FormatEngineering(3, false, x, sep)) + QLatin1String(unit); }
QString G(double x, int digits, char sep) { return Q(FormatGeneral(x, sep, digits)); }

QTreeWidgetItem* Group(QTreeWidgetItem* parent, const QString& name) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, name);
  return item;
}

void Variable(QTreeWidgetItem* parent, const QString& name, const QString& formula, const QString& value,
              const QString& description) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, name);
  item->setText(1, formula);
  item->setText(2, value);
  item->setText(3, description);
  // Right-aligns the formula column, matching the alignment SetHeaders gives its header.
  item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

std::string Lower(std::string s) {
  // The cast to unsigned char is required: std::tolower is undefined for negative values, which
  // non-ASCII bytes become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The "Ddc" row's explanation by the stage's type; empty for other types.
QString DutyText(const TDCDC& s) {
  std::string type = Lower(s.DCDCType);
  // Lets "boost_ccm" and "boost" share one text. A type that consists of the suffix alone is left
  // as it is and matches nothing below.
  if (type.size() > 4 && type.ends_with("_ccm")) type.resize(type.size() - 4);
  const double uin = s.Uin_v, uout = s.Uout_v;
  if (type == "boost") return QLatin1String(uout > uin ? "Boost (Uin<Uout)" : "Boost (Uin>=Uout)");
  if (type == "dualx") {
    // Checked first because it is the stricter case. With Uin = 300, an Uout of 700 gives 350 >
    // 300 and the error text, while 500 gives 250 and falls through to the normal comparison,
    // ending in "Uin<Uout".
    if (uout / 2 > uin) return QStringLiteral("DualX (ERROR: Uin<0.5*Uout)");
    return QLatin1String(uout > uin ? "DualX (Uin<Uout)" : "DualX (Uin>=Uout)");
  }
  if (type == "bipolar") return QLatin1String(uout > uin ? "BipolarBoost (Uin<Uout)" : "BipolarBoost (Uin>=Uout)");
  if (type == "buck") return QLatin1String(uout > uin ? "Buck (ERROR: Uin<Uout!)" : "Buck (Uin>=Uout)");
  // The empty text also tells RefreshTreeview to leave the value cell blank.
  return {};
}

}  // namespace

Tvarbrowserform::Tvarbrowserform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("varbrowserform"));
  BindText(this, "Variablen-Browser");
  resize(615, 637);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  VST = new QTreeWidget(this);
  VST->setObjectName(QStringLiteral("VST"));
  VST->setColumnCount(4);
  VST->setRootIsDecorated(true);
  VST->setSelectionBehavior(QAbstractItemView::SelectRows);
  VST->setAllColumnsShowFocus(true);
  VST->setUniformRowHeights(true);
  QHeaderView* h = VST->header();
  h->setSectionsMovable(true);
  h->setSectionsClickable(true);
  h->setSectionResizeMode(QHeaderView::Interactive);
  h->setStretchLastSection(true);
  const int widths[4] = {165, 200, 100, 150};
  for (int c = 0; c < 4; ++c) VST->setColumnWidth(c, widths[c]);
  // Sorting is done by hand on a click and not switched on permanently, so freshly built rows keep
  // the order in which they were added.
  connect(h, &QHeaderView::sectionClicked, this, &Tvarbrowserform::SortBy);
  v->addWidget(VST);
  SetHeaders();
}

void Tvarbrowserform::SetHeaders() {
  VST->setHeaderLabels({qzt("Variable"), qzt("Formel / Info"), qzt("Wert"), qzt("Beschreibung")});
  VST->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

void Tvarbrowserform::Retranslate() {
  RetranslateBound(this);
  SetHeaders();
  // The row texts were translated when the rows were created, so a new language needs a full
  // rebuild.
  RefreshTreeview();
}

void Tvarbrowserform::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window; skipping them keeps the user's sorting and collapsed groups.
  if (!event->spontaneous()) RefreshTreeview();
}

void Tvarbrowserform::SortBy(int column) {
  // A second click on the same column turns ascending into descending, and a third turns it back;
  // another column starts ascending.
  sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sortColumn_ = column;
  // Rows are sorted among their siblings only, so variables stay within their group.
  VST->sortItems(column, sortOrder_);
  VST->header()->setSortIndicatorShown(true);
  VST->header()->setSortIndicator(column, sortOrder_);
}

void Tvarbrowserform::RefreshTreeview() {
  // Painting is suspended during the rebuild; each way out of this method has to switch it on
  // again.
  VST->setUpdatesEnabled(false);
  VST->clear();
  // No column has the number -1, so the first click after a refresh sorts ascending whichever
  // column is hit.
  sortColumn_ = -1;
  VST->header()->setSortIndicatorShown(false);
  const int index = Host().PresetBoxItemIndex();
  const auto& list = Engine().CircuitData;
  // Without a valid selection the tree stays empty.
  if (index < 0 || index >= static_cast<int>(list.size())) {
    VST->setUpdatesEnabled(true);
    return;
  }
  const TCircuitData& c = list[static_cast<size_t>(index)];
  const char sep = UserDecimalSeparator();

  auto* root = new QTreeWidgetItem(VST);
  root->setText(0, qzt("Systemvariablen"));

  for (size_t i = 0; i < c.DCDCs.size(); ++i) {
    const TDCDC& s = c.DCDCs[i];
    // Stages are numbered from 1 and the number is appended to the names, so the first stage shows
    // Pdc1, Uin1 and so on.
    const QString n = QString::number(i + 1);
    QTreeWidgetItem* g = Group(root, qzt("DCDC") + n);
    // The formula column shows the text stored in the preset and the value column the separate
    // number field with the suffix _v. Quantities without such a text, like Iin below, get an
    // empty formula.
    Variable(g, qzt("Pdc") + n, Q(s.Pdc), E(s.Pdc_v, "W", sep), qzt("DC-Leistung"));
    Variable(g, qzt("Uin") + n, Q(s.Uin), E(s.Uin_v, "V", sep), qzt("DC-Eingangsspannung"));
    Variable(g, qzt("Uout") + n, Q(s.Uout), E(s.Uout_v, "V", sep), qzt("DC-Ausgangsspannung"));
    Variable(g, qzt("Iin") + n, QString(), E(s.Iin, "A", sep), qzt("DC-Eingangsstrom"));
    Variable(g, qzt("Iout") + n, QString(), E(s.Iout, "A", sep), qzt("DC-Ausgangsstrom"));
    Variable(g, qzt("fsw_dc") + n, Q(s.fsw_dc), E(s.fsw_dc_v, "Hz", sep), qzt("DC-Schaltfrequenz"));
    Variable(g, qzt("Ldc") + n, Q(s.Ldc), E(s.Ldc_v, "H", sep), qzt("DC-Drossel"));
    const QString duty = DutyText(s);
    // For an unrecognised stage type both formula and value stay empty, though the row itself is
    // still listed.
    Variable(g, qzt("Ddc") + n, duty, duty.isEmpty() ? QString() : G(s.Ddc, 5, sep), qzt("DC-DutyCycle"));
  }

  const TDCAC& a = c.DCAC;
  QTreeWidgetItem* ac = Group(root, qzt("DCAC"));
  Variable(ac, qzt("Pac"), {}, E(a.Pac, "W", sep), qzt("AC-Ausgangsleistung"));
  Variable(ac, qzt("Uin"), {}, E(a.Uin, "V", sep), qzt("DC-Eingangsspannung"));
  Variable(ac, qzt("Uin_min"), {}, E(a.Uinmin, "V", sep), qzt("Minimal erlaubte DC-Eingangsspannung"));
  Variable(ac, qzt("Uin_max"), {}, E(a.Uinmax, "V", sep), qzt("Maximal erlaubte DC-Eingangsspannung"));
  Variable(ac, qzt("Umpp_max"), {}, E(a.Umppmax, "V", sep), qzt("Maximal erlaubte MPP-Spannung"));
  Variable(ac, qzt("Uac_rms"), {}, E(a.Uac_rms, "V", sep), qzt("RMS-Ausgangsspannug"));
  // The formulas in this group are display text only; the values come straight from the preset, so
  // editing a formula here changes no result.
  Variable(ac, qzt("Uac_peak"), QStringLiteral("sqrt(2)*Uac_rms"), E(a.Uac_peak, "V", sep),
           qzt("Peak-Ausgangsspannug"));
  Variable(ac, qzt("Uac_grid"), QStringLiteral("sqrt(3)*Uac_rms"), E(a.Ugrid, "V", sep), qzt("Phase-Phase-Spannung"));
  Variable(ac, qzt("Uac_feedin"),
           QString::fromUtf8("sqrt((Uac_rms-Iac_rms*2*pi*fac*Lac*sin(arccos(cosphi)))²+(Iac_rms*cosphi*2*pi*fac*Lac)²)"),
           E(a.Uac_feedin, "V", sep),
           qzt("Benötigte AC-Einspeisespannung unter Berücksichtigung des Drosselspannungsabfalls"));
  Variable(ac, qzt("Iac_rms"), {}, E(a.Iac_rms, "A", sep), qzt("AC-RMS-Strom"));
  Variable(ac, qzt("Iac_peak"), QStringLiteral("sqrt(2)*Iac_rms"), E(a.Iac_peak, "A", sep), qzt("AC-Peak-Strom"));
  Variable(ac, qzt("fsw_ac"), {}, E(a.fsw_ac, "Hz", sep), qzt("AC-Schaltfrequenz"));
  Variable(ac, qzt("Lac"), Q(a.Lac), E(a.Lac_v, "H", sep), qzt("AC-Netzdrossel"));
  Variable(ac, qzt("rac"), {}, G(a.rac, 5, sep) + QStringLiteral(" %"), qzt("AC-Stromrippel"));
  // The shown formula depends on the number of phases: the factor sqrt(3) is left out for a single
  // phase.
  Variable(ac, qzt("Mac"),
           c.General.NrOfPhases == 1 ? QStringLiteral("(sqrt(2)*Uac_feedin)/Uin")
                                     : QStringLiteral("(sqrt(3)*sqrt(2)*Uac_feedin)/Uin"),
           G(a.Mac, 5, sep), qzt("AC-Modulationsindex"));
  Variable(ac, qzt("cosphi"), {}, G(a.cosphi, 5, sep), qzt("Lastwinkel"));
  Variable(ac, qzt("t_cosphi"), {}, E(a.t_cosphi, "s", sep), qzt("Phasenverschiebung in Sekunden"));
  Variable(ac, qzt("DeltaAC"), {}, G(a.DeltaAC, 5, sep), qzt("Lastwinkel2"));

  QTreeWidgetItem* vars = Group(root, qzt("Variablen"));
  // The preset must hold at least eight variables and names. Index 0 is shown as var1, and the
  // user's own name for it goes into the description column. Fifteen digits show these numbers
  // almost to the full precision of a double.
  for (size_t k = 0; k < 8; ++k)
    Variable(vars, qzt("var") + QString::number(k + 1), {}, G(c.General.Variables[k], 15, sep),
             Q(c.General.VariablesNames[k]));

  // Has to follow the last insertion, since it expands only items that already exist; groups the
  // user had collapsed open again.
  VST->expandAll();
  VST->setUpdatesEnabled(true);
}
