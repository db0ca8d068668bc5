/*
 * Finds a text by probing a hash table whose slots refer to texts packed end to end in one string.
 * A new text is appended there and its start recorded, so its place is its index among the starts.
 */
#include "common/TextPlaces.h"

#include <algorithm>
#include <functional>

std::pair<size_t, bool> TextPlaces::place(std::string_view text)
{
    // Growing before the probe keeps at least half of the slots empty, so the loop below always
    // ends. With 64 slots, a call made when 32 texts are held grows the table to 128.
    if (2 * (m_starts.size() + 1) > m_slots.size())
        grow();
    const auto hash = quint32(std::hash<std::string_view>()(text));
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.place == 0) {
            const size_t next = m_starts.size();
            slot = Slot{quint32(next + 1), hash};
            m_starts.push_back(m_texts.size());
            m_texts.append(text);
            return {next, true};
        }
        if (slot.hash == hash && textAt(slot.place - 1) == text)
            return {slot.place - 1, false};
    }
}

std::string_view TextPlaces::textAt(size_t place) const
{
    // The last text has no following start and ends with the block.
    const size_t end = place + 1 < m_starts.size() ? m_starts[place + 1] : m_texts.size();
    return std::string_view(m_texts).substr(m_starts[place], end - m_starts[place]);
}

// Twice the slots, each taken one put back by the hash it keeps: no text is read again.
void TextPlaces::grow()
{
    std::vector<Slot> grown(std::max<size_t>(64, 2 * m_slots.size()));
    const size_t mask = grown.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.place == 0)
            continue;
        size_t i = slot.hash & mask;
        // Stored texts are all different, so a free slot is enough and nothing is compared.
        while (grown[i].place != 0)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    m_slots = std::move(grown);
}
