#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>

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
    qsizetype WaitingForAddress() const { return m_waiting.size(); }

public Q_SLOTS:
    void jsPacket(const QString& strText, const QString& strCallback);
    void jsPacketFromFrame(const QString& strOrigin, const QString& strText, const QString& strCallback);
    // The page's script called faster than its packets could be passed on,
    // and this many calls were dropped; said in the log, at most once per
    // drop warning interval for each page (the rest summed into the next).
    void jsPacketsDropped(int nCount);

private:
    struct Call
    {
        bool fromTop;
        QString frameOrigin;
        QString text;
    };
    // Judged by the page's address once there is one.
    void Pass(const Call& call);
    void PassWaiting();

    BrowserPage* m_page;
    QList<Call> m_waiting;
    qint64 m_droppedUntold = 0;
    QElapsedTimer m_sinceDropWarning;
};
