/*
 * Fills an editing form from the signed-in user and sends the edited values back as one update.
 * The level and the avatar live in m_level and m_avatar, with the chips and cells mirroring them,
 * while the name lives in its text field alone. fill() copies the user in, setLevel() and
 * setAvatar() take the clicks, and save() hands the three values to a coroutine that does not
 * depend on the page. hasUnsavedChanges() compares the same three values with the user, so it has
 * to use the same fallbacks as fill().
 */
#include "profile/ui/EditProfileView.h"

#include "profile/ui/ProfilePage.h"
#include "profile/ProfileRules.h"

#include "auth/AuthAPI.h"
#include "auth/AuthStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/net/FailureText.h"
#include "ui/AvatarView.h"
#include "ui/Buttons.h"
#include "ui/FilterChip.h"
#include "ui/FlowLayout.h"
#include "ui/HoverButton.h"
#include "ui/Labels.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"
#include "ui/Toasts.h"
#include "ui/VQField.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace vesk::profile::ui {

namespace {

constexpr int kCellAvatar = 64;
// Room around the picture for the ring: a cell is 64 + 2 * 3 = 70 px high.
constexpr int kCellMargin = 3;

// One avatar of the grid: the picture at 64 px in the middle of its column, ringed in the
// accent colour while it is the chosen one.
class AvatarCell : public vesk::ui::HoverButton
{
public:
    AvatarCell(QString name, QWidget *parent) : vesk::ui::HoverButton(parent), m_name(std::move(name))
    {
        // Checked means chosen. The cells are in no exclusive group; EditProfileView::setAvatar()
        // sets the mark on each of them.
        setCheckable(true);
        setAccessibleName(m_name);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kCellAvatar + 2 * kCellMargin);
    }
    QSize sizeHint() const override { return {kCellAvatar + 2 * kCellMargin, kCellAvatar + 2 * kCellMargin}; }
    const QString &name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(rect()).center();
        const QRectF avatar(centre - QPointF(kCellAvatar / 2.0, kCellAvatar / 2.0), QSizeF(kCellAvatar, kCellAvatar));
        // The opacity stays set for the ring too, so a pressed cell fades as a whole.
        p.setOpacity(isDown() ? 0.8 : 1.0);
        vesk::ui::AvatarView::paint(p, avatar, m_name);
        if (isChecked()) {
            // The pen is centred on the outline, so the ellipse is one pen width smaller than the
            // cell: 64 + 6 - 2.5 = 67.5 px across. Its outer edge then lies at 70 px, just inside
            // the cell, and its inner edge at 65 px, clear of the 64 px picture.
            const qreal side = kCellAvatar + 2 * kCellMargin - 2.5;
            p.setPen(QPen(vesk::ui::Theme::accent(), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)));
        }
    }

private:
    QString m_name;
};

// The header's avatar with its 3 px accent ring.
class RingedAvatar : public QWidget
{
public:
    RingedAvatar(vesk::ui::AvatarView *avatar, QWidget *parent) : QWidget(parent)
    {
        // Four pixels on each side: a 96 px avatar gives a 104 px widget with the picture at (4,
        // 4).
        setFixedSize(avatar->diameter() + 8, avatar->diameter() + 8);
        avatar->setParent(this);
        avatar->move(4, 4);
        vesk::ui::repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(vesk::ui::Theme::accent(), 3));
        p.setBrush(Qt::NoBrush);
        // Half of the 3 px pen falls outside the outline, so the 1.5 px inset keeps the stroke
        // within the widget. At 104 px the ring's inner edge is 98 px across, which leaves 1 px
        // around a 96 px picture.
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
};

} // namespace

