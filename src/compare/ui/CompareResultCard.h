#pragma once

#include "compare/CompareRecords.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

// The result of a comparison, detailed (the two terms with emoji, meaning and example, and a
// memory tip) or plain (the two terms, the introduction and a line on each), ending with the
// delete button. All of its text can be selected and copied; none of it is read as markup.
namespace vesk::compare::ui {

class CompareResultCard : public QWidget
{
    Q_OBJECT
public:
    explicit CompareResultCard(const CompareResult &result, QWidget *parent = nullptr);

    const CompareResult &result() const { return m_result; }
    bool isDetailed() const { return m_result.details.has_value(); }
    QAbstractButton *deleteButton() const { return m_delete; }
    // While the deletion runs the button takes no clicks.
    void setDeleting(bool deleting);
    // The failure of the last deletion under the button; empty hides it.
    void setDeleteError(const QString &text);
    QString deleteError() const;

Q_SIGNALS:
    void deleteRequested();

private:
    void buildDetailed(QVBoxLayout *column);
    void buildPlain(QVBoxLayout *column);

    CompareResult m_result;
    QAbstractButton *m_delete = nullptr;
    QLabel *m_deleteError = nullptr;
};

} // namespace vesk::compare::ui
