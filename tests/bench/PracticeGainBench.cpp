// What the pupil's own practice gains over the two ways a teacher drills without it, measured on
// simulated pupils who learn and forget. Each pupil practises 20 problems a school day (Monday to
// Friday) for 40 school days over the 132 facts with answers up to 10, then has a week without
// practice; the figure is the share of the set the pupil then recalls within the fluency time.
// Three schedules, the same pupils (the same traits and the same chances):
//   practice   each day's problems from PracticeOfFolder, the function `pikuno --practice` calls,
//              reading the pupil's results files so far;
//   shuffled   the whole set shuffled, 20 a day in turn, shuffled again at each round;
//   misses     the facts missed or slow in the day before's run (PractiseFacts), filled up from
//              the set in turn.
// Every answer goes into a real results file (WriteResultsFile) in a folder of the pupil's own in a
// temporary folder, and each schedule reads its folder back as the program would.
//
// Two learner models of different kinds, so that the gain does not come from one model's quirks:
//   halflife   a half-life model: recall 2^(-age/h), the half-life growing with each recall by how
//              hard the recall was (spaced recall, when the memory had faded, counts for more than
//              massed), and with each answer found by counting or shown after a miss, a little;
//   actr       an ACT-R activation model with decay (Pavlik and Anderson 2005): each practice adds a
//              trace that decays as t^-d, d growing with the activation at the time it was made, so
//              that massed practice decays faster; recall and its latency follow from the
//              activation with noise.
// A fact not recalled is counted out: slowly, by its counting steps (the smaller addend, or the
// shorter way of a difference), and with a chance of a wrong first press that grows with them.
//
//   practice_gain_bench [PUPILS] [SEED]      prints the figures of each model and schedule
#include "engine/base/FileIo.h"
#include "engine/base/Format.h"
#include "engine/formats/PracticeFile.h"
#include "engine/formats/ResultsFile.h"
#include "engine/records/Figures.h"
#include "engine/records/Period.h"
#include "engine/records/Practice.h"
#include "engine/records/Records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSchoolDays = 40;
constexpr int kPerDay = 20;
// The fluency time of the set and of the figure: 6 s unless the command line says otherwise.
int fluencySeconds = kDefaultFluencySeconds;
constexpr int kRestDays = 7;
constexpr double kSecondsBetweenProblems = 4.0; // the judgement shown, the next problem read
constexpr Day kFirstDay { 2025, 4, 7 }; // a Monday

double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// What makes a fact hard for a child who has not memorised it: the counting it takes.
int CountingSteps(const Fact& f)
{
    return f.op == '+' ? std::min(f.left, f.right) : std::min(f.right, f.left - f.right);
}

bool IsTie(const Fact& f) { return f.op == '+' ? f.left == f.right : f.right == f.left - f.right; }

// A simulated pupil: how able, how fast and how carefully they count, and what they knew before.
struct Pupil {
    double ability = 1.0; // 0.6 to 1.4
    double stepSeconds = 1.0; // a counting step
    double slipPerStep = 0.03; // a wrong press, for each step counted
    std::vector<double> difficulty; // each fact's, for this pupil
    std::vector<bool> knewBefore;
    std::uint32_t seed = 0;
};

Pupil MakePupil(int number, int pupils, std::uint32_t seed, const std::vector<Fact>& set)
{
    std::mt19937 random(seed * 7919u + static_cast<std::uint32_t>(number));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 0.12);
    Pupil p;
    // Abilities spread evenly over the class, each with a little of its own.
    p.ability = 0.6 + 0.8 * (number + unit(random)) / pupils;
    p.stepSeconds = 1.6 / p.ability * (0.8 + 0.4 * unit(random));
    p.slipPerStep = 0.05 / p.ability;
    for (const Fact& f : set) {
        const int size = f.op == '+' ? f.left + f.right : f.left;
        double d = 0.12 * CountingSteps(f) + 0.03 * size + (f.op == '-' ? 0.15 : 0.0) - (IsTie(f) ? 0.25 : 0.0);
        d = std::max(0.0, d + noise(random));
        p.difficulty.push_back(d);
        p.knewBefore.push_back(unit(random) < Sigmoid(8.0 * (0.2 * p.ability - d)));
    }
    p.seed = static_cast<std::uint32_t>(random());
    return p;
}

