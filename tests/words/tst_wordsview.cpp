#include "FakeBackend.h"
#include "ShotWords.h"
#include "TaskRunner.h"
#include "WordFixture.h"
#include "WordStoreFixture.h"

#include "core/i18n/Localization.h"
#include "platform/Speech.h"
#include "support/KeyboardWalk.h"
#include "ui/Buttons.h"
#include "ui/LoadFailureNotice.h"
#include "ui/Theme.h"
#include "ui/Toasts.h"
#include "words/ui/ChangeStatusSheet.h"
#include "words/ui/Presenters.h"
#include "words/ui/WordFiltersSheet.h"
#include "words/ui/WordRow.h"
#include "words/ui/WordTypeColors.h"
#include "words/ui/WordsView.h"

#include "LanguageSwitch.h"
#include "RoundTrip.h"
#include "StandinServices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::words::ui;

// The Words tab with real widgets against the fake back end.
class TstWordsView : public QObject, public WordStoreFixture
{
    Q_OBJECT

    // What the view is handed: the toasts it shows are recorded, and so is what it speaks.
    struct RecordingSpeaker : platform::Speaker
    {
        QList<QString> spoken;
        void speak(const QString &text, const std::optional<QString> &language, float) override
        {
            spoken << text + "|" + language.value_or(QString());
        }
    };
    vesk::ui::ToastCenter toastCenter;
    RecordingSpeaker speaker;
    std::unique_ptr<WordsView> view;
    QList<std::pair<QString, bool>> toasts;

