#pragma once

#include "home/HomeModel.h"
#include "ui/ClampedLabel.h"
#include "ui/ThemeColor.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QTimer;

namespace vesk {
class APIClient;
namespace auth {
class AuthStore;
}
namespace books {
class BooksStore;
}
namespace words {
class WordsStore;
}
}
namespace vesk::ui {
class BookCover;
class IconCapsuleButton;
class RemoteImages;
class Spinner;
}

// The content of the Home tab: the date and greeting, the continue-reading card, the today card
// (words due for review, the list by learning status, the training button, the streak) and the
// books section. Each time it comes on screen it loads the word list (once), the statistics
// (every time) and the pages of the book to continue (when not cached).
namespace vesk::home::ui {

class BooksSection;

struct DashboardStyle
{
    static constexpr int spacing = 36;
    static constexpr int cardSpacing = 16;
    static constexpr int cardRadius = 24;
    static constexpr int cardPad = 24;
    static constexpr QSize bigCover{132, 176};
    static constexpr int todayMinWidth = 380;
    static constexpr int todayMinHeight = 224;
    static constexpr int buttonHeight = 44;
};

class ContinueReadingCard : public QWidget
{
    Q_OBJECT
public:
    explicit ContinueReadingCard(vesk::ui::RemoteImages *images, QWidget *parent = nullptr);
    void setBook(const books::Book &book, const std::optional<books::BookPage> &page);
    const QString &bookId() const { return m_bookId; }
    std::optional<books::BookPage> page() const { return m_page; }
    QAbstractButton *coverButton() const { return m_coverButton; }
    vesk::ui::IconCapsuleButton *continueButton() const { return m_continue; }
    vesk::ui::IconCapsuleButton *addPageButton() const { return m_addPage; }
    QLabel *pageLabel() const { return m_pageLabel; }
    vesk::ui::ClampedLabel *pageText() const { return m_pageText; }

Q_SIGNALS:
    void bookRequested(const QString &bookId);
    void pageRequested(const QString &bookId, const QString &pageId);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_bookId;
    std::optional<books::BookPage> m_page;
    QAbstractButton *m_coverButton;
    vesk::ui::BookCover *m_cover;
    vesk::ui::ClampedLabel *m_title;
    QLabel *m_pageLabel;
    vesk::ui::ClampedLabel *m_pageText;
    vesk::ui::IconCapsuleButton *m_continue;
    vesk::ui::IconCapsuleButton *m_addPage;
};

class TodayCard : public QWidget
{
    Q_OBJECT
public:
    // Waiting while the word list is not in yet, Failed when it could not be loaded (with a
    // button that tries again), Ready with the list's figures.
    enum class State { Waiting, Failed, Ready };

    explicit TodayCard(QWidget *parent = nullptr);
    void setValues(int reviewCount, const StatusCounts &counts, bool hasWords, std::optional<qint64> streak);
    void setState(State state);
    State state() const { return m_state; }
    int reviewCount() const { return m_review; }
    StatusCounts counts() const { return m_counts; }
    std::optional<qint64> streak() const { return m_streak; }
    vesk::ui::IconCapsuleButton *startButton() const { return m_start; }
    vesk::ui::IconCapsuleButton *retryButton() const { return m_retry; }
    vesk::ui::Spinner *spinner() const { return m_spinner; }
    // The line beside or in place of the number as shown ("words to review", or what failed).
    QString headline() const;
    // The legend's entries as shown ("To learn 3"); none before the list is in.
    QStringList legend() const;
    // The widths of the three segments for a bar `width` wide.
    QList<qreal> segmentWidths(qreal width) const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

Q_SIGNALS:
    void startRequested();
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void apply();

    State m_state = State::Waiting;
    int m_review = 0;
    StatusCounts m_counts;
    bool m_hasWords = false;
    std::optional<qint64> m_streak;
    vesk::ui::IconCapsuleButton *m_start;
    vesk::ui::IconCapsuleButton *m_retry;
    vesk::ui::Spinner *m_spinner;
};

class HomeDashboard : public QWidget
{
    Q_OBJECT
public:
    // `client` loads the statistics; `images` loads the book covers.
    HomeDashboard(APIClient &client, auth::AuthStore &auth, words::WordsStore &words, books::BooksStore &books, vesk::ui::RemoteImages *images,
                  QWidget *parent = nullptr);
    ~HomeDashboard() override;

    // Starts (and stops) the work bound to being on screen.
    void appeared();
    void disappeared();

    QLabel *dateLabel() const { return m_date; }
    vesk::ui::ClampedLabel *greetingLabel() const { return m_greeting; }
    ContinueReadingCard *continueCard() const { return m_continue; }
    TodayCard *todayCard() const { return m_today; }
    BooksSection *booksSection() const { return m_books; }
    bool hasStats() const { return m_streak.has_value(); }
    // Whether the continue-reading and today cards sit side by side (else one above the other).
    bool cardsSideBySide() const;

    // As wide as the cards one above the other need: they go side by side only where both fit.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void bookRequested(const QString &bookId);
    void pageRequested(const QString &bookId, const QString &pageId);
    void createRequested();
    void trainingRequested();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeCards();
    int cardsRowMinimumWidth() const;
    void refreshHeader();
    void refreshContinue();
    void refreshToday();
    void loadStats();
    void loadContinueDetail();
    void scheduleHourTick();

    APIClient &m_client;
    auth::AuthStore &m_auth;
    words::WordsStore &m_words;
    books::BooksStore &m_store;
    QLabel *m_date;
    vesk::ui::ClampedLabel *m_greeting;
    ContinueReadingCard *m_continue;
    TodayCard *m_today;
    QBoxLayout *m_cards;
    BooksSection *m_books;
    QTimer *m_hourTimer;

    std::optional<qint64> m_streak;
    // The book to continue in the store's list, found again each time the list changes (a long
    // list's dates are read once a change, not at each use).
    int m_continueIndex = -1;
    bool m_onScreen = false;
    quint64 m_appearance = 0;            // bumped at each appearance and disappearance
    std::optional<QString> m_detailKey; // the continue-reading id the detail task last ran for
    bool m_detailRan = false;           // whether it ran in this appearance
};

} // namespace vesk::home::ui
