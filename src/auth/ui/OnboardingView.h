#pragma once

#include "auth/AuthModels.h"
#include "ui/EmojiChip.h"
#include "ui/HoverButton.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vesk::auth {
class AuthStore;
class OnboardingForm;
}
namespace vesk::ui {
class FlowLayout;
class FoxMascot;
class PrimaryButton;
class SecondaryButton;
class VQField;
class EmojiChip;
} // namespace vesk::ui

// The first-run onboarding screen: progress dots, the fox, the current step's content in a
// scrolling area, and a footer with the back and primary buttons (and, after a failed
// submission, the failure line with a way to sign out). Its state and actions are the
// OnboardingForm's; the screen never navigates by itself: the root view follows the store.
namespace vesk::auth::ui {

// One capsule per step; the current one is long and in the accent colour. A step change
// springs the capsules to their new widths.
class ProgressDots : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dotHeight = 8;
    static constexpr int dotWidth = 8;
    static constexpr int currentWidth = 24;
    static constexpr int gap = 8;

    explicit ProgressDots(int count, QWidget *parent = nullptr);
    int current() const { return m_current; }
    void setCurrent(int step);
    // The widths drawn now (the targets once the spring has settled).
    QList<double> widths() const { return m_widths; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void onTick(double time);
    QList<double> targets() const;

    int m_count;
    int m_current = 0;
    QList<double> m_widths;
    QList<double> m_from;
    double m_start = -1;
};

// A card-sized choice: title over subtitle and a check circle; the whole card is the button.
class ChoiceRow : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    ChoiceRow(const QString &title, const QString &subtitle, const QString &value, QWidget *parent = nullptr);
    const QString &value() const { return m_value; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title;
    QString m_subtitle;
    QString m_value;
    bool m_selected = false;
};

class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingView(AuthStore *store, QWidget *parent = nullptr);
    ~OnboardingView() override;

    OnboardingForm *form() const { return m_form; }
    ProgressDots *progressDots() const { return m_dots; }
    vesk::ui::FoxMascot *fox() const { return m_fox; }
    vesk::ui::VQField *nameField() const { return m_nameField; }
    QList<ChoiceRow *> languageRows() const { return m_languageRows; }
    QList<ChoiceRow *> levelRows() const { return m_levelRows; }
    QList<vesk::ui::EmojiChip *> topicChips() const { return m_chips; }
    vesk::ui::PrimaryButton *primaryButton() const { return m_primary; }
    vesk::ui::SecondaryButton *backButton() const { return m_back; }
    QLabel *failureLabel() const { return m_failure; }
    QAbstractButton *signOutButton() const { return m_signOut; }
    // The line and retry of a list that could not be loaded (on the step that needs it).
    QLabel *loadFailureLabel() const;
    QAbstractButton *retryButton() const;
    QWidget *stepPage(int step) const { return m_pages.value(step); }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    struct LoadFailure
    {
        QWidget *box = nullptr;
        QLabel *label = nullptr;
        QAbstractButton *retry = nullptr;
        QAbstractButton *signOut = nullptr;
    };

    QWidget *buildNameStep();
    QWidget *buildLanguageStep();
    QWidget *buildLevelStep();
    QWidget *buildInterestsStep();
    LoadFailure buildLoadFailure(const QString &message, QWidget *parent);
    void rebuildLists();
    void refresh();
    void focusAnswers(int step);
    void retry();

    OnboardingForm *m_form;
    bool m_loadStarted = false;
    ProgressDots *m_dots = nullptr;
    QScrollArea *m_scroll = nullptr;
    vesk::ui::FoxMascot *m_fox = nullptr;
    QList<QWidget *> m_pages;
    vesk::ui::VQField *m_nameField = nullptr;
    QVBoxLayout *m_languageList = nullptr;
    QWidget *m_languageSpinner = nullptr;
    LoadFailure m_languageFailure;
    QList<ChoiceRow *> m_languageRows;
    QList<Language> m_shownLanguages; // what the rows were made from
    QList<ChoiceRow *> m_levelRows;
    QWidget *m_chipBox = nullptr;
    vesk::ui::FlowLayout *m_chipFlow = nullptr;
    LoadFailure m_topicFailure;
    QList<vesk::ui::EmojiChip *> m_chips;
    QList<FeedTopic> m_shownTopics; // what the chips were made from
    QLabel *m_failure = nullptr;
    QAbstractButton *m_signOut = nullptr;
    vesk::ui::SecondaryButton *m_back = nullptr;
    vesk::ui::PrimaryButton *m_primary = nullptr;
};

} // namespace vesk::auth::ui