    // A shown view whose first load answered `list`.
    void show(const QJsonArray &list, Millis delay = 0ms)
    {
        fake->on("GET", "/words", Response::data(list).withDelay(delay));
        open();
        if (delay == 0ms)
            QTRY_VERIFY(store->loaded());
    }
    // A shown view over whatever the fake back end answers; `periodic` lets the periodic
    // reload run.
    void open(bool periodic = true)
    {
        WordScreenServices services;
        services.toast = &toastCenter;
        services.speaker = &speaker;
        services.presenters = shell::standin::withPlaceholders(Presenters{});
        view = std::make_unique<WordsView>(*store, services);
        view->reloader().setActiveCheck([periodic] { return periodic; });
        view->resize(700, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    int rows() const { return view->model().rowCount(); }
    QString L(const char *key) const { return localized(QString::fromLatin1(key)); }

    QAction *menuAction(int row, const QString &text)
    {
        QMenu *menu = view->contextMenuFor(row);
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

public:
    TstWordsView()
    {
        connect(&toastCenter, &vesk::ui::ToastCenter::currentChanged, this,
                [this](const std::optional<vesk::ui::ToastMessage> &shown) {
                    if (shown)
                        toasts.append({shown->text, shown->isError});
                });
    }

private Q_SLOTS:
    void wordTypeColours()
    {
        using vesk::ui::Theme;
        using vesk::words::ui::statusColor;
        using vesk::words::ui::typeColor;
        QCOMPARE(typeColor(words::WordType::PhrasalVerb).resolve(), Theme::accent());
        QCOMPARE(typeColor(words::WordType::FalseFriend).resolve(), Theme::danger());
        QCOMPARE(typeColor(words::WordType::LinkingWord).resolve(), Theme::textPrimary());
        QCOMPARE(typeColor(words::WordType::Academic).resolve(), Theme::textSecondary());
        QCOMPARE(typeColor(words::WordType::Figurative).resolveFor(vesk::ui::Appearance::Light).name(), QStringLiteral("#af52de"));
        QCOMPARE(statusColor(words::WordStatus::Learning).resolve(), Theme::warning());
        QCOMPARE(statusColor(words::WordStatus::Postponed).resolve(), Theme::textSecondary());
    }

    void init()
    {
        Localization::shared().setCurrentLang(AppLang::en);
        QVERIFY(setUp());
        toasts.clear();
        speaker.spoken.clear();
    }
    void cleanup()
    {
        view.reset();
        tearDown();
    }

    void emptyStates()
    {
        BackendClock delays(*fake, *clock);
        show(QJsonArray{}, 300ms);
        // Loading the first list: only the spinner.
        QTRY_VERIFY(store->isLoading());
        QVERIFY(view->spinner()->isVisible());
        QVERIFY(!view->emptyFox()->isVisible());
        QVERIFY(!view->notInListButton()->isVisible());

        QVERIFY(fake->waitForRequests(1));
        clock->advance(300ms); // the list comes
        QTRY_VERIFY(store->loaded());
        QTRY_VERIFY(view->emptyFox()->isVisible());
        QVERIFY(!view->spinner()->isVisible());
        QCOMPARE(view->emptyFox()->titleLabel()->text(), L("words.noWordsYet"));
        QCOMPARE(view->bar()->subtitleLabel()->text(), "0 words");

        QTest::keyClicks(view->searchField(), "z");
        QCOMPARE(view->emptyFox()->titleLabel()->text(), L("words.noWordsMatch"));
        QVERIFY(!view->notInListButton()->isVisible());

        view->searchField()->clear();
        QTest::keyClicks(view->searchField(), " take off ");
        QVERIFY(!view->emptyFox()->isVisible());
        QVERIFY(view->notInListButton()->isVisible());
        QTest::mouseClick(view->notInListButton(), Qt::LeftButton);
        QVERIFY(view->presentedSheet());
        QCOMPARE(view->presentedSheet()->objectName(), QString("addWordSheet"));
        QCOMPARE(view->presentedSheet()->property("initialQuery").toString(), QString("take off"));
        view->closeSheet();

        // A sort other than the default counts as a filter: no offer to add.
        words::WordFilters alpha;
        alpha.sort = words::WordSort::Alpha;
        view->model().setFilters(alpha);
        QVERIFY(!view->notInListButton()->isVisible());
        QCOMPARE(view->emptyFox()->titleLabel()->text(), L("words.noWordsMatch"));
        QVERIFY(view->filtersButton()->isActive());
    }

    // A list that trickles in a byte at a time fails at the call's deadline (virtual time): the
    // spinner goes and the screen says the server is too slow, with the periodic checks of that
    // minute leaving the load on its way alone rather than sending another as it fails. The next
    // check's retry, which trickles as well, leaves the notice on screen for its whole minute;
    // Try Again shows that the list is coming.
    void tricklingListSaysSoAtItsDeadline()
    {
        fake->on("GET", "/words", Response::dribbled(QByteArray(10'000, ' '), 1, 100ms, "application/json"));
        open();
        QVERIFY(fake->waitForRequests(1));
        QTRY_VERIFY(view->spinner()->isVisible());
        clock->advance(61s);
        QTRY_VERIFY(!view->spinner()->isVisible());
        QVERIFY(!store->isLoading());
        QVERIFY(!store->loaded());
        vesk::ui::LoadFailureNotice *failure = view->loadFailure();
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->detailLabel()->text(), L("words.loadTimedOut"));
        QVERIFY(failure->retryButton()->isVisible());
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("GET", "/words"), 1);

        clock->advance(30s); // the periodic check at 90 s tries again
        QVERIFY(fake->waitForRequests(2));
        QTRY_VERIFY(store->isLoadInFlight());
        for (const Millis step : {20s, 20s, 19s}) {
            QVERIFY(failure->isVisible());
            QVERIFY(!view->spinner()->isVisible());
            QCOMPARE(failure->detailLabel()->text(), L("words.loadTimedOut"));
            clock->advance(step);
        }
        QVERIFY(store->isLoadInFlight());
        clock->advance(2s); // its deadline
        QTRY_VERIFY(!store->isLoadInFlight());
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->detailLabel()->text(), L("words.loadTimedOut"));

        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QVERIFY(fake->waitForRequests(3));
        QTRY_VERIFY(view->spinner()->isVisible());
        QVERIFY(!failure->isVisible());
    }

    // A load the screen did not ask for (the periodic check, the window coming to the front)
    // leaves what the screen shows as it is until it ends: an empty vocabulary keeps its fox, a
    // list whose reload failed keeps its line, a first load that failed keeps its notice. A
    // reload the learner asks for meanwhile shows that it is on its way.
    void aBackgroundReloadLeavesTheScreenAsItIs_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("periodic"); // else the window came to the front
        for (const bool periodic : {true, false}) {
            const char *how = periodic ? "periodic" : "activated";
            QTest::addRow("%s: an empty vocabulary", how) << "fox" << periodic;
            QTest::addRow("%s: a failed reload", how) << "reload failed" << periodic;
            QTest::addRow("%s: a failed first load", how) << "load failed" << periodic;
        }
    }
    void aBackgroundReloadLeavesTheScreenAsItIs()
    {
        QFETCH(QString, shown);
        QFETCH(bool, periodic);
        if (shown == "fox") {
            show(QJsonArray{});
        } else if (shown == "reload failed") {
            show(wordsJson(3));
            fake->on("GET", "/words", Response::error(500, "Boom"));
            QTest::mouseClick(view->reloadButton(), Qt::LeftButton);
        } else {
            fake->on("GET", "/words", Response::error(500, "Boom"));
            open();
        }
        QWidget *notice = shown == "fox"             ? static_cast<QWidget *>(view->emptyFox())
                          : shown == "reload failed" ? view->reloadFailedNotice()
                                                     : static_cast<QWidget *>(view->loadFailure());
        QTRY_VERIFY(notice->isVisible());
        QTRY_VERIFY(!store->isLoadInFlight());
        const int sent = fake->count("GET", "/words");

        fake->on("GET", "/words", Response::data(wordsJson(2)).heldBack());
        if (periodic) {
            clock->advance(30s);
        } else {
            clock->advance(6s);
            view->reloader().activated();
        }
        QTRY_COMPARE(fake->heldCount(), 1);
        QVERIFY(store->isLoadInFlight());
        QVERIFY(notice->isVisible());
        QVERIFY(!view->spinner()->isVisible());

        // The learner's reload goes once that one has answered, and shows it is on its way now.
        QTest::mouseClick(view->reloadButton(), Qt::LeftButton);
        QTRY_VERIFY(!notice->isVisible());
        QCOMPARE(view->spinner()->isVisible(), store->words().isEmpty());
        fake->releaseHeld();
        QTRY_COMPARE(fake->heldCount(), 1);
        QVERIFY(!notice->isVisible());
        fake->releaseHeld();
        QTRY_VERIFY(!store->isLoadInFlight());
        QCOMPARE(rows(), 2);
        QVERIFY(!notice->isVisible());
        QVERIFY(!view->spinner()->isVisible());
        QCOMPARE(fake->count("GET", "/words"), sent + 2);
    }

    void barCountsAllWordsAndSearchNarrows()
    {
        show(QJsonArray{wordJson("1", {{"word", "run"}}), wordJson("2", {{"word", "walk"}, {"translation", "to run slowly"}}),
                        wordJson("3", {{"word", "sit"}})});
        QCOMPARE(rows(), 3);
        QTest::keyClicks(view->searchField(), " RUN ");
        QCOMPARE(rows(), 2);
        QCOMPARE(view->bar()->subtitleLabel()->text(), "3 words");
    }

    // The count comes in with the list laid out whole, in the frame that first shows it, not
    // squeezed into the width of the empty text it replaces.
    void barCountIsLaidOutWithTheList()
    {
        BackendClock delays(*fake, *clock);
        show(wordsJson(1234), 300ms);
        QLabel *count = view->bar()->subtitleLabel();
        QTRY_VERIFY(store->isLoading());
        QVERIFY(count->text().isEmpty());
        std::optional<QSize> shownAt; // the label's size when its count was first set
        const auto look = [&] {
            if (!shownAt && !count->text().isEmpty())
                shownAt = count->size();
        };
        connect(store.get(), &words::WordsStore::loadedChanged, view.get(), look);
        connect(&view->model(), &words::WordListModel::contentChanged, view.get(), look);
        QVERIFY(fake->waitForRequests(1));
        clock->advance(300ms);
        QTRY_VERIFY(shownAt);
        QCOMPARE(count->text(), "1234 words");
        QVERIFY2(shownAt->width() >= count->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 px for a text of %2").arg(shownAt->width()).arg(count->sizeHint().width())));
    }

    // The count in the bar takes the noun's form for its number, in either language.
    void barCountTakesThePluralForm_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown");
        QTest::addRow("en 1") << false << 1 << "1 word";
        QTest::addRow("en 2") << false << 2 << "2 words";
        QTest::addRow("en 5") << false << 5 << "5 words";
        QTest::addRow("en 21") << false << 21 << "21 words";
        QTest::addRow("ru 1") << true << 1 << "1 слово";
        QTest::addRow("ru 2") << true << 2 << "2 слова";
        QTest::addRow("ru 5") << true << 5 << "5 слов";
        QTest::addRow("ru 21") << true << 21 << "21 слово";
    }
    void barCountTakesThePluralForm()
    {
        QFETCH(bool, russian);
        QFETCH(int, count);
        QFETCH(QString, shown);
        Localization::shared().setCurrentLang(russian ? AppLang::ru : AppLang::en);
        show(wordsJson(count));
        QCOMPARE(view->bar()->subtitleLabel()->text(), shown);
    }

    // A list that could not be loaded never looks like an empty vocabulary: no count, no fox,
    // but what failed in the learner's words and Try Again, which loads it.
    void aFailedFirstLoadSaysWhatFailed_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("detail");
        Response dropped = Response::data(QJsonArray{});
        dropped.dropAfter = 0;
        QTest::addRow("server error") << Response::error(500, "Boom") << "words.loadServerFailed";
        QTest::addRow("a web page") << Response::text(200, "<html><body>Sign in to the Wi-Fi</body></html>", "text/html")
                                    << "words.loadServerFailed";
        QTest::addRow("over the bound") << Response::text(200, "{\"data\"").announcing(kMaxWordListBytes + 1)
                                        << "words.loadServerFailed";
        QTest::addRow("no connection") << dropped << "words.loadUnreachable";
    }
    void aFailedFirstLoadSaysWhatFailed()
    {
        QFETCH(Response, answer);
        QFETCH(QString, detail);
        fake->on("GET", "/words", answer);
        open(false);
        QTRY_VERIFY(store->loadFailed());
        vesk::ui::LoadFailureNotice *failure = view->loadFailure();
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->titleLabel()->text(), L("words.loadFailed"));
        QCOMPARE(failure->detailLabel()->text(), localized(detail));
        QCOMPARE(view->bar()->subtitleLabel()->text(), QString());
        QVERIFY(!view->emptyFox()->isVisible());
        QVERIFY(!view->spinner()->isVisible());
        QVERIFY(!view->reloadFailedNotice()->isVisible());
        // Searching offers nothing to add while the list is unknown.
        QTest::keyClicks(view->searchField(), "take off");
        QVERIFY(!view->notInListButton()->isVisible());
        QVERIFY(failure->isVisible());

        // From the keyboard: the focus goes on to the list, not nowhere, when the notice goes.
        view->searchField()->clear();
        fake->on("GET", "/words", Response::data(wordsJson(2)));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        failure->retryButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(failure->retryButton(), Qt::Key_Space);
        QTRY_COMPARE(rows(), 2);
        QVERIFY(!failure->isVisible());
        QCOMPARE(QApplication::focusWidget(), view->list());
        QCOMPARE(view->bar()->subtitleLabel()->text(), "2 words");
    }

