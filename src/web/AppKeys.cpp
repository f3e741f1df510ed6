#include "web/AppKeys.h"

#include "web/BrowserPage.h"
#include "web/BrowserView.h"
#include "web/PagePrinting.h"
#include "web/FindBar.h"
#include "web/PageRecovery.h"
#include "web/PageZoom.h"

#include <QKeyEvent>

AppKeys::AppKeys(BrowserView* pBrowser, ProfileStore* pStore)
    : QObject(pBrowser)
    , m_browser(pBrowser)
    , m_zoom(new PageZoom(pBrowser, pStore))
{
}

void AppKeys::Watch(QWidget* pHost)
{
    if (pHost)
        pHost->installEventFilter(this);
}

AppKeys::Action AppKeys::ActionOf(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_F5:
        return modifiers == Qt::NoModifier ? Action::Reload : Action::None;
    case Qt::Key_Left:
        return modifiers == Qt::AltModifier ? Action::Back : Action::None;
    case Qt::Key_Right:
        return modifiers == Qt::AltModifier ? Action::Forward : Action::None;
    default:
        break;
    }
    // Ctrl + comes with Shift on most layouts ("+" is Shift+"="), so Shift is
    // allowed beside Ctrl.
    if (!(modifiers & Qt::ControlModifier) || (modifiers & (Qt::AltModifier | Qt::MetaModifier)))
        return Action::None;
    switch (key.key()) {
    case Qt::Key_R: return Action::Reload;
    case Qt::Key_F: return Action::Find;
    case Qt::Key_P: return modifiers & Qt::ShiftModifier ? Action::None : Action::Print;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return Action::ZoomIn;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return Action::ZoomOut;
    case Qt::Key_0: return Action::ZoomReset;
    default: return Action::None;
    }
}

void AppKeys::Do(Action action)
{
    switch (action) {
    case Action::Reload:
        // A page that could not be shown is tried again as by its notice.
        if (m_browser->Recovery()->IsHoldingPage())
            m_browser->Recovery()->RetryNow();
        else
            m_browser->reload();
        break;
    case Action::Back: m_browser->back(); break;
    case Action::Forward: m_browser->forward(); break;
    case Action::Find: OpenFindBar(); break;
    case Action::Print: static_cast<BrowserPage*>(m_browser->page())->Printing()->Ask(); break;
    case Action::ZoomIn: m_zoom->Step(1); break;
    case Action::ZoomOut: m_zoom->Step(-1); break;
    case Action::ZoomReset: m_zoom->Reset(); break;
    case Action::None: break;
    }
}

void AppKeys::OpenFindBar()
{
    // Made on the first Ctrl+F: most windows never find text, and a bar
    // (five widgets with a style sheet of their own) in every window would
    // cost each of them memory for nothing.
    if (!m_findBar)
        m_findBar = new FindBar(m_browser);
    m_findBar->Open();
}

bool AppKeys::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const Action action = ActionOf(*static_cast<QKeyEvent*>(pEvent));
        if (action != Action::None) {
            Do(action);
            return true;
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}
