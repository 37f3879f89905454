#pragma once

#include "wordcard/ui/SectionServices.h"
#include "wordcard/ui/WordScreenParts.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

// How the word screen works, in three illustrated rows (selecting a word, the origin pin,
// comparing). The rows speak Russian when the chat's native language code is exactly "ru" and
// English otherwise; the title and the Done button follow the interface language.
namespace vesk::wordcard::ui {

class WordHelpSheet : public QWidget
{
    Q_OBJECT
public:
    explicit WordHelpSheet(std::optional<QString> code, QWidget *parent = nullptr);
    static constexpr int width = 480;

    QLabel *titleLabel() const { return m_title; }
    QList<QLabel *> explanations() const { return m_explanations; }
    QAbstractButton *doneButton() const { return m_done; }

private:
    QLabel *m_title;
    QList<QLabel *> m_explanations;
    QAbstractButton *m_done;
};

// The word screen's pieces built here: the card, the sources list (all sources, no origin), the
// notes and origin sections and the help sheet; the comparison sheet stays the area's default.
WordScreenParts wordCardParts(SectionServices services);

} // namespace vesk::wordcard::ui
