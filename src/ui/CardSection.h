#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <QPainterPath>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vesk::ui {

// A titled group of rows on one rounded card. The header appears when there is a title or an
// action title; the action button only when there is also an action.
class CardSection : public QWidget
{
    Q_OBJECT
public:
    CardSection(const std::optional<QString> &title = std::nullopt,
                const std::optional<QString> &actionTitle = std::nullopt,
                std::function<void()> action = {}, QWidget *parent = nullptr);
    // Changes the header (the same rules as the constructor's).
    void setTitle(const std::optional<QString> &title, const std::optional<QString> &actionTitle = std::nullopt,
                  std::function<void()> action = {});
    QString title() const;
    void addRow(QWidget *row);
    // Adds a CardDivider between the rows (convenience for lists).
    void addDivider();
    // Adds the rows with a divider between each two.
    void addRows(const QList<QWidget *> &rows);
    // Removes every row and divider.
    void clearRows();
    int rowCount() const { return m_rowCount; }
    QWidget *card() const { return m_card; }
    QWidget *header() const { return m_header; }
    QAbstractButton *actionButton() const { return m_actionButton; }

private:
    QWidget *m_header;
    QLabel *m_title;
    QAbstractButton *m_actionButton;
    std::function<void()> m_action;
    QWidget *m_card;
    QVBoxLayout *m_rows;
    int m_rowCount = 0;
};

// The 0.5 px hairline between two rows of a card, inset 16 px from the leading edge.
class CardDivider : public QWidget
{
    Q_OBJECT
public:
    explicit CardDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The rounded outline of the card that holds `child`, in the child's coordinates (empty when the
// child is not on a card): rows clip their highlight to it.
QPainterPath cardClipPath(const QWidget *child);

} // namespace vesk::ui
