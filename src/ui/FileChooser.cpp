#include "ui/FileChooser.h"

#include "core/i18n/Localization.h"

#include <QAbstractItemView>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLayout>
#include <QListView>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace vesk::ui {
namespace {

// The file system model's columns, as Qt numbers them.
enum Column { Name = 0, Size = 1, Type = 2, Modified = 3 };

// Room a cell or a header section takes beside its text (the item's margins and the sort arrow).
constexpr int kCellRoom = 24;

QString sizeText(qint64 bytes)
{
    // Qt's own unit word for a few bytes does not agree with the number in Russian.
    if (bytes < 1024)
        return localized(QStringLiteral("common.byteCount"), {{QStringLiteral("count"), bytes}});
    return interfaceLocale().formattedDataSize(bytes, 1);
}

QString dateText(const QDateTime &modified)
{
    return interfaceLocale().toString(modified, QStringLiteral("d MMM yyyy HH:mm"));
}

class InterfaceLocaleColumns final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == Size && !files->isDir(source))
            return sizeText(files->size(source));
        if (index.column() == Type && files->isDir(source) && source.parent().isValid())
            return localized(QStringLiteral("common.folder")); // Qt's word stays English with its Russian texts
        if (index.column() == Modified) {
            const QDateTime modified = files->lastModified(source);
            if (modified.isValid())
                return dateText(modified);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The widest of the texts a column shows for the files of a folder.
int widestSample(const QFontMetrics &metrics, int column)
{
    QStringList samples;
    if (column == Size) {
        for (qint64 bytes : {qint64(1023), qint64(1023) * 1024 + 1000, qint64(1023) * 1024 * 1024 + 1000 * 1024,
                             qint64(1023) * 1024 * 1024 * 1024})
            samples << sizeText(bytes);
    } else if (column == Type) {
        samples << localized(QStringLiteral("common.folder"));
        // Qt names a file's type by its kind: the usual pictures'.
        const QMimeDatabase kinds;
        for (const char *kind : {"image/jpeg", "image/png", "image/webp", "image/gif", "image/bmp", "image/tiff", "image/heic"})
            samples << kinds.mimeTypeForName(QLatin1String(kind)).comment();
    } else if (column == Modified) {
        for (int month = 1; month <= 12; ++month)
            samples << dateText(QDateTime(QDate(2026, month, 28), QTime(23, 58)));
    }
    int widest = 0;
    for (const QString &sample : std::as_const(samples))
        widest = std::max(widest, metrics.horizontalAdvance(sample));
    return widest;
}

// Widens the details' columns and the sidebar to their whole texts, and the dialog to hold them;
// never narrows what the learner widened. Runs when the dialog first shows (its fonts are final
// then) and again as each folder's files arrive.
class WholeColumns final : public QObject
{
public:
    explicit WholeColumns(QFileDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
        , m_details(dialog->findChild<QTreeView *>(QStringLiteral("treeView")))
        , m_sidebar(dialog->findChild<QListView *>(QStringLiteral("sidebar")))
        , m_splitter(dialog->findChild<QSplitter *>(QStringLiteral("splitter")))
    {
        dialog->installEventFilter(this);
        // Files arrive, and learn their types, after the dialog shows: their columns follow them
        // (once for each burst).
        m_refit.setSingleShot(true);
        m_refit.setInterval(0);
        connect(&m_refit, &QTimer::timeout, this, [this] {
            if (m_dialog->isVisible())
                fitColumns(true);
        });
        if (QAbstractItemModel *shown = m_details ? m_details->model() : nullptr) {
            const auto refit = [this] { m_refit.start(); };
            connect(shown, &QAbstractItemModel::rowsInserted, this, refit);
            connect(shown, &QAbstractItemModel::dataChanged, this, refit);
            connect(shown, &QAbstractItemModel::layoutChanged, this, refit);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            fit();
        }
        return false;
    }

private:
    // Widens the columns to their texts; gives the width they take together then (the last
    // column, which Qt may stretch over the rest, counted at what it needs).
    int fitColumns(bool toContent)
    {
        if (!m_details)
            return 0;
        QHeaderView *header = m_details->header();
        const QFontMetrics cells = m_details->fontMetrics();
        const QFontMetrics titles = header->fontMetrics();
        int total = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
            int needed = titles.horizontalAdvance(title) + kCellRoom;
            if (column != Name)
                needed = std::max(needed, widestSample(cells, column) + kCellRoom);
            if (toContent && column != Name)
                needed = std::max(needed, static_cast<const QAbstractItemView *>(m_details)->sizeHintForColumn(column) + kCellRoom / 2);
            if (header->sectionSize(column) < needed)
                header->resizeSection(column, needed);
            const bool stretched = header->stretchLastSection() && column == header->count() - 1;
            total += stretched ? needed : header->sectionSize(column);
        }
        return total;
    }

    void fit()
    {
        int grow = 0;
        if (m_details) {
            const int wanted = fitColumns(false) + 2 * m_details->frameWidth()
                               + m_details->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_details);
            grow = std::max(0, wanted - m_details->width());
        }
        int sidebar = 0;
        if (m_sidebar && m_splitter && m_splitter->count() == 2) {
            const int shown = m_splitter->sizes().at(0);
            sidebar = std::max(shown, m_sidebar->sizeHintForColumn(0) + 2 * m_sidebar->frameWidth() + kCellRoom);
            grow += sidebar - shown;
        }
        if (grow > 0) {
            m_dialog->resize(m_dialog->width() + grow, m_dialog->height());
            if (m_dialog->layout())
                m_dialog->layout()->activate();
        }
        if (sidebar > 0) {
            const QList<int> sizes = m_splitter->sizes();
            m_splitter->setSizes({sidebar, sizes.at(0) + sizes.at(1) - sidebar});
        }
    }

    QFileDialog *m_dialog;
    QTreeView *m_details;
    QListView *m_sidebar;
    QSplitter *m_splitter;
    QTimer m_refit;
    bool m_shown = false;
};

// Whether Qt remembers a folder the learner was in: it opens a chooser given no folder in the
// last one a chooser of this run was in, and in the working folder while there was none.
bool remembersFolder(const QFileDialog &dialog)
{
    return QDir(dialog.directory()) != QDir::current();
}

} // namespace

QString defaultChooserFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QFileDialog *makeFileChooser(QWidget *parent, const QString &title, const QString &folder)
{
    const QString asked = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title, asked);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The file-type list names its kinds ("Images") without their long list of patterns.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setProxyModel(new InterfaceLocaleColumns(dialog));
    if (asked.isEmpty() && !remembersFolder(*dialog))
        dialog->setDirectory(defaultChooserFolder());
    new WholeColumns(dialog);
    return dialog;
}

} // namespace vesk::ui
