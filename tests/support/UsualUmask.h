#pragma once

// Sets the usual umask (022) for a scope: files made meanwhile keep the group and world read
// bits unless the program narrows them itself, whatever umask the tests were started with.

#include <sys/stat.h>

class UsualUmask {
public:
    UsualUmask() : m_old(::umask(022)) {}
    ~UsualUmask() { ::umask(m_old); }
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    mode_t m_old;
};
