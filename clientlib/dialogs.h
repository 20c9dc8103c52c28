#pragma once
// The library's two windows. Their texts are German and not translated.
#include <QDialog>
#include <string>

class QPlainTextEdit;

// The configuration window: the list of device IDs to set, one braced GUID a line.
class ConfigWindow : public QDialog {
 public:
  explicit ConfigWindow(QWidget* parent = nullptr);

  void SetIdText(const std::string& text);
  std::string IdText() const;

 private:
  // OK: stores the list and closes the window.
  void Button1Click();

  QPlainTextEdit* idlist_;
};

class AboutWindow : public QDialog {
 public:
  explicit AboutWindow(QWidget* parent = nullptr);
};