EditProfileView::EditProfileView(ProfileServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("editProfileView"));
    QVBoxLayout *column = scrollColumn(this, 20, 4);
    QWidget *content = column->parentWidget();

    // Header.
    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    m_header = new vesk::ui::AvatarView(std::nullopt, 96);
    header->addWidget(new RingedAvatar(m_header, content), 0, Qt::AlignHCenter);
    QLabel *email = vesk::ui::label(QString(), 14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, content);
    email->setAlignment(Qt::AlignHCenter);
    m_email = email;
    header->addWidget(email);
    column->addLayout(header);

    // Name.
    m_name = new vesk::ui::VQField(localized(QStringLiteral("auth.name")), localized(QStringLiteral("auth.namePlaceholder")),
                             false, vesk::ui::PlatformKeyboardType::Default, vesk::ui::TextContentType::Name, content);
    connect(m_name, &vesk::ui::VQField::textChanged, this, &EditProfileView::updateSave);
    connect(m_name, &vesk::ui::VQField::returnPressed, this, &EditProfileView::save);
    column->addWidget(m_name);

    // Level.
    auto *levelBlock = new QVBoxLayout;
    levelBlock->setSpacing(8);
    levelBlock->addWidget(vesk::ui::label(localized(QStringLiteral("profile.englishLevel")), 14, QFont::DemiBold,
                                    vesk::ui::ColorToken::TextPrimary, content));
    levelBlock->addWidget(vesk::ui::label(localized(QStringLiteral("profile.englishLevelHint")), 12, QFont::Normal,
                                    vesk::ui::ColorToken::TextSecondary, content));
    auto *chips = new QWidget(content);
    auto *flow = new vesk::ui::FlowLayout(8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    // m_chips ends up in the order of kLevels; levelChip() and setLevel() use one index for both
    // lists.
    for (const QString &code : kLevels) {
        auto *chip = new vesk::ui::FilterChip(localized(QStringLiteral("onboarding.level") + code), false, chips);
        chip->setObjectName(QStringLiteral("level_") + code);
        connect(chip, &QAbstractButton::clicked, this, [this, code] { setLevel(code); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    levelBlock->addWidget(chips);
    column->addLayout(levelBlock);

    // Avatars.
    auto *avatarBlock = new QVBoxLayout;
    avatarBlock->setSpacing(8);
    avatarBlock->addWidget(vesk::ui::label(QStringLiteral("Avatar"), 14, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary, content));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QStringList names = vesk::ui::AvatarView::allNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *cell = new AvatarCell(names.at(i), content);
        cell->setObjectName(QStringLiteral("avatar_") + names.at(i));
        const QString name = names.at(i);
        connect(cell, &QAbstractButton::clicked, this, [this, name] { setAvatar(name); });
        // Four to a row: index 5 lands in row 1, column 1.
        grid->addWidget(cell, i / 4, i % 4);
        m_cells.append(cell);
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    avatarBlock->addLayout(grid);
    column->addLayout(avatarBlock);

    m_save = new vesk::ui::PrimaryButton(localized(QStringLiteral("profile.saveChanges")), content);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QAbstractButton::clicked, this, &EditProfileView::save);
    column->addWidget(m_save);
    column->addStretch(1);

    // Last, since it writes to the name field, the chips, the cells and the save button, which
    // have to exist by now.
    fill();
}

// While a save runs the fields are left alone, so that after a refusal the learner still has what
// was typed.
void EditProfileView::appeared()
{
    // Edits that were not saved are dropped: the page shows the user as stored.
    if (!m_saving)
        fill();
}

// Without a signed-in user the fields are emptied and the avatar takes the default name. A user
// with no stored level gets an empty m_level and no selected chip.
void EditProfileView::fill()
{
    const std::optional<auth::AuthUser> user = m_services.auth ? m_services.auth->user() : std::nullopt;
    m_name->setText(user ? user->name.value_or(QString()) : QString());
    // m_email is declared as a plain QWidget, but the constructor puts a QLabel there, so the cast
    // holds.
    static_cast<QLabel *>(m_email)->setText(user ? user->email : QString());
    setLevel(user ? user->targetLangLevel.value_or(QString()) : QString());
    setAvatar(user ? user->profilePicture.value_or(vesk::ui::AvatarView::defaultName()) : vesk::ui::AvatarView::defaultName());
    updateSave();
}

// A missing value counts as what fill() shows for it: a user with no picture and an untouched grid
// compares the default name with itself and reads as unchanged.
bool EditProfileView::hasUnsavedChanges() const
{
    if (m_saving)
        return false;
    const std::optional<auth::AuthUser> user = m_services.auth ? m_services.auth->user() : std::nullopt;
    return name() != (user ? user->name.value_or(QString()) : QString())
        || m_level != (user ? user->targetLangLevel.value_or(QString()) : QString())
        || m_avatar != (user ? user->profilePicture.value_or(vesk::ui::AvatarView::defaultName()) : vesk::ui::AvatarView::defaultName());
}

QString EditProfileView::name() const
{
    return m_name->text();
}

vesk::ui::FilterChip *EditProfileView::levelChip(const QString &code) const
{
    const qsizetype i = kLevels.indexOf(code);
    return i < 0 ? nullptr : m_chips.at(i);
}

QAbstractButton *EditProfileView::avatarCell(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells.at(index) : nullptr;
}

// A code outside kLevels is kept in m_level but selects no chip.
void EditProfileView::setLevel(const QString &code)
{
    m_level = code;
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(kLevels.at(i) == code);
}

void EditProfileView::setAvatar(const QString &name)
{
    // A stored name outside the set is kept as it is (and sent back), with no cell ringed.
    m_avatar = name;
    m_header->setAvatarId(name);
    // Each cell is set, not just the clicked one: a click toggles a checkable button before
    // clicked() arrives, so a second click on the chosen cell would otherwise leave it without its
    // ring.
    for (QAbstractButton *cell : std::as_const(m_cells))
        cell->setChecked(static_cast<AvatarCell *>(cell)->name() == name);
}

void EditProfileView::updateSave()
{
    m_save->setBusy(m_saving);
    m_save->setEnabled(!m_saving && canSaveName(name()));
}

void EditProfileView::save()
{
    // The same condition as the button's, checked again because Return in the name field gets here
    // without the button.
    if (m_saving || !canSaveName(name()))
        return;
    m_saving = true;
    updateSave();
    auth::ProfileUpdateBody body = editProfileBody(name(), m_level, m_avatar);
    // The save outlives the page when the learner leaves it: results reach it only while it lives.
    [](QPointer<EditProfileView> self, ProfileServices services, auth::ProfileUpdateBody body) -> QCoro::Task<> {
        // What the coroutine needs comes in as parameters, which live in its frame. Captures would
        // sit in the temporary lambda, which is gone at the end of this statement while the
        // request is still under way.
        std::optional<auth::AuthUser> saved;
        Phrase failure;
        try {
            saved = co_await auth::AuthAPI::updateProfile(std::move(body), *services.client);
        } catch (const std::exception &e) {
            failure = failurePhrase(e);
        }
        // The session and the toast come before the check of self, so a save that ends after the
        // page is gone still updates the user and tells the learner.
        if (saved) {
            if (services.auth)
                services.auth->setUser(*saved);
            if (services.toast)
                services.toast->show(Phrase::key(QStringLiteral("profile.profileUpdated")), false);
        } else if (services.toast) {
            services.toast->show(failure, true);
        }
        if (!self)
            co_return;
        // Reset after a failure too, which leaves the fields as they are and the button ready for
        // another try.
        self->m_saving = false;
        self->updateSave();
        if (saved)
            vesk::ui::dismiss(self);
    }(QPointer<EditProfileView>(this), m_services, std::move(body));
}

} // namespace vesk::profile::ui
