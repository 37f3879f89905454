/*
 * Builds three account pages: a password form, a language list and a help page, each filling a
 * scrolling column with widgets in its constructor. The password form sends its request in a
 * coroutine that may outlive the page, with m_saving holding back a second request. The language
 * list passes the choice to AppSettings and takes its checkmarks back from there. The help page
 * works through callbacks handed to it, and shows its update row only when there is a check to
 * run. The two row classes reserve space with empty child widgets and paint icons there
 * themselves.
 */
#include "profile/ui/AccountPages.h"

#include "profile/ui/ProfilePage.h"
#include "profile/ProfileRules.h"

#include "auth/AuthAPI.h"
#include "auth/ui/AuthWidgets.h"
#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/settings/AppSettings.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/CardSection.h"
#include "ui/GlassButton.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Row.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/Toasts.h"
#include "ui/VQField.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace vesk::profile::ui {

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    // The spacing goes onto a copy of the label's font, which has to be set again to take effect.
    QLabel *l = vesk::ui::label(text, 12, QFont::DemiBold, vesk::ui::ColorToken::TextSecondary, parent);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    l->setFont(f);
    return l;
}

// The contact row: a rounded card on Theme.fill that opens the mail application.
// A row of the help page: an icon tile, a title over an optional detail line, a chevron.
class HelpRow : public vesk::ui::HoverButton
{
public:
    HelpRow(const QString &icon, const QString &title, const QString &detail, QWidget *parent)
        : vesk::ui::HoverButton(parent)
    {
        wrapToWidth(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        row->addWidget(new IconTile(icon, vesk::ui::ColorToken::Accent, 40, 18, 12, IconTile::Backdrop::SoftTint, vesk::ui::ColorToken::Fill, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = vesk::ui::label(title, 15, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary, this);
        texts->addWidget(m_title);
        // With no detail there is no second label at all, so the title stands alone beside the
        // icon.
        if (!detail.isEmpty())
            texts->addWidget(vesk::ui::label(detail, 12, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this));
        row->addLayout(texts, 1);
        // An empty widget that only holds a 12 by 12 place in the layout; paintEvent draws the
        // chevron over its geometry, wherever the layout puts it.
        auto *chevron = new QWidget(this);
        chevron->setFixedSize(12, 12);
        row->addWidget(chevron);
        m_chevron = chevron;
        // Lets presses on the icon and texts reach the button itself. Runs after all children are
        // made, since one added later would still take the mouse.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The texts are child labels, so the button needs a name of its own for screen readers:
        // title and detail joined by a colon, or just the title.
        setAccessibleName(detail.isEmpty() ? title : title + QStringLiteral(": ") + detail);
    }
    QLabel *title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        using vesk::ui::ColorToken;
        QPainter p(this);
        // Draws the whole background, darker or lighter by pressed state through the colour token;
        // the child widgets then paint on top of it.
        vesk::ui::paintCard(p, QRectF(rect()), {.radius = 16, .fill = isDown() ? ColorToken::Border : ColorToken::Fill});
        vesk::ui::icons::paint(p, QRectF(m_chevron->geometry()), QStringLiteral("chevron.right"), vesk::ui::Theme::textSecondary());
    }
    void changeEvent(QEvent *event) override
    {
        // Faded, children included, while it cannot be used.
        if (event->type() == QEvent::EnabledChange) {
            if (isEnabled()) {
                // Qt deletes the installed effect here, which is why no pointer to it is kept.
                setGraphicsEffect(nullptr);
            } else {
                auto *fade = new QGraphicsOpacityEffect(this);
                fade->setOpacity(vesk::ui::GlassStyle::disabledOpacity);
                // The row takes ownership of the effect, and one already installed is deleted.
                setGraphicsEffect(fade);
            }
        }
        // The base class still gets the event, whatever its type.
        vesk::ui::HoverButton::changeEvent(event);
    }

private:
    QLabel *m_title;
    QWidget *m_chevron;
};

// A language: its own name, and the checkmark while it is the current one.
class LanguageRow : public vesk::ui::Row
{
public:
    LanguageRow(const QString &name, QWidget *parent) : vesk::ui::Row(parent)
    {
        setCheckable(true);
        setAccessibleName(name);
        QLabel *label = vesk::ui::label(name, 15, QFont::Normal, vesk::ui::ColorToken::TextPrimary, this);
        label->setWordWrap(false);
        contentLayout()->addWidget(label, 1);
        // Keeps its 16 by 16 place whether or not the row is checked, so the name doesn't shift
        // when the checkmark comes and goes.
        m_mark = new QWidget(this);
        m_mark->setFixedSize(16, 16);
        contentLayout()->addWidget(m_mark);
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base paints first, so that the checkmark ends up above the row's own drawing.
        vesk::ui::Row::paintEvent(event);
        if (!isChecked())
            return;
        QPainter p(this);
        vesk::ui::icons::paint(p, QRectF(m_mark->geometry()), QStringLiteral("checkmark"), vesk::ui::Theme::accent());
    }

private:
    QWidget *m_mark;
};

} // namespace

// ---- password ----

UpdatePasswordView::UpdatePasswordView(ProfileServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("updatePasswordView"));
    QVBoxLayout *column = scrollColumn(this, 16, 4);
    // The layout belongs to the scrolled content widget, which therefore has to be the parent of
    // the fields and buttons below.
    QWidget *content = column->parentWidget();

