/*
 * Builds the frame for editing a text of limited length and carries out its save. An edit runs
 * refresh(), which works out the counter, the placeholder and the Save button afresh from the
 * field's text. save() sets m_saving for the length of the wait, which blocks a second save, and
 * then closes the sheet or hands the text back for editing. The sheet can be destroyed during that
 * wait, so the coroutine tests a QPointer before it touches members again.
 */
#include "wordcard/ui/LimitedEditorSheet.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "ui/Buttons.h"
#include "ui/ConfirmationSheet.h"
#include "ui/FocusLayer.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk::wordcard::ui {

using vesk::ui::Panel;
using vesk::ui::followTheme;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

LimitedEditorSheet::LimitedEditorSheet(const QString &title, const QString &initial, const QString &placeholder,
                                       int limit, QTextEdit *field, SaveAction onSave, QWidget *parent)
    : QWidget(parent)
    , m_limit(limit)
    , m_initial(initial)
    , m_onSave(std::move(onSave))
    , m_title(label(title, 17, QFont::DemiBold, ColorToken::TextPrimary))
    , m_field(field)
    , m_placeholder(label(placeholder, 16, QFont::Normal, ColorToken::TextSecondary))
    , m_counter(label(QString(), 12, QFont::Normal, ColorToken::TextSecondary))
    , m_save(new vesk::ui::PrimaryButton(localized(QStringLiteral("common.save"))))
    , m_body(new QVBoxLayout)
{
    setMinimumWidth(480);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    column->addLayout(top);

    auto *frame = new Panel(ColorToken::Fill, 14, this);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(14, 14, 14, 14);
    // Takes over the field the caller made: the frame becomes its parent and deletes it.
    m_field->setParent(frame);
    m_field->setAcceptRichText(false);
    vesk::ui::tabLeavesEditor(m_field);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setFont(vesk::ui::systemFont(16));
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    inner->addWidget(m_field);
    vesk::ui::focusOnClick(frame, m_field);
    m_placeholder->setParent(m_field->viewport());
    // The label lies over the field's viewport, so clicks on it have to pass through to the text.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->move(5, 4);
    column->addWidget(frame, 1);

    m_counter->setObjectName(QStringLiteral("counter"));
    m_counter->setAlignment(Qt::AlignRight);
    column->addWidget(m_counter);
    column->addLayout(m_body);
    m_body->setSpacing(12);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save->setObjectName(QStringLiteral("save"));
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Filled before textChanged is connected, so the opening text is not announced as an edit.
    setText(initial);
    connect(m_field, &QTextEdit::textChanged, this, [this] {
        refresh();
        Q_EMIT textEdited(text());
    });
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    vesk::ui::submitOnEnter(this, m_save);
    followTheme(this, [this] {
        QPalette p = m_field->palette();
        p.setColor(QPalette::Text, Theme::textPrimary());
        m_field->setPalette(p);
        // The field's own style sheet reaches the placeholder inside it and would paint it in
        // the text colour; a rule of its own keeps it secondary.
        m_placeholder->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary().name(QColor::HexArgb)));
        refresh();
    });
    // A virtual call in a constructor does not reach a subclass, so extraSaveCondition() answers
    // true here; a subclass's own condition counts from a later refresh(), such as the one when
    // the sheet is shown.
    refresh();
}

QString LimitedEditorSheet::text() const { return m_field->toPlainText(); }
void LimitedEditorSheet::setText(const QString &text)
{
    m_field->setPlainText(text);
    // Typing goes on after the text (a kept draft, the note being edited), not in front of it.
    m_field->moveCursor(QTextCursor::End);
}
bool LimitedEditorSheet::hasUnsavedChanges() const { return !m_saving && text() != m_initial; }
void LimitedEditorSheet::keepDraft()
{
    if (m_keep)
        m_keep(text());
}

// Graphemes, not code units: an emoji made of several code points counts as one.
int LimitedEditorSheet::count() const { return text::graphemeCount(text()); }

vesk::ui::ColorToken LimitedEditorSheet::counterColor() const
{
    return count() > m_limit ? ColorToken::Danger : ColorToken::TextSecondary;
}

bool LimitedEditorSheet::canSave() const
{
    // The limit applies to the untrimmed text: with a limit of 10, ten letters and a trailing
    // space count 11 and cannot be saved, though the trimmed text would fit.
    return !text::trimmedWhitespaceAndNewlines(text()).isEmpty() && count() <= m_limit && !m_saving
           && extraSaveCondition();
}

void LimitedEditorSheet::refresh()
{
    // Numbers only: the counter is not a translated text.
    m_counter->setText(QStringLiteral("%1 / %2").arg(count()).arg(m_limit));
    QPalette p = m_counter->palette();
    p.setColor(QPalette::WindowText, Theme::color(counterColor()));
    m_counter->setPalette(p);
    m_placeholder->setVisible(text().isEmpty());
    // The width leaves 5 pixels on either side, matching the label's offset of 5, and does not
    // fall below 40: a viewport of 300 gives 290, one of 30 gives 40.
    m_placeholder->resize(qMax(40, m_field->viewport()->width() - 10), m_placeholder->heightForWidth(qMax(40, m_field->viewport()->width() - 10)));
    m_save->setEnabled(canSave());
}

void LimitedEditorSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus();
    refresh();
}

QCoro::Task<> LimitedEditorSheet::save()
{
    if (!canSave())
        co_return;
    QPointer<LimitedEditorSheet> self(this);
    // Set before refresh(), which reads it through canSave() to disable the button; a second call
    // then returns at the top.
    m_saving = true;
    m_save->setBusy(true);
    refresh();
    QString trimmed = text::trimmedWhitespaceAndNewlines(text());
    // A copy in the coroutine: m_onSave goes with the sheet, while an action still running may
    // need what it captured.
    SaveAction action = m_onSave;
    const bool saved = co_await action(std::move(trimmed));
    if (!self)
        co_return; // closed meanwhile; the save itself has finished its work
    // m_saving is still true here, so hasUnsavedChanges() answers false while the sheet closes,
    // even though the text differs from m_initial.
    if (saved)
        vesk::ui::dismiss(this);
    if (!self)
        co_return;
    m_saving = false;
    m_save->setBusy(false);
    // Needs m_saving cleared first, or the button would stay disabled.
    refresh();
    // The save button that was pressed let the focus go while it waited, on to the sheet's next
    // control (its close button, where Enter asks to discard): the keyboard goes back to the text,
    // as long as this sheet is still the layer on top.
    QWidget *focused = QApplication::focusWidget();
    QWidget *top = vesk::ui::topLayer(window());
    if (!saved && (!focused || !isAncestorOf(focused)) && top && top->isAncestorOf(this) && m_field->isVisible())
        m_field->setFocus(Qt::OtherFocusReason);
}

QWidget *askToConfirm(QWidget *parent, const QString &title, std::function<void()> confirmed)
{
    return vesk::ui::ConfirmationSheet::ask(parent, title, QString(), title, std::move(confirmed));
}

} // namespace vesk::wordcard::ui
