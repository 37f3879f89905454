#pragma once

#include "words/Word.h"

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <vector>

// One row of the word list, painted (no widget per row) so that 10,000 words scroll smoothly:
// the progress ring, the word with its status, type and notes badges, the translation (or
// "Translating…" while it is empty), the sources line and the speak button.
namespace vesk {
class WordListModel;
}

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

    // The font translations are measured and drawn with.
    static QFont translationFont();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The speak button's area within a row's rectangle.
    static QRect speakRect(const QRect &row);
    // Paints one word into `rect` (also used by screenshots and previews).
    void paintWord(QPainter &p, const QRect &rect, const Word &word, bool selected, bool hovered) const;
    // Kept per word id for the current width until the word changes (forget()).
    int heightFor(const Word &word, int width) const;
    // The same for a row of the list, found by the word's place in the store's list while the
    // list stays as it is (a layout asks for every row, and hashing every id is most of its time).
    // The first layout of a list keeps its heights by place alone; they are filed by id when the
    // words change.
    int heightAt(const WordListModel &model, int row, int width) const;
    // Any change of the words: the changed ones are measured again, the places are found anew.
    void forget(const QStringList &ids);
    void forgetAll();
    // How many times a row's height was measured (not found in the kept heights).
    int measuredCount() const { return m_measured; }

private:
    // `height`: the word's row height at the rectangle's width.
    void paintWord(QPainter &p, const QRect &rect, const Word &word, int height, bool selected, bool hovered) const;
    int measure(const Word &word, int width) const;
    int translationLines(const QString &translation, int width) const;
    void useWidth(int width) const;
    // Files the heights kept by place under their words' ids, but those of `except`, and
    // forgets the places.
    void filePlaces(const QStringList &except = {}) const;
    // Whether a text in the translation font is wider than `width`.
    bool widerThan(const QString &text, int width) const;
    mutable QFont m_advanceFont;               // the font m_charAdvance is for
    mutable std::vector<qreal> m_charAdvance;  // advance per character below kQuickChars, -1 unknown
    mutable QHash<QString, int> m_heights; // word id -> row height at m_heightsWidth
    mutable int m_heightsWidth = -1;
    mutable std::vector<int> m_byPlace;   // place in the store's list -> row height, 0 unknown
    mutable QStringList m_placeIds;       // place -> the id of the word measured there
    mutable const Word *m_placesOf = nullptr; // the list m_byPlace is for
    mutable int m_measured = 0;
};

} // namespace vesk::words::ui