    // A word added after a failed first load is all the list holds while Try Again loads the
    // list: the spinner still says the list is coming, until it is in with its count.
    void aRetriedFirstLoadShowsItIsLoadingBesideAWordAddedMeanwhile()
    {
        BackendClock delays(*fake, *clock);
        fake->on("GET", "/words", Response::error(500, "Boom"));
        open(false);
        QTRY_VERIFY(view->loadFailure()->isVisible());
        store->upsert(decodedWord(wordJson("new", {{"word", "meanwhile"}})));
        QCOMPARE(rows(), 1);

        fake->on("GET", "/words", Response::data(wordsJson(3)).withDelay(300ms));
        QTest::mouseClick(view->loadFailure()->retryButton(), Qt::LeftButton);
        QVERIFY(fake->waitForRequests(2));
        QTRY_VERIFY(store->isLoadInFlight());
        QVERIFY(!view->loadFailure()->isVisible());
        QVERIFY(view->spinner()->isVisible());
        QCOMPARE(view->bar()->subtitleLabel()->text(), QString());

        clock->advance(300ms);
        QTRY_VERIFY(store->loaded());
        QTRY_VERIFY(!view->spinner()->isVisible());
        QCOMPARE(view->bar()->subtitleLabel()->text(), QStringLiteral("%1 words").arg(rows()));
    }