// A learner model: the memory of each fact of the set, in time measured in days.
class Learner {
public:
    virtual ~Learner() = default;
    // The chance of recalling the fact at time t, and how long the recall takes in seconds.
    virtual double RecallChance(std::size_t fact, double t) const = 0;
    virtual double RecallSeconds(std::size_t fact, double t) const = 0;
    // The fact practised at time t: recalled (with the chance it had), or the answer found another
    // way (counted out, or shown after a wrong press).
    virtual void Practised(std::size_t fact, double t, bool recalled, double chance) = 0;
    // The chance of recalling the fact within the fluency time at time t.
    virtual double FluentChance(std::size_t fact, double t) const = 0;
};

// Recall halves every h days. Each practice multiplies h by 1 + g (1 - p), p the chance of recall
// it met, so that practice when the memory has faded strengthens it more than practice moments
// after the last: a recall by a good deal (g), an answer counted out or shown after a miss by a
// little (the answer said or seen is learnt too), from a first half-life for a fact never learnt;
// a failed recall loses part of what was there first.
class HalfLifeLearner : public Learner {
public:
    explicit HalfLifeLearner(const Pupil& pupil)
        : m_pupil(pupil)
        , m_halfLife(pupil.difficulty.size(), 0.0)
        , m_last(pupil.difficulty.size(), 0.0)
    {
        for (std::size_t f = 0; f < m_halfLife.size(); ++f) {
            // Learnt long before, over many uses: a memory that lasts for months.
            if (pupil.knewBefore[f]) {
                m_halfLife[f] = 60.0 * pupil.ability;
                m_last[f] = -3.0;
            }
        }
    }
    double RecallChance(std::size_t f, double t) const override
    {
        return m_halfLife[f] <= 0.0 ? 0.0 : std::exp2(-(t - m_last[f]) / m_halfLife[f]);
    }
    double RecallSeconds(std::size_t f, double t) const override { return 1.0 + 3.0 * (1.0 - RecallChance(f, t)); }
    void Practised(std::size_t f, double t, bool recalled, double chance) override
    {
        const double ease = m_pupil.ability / (1.0 + m_pupil.difficulty[f]);
        double& h = m_halfLife[f];
        if (recalled) {
            h *= 1.0 + 3.0 * ease * (1.0 - chance);
        } else {
            // A lapse of a memory that was likely to hold costs more than one that had faded.
            h = std::max(0.5 * ease, h * (0.3 + 0.7 * (1.0 - chance)));
            h *= 1.0 + 0.6 * ease * (1.0 - chance);
        }
        m_last[f] = t;
    }
    double FluentChance(std::size_t f, double t) const override
    {
        return RecallSeconds(f, t) <= fluencySeconds ? RecallChance(f, t) : 0.0;
    }

private:
    const Pupil& m_pupil;
    std::vector<double> m_halfLife;
    std::vector<double> m_last;
};

