#pragma once

#include "BackendFixture.h"
#include "FakeTextRecognizer.h"

#include "books/BooksStore.h"
#include "books/ui/CaptureFlow.h"
#include "platform/BackgroundWork.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

// What the book screens stand on in a test: a fake back end, a client and a books store over
// it, the toasts, a scripted recogniser and a shown window that hosts sheets. A test class
// inherits it (after QObject), builds it in init() and takes it down in cleanup().
namespace vesk::test {

class BookScreenFixture : public BackendFixture
{
protected:
    std::unique_ptr<books::BooksStore> store;
    std::unique_ptr<vesk::ui::ToastCenter> toasts;
    std::unique_ptr<QWidget> host;
    FakeTextRecognizer recognizer;

    // False when the back end could not listen.
    bool setUpBed(QSize hostSize = QSize(1000, 760))
    {
        if (!startBackend())
            return false;
        store = std::make_unique<books::BooksStore>(*client);
        toasts = std::make_unique<vesk::ui::ToastCenter>();
        host = std::make_unique<QWidget>();
        host->resize(hostSize);
        vesk::ui::markSheetHost(host.get());
        host->show();
        recognizer.lines.clear();
        return true;
    }

    void tearDownBed()
    {
        host.reset();
        // A capture the test left running goes on without its sheet. On a busy machine its steps
        // on the pool may not have come back yet: let them, while the client and store they
        // carry on with are still there.
        for (int round = 0; round < 4; ++round) {
            vesk::platform::backgroundPool().waitForDone();
            QCoreApplication::sendPostedEvents();
        }
        toasts.reset();
        store.reset();
        stopBackend();
    }

    // The bed's store, toasts, client and recogniser; no camera.
    books::ui::CaptureServices bedServices() const
    {
        books::ui::CaptureServices s;
        s.store = store.get();
        s.toast = toasts.get();
        s.client = client.get();
        s.recognizer = &recognizer;
        s.hasCamera = [] { return false; };
        return s;
    }

    QString toastText() const { return toasts->current() ? toasts->current()->text : QString(); }
};

} // namespace vesk::test
