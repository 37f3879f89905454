#pragma once

#include "words/Word.h"

#include <QHash>
#include <QStyledItemDelegate>

// One row of the word list, painted (no widget per row) so that 10,000 words scroll smoothly:
// the progress ring, the word with its status, type and notes badges, the translation (or
// "Translating…" while it is empty), the sources line and the speak button.
namespace vesk::words::ui {

// The text of a word's sources line (origin first, then at most `limit` sources and "+N"),
// empty when there is nothing to show.
QString sourcesLine(const Word &word, int limit = 2);

class WordRow : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kSideMargin = 20;
    static constexpr int kRingSize = 40;
    static constexpr int kSpeakSize = 36;

    explicit WordRow(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The speak button's area within a row's rectangle.
    static QRect speakRect(const QRect &row);
    // Paints one word into `rect` (also used by screenshots and previews).
    void paintWord(QPainter &p, const QRect &rect, const Word &word, bool selected, bool hovered) const;
    // Kept per word id for the current width until the word changes (forget()).
    int heightFor(const Word &word, int width) const;
    void forget(const QStringList &ids);
    void forgetAll();

private:
    int measure(const Word &word, int width) const;
    int translationLines(const QString &translation, int width) const;
    mutable QHash<QString, int> m_advance; // translation -> width in the translation font
    mutable QHash<QString, int> m_heights; // word id -> row height at m_heightsWidth
    mutable int m_heightsWidth = -1;
};

} // namespace vesk::words::ui
