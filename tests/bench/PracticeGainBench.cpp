// What the pupil's own practice gains over the two ways a teacher drills without it, measured on
// simulated pupils who learn and forget. Each pupil practises 20 problems a school day (Monday to
// Friday) for 40 school days over the 132 facts with answers up to 10, then has a week without
// practice; the figure is the share of the set the pupil then recalls within the fluency time.
// Three schedules, the same pupils (the same traits and the same chances):
//   practice   each day's problems from PracticeOfFolder, the function `pikuno --practice` calls,
//              reading the pupil's results files so far;
//   shuffled   the whole set shuffled, 20 a day in turn, shuffled again at each round;
//   misses     the facts missed or slow in the day before's run (PractiseFacts), filled up from
//              the set in turn;
// and for scale a schedule that sees the simulated memory (ceiling), and no practice at all
// (before). A second table splits the facts by what the records can know of them: known before
// school, counted out within half the fluency time (a counted answer then looks like a recall at
// once, so no schedule drawn from the records can tell that the fact is still counted), and
// counted more slowly; for each, how often each schedule asked it and how much of it is recalled.
// Every answer goes into a real results file (WriteResultsFile) in a folder of the pupil's own in a
// temporary folder, and each schedule reads its folder back as the program would.
//
// Two learner models of different kinds, so that the gain does not come from one model's quirks,
// each in its published form with its published parameters (see each class for the sources):
//   stability  the two-component model of memory (a stability and a retrievability that decays
//              with time), with FSRS-5's laws and weights: a recall when the memory had faded
//              strengthens it more than one moments after the last use, a lapse costs a strong
//              memory most of its stability, a first answer found by counting lasts about a day;
//   actr       Pavlik and Anderson's ACT-R activation model of the spacing effect: each use adds a
//              trace that decays as t^-d, d growing with the activation when it was made, so that
//              massed practice decays faster; a recall leaves a stronger trace than an answer only
//              seen.
// Recall and its latency follow from the memory's strength with ACT-R's noise, fast when recalled;
// a fact not recalled is counted out, in a time that grows with its counting steps (the smaller
// addend, or the shorter way of a difference: a fact with 0 or 1 of them is counted out about as fast
// as it is recalled), and with a chance of a wrong first press that grows with them. The
// pupils differ in ability, counting speed and what they knew before school (a quarter of the set
// on average, the facts with 0, 1 and doubles the most often).
//
//   practice_gain_bench [PUPILS] [SEED] [3|6|12]   prints the figures of each model and schedule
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

// How long the pupil takes to count a fact out, in the middle of their spread: reading it, then each
// step.
double CountingSeconds(const Pupil& pupil, const Fact& fact) { return 1.2 + CountingSteps(fact) * pupil.stepSeconds; }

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

// Retrieval, shared by both models (Anderson and Lebiere 1998, as Pavlik and Anderson 2005 fit it): a
// memory of strength m is recalled when m plus logistic noise of scale s passes the threshold tau, and
// the recall takes F e^-(m + noise) seconds plus the time to read the problem and press the key. The
// same strength that makes a recall likely makes it fast. tau and s are Pavlik and Anderson's (2005)
// fit; F and the press are set so that a sure recall (p = 0.99) takes about 2 s and one at the
// threshold about 5 s, against 4 to 8 s for counting on (first graders' retrieval and min-counting
// times as Siegler 1987 and Geary 1990 report them).
constexpr double kThreshold = -0.704;
constexpr double kNoise = 0.255;
constexpr double kLatencyFactor = 2.0;
constexpr double kPressSeconds = 0.8;

// The strength that recall chance p stands for, for a model that gives the chance itself.
double StrengthOfChance(double p)
{
    if (p <= 0.0)
        return -HUGE_VAL;
    p = std::min(p, 1.0 - 1e-12);
    return kThreshold + kNoise * std::log(p / (1.0 - p));
}

// The chance that a memory of strength m is recalled within the fluency time: the noisy strength
// must pass the threshold and the strength whose latency is the fluency time.
double FluentChanceOfStrength(double m)
{
    const double inTime = std::log(kLatencyFactor / (fluencySeconds - kPressSeconds));
    return m == -HUGE_VAL ? 0.0 : Sigmoid((m - std::max(kThreshold, inTime)) / kNoise);
}

