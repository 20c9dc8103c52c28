#pragma once
// The "OK" / "Abbrechen" row at the foot of a dialog.
class QBoxLayout;
class QDialog;

// Appends a right-aligned row with "OK" (accepts; okText, a source text
// marked with zt_noop, in its place) and "Abbrechen" (rejects) to `layout`;
// the texts follow the language switch.
void AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* okText = nullptr);
