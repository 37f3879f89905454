#pragma once

#include "platform/ModuleLoader.h"
#include "profile/Tutorials.h"
#include "ui/Sheets.h"
#include "wordcard/ui/Services.h"

#include <QMetaType>
#include <QWidget>

class QAbstractButton;
class QLabel;

// The tutorials sheet: a list of the four guides, each opening its page (heading,
// introduction, demonstration, video button, address to copy, numbered steps and a tip).
namespace vesk::profile::ui {

class TutorialDemoView;

struct TutorialServices
{
    wordcard::UrlOpener openUrl = wordcard::systemUrlOpener();
    QString demoFolder = kDemoFolder;
    platform::ModuleLoader modules; // where the web view module of the demonstrations is found
};

class TutorialsSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TutorialsSheet(TutorialServices services = {}, const QList<Tutorial> &tutorials = Tutorial::allTutorials(),
                            QWidget *parent = nullptr);
    vesk::ui::NavStack *stack() const { return m_stack; }
    QList<QAbstractButton *> rows() const { return m_rows; }
    void open(const Tutorial &tutorial);

private:
    TutorialServices m_services;
    vesk::ui::NavStack *m_stack;
    QList<QAbstractButton *> m_rows;
};

// The copy box's button: "tutorials.copyLink" until pressed, then "tutorials.copied" for 1.5 s
// from each press (a later press does not push back the reset of an earlier one).
class TutorialCopyButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCopiedMs = 1500;
    explicit TutorialCopyButton(QString copyText, QWidget *parent = nullptr);
    bool isCopied() const { return m_copied; }
    QString labelText() const;
    QAbstractButton *button() const { return m_button; }
    void copy();

private:
    void setCopied(bool copied);
    QString m_copyText;
    QAbstractButton *m_button;
    bool m_copied = false;
};

// One tutorial's page.
class TutorialDetailView : public QWidget
{
    Q_OBJECT
public:
    TutorialDetailView(const Tutorial &tutorial, TutorialServices services, QWidget *parent = nullptr);
    const Tutorial &tutorial() const { return m_tutorial; }
    TutorialDemoView *demo() const { return m_demo; }
    QAbstractButton *videoButton() const { return m_video; }
    TutorialCopyButton *copyButton() const { return m_copy; }
    QLabel *copyTextLabel() const { return m_copyText; }
    QStringList stepTexts() const;
    // The object names of the sections shown, top to bottom.
    QStringList sections() const;

private:
    Tutorial m_tutorial;
    TutorialDemoView *m_demo = nullptr;
    QAbstractButton *m_video = nullptr;
    TutorialCopyButton *m_copy = nullptr;
    QLabel *m_copyText = nullptr;
    QList<QLabel *> m_steps;
    QWidget *m_column = nullptr;
};

} // namespace vesk::profile::ui

Q_DECLARE_METATYPE(vesk::profile::Tutorial)
