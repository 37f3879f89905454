#pragma once

#include <QCoroTask>
#include <QString>

namespace vesk {

// Where the session tokens live between runs. The desktop's secret service implements it in
// platform/ (the program's only store); tests hand in stores of their own. Every operation
// reports failure instead of throwing, and no implementation may fall back to a plain file.
class SecretStore
{
public:
    enum class Status { Ok, NotFound, Failed };
    struct ReadResult
    {
        Status status = Status::NotFound;
        QString value; // set when status is Ok
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // Replaces the item in place (no delete-then-add window). True when it was stored.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when the item is gone afterwards, also when there was none.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace vesk
