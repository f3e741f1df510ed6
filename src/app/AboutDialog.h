#pragma once

#include <QDialog>

// The About box: icon, name and version, and an OK button.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* pParent = nullptr);
};
