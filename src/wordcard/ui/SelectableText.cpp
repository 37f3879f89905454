#include "wordcard/ui/SelectableText.h"

#include "core/text/Text.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace vesk::wordcard::ui {

namespace {
QString &menuTitle()
{
    static QString title = QStringLiteral("Add to words");
    return title;
}
} // namespace

QString SelectableText::addItemTitle()
{
    return menuTitle();
}

void SelectableText::setAddItemTitle(const QString &title)
{
    menuTitle() = title;
}

SelectableText::SelectableText(QWidget *parent)
    : QTextEdit(parent)
{
    setUp();
}

SelectableText::SelectableText(const QString &text, const QFont &font, const QColor &color, AddWord onAddWord,
                               QWidget *parent)
    : QTextEdit(parent)
    , m_onAddWord(std::move(onAddWord))
{
    setUp();
    setTextFont(font);
    setTextColor(color);
    setText(text);
}

void SelectableText::setUp()
{
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false); // read-only: text put in keeps no undo steps
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SelectableText::setText(const QString &text)
{
    if (toPlainText() == text)
        return;
    setPlainText(text);
    m_heights.clear();
    m_lastHeight = 0;
    updateGeometry();
}

void SelectableText::appendText(const QString &more)
{
    if (more.isEmpty())
        return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(more);
    m_heights.clear();
    updateGeometry();
}

void SelectableText::setTextFont(const QFont &font)
{
    setFont(font);
    document()->setDefaultFont(font);
    m_heights.clear();
    m_lastHeight = 0;
    updateGeometry();
}

void SelectableText::setTextColor(const QColor &color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

int SelectableText::textHeight(int width) const
{
    if (document()->isEmpty())
        return 0;
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    // A long text is laid out at one width, the one it is shown at: a height asked at another
    // width than that and its own (a layout's hint) is scaled from the laid-out text rather than
    // laying the whole text out again, tens of milliseconds each time. Its own width is always
    // measured, so a text given a new width takes its true height.
    const qreal laidOut = document()->textWidth();
    if (document()->characterCount() > kLongText && laidOut > 0 && width > 0 && width != int(laidOut)
        && width != this->width())
        return int(std::ceil(document()->size().height() * laidOut / width)) + 2;
    // The text is laid out at the width asked, the width the layout is about to give it: its
    // own layout answers, and a copy is never laid out beside it.
    if (document()->pageSize().width() != width)
        document()->setTextWidth(width);
    const qreal height = document()->size().height();
    // A window dragged wider and narrower asks at many widths; the latest few are kept.
    if (m_heights.size() >= 8)
        m_heights.clear();
    m_lastHeight = int(std::ceil(height)) + 2;
    return *m_heights.insert(width, m_lastHeight);
}

QSize SelectableText::sizeHint() const
{
    // The layouts it sits in ask its height for their width; a hint lays nothing out at a width
    // it may never have, and gives the height it last had (one line before the first).
    if (document()->isEmpty())
        return {defaultWidth, 0};
    const auto known = m_heights.constFind(width());
    const int height = known != m_heights.cend() ? *known : m_lastHeight > 0 ? m_lastHeight : fontMetrics().lineSpacing() + 2;
    return {defaultWidth, height};
}

QSize SelectableText::minimumSizeHint() const
{
    return {0, 0};
}

int SelectableText::heightForWidth(int width) const
{
    return textHeight(width);
}

void SelectableText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (height() != textHeight(width()))
        updateGeometry();
}

QString SelectableText::trimmedSelection() const
{
    // QTextCursor marks line breaks inside a selection with U+2029.
    QString selected = textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text::trimmedWhitespaceAndNewlines(selected);
}

QMenu *SelectableText::buildContextMenu(const QPoint &pos)
{
    QMenu *menu = createStandardContextMenu(pos);
    if (!menu)
        menu = new QMenu(this);
    const QString word = trimmedSelection();
    const bool oneWord = !word.isEmpty() && std::none_of(word.cbegin(), word.cend(), [](QChar c) { return c.isSpace(); });
    if (m_onAddWord && oneWord) {
        const QList<QAction *> existing = menu->actions();
        QAction *before = existing.isEmpty() ? nullptr : existing.first();
        auto *add = new QAction(addItemTitle(), menu);
        connect(add, &QAction::triggered, this, &SelectableText::addSelection);
        menu->insertAction(before, add);
        menu->insertSeparator(before);
    }
    return menu;
}

void SelectableText::addSelection()
{
    const QString word = trimmedSelection();
    if (!word.isEmpty() && m_onAddWord)
        m_onAddWord(word);
}

void SelectableText::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = buildContextMenu(event->pos());
    menu->exec(event->globalPos());
    delete menu;
}

} // namespace vesk::wordcard::ui