    // A reload that fails keeps the list and says so under the search field until one succeeds.
    void aFailedReloadKeepsTheListAndSaysSo()
    {
        show(wordsJson(3));
        QVERIFY(!view->reloadFailedNotice()->isVisible());
        fake->on("GET", "/words", Response::text(200, "<html>Gateway</html>", "text/html"));
        QTest::mouseClick(view->reloadButton(), Qt::LeftButton);
        QTRY_VERIFY(view->reloadFailedNotice()->isVisible());
        QCOMPARE(view->reloadFailedLabel()->text(), L("words.reloadFailed"));
        QCOMPARE(rows(), 3);
        QCOMPARE(view->bar()->subtitleLabel()->text(), "3 words");
        QVERIFY(!view->loadFailure()->isVisible());
        QVERIFY(!view->emptyFox()->isVisible());

        fake->on("GET", "/words", Response::data(wordsJson(4)));
        QTest::mouseClick(view->reloadFailedRetry(), Qt::LeftButton);
        QTRY_COMPARE(rows(), 4);
        QTRY_VERIFY(!view->reloadFailedNotice()->isVisible());
    }

    // A screen opened while its first list loads, as at a start, never makes the empty state's
    // fox for a list with words.
    void aListWithWordsNeverMakesTheFox()
    {
        fake->on("GET", "/words", Response::data(wordsJson(3)));
        store->load(false);
        QVERIFY(store->isLoading());
        open();
        QTRY_VERIFY(store->loaded());
        QCOMPARE(rows(), 3);
        QTest::keyClicks(view->searchField(), "run");
        QVERIFY(!view->findChild<vesk::ui::FoxEmptyState *>());
    }

    void reloadButtonAndF5ForceAReload()
    {
        show(QJsonArray{wordJson("1")});
        QCOMPARE(fake->count("GET", "/words"), 1);
        QTest::mouseClick(view->reloadButton(), Qt::LeftButton);
        QVERIFY(fake->waitForRequests(2));
        view->list()->setFocus();
        QTest::keyClick(view->list(), Qt::Key_F5);
        QVERIFY(fake->waitForRequests(3));
        QTest::keyClick(view->searchField(), Qt::Key_F5);
        QVERIFY(fake->waitForRequests(4));
        QCOMPARE(fake->count("GET", "/words"), 4);
    }

