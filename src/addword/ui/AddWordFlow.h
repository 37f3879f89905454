#pragma once

#include "addword/AddWordRoute.h"
#include "addword/ui/AddWordServices.h"
#include "ui/Sheets.h"

// The add-word sheet's content: a navigation stack whose root is the search screen and whose
// pushed pages are the screens of the words it saved, each under a header whose back button
// pops only it. Every presentation builds a new flow.
namespace vesk::addword::ui {

class AddWordSearchView;

class AddWordFlow : public vesk::ui::NavStack
{
    Q_OBJECT
public:
    AddWordFlow(AddWordServices services, const QString &initialQuery, QWidget *parent = nullptr);
    AddWordSearchView *searchView() const { return m_search; }
    QList<AddWordRoute> path() const { return m_path; }
    void open(const AddWordRoute &route);

private:
    AddWordServices m_services;
    AddWordSearchView *m_search;
    QList<AddWordRoute> m_path;
};

} // namespace vesk::addword::ui
