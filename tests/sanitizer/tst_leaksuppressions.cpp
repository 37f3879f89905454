// The leak suppressions (lsan.supp) hold for blocks that Qt's own code allocates on behalf of
// a caller a suppression names, as the leaks there by design are (the icon renderers' documents,
// the dictionaries Tesseract keeps). Qt is built without frame pointers: a stack taken by
// following them stops inside Qt at whatever the stack held before, and never reaches the
// caller. The program ends with status 0 when LeakSanitizer reports nothing.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <new>

namespace vesk::test {

// Blocks that Qt allocates, each left behind by its only holder, which goes without its
// destructor.
__attribute__((noinline)) void leftByDesignThroughQt()
{
    for (int i = 0; i < 8; ++i) {
        auto *text = new QString(QString::number(i).repeated(300));
        ::operator delete(text);
        auto *bytes = new QByteArray(4096, char('a' + i));
        ::operator delete(bytes);
        auto *numbers = new QList<int>(1000, i);
        ::operator delete(numbers);
    }
}

} // namespace vesk::test

int main()
{
    vesk::test::leftByDesignThroughQt();
    std::puts("left blocks allocated by Qt; LeakSanitizer reports at exit");
    return 0;
}