    void leavingTheTabStopsThePeriodicCheck()
    {
        show(QJsonArray{wordJson("1")});
        view->hide();
        clock->advance(120s);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("GET", "/words"), 1);
        view->show();
        clock->advance(30s);
        QVERIFY(fake->waitForRequests(2));
    }

    void keepsSelectionAndScrollAcrossAnUnchangedReload()
    {
        show(wordsJson(60));
        const QModelIndex target = view->model().index(40, 0);
        view->list()->setCurrentIndex(target);
        view->list()->scrollTo(target, QAbstractItemView::PositionAtCenter);
        const int scroll = view->list()->verticalScrollBar()->value();
        QVERIFY(scroll > 0);

        QTest::keyClick(view->list(), Qt::Key_F5);
        QVERIFY(fake->waitForRequests(2));
        QTRY_VERIFY(!store->isLoading());
        QCoreApplication::processEvents(); // the list's rows laid out again
        QCOMPARE(view->list()->currentIndex().row(), 40);
        QCOMPARE(view->list()->verticalScrollBar()->value(), scroll);

        // A new word above it: the selection follows the word.
        QJsonArray more = wordsJson(60);
        more.prepend(wordJson("new"));
        fake->on("GET", "/words", Response::data(more));
        QTest::keyClick(view->list(), Qt::Key_F5);
        QTRY_COMPARE(rows(), 61);
        QCOMPARE(view->list()->currentIndex().data(words::WordListModel::WordIdRole).toString(), QString("w40"));
        QVERIFY(view->list()->selectionModel()->isSelected(view->list()->currentIndex()));
    }

    void rowHeightsFollowAChangedWordAndTheWidth()
    {
        show(QJsonArray{wordJson("a"), wordJson("b"), wordJson("c")});
        auto height = [&](int row) { return view->list()->visualRect(view->model().index(row, 0)).height(); };
        const int oneLine = height(1);
        QCOMPARE(height(0), oneLine);

        // Only the changed word grows: its long translation takes a second line.
        const QString longText = QString("a rather long translation ").repeated(6);
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("a"), wordJson("b", {{"translation", longText}}), wordJson("c")}));
        QTest::keyClick(view->list(), Qt::Key_F5);
        QTRY_VERIFY(height(1) > oneLine);
        const int twoLines = height(1);
        QCOMPARE(height(0), oneLine);
        QCOMPARE(height(2), oneLine);

        // Wide enough for the text on one line again, narrower for two.
        view->resize(3000, 600);
        QTRY_COMPARE(height(1), oneLine);
        view->resize(700, 600);
        QTRY_COMPARE(height(1), twoLines);
    }

    // The first layout of a big list (a screenful first, the rest on later turns) keeps heights
    // by place: scrolled to the end, every row has the height of its own word, and after a
    // change that moves every word down one place too.
    void everyRowKeepsItsHeightAcrossTheListAndAChange()
    {
        const QString longText = QString("a rather long translation ").repeated(6);
        QJsonArray list;
        for (int i = 0; i < 300; ++i) {
            QJsonObject changes;
            if (i % 7 == 3)
                changes.insert("translation", longText);
            if (i % 5 == 1)
                changes.insert("origin", "Emma");
            list.append(wordJson(QString::number(i), changes));
        }
        show(list);
        QListView *list_ = view->list();
        const WordRow fresh;
        auto check = [&] {
            QTRY_VERIFY(!list_->visualRect(view->model().index(rows() - 1, 0)).isEmpty());
            list_->scrollToBottom();
            QVERIFY(list_->verticalScrollBar()->value() > 0);
            const int width = list_->viewport()->width();
            QSet<int> heights;
            for (int row = 0; row < rows(); ++row) {
                const int height = list_->visualRect(view->model().index(row, 0)).height();
                QCOMPARE(height, fresh.heightFor(*view->model().wordAt(row), width));
                heights.insert(height);
            }
            QVERIFY(heights.size() >= 3);
        };
        check();
        // A list scrolled down is laid out whole at a change: it stays where it was.
        const int scrolled = list_->verticalScrollBar()->value();
        list.prepend(wordJson("new", {{"translation", longText}}));
        fake->on("GET", "/words", Response::data(list));
        QTest::keyClick(list_, Qt::Key_F5);
        QTRY_COMPARE(rows(), 301);
        QCoreApplication::processEvents();
        QCOMPARE(list_->verticalScrollBar()->value(), scrolled);
        check();
    }

    void typingMeasuresNothingAndAReloadOnlyTheChangedWord()
    {
        show(wordsJson(60));
        QListView *list = view->list();
        auto *rowDelegate = qobject_cast<WordRow *>(list->itemDelegate());
        QVERIFY(rowDelegate);
        auto settle = [&] {
            QCoreApplication::processEvents();
            (void)list->visualRect(view->model().index(0, 0)); // runs a pending layout
            list->viewport()->repaint();
        };
        settle();
        const int measured = rowDelegate->measuredCount();
        QVERIFY(measured >= 60);
        const int shaped = rowDelegate->shapedCount();
        QVERIFY(shaped > 0);

        // A search that keeps every row sends nothing to the list; one that narrows and widens
        // again lays the rows out from the kept heights.
        QSignalSpy data(&view->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy layout(&view->model(), &QAbstractItemModel::layoutChanged);
        QTest::keyClicks(view->searchField(), "word");
        settle();
        QCOMPARE(data.count() + layout.count(), 0);
        QTest::keyClicks(view->searchField(), " w1");
        settle();
        QCOMPARE(rows(), 11);
        const int shapedNarrowed = rowDelegate->shapedCount(); // rows not shown before
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(view->searchField(), Qt::Key_Backspace);
        settle();
        QCOMPARE(rows(), 60);
        QCOMPARE(rowDelegate->measuredCount(), measured);
        QCOMPARE(rowDelegate->shapedCount(), shapedNarrowed); // the rows shown again keep their texts

        // A reload that changes one word measures that word alone.
        QJsonArray changed = wordsJson(60);
        changed[7] = wordJson("w7", {{"translation", "другой перевод"}});
        fake->on("GET", "/words", Response::data(changed));
        QTest::keyClick(list, Qt::Key_F5);
        QTRY_COMPARE(store->words().at(7).translation, QString("другой перевод"));
        settle();
        QCOMPARE(rowDelegate->measuredCount(), measured + 1);
        QCOMPARE(rowDelegate->shapedCount(), shapedNarrowed + 1);
    }

    // A row keeps its shaped texts, but paints what a fresh row paints after its word changed
    // behind the same id (as a list with a repeated id has it), the language changed (the
    // sources line is localized) or the width changed.
    void keptRowTextsFollowTheWordTheLanguageAndTheWidth()
    {
        const QJsonArray sources{QJsonObject{{"kind", "claude"}}};
        const words::Word first = decodedWord(wordJson("1", {{"translation", "one"}, {"sources", sources}}));
        const words::Word second = decodedWord(wordJson("1", {{"translation", "two"}, {"sources", sources}}));
        const words::Word wrapping = decodedWord(wordJson("2", {{"translation", QString("another text ").repeated(7)}}));
        WordRow kept;
        auto painted = [](const WordRow &row, const words::Word &word, int width) {
            QImage image(width, 90, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            row.paintWord(p, image.rect(), word, false, false);
            return image;
        };
        const QImage english = painted(kept, second, 600);
        QCOMPARE(painted(kept, first, 600), painted(WordRow(), first, 600));
        QCOMPARE(painted(kept, first, 600), painted(WordRow(), first, 600));
        QCOMPARE(kept.shapedCount(), 2);
        QCOMPARE(painted(kept, second, 600), english);
        Localization::shared().setCurrentLang(AppLang::ru);
        const QImage russian = painted(kept, second, 600);
        QVERIFY(russian != english);
        QCOMPARE(russian, painted(WordRow(), second, 600));
        (void)painted(kept, wrapping, 600);
        QCOMPARE(painted(kept, wrapping, 340), painted(WordRow(), wrapping, 340));
        QCOMPARE(kept.shapedCount(), 6);
    }

    // The made-up rows a paint ahead draws are painted (they load what rows are drawn with) and
    // leave nothing behind: no count, and a real word painted after looks as it does anew.
    void rowsPaintedAheadLeaveNothingBehind()
    {
        const words::Word word = decodedWord(wordJson("1", {{"translation", "one"}}));
        WordRow row;
        QImage samples(600, 300, QImage::Format_ARGB32);
        samples.fill(Qt::transparent);
        {
            QPainter p(&samples);
            row.paintSamples(p, samples.rect());
        }
        QImage blank(samples.size(), samples.format());
        blank.fill(Qt::transparent);
        QVERIFY(samples != blank);
        QCOMPARE(row.measuredCount(), 0);
        QCOMPARE(row.shapedCount(), 0);
        QImage painted(600, 90, QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        QImage fresh = painted;
        {
            QPainter p(&painted);
            row.paintWord(p, painted.rect(), word, false, false);
            QPainter q(&fresh);
            WordRow().paintWord(q, fresh.rect(), word, false, false);
        }
        QCOMPARE(painted, fresh);
        QCOMPARE(row.shapedCount(), 1);
    }

    void contextMenuOffersTheThreeActions()
    {
        show(QJsonArray{wordJson("1")});
        QMenu *menu = view->contextMenuFor(0);
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts, (QStringList{L("common.edit"), L("words.changeStatus"), L("common.delete")}));
        for (QAction *a : menu->actions())
            QVERIFY(a->isSeparator() || !a->icon().isNull());
        // Delete's trash icon is in the danger colour, as in the notes menu.
        const QImage trash = menuAction(0, L("common.delete"))->icon().pixmap(16, 16).toImage();
        bool red = false;
        for (int y = 0; y < trash.height() && !red; ++y)
            for (int x = 0; x < trash.width() && !red; ++x)
                red = qAlpha(trash.pixel(x, y)) == 255 && trash.pixelColor(x, y).name() == vesk::ui::Theme::danger().name();
        QVERIFY(red);
        menuAction(0, L("common.edit"))->trigger();
        QVERIFY(view->presentedSheet());
        QCOMPARE(view->presentedSheet()->objectName(), QString("editWordSheet"));
    }

    void statusSheet()
    {
        show(QJsonArray{wordJson("1", {{"status", "learning"}, {"progress", 40}})});
        menuAction(0, L("words.changeStatus"))->trigger();
        auto *sheet = qobject_cast<ChangeStatusSheet *>(view->presentedSheet());
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());

        fake->enqueue("PUT", "/words/:id", Response::json(QJsonObject{{"message", "nope"}}, 422));
        QTest::mouseClick(sheet->optionButton(words::WordStatus::Learned), Qt::LeftButton);
        QVERIFY(sheet->isBusy());
        QVERIFY(!sheet->optionButton(words::WordStatus::New)->isEnabled());
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0], std::make_pair(QString("nope"), true));
        QTRY_VERIFY(!sheet->isBusy());
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->optionButton(words::WordStatus::New)->isEnabled());
        QCOMPARE(store->words()[0].status, words::WordStatus::Learning);
        const QJsonObject sent = fake->requests("PUT", "/words/1").first().json();
        QCOMPARE(sent.value("status").toString(), QString("learned"));
        QCOMPARE(sent.value("progress").toInt(), 100);

        // The current status can be chosen too; success closes the sheet.
        fake->enqueue("PUT", "/words/:id", Response::data(wordJson("1", {{"status", "learning"}, {"progress", 41}})));
        QPointer<ChangeStatusSheet> guard(sheet);
        QTest::mouseClick(sheet->optionButton(words::WordStatus::Learning), Qt::LeftButton);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QTRY_COMPARE(store->words()[0].progress, 41);
        QCOMPARE(toasts.size(), 1);
    }

    // A failure still on screen when the interface switches to Russian is said again in Russian.
    void failuresFollowALanguageSwitch_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addRow("status not changed") << false;
        QTest::addRow("word not deleted") << true;
    }
    void failuresFollowALanguageSwitch()
    {
        QFETCH(bool, deleting);
        show(QJsonArray{wordJson("1")});
        fake->on(deleting ? "DELETE" : "PUT", "/words/:id", Response::text(500, "oops"));
        if (deleting) {
            menuAction(0, L("common.delete"))->trigger();
            QTest::mouseClick(view->deleteConfirmation()->destructiveButton(), Qt::LeftButton);
        } else {
            menuAction(0, L("words.changeStatus"))->trigger();
            auto *sheet = qobject_cast<ChangeStatusSheet *>(view->presentedSheet());
            QTest::mouseClick(sheet->optionButton(words::WordStatus::Learned), Qt::LeftButton);
        }
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0].first, QString("Server error (500)"));
        const auto english = switchToRussian(toastCenter);
        QCOMPARE(toastCenter.current()->text, QString("Ошибка сервера (500)"));
    }

    void keyboardReachesEveryControl()
    {
        show(QJsonArray{wordJson("1", {{"word", "run"}}), wordJson("2", {{"word", "walk"}})});
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QWidget *first = testing::firstTabStop(view.get());
        QVERIFY(first);
        const QList<QWidget *> visited = testing::tabThrough(view.get(), first);
        for (QWidget *stop : testing::tabStops(view.get()))
            QVERIFY2(visited.contains(stop), stop->metaObject()->className());
        QVERIFY(visited.contains(view->list()));
        for (QWidget *stop : visited) {
            if (!testing::isTextField(stop))
                QVERIFY2(testing::paintsFocusRing(stop), stop->metaObject()->className());
        }
        // A click on a row focuses the list without a ring.
        view->searchField()->setFocus();
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->visualRect(view->model().index(1, 0)).center());
        QVERIFY(view->list()->hasFocus());
        QVERIFY(!vesk::ui::FocusRing::instance().hasKeyboardFocus(view->list()));
    }

    void deleting()
    {
        show(QJsonArray{wordJson("1"), wordJson("2")});
        view->list()->setFocus();
        view->list()->setCurrentIndex(view->model().index(0, 0));

        // Cancel sends nothing.
        QTest::keyClick(view->list(), Qt::Key_Delete);
        QVERIFY(view->deleteConfirmation());
        QCOMPARE(view->deleteConfirmation()->titleLabel()->text(), QString("Delete “%1”?").arg(view->model().wordAt(0)->word));
        QCOMPARE(view->deleteConfirmation()->destructiveButton()->text(), L("common.delete"));
        QTest::mouseClick(view->deleteConfirmation()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!view->deleteConfirmation());
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("DELETE", "/words/1"), 0);
        QCOMPARE(rows(), 2);

        // A failure keeps the row and shows the error.
        fake->enqueue("DELETE", "/words/:id", Response::error(409, "cannot delete"));
        menuAction(0, L("common.delete"))->trigger();
        QTest::mouseClick(view->deleteConfirmation()->destructiveButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0], std::make_pair(QString("cannot delete"), true));
        QCOMPARE(rows(), 2);

        // Confirmed and answered 204: the row goes.
        fake->enqueue("DELETE", "/words/:id", Response::empty(204));
        QTest::keyClick(view->list(), Qt::Key_Delete);
        QTest::mouseClick(view->deleteConfirmation()->destructiveButton(), Qt::LeftButton);
        QTRY_COMPARE(rows(), 1);
        QCOMPARE(view->model().wordAt(0)->id, QString("2"));
        QCOMPARE(fake->count("DELETE", "/words/1"), 2);
    }

    void filtersSheet()
    {
        show(QJsonArray{wordJson("1", {{"status", "learned"}}), wordJson("2", {{"type", "IDIOM"}}), wordJson("3")});
        QTest::mouseClick(view->filtersButton(), Qt::LeftButton);
        auto *sheet = qobject_cast<WordFiltersSheet *>(view->presentedSheet());
        QVERIFY(sheet);
        QTest::mouseClick(sheet->statusChip(words::WordStatus::Learned), Qt::LeftButton);
        QCOMPARE(rows(), 1); // the list follows each tap
        QVERIFY(view->filtersButton()->isActive());
        QTest::mouseClick(sheet->statusChip(words::WordStatus::Learned), Qt::LeftButton);
        QVERIFY(!sheet->statusChip(words::WordStatus::Learned)->isSelected());
        QCOMPARE(rows(), 3);
        QTest::mouseClick(sheet->typeChip(words::WordType::Idiom), Qt::LeftButton);
        QCOMPARE(rows(), 1);
        QTest::mouseClick(sheet->sortChip(words::WordSort::Alpha), Qt::LeftButton);
        QCOMPARE(view->model().filters().activeCount(), 2);
        QTest::mouseClick(sheet->resetButton(), Qt::LeftButton);
        QCOMPARE(view->model().filters(), words::WordFilters());
        QVERIFY(sheet->sortChip(words::WordSort::Newest)->isSelected());
        QVERIFY(!view->filtersButton()->isActive());
        QCOMPARE(rows(), 3);
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!view->presentedSheet() || !view->presentedSheet()->isVisible());
    }

    void rowsOpenTheirWordAndSpeak()
    {
        show(QJsonArray{wordJson("1", {{"word", "<b>x</b>"}, {"language", "en"}})});
        QSignalSpy opened(view.get(), &WordsView::openTerm);
        const QRect row = view->list()->visualRect(view->model().index(0, 0));
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, WordRow::speakRect(row).center());
        QCOMPARE(speaker.spoken, QList<QString>{"<b>x</b>|en"});
        QCOMPARE(opened.size(), 0);
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, row.center() - QPoint(100, 0));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QString("<b>x</b>"));

        // Learner text stays literal: the status sheet's title is plain text.
        menuAction(0, L("words.changeStatus"))->trigger();
        bool found = false;
        for (QLabel *label : view->presentedSheet()->findChildren<QLabel *>())
            if (label->text() == "<b>x</b>") {
                QCOMPARE(label->textFormat(), Qt::PlainText);
                found = true;
            }
        QVERIFY(found);
    }

    // The row's ring is the kit's: coloured by progress, a pause symbol on the fill colour for a
    // postponed word whatever its progress.
    void rowRing_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("top");
        QTest::addRow("learning 80") << "learning" << 80 << "success";
        QTest::addRow("new 20") << "new" << 20 << "accent";
        QTest::addRow("postponed 80") << "postponed" << 80 << "fill";
    }
    void rowRing()
    {
        QFETCH(QString, status);
        QFETCH(int, progress);
        QFETCH(QString, top);
        const words::Word word = decodedWord(wordJson("1", {{"status", status}, {"progress", progress}}));
        WordRow row;
        QImage image(600, 90, QImage::Format_ARGB32);
        QPainter p(&image);
        row.paintWord(p, image.rect(), word, false, false);
        p.end();
        const QColor want = top == "success" ? vesk::ui::Theme::success()
            : top == "accent"                ? vesk::ui::Theme::accent()
                                             : vesk::ui::Theme::fill();
        const int ringTop = 45 - WordRow::kRingSize / 2;
        QCOMPARE(image.pixelColor(WordRow::kSideMargin + WordRow::kRingSize / 2, ringTop + 1).name(), want.name());
    }

    void sourcesLine_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("expected");
        const QJsonObject book{{"kind", "book"}, {"book_title", "Dune"}, {"page_num", 7}};
        const QJsonObject labelled{{"kind", "book"}, {"book_title", "Emma"}, {"page_label", "xii"}};
        QTest::newRow("nothing") << QJsonObject{} << QString();
        QTest::newRow("empty list and blank origin") << QJsonObject{{"sources", QJsonArray{}}, {"origin", " \t"}} << QString();
        QTest::newRow("origin first, trimmed")
            << QJsonObject{{"origin", " Radio "}, {"sources", QJsonArray{QJsonObject{{"kind", "claude"}}}}}
            << "Radio  ·  " + localized("books.sourceClaude");
        QTest::newRow("two shown, the rest counted")
            << QJsonObject{{"sources", QJsonArray{book, labelled, QJsonObject{{"kind", "chatgpt"}}, QJsonObject{{"kind", "mcp"}}}}}
            << "Dune · " + localized("books.sourcePage", {{"n", "7"}}) + "  ·  Emma · "
                   + localized("books.sourcePage", {{"n", "xii"}}) + "  +2";
    }
    void sourcesLine()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, expected);
        QCOMPARE(vesk::words::ui::sourcesLine(decodedWord(wordJson("1", changes))), expected);
    }

    // With VESK_SHOTS set to a folder: light and dark pictures of the tab.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VESK_SHOTS");
        if (dir.isEmpty())
            QSKIP("VESK_SHOTS not set");
        show(variedWords());
        view->resize(760, 900);
        view->list()->setCurrentIndex(view->model().index(2, 0));
        for (auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
            vesk::ui::Theme::instance().setAppearance(appearance);
            QCoreApplication::processEvents(); // laid out before the shot
            const QString name = appearance == vesk::ui::Appearance::Light ? "light" : "dark";
            QVERIFY(view->grab().save(dir + "/words-" + name + ".png"));
            QTest::keyClicks(view->searchField(), " take over ");
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/words-notinlist-" + name + ".png"));
            view->searchField()->clear();
            menuAction(0, L("words.changeStatus"))->trigger();
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/status-sheet-" + name + ".png"));
            view->closeSheet();
            view->showFilters();
            QCoreApplication::processEvents(); // laid out before the shot
            QVERIFY(view->grab().save(dir + "/filters-sheet-" + name + ".png"));
            view->closeSheet();
        }
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }
};

QTEST_MAIN(TstWordsView)
#include "tst_wordsview.moc"
