#pragma once
// The "OK" / "Abbrechen" row at the foot of a dialog.
class QBoxLayout;
class QDialog;

// Appends a right-aligned row with "OK" (accepts) and "Abbrechen" (rejects)
// to `layout`; the texts follow the language switch.
void AddOkCancelRow(QDialog* dialog, QBoxLayout* layout);
