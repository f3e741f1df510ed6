#include "app/AboutDialog.h"

#include "app/Strings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

AboutDialog::AboutDialog(QWidget* pParent)
    : QDialog(pParent)
{
    setWindowTitle(Strings::AboutCaption());

    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(QPixmap(QStringLiteral(":/zintar.png")).scaled(32, 32, Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation));
    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pOk = pButtons->addButton(Strings::AboutOk(), QDialogButtonBox::AcceptRole);
    pOk->setDefault(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pLayout = new QGridLayout(this);
    pLayout->addWidget(pIcon, 0, 0, 2, 1, Qt::AlignTop);
    pLayout->addWidget(new QLabel(Strings::AboutVersion(), this), 0, 1);
    pLayout->addWidget(new QLabel(Strings::AboutCopyright(), this), 1, 1);
    pLayout->addWidget(pButtons, 2, 0, 1, 2);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}
