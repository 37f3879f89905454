#include "ui/FileChooser.h"

#include "core/i18n/Localization.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace vesk::ui {
namespace {

// The file system model's columns, as Qt numbers them.
enum Column { Name = 0, Size = 1, Type = 2, Modified = 3 };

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
        if (index.column() == Size && !files->isDir(source)) {
            // Qt's own unit word for a few bytes does not agree with the number in Russian.
            const qint64 bytes = files->size(source);
            if (bytes < 1024)
                return localized(QStringLiteral("common.byteCount"), {{QStringLiteral("count"), bytes}});
            return interfaceLocale().formattedDataSize(bytes);
        }
        if (index.column() == Modified) {
            const QDateTime modified = files->lastModified(source);
            if (modified.isValid())
                return interfaceLocale().toString(modified, QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

QFileDialog *makeFileChooser(QWidget *parent, const QString &title, const QString &folder)
{
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setProxyModel(new InterfaceLocaleColumns(dialog));
    return dialog;
}

} // namespace vesk::ui
