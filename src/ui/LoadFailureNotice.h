#pragma once

#include <QWidget>

class QLabel;

// What a screen shows in place of a list it could not load: a title saying what failed, an
// optional line on why in the learner's words, and a Try Again button, centred.
namespace vesk::ui {

class LinkButton;

class LoadFailureNotice : public QWidget
{
    Q_OBJECT
public:
    explicit LoadFailureNotice(const QString &title, QWidget *parent = nullptr);

    // The line under the title; hidden while empty.
    void setDetail(const QString &detail);

    QLabel *titleLabel() const { return m_title; }
    QLabel *detailLabel() const { return m_detail; }
    LinkButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_title;
    QLabel *m_detail;
    LinkButton *m_retry;
};

} // namespace vesk::ui
