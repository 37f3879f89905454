#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextEdit>

#include <functional>

class QMenu;

// A read-only block of text in which the learner selects words with the mouse or keyboard. When
// the showing screen gives an add action, the context menu of a one-word selection starts with
// an item that adds that word to the list. The text is always plain text.
namespace vesk::wordcard::ui {

class SelectableText : public QTextEdit
{
    Q_OBJECT
public:
    using AddWord = std::function<void(const QString &word)>;

    explicit SelectableText(QWidget *parent = nullptr);
    SelectableText(const QString &text, const QFont &font, const QColor &color, AddWord onAddWord = {},
                   QWidget *parent = nullptr);

    // Replaces the whole text only when it differs, so an unchanged text keeps its selection.
    void setText(const QString &text);
    // Adds `more` at the end: the layout takes in only what was added (a long text put in
    // piece by piece).
    void appendText(const QString &more);
    QString text() const { return toPlainText(); }
    void setTextFont(const QFont &font);
    void setTextColor(const QColor &color);
    void setOnAddWord(AddWord onAddWord) { m_onAddWord = std::move(onAddWord); }
    bool hasAddAction() const { return bool(m_onAddWord); }

    // The title of the add item, one text for the whole program: "Add to words" at start; the
    // word screen sets it to the interface language's text each time it is shown.
    static QString addItemTitle();
    static void setAddItemTitle(const QString &title);

    // The selection trimmed of white space and line breaks at both ends.
    QString trimmedSelection() const;
    // The context menu as it opens: the add item and a separator first when the selection is
    // one word and there is an add action. The caller owns it.
    QMenu *buildContextMenu(const QPoint &pos = {});
    // The add item's action: passes the trimmed selection on.
    void addSelection();

    static constexpr int defaultWidth = 320;
    // A text longer than this many characters is laid out only at the width it is shown at.
    static constexpr int kLongText = 4096;
    // The laid-out text's height at `width`, rounded up, plus 2; 0 for an empty text. A text is
    // laid out once for each width asked (a text longer than kLongText only at its own width and
    // the one it is laid out at, its height at others scaled from that); the heights are kept
    // until the text or its font changes.
    int textHeight(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp();
    AddWord m_onAddWord;
    QColor m_color;
    mutable QHash<int, int> m_heights; // width -> textHeight
    mutable int m_lastHeight = 0;      // the latest textHeight laid out
};

} // namespace vesk::wordcard::ui
