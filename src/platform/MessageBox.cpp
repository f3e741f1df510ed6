#include "platform/MessageBox.h"

#include "app/Strings.h"

QMessageBox::StandardButton ShowMessageBox(const QString& strText,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::Icon icon)
{
    // No parent: the main frame is hidden and the box must show even when no
    // page window is open.
    QMessageBox box(icon, Strings::AppTitle(), strText, buttons);
    box.setWindowModality(Qt::ApplicationModal);
    // Texts with "\r\n" are shown as written, not taken for rich text.
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
