#pragma once

#include "ui/Theme.h"
#include "ui/SmallViews.h"
#include "words/Word.h"

#include <QAbstractButton>
#include <QFont>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollBar;
class QVBoxLayout;
class QHBoxLayout;

// Small drawing pieces of the word screens: the bar, bar buttons, the search field, pills,
// chips, the fox empty state, a spinner, card sections and the sheet frame. They keep the
// screens' own code free of painting details and are the one place to switch to the shared
// interface kit's components.
namespace vesk::ui {
class ToastCenter;
}

namespace vesk::words::ui {

using vesk::ui::Theme;

QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal);

QColor statusColor(WordStatus status);
QColor typeColor(WordType type);

// Error and info toasts. The application routes them to its toast centre; tests install
// their own sink.
using ToastSink = std::function<void(const QString &text, bool isError)>;
void setToastSink(ToastSink sink);
// Routes the toasts to the application's toast centre (which must outlive the word screens).
void useToastCenter(vesk::ui::ToastCenter *center);
void showToast(const QString &text, bool isError);

// Speaking a word aloud; the application installs the speaker.
using SpeakSink = std::function<void(const QString &text, const QString &language)>;
void setSpeakSink(SpeakSink sink);
void speak(const QString &text, const QString &language);

// A thin scroll bar in the theme's colours, following appearance changes.
void styleScrollBar(QScrollBar *bar);

// Width of a pill for `text`, and the pill itself (text in `color` on the colour at 15 %).
int pillWidth(const QString &text);
void paintPill(QPainter &p, const QRect &rect, const QString &text, const QColor &color);

// A symbol drawn with the painter (no icon font needed).
enum class Glyph { Reload, Sliders, Filter, Plus, Clock, Close, Check, Speaker, Search, Note, Pin,
                   Sparkles, Book, Pause, Trash, Pencil, UpDown };
void paintGlyph(QPainter &p, const QRectF &rect, Glyph glyph, const QColor &color, qreal width = 1.6);

// Paints itself with the theme and repaints when the appearance changes.
class ThemedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ThemedWidget(QWidget *parent = nullptr);
protected:
    virtual void themeChanged() { update(); }
};

class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int size = 28, QWidget *parent = nullptr);
protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
private:
    int m_timer = 0;
    int m_angle = 0;
};

// A card of rows under an optional title line with an optional action button.
class CardSection : public ThemedWidget
{
    Q_OBJECT
public:
    explicit CardSection(QWidget *parent = nullptr);
    void setTitle(const QString &title, const QString &actionTitle = {}, std::function<void()> action = {});
    void clearRows();
    void addRow(QWidget *row);
    int rowCount() const;
    QAbstractButton *actionButton() const { return m_action; }
private:
    QLabel *m_title;
    QAbstractButton *m_action;
    QWidget *m_card;
    QVBoxLayout *m_rows;
};

// A full-width row button that highlights on hover; its content is painted by `paint`.
class RowButton : public QAbstractButton
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRect &)>;
    RowButton(int height, Painter paint, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, m_height}; }
protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
private:
    int m_height;
    Painter m_paint;
};

// A plain button showing one symbol.
class GlyphButton : public QAbstractButton
{
    Q_OBJECT
public:
    GlyphButton(Glyph glyph, int size, int glyphSize, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    Glyph m_glyph;
    int m_size;
    int m_glyphSize;
};

// The content of a sheet: a toolbar row, a centred title and room for the rest. Present it with
// vesk::ui::Sheet::present(); close it with vesk::ui::dismiss().
class SheetPage : public ThemedWidget
{
    Q_OBJECT
public:
    explicit SheetPage(QWidget *parent = nullptr);
    void setSheetTitle(const QString &title);
    QString sheetTitle() const;
    QVBoxLayout *content() const { return m_content; }
    QHBoxLayout *toolbar() const { return m_toolbar; }
    // Closes the sheet that shows this page.
    void dismiss();
protected:
    void themeChanged() override;
private:
    QLabel *m_title;
    QHBoxLayout *m_toolbar;
    QVBoxLayout *m_content;
};

// A text button for sheet toolbars and cards.
class TextButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TextButton(const QString &text, QWidget *parent = nullptr, bool prominent = false);
    QSize sizeHint() const override;
protected:
    void paintEvent(QPaintEvent *) override;
private:
    bool m_prominent;
};

} // namespace vesk::words::ui
