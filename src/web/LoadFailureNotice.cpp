#include "web/LoadFailureNotice.h"

#include "app/Strings.h"
#include "platform/WindowDrag.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain and quiet: dark text on a light grey page, one accent for the
// button that most people want.
const char* const kStyle = R"(
LoadFailureNotice { background: #f3f4f6; }
QLabel { color: #1f2933; }
QLabel#title { font-size: 20px; font-weight: bold; }
QLabel#reason { font-size: 15px; }
QLabel#status { color: #52606d; font-size: 13px; }
QPushButton { min-width: 96px; min-height: 32px; padding: 0 14px; font-size: 14px;
              border: 1px solid #9aa5b1; border-radius: 4px; background: #ffffff; }
QPushButton:hover { background: #e4e7eb; }
QPushButton#retry { background: #2b5fab; color: #ffffff; border-color: #2b5fab; }
QPushButton#retry:hover { background: #224c89; }
)";

} // namespace

LoadFailureNotice::LoadFailureNotice(QWidget* pParent, bool bCanHide)
    : QWidget(pParent)
    , m_reason(new QLabel(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("loadFailureNotice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    setCursor(Qt::ArrowCursor);

    auto* pTitle = new QLabel(Strings::NoticeTitle(), this);
    pTitle->setObjectName(QStringLiteral("title"));
    m_reason->setObjectName(QStringLiteral("reason"));
    m_status->setObjectName(QStringLiteral("status"));
    for (QLabel* pLabel : {pTitle, m_reason, m_status}) {
        pLabel->setAlignment(Qt::AlignHCenter);
        pLabel->setWordWrap(true);
        pLabel->setTextFormat(Qt::PlainText);
        // Presses on the texts move the window like the rest of the notice.
        pLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    auto* pButtons = new QHBoxLayout;
    pButtons->setSpacing(12);
    pButtons->addStretch();
    connect(AddButton(Strings::NoticeRetry(), QStringLiteral("retry")), &QPushButton::clicked, this,
            &LoadFailureNotice::RetryClicked);
    if (bCanHide) {
        connect(AddButton(Strings::NoticeHide(), QStringLiteral("hide")), &QPushButton::clicked, this,
                &LoadFailureNotice::HideClicked);
    }
    connect(AddButton(Strings::NoticeClose(), QStringLiteral("close")), &QPushButton::clicked, this,
            &LoadFailureNotice::CloseClicked);
    for (QPushButton* pButton : findChildren<QPushButton*>())
        pButtons->addWidget(pButton);
    pButtons->addStretch();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(48, 32, 48, 32);
    pLayout->setSpacing(14);
    pLayout->addStretch(2);
    pLayout->addWidget(pTitle);
    pLayout->addWidget(m_reason);
    pLayout->addSpacing(8);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_status);
    pLayout->addStretch(3);
}

QPushButton* LoadFailureNotice::AddButton(const QString& strText, const QString& strName)
{
    auto* pButton = new QPushButton(strText, this);
    pButton->setObjectName(strName);
    pButton->setCursor(Qt::PointingHandCursor);
    pButton->setAutoDefault(false);
    return pButton;
}

void LoadFailureNotice::SetReason(const QString& strReason)
{
    m_reason->setText(strReason);
}

void LoadFailureNotice::SetStatus(const QString& strStatus)
{
    m_status->setText(strStatus);
}

QString LoadFailureNotice::Reason() const
{
    return m_reason->text();
}

QString LoadFailureNotice::Status() const
{
    return m_status->text();
}

void LoadFailureNotice::mousePressEvent(QMouseEvent* pEvent)
{
    // The page's own title bar is gone with the page: the notice is one.
    if (pEvent->button() == Qt::LeftButton)
        WindowDrag::StartFromPage(window(), 10);
    pEvent->accept();
}
