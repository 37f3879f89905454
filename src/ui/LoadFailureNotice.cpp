/*
 * Stacks a title, an optional detail line and a retry button in a centred column. A click on the
 * button is passed on as retryRequested; the widget loads nothing itself.
 */
#include "ui/LoadFailureNotice.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/Labels.h"
#include "ui/SystemFont.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vesk::ui {

LoadFailureNotice::LoadFailureNotice(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(label(title, 15, QFont::DemiBold, ColorToken::TextPrimary, this))
    , m_detail(label(QString(), 13, QFont::Normal, ColorToken::TextSecondary, this))
    , m_retry(new LinkButton(localized(QStringLiteral("common.retry")), systemFont(15, QFont::DemiBold), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_detail->setAlignment(Qt::AlignHCenter);
    // Hidden while its text is empty, so the layout gives it no height; setDetail shows it once
    // there is text and hides it again for an empty string.
    m_detail->hide();
    column->addWidget(m_detail);
    column->addSpacing(4);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    connect(m_retry, &QAbstractButton::clicked, this, &LoadFailureNotice::retryRequested);
}

void LoadFailureNotice::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

} // namespace vesk::ui