// Pavlik and Anderson's activation: m = b + ln(sum of age_j^-d_j), d_j = c e^(m at j) + a; ages in
// seconds within a day and scaled by the psychological time of the days between (h); recall with
// logistic noise around the threshold tau, latency F e^-m plus the time to press.
class ActrLearner : public Learner {
public:
    explicit ActrLearner(const Pupil& pupil)
        : m_pupil(pupil)
        , m_traces(pupil.difficulty.size())
        , m_prior(pupil.difficulty.size(), 0.0)
    {
        for (std::size_t f = 0; f < m_traces.size(); ++f) {
            // Learnt long before, over many uses: the activation of years of practice, which two
            // months do not wear down, and its recent traces.
            if (pupil.knewBefore[f]) {
                m_prior[f] = kPriorActivation;
                for (double day : { -60.0, -30.0, -14.0, -7.0, -3.0 })
                    Add(f, day);
            }
        }
    }
    double RecallChance(std::size_t f, double t) const override { return Sigmoid((Activation(f, t) - kTau) / kNoise); }
    double RecallSeconds(std::size_t f, double t) const override
    {
        return kLatency * std::exp(-Activation(f, t)) + kPress;
    }
    void Practised(std::size_t f, double t, bool recalled, double) override
    {
        Add(f, t, recalled ? 1.0 : kFailedWeight);
    }
    double FluentChance(std::size_t f, double t) const override
    {
        // Recalled within the fluency time: above the threshold, and above the activation whose
        // latency is the fluency time.
        const double fluent = std::log(kLatency / (fluencySeconds - kPress));
        return Sigmoid((Activation(f, t) - std::max(kTau, fluent)) / kNoise);
    }

private:
    static constexpr double kDecayScale = 0.217;
    static constexpr double kDecayFloor = 0.177;
    static constexpr double kTau = -0.704;
    static constexpr double kNoise = 0.255;
    static constexpr double kBetweenDays = 0.025;
    static constexpr double kLatency = 2.0;
    static constexpr double kPress = 0.8;
    static constexpr double kPriorActivation = 2.0;
    // A practice whose recall failed, the answer then counted out or shown, leaves a weaker trace
    // than a recall (Pavlik and Anderson 2008 weigh the two apart).
    static constexpr double kFailedWeight = 0.5;

    struct Trace {
        double at;
        double decay;
        double weight;
    };

    static double AgeSeconds(double from, double to)
    {
        const double seconds = (to - from) * 86400.0;
        // Time between days counts for less than time within one (the psychological time of the
        // model's authors), which lets a memory last across weeks.
        return std::floor(to) == std::floor(from) ? std::max(seconds, 1.0)
                                                  : std::max(1.0, 3600.0 + kBetweenDays * seconds);
    }
    double Activation(std::size_t f, double t) const
    {
        double sum = 0.0;
        for (const Trace& trace : m_traces[f])
            sum += trace.weight * std::pow(AgeSeconds(trace.at, t), -trace.decay);
        const double base = 0.6 * (m_pupil.ability - 1.0) - 0.5 * m_pupil.difficulty[f];
        return sum + m_prior[f] <= 0.0 ? -10.0 : base + std::log(sum + m_prior[f]);
    }
    void Add(std::size_t f, double t, double weight = 1.0)
    {
        const double m = Activation(f, t);
        m_traces[f].push_back({ t, kDecayScale * std::exp(m) + kDecayFloor, weight });
    }

    const Pupil& m_pupil;
    std::vector<std::vector<Trace>> m_traces;
    std::vector<double> m_prior; // as a sum of traces that no longer decay
};

enum class Schedule { Practice, Shuffled, Misses, Ceiling };
constexpr const char* kScheduleNames[] = { "practice", "shuffled", "misses", "ceiling" };

LocalDateTime At(Day day, double hours)
{
    const int seconds = static_cast<int>(hours * 3600.0);
    return { day.year, day.month, day.day, seconds / 3600, seconds / 60 % 60, seconds % 60 };
}

std::vector<RunPtr> NewestRuns(const std::string& folder, RecordsCache& cache)
{
    return *ReadRecords(folder, {}, &cache);
}

// What a scheduler could do that saw the simulated memory, which no program sees: each day the facts
// introduced whose chance of fluent recall three days on is below 0.7, weakest first, up to 16
// problems, topped up with new facts, the easiest for this pupil first, then the weakest of the
// others. It bounds what any schedule drawn from the records can hope for under the model.
std::vector<Fact> CeilingChoice(
    const Learner& learner, const Pupil& pupil, const std::vector<Fact>& set, std::vector<bool>& introduced, double now)
{
    constexpr std::size_t kWorking = 16;
    constexpr double kBand = 0.7;
    std::vector<std::pair<double, std::size_t>> weak, strong;
    for (std::size_t f = 0; f < set.size(); ++f) {
        if (introduced[f]) {
            const double chance = learner.FluentChance(f, now + 3.0);
            (chance < kBand ? weak : strong).push_back({ chance, f });
        }
    }
    std::sort(weak.begin(), weak.end());
    std::sort(strong.begin(), strong.end());
    std::vector<std::size_t> easiest(set.size());
    for (std::size_t f = 0; f < set.size(); ++f)
        easiest[f] = f;
    std::sort(easiest.begin(), easiest.end(),
        [&](std::size_t a, std::size_t b) { return pupil.difficulty[a] < pupil.difficulty[b]; });
    std::vector<std::size_t> chosen;
    const auto take = [&](std::size_t f, std::size_t upTo) {
        if (chosen.size() < upTo && std::find(chosen.begin(), chosen.end(), f) == chosen.end()) {
            chosen.push_back(f);
            introduced[f] = true;
        }
    };
    for (const auto& [chance, f] : weak)
        take(f, kWorking);
    for (std::size_t f : easiest) {
        if (!introduced[f])
            take(f, kWorking);
    }
    for (const auto& [chance, f] : strong)
        take(f, kPerDay);
    for (const auto& [chance, f] : weak)
        take(f, kPerDay);
    for (std::size_t f : easiest)
        take(f, kPerDay);
    std::vector<Fact> facts;
    for (std::size_t f : chosen)
        facts.push_back(set[f]);
    return facts;
}

