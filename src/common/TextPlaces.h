#pragma once

// Texts numbered in the order they are first met (a student's number and his row of a grid),
// kept in one block of bytes with an open table of places: a look-up is one hash and most
// often one comparison, and no heap block is made for each text.

#include <QtGlobal>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TextPlaces {
public:
    // The place of the text, and whether it is new: a text met for the first time takes the
    // next place (the number of texts before it).
    std::pair<size_t, bool> place(std::string_view text);
    size_t size() const { return m_starts.size(); }

private:
    struct Slot {
        quint32 place = 0; // the place plus one; 0: empty
        quint32 hash = 0;  // the text's hash, cut to 32 bits
    };
    std::string_view textAt(size_t place) const;
    void grow();

    std::string m_texts;
    std::vector<size_t> m_starts; // where each place's text starts in m_texts
    std::vector<Slot> m_slots;    // a power of two of them, at most half of them taken
};
