#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;

// What the page reader can do, in eight rows of an icon, a title and a text, with "Done".
namespace vesk::reader::ui {

struct HelpItem
{
    QString icon;
    QString titleKey;
    QString textKey;
};

class ReaderHelpSheet : public QWidget
{
    Q_OBJECT
public:
    explicit ReaderHelpSheet(QList<HelpItem> items = readerItems(), QWidget *parent = nullptr);

    // The reader's rows: tapping, the word, asking, holding, listening, the marked text, the
    // vocabulary and the lines.
    static QList<HelpItem> readerItems();
    QList<QWidget *> rows() const { return m_rows; }
    QAbstractButton *doneButton() const { return m_done; }

private:
    QList<QWidget *> m_rows;
    QAbstractButton *m_done;
};

} // namespace vesk::reader::ui
