#pragma once

#include <QtGlobal>

#include <random>

// A pseudo-random generator owned by the one that draws from it, so that what one part of the
// program draws never shifts what another draws next. It gives what random() gives (whole
// numbers from 0 to 2^31 - 1), and one seed gives the same sequence on every run and machine:
// the Mersenne twister's output is fixed by the C++ standard. Not for secrets.
class RandomSource final {
public:
    explicit RandomSource(quint32 seed) : m_engine(seed) {}

    void seed(quint32 seed) { m_engine.seed(seed); }
    // From 0 to 2^31 - 1.
    qint32 next() { return qint32(m_engine() >> 1); }
    // A uniformly drawn fraction from 0.0 to 1.0 inclusive.
    double fraction() { return double(next()) / 2147483647.0; }

private:
    std::mt19937 m_engine;
};