    column->addWidget(vesk::ui::label(localized(QStringLiteral("password.changePasswordDesc")), 14, QFont::Normal,
                                vesk::ui::ColorToken::TextSecondary, content));
    m_current = new vesk::ui::VQField(localized(QStringLiteral("password.currentPassword")),
                                localized(QStringLiteral("password.currentPasswordPlaceholder")), true,
                                vesk::ui::PlatformKeyboardType::Default, vesk::ui::TextContentType::Password, content);
    m_new = new vesk::ui::VQField(localized(QStringLiteral("password.newPassword")),
                            localized(QStringLiteral("password.newPasswordPlaceholder")), true,
                            vesk::ui::PlatformKeyboardType::Default, vesk::ui::TextContentType::NewPassword, content);
    m_confirm = new vesk::ui::VQField(localized(QStringLiteral("password.confirmNewPassword")),
                                localized(QStringLiteral("password.confirmNewPasswordPlaceholder")), true,
                                vesk::ui::PlatformKeyboardType::Default, vesk::ui::TextContentType::NewPassword, content);
    // Typing in any field re-evaluates the button, and Return in any field takes the same path as
    // a click on it.
    for (vesk::ui::VQField *field : {m_current, m_new, m_confirm}) {
        connect(field, &vesk::ui::VQField::textChanged, this, &UpdatePasswordView::refreshButton);
        connect(field, &vesk::ui::VQField::returnPressed, this, &UpdatePasswordView::submit);
        column->addWidget(field);
    }
    m_error = new auth::ui::ErrorText(content);
    column->addWidget(m_error);
    m_update = new vesk::ui::PrimaryButton(localized(QStringLiteral("password.updatePassword")), content);
    m_update->setObjectName(QStringLiteral("updatePasswordButton"));
    connect(m_update, &QAbstractButton::clicked, this, &UpdatePasswordView::submit);
    column->addWidget(m_update);
    column->addStretch(1);
    // No textChanged has arrived yet, so the button's first state is set by hand.
    refreshButton();
}

bool UpdatePasswordView::hasUnsavedChanges() const
{
    // One character in any of the three fields is enough. While a request runs the answer is
    // false, even though the fields still hold their text.
    return !m_saving && !(m_current->text().isEmpty() && m_new->text().isEmpty() && m_confirm->text().isEmpty());
}

bool UpdatePasswordView::canSubmit() const
{
    // The one test behind both the button's state and submit, so the two can't disagree.
    return canSubmitPassword(m_current->text(), m_new->text(), m_confirm->text());
}

void UpdatePasswordView::refreshButton()
{
    m_update->setBusy(m_saving);
    m_update->setEnabled(!m_saving && canSubmit());
}

