/*
 * Keeps German source texts as dynamic properties on Qt objects and derives the shown text from
 * them through qzt. The Bind functions write a property and apply it at once; RetranslateBound
 * reads the same properties again later, so no separate registry is needed and a binding ends with
 * its object. Objects without such a property are passed over and keep the text they have.
 */
#include "platform/gui/qtext.h"

#include <cstdlib>

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kText = "zt_text";
constexpr const char* kTip = "zt_tip";
constexpr const char* kTab = "zt_tab";
constexpr const char* kTwoLine = "zt_twoline";

void ApplyText(QObject* o) {
  const QVariant v = o->property(kText);
  if (!v.isValid()) return;
  QString t = qzt(v.toByteArray().toStdString());
  if (o->property(kTwoLine).toBool()) t = TwoLineText(t);
  // Buttons, group boxes and labels are widgets too, so the QWidget branch must stay last or their
  // captions would end up as window titles.
  if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setText(t);
  else if (auto* g = qobject_cast<QGroupBox*>(o)) g->setTitle(t);
  else if (auto* l = qobject_cast<QLabel*>(o)) l->setText(t);
  else if (auto* a = qobject_cast<QAction*>(o)) a->setText(t);
  else if (auto* w = qobject_cast<QWidget*>(o)) w->setWindowTitle(t);
}

void ApplyTip(QObject* o) {
  const QVariant v = o->property(kTip);
  if (!v.isValid()) return;
  const QString t = qzt(v.toByteArray().toStdString());
  if (auto* a = qobject_cast<QAction*>(o)) a->setToolTip(t);
  else if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(t);
}

void ApplyTabs(QObject* o) {
  auto* tabs = qobject_cast<QTabWidget*>(o);
  if (!tabs) return;
  const QVariantList list = tabs->property(kTab).toList();
  for (int i = 0; i < list.size() && i < tabs->count(); ++i) {
    const QByteArray src = list[i].toByteArray();
    // Empty entries are the padding from BindTab; those tabs keep their present text.
    if (!src.isEmpty()) tabs->setTabText(i, qzt(src.toStdString()));
  }
}

void ApplyAll(QObject* o) {
  ApplyText(o);
  ApplyTip(o);
  ApplyTabs(o);
}

}  // namespace

QString TwoLineText(const QString& text) {
  if (text.contains('\n')) return text;
  if (int p = text.indexOf(QStringLiteral("- ")); p >= 0) return text.left(p + 1) + '\n' + text.mid(p + 2);
  int best = -1;
  // Only a strictly nearer blank wins, so on a tie the earlier one stays: "Alles neu laden" has 15
  // characters, middle 7 and blanks at 5 and 9, and breaks after "Alles".
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
      best = i;
  }
  if (best < 0) return text;
  return text.left(best) + '\n' + text.mid(best + 1);
}

void BindText(QObject* target, const char* german) {
  target->setProperty(kText, QByteArray(german));
  ApplyText(target);
}

void BindTip(QObject* target, const char* german) {
  target->setProperty(kTip, QByteArray(german));
  ApplyTip(target);
}

void BindTab(QTabWidget* tabs, int index, const char* german) {
  QVariantList list = tabs->property(kTab).toList();
  while (list.size() <= index) list.append(QByteArray());
  list[index] = QByteArray(german);
  tabs->setProperty(kTab, list);
  ApplyTabs(tabs);
}

void MarkTwoLine(QObject* target) {
  target->setProperty(kTwoLine, true);
  ApplyText(target);
}

void RetranslateBound(QObject* root) {
  ApplyAll(root);
  for (QObject* o : root->findChildren<QObject*>()) ApplyAll(o);
}
