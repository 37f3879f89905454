/*
 * Opens a sheet on a word, changes or deletes that word in the store behind it, then saves and
 * looks at what was sent. Every test gets a new demo back end and a loaded store from init(). The
 * recorded PUT bodies show what a sheet wrote, the toasts show what the user was told, and a fresh
 * fetch shows what the server kept.
 */
#include "FakeBackend.h"
#include "TaskRunner.h"
#include "demo/DemoBackend.h"
#include "demo/DemoSignIn.h"

#include "core/i18n/Localization.h"
#include "wordcard/ui/WordFormView.h"
#include "wordcard/ui/WordOriginView.h"
#include "words/WordsStore.h"
#include "words/ui/ChangeStatusSheet.h"

#include <QTest>
#include <QTextEdit>

#include <functional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::wordcard;
using namespace vesk::wordcard::ui;

// A practice answer that lands while a sheet is open must not be undone by the sheet's save:
// the demo back end changes only the keys a PUT carries, as the real one does.
class TstStaleWrites : public QObject, private DemoEnvironment
{
    Q_OBJECT

    std::unique_ptr<words::WordsStore> store;
    // The text of each toast, with true for an error.
    QList<QPair<QString, bool>> toasts;

    Toaster toaster()
    {
        return [this](const Phrase &text, bool isError) { toasts.append({text.text(), isError}); };
    }
    // Picks out the writes of one word by method and path. A practice answer is not among them, so
    // the count is that of the sheets' own saves.
    QList<QJsonObject> sentBodies(const QString &id) const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &r : fake->requests())
            if (r.method == "PUT" && r.segments == QStringList({"words", id}))
                out << r.json();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { Localization::shared().setCurrentLang(AppLang::en); }
    // The sign-in must come before the load, which asks for the signed-in user's words. The tests
    // take the first word unchecked, so an empty list has to fail here.
    void init()
    {
        QVERIFY(start());
        QVERIFY(run(signInAsDemo(client.get())).ok());
        store = std::make_unique<words::WordsStore>(*client);
        QVERIFY(run(store->load(true)).ok());
        QVERIFY(!store->words().isEmpty());
        toasts.clear();
    }
    void cleanup()
    {
        // The store holds on to the client, so it goes before stop() takes the client down.
        store.reset();
        stop();
    }

    void practiceAnswerWhileASheetIsOpen_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addRow("edit sheet") << "edit";
        QTest::addRow("status sheet") << "status";
        QTest::addRow("origin editor") << "origin";
    }
    // If the word opens with progress 20, the practice answer makes it 30. The save must then send
    // 30, or leave progress out, but not send the 20 the sheet was opened with.
    void practiceAnswerWhileASheetIsOpen()
    {
        QFETCH(QString, sheet);
        // A copy, so it keeps the old progress when the store replaces its word below.
        const words::Word opened = store->words().first();
        const QString id = opened.id;
        int dismissed = 0;

        // The sheet opens with the word as it is now.
        std::unique_ptr<EditWordSheet> edit;
        // One of the three is filled. They are declared outside the branches so that the sheet
        // stays open while the practice answer arrives.
        std::unique_ptr<words::ui::ChangeStatusSheet> status;
        std::unique_ptr<WordOriginView> origin;
        if (sheet == "edit") {
            edit = std::make_unique<EditWordSheet>(opened, store.get(), toaster(), [&] { ++dismissed; });
            edit->form()->exampleField()->setPlainText("The fox runs.");
        } else if (sheet == "status") {
            status = std::make_unique<words::ui::ChangeStatusSheet>(opened, *store, nullptr);
        } else {
            SectionServices services;
            services.store = store.get();
            services.toast = toaster();
            services.client = client.get();
            // Shows the editor directly and ignores the parent and the closing callback, so no
            // surrounding window is needed.
            services.presentSheet = [](QWidget *, QWidget *content, std::function<void()>) { content->show(); };
            origin = std::make_unique<WordOriginView>(opened, services);
            origin->openEditor();
        }

        // Meanwhile a practice answer moves the progress on, and the list takes its word.
        const auto answer = run(words::WordsAPI::practice(id, words::PracticeBody{"recognition", "correct"}, *client));
        QVERIFY(answer.ok());
        // From here the store holds newer values than the sheet was given, and the save has to
        // take them from the store.
        store->replace(answer.value->word);
        const int newer = answer.value->word.progress;
        QCOMPARE(newer, opened.progress + 10);

        if (sheet == "edit") {
            QVERIFY(run(edit->save()).ok());
            QCOMPARE(dismissed, 1);
        } else if (sheet == "status") {
            // choose() gives no task to run, so the end of the write is awaited through isBusy().
            status->choose(words::WordStatus::Postponed);
            QTRY_VERIFY(!status->isBusy());
        } else {
            auto *editor = qobject_cast<OriginEditorSheet *>(origin->editor());
            QVERIFY(editor);
            editor->setText("Found in a fox story");
            QVERIFY(run(editor->save()).ok());
            // The order of the two conditions matters: once the view has no editor, the pointer
            // may be dead and must not be read.
            QTRY_VERIFY(!origin->editor() || !editor->isSaving());
        }
        QVERIFY2(toasts.isEmpty() || !toasts.last().second, qPrintable(toasts.value(0).first));

        const QList<QJsonObject> bodies = sentBodies(id);
        QCOMPARE(bodies.size(), 1);
        const QJsonObject body = bodies.first();
        if (sheet == "origin") {
            // Only the three keys the section writes; progress is not the section's to send.
            QCOMPARE(body.keys(), QStringList({"origin", "translation", "word"}));
        } else {
            QCOMPARE(body.value("progress").toInt(), newer);
            // The status sheet sends the status chosen in it. The edit sheet did not touch the
            // status, so it must send the one the practice answer left.
            const words::WordStatus sent = sheet == "status" ? words::WordStatus::Postponed : answer.value->word.status;
            QCOMPARE(body.value("status").toString(), json::EnumCodec<words::WordStatus>::toWire(sent));
        }
        // Asks the server and not the store, which could hold the right value even after a wrong
        // write.
        const auto onServer = run(words::WordsAPI::fetchWords(*client));
        QVERIFY(onServer.ok());
        auto it = std::find_if(onServer.value->begin(), onServer.value->end(), [&](const words::Word &w) { return w.id == id; });
        QVERIFY(it != onServer.value->end());
        QCOMPARE(it->progress, newer);
    }

    // A word deleted while its sheet was open is not brought back by a save.
    void aDeletedWordIsNotWrittenAgain()
    {
        const words::Word opened = store->words().first();
        EditWordSheet edit(opened, store.get(), toaster(), {});
        QVERIFY(run(store->deleteWord(opened.id)).ok());

        // The save ends without an error although nothing was written; the missing word is
        // reported by the toast.
        QVERIFY(run(edit.save()).ok());
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0], qMakePair(localized("words.wordGone"), true));
        QVERIFY(!edit.isSaving());
        // Called directly, the store does fail, with an error of its own type, and it sends no PUT
        // either.
        const auto failed = run(store->setStatus(opened.id, words::WordStatus::Learned));
        QVERIFY(failed.errorAs<words::MissingWordError>());
        QCOMPARE(sentBodies(opened.id).size(), 0);
    }
};

QTEST_MAIN(TstStaleWrites)
#include "tst_stalewrites.moc"
