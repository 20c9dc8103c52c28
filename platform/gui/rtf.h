#pragma once
// The text of a simple RTF document: paragraphs, tabs, \'hh (Latin-1) and \uN
// characters; control groups (fonts, colours, pictures, \*) are skipped.
#include <QByteArray>
#include <QString>

QString RtfToPlainText(const QByteArray& rtf);
