// The evolution strategy with a stub candidate whose fitness follows a
// script (better or not in each round): never worse, nothing done in 0
// rounds, ties discarded, the step rule with its quirks (round 0 counts in
// the first adjustment, the restart by 10000), the extrapolation streak,
// the trace and no candidate left over; and the weights of RandInt.
#include "modules/crystallography/simple_optimizer.h"

#include "platform/win/crt_rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

// What the stub candidates saw, shared by all of them.
struct Script
{
    std::vector<bool> better; // round i's child is better
    size_t calls = 0;
    double best = 100.0;
    std::vector<double> factors;
    std::vector<double> steps;
    std::vector<std::string> traces;
    int alive = 0;
};

Script* g_script = nullptr;

class StubGenom : public Genom
{
public:
    explicit StubGenom(double value = 0) : m_value(value) { ++g_script->alive; }
    StubGenom(const StubGenom& other) : Genom(other), m_value(other.m_value) { ++g_script->alive; }
    ~StubGenom() override { --g_script->alive; }

    void Mutate(double step) override { m_value += step; }
    double CalcFitness() override
    {
        Script& s = *g_script;
        if (s.calls++ == 0) return m_fitness = s.best; // the start
        const size_t round = s.calls - 2;
        const bool better = round < s.better.size() && s.better[round];
        m_fitness = better ? s.best - 1 : s.best + 1;
        if (better) s.best = m_fitness;
        return m_fitness;
    }
    Genom* CreateChild(const Genom*, double step) const override
    {
        g_script->steps.push_back(step);
        auto* child = new StubGenom(*this);
        child->Mutate(step);
        return child;
    }
    Genom* CreateExtrapolation(const Genom*, double factor) const override
    {
        g_script->factors.push_back(factor);
        return new StubGenom(*this);
    }
    Genom* Clone() const override { return new StubGenom(*this); }
    void Trace(int level, const char* text) override
    {
        g_script->traces.push_back(std::to_string(level) + " " + text);
    }

    double Value() const { return m_value; }

private:
    double m_value;
};

// The fitness (x - 3)² of a value moved by RandInt steps.
class ParabolaGenom : public StubGenom
{
public:
    using StubGenom::StubGenom;
    void Mutate(double step) override { m_x += Genom::RandInt(1) * step; }
    double CalcFitness() override { return m_fitness = (m_x - 3) * (m_x - 3); }
    Genom* CreateChild(const Genom*, double step) const override
    {
        auto* child = new ParabolaGenom(*this);
        child->Mutate(step);
        return child;
    }
    Genom* CreateExtrapolation(const Genom* parent, double factor) const override
    {
        auto* next = new ParabolaGenom(*this);
        const auto* p = static_cast<const ParabolaGenom*>(parent);
        next->m_x += (m_x - p->m_x) * std::max(1.0, factor);
        return next;
    }
    Genom* Clone() const override { return new ParabolaGenom(*this); }
    double X() const { return m_x; }
    double m_x = 0;
};

class Optimizing : public ::testing::Test
{
protected:
    Optimizing() { g_script = &script; }
    ~Optimizing() override
    {
        EXPECT_EQ(script.alive, 0) << "every candidate the optimizer made is gone";
        g_script = nullptr;
    }

    // Runs an optimizer over a script; the result is deleted, its value kept.
    double Run(SimpleOptimizer& optimizer, const std::vector<bool>& better, double start = 0)
    {
        script.better = better;
        const StubGenom first(start);
        Genom* result = optimizer.Optimize(&first);
        EXPECT_NE(result, nullptr);
        EXPECT_NE(result, &first) << "the start is not handed back";
        const double value = result ? static_cast<StubGenom*>(result)->Value() : 0;
        resultFitness = result ? result->Fitness() : 0;
        delete result;
        return value;
    }

    Script script;
    double resultFitness = 0;
};

TEST_F(Optimizing, ZeroRoundsGiveACloneOfTheStartWithItsFitness)
{
    SimpleOptimizer optimizer(2.0, 0);
    EXPECT_EQ(Run(optimizer, {}, 7.0), 7.0);
    EXPECT_EQ(resultFitness, 100.0) << "its fitness computed";
    EXPECT_EQ(script.calls, 1u);
    EXPECT_TRUE(script.steps.empty()) << "no child made";
}

