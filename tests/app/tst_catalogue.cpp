// Every German text that the sources pass to the translation functions has an
// English entry in the catalogue built from locale/en/*.po.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/translation.h"

namespace {

// The literals are joined at compile time; cleanPath() then resolves the two "..".
QString SourceRoot() { return QDir::cleanPath(QStringLiteral(ZEPHALON_TEST_DATA "/../..")); }

// Undoes the escapes of a quoted .pot string. After a backslash, n, t and r become control
// characters and any other character stands for itself, so \" gives a quote. A lone backslash at
// the end is kept.
QString Unescape(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const QChar c = s[++i];
    if (c == 'n') out += '\n';
    else if (c == 't') out += '\t';
    else if (c == 'r') out += '\r';
    else out += c;
  }
  return out;
}

// The msgids of a .pot file (the header entry left out).
QStringList MsgIds(const QString& potFile) {
  QFile f(potFile);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList ids;
  QString current;
  bool inId = false;
  // Stores the msgid collected so far. An empty one is dropped, which is how the header entry is
  // left out.
  auto flush = [&] {
    if (inId && !current.isEmpty()) ids << current;
    current.clear();
    inId = false;
  };
  for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1String("msgid "))) {
      flush();
      inId = true;
      // Cuts off the seven characters of msgid, blank and opening quote, and the closing quote:
      // msgid "abc" has 11 characters, so 3 are taken. A long text starts with an empty string
      // here and grows by the lines that follow.
      current = Unescape(line.mid(7, line.size() - 8));
    } else if (inId && line.startsWith('"')) {
      current += Unescape(line.mid(1, line.size() - 2));
    } else {
      // Any other line, such as msgstr, ends the msgid, so its continuation lines are not added to
      // it.
      flush();
    }
  }
  // The last entry may have no line after it that would store it.
  flush();
  return ids;
}

}  // namespace

// Extracts the texts with xgettext, which must be installed, and looks each one up in the built
// .mo file.
class CatalogueTest : public QObject {
  Q_OBJECT
 private slots:
  void EveryGermanTextHasAnEnglishEntry() {
    const QDir root(SourceRoot());
    QFile keywordFile(root.filePath("locale/xgettext-keywords"));
    QVERIFY(keywordFile.open(QIODevice::ReadOnly));
    QStringList args{"--from-code=UTF-8", "--language=C++", "--no-wrap"};
    for (const QString& line : QString::fromUtf8(keywordFile.readAll()).split('\n')) {
      const QString k = line.trimmed();
      if (!k.isEmpty() && !k.startsWith('#')) args << "--keyword=" + k;
    }
    QStringList sources;
    for (const char* folder : {"platform", "engine", "datafiles", "app", "editors", "views", "clientlib"}) {
      QDirIterator it(root.filePath(folder), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
      while (it.hasNext()) sources << root.relativeFilePath(it.next());
    }
    // A wrong root would yield no sources and so nothing to miss.
    QVERIFY(sources.size() > 10);
    // The directory iterator promises no order; sorting keeps the output the same between
    // machines.
    sources.sort();
    QTemporaryDir tmp;
    const QString pot = tmp.filePath("texts.pot");
    args << "-o" << pot << sources;
    QProcess xgettext;
    // The source paths are relative to the root.
    xgettext.setWorkingDirectory(root.path());
    xgettext.start("xgettext", args);
    QVERIFY2(xgettext.waitForFinished(60000), "xgettext did not finish");
    QVERIFY2(xgettext.exitCode() == 0, xgettext.readAllStandardError().constData());
    const QStringList ids = MsgIds(pot);
    // Two known texts prove that extraction worked, because an empty list would pass the check
    // below.
    QVERIFY(ids.contains(QString::fromUtf8("Soll das aktuelle Projekt vor dem Beenden gespeichert werden?")));
    QVERIFY(ids.contains(QString::fromUtf8("Starte IGBT-Editor...")));

    MoCatalogue english;
    QVERIFY(english.Load(ZEPHALON_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"));
    // Collects all gaps first, so one failure names every missing text.
    QStringList missing;
    for (const QString& id : ids)
      if (!english.Find(id.toStdString())) missing << id;
    QVERIFY2(missing.isEmpty(), qPrintable("no English entry for:\n  " + missing.join("\n  ")));
  }
};

QTEST_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