// One pupil through the 40 school days on one schedule; the share recalled within the fluency time
// after the week without practice.
double Simulate(
    const Pupil& pupil, Learner& learner, Schedule schedule, const std::string& folder, const PracticeSetup& setup)
{
    std::filesystem::create_directories(folder);
    std::mt19937 random(pupil.seed); // the same chances for each schedule
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::lognormal_distribution<double> spread(0.0, 0.25);
    std::vector<Fact> order = setup.facts;
    std::mt19937 shuffling(pupil.seed ^ 0x5bd1e995u);
    std::shuffle(order.begin(), order.end(), shuffling);
    std::size_t turn = 0;
    const auto nextInTurn = [&]() {
        if (turn == order.size()) {
            if (schedule == Schedule::Shuffled)
                std::shuffle(order.begin(), order.end(), shuffling);
            turn = 0;
        }
        return order[turn++];
    };
    RecordsCache cache;
    std::vector<bool> introduced(setup.facts.size(), false);
    int calendar = 0;
    double lastPractice = 0.0;
    for (int schoolDay = 0; schoolDay < kSchoolDays; ++calendar) {
        if (calendar % 7 >= 5)
            continue; // the weekend
        ++schoolDay;
        const Day today = AddDays(kFirstDay, calendar);
        std::vector<Fact> problems;
        if (schedule == Schedule::Practice) {
            problems = PracticeFacts(PracticeOfFolder(folder, setup, today, &cache));
        } else if (schedule == Schedule::Shuffled) {
            while (problems.size() < kPerDay)
                problems.push_back(nextInTurn());
        } else if (schedule == Schedule::Ceiling) {
            problems = CeilingChoice(learner, pupil, setup.facts, introduced, calendar + 9.0 / 24.0);
        } else {
            const std::vector<RunPtr> runs = NewestRuns(folder, cache);
            if (!runs.empty())
                problems = PractiseFacts({ runs.front().get() });
            problems.resize(std::min<std::size_t>(problems.size(), kPerDay));
            for (std::size_t tries = 0; problems.size() < kPerDay && tries < order.size() * 2; ++tries) {
                const Fact fact = nextInTurn();
                if (std::find(problems.begin(), problems.end(), fact) == problems.end())
                    problems.push_back(fact);
            }
        }
        // The run, at nine in the morning.
        double t = calendar + 9.0 / 24.0;
        std::vector<ResultRow> rows;
        for (const Fact& fact : problems) {
            const auto f = static_cast<std::size_t>(
                std::find(setup.facts.begin(), setup.facts.end(), fact) - setup.facts.begin());
            const double chance = learner.RecallChance(f, t);
            const bool recalled = unit(random) < chance;
            double seconds = 0.0;
            bool firstTry = true;
            if (recalled) {
                seconds = learner.RecallSeconds(f, t) * spread(random);
            } else {
                const int steps = CountingSteps(fact);
                seconds = (1.2 + steps * pupil.stepSeconds) * spread(random);
                firstTry = unit(random) >= 0.02 + steps * pupil.slipPerStep;
                if (!firstTry)
                    seconds += 2.0; // the wrong press, then the right one
            }
            learner.Practised(f, t, recalled, chance);
            const auto ms = static_cast<std::int64_t>(seconds * 1000.0);
            rows.push_back({ std::to_string(rows.size() + 1), FactText(fact), std::to_string(FactAnswer(fact)),
                std::string(firstTry ? kFirstTryMark : kMissedMark), FormatTenthsFromMs(ms, ".") });
            t += (seconds + kSecondsBetweenProblems) / 86400.0;
        }
        WriteResultsFile(folder, At(today, 9.0), rows);
        lastPractice = calendar;
    }
    const double test = lastPractice + kRestDays + 9.0 / 24.0;
    double share = 0.0;
    for (std::size_t f = 0; f < setup.facts.size(); ++f)
        share += learner.FluentChance(f, test);
    return share / static_cast<double>(setup.facts.size());
}

