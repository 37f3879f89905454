#pragma once

#include "profile/ProfileRoute.h"
#include "profile/ProfileRules.h"
#include "profile/ui/ProfileServices.h"
#include "profile/ui/StatInfoSheet.h"
#include "ui/Sheets.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <stop_token>

class QLabel;
class QAbstractButton;

namespace vesk::ui {
class AvatarView;
class LoadFailureNotice;
}

// The learner's account sheet: a navigation stack whose root page shows the header card
// (avatar, name, e-mail, language and join chips), the three statistic cards, the activity
// grid, the settings sections and sign-out; its rows push the edit, password, language,
// notes, notifications and help pages, each under a sheet header.
namespace vesk::profile::ui {

// The looked-up title of a route's page.
QString routeTitle(ProfileRoute route);

class StreakHeatmap;
class ProfileRootPage;

class ProfileView : public QWidget
{
    Q_OBJECT
    // The route of the page on top ("" at the root): what a rebuilt window reopens.
    Q_PROPERTY(QString route READ currentRoute)
public:
    explicit ProfileView(ProfileServices services, QWidget *parent = nullptr);

    vesk::ui::NavStack *stack() const { return m_stack; }
    ProfileRootPage *rootPage() const { return m_root; }
    void push(ProfileRoute route);
    QString currentRoute() const;

private:
    QWidget *destination(ProfileRoute route);

    ProfileServices m_services;
    vesk::ui::NavStack *m_stack;
    ProfileRootPage *m_root;
};

// The root page. Statistics load each time it appears and the load stops when it disappears;
// a failure clears them and shows, in their place, that the load failed and why, with Try
// Again, until a load succeeds.
class ProfileRootPage : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    ProfileRootPage(ProfileServices services, std::function<void(ProfileRoute)> push, QWidget *parent = nullptr);
    ~ProfileRootPage() override;

    void appeared() override;
    void disappeared() override;

    const std::optional<ReviewStats> &stats() const { return m_stats; }
    bool isLoading() const { return m_loading; }
    StreakHeatmap *heatmap() const { return m_heatmap; }
    // The failed load's notice (shown in place of the statistics) and whether it is up.
    vesk::ui::LoadFailureNotice *loadFailure() const { return m_failure; }
    bool showsLoadFailure() const { return m_failureText.has_value(); }
    StatInfoSheet *infoSheet() const { return m_infoSheet; }
    // Opens the explanation of one statistic (a card's press).
    void showInfo(StatKind kind);

    // The texts shown, for tests and the screen reader.
    QString nameText() const;
    QString emailText() const;
    QStringList chipTexts() const;
    QString cardValue(StatKind kind) const;
    QString cardCaption(StatKind kind) const;
    QAbstractButton *card(StatKind kind) const;
    QAbstractButton *row(const QString &titleKey) const;
    QAbstractButton *foxSoundsSwitch() const { return m_foxSwitch; }
    QAbstractButton *signOutButton() const { return m_signOut; }
    QAbstractButton *editButton() const { return m_editButton; }
    QAbstractButton *pencilButton() const { return m_pencil; }
    vesk::ui::AvatarView *avatar() const { return m_avatar; }

private:
    void build();
    void showUser();
    void showStats();
    void setStats(std::optional<ReviewStats> stats, std::optional<QString> failure);
    void load();
    QWidget *section(const QString &caption, const QList<QWidget *> &rows);
    QAbstractButton *routeRow(const QString &icon, const QString &titleKey, ProfileRoute route, const QString &value = {});
    QAbstractButton *linkRow(const QString &icon, const QString &titleKey, const QString &address);

    ProfileServices m_services;
    std::function<void(ProfileRoute)> m_push;
    std::optional<ReviewStats> m_stats;
    std::optional<QString> m_failureText; // why the last load failed, while it stands
    std::stop_source m_load;
    bool m_loading = false;
    bool m_stale = false;
    quint64 m_generation = 0;

    vesk::ui::AvatarView *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_email = nullptr;
    QWidget *m_chips = nullptr;
    QAbstractButton *m_pencil = nullptr;
    QAbstractButton *m_editButton = nullptr;
    QList<QAbstractButton *> m_cards;
    StreakHeatmap *m_heatmap = nullptr;
    QWidget *m_statsBox = nullptr;
    vesk::ui::LoadFailureNotice *m_failure = nullptr;
    QHash<QString, QAbstractButton *> m_rows;
    QLabel *m_languageValue = nullptr;
    QAbstractButton *m_foxSwitch = nullptr;
    QAbstractButton *m_signOut = nullptr;
    QPointer<StatInfoSheet> m_infoSheet;
};

} // namespace vesk::profile::ui
