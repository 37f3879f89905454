/*
 * Each action goes first to the hook or service the caller supplied; show() and copy() fall back
 * to the program's own sheet and clipboard, while speak() does nothing without a speaker.
 */
#include "wordcard/ui/SectionServices.h"

#include "platform/Speech.h"
#include "ui/Sheets.h"

#include <QClipboard>
#include <QGuiApplication>

#include <optional>

namespace vesk::wordcard::ui {

void SectionServices::show(QWidget *from, QWidget *content, std::function<void()> closed) const
{
    // In the fallback `from` is the connection's context, so `closed` is dropped if `from` dies
    // first.
    if (presentSheet)
        presentSheet(from, content, std::move(closed));
    else
        QObject::connect(vesk::ui::Sheet::present(from->window(), content), &vesk::ui::Sheet::closed, from, std::move(closed));
}

void SectionServices::copy(const QString &text) const
{
    if (copyText) {
        copyText(text);
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void SectionServices::speak(const QString &text, const std::optional<QString> &language) const
{
    if (speaker)
        speaker->speak(text, language, platform::Speaker::defaultRate);
}

} // namespace vesk::wordcard::ui
