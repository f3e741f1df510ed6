#include "web/FindBar.h"

#include "app/Strings.h"
#include "web/BrowserView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWebEngineFindTextResult>

namespace {

const char* const kStyle = R"(
FindBar { background: #ffffff; border: 1px solid #9aa5b1; border-radius: 4px; }
QLabel { color: #52606d; min-width: 56px; }
)";

// Between the bar and the page's edges.
constexpr int kMargin = 16;

} // namespace

FindBar::FindBar(BrowserView* pBrowser)
    : QWidget(pBrowser)
    , m_browser(pBrowser)
    , m_edit(new QLineEdit(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    m_edit->setPlaceholderText(Strings::FindPlaceholder());
    m_edit->setMinimumWidth(180);
    m_edit->installEventFilter(this);
    m_count->setAlignment(Qt::AlignCenter);
    auto* pPrevious = new QPushButton(Strings::FindPrevious(), this);
    auto* pNext = new QPushButton(Strings::FindNext(), this);
    auto* pClose = new QPushButton(Strings::FindClose(), this);
    for (QPushButton* pButton : {pPrevious, pNext, pClose})
        pButton->setFocusPolicy(Qt::NoFocus);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { Find(false); });
    connect(pPrevious, &QPushButton::clicked, this, [this] { Find(true); });
    connect(pNext, &QPushButton::clicked, this, [this] { Find(false); });
    connect(pClose, &QPushButton::clicked, this, &FindBar::Close);

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(8, 6, 8, 6);
    pLayout->addWidget(m_edit);
    pLayout->addWidget(m_count);
    pLayout->addWidget(pPrevious);
    pLayout->addWidget(pNext);
    pLayout->addWidget(pClose);
    // It keeps to its corner as the window changes size.
    m_browser->installEventFilter(this);
    hide();
}

void FindBar::Open()
{
    Place();
    show();
    raise();
    m_edit->setFocus();
    m_edit->selectAll();
}

void FindBar::Close()
{
    hide();
    m_count->clear();
    // The empty search takes the marks off the page.
    m_browser->page()->findText(QString());
    m_browser->setFocus();
}

QString FindBar::CountText() const
{
    return m_count->text();
}

void FindBar::Place()
{
    // The pages draw their own title bar with its window buttons along the
    // top; the bottom-right corner is where the bar covers none of them.
    adjustSize();
    move(std::max(0, m_browser->width() - width() - kMargin), std::max(0, m_browser->height() - height() - kMargin));
}

void FindBar::Find(bool bBackward)
{
    const QString strText = m_edit->text();
    if (strText.isEmpty()) {
        m_count->clear();
        m_browser->page()->findText(QString());
        return;
    }
    QPointer<FindBar> pThis = this;
    m_browser->page()->findText(strText, bBackward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                                 [pThis](const QWebEngineFindTextResult& result) {
                                     if (!pThis)
                                         return;
                                     pThis->m_count->setText(
                                         result.numberOfMatches() > 0
                                             ? Strings::FindCount(result.activeMatch(), result.numberOfMatches())
                                             : Strings::FindNothing());
                                 });
}

bool FindBar::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_browser && pEvent->type() == QEvent::Resize && isVisible())
        Place();
    if (pWatched == m_edit && pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) {
            Find(pKey->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (pKey->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
