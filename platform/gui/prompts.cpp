/*
 * Asks the user for decisions, texts and file names behind one replaceable interface. Callers go
 * through Prompts(), which returns the installed implementation or, if none is set, the one that
 * opens Qt dialogs. ScriptedPrompts installs itself on construction, answers from a queue instead
 * of the screen and logs what was asked. Both implementations report a cancelled question in the
 * same way: mrCancel, no value or an empty file name.
 */
#include "platform/gui/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "platform/gui/qtext.h"

namespace {

// Ties a request bit to the result code it returns. The caption is a source text, translated only
// when a dialog is built, so it follows the current language.
struct ButtonInfo {
  unsigned bit;
  int result;
  const char* caption;
};

// Dialog order and standard captions.
const ButtonInfo kButtons[] = {
    {mb::Yes, mrYes, zt_noop("&Ja")},
    {mb::No, mrNo, zt_noop("&Nein")},
    {mb::OK, mrOk, zt_noop("OK")},
    {mb::Cancel, mrCancel, zt_noop("Abbrechen")},
    {mb::Abort, mrAbort, zt_noop("&Abbrechen")},
    {mb::Retry, mrRetry, zt_noop("&Wiederholen")},
    {mb::Ignore, mrIgnore, zt_noop("&Ignorieren")},
    {mb::All, mrAll, zt_noop("&Alle")},
    {mb::NoToAll, mrNoToAll, zt_noop("N&ein für alle")},
    {mb::YesToAll, mrYesToAll, zt_noop("Ja für &alle")},
    {mb::Help, mrHelp, zt_noop("&Hilfe")},
    {mb::Close, mrClose, zt_noop("&Schließen")},
};

// A prompt raised from within a modal dialog must belong to that dialog, so it is looked for
// before the active window. The result can be null, which leaves the prompt without a parent.
QWidget* DialogParent() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

QString AppTitle() { return QStringLiteral("Zephalon"); }

// Not owned: whoever installs an object must keep it alive until it is replaced.
IPrompts* g_prompts = nullptr;

}  // namespace

// The order comes from the table, not from the bits: a request for Cancel and OK gives OK first.
// Bits without a table entry are dropped.
std::vector<std::pair<unsigned, int>> DialogButtonsInOrder(unsigned buttons) {
  std::vector<std::pair<unsigned, int>> r;
  for (const auto& b : kButtons)
    if (buttons & b.bit) r.emplace_back(b.bit, b.result);
  return r;
}

// Converts name and pattern pairs split by bars to Qt's form: "Text|*.txt;*.log" becomes "Text
// (*.txt *.log)". A name that already has a parenthesis is kept as it is and its pattern part goes
// unused, since Qt reads the patterns from the parentheses.
QString QtFileFilter(const QString& pipeFilter) {
  const QStringList parts = pipeFilter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    const QString patterns = parts[i + 1].trimmed().replace(';', ' ');
    if (!name.contains('(')) name += QStringLiteral(" (") + patterns + ')';
    out << name;
  }
  // A last part without a partner is kept as a filter of its own.
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) out << parts.back();
  return out.join(QStringLiteral(";;"));
}

// Created on first use, so it does not depend on the order in which globals are initialised.
static QtPrompts& DefaultPrompts() {
  static QtPrompts p;
  return p;
}

IPrompts& Prompts() { return g_prompts ? *g_prompts : DefaultPrompts(); }
void SetPrompts(IPrompts* prompts) { g_prompts = prompts; }

// ------------------------------------------------------------------ QtPrompts

int QtPrompts::MessageDlg(const QString& text, MsgDlgType type, unsigned buttons,
                          const QStringList& captions) {
  QMessageBox box(DialogParent());
  switch (type) {
    case MsgDlgType::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setWindowTitle(qzt("Warnung"));
      break;
    case MsgDlgType::Error:
      box.setIcon(QMessageBox::Critical);
      box.setWindowTitle(qzt("Fehler"));
      break;
    case MsgDlgType::Information:
      box.setIcon(QMessageBox::Information);
      box.setWindowTitle(qzt("Information"));
      break;
    case MsgDlgType::Confirmation:
      box.setIcon(QMessageBox::Question);
      box.setWindowTitle(qzt("Bestätigen"));
      break;
    case MsgDlgType::Custom:
      box.setWindowTitle(AppTitle());
      break;
  }
  box.setText(text);
  std::map<QAbstractButton*, int> results;
  QAbstractButton* cancel = nullptr;
  int k = 0;
  for (const auto& b : kButtons) {
    if (!(buttons & b.bit)) continue;
    // Custom captions are matched to the buttons shown, not to table rows: with Yes and Cancel
    // requested, the second caption belongs to Cancel. Missing ones fall back to the standard
    // text.
    const QString caption = k < captions.size() ? captions[k] : qzt(b.caption);
    ++k;
    // One role for all keeps the buttons in dialog order on every desktop.
    QPushButton* pb = box.addButton(caption, QMessageBox::ActionRole);
    results[pb] = b.result;
    if (b.bit == mb::Cancel) cancel = pb;
    // The first button added becomes the default.
    if (!box.defaultButton()) box.setDefaultButton(pb);
  }
  // A request with no known bit would otherwise leave a box without a button of ours to close it.
  if (results.empty()) results[box.addButton(qzt("OK"), QMessageBox::ActionRole)] = mrOk;
  // Qt finds the escape button by role, and here all share one, so Cancel has to be named.
  if (cancel) box.setEscapeButton(cancel);
  box.exec();
  auto it = results.find(box.clickedButton());
  // A box closed without one of these buttons counts as cancelled.
  return it == results.end() ? mrCancel : it->second;
}

