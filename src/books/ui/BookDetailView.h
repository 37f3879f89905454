#pragma once

#include "books/ui/CaptureFlow.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vesk::ui {
class ClampedLabel;
class PrimaryButton;
class LinkButton;
}

// The screen of one book: its cover (which the learner can change), its title (click to
// rename), how many pages and words it has, a button that adds a page from a picture, and one
// row per page, which opens the page; a row's menu deletes it after asking. It always shows the
// book as the books store holds it, and asks the store for it again each time it comes on screen.
namespace vesk::books::ui {

class CoverChanger;

class BookDetailView : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    static const char *const kRenameFailed;
    static const char *const kCoverFailed;
    static constexpr int kPreviewGraphemes = 46;

    // `openPage` pushes the reader of one page of this book.
    BookDetailView(QString bookId, CaptureServices services, std::function<void(const QString &pageId)> openPage,
                   QWidget *parent = nullptr);
    ~BookDetailView() override;

    void appeared() override;

    QString bookId() const { return m_bookId; }
    // What the screen shows now.
    enum class State { Loading, Failed, Shown };
    State state() const { return m_state; }
    QString titleText() const;
    QString countsText() const;
    bool isEditingTitle() const;
    QLineEdit *titleEditor() const { return m_titleEdit; }
    QAbstractButton *titleButton() const { return m_titleButton; }
    CoverChanger *coverChanger() const { return m_cover; }
    // The page rows, in the book's order.
    QList<QWidget *> pageRows() const;

    void startEditingTitle();
    // Closes the editor and renames the book to the draft trimmed of spaces and tabs (nothing
    // for an empty draft).
    void saveTitle();
    // Asks, then deletes the page.
    void askToDeletePage(const QString &pageId);
    // The cover update: prepares the picture off the GUI thread, uploads it and makes it the cover.
    void updateCover(const QByteArray &bytes);
    void showCapture();

    // The first lines of a page's text as its row shows them.
    static QString preview(const QString &text);

private:
    QCoro::Task<> load();
    QCoro::Task<> rename(QString title);
    QCoro::Task<> deletePage(QString pageId);
    QCoro::Task<> runCoverUpdate(QByteArray bytes);
    void rebuild();
    void rebuildRows();

    QString m_bookId;
    CaptureServices m_services;
    std::function<void(const QString &)> m_openPage;
    State m_state = State::Loading;
    bool m_loading = false;

    QStackedWidget *m_views;
    QLabel *m_failed;
    QScrollArea *m_scroll;
    CoverChanger *m_cover;
    QAbstractButton *m_titleButton;
    vesk::ui::ClampedLabel *m_titleLabel;
    QWidget *m_titleEditor;
    QLineEdit *m_titleEdit;
    QLabel *m_counts;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_noPages;
};

} // namespace vesk::books::ui
