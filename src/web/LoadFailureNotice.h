#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What a window shows over a page it cannot show: what failed, in words,
// when it tries again by itself, and the buttons that a borderless window
// otherwise lacks once its page is gone. Drawn by the program itself, so it
// needs neither the network nor a working page process, and no page script
// ever reaches it. Pressing anywhere but on a button moves the window.
class LoadFailureNotice : public QWidget
{
    Q_OBJECT
public:
    // bCanHide: the hide button is offered (there is a tray to hide to).
    LoadFailureNotice(QWidget* pParent, bool bCanHide);

    void SetReason(const QString& strReason);
    void SetStatus(const QString& strStatus);
    QString Reason() const;
    QString Status() const;

Q_SIGNALS:
    void RetryClicked();
    void HideClicked();
    void CloseClicked();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QPushButton* AddButton(const QString& strText, const QString& strName);

    QLabel* m_reason;
    QLabel* m_status;
};
