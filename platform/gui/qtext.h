#pragma once
// Translated texts for Qt windows. Every German source text passes through zt();
// the helpers here remember a widget's source text so that a language switch
// can apply it again (RetranslateBound).
//
// The catalogue check extracts the German texts with xgettext; every function
// that takes a source text to translate is listed in locale/xgettext-keywords.
#include <QString>

#include "platform/translation.h"

class QObject;
class QTabWidget;
class QWidget;

inline QString qzt(const char* german) { return QString::fromStdString(zt(german)); }
inline QString qzt(const std::string& german) { return QString::fromStdString(zt(german)); }

// Marks a source text for extraction without translating it (for tables of
// texts that are translated where they are shown).
constexpr const char* zt_noop(const char* german) { return german; }

// Large ribbon buttons show their text on two lines: after "- " (a word split
// in the source), else at the blank nearest the middle.
QString TwoLineText(const QString& text);

// Sets the translated text and remembers the source: the caption of a button,
// check box, label, group box or action, or the title of a top-level window.
void BindText(QObject* target, const char* german);
// The same for a widget's or action's tool tip.
void BindTip(QObject* target, const char* german);
// The text of tab `index` of `tabs`.
void BindTab(QTabWidget* tabs, int index, const char* german);
// Marks a bound button as a large ribbon button (two-line text).
void MarkTwoLine(QObject* target);

// Applies every remembered text of `root` and its descendants again in the
// current language.
void RetranslateBound(QObject* root);
