#pragma once

#include "wordcard/ui/LimitedEditorSheet.h"
#include "wordcard/ui/SectionServices.h"
#include "wordcard/ui/WordScreenParts.h"
#include "words/Word.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QMenu;

// A saved word's origin as one chip: the pin and the origin, whose menu copies, edits or deletes
// it, or an add chip when the word has none. The origin shown is always that of the store's copy
// of the word (the handed-in copy only when the store no longer holds it); after a change the
// whole list is reloaded and the chip follows it.
namespace vesk::ui {
class IconChip;
class FlowLayout;
}

namespace vesk::wordcard::ui {


class WordOriginView : public QWidget, public SavedWordSection
{
    Q_OBJECT
public:
    WordOriginView(words::Word word, SectionServices services, QWidget *parent = nullptr);

    // The store's copy of the word (else the handed-in one), and its origin trimmed of white
    // space and line breaks.
    words::Word currentWord() const;
    QString currentOrigin() const;

    // A newer copy of the same word from the host (kept for when the store no longer holds it).
    void setWord(const words::Word &word) override;

    // Writes the origin with the word and translation of the store's current copy, reloads the
    // list, shows "wordCard.originSaved" (or "originDeleted" for an empty origin) and answers
    // true; a failure, the word gone from the list included, shows "wordCard.originSaveFailed"
    // and answers false. The editor's save and the delete confirmation run the same write
    // without this section, so they finish even when it has been replaced meanwhile.
    QCoro::Task<bool> saveOrigin(QString origin);

    // The chip's actions.
    void openEditor();
    void copyOrigin();
    void askToRemove();
    QMenu *buildMenu(); // the caller owns it

    vesk::ui::IconChip *chip() const { return m_chip; }
    QWidget *editor() const { return m_editor; }
    QWidget *confirmation() const { return m_confirmation; }

private:
    void rebuild();

    words::Word m_word;
    SectionServices m_services;
    QString m_shown;
    vesk::ui::IconChip *m_chip = nullptr;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_confirmation;
};

// Adds or edits an origin: at most 300 characters, up to five origins used before as chips
// (newest first), and a hint. Save is also disabled while the text equals the initial origin.
class OriginEditorSheet : public LimitedEditorSheet
{
    Q_OBJECT
public:
    static constexpr int limit = 300;
    OriginEditorSheet(QString initial, SaveAction onSave, words::WordsStore *store, QWidget *parent = nullptr);

    QStringList suggestions() const;
    QList<QAbstractButton *> suggestionChips() const;

protected:
    bool extraSaveCondition() const override;

private:
    void rebuildChips();
    QString m_initial;
    words::WordsStore *m_store;
    QWidget *m_chipsBox = nullptr;
    vesk::ui::FlowLayout *m_chips = nullptr;
};

} // namespace vesk::wordcard::ui
