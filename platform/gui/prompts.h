#pragma once
// Everything the program asks the user goes through one interface: message
// boxes with given button captions, plain messages, error boxes, input boxes
// and file dialogs. The program uses QtPrompts; tests install ScriptedPrompts.
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Dialog buttons, combined as a set.
namespace mb {
constexpr unsigned Yes = 1u << 0, No = 1u << 1, OK = 1u << 2, Cancel = 1u << 3, Abort = 1u << 4,
                   Retry = 1u << 5, Ignore = 1u << 6, All = 1u << 7, NoToAll = 1u << 8,
                   YesToAll = 1u << 9, Help = 1u << 10, Close = 1u << 11;
constexpr unsigned YesNoCancel = Yes | No | Cancel;
constexpr unsigned YesNo = Yes | No;
}  // namespace mb

// Results of a dialog (the buttons' modal results).
enum ModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
  mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14
};

// The buttons of a set in dialog order (Yes, No, OK, Cancel, Abort, Retry,
// Ignore, All, No to all, Yes to all, Help, Close), each with its result.
std::vector<std::pair<unsigned, int>> DialogButtonsInOrder(unsigned buttons);

struct FileDialogSpec {
  QString title;
  QString folder;      // initial folder
  QString filter;      // "Text (*.a)|*.a|Alle Dateien (*.*)|*.*"
  QString defaultExt;  // without dot
  QString fileName;    // proposed name (save dialogs)
  bool overwritePrompt = true;
};

// "Name (*.a)|*.a|Other (*.*)|*.*" to the Qt form "Name (*.a);;Other (*.*)".
QString QtFileFilter(const QString& pipeFilter);

class IPrompts {
 public:
  virtual ~IPrompts() = default;
  // Message box of the kind with the buttons; the first buttons carry
  // `captions` in dialog order, the rest their standard captions. Returns
  // the chosen button's result (mrCancel when the box is closed otherwise).
  virtual int MessageDlg(const QString& text, MsgDlgType type, unsigned buttons,
                         const QStringList& captions) = 0;
  // A plain message box with an OK button.
  virtual void ShowMessage(const QString& text) = 0;
  // The error box of a failed command.
  virtual void ErrorBox(const QString& text) = 0;
  // An input box; nothing when cancelled.
  virtual std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                            const QString& value) = 0;
  // File dialogs; an empty text when cancelled.
  virtual QString OpenFileName(const FileDialogSpec& spec) = 0;
  virtual QString SaveFileName(const FileDialogSpec& spec) = 0;
};

IPrompts& Prompts();
void SetPrompts(IPrompts* prompts);  // nullptr: back to QtPrompts

inline int MessageDlgCaptions(const QString& text, MsgDlgType type, unsigned buttons,
                              const QStringList& captions) {
  return Prompts().MessageDlg(text, type, buttons, captions);
}

// Real dialogs, owned by the active window.
class QtPrompts : public IPrompts {
 public:
  int MessageDlg(const QString& text, MsgDlgType type, unsigned buttons, const QStringList& captions) override;
  void ShowMessage(const QString& text) override;
  void ErrorBox(const QString& text) override;
  std::optional<QString> InputQuery(const QString& caption, const QString& prompt, const QString& value) override;
  QString OpenFileName(const FileDialogSpec& spec) override;
  QString SaveFileName(const FileDialogSpec& spec) override;
};

// Answers queued by a test, and a record of everything asked. Installs itself
// on construction and restores the previous prompts on destruction. With no
// answer queued a message box returns mrCancel, an input box and a file
// dialog are cancelled, and the question is recorded as unanswered.
class ScriptedPrompts : public IPrompts {
 public:
  enum class Kind { MessageDlg, Message, Error, Input, OpenFile, SaveFile };
  struct Asked {
    Kind kind;
    QString text;          // message, prompt or dialog title
    QStringList captions;  // message box captions
    unsigned buttons = 0;
    MsgDlgType type = MsgDlgType::Custom;
    FileDialogSpec file;
    bool answered = false;
  };
  struct Answer {
    enum class Type { Result, Text, Cancel } type = Type::Cancel;
    int result = mrCancel;
    QString text;
  };

  ScriptedPrompts();
  ~ScriptedPrompts() override;

  void QueueResult(int modalResult) { answers_.push_back({Answer::Type::Result, modalResult, {}}); }
  // An input text or a file name.
  void QueueText(const QString& text) { answers_.push_back({Answer::Type::Text, mrOk, text}); }
  void QueueCancel() { answers_.push_back({}); }

  const std::vector<Asked>& asked() const { return asked_; }
  std::vector<Asked> Of(Kind kind) const;
  void Clear() {
    asked_.clear();
    answers_.clear();
  }
  size_t pending() const { return answers_.size(); }

  int MessageDlg(const QString& text, MsgDlgType type, unsigned buttons, const QStringList& captions) override;
  void ShowMessage(const QString& text) override;
  void ErrorBox(const QString& text) override;
  std::optional<QString> InputQuery(const QString& caption, const QString& prompt, const QString& value) override;
  QString OpenFileName(const FileDialogSpec& spec) override;
  QString SaveFileName(const FileDialogSpec& spec) override;

 private:
  bool Take(Answer& answer);
  QString FileAnswer(Kind kind, const FileDialogSpec& spec);
  std::vector<Asked> asked_;
  std::deque<Answer> answers_;
  IPrompts* previous_;
};
