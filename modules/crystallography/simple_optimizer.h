#pragma once
// A small general optimizer: a (1+1) evolution strategy whose step follows
// the rate of successful children, with an extrapolation after every
// success. The problem comes as a candidate (Genom) that mutates, copies and
// rates itself; the optimizer only compares fitness values.
//
// Decided once for the fits that use it:
// - Randomness is the platform's 15-bit rand (Win::Rand), whose sequence
//   other code draws from too; nothing here seeds it. Tests seed it just
//   before a fit and compare with tolerances.
// - The step rule keeps its two quirks: the first adjustment (after round
//   10) counts the successes of eleven rounds but divides by ten, and a
//   step that has shrunk to 0.01 or below is multiplied by 10000, which
//   restarts a wide search.

#include <cstdint>

class Genom
{
public:
    Genom() = default;
    Genom(const Genom&) = default;
    Genom& operator=(const Genom&) = default;
    virtual ~Genom();

    // Changes this candidate in place by random amounts scaled by step.
    virtual void Mutate(double step) = 0;
    // Computes the fitness, stores and returns it.
    virtual double CalcFitness() = 0;
    // A new candidate, a mutated copy of this one (the optimizer passes no other).
    virtual Genom* CreateChild(const Genom* other, double step) const = 0;
    // A new candidate that continues the change from parent to this one.
    virtual Genom* CreateExtrapolation(const Genom* parent, double factor) const = 0;
    virtual Genom* Clone() const = 0;
    // Progress hook.
    virtual void Trace(int level, const char* text) = 0;

    // The last fitness computed, not computed again.
    double Fitness() const { return m_fitness; }

    // The sum of four draws (a + 1)·r / 32767 minus 2a, integer divisions:
    // for a = 1 a step of -2 to +2 weighted 1:4:6:4:1.
    static int RandInt(int a);

protected:
    double m_fitness = 0.0;
};

class Optimizer
{
public:
    enum : unsigned long
    {
        MINIMIZE = 1,
        MAXIMIZE = 2,
    };

    explicit Optimizer(unsigned long flags = MINIMIZE) : m_flags(flags) {}
    Optimizer(const Optimizer&) = default;
    Optimizer& operator=(const Optimizer&) = default;
    virtual ~Optimizer();

    // The best candidate found, owned by the caller; the start is not changed.
    virtual Genom* Optimize(const Genom* start) = 0;
    virtual void OptimizeLocally() {}

    unsigned long GetFlags() const { return m_flags; }

protected:
    // The current best candidate while Optimize runs (handed to the caller
    // at its end, so null outside a run).
    Genom* m_best = nullptr;
    unsigned long m_flags;
};

class SimpleOptimizer : public Optimizer
{
public:
    explicit SimpleOptimizer(double step = 2.0, int rounds = 100, unsigned long flags = MINIMIZE)
        : Optimizer(flags), m_step(step), m_rounds(rounds)
    {
    }

    Genom* Optimize(const Genom* start) override;

    double GetChildBetterRate() const { return m_successes / (m_rounds + 1.0); }
    double GetStep() const { return m_step; }
    void SetStep(double step) { m_step = step; }
    int GetRounds() const { return m_rounds; }
    void SetRounds(int rounds) { m_rounds = rounds; }
    int GetSuccesses() const { return m_successes; }

private:
    bool IsBetter(double child, double best) const;

    double m_step;
    int m_rounds;
    int m_successes = 0;
};