void QtPrompts::ShowMessage(const QString& text) {
  QMessageBox box(DialogParent());
  box.setWindowTitle(AppTitle());
  box.setText(text);
  box.addButton(qzt("OK"), QMessageBox::AcceptRole);
  box.exec();
}

void QtPrompts::ErrorBox(const QString& text) {
  QMessageBox box(DialogParent());
  box.setIcon(QMessageBox::Critical);
  box.setWindowTitle(AppTitle());
  box.setText(text);
  box.addButton(qzt("OK"), QMessageBox::AcceptRole);
  box.exec();
}

// An empty optional means cancelled, while a confirmed empty field returns an empty string.
std::optional<QString> QtPrompts::InputQuery(const QString& caption, const QString& prompt,
                                             const QString& value) {
  QInputDialog dlg(DialogParent());
  dlg.setWindowTitle(caption);
  dlg.setLabelText(prompt);
  dlg.setTextValue(value);
  dlg.setOkButtonText(qzt("OK"));
  dlg.setCancelButtonText(qzt("Abbrechen"));
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.textValue();
}

static QString RunFileDialog(const FileDialogSpec& spec, bool save) {
  QFileDialog dlg(DialogParent(), spec.title, spec.folder);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // QtFileFilter joins its entries with two semicolons, and the dialog takes them as a list, so
  // they are split again.
  if (!spec.filter.isEmpty()) dlg.setNameFilters(QtFileFilter(spec.filter).split(QStringLiteral(";;")));
  if (!spec.defaultExt.isEmpty()) dlg.setDefaultSuffix(spec.defaultExt);
  if (!spec.fileName.isEmpty()) dlg.selectFile(spec.fileName);
  // Qt's option is the negative of the spec's flag.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !spec.overwritePrompt);
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.selectedFiles().value(0);
}

QString QtPrompts::OpenFileName(const FileDialogSpec& spec) { return RunFileDialog(spec, false); }
QString QtPrompts::SaveFileName(const FileDialogSpec& spec) { return RunFileDialog(spec, true); }

// ------------------------------------------------------------ ScriptedPrompts

ScriptedPrompts::ScriptedPrompts() : previous_(g_prompts) { SetPrompts(this); }
// Puts back the prompts found at construction, so nested instances must be destroyed in reverse
// order.
ScriptedPrompts::~ScriptedPrompts() { SetPrompts(previous_); }

// Answers are used up in the order they were queued; on an empty queue the caller's answer stays
// untouched.
bool ScriptedPrompts::Take(Answer& answer) {
  if (answers_.empty()) return false;
  answer = answers_.front();
  answers_.pop_front();
  return true;
}

std::vector<ScriptedPrompts::Asked> ScriptedPrompts::Of(Kind kind) const {
  std::vector<Asked> r;
  for (const auto& a : asked_)
    if (a.kind == kind) r.push_back(a);
  return r;
}

int ScriptedPrompts::MessageDlg(const QString& text, MsgDlgType type, unsigned buttons,
                                const QStringList& captions) {
  Asked q{Kind::MessageDlg, text, captions, buttons, type, {}, false};
  int result = mrCancel;
  Answer a;
  // An answer of another type is still removed from the queue, but the question returns mrCancel
  // and is logged as unanswered.
  if (Take(a) && a.type == Answer::Type::Result) {
    result = a.result;
    q.answered = true;
  }
  asked_.push_back(q);
  return result;
}

void ScriptedPrompts::ShowMessage(const QString& text) {
  // Nothing is taken from the queue, since a message needs no answer; it is logged as answered.
  asked_.push_back({Kind::Message, text, {}, 0, MsgDlgType::Custom, {}, true});
}

void ScriptedPrompts::ErrorBox(const QString& text) {
  asked_.push_back({Kind::Error, text, {}, 0, MsgDlgType::Error, {}, true});
}

std::optional<QString> ScriptedPrompts::InputQuery(const QString& caption, const QString& prompt,
                                                   const QString& value) {
  // The captions list carries the window caption and the preset value, in that order.
  Asked q{Kind::Input, prompt, {caption, value}, 0, MsgDlgType::Custom, {}, false};
  std::optional<QString> r;
  Answer a;
  if (Take(a)) {
    q.answered = true;
    // A queued answer that is not a text acts as a cancel, yet counts as answered.
    if (a.type == Answer::Type::Text) r = a.text;
  }
  asked_.push_back(q);
  return r;
}

// Shared by the open and save questions. The whole spec goes into the log, so folder, filter and
// file name can be checked later. Without a text answer the result is empty, as after a cancelled
// dialog.
QString ScriptedPrompts::FileAnswer(Kind kind, const FileDialogSpec& spec) {
  Asked q{kind, spec.title, {}, 0, MsgDlgType::Custom, spec, false};
  QString r;
  Answer a;
  if (Take(a)) {
    q.answered = true;
    if (a.type == Answer::Type::Text) r = a.text;
  }
  asked_.push_back(q);
  return r;
}

QString ScriptedPrompts::OpenFileName(const FileDialogSpec& spec) { return FileAnswer(Kind::OpenFile, spec); }
QString ScriptedPrompts::SaveFileName(const FileDialogSpec& spec) { return FileAnswer(Kind::SaveFile, spec); }
