// The table that numbers texts in the order they are first met.

#include "common/TextPlaces.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

TEST(TextPlacesTest, ATextKeepsThePlaceItWasFirstGiven)
{
    // Texts that begin or end like another, differ in one byte only, or are empty, are texts
    // of their own; one met again keeps its place.
    const struct {
        std::string text;
        size_t place;
        bool added;
    } steps[] = {{"12", 0, true},
                 {"1", 1, true},
                 {"123", 2, true},
                 {"012", 3, true},
                 {"12", 0, false},
                 {"", 4, true},
                 {"13", 5, true},
                 {"1", 1, false},
                 {"", 4, false},
                 {"123", 2, false},
                 {std::string("1\0", 2), 6, true},
                 {"012", 3, false}};
    TextPlaces places;
    for (const auto& step : steps) {
        const auto [place, added] = places.place(step.text);
        EXPECT_EQ(place, step.place) << step.text;
        EXPECT_EQ(added, step.added) << step.text;
    }
    EXPECT_EQ(places.size(), 7u);
}

TEST(TextPlacesTest, ManyTextsMetInAnyOrderAsAHashMapNumbersThem)
{
    // Enough texts to grow the table many times over, met again and again in a shuffled order:
    // each answer is the place a plain hash map gives it.
    std::mt19937 random(7);
    std::vector<std::string> texts;
    for (int i = 0; i < 30000; ++i)
        texts.push_back(std::to_string(random() % 20000) + (i % 3 ? "" : "-x"));
    std::unordered_map<std::string, size_t> expected;
    TextPlaces places;
    for (const std::string& text : texts) {
        const auto [known, added] = expected.try_emplace(text, expected.size());
        const auto [place, isNew] = places.place(text);
        ASSERT_EQ(place, known->second) << text;
        ASSERT_EQ(isNew, added) << text;
    }
    EXPECT_EQ(places.size(), expected.size());
}

} // namespace
