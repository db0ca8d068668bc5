#pragma once

// A student's or a family's name as a list or a printout shows it. A right-to-left override
// typed into a last name ("abc\u202Edcba") would turn everything after it on its line, the
// first name too ("abc\u202Edcba, Rlo" shows as "abcolR ,abcd"): each part of a shown name
// is set apart with Unicode isolates (FSI … PDI), which end whatever direction it sets.
// Only what is shown: stored and exported names stay as they are.

#include <QString>

namespace ShownName {

// "Last, First" with each part isolated (the text is parted at its first ", "), or a name of
// one part isolated whole. A name written only left to right, with no direction marks, needs
// nothing and is given back as it is.
QString isolated(const QString& name);

// A name typed all in capitals or all in small letters ("LEE, ANN", "lee, ann") in title case,
// by Unicode's full case mapping in the user's language, word by word ("Lee, Ann"; "İNANÇ"
// gives "İnanç"); each part of "Last, First" is judged by itself ("ZIMMER, zed" gives
// "Zimmer, Zed"). Any other name is given back as it is written: O'Brien, McDonald, de la
// Cruz and DiMaggio keep their letters.
QString tidied(const QString& name);

} // namespace ShownName
