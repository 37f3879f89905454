// Gallery pages of the page reader screen over the demo back end: the page beside its
// vocabulary (with a false friend), the look-up of a word, the text editor, the help sheet and
// the page photo.
#include "../Gallery.h"
#include "../ScriptedBackend.h"
#include "demo/DemoSignIn.h"

#include "books/BooksStore.h"
#include "core/settings/AppSettings.h"
#include "reader/ui/PageReaderView.h"
#include "reader/ui/PhotoOverlay.h"
#include "reader/ui/ReaderHelpSheet.h"
#include "reader/ui/VocabSheet.h"
#include "ui/RemoteImage.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"

#include <QVBoxLayout>

namespace vesk::gallery {
namespace {

// The demo back end, signed in as the demo learner, with the reader's stores over it; kept for
// the life of the gallery.
struct ReaderBed
{
    bool ready = (installTexts(), true);
    test::DemoEnvironment demo;
    AppSettings settings{pageDefaults(), Localization::shared()};
    vesk::ui::ToastCenter toasts;
    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<books::BooksStore> books;
    vesk::ui::RemoteImages images;

    ReaderBed()
    {
        demo.start();
        words = std::make_unique<words::WordsStore>(*demo.client);
        books = std::make_unique<books::BooksStore>(*demo.client);
        // The reader follows the store: a page shows once its book has arrived.
        [](APIClient *client, books::BooksStore *store, words::WordsStore *list) -> QCoro::Task<> {
            co_await test::signInAsDemo(client);
            co_await list->load(true);
            co_await store->loadDetail(QStringLiteral("b-demo-1"), false);
        }(demo.client.get(), books.get(), words.get());
    }

    reader::ui::PageReaderView *build(const QString &pageId)
    {
        reader::ui::ReaderServices services;
        services.images = &images;
        services.books = books.get();
        services.words = words.get();
        services.settings = &settings;
        services.toast = &toasts;
        services.client = demo.client.get();
        services.defaults = &pageDefaults();
        return new reader::ui::PageReaderView(QStringLiteral("b-demo-1"), pageId, services);
    }
};

ReaderBed &bed()
{
    static ReaderBed *b = new ReaderBed;
    return *b;
}

// The reader pushed on a stack under the window's back toolbar, as the Home tab shows it.
QWidget *readerScreen(const QString &pageId = QStringLiteral("p-demo-3"))
{
    auto *root = new QWidget;
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *stack = new vesk::ui::NavStack(new QWidget, root);
    layout->addWidget(stack);
    vesk::ui::markSheetHost(root);
    stack->push(vesk::ui::withWindowBack(bed().build(pageId)));
    return root;
}

reader::ui::PageReaderView *readerIn(QWidget *root)
{
    return root->findChild<reader::ui::PageReaderView *>();
}

void tapWord(reader::ui::PageReaderView *view, const QString &text)
{
    for (const reader::ReadingSegment &s : view->state()->layout().segments) {
        if (s.text == text) {
            view->state()->tap(s);
            return;
        }
    }
}

void registerReaderPagePages(Registry &registry)
{
    const QSize size(1440, 900);
    registry.add({QStringLiteral("reader-page"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 1200);
                      // Open the false friend's example.
                      if (auto *sheet = readerIn(w)->vocabSheet()) {
                          for (const books::BookVocabItem &item : sheet->page().vocab)
                              if (item.category.value == books::VocabCategory::FalseFriend)
                                  sheet->toggleExpanded(item.id);
                      }
                      settle(w, 400);
                  }});
    registry.add({QStringLiteral("reader-page-lookup"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 600);
                      tapWord(readerIn(w), QStringLiteral("lonely"));
                      settle(w, 800);
                  }});
    registry.add({QStringLiteral("reader-page-editing"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 600);
                      readerIn(w)->toggleEditing();
                      settle(w, 300);
                  }});
    registry.add({QStringLiteral("reader-help"), size, [] { return readerScreen(); }, [](QWidget *w) {
                      settle(w, 400);
                      readerIn(w)->showHelp();
                      settle(w, 400);
                  }});
    registry.add({QStringLiteral("reader-photo"), size, [] { return readerScreen(QStringLiteral("p-demo-1")); }, [](QWidget *w) {
                      settle(w, 400);
                      readerIn(w)->showPhoto();
                      settle(w, 800);
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerReaderPagePages)

} // namespace vesk::gallery