struct Figures {
    std::vector<double> shares[4]; // by schedule
    double Mean(int s) const
    {
        double sum = 0.0;
        for (double x : shares[s])
            sum += x;
        return shares[s].empty() ? 0.0 : sum / static_cast<double>(shares[s].size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int pupils = argc > 1 ? std::atoi(argv[1]) : 24;
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 20250407);
    fluencySeconds = argc > 3 ? std::atoi(argv[3]) : kDefaultFluencySeconds;
    if (pupils < 1 || !IsFluencyChoice(fluencySeconds)) {
        std::fprintf(stderr, "usage: practice_gain_bench [PUPILS] [SEED] [3|6|12]\n");
        return 2;
    }
    std::string scratch = (std::filesystem::temp_directory_path() / "pikuno-gain-XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    PracticeSetup setup;
    setup.facts = DefaultPracticeFacts();
    setup.count = kPerDay;
    setup.fluencySeconds = fluencySeconds;

    const char* models[] = { "halflife", "actr" };
    bool allMet = true;
    std::printf("%d pupils, seed %u, %zu facts, fluency time %d s, %d a day for %d school days, then %d days "
                "without practice: the share recalled within the fluency time (mean over the pupils)\n",
        pupils, seed, setup.facts.size(), fluencySeconds, kPerDay, kSchoolDays, kRestDays);
    std::printf(
        "%-9s %9s %9s %9s %7s %8s %9s\n", "model", "practice", "shuffled", "misses", "gain", "ahead", "ceiling");
    for (int m = 0; m < 2; ++m) {
        Figures figures;
        int ahead = 0;
        for (int n = 0; n < pupils; ++n) {
            const Pupil pupil = MakePupil(n, pupils, seed, setup.facts);
            double share[4] = {};
            for (int s = 0; s < 4; ++s) {
                std::unique_ptr<Learner> learner;
                if (m == 0)
                    learner = std::make_unique<HalfLifeLearner>(pupil);
                else
                    learner = std::make_unique<ActrLearner>(pupil);
                const std::string folder
                    = scratch + "/" + models[m] + "/" + std::to_string(n) + "/" + kScheduleNames[s] + "/";
                share[s] = Simulate(pupil, *learner, static_cast<Schedule>(s), folder, setup);
                figures.shares[s].push_back(share[s]);
            }
            ahead += share[0] > std::max(share[1], share[2]) ? 1 : 0;
        }
        const double better = std::max(figures.Mean(1), figures.Mean(2));
        const double gain = better > 0.0 ? figures.Mean(0) / better : 0.0;
        allMet = allMet && gain >= 1.5;
        std::printf("%-9s %8.1f%% %8.1f%% %8.1f%% %6.2fx %5d/%-2d %8.1f%%\n", models[m], 100 * figures.Mean(0),
            100 * figures.Mean(1), 100 * figures.Mean(2), gain, ahead, pupils, 100 * figures.Mean(3));
    }
    std::filesystem::remove_all(scratch);
    std::printf("gain: practice over the better of shuffled and misses; ahead: pupils for whom the practice did\n"
                "better than both; ceiling: a schedule that sees the simulated memory (no program can)\n");
    std::printf("goal (at least 1.5x on each model): %s\n", allMet ? "met" : "not met");
    return 0;
}
