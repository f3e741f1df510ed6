#pragma once

#include <QObject>
#include <QString>

class ProfileStore;
class BrowserView;

// A browser's zoom, in the usual steps, remembered per kind of window (the
// main window, other frames, pop-ups) in the settings and given to the next
// window of that kind, also after a restart.
class PageZoom : public QObject
{
    Q_OBJECT
public:
    // pStore keeps the zoom of each kind of window.
    PageZoom(BrowserView* pBrowser, ProfileStore* pStore);

    // The kind this browser's window is ("Main", "Frame", "Popup"); its
    // remembered zoom applies from now on. Without a kind nothing is stored.
    void SetKind(const QString& strKind);
    // One step larger (nSteps > 0) or smaller (< 0).
    void Step(int nSteps);
    void Reset();
    double Factor() const { return m_factor; }

    // The zoom nSteps steps from factor, within the steps' bounds.
    static double Stepped(double factor, int nSteps);

private:
    void Apply(double factor);
    void Store();

    BrowserView* m_browser;
    ProfileStore* m_store;
    QString m_kind;
    double m_factor = 1.0;
};
