#pragma once

#include "core/time/Clock.h"
#include "sentences/SentenceChat.h"
#include "sentences/SentenceTargets.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <stop_token>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QHBoxLayout;

namespace vesk {
class APIClient;
namespace platform {
class Speaker;
}
namespace ui {
class CopyButton;
class FittedLabel;
class GlassButton;
}
} // namespace vesk

// The bar the page reader shows for one sentence (and optionally one word the learner picked in
// it): the sentence in short, its translation, and the buttons to ask the AI about it, look the
// word up, listen to it and close the bar. It draws no background: the owner places it and
// decides what the buttons open (the signals below).
//
// The translation comes from the translation cache, else from the back end after a short wait
// (0.25 s, through Clock) so that a learner skimming from sentence to sentence sends nothing for
// the sentences passed over. The fetch starts when the bar is shown and again whenever the
// sentence changes; hiding or deleting the bar stops it. A translation that arrives after the stop
// is still cached, but shown nowhere. The bar has no retry: a failed fetch says so until the
// sentence changes or the bar is shown again.
namespace vesk::sentences::ui {

class SentencePeekBar : public QWidget
{
    Q_OBJECT
public:
    using Translation = SentenceChat::Translation;
    static constexpr Millis kFetchDelay{250};
    static constexpr int kMaxTranslationHeight = 220;

    // `initial` is what shows before the first fetch starts (the reader passes Loading).
    // Translations are looked up in, and stored to, `caches`.
    SentencePeekBar(PeekTarget target, APIClient &client, SentenceCaches caches, platform::Speaker &speaker,
                    Translation initial = Translation::Loading, QWidget *parent = nullptr);
    ~SentencePeekBar() override;

    const PeekTarget &target() const { return m_target; }
    // Another sentence text starts the fetch again (when shown); another word alone only swaps
    // the word button and keeps the translation.
    void setTarget(PeekTarget target);

    Translation translationState() const { return m_state; }
    const QString &translation() const { return m_translation; } // when Ready

    // The controls, for the owner's focus order and for tests.
    QAbstractButton *askButton() const;
    QAbstractButton *wordButton() const; // null without a picked word
    QAbstractButton *listenButton() const;
    QAbstractButton *closeButton() const;
    vesk::ui::CopyButton *copyButton() const { return m_copy; }
    // The translation as shown: never taller than kMaxTranslationHeight, nor than the bar leaves
    // room for (down to two lines); a longer one scrolls.
    QScrollArea *translationScroll() const { return m_scroll; }

Q_SIGNALS:
    void askRequested();
    void wordRequested();
    void closeRequested();
    // A fetch has put a translation on show (at most once per fetch).
    void translated();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startFetch();
    void stopFetch();
    void settle(Translation state, const QString &text);
    void showTranslationState(bool animated);
    void rebuildWordButton();
    void updateCopyText();
    void fitTranslation();

    PeekTarget m_target;
    APIClient &m_client;
    SentenceCaches m_caches;
    platform::Speaker &m_speaker;
    Translation m_state;
    QString m_translation;
    std::unique_ptr<std::stop_source> m_fetchStop; // the running fetch, if any
    bool m_fetched = false; // a fetch for the current sentence has run to its end

    vesk::ui::CopyButton *m_copy = nullptr;
    QAbstractButton *m_close = nullptr;
    vesk::ui::FittedLabel *m_sentence = nullptr;
    QWidget *m_states = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_failed = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_text = nullptr;
    vesk::ui::GlassButton *m_ask = nullptr;
    QPointer<vesk::ui::GlassButton> m_word;
    vesk::ui::GlassButton *m_listen = nullptr;
    QHBoxLayout *m_actionsRow = nullptr;
};

} // namespace vesk::sentences::ui
