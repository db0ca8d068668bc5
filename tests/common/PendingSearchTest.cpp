// Keys typed faster than a list is refilled: only the latest text is searched, once.

#include "common/PendingSearch.h"
#include "support/PlatewellTest.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

class PendingSearchTest : public PlatewellTest {};

TEST_F(PendingSearchTest, KeysWaitingTogetherSearchOnceForTheLatestText)
{
    QLineEdit field;
    QStringList searched;
    for (const QString& text : {QStringLiteral("l"), QStringLiteral("lo"), QStringLiteral("lop")})
        PendingSearch::schedule(&field, [&searched, text] { searched << text; });
    EXPECT_TRUE(searched.isEmpty()); // the keys come first
    QCoreApplication::processEvents();
    EXPECT_EQ(searched, QStringList{"lop"});
    QCoreApplication::processEvents();
    EXPECT_EQ(searched, QStringList{"lop"});

    // A key after the search has run is searched again.
    PendingSearch::schedule(&field, [&searched] { searched << QStringLiteral("lope"); });
    QCoreApplication::processEvents();
    EXPECT_EQ(searched, (QStringList{"lop", "lope"}));
}

TEST_F(PendingSearchTest, ARefillOfAnotherKindDropsTheWaitingSearch)
{
    QLineEdit field;
    QLineEdit other;
    QStringList searched;
    PendingSearch::schedule(&field, [&searched] { searched << QStringLiteral("field"); });
    PendingSearch::schedule(&other, [&searched] { searched << QStringLiteral("other"); });
    PendingSearch::cancel(&field);
    QCoreApplication::processEvents();
    EXPECT_EQ(searched, QStringList{"other"}); // each field waits for itself
}

} // namespace
