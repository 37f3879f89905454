#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace vesk {
class Defaults;
}

// The screenshot gallery: named pages, each a function that builds a widget to render at a
// given size. An area adds its pages by dropping a file into tools/gallery/pages/ that ends with
// VESK_GALLERY_PAGES(someFunction), someFunction(Registry &) adding the pages (see pages/UiKit.cpp).
namespace vesk::gallery {

struct Page
{
    QString name; // file name stem: "<name>-light.png", "<name>-dark.png"
    QSize size;
    std::function<QWidget *()> build;
    // Runs after the widget is shown and laid out, before the grab (hover, focus, wheel…).
    std::function<void(QWidget *)> prepare = {};
};

class Registry
{
public:
    static Registry &instance();
    void add(Page page) { m_pages.append(std::move(page)); }
    const QList<Page> &pages() const { return m_pages; }

private:
    QList<Page> m_pages;
};

// A page background in Theme.background with a column of labelled sections.
class Canvas : public QWidget
{
public:
    explicit Canvas(QWidget *parent = nullptr);
    // Adds a caption and a row or block of widgets.
    void section(const QString &caption, QWidget *content);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The user defaults every page hands in where the program hands its own: one store over a file
// in a throw-away folder, made at its first use and kept for the life of the gallery.
Defaults &pageDefaults();

// Puts widgets side by side (spacing 12, left aligned).
QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 12);

// Adds a file's pages when the program starts.
struct AutoRegister
{
    explicit AutoRegister(void (*add)(Registry &)) { add(Registry::instance()); }
};

#define VESK_GALLERY_PAGES(function) static const ::vesk::gallery::AutoRegister veskGalleryPages_##function(&function);

} // namespace vesk::gallery
