#pragma once

#include "profile/ui/ProfileServices.h"
#include "ui/FilterChip.h"
#include "ui/Sheets.h"

#include <QWidget>

class QAbstractButton;

namespace vesk::ui {
class AvatarView;
class FilterChip;
class PrimaryButton;
class VQField;
}

// The edit-profile page: the avatar and e-mail, the name, the English level and the avatar
// grid, and Save. The fields are filled from the signed-in user each time the page appears.
// Saving sends one profile update; success puts the returned user into the session, shows a
// toast and goes back; failure shows an error toast and keeps the page.
namespace vesk::profile::ui {

class EditProfileView : public QWidget, public vesk::ui::NavPage, public vesk::ui::DraftHolder
{
    Q_OBJECT
public:
    static inline const QStringList kLevels{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
                                            QStringLiteral("B2"), QStringLiteral("C1"), QStringLiteral("C2")};

    explicit EditProfileView(ProfileServices services, QWidget *parent = nullptr);

    void appeared() override;

    QString name() const;
    QString level() const { return m_level; }
    QString avatar() const { return m_avatar; }
    bool isSaving() const { return m_saving; }
    // The name, the level or the avatar differs from the signed-in user's, and no save runs.
    bool hasUnsavedChanges() const override;

    vesk::ui::VQField *nameField() const { return m_name; }
    vesk::ui::FilterChip *levelChip(const QString &code) const;
    QAbstractButton *avatarCell(int index) const; // 0 … 29
    vesk::ui::AvatarView *headerAvatar() const { return m_header; }
    vesk::ui::PrimaryButton *saveButton() const { return m_save; }

    void save();

private:
    void fill();
    void setLevel(const QString &code);
    void setAvatar(const QString &name);
    void updateSave();

    ProfileServices m_services;
    QString m_level;
    QString m_avatar = QStringLiteral("rand-01");
    bool m_saving = false;

    vesk::ui::AvatarView *m_header;
    QWidget *m_email;
    vesk::ui::VQField *m_name;
    QList<vesk::ui::FilterChip *> m_chips;
    QList<QAbstractButton *> m_cells;
    vesk::ui::PrimaryButton *m_save;
};

} // namespace vesk::profile::ui