TEST_F(Optimizing, ATieIsDiscardedAndNeitherFlagFindsNothingBetter)
{
    // A child as good as the best is no improvement; without a flag bit no
    // child ever is, and the step halves at every tenth round until it is at
    // most 0.01, then jumps by 10000.
    struct Case
    {
        unsigned long flags;
        bool better;
    } cases[] = {{Optimizer::MINIMIZE, false}, {0, true}};
    for (const Case& c : cases) {
        script = Script();
        class Tie : public StubGenom
        {
        public:
            using StubGenom::StubGenom;
            double CalcFitness() override { return m_fitness = 5.0; }
            Genom* CreateChild(const Genom*, double step) const override
            {
                auto* child = new Tie(*this);
                child->Mutate(step);
                return child;
            }
            Genom* Clone() const override { return new Tie(*this); }
        };
        SimpleOptimizer optimizer(0.04, 31, c.flags);
        script.better.assign(31, c.better);
        const Tie first(1.0);
        Genom* result = optimizer.Optimize(&first);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(static_cast<StubGenom*>(result)->Value(), 1.0) << "the start's clone";
        EXPECT_EQ(optimizer.GetSuccesses(), 0);
        // 0.04 -> 0.02 (round 10) -> 0.01 (20) -> x 10000 (30).
        EXPECT_DOUBLE_EQ(optimizer.GetStep(), 100.0) << c.flags;
        delete result;
    }
}

TEST_F(Optimizing, TheStepFollowsTheRateOfSuccesses)
{
    // Rounds 0 to 10 count for the first adjustment (eleven rounds over
    // ten): successes in rounds 0, 5 and 10 are a rate of 0.3. Later ones
    // count ten rounds: three in rounds 11 to 20 grow the step by 1.8, two
    // (a rate of 0.2) halve it.
    struct Case
    {
        std::vector<int> successes;
        int rounds;
        double step;
    } cases[] = {
        {{0, 5, 10}, 11, 2.0 * 1.8},
        {{5, 10}, 11, 2.0 * 0.5},
        {{12, 15, 18}, 21, 2.0 * 0.5 * 1.8},
        {{12, 15}, 21, 2.0 * 0.5 * 0.5},
    };
    for (const Case& c : cases) {
        script = Script();
        std::vector<bool> better(size_t(c.rounds), false);
        for (int i : c.successes)
            better[size_t(i)] = true;
        SimpleOptimizer optimizer(2.0, c.rounds);
        (void)Run(optimizer, better);
        EXPECT_DOUBLE_EQ(optimizer.GetStep(), c.step) << c.successes.size() << " in " << c.rounds;
    }
}

TEST_F(Optimizing, SuccessiveExtrapolationsGrowTheirFactor)
{
    // A better child is followed by its extrapolation; while extrapolations
    // keep winning the factor counts up, a failure starts it again.
    SimpleOptimizer optimizer(1.0, 8);
    (void)Run(optimizer, {true, true, true, true, false, true, true, false});
    EXPECT_EQ(script.factors, (std::vector<double>{0, 1, 2, 3, 0, 1}));
    EXPECT_EQ(optimizer.GetSuccesses(), 6);
    EXPECT_EQ(resultFitness, 100.0 - 6) << "the last improvement is the result";
    // The children of fresh mutations: round 0, after the failures of
    // rounds 4 and 7 (round 8 never comes).
    EXPECT_EQ(script.steps.size(), 2u);
}

TEST_F(Optimizing, TracesEveryTwoHundredRounds)
{
    SimpleOptimizer optimizer(1.0, 401);
    (void)Run(optimizer, {});
    EXPECT_EQ(script.traces, (std::vector<std::string>{"30 SimpleOptimizer round #0",
                                                       "30 SimpleOptimizer round #200",
                                                       "30 SimpleOptimizer round #400"}));
}

TEST_F(Optimizing, NeverEndsWorseThanItStarted)
{
    // From random steps on a parabola the result is never worse than the
    // start and, over a hundred rounds, close to the minimum at 3.
    for (uint32_t seed : {1u, 7u, 12345u}) {
        Win::SRand(seed);
        ParabolaGenom start;
        start.m_x = -40;
        const double before = start.CalcFitness();
        SimpleOptimizer optimizer(2.0, 100);
        Genom* result = optimizer.Optimize(&start);
        ASSERT_NE(result, nullptr);
        EXPECT_LE(result->Fitness(), before);
        EXPECT_NEAR(static_cast<ParabolaGenom*>(result)->X(), 3.0, 0.5) << seed;
        EXPECT_EQ(start.X(), -40) << "the start is not changed";
        delete result;
    }
}

TEST(RandInt, StepsOfOneAreWeightedAsFourCoinFlips)
{
    // a = 1: -2 to +2 with the weights 1:4:6:4:1; a = 3 from -6 up.
    // Only a draw of exactly 32767 makes a term a + 1 (one in 32768).
    Win::SRand(4711);
    int counts[5] = {0, 0, 0, 0, 0};
    int beyond = 0;
    const int n = 160000;
    for (int i = 0; i < n; ++i) {
        const int k = Genom::RandInt(1);
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 6);
        if (k > 2)
            ++beyond;
        else
            ++counts[k + 2];
    }
    EXPECT_LT(beyond, n / 1000);
    const double weights[5] = {1, 4, 6, 4, 1};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(counts[k] / double(n), weights[k] / 16, 0.004) << k - 2;
    for (int i = 0; i < 10000; ++i) {
        const int k = Genom::RandInt(3);
        ASSERT_GE(k, -6);
        ASSERT_LE(k, 10);
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