// A learner model: the memory of each fact of the set, in time measured in days.
class Learner {
public:
    virtual ~Learner() = default;
    // The strength of the memory of the fact at time t (-HUGE_VAL for none).
    virtual double Strength(std::size_t fact, double t) const = 0;
    // The fact practised at time t: recalled from memory, or the answer found another way (counted
    // out, or found after a wrong press) and so seen.
    virtual void Practised(std::size_t fact, double t, bool recalled) = 0;
};

// The two-component model of memory (Wozniak, Gorzelanczyk and Murakowski 1995): a memory has a
// stability S and a retrievability R that decays with the time since it was last used, with the
// laws and the default weights of FSRS-5 (Ye, Su and Cao 2022; the open-spaced-repetition py-fsrs and
// fsrs-rs implementations), fitted to millions of reviews:
//   a first answer rated G (1 again, 3 good) gives S = w[G-1] days, D = w4 - e^(w5 (G-1)) + 1;
//   a successful recall a day or more after the last use multiplies S by
//     1 + e^w8 (11 - D) S^-w9 (e^(w10 (1 - R)) - 1),
//   which is 1 for a recall at R = 1 and grows as R falls (the spacing effect) and as S is small;
//   a failed one (a lapse) sets S to w11 D^-w12 ((S + 1)^w13 - 1) e^(w14 (1 - R)), never above
//     S / e^(w17 w18): a lapse of a strong memory costs it most of its stability;
//   a use the same day as the last (massed) multiplies S by e^(w17 (G - 3 + w18)): 1.41 for a
//     recall, 0.50 for a failure;
//   D moves by -w6 (G - 3), damped by (10 - D) / 9, reverts to D0(4) by w7, within 1 to 10.
// One memory forgets exponentially, R = 0.9^(t/S), as the two-component model has it and FSRS up to
// version 3 did: FSRS-5's power curve (1 + 19/81 t/S)^-0.5 is fitted to reviews of many memories
// of different stabilities, whose mean forgets as a power of time even though each forgets
// exponentially (Anderson and Tweney 1997), and for one memory it would keep 40% of a fact counted
// once nine days before. S is the time to R = 0.9 in both.
// The pupil rates nothing: a recall from memory is good, an answer counted out or found after a wrong
// press is again. A fact known before school has been used from memory once a week for the year
// before, first found by counting.
class TwoComponentLearner : public Learner {
public:
    explicit TwoComponentLearner(const Pupil& pupil)
        : m_memory(pupil.difficulty.size())
    {
        for (std::size_t f = 0; f < m_memory.size(); ++f) {
            if (pupil.knewBefore[f]) {
                Practised(f, -364.0 + 9.0 / 24.0, false);
                for (double day = -357.0; day < 0.0; day += 7.0)
                    Practised(f, day + 9.0 / 24.0, true);
            }
        }
    }
    double Strength(std::size_t f, double t) const override
    {
        const Memory& m = m_memory[f];
        return m.used ? StrengthOfChance(Retrievability(m, t)) : -HUGE_VAL;
    }
    void Practised(std::size_t f, double t, bool recalled) override
    {
        Memory& m = m_memory[f];
        const double grade = recalled ? 3.0 : 1.0;
        if (!m.used) {
            m.stability = kW[recalled ? 2 : 0];
            m.difficulty = InitialDifficulty(grade);
        } else {
            if (std::floor(t) == std::floor(m.last)) {
                m.stability *= std::exp(kW[17] * (grade - 3.0 + kW[18]));
            } else {
                const double r = Retrievability(m, t);
                const double s = m.stability;
                const double d = m.difficulty;
                m.stability = recalled ? s
                        * (1.0
                            + std::exp(kW[8]) * (11.0 - d) * std::pow(s, -kW[9]) * (std::exp(kW[10] * (1.0 - r)) - 1.0))
                                       : std::min(kW[11] * std::pow(d, -kW[12]) * (std::pow(s + 1.0, kW[13]) - 1.0)
                                               * std::exp(kW[14] * (1.0 - r)),
                                           s / std::exp(kW[17] * kW[18]));
            }
            const double change = -kW[6] * (grade - 3.0) * (10.0 - m.difficulty) / 9.0;
            m.difficulty
                = std::clamp(kW[7] * InitialDifficulty(4.0) + (1.0 - kW[7]) * (m.difficulty + change), 1.0, 10.0);
        }
        m.stability = std::clamp(m.stability, 0.01, 36500.0);
        m.used = true;
        m.last = t;
    }

private:
    // FSRS-5's default weights.
    static constexpr double kW[19] = { 0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604, 0.0046, 1.54575,
        0.1192, 1.01925, 1.9395, 0.11, 0.29605, 2.2698, 0.2315, 2.9898, 0.51655, 0.6621 };
    struct Memory {
        bool used = false;
        double stability = 0.0;
        double difficulty = 0.0;
        double last = 0.0;
    };
    static double InitialDifficulty(double grade)
    {
        return std::clamp(kW[4] - std::exp(kW[5] * (grade - 1.0)) + 1.0, 1.0, 10.0);
    }
    static double Retrievability(const Memory& m, double t)
    {
        return std::pow(0.9, std::max(0.0, t - m.last) / m.stability);
    }

