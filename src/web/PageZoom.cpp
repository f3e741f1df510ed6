#include "web/PageZoom.h"

#include "app/ProfileStore.h"
#include "web/BrowserView.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The steps people know from browsers.
constexpr std::array<double, 17> kSteps{0.25, 0.33, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                        1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};

const QString kSection = QStringLiteral("Zoom");

} // namespace

PageZoom::PageZoom(BrowserView* pBrowser, ProfileStore* pStore)
    : QObject(pBrowser)
    , m_browser(pBrowser)
    , m_store(pStore)
{
    // A new document may come at the engine's own zoom: it gets this one.
    connect(pBrowser, &QWebEngineView::loadFinished, this, [this] {
        if (!qFuzzyCompare(m_browser->zoomFactor(), m_factor))
            m_browser->setZoomFactor(m_factor);
    });
}

double PageZoom::Stepped(double factor, int nSteps)
{
    // From the step nearest to the present zoom, so a stored value between
    // two steps still moves one step.
    const auto nearest = std::min_element(kSteps.begin(), kSteps.end(), [factor](double a, double b) {
        return std::abs(a - factor) < std::abs(b - factor);
    });
    const qsizetype nIndex = std::clamp<qsizetype>((nearest - kSteps.begin()) + nSteps, 0, kSteps.size() - 1);
    return kSteps[size_t(nIndex)];
}

void PageZoom::SetKind(const QString& strKind)
{
    m_kind = strKind;
    bool bOk = false;
    const double stored = m_store->ReadString(kSection, strKind, QString()).toDouble(&bOk);
    if (bOk && stored >= kSteps.front() && stored <= kSteps.back())
        Apply(stored);
}

void PageZoom::Step(int nSteps)
{
    Apply(Stepped(m_factor, nSteps));
    Store();
}

void PageZoom::Reset()
{
    Apply(1.0);
    Store();
}

void PageZoom::Apply(double factor)
{
    m_factor = factor;
    m_browser->setZoomFactor(factor);
}

void PageZoom::Store()
{
    if (!m_kind.isEmpty())
        m_store->WriteString(kSection, m_kind, QString::number(m_factor));
}
