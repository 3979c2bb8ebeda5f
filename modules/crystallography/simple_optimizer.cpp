/*
 * Searches by testing one child per round against the current best. A winner becomes the best and
 * proposes its successor by extrapolation; a loser is deleted and a fresh mutation follows. The
 * success count steers the mutation step.
 */
#include "modules/crystallography/simple_optimizer.h"

#include "platform/win/crt_rand.h"

#include <string>

Genom::~Genom() = default;

int Genom::RandInt(int a)
{
    const int64_t n = int64_t(a) + 1;
    int64_t sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += n * Win::Rand() / Win::RAND_MAX15;
    return int(sum - 2 * int64_t(a));
}

Optimizer::~Optimizer() = default;

bool SimpleOptimizer::IsBetter(double child, double best) const
{
    // A tie is never better.
    return ((m_flags & MINIMIZE) && best > child) || ((m_flags & MAXIMIZE) && child > best);
}

Genom* SimpleOptimizer::Optimize(const Genom* start)
{
    if (!start) return nullptr;
    // The count restarts here but m_step does not, so a second run continues with the adapted
    // step.
    m_successes = 0;
    m_best = start->Clone();
    if (!m_best) return nullptr;
    m_best->CalcFitness();
    Genom* child = nullptr;
    const Genom* lastExtrapolation = nullptr;
    int streak = 0;
    for (int i = 0; i < m_rounds; ++i) {
        if (!child) child = m_best->CreateChild(nullptr, m_step);
        if (!child) break;
        const double f = child->CalcFitness();
        if (IsBetter(f, m_best->Fitness())) {
            if (child == lastExtrapolation) ++streak;
            // Reads the old best as parent, so it must precede the delete.
            Genom* next = child->CreateExtrapolation(m_best, double(streak));
            lastExtrapolation = next;
            delete m_best;
            ++m_successes;
            m_best = child;
            child = next; // evaluated in the next round
        } else {
            delete child;
            child = nullptr;
            // Cleared because a later child could reuse the freed address and pass for an
            // extrapolation.
            lastExtrapolation = nullptr;
            streak = 0;
        }
        if (i % 200 == 0) {
            const std::string text = "SimpleOptimizer round #" + std::to_string(i);
            m_best->Trace(30, text.c_str());
        }
        if (i % 10 == 0 && i > 0) {
            // Three successes give 0.3, turning a step of 2.0 into 3.6; two give 0.2, which is not
            // above the limit, and halve it to 1.0.
            const double rate = m_successes / 10.0;
            m_successes = 0;
            if (rate > 0.2)
                m_step *= 1.8;
            else if (m_step > 0.01)
                m_step *= 0.5;
            else
                m_step *= 10000;
        }
    }
    delete child; // a child still pending is not evaluated
    Genom* best = m_best;
    m_best = nullptr;
    return best;
}
