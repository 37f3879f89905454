/*
 * Builds the content of a yes-or-no sheet and delivers the answer through a callback. ask()
 * creates the content and gives it to Sheet::present(); from then on the two buttons drive it.
 * Both dismiss the sheet, but only the destructive one runs the callback, which is given up on its
 * first use.
 */
#include "ui/ConfirmationSheet.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/Labels.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vesk::ui {

ConfirmationSheet::ConfirmationSheet(const QString &title, const QString &message, const QString &destructiveLabel,
                                     std::function<void()> confirmed, QWidget *parent, const QString &cancelLabel)
    : QWidget(parent)
    , m_confirmed(std::move(confirmed))
{
    setObjectName(QStringLiteral("confirmation"));
    setFixedWidth(width);
    setSheetFitsContent(this);
    auto *column = new QVBoxLayout(this);
    // Room at the top right for the sheet's close button.
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(10);

    m_title = themedLabel(title, 18, QFont::DemiBold, ColorToken::TextPrimary, this);
    m_title->setObjectName(QStringLiteral("confirmationTitle"));
    m_title->setWordWrap(true);
    // The right margin of 36 makes a long title wrap before it reaches the close button's corner.
    m_title->setContentsMargins(0, 4, 36, 0);
    column->addWidget(m_title);

    m_message = themedLabel(message, 14, QFont::Normal, ColorToken::TextSecondary, this);
    m_message->setObjectName(QStringLiteral("confirmationMessage"));
    m_message->setWordWrap(true);
    // An empty message is hidden and takes no room in the column.
    m_message->setVisible(!message.isEmpty());
    column->addWidget(m_message);
    column->addSpacing(12);

    auto *cancel = new SecondaryButton(cancelLabel.isEmpty() ? localized(QStringLiteral("common.cancel")) : cancelLabel, this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAccessibleName(cancel->text());
    auto *destructive = new PrimaryButton(destructiveLabel, this, ColorToken::Danger);
    destructive->setObjectName(QStringLiteral("destructive"));
    const int margins = column->contentsMargins().left() + column->contentsMargins().right();
    const int spacing = 10;
    // Tests whether both buttons fit at their minimum widths: with 120 and 150, 120 + 10 + 150 =
    // 280 must not exceed the width less 48 of margins. Otherwise they are stacked, cancel on top.
    // The choice is made once, which holds because the width is fixed.
    m_sideBySide = cancel->minimumSizeHint().width() + spacing + destructive->minimumSizeHint().width() <= width - margins;
    auto *buttons = new QBoxLayout(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    buttons->setSpacing(spacing);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(destructive, 1);
    column->addLayout(buttons);
    m_cancel = cancel;
    m_destructive = destructive;

    connect(m_cancel, &QAbstractButton::clicked, this, [this] { dismiss(this); });
    connect(m_destructive, &QAbstractButton::clicked, this, [this] {
        // The callback moves to a local first, so running it after dismiss() touches no member of
        // the sheet. A moved-from std::function has an unspecified value, so the member is cleared
        // explicitly; a second click then finds nothing to run.
        std::function<void()> confirmed = std::move(m_confirmed);
        m_confirmed = nullptr;
        dismiss(this);
        if (confirmed)
            confirmed();
    });
}

// `from` must not be null, since its window hosts the sheet. The content is created without a
// parent and handed to Sheet::present(). The returned pointer is the content, not the answer,
// which arrives through `confirmed`.
ConfirmationSheet *ConfirmationSheet::ask(QWidget *from, const QString &title, const QString &message,
                                          const QString &destructiveLabel, std::function<void()> confirmed,
                                          const QString &cancelLabel)
{
    auto *content = new ConfirmationSheet(title, message, destructiveLabel, std::move(confirmed), nullptr, cancelLabel);
    Sheet::present(from->window(), content);
    return content;
}

} // namespace vesk::ui
