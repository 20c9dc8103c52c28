/*
 * Shows the engine's reports as a two-column tree, with a tooltip for each cell whose text is cut
 * off. showEvent refills the tree from Engine().Reports, so reports that arrive while the window
 * is open appear only at the next show event or call of Rebuild. Retranslate renews the bound
 * texts and the header, whereas the labels of the detail rows are translated when Rebuild creates
 * them.
 */
#include "app/errorreportfrm.h"

#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>

#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/images.h"
#include "platform/gui/qtext.h"

Terrorreportform* errorreportform = nullptr;

namespace {

// Drops fractions of a millisecond; the QDateTime returned is in local time.
QDateTime ToDateTime(std::chrono::system_clock::time_point tp) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms);
}

QString TimeText(const QTime& t) {
  QString fmt = QLocale().timeFormat(QLocale::LongFormat);
  // In Qt's time formats "t" stands for the time zone, which a bare QTime does not have. "HH:mm:ss
  // t" becomes "HH:mm:ss" once the space left over is trimmed.
  fmt.remove(QLatin1Char('t'));
  return QLocale().toString(t, fmt.trimmed());
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

int ReportKindImage(uint8_t kind) {
  switch (kind) {
    case ReportUnknown: return img::ReportUnknown;
    case ReportWarning: return img::ReportWarning;
    case ReportError: return img::ReportError;
    case ReportCritical: return img::ReportCritical;
    // Rebuild takes -1 as "no icon", so a report of another kind still gets its node.
    default: return -1;
  }
}

QString ReportTimeText(double t) {
  const QString sep = QLocale().decimalPoint();
  // toLatin1 gives 0 for a separator outside Latin-1, such as the Arabic one, and the call below
  // then falls back to a point.
  const char c = sep.isEmpty() ? '.' : sep[0].toLatin1();
  return QString::fromStdString(FormatFixed(t, 7, 5, c ? c : '.')) + QLatin1Char('s');
}

Terrorreportform::Terrorreportform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("errorreportform"));
  BindText(this, "Fehlerreport");
  resize(635, 308);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  VST = new QTreeWidget(this);
  VST->setColumnCount(2);
  VST->setSelectionBehavior(QAbstractItemView::SelectRows);
  VST->setAllColumnsShowFocus(true);
  VST->header()->setSectionsMovable(true);
  VST->header()->setSectionResizeMode(QHeaderView::Interactive);
  VST->header()->setStretchLastSection(true);
  VST->setColumnWidth(0, 150);
  VST->setColumnWidth(1, 481);
  v->addWidget(VST);
  // Tooltip events of an item view arrive at its viewport, so the filter has to sit there.
  VST->viewport()->installEventFilter(this);
  // Must follow the creation of VST, because it writes to the header of the tree.
  Retranslate();
}

QString Terrorreportform::CutOffText(const QPoint& pos) const {
  const QModelIndex index = VST->indexAt(pos);
  if (!index.isValid()) return {};
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return {};
  // The room the text has: the cell without its icon and margins.
  const QRect cell = VST->visualRect(index);
  // With a cell 150 wide, a margin of 2 and an icon of 16, the room is 150 - 4 - 4 = 142, then 142
  // - 20 = 122. A text 130 wide therefore counts as cut off.
  int room = cell.width() - 2 * VST->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, VST) - 4;
  if (!index.data(Qt::DecorationRole).isNull()) room -= VST->iconSize().width() + 4;
  return VST->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

bool Terrorreportform::eventFilter(QObject* watched, QEvent* event) {
  if (watched == VST->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = CutOffText(help->pos());
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, VST->viewport());
    // The event ends here even when no tooltip is shown, so the view does not handle it as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Terrorreportform::Retranslate() {
  RetranslateBound(this);
  auto* head = VST->headerItem();
  head->setText(0, qzt("Gerät"));
  head->setText(1, qzt("Meldung"));
  head->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
}

void Terrorreportform::Rebuild(const std::vector<TReport>& reports) {
  VST->setUpdatesEnabled(false);
  // Deletes the old nodes together with their detail rows, as the tree owns them.
  VST->clear();
  for (const TReport& r : reports) {
    auto* node = new QTreeWidgetItem(VST);
    const int image = ReportKindImage(r.MessageType);
    if (image >= 0) node->setIcon(0, ImageListIcon(image));
    node->setText(0, Text(r.Device));
    node->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    node->setText(1, Text(r.Messagetext));
    const QDateTime date = ToDateTime(r.Date), time = ToDateTime(r.Time);
    // A "<" in the text marks the name of a routine, so its row is labelled "Funktion" instead of
    // "Verlustanteil".
    const bool isRoutine = r.LossFraction.find('<') != std::string::npos;
    const std::pair<QString, QString> rows[] = {
        {qzt("Datum"), QLocale().toString(date.date(), QLocale::ShortFormat)},
        {qzt("Uhrzeit"), TimeText(time.time())},
        {qzt("Systemzeit t="), ReportTimeText(r.t)},
        {qzt("Schaltungspreset"), Text(r.CircuitDataDescription)},
        {isRoutine ? qzt("Funktion") : qzt("Verlustanteil"), Text(r.LossFraction)},
        {qzt("cosφ="), Text(r.cosphi)},
        {qzt("Uin="), Text(r.Uin)},
        {qzt("Pac="), Text(r.Pac)},
    };
    for (const auto& [label, value] : rows) {
      auto* child = new QTreeWidgetItem(node);
      child->setText(0, label);
      child->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
      child->setText(1, value);
    }
  }
  VST->collapseAll();
  VST->setUpdatesEnabled(true);
}

void Terrorreportform::ShowReports(QWidget* owner) {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  // With the owner's centre at (500, 400) and a window of 635 x 308, whose own centre is (317,
  // 153), the window moves to (183, 247). This needs a top-level owner, since the geometry of a
  // child widget is relative to its parent.
  if (owner) move(owner->geometry().center() - rect().center());
  show();
}

void Terrorreportform::showEvent(QShowEvent* event) {
  Rebuild(Engine().Reports);
  QWidget::showEvent(event);
}
