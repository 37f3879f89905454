#pragma once

#include "words/Word.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace vesk::ui {
class IconChip;
}

// Where a saved word came from, as a wrapping row of small chips: the origin (when given), then
// one chip per source (a book page, an AI assistant), and "+N" for the sources a limit hides.
// Shows nothing and takes no room when there is neither a source nor an origin.
namespace vesk::wordcard::ui {

class WordSourcesView : public QWidget
{
    Q_OBJECT
public:
    WordSourcesView(QList<words::WordSource> sources, std::optional<int> limit = std::nullopt,
                    std::optional<QString> origin = std::nullopt, QWidget *parent = nullptr);

    // For tests: the chips in order (origin first) and the "+N" text (null when none).
    QList<vesk::ui::IconChip *> chips() const;
    QLabel *moreLabel() const { return m_more; }
    bool isEmpty() const { return m_empty; }

private:
    QLabel *m_more = nullptr;
    bool m_empty = false;
};

} // namespace vesk::wordcard::ui
