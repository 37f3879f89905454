#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <optional>

namespace vesk {

// The base of every error that reaches a screen: it always has a text to show.
class Error : public std::exception
{
public:
    virtual QString description() const = 0;
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// What the back end answered, or a request that could not be built.
class ApiError : public Error
{
public:
    enum class Kind { Http, Decoding, InvalidUrl, Unauthorized, TooLarge };

    static ApiError http(int status, std::optional<QString> message = std::nullopt);
    // The answer (with `status`) went past `limitBytes`; reading stopped there.
    static ApiError tooLarge(int status, qint64 limitBytes);
    static ApiError decoding(QString text);
    static ApiError invalidUrl();
    static ApiError unauthorized();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    // The server's message (shown only for a status below 500), or the reader's text of an
    // answer that could not be read (never shown); both are logged when the error is made.
    const std::optional<QString> &message() const { return m_message; }
    QString description() const override;

    bool operator==(const ApiError &other) const;

private:
    ApiError(Kind kind, int status, std::optional<QString> message);

    Kind m_kind;
    int m_status = 0;
    std::optional<QString> m_message; // the server's message, or the decoding text
    qint64 m_limit = 0;               // with TooLarge
};

// Whether a change that failed with `e` may still have been carried out by the back end: the
// request went out whole and its answer was then lost (the connection broke off, the time ran
// out while waiting or reading), or a success status came with a body that could not be read
// (not the record, an HTML page, too large). Such a failure is still a failure; a caller whose
// retry would make a second copy looks again first (createOnce()).
bool outcomeUnknown(const std::exception &e);

// The request never got an HTTP answer: no connection, a time-out, a dropped connection or a
// cancelled task. Kept apart from ApiError on purpose: it says nothing about the session.
class TransportError : public Error
{
public:
    enum class Kind { Network, TimedOut, Cancelled };

    TransportError(Kind kind, QNetworkReply::NetworkError code, QString detail, bool requestSent = false);

    Kind kind() const { return m_kind; }
    QNetworkReply::NetworkError code() const { return m_code; }
    // The request had gone out whole, or its answer had begun, when the transfer failed: the back
    // end may have carried it out.
    bool requestSent() const { return m_requestSent; }
    // Qt's own words for the failure (English, for the log); description() never shows them.
    const QString &detail() const { return m_detail; }
    QString description() const override;

    static TransportError cancelled();

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_code;
    QString m_detail;
    bool m_requestSent = false;
};

// The text of whatever a task threw, for a toast or an inline error line, in the interface
// language of the moment it is asked for.
QString describe(const std::exception &e);
bool isCancellation(const std::exception &e);
// Whether `e` says the session ended (the token refresh was refused): only a new sign-in helps.
bool isSessionEnd(const std::exception &e);

// The server's message of an error answer: the object's "error" text, else its "message" text.
std::optional<QString> serverMessage(const QByteArray &body);

} // namespace vesk
