#include "web/StartPageNotice.h"

#include "app/AppSettings.h"
#include "app/Strings.h"
#include "platform/WindowDrag.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The look of the program's other notice (LoadFailureNotice), without its
// buttons: there is nothing to try again.
const char* const kStyle = R"(
StartPageNotice { background: #f3f4f6; }
QLabel { color: #1f2933; }
QLabel#title { font-size: 20px; font-weight: bold; }
QLabel#text { font-size: 15px; }
QLabel#example { font-family: monospace; font-size: 14px; background: #ffffff;
                 border: 1px solid #cbd2d9; border-radius: 4px; padding: 10px 16px; }
)";

} // namespace

StartPageNotice::StartPageNotice(QWidget* pBrowser)
    : QWidget(pBrowser)
{
    setObjectName(QStringLiteral("startPageNotice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    setCursor(Qt::ArrowCursor);

    auto* pTitle = new QLabel(Strings::NoStartPageTitle(), this);
    pTitle->setObjectName(QStringLiteral("title"));
    auto* pText = new QLabel(Strings::NoStartPage(UserSettingsFile(), AppSettings::SystemSettingsFile()), this);
    pText->setObjectName(QStringLiteral("text"));
    auto* pExample = new QLabel(Strings::NoStartPageExample(), this);
    pExample->setObjectName(QStringLiteral("example"));
    for (QLabel* pLabel : {pTitle, pText, pExample}) {
        pLabel->setAlignment(Qt::AlignHCenter);
        pLabel->setWordWrap(true);
        pLabel->setTextFormat(Qt::PlainText);
        // The file names can be selected and copied.
        pLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    pTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lines of a file, as they are written.
    pExample->setWordWrap(false);
    pExample->setAlignment(Qt::AlignLeft);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(96, 32, 96, 32);
    pLayout->setSpacing(18);
    pLayout->addStretch(2);
    pLayout->addWidget(pTitle);
    pLayout->addWidget(pText);
    pLayout->addWidget(pExample, 0, Qt::AlignHCenter);
    pLayout->addStretch(3);

    pBrowser->installEventFilter(this);
    setGeometry(pBrowser->rect());
    show();
    raise();
}

QString StartPageNotice::Text() const
{
    QStringList texts;
    for (const QLabel* pLabel : findChildren<QLabel*>())
        texts.append(pLabel->text());
    return texts.join(QLatin1Char('\n'));
}

QString StartPageNotice::UserSettingsFile()
{
    const QString strFile = AppSettings::ProgramSettings().fileName();
    const QString strHome = QDir::homePath() + QLatin1Char('/');
    return strFile.startsWith(strHome) ? QStringLiteral("~/") + strFile.mid(strHome.size()) : strFile;
}

bool StartPageNotice::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Over the whole browser, whatever size its window takes, and above the
    // widget the engine draws the page into, which comes later.
    if (pWatched == parentWidget() && pEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (pWatched == parentWidget() && pEvent->type() == QEvent::ChildAdded)
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    return QWidget::eventFilter(pWatched, pEvent);
}

void StartPageNotice::mousePressEvent(QMouseEvent* pEvent)
{
    // A borderless window without a page has no title bar of its own.
    if (pEvent->button() == Qt::LeftButton)
        WindowDrag::StartFromPage(window(), 10);
    pEvent->accept();
}
