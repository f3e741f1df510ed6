#pragma once

#include <QWidget>

// What the main window shows while no start page is set (a first start of an
// installed program, before an administrator or the user has named the
// service): where the service's address goes, the settings file and its
// StartUrl key, instead of a page that cannot load. Drawn by the program
// over the browser, whose size it keeps; pressing on it moves the window.
class StartPageNotice : public QWidget
{
    Q_OBJECT
public:
    explicit StartPageNotice(QWidget* pBrowser);

    QString Text() const;
    // The user's settings file as people write it: "~/.config/..." under
    // the home folder.
    static QString UserSettingsFile();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
};
