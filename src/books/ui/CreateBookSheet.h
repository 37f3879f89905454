#pragma once

#include "books/ui/PictureSources.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk::ui {
class PrimaryButton;
class VQField;
}

// Starting a new book: a title (required) and a cover photo (optional). A picked cover shows at
// once, uploads, and meanwhile its printed title is read to fill a title field left empty.
// Creating closes the sheet and hands the new book on.
namespace vesk::books::ui {

class CoverTile;

class CreateBookSheet : public QWidget, public vesk::ui::DraftHolder
{
    Q_OBJECT
public:
    static const char *const kUploadFailed;
    static const char *const kCreateFailed;

    CreateBookSheet(CaptureServices services, std::function<void(const Book &)> onCreated, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    bool isUploading() const { return m_uploading; }
    bool isCreating() const { return m_creating; }
    std::optional<QString> coverUrl() const { return m_coverUrl; }
    // The cover the tile shows (null for none).
    QImage preview() const;
    QAbstractButton *createButton() const;
    QAbstractButton *coverTile() const;
    vesk::ui::VQField *titleField() const { return m_field; }
    // A title typed or a cover picked, and the book not yet being created.
    bool hasUnsavedChanges() const override;

    // A picked picture: prepared, shown, uploaded, and read for its title.
    void pick(const QByteArray &bytes);
    void create();

    // Presents the sheet over `host`.
    static CreateBookSheet *present(QWidget *host, CaptureServices services, std::function<void(const Book &)> onCreated);

private:
    QCoro::Task<> runPick(QByteArray bytes);
    QCoro::Task<> guessTitle(QByteArray bytes);
    QCoro::Task<> runCreate();
    void refresh();

    CaptureServices m_services;
    std::function<void(const Book &)> m_onCreated;
    CoverTile *m_tile;
    PictureSources *m_sources;
    vesk::ui::VQField *m_field;
    vesk::ui::PrimaryButton *m_create;
    std::optional<QString> m_coverUrl;
    QImage m_uploadedPreview; // the cover of m_coverUrl
    bool m_uploading = false;
    bool m_creating = false;
};

} // namespace vesk::books::ui
