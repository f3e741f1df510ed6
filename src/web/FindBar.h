#pragma once

#include <QWidget>

class BrowserView;
class QLabel;
class QLineEdit;

// The small bar that finds text in a window's page (Ctrl+F): what to find,
// how many matches and which one is shown; Enter and Shift+Enter go to the
// next and the previous match, Esc closes the bar and clears the marks.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(BrowserView* pBrowser);

    // Shows the bar at the page's bottom right, with the text to find selected.
    void Open();
    void Close();
    QString CountText() const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Find(bool bBackward);
    void Place();

    BrowserView* m_browser;
    QLineEdit* m_edit;
    QLabel* m_count;
};
