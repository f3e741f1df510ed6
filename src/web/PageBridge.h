#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

class BrowserPage;

// The object that the bridge script of a page's top frame reaches through
// its web channel, from a script world of its own that the page's scripts
// cannot reach. The channel tells it nothing of the caller, so it names the
// caller itself: the top frame's origin is the page's own address, a
// sub-frame's origin is the one the browser gave its relayed message.
class PageBridge : public QObject
{
    Q_OBJECT
public:
    explicit PageBridge(BrowserPage* pPage);

    // Calls that wait for the engine to tell the page's address; past this
    // many, further ones are dropped (and counted as dropped).
    static constexpr qsizetype kMaxWaitingForAddress = 256;
    qsizetype WaitingForAddress() const { return m_waitingCalls; }

public Q_SLOTS:
    // The texts of the top frame's calls, in call order: the bridge sends
    // the calls that wait in a row together.
    void jsPackets(const QStringList& texts);
    // The same for a sub-frame's calls, relayed with the origin the browser
    // gave their messages.
    void jsPacketsFromFrame(const QString& origin, const QStringList& texts);
    // The page's script called faster than its packets could be passed on,
    // and this many calls were dropped; said in the log, at most once per
    // drop warning interval for each page (the rest summed into the next).
    void jsPacketsDropped(int nCount);

private:
    struct Calls
    {
        bool fromTop;
        QString frameOrigin;
        QStringList texts;
    };
    // Judged by the page's address once there is one.
    void Pass(const Calls& calls);
    void OnUrlChanged(const QUrl& url);

    BrowserPage* m_page;
    // The origin of the page's address, kept as the address changes: each
    // call would otherwise parse it again.
    QString m_topOrigin;
    QList<Calls> m_waiting;
    qsizetype m_waitingCalls = 0;
    qint64 m_droppedUntold = 0;
    QElapsedTimer m_sinceDropWarning;
};