void UpdatePasswordView::submit()
{
    // Return reaches this even when the button is disabled, so the conditions are checked again
    // here.
    if (m_saving || !canSubmit())
        return;
    // Set before the request starts: refreshButton reads it, and a second Return stops at the
    // check above.
    m_saving = true;
    m_error->setMessage(std::nullopt);
    refreshButton();
    // Everything the coroutine needs comes in as parameters, which are copied into its frame.
    // Captures would belong to the temporary lambda, gone once this statement ends while the
    // request may still be waiting.
    [](QPointer<UpdatePasswordView> self, ProfileServices services, QString current, QString next) -> QCoro::Task<> {
        std::optional<QString> failure;
        try {
            co_await auth::AuthAPI::updatePassword(std::move(current), std::move(next), *services.client);
        } catch (const std::exception &e) {
            // The failure is kept as text and shown after the try block, so success and failure
            // share the clean-up below.
            failure = describe(e);
        }
        // Comes before the check of self, so success is reported even if the page was closed
        // during the request.
        if (!failure && services.toast)
            services.toast->show(Phrase::key(QStringLiteral("password.updateSuccess")), false);
        // The page may have been destroyed during the wait; from here on its members are touched.
        if (!self)
            co_return;
        self->m_saving = false;
        self->m_error->setMessage(failure);
        self->refreshButton();
        // Only success closes the page. After a failure it stays open with the typed text, ready
        // for another try.
        if (!failure)
            vesk::ui::dismiss(self);
    }(QPointer<UpdatePasswordView>(this), m_services, m_current->text(), m_new->text());
}

// ---- language ----

LanguageView::LanguageView(AppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("languageView"));
    QVBoxLayout *column = scrollColumn(this, 8, 4);
    QWidget *content = column->parentWidget();

    auto *section = new vesk::ui::CardSection(localized(QStringLiteral("languages.appLanguageDesc")), std::nullopt, {}, content);
    // The order must follow the numeric values of AppLang, because row i is checked when i equals
    // int(lang). Each name is written in its own language and so is not looked up.
    const QList<QPair<AppLang, QString>> languages{{AppLang::en, QStringLiteral("English")},
                                                   {AppLang::ru, QStringLiteral("Русский")}};
    QList<QWidget *> rows;
    for (const auto &[lang, name] : languages) {
        auto *row = new LanguageRow(name, section);
        row->setObjectName(QStringLiteral("language_") + rawValue(lang));
        const AppLang chosen = lang;
        connect(row, &QAbstractButton::clicked, this, [this, chosen] {
            // Set on the next turn of the event loop: the change rebuilds the window's content,
            // this page included, which must not happen inside its own click.
            QMetaObject::invokeMethod(
                m_settings, [settings = m_settings, chosen] { settings->setLang(chosen); }, Qt::QueuedConnection);
            // The click has already toggled the checkable row, so choosing the current language
            // would clear its mark. Setting every row anew leaves exactly the chosen one checked.
            for (qsizetype i = 0; i < m_rows.size(); ++i)
                m_rows.at(i)->setChecked(i == int(chosen));
        });
        m_rows.append(row);
        rows.append(row);
    }
    section->addRows(rows);
    column->addWidget(section);
    column->addStretch(1);
    refresh();
    // Follows changes made elsewhere too. Without settings the page still shows, with English
    // marked.
    if (m_settings)
        connect(m_settings, &AppSettings::langChanged, this, &LanguageView::refresh);
}

QAbstractButton *LanguageView::row(int index) const
{
    // An index out of range gives null.
    return m_rows.value(index);
}

bool LanguageView::isChecked(int index) const
{
    // value() answers null for a bad index, which stops the test before at() could assert on it.
    return m_rows.value(index) && m_rows.at(index)->isChecked();
}

void LanguageView::refresh()
{
    const AppLang current = m_settings ? m_settings->lang() : AppLang::en;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setChecked(i == int(current));
}

// ---- help ----