    std::vector<Memory> m_memory;
};

// Pavlik and Anderson's (2005) activation model of the spacing effect: each use adds a trace that
// decays as age^-d, m = beta + ln(sum of b age^-d), d = c e^(m when the trace was made) + a, so that a
// trace made while the memory was strong (massed) decays fast and one made when it had faded
// (spaced) slowly; c, a, tau and s are their fit, and h, the share of the time between sessions that
// counts (their psychological time), is their fit too, to retention over one and seven days. As in
// Pavlik and Anderson (2008) a trace weighs b by what the use was: 1 for a recall from memory, less
// for an answer found another way and so only seen. Their decay makes a trace made at a failure (low
// activation) the slowest to decay, so without that weight a failure would leave more for the weeks
// ahead than a recall. b = 1/3 lets a recall at p = 0.8 leave more than a failure at p = 0.05 does a
// week later (up to b = 0.37 would), so that a spaced recall strengthens more than an answer counted
// out, as the testing effect has it (Karpicke and Roediger 2008 find a week later 80% of what was
// retrieved again and 36% of what was only studied again); b = 1, the 2005 model, would make a
// failure worth more than a recall for the weeks ahead. beta, the pupil's and the fact's own, is 0 for the average
// pupil and fact of the set, the learner the fit describes.
class ActrLearner : public Learner {
public:
    explicit ActrLearner(const Pupil& pupil)
        : m_traces(pupil.difficulty.size())
        , m_prior(pupil.difficulty.size(), 0.0)
        , m_beta(pupil.difficulty.size())
    {
        double mean = 0.0;
        for (double d : pupil.difficulty)
            mean += d / static_cast<double>(pupil.difficulty.size());
        for (std::size_t f = 0; f < m_traces.size(); ++f) {
            m_beta[f] = 0.6 * (pupil.ability - 1.0) - 0.5 * (pupil.difficulty[f] - mean);
            // Learnt long before, over many uses: the activation of years of practice, which two
            // months do not wear down, and its recent traces.
            if (pupil.knewBefore[f]) {
                m_prior[f] = kPriorActivation;
                for (double day : { -60.0, -30.0, -14.0, -7.0, -3.0 })
                    Add(f, day, 1.0);
            }
        }
    }
    double Strength(std::size_t f, double t) const override
    {
        double sum = m_prior[f];
        for (const Trace& trace : m_traces[f])
            sum += trace.weight * std::pow(AgeSeconds(trace.at, t), -trace.decay);
        return sum <= 0.0 ? -HUGE_VAL : m_beta[f] + std::log(sum);
    }
    void Practised(std::size_t f, double t, bool recalled) override { Add(f, t, recalled ? 1.0 : kSeenWeight); }

private:
    static constexpr double kDecayScale = 0.217;
    static constexpr double kDecayFloor = 0.177;
    static constexpr double kBetweenSessions = 0.025;
    static constexpr double kSeenWeight = 1.0 / 3.0;
    static constexpr double kPriorActivation = 2.0;

    struct Trace {
        double at;
        double decay;
        double weight;
    };

    // In seconds: all of it within a day's session, h of it across days.
    static double AgeSeconds(double from, double to)
    {
        const double seconds = (to - from) * 86400.0;
        return std::max(1.0, std::floor(to) == std::floor(from) ? seconds : kBetweenSessions * seconds);
    }
    void Add(std::size_t f, double t, double weight)
    {
        const double m = Strength(f, t);
        const double decay = m == -HUGE_VAL ? kDecayFloor : kDecayScale * std::exp(m) + kDecayFloor;
        m_traces[f].push_back({ t, decay, weight });
    }

