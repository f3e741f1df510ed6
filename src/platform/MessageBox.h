#pragma once

#include <QMessageBox>
#include <QString>

// The program's message box: title "Zintar", modal to the whole program, so
// that no page window takes input until the user has answered. Returns the
// button pressed (Escape or closing the box gives the escape button, or
// NoButton when the box has none).
QMessageBox::StandardButton ShowMessageBox(const QString& strText,
                                          QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                          QMessageBox::Icon icon = QMessageBox::Warning);
