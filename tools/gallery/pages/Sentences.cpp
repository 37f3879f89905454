// Gallery pages of the sentence tools: the reader's peek bar (translated, with a picked word; and
// while the translation loads) and the sentence sheet in the middle of an answer.
#include "../Gallery.h"
#include "../ScriptedBackend.h"

#include "platform/Speech.h"
#include "sentences/SentenceCaches.h"
#include "sentences/ui/SentencePeekBar.h"
#include "sentences/ui/SentenceSheet.h"
#include "ui/GrowingTextField.h"
#include "ui/Panel.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVBoxLayout>

#include <optional>

using namespace vesk::test;
using namespace vesk::sentences;
using namespace vesk::sentences::ui;

namespace vesk::gallery {
namespace {

// Builds the peek bar and the sentence sheet around one sentence, whose text is the key for both
// its cached translation and its saved chat. A single SentenceBed is shared by the pages, so each
// builder first puts the caches into the state it needs. A cached translation gives the finished
// bar; without one, the scripted back end holds the request back and the bar stays loading. For
// the sheet, the prepare step sends a question and stops while the answer is still arriving in
// pieces.
const QString kSentence = QStringLiteral("\u201cGood evening,\u201d said the little prince courteously.");
const QString kTranslation = QStringLiteral("\u00ab\u0414\u043e\u0431\u0440\u044b\u0439 \u0432\u0435\u0447\u0435\u0440,\u00bb "
                                            "\u2014 \u0432\u0435\u0436\u043b\u0438\u0432\u043e \u0441\u043a\u0430\u0437\u0430\u043b "
                                            "\u043c\u0430\u043b\u0435\u043d\u044c\u043a\u0438\u0439 \u043f\u0440\u0438\u043d\u0446.");

struct SentenceBed
{
    ScriptedBackend backend;
    std::unique_ptr<words::WordsStore> words;
    vesk::ui::ToastCenter toast;
    platform::SilentSpeaker speaker;
    // The caches sit on the settings storage shared by the gallery's pages, so what one page
    // stores can be found by another.
    SentenceCaches caches{pageDefaults()};

    SentenceBed()
    {
        words = std::make_unique<words::WordsStore>(*backend.client);
        FakeBackend &fake = backend.fake;
        fake.on("GET", "/words", Response::data(QJsonArray()));
        // A translation that never comes in time (the loading bar), and a tutor who answers slowly.
        fake.handle("POST", "/reader/ask", [](const RecordedRequest &r) {
            // Translations and questions arrive at the same path and are told apart by the mode in
            // the body. The 60-second delay is far longer than the 300 ms the loading page settles
            // for.
            if (r.json().value("mode") == QStringLiteral("translate"))
                return Response::data(QJsonObject{{"answer", "..."}}).withDelay(Millis(60000));
            // Anything that is not a translation gets plain text, sent as three pieces.
            Response answer{200, {{"Content-Type", "text/plain; charset=utf-8"}}, {}};
            answer.chunks = {QStringLiteral("\u201cCourteously\u201d means politely, with good manners. ").toUtf8(),
                             QStringLiteral("The prince greets a stranger kindly, even though he is ").toUtf8(),
                             QByteArray("surprised and a little afraid.")};
            // With 600 ms between pieces, the third comes 1200 ms after the first at the earliest,
            // later than the 900 ms askMidAnswer waits. Change the two numbers together, or the
            // answer may be complete when the page is rendered.
            answer.chunkInterval = Millis(600);
            return answer;
        });
    }

    // Builds the bar on a card, with or without a ready translation. An empty `word` means that no
    // word in the sentence is picked.
    QWidget *peekBar(bool translated, std::optional<QString> word)
    {
        // Clears what an earlier page may have stored for this sentence; otherwise the loading bar
        // could find a translation and show it at once.
        pageDefaults().remove(QStringLiteral("vesk.sentence-translations-v2"));
        if (translated)
            caches.storeTranslation(kTranslation, kSentence);
        auto *page = new QWidget;
        vesk::ui::fillBackground(page, vesk::ui::ColorToken::Background);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(24, 24, 24, 24);
        auto *card = new vesk::ui::Panel(vesk::ui::ColorToken::Surface, 22, page);
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(0, 0, 0, 0);
        PeekTarget target;
        target.sentence.text = kSentence;
        target.word = std::move(word);
        // The client, caches and speaker belong to the bed, which outlives the page.
        inside->addWidget(new SentencePeekBar(target, *backend.client, caches, speaker));
        layout->addWidget(card);
        return page;
    }

    // Returns the host, not the sheet: the sheet is presented over it and is later looked up among
    // its children.
    QWidget *sheet()
    {
        // Stored again here, because building a peek bar clears the translations and the pages
        // should not depend on their order.
        caches.storeTranslation(kTranslation, kSentence);
        // One earlier question and its answer, saved under the same sentence before the sheet is
        // presented, so that it opens with a conversation in it.
        caches.saveChat({{QUuid::createUuid(), QStringLiteral("user"), QStringLiteral("Why is it \u201csaid\u201d and not \u201ctold\u201d?")},
                         {QUuid::createUuid(), QStringLiteral("assistant"),
                          QStringLiteral("\u201cTell\u201d needs a listener after it (told him). \u201cSay\u201d does not, so "
                                         "quoted words come with \u201csaid\u201d.")}},
                        kSentence);
        auto *host = new QWidget;
        vesk::ui::fillBackground(host, vesk::ui::ColorToken::Background);
        vesk::ui::markSheetHost(host);
        // The same size the page is registered with, set before the sheet is presented so that it
        // meets the final dimensions.
        host->resize(900, 820);
        SentenceTarget target;
        target.text = kSentence;
        target.selection = QStringLiteral("courteously");
        target.pageId = QStringLiteral("p1");
        SentenceSheet::present(host, target, {backend.client.get(), words.get(), &toast, &speaker, &pageDefaults()});
        return host;
    }
};

// Made on the first call and never deleted, so that the references held by the pages stay valid
// until the program ends.
SentenceBed &bed()
{
    static SentenceBed *instance = new SentenceBed;
    return *instance;
}

void askMidAnswer(QWidget *host)
{
    auto *sheet = host->findChild<SentenceSheet *>();
    if (!sheet)
        return;
    // Lets the sheet finish opening before anything is typed into it.
    settle(host, 200);
    // The text goes into the field first, since submitDraft takes no argument and sends what has
    // been drafted.
    sheet->askField()->setPlainText(QStringLiteral("What does \u201ccourteously\u201d mean?"));
    sheet->submitDraft();
    settle(host, 900); // the first words of the answer
}

void registerSentencePages(Registry &registry)
{
    registry.add({QStringLiteral("sentence-peek-bar"), QSize(468, 620),
                  [] { return bed().peekBar(true, QStringLiteral("courteously")); }, [](QWidget *w) { settle(w, 300); }});
    // Neither a translation nor a picked word is given, so the bar has to ask the back end and is
    // rendered while it waits.
    registry.add({QStringLiteral("sentence-peek-bar-loading"), QSize(468, 620),
                  [] { return bed().peekBar(false, std::nullopt); }, [](QWidget *w) { settle(w, 300); }});
    registry.add({QStringLiteral("sentence-sheet"), QSize(900, 820), [] { return bed().sheet(); }, askMidAnswer});
}

} // namespace

VESK_GALLERY_PAGES(registerSentencePages)

} // namespace vesk::gallery