    std::vector<std::vector<Trace>> m_traces;
    std::vector<double> m_prior; // as a sum of traces that no longer decay
    std::vector<double> m_beta;
};

enum class Schedule { Practice, Shuffled, Misses, Ceiling, None };
constexpr const char* kScheduleNames[] = { "practice", "shuffled", "misses", "ceiling", "none" };
constexpr int kSchedules = 5;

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
// others. A rule of thumb, not the best schedule there is: it shows how far a schedule could go that
// knew what no results file says.
std::vector<Fact> CeilingChoice(
    const Learner& learner, const Pupil& pupil, const std::vector<Fact>& set, std::vector<bool>& introduced, double now)
{
    constexpr std::size_t kWorking = 16;
    constexpr double kBand = 0.7;
    std::vector<std::pair<double, std::size_t>> weak, strong;
    for (std::size_t f = 0; f < set.size(); ++f) {
        if (introduced[f]) {
            const double chance = FluentChanceOfStrength(learner.Strength(f, now + 3.0));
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

// What the records can say of a fact for a pupil: known before school; counted out within half the
// fluency time, so that a counted answer looks like one recalled at once; or counted more slowly.
enum class FactKind { Before, CountedAtOnce, CountedSlowly };
constexpr int kKinds = 3;

FactKind KindOf(const Pupil& pupil, std::size_t f, const Fact& fact)
{
    if (pupil.knewBefore[f])
        return FactKind::Before;
    return 2.0 * CountingSeconds(pupil, fact) <= fluencySeconds ? FactKind::CountedAtOnce : FactKind::CountedSlowly;
}

// What became of one pupil on one schedule: the share of the set recalled within the fluency time
// after the week without practice, and for each kind of fact how many there are, how often they
// were asked and how many of them are recalled.
struct Outcome {
    double share = 0.0;
    double facts[kKinds] = {};
    double asked[kKinds] = {};
    double recalled[kKinds] = {};
};

// One pupil through the 40 school days on one schedule.
Outcome Simulate(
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
    std::vector<int> asked(setup.facts.size(), 0);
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
        if (schedule == Schedule::None) {
            lastPractice = calendar;
            continue;
        }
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
            ++asked[f];
            const double m = learner.Strength(f, t);
            const double u = std::clamp(unit(random), 1e-9, 1.0 - 1e-9);
            const double noise = kNoise * std::log(u / (1.0 - u));
            const bool recalled = m + noise > kThreshold;
            double seconds = 0.0;
            bool firstTry = true;
            if (recalled) {
                seconds = kLatencyFactor * std::exp(-(m + noise)) + kPressSeconds;
            } else {
                const int steps = CountingSteps(fact);
                seconds = CountingSeconds(pupil, fact) * spread(random);
                firstTry = unit(random) >= 0.02 + steps * pupil.slipPerStep;
                if (!firstTry)
                    seconds += 2.0; // the wrong press, then the right one
            }
            learner.Practised(f, t, recalled);
            const auto ms = static_cast<std::int64_t>(seconds * 1000.0);
            rows.push_back({ std::to_string(rows.size() + 1), FactText(fact), std::to_string(FactAnswer(fact)),
                std::string(firstTry ? kFirstTryMark : kMissedMark), FormatTenthsFromMs(ms, ".") });
            t += (seconds + kSecondsBetweenProblems) / 86400.0;
        }
        WriteResultsFile(folder, At(today, 9.0), rows);
        lastPractice = calendar;
    }
    const double test = lastPractice + kRestDays + 9.0 / 24.0;
    Outcome outcome;
    for (std::size_t f = 0; f < setup.facts.size(); ++f) {
        const double recalled = FluentChanceOfStrength(learner.Strength(f, test));
        const auto kind = static_cast<int>(KindOf(pupil, f, setup.facts[f]));
        outcome.share += recalled / static_cast<double>(setup.facts.size());
        outcome.facts[kind] += 1.0;
        outcome.asked[kind] += asked[f];
        outcome.recalled[kind] += recalled;
    }
    return outcome;
}

struct Figures {
    std::vector<double> shares[kSchedules]; // by schedule
    Outcome sums[kSchedules]; // over the pupils
    void Add(int schedule, const Outcome& outcome)
    {
        shares[schedule].push_back(outcome.share);
        for (int k = 0; k < kKinds; ++k) {
            sums[schedule].facts[k] += outcome.facts[k];
            sums[schedule].asked[k] += outcome.asked[k];
            sums[schedule].recalled[k] += outcome.recalled[k];
        }
    }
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

    const char* models[] = { "stability", "actr" };
    bool allMet = true;
    std::printf("%d pupils, seed %u, %zu facts, fluency time %d s, %d a day for %d school days, then %d days "
                "without practice: the share recalled within the fluency time (mean over the pupils)\n",
        pupils, seed, setup.facts.size(), fluencySeconds, kPerDay, kSchoolDays, kRestDays);
    std::printf("%-9s %9s %9s %9s %7s %8s %9s %9s\n", "model", "practice", "shuffled", "misses", "gain", "ahead",
        "ceiling", "before");
    Figures byModel[2];
    for (int m = 0; m < 2; ++m) {
        Figures& figures = byModel[m];
        int ahead = 0;
        for (int n = 0; n < pupils; ++n) {
            const Pupil pupil = MakePupil(n, pupils, seed, setup.facts);
            double share[kSchedules] = {};
            for (int s = 0; s < kSchedules; ++s) {
                std::unique_ptr<Learner> learner;
                if (m == 0)
                    learner = std::make_unique<TwoComponentLearner>(pupil);
                else
                    learner = std::make_unique<ActrLearner>(pupil);
                const std::string folder
                    = scratch + "/" + models[m] + "/" + std::to_string(n) + "/" + kScheduleNames[s] + "/";
                const Outcome outcome = Simulate(pupil, *learner, static_cast<Schedule>(s), folder, setup);
                share[s] = outcome.share;
                figures.Add(s, outcome);
            }
            ahead += share[0] > std::max(share[1], share[2]) ? 1 : 0;
        }
        const double better = std::max(figures.Mean(1), figures.Mean(2));
        const double gain = better > 0.0 ? figures.Mean(0) / better : 0.0;
        allMet = allMet && gain >= 1.5;
        std::printf("%-9s %8.1f%% %8.1f%% %8.1f%% %6.2fx %5d/%-2d %8.1f%% %8.1f%%\n", models[m], 100 * figures.Mean(0),
            100 * figures.Mean(1), 100 * figures.Mean(2), gain, ahead, pupils, 100 * figures.Mean(3),
            100 * figures.Mean(4));
    }
    std::filesystem::remove_all(scratch);
    // The kinds are the pupils', the same under both models.
    const Outcome& kinds = byModel[0].sums[0];
    const double facts = kinds.facts[0] + kinds.facts[1] + kinds.facts[2];
    std::printf(
        "\nby kind of fact, over all pupils: problems asked per fact / share recalled within the fluency time\n");
    std::printf("%-19s %15s %15s %15s\n", "", "known before", "counted at once", "counted slowly");
    std::printf("%-19s %14.0f%% %14.0f%% %14.0f%%\n", "share of the set", 100.0 * kinds.facts[0] / facts,
        100.0 * kinds.facts[1] / facts, 100.0 * kinds.facts[2] / facts);
    for (int m = 0; m < 2; ++m) {
        for (int s = 0; s < kSchedules - 1; ++s) {
            const Outcome& sum = byModel[m].sums[s];
            std::printf("%-9s %-9s", s == 0 ? models[m] : "", kScheduleNames[s]);
            for (int k = 0; k < kKinds; ++k) {
                const double n = std::max(1.0, sum.facts[k]);
                std::printf("   %5.1f / %4.0f%%", sum.asked[k] / n, 100.0 * sum.recalled[k] / n);
            }
            std::printf("\n");
        }
    }
    std::printf("gain: practice over the better of shuffled and misses; ahead: pupils for whom the practice did\n"
                "better than both; ceiling: a schedule that sees the simulated memory (no program can);\n"
                "before: without any practice, what the pupils knew before school, on the same day;\n"
                "counted at once: counted within half the fluency time, which the records cannot tell from a recall\n");
    std::printf("goal (at least 1.5x on each model): %s\n", allMet ? "met" : "not met");
    return 0;
}
