#pragma once

#include "books/BookRecords.h"
#include "reader/ReadingState.h"
#include "reader/ui/ReaderServices.h"
#include "ui/Sheets.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;

namespace vesk::ui {
class Sheet;
}

// The screen on which the learner reads one page of a book: the page text on a light paper card
// with a font-size control under it, the page's actions above it (photo, edit, save, cancel), and
// beside it a side panel with the page's vocabulary, the look-up of a picked word or the peek
// bar of a sentence. The window toolbar holds the book's title, the help and a menu with the
// read-by-sentence switch and the deletion of the page.
//
// It never loads the book: it shows the page as the books store holds it, and a spinner (with no
// toolbar items) while the store does not, also after the page left it. The page shows only the
// vocabulary items of at most four words.
namespace vesk::reader::ui {

class PageEditing;
class ReadingTextView;
class SentenceRevealer;
class VocabSheet;
class WordLookupSheet;
class PaperCard;

class PageReaderView : public QWidget, public vesk::ui::NavPage, public vesk::ui::DraftHolder
{
    Q_OBJECT
public:
    static constexpr int kMinFontSize = 14;
    static constexpr int kMaxFontSize = 32;
    static constexpr int kFontStep = 2;
    static constexpr double kTextScale = 1.15;
    static constexpr int kMaxVocabWords = 4;
    static constexpr auto kBySentenceKey = "vesk.reader.bySentence";

    PageReaderView(QString bookId, QString pageId, ReaderServices services, QWidget *parent = nullptr);
    ~PageReaderView() override;

    const QString &bookId() const { return m_bookId; }
    const QString &pageId() const { return m_pageId; }
    // The page shown (its short vocabulary items only), none while the store lacks it.
    std::optional<books::BookPage> currentPage() const;
    bool showsPage() const;
    QString title() const; // the book's title, empty without its details
    // The key the layout is built for: page id, the text's hash and the vocabulary's ids,
    // terms and categories.
    QString layoutKey() const { return m_layoutKey; }

    ReadingState *state() const { return m_state; }
    ReadingTextView *textView() const { return m_text; }
    QScrollArea *textScroll() const { return m_scroll; }

    // Toolbar items (shown only with a page), and the menu's actions.
    QWidget *toolbarItems() const { return m_toolbarItems; }
    QAbstractButton *helpButton() const { return m_helpButton; }
    QAbstractButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }
    QAction *bySentenceAction() const { return m_bySentence; }
    QAction *deleteAction() const { return m_delete; }

    // Header and card.
    QLabel *pageLabel() const { return m_pageLabel; }
    QAbstractButton *photoButton() const { return m_photoButton; }
    QAbstractButton *editButton() const { return m_editButton; }
    QAbstractButton *cancelButton() const { return m_cancelButton; }
    QAbstractButton *minusButton() const { return m_minus; }
    QAbstractButton *plusButton() const { return m_plus; }
    QPlainTextEdit *editor() const { return m_editor; }
    bool isEditing() const;
    // Editing, with a text that differs from the page's: leaving the page asks first.
    bool hasUnsavedChanges() const override;

    // The side panel's content: exactly one of these is shown.
    QWidget *panelContent() const { return m_panelContent; }
    VocabSheet *vocabSheet() const;
    WordLookupSheet *lookupSheet() const;
    QWidget *peekBar() const;
    int sideWidth() const;

    // The sheets the screen presented, while open.
    vesk::ui::Sheet *presentedSheet() const { return m_sheet; }

    bool readsBySentence() const;
    void setReadsBySentence(bool on);

    void decreaseFont();
    void increaseFont();
    // Starts editing with the page's text, or saves the draft.
    void toggleEditing();
    void cancelEditing();
    void askToDelete();
    void showPhoto();
    void showHelp();

    void appeared() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPageView(QWidget *host);
    void buildToolbar();
    void placeToolbar();
    void refresh();
    void refreshFont();
    void refreshInputs();
    void refreshPanel();
    void refreshSentenceSheet();
    void showEditing(bool editing);
    void updateSideWidth();
    QWidget *makePeekBar(const sentences::PeekTarget &target);
    vesk::ui::Sheet *present(QWidget *content, vesk::ui::SheetKind kind);

    QString m_bookId;
    QString m_pageId;
    ReaderServices m_services;
    ReadingState *m_state;
    ReadingLayoutBuilder *m_builder;
    QString m_layoutKey;
    mutable QList<books::BookVocabItem> m_shortVocabOf;             // the store's vocabulary of the page, as last seen
    mutable std::optional<QList<books::BookVocabItem>> m_shortVocab; // its short items
    PageEditing *m_edit = nullptr;
    bool m_bySentenceValue;

    QStackedWidget *m_views;
    QWidget *m_header;
    QLabel *m_pageLabel;
    QAbstractButton *m_photoButton;
    QAbstractButton *m_cancelButton;
    QAbstractButton *m_editButton;
    PaperCard *m_card;
    QStackedLayout *m_cardStack;
    QWidget *m_readingPane;
    QScrollArea *m_scroll;
    ReadingTextView *m_text;
    SentenceRevealer *m_revealer;
    QAbstractButton *m_minus;
    QAbstractButton *m_plus;
    QPlainTextEdit *m_editor;
    QWidget *m_side;
    QWidget *m_panel;
    QWidget *m_panelContent = nullptr;
    enum class PanelMode { None, Vocab, Lookup, Peek };
    PanelMode m_panelMode = PanelMode::None;
    QUuid m_panelIdentity;

    QWidget *m_toolbarItems;
    QAbstractButton *m_helpButton;
    QAbstractButton *m_menuButton;
    QMenu *m_menu;
    QAction *m_bySentence;
    QAction *m_delete;

    QPointer<vesk::ui::Sheet> m_sheet;
    QPointer<vesk::ui::Sheet> m_sentenceSheet;
};

} // namespace vesk::reader::ui
