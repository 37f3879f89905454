/*
 * Pins down which base addresses are accepted, how a path and query are joined to one, and which
 * path segments are refused. It uses Qt Test's data-driven slots: a function ending in _data fills
 * a table, and the slot of the same name runs once for each row. Expected URLs are written out in
 * full, so a change in escaping or in query order shows up as a failed row.
 */
#include "core/net/APIError.h"
#include "core/net/Url.h"

#include <QTest>

using namespace vesk;
using namespace vesk::net;

class TstUrl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baseUrls_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("https") << "https://api.example.com/api" << true;
        QTest::addRow("http loopback v4") << "http://127.0.0.1:8787/api" << true;
        QTest::addRow("http loopback range") << "http://127.0.0.5/api" << true;
        QTest::addRow("http localhost") << "http://localhost:9/api" << true;
        QTest::addRow("http ipv6 loopback") << "http://[::1]:9/api" << true;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("file") << "file:///etc" << false;
        QTest::addRow("ftp") << "ftp://h/api" << false;
        QTest::addRow("plain http elsewhere") << "http://example.com/api" << false;
        QTest::addRow("private range") << "http://192.168.1.1/api" << false;
        QTest::addRow("user info") << "https://user:pw@example.com/api" << false;
        // Three slashes leave the authority part empty: the URL has a path but no host.
        QTest::addRow("no host") << "https:///api" << false;
    }
    void baseUrls()
    {
        QFETCH(QString, base);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedBaseUrl(QUrl(base)), allowed);
        // The same flag judges both calls, so a refused base must also make buildUrl return an
        // invalid URL.
        QCOMPARE(buildUrl(QUrl(base), "/x", {}).isValid(), allowed);
    }

    void building_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("url");
        QTest::addRow("joined") << "https://h/api" << "/auth/me" << Query{} << "https://h/api/auth/me";
        QTest::addRow("trailing slash on base") << "https://h/api/" << "/auth/me" << Query{} << "https://h/api/auth/me";
        // The pairs are given as q, limit, a and must come out in key order; limit has no value,
        // so its key goes too.
        QTest::addRow("sorted, absent left out")
            << "https://h/api" << "/x" << Query{{"q", "cat"}, {"limit", std::nullopt}, {"a", "1"}}
            << "https://h/api/x?a=1&q=cat";
        QTest::addRow("all absent: no question mark")
            << "https://h/api" << "/x" << Query{{"limit", std::nullopt}} << "https://h/api/x";
        // An unescaped & or = would split the pair, and many servers read a bare + in a query as a
        // space.
        QTest::addRow("fully encoded") << "https://h/api" << "/x" << Query{{"q", "c++ &="}}
                                       << "https://h/api/x?q=c%2B%2B%20%26%3D";
        QTest::addRow("empty value is a value") << "https://h/api" << "/x" << Query{{"q", ""}} << "https://h/api/x?q=";
        // Each of the three letters takes two bytes in UTF-8, hence six escapes.
        QTest::addRow("cyrillic") << "https://h/api" << "/x" << Query{{"q", QString::fromUtf8("кот")}}
                                  << "https://h/api/x?q=%D0%BA%D0%BE%D1%82";
        QTest::addRow("question mark in a path stays path")
            << "https://h/api" << "/x?y" << Query{} << "https://h/api/x%3Fy";
        // What segment() has already escaped must not be escaped again: %2F stays %2F and does not
        // become %252F.
        QTest::addRow("encoded segment") << "https://h/api" << "/words/" + segment("a/b?c") + "/notes" << Query{}
                                         << "https://h/api/words/a%2Fb%3Fc/notes";
        QTest::addRow("space in segment") << "https://h/api" << "/words/" + segment("ice cream") << Query{}
                                          << "https://h/api/words/ice%20cream";
    }
    void building()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(Query, query);
        QFETCH(QString, url);
        // The default toString() format decodes some escapes for display, which would hide the
        // differences these rows look for.
        QCOMPARE(buildUrl(QUrl(base), path, query).toString(QUrl::FullyEncoded), url);
    }

    // Path normalisation can drop dot segments, so /words/../notes would turn into /notes; an
    // empty id would leave two slashes in a row.
    void unsafeSegmentsAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("empty") << "";
        QTest::addRow("dot") << ".";
        QTest::addRow("dot dot") << "..";
    }
    void unsafeSegmentsAreRefused()
    {
        QFETCH(QString, id);
        try {
            segment(id);
            QFAIL("an unsafe segment was accepted");
        } catch (const ApiError &e) {
            QCOMPARE(e.kind(), ApiError::Kind::InvalidUrl);
            QCOMPARE(e.description(), "Invalid URL");
        }
    }
};

QTEST_GUILESS_MAIN(TstUrl)
#include "tst_url.moc"
