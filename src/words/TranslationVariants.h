#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Splitting a translation text ("1) дом, здание; 2) жильё (устар.)") into the primary
// translation, the accepted variants and a note. Pure functions.
namespace vesk {

struct TranslationVariants
{
    QString primary;
    QStringList variants; // never empty; duplicates stay
    std::optional<QString> note;

    bool operator==(const TranslationVariants &) const = default;
};

TranslationVariants translationVariants(const QString &translation);

// One ";"-separated part without its list number, white space collapsed, trailing commas cut;
// none when nothing is left.
std::optional<QString> cleanTranslationPiece(const QString &part);

} // namespace vesk