QList<FaqEntry> defaultFaq()
{
    // Plain English literals, not keys for localized().
    return {
        {QStringLiteral("How do I add a new word?"),
         QStringLiteral("Go to My Words and tap the + button, or use the Book Scanner to scan text from a page.")},
        {QStringLiteral("How does the Word Lab work?"),
         QStringLiteral("Word Lab uses AI to give you a deep breakdown of any word — definitions, examples, synonyms, "
                        "tips and more. You can also ask follow-up questions.")},
        {QStringLiteral("Can I change my learning language?"),
         QStringLiteral("VESK currently teaches English. You can change your native language in Edit Profile.")},
        {QStringLiteral("How do games help me learn?"),
         QStringLiteral("Games use spaced repetition and active recall to help words stick in your long-term memory.")},
        {QStringLiteral("What does the Book Scanner do?"),
         QStringLiteral("Point your camera at any text. The app detects words, translates them, and lets you save them "
                        "to your vocabulary.")},
    };
}

HelpView::HelpView(QList<FaqEntry> faq, wordcard::UrlOpener openUrl, UpdateCheck updates, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helpView"));
    QVBoxLayout *column = scrollColumn(this, 24, 4);
    QWidget *content = column->parentWidget();

    auto *contact = new QVBoxLayout;
    contact->setSpacing(12);
    contact->addWidget(caption(QStringLiteral("CONTACT US"), content));
    m_mail = new HelpRow(QStringLiteral("envelope"), QStringLiteral("Email Support"), kSupportEmail, content);
    m_mail->setObjectName(QStringLiteral("mailButton"));
    // The opener is copied into the handler, which runs long after the constructor's argument is
    // gone.
    connect(m_mail, &QAbstractButton::clicked, this, [openUrl] {
        openAddress(openUrl, QStringLiteral("mailto:") + kSupportEmail);
    });
    contact->addWidget(m_mail);
    column->addLayout(contact);

    // The update check of the tray menu, for a desktop without a tray.
    if (updates.check) {
        auto *row = new HelpRow(QStringLiteral("arrow.clockwise"), localized(QStringLiteral("macHome.checkUpdates")),
                                QString(), content);
        row->setObjectName(QStringLiteral("updateButton"));
        connect(row, &QAbstractButton::clicked, this, [check = updates.check] { check(); });
        // Without a canCheck callback the row counts as available.
        row->setEnabled(!updates.canCheck || updates.canCheck());
        // canCheck gives only the starting state; later changes come through this callback. It
        // holds the bare row pointer, so it may be called only while the row exists.
        if (updates.watch)
            updates.watch(row, [row](bool canCheck) { row->setEnabled(canCheck); });
        // With the row as context, the connection ends when the row is destroyed.
        connect(&Localization::shared(), &Localization::languageChanged, row,
                [row] {
                    row->title()->setText(localized(QStringLiteral("macHome.checkUpdates")));
                    // The accessible name was fixed in the row's constructor and doesn't follow
                    // the label, so it is renewed as well.
                    row->setAccessibleName(row->title()->text());
                });
        column->addWidget(row);
        m_update = row;
    }

    auto *questions = new QVBoxLayout;
    questions->setSpacing(16);
    questions->addWidget(caption(QStringLiteral("FREQUENTLY ASKED QUESTIONS"), content));
    for (const auto &[question, answer] : faq) {
        auto *entry = new QVBoxLayout;
        entry->setSpacing(6);
        QLabel *q = vesk::ui::label(question, 15, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary, content);
        entry->addWidget(q);
        entry->addWidget(vesk::ui::label(answer, 14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, content));
        questions->addLayout(entry);
        // Kept for questions(), in the order shown.
        m_questions.append(q);
    }
    column->addLayout(questions);
    column->addStretch(1);
}

QStringList HelpView::questions() const
{
    // Read back from the labels, so the list is what the page displays; an empty FAQ gives an
    // empty list.
    QStringList list;
    for (QLabel *q : m_questions)
        list << q->text();
    return list;
}

} // namespace vesk::profile::ui
