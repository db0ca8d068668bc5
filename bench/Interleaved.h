#pragma once

// Each thing an office waits for, timed as it is waited for, against a budget of its own: the
// time a cashier or an office would call instant or quick on this class of machine (kBudgets).
// Where a plain floor exists, it is measured in turn in the same process: a pass of the figure,
// a pass of the floor, then the other way round, for several rounds, so that both see the
// machine as it is at that moment. A floor is the plainest code reaching the same end: raw
// SQLite with the same statements, rows, files, syncs and renames, or a plain Qt list; never a
// copy of a structure of the program. A run measured at several sizes is held to grow within
// 1.2 times of its work. Each pair is a benchmark of its own (its name can be chosen with
// --benchmark_filter); the program ends with one table of every pair measured: its budget, the
// median of its figure and their spread, and the median ratio to its floor with their range.
// When PLATEWELL_BENCH_TABLE names a file, the rows are added to it too, so that scripts/bench
// can print one table of every program's pairs at the end (platewell_bench_table).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <vector>

namespace bench {

// The goals a pair is held to besides its budget: the figure within 1.5 times its floor, where
// it has one, and a figure at a larger size within 1.2 times of growing as its work does.
inline constexpr double kBoundGoal = 1.5;
inline constexpr double kScalingGoal = 1.2;

// What each wait may take, by the start of its pair's name: `ms` for one item of a pass (a
// scan, a key) and `per10k` more for each 10,000 entries of its size (a run, an import), or of
// its work where the pair tells it (the lines an export writes).
struct Budget {
    const char* name;
    double ms;
    double per10k = 0;
};
inline constexpr double kInstant = 10; // a scan at the register
inline constexpr double kKey = 50;     // a key in a picker or a search
inline constexpr double kWindow = 300; // a window opening, a list shown whole
inline constexpr double kRun = 2000;   // a run, for each 10,000 entries
inline constexpr Budget kBudgets[] = {
    {"RegisterScan", kInstant},
    {"RegisterLookup", kInstant},
    {"ServerScan", kInstant},
    {"ServerStations", kInstant},
    {"RegisterNameKey", kKey},
    {"AccountManagerSearchKey", kKey},
    {"FamilyStudentSearchKey", kKey},
    {"DepositFinderKey", kKey},
    {"AccountManagerOpening", kWindow},
    {"AccountManagerFreeListing", kWindow},
    {"AccountManager_", kWindow},
    {"History_StudentList", kWindow},
    {"HistoryStudentList", kWindow},
    {"HistoryDayListing", kWindow},
    {"History_Opening", kWindow},
    {"Register_Opening", kWindow},
    {"MealReportList", kWindow},
    {"Lists_", kWindow},
    {"ShowAllStudents", kWindow},
    {"RemoveBalanceAtOrAboveZero", kWindow},
    {"SortBy", kWindow},
    {"ApplicationGrid", kWindow},
    // The start-up check of the data file, before the first window.
    {"DataFileCheck", 2000},
    // From the program's start to the launcher painted.
    {"StartUp", 2000},
    // One history query for each account listed: a run.
    {"MealStats", 0, kRun},
    {"MealReportRun", 0, kRun},
    {"DepositRun", 0, kRun},
    {"Import", 0, kRun},
    {"ChangeData", 0, kRun},
    {"ChangeStatusToP1", 0, kRun},
    {"GeneratePINs", 0, kRun},
    {"ResetList", kWindow},
    // Checks the whole data file first (a million history rows), as the backup copy does.
    {"YearEndCarryOver", 20000},
    {"RecordInfoExport", 0, kRun},
    {"SNACS", 0, kRun},
    {"UploadFile", 0, kRun},
    // A million history rows copied out to text; the data file copied whole.
    {"HistoryTextBackup", 20000},
    {"HistoryTextRestore", 0, kRun},
    {"BackupCopy", 20000},
};

// The budget of a pair of this name and size, or 0 when it has none.
inline double budgetOf(const std::string& name, long long size)
{
    const Budget* found = nullptr;
    for (const Budget& b : kBudgets) {
        const size_t length = std::strlen(b.name);
        if (name.compare(0, length, b.name) == 0 && (!found || length > std::strlen(found->name)))
            found = &b;
    }
    return found ? found->ms + found->per10k * double(size) / 10000 : 0;
}

// One side of a pair: `before` and `after` run untimed around each pass (filling a queue,
// undoing a run's writes), `pass` is what is measured; a floor with no pass: the pair has none.
// `elsewhere` answers the processor milliseconds spent so far by another process the pass works
// through (a server), counted in with the pass's own.
struct Side {
    std::function<void()> pass;
    std::function<void()> before = {};
    std::function<void()> after = {};
    std::function<double()> elsewhere = {};
};

// What a pair measures, made when the pair runs (so that its data is made in the order the
// pairs run, and freed after them). `same` checks the end state the run reached (the rows it
// left) after the rounds and answers what is wrong, or nothing.
struct Sides {
    Side figure;
    Side bound; // the floor
    std::function<std::string()> same = {};
    // Items in one pass (scans, keys): the table shows the time of one item.
    double items = 1;
    // The work of one pass (rows, lines), for the growth from one size to another, asked after
    // the rounds; none: the size.
    std::function<double()> work = {};
    // The work is what the bound takes: a run whose work is the same at every size (a scan,
    // whatever the length of the queue) grows only as the engine's own work for it grows.
    bool workIsBound = false;
};

struct Pair {
    std::string name;    // the benchmark's name, with no blanks: "RegisterScan"
    std::string caption; // the table's: "register scan"
    long long size = 0;  // in the table's caption, and the work when the pair names none
    std::function<Sides()> make;
    double goal = kBoundGoal;
    int warmups = 1; // untimed passes of each side before the rounds
    // Rounds of a pair whose passes are short and so vary more; 0: the program's number.
    int rounds = 0;
    // A run measured at several sizes (its growth judged from the smallest to the largest):
    // the sides of every size made by `makeAt` and kept at once, and in each round every
    // pass of every size measured in turn, so that a growth stands on rounds taken seconds
    // apart on the same machine, not on two pairs taken minutes apart. Made with growth().
    std::vector<long long> sizes = {};
    std::function<Sides(long long)> makeAt = {};
};

struct Result {
    std::string program;
    std::string caption;
    long long size = 0;
    double goal = kBoundGoal;
    double budgetMs = 0; // for one item
    double work = 0;
    double items = 1;
    std::vector<double> figure, bound;       // ms of each round's pass, on the clock
    std::vector<double> figureCpu, boundCpu; // and of the processor
    std::string differs;                     // what `same` found, when it found anything
    std::string failed;                      // why the pair could not be measured
    // The growth run whose rounds this size shares with its other sizes, round for round;
    // empty for a pair of one size.
    std::string together;
    bool workIsBound = false; // the growth is judged against the bound's own, round by round
    // The share of the processors' time the host took for other work (the kernel's "steal")
    // while the pair's rounds ran, on the processors the benchmark may run on.
    double stolen = 0;

    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    static std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b)
    {
        std::vector<double> r;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
        return r;
    }
    // Half the range of the values, as a share of their median.
    static double spread(const std::vector<double>& v)
    {
        const double m = median(v);
        if (v.empty() || m <= 0)
            return 0;
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return (*hi - *lo) / 2 / m;
    }
    // The ranks (from 0, in the sorted values) of the interval that holds the median of what
    // n rounds measure with at least 90 % confidence, by the count of rounds on either side of
    // it alone (no shape of the spread assumed): none under 5 rounds.
    static std::pair<size_t, size_t> medianInterval(size_t n)
    {
        // The chance that at most j of n rounds fall under the median, taken from j = 0 up.
        double below = 0;
        double term = std::pow(0.5, double(n));
        size_t j = 0;
        while (j < n && below + term <= 0.05) {
            below += term;
            term = term * double(n - j) / double(j + 1);
            ++j;
        }
        if (j == 0)
            return {1, 0};
        return {j - 1, n - j};
    }
    // Whether the rounds tell on which side of its budget the figure's time an item lies, and
    // on which side of its goal the median ratio to the floor lies: the whole interval that
    // holds the median above the limit, or none of it. A pair left in doubt takes more rounds.
    bool settled() const
    {
        if (!failed.empty())
            return true;
        const auto clear = [](std::vector<double> v, double limit) {
            std::sort(v.begin(), v.end());
            const auto [lo, hi] = medianInterval(v.size());
            // Too few rounds to tell (fewer than 5, as asked): the number asked is kept.
            return lo > hi || v[lo] > limit || v[hi] <= limit;
        };
        std::vector<double> each = figure;
        for (double& ms : each)
            ms /= items;
        return clear(each, budgetMs) && (!hasFloor() || clear(ratios(figure, bound), goal));
    }
    bool hasFloor() const { return !bound.empty(); }
    double ratio() const { return median(ratios(figure, bound)); }
    bool withinBudget() const { return budgetMs > 0 && median(figure) / items <= budgetMs; }
    bool met() const
    {
        return failed.empty() && differs.empty() && withinBudget() &&
               (!hasFloor() || ratio() <= goal);
    }
};

inline std::string captionOf(const Result& r)
{
    std::string caption = r.caption;
    if (r.size > 0)
        caption += " (" + std::to_string(r.size) + ")";
    return caption;
}

inline std::vector<Pair>& pairs()
{
    static std::vector<Pair> all;
    return all;
}

inline std::vector<Result>& results()
{
    static std::vector<Result> all;
    return all;
}

inline std::string& programName()
{
    static std::string name;
    return name;
}

inline int& rounds()
{
    static int count = 5;
    return count;
}

// Takes this harness's own arguments (--rounds=N) out of the command line and names the
// program for its rows; the rest is Google Benchmark's.
inline void takeArguments(int& argc, char** argv)
{
    if (argc > 0) {
        const char* slash = std::strrchr(argv[0], '/');
        programName() = slash ? slash + 1 : argv[0];
    }
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds() = std::max(1, std::atoi(argv[i] + 9));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

inline std::string loadAverage()
{
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    char text[64] = "?";
    if (file) {
        if (!std::fgets(text, sizeof text, file))
            text[0] = 0;
        std::fclose(file);
    }
    std::string load(text);
    while (!load.empty() && (load.back() == '\n' || load.back() == ' '))
        load.pop_back();
    return load;
}

// The kernel's count of clock ticks, and of those the host took for other work ("steal"),
// on the processors this process may run on.
struct Ticks {
    unsigned long long total = 0;
    unsigned long long stolen = 0;

    static Ticks now()
    {
        Ticks ticks;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return ticks;
        std::FILE* file = std::fopen("/proc/stat", "r");
        if (!file)
            return ticks;
        char line[512];
        while (std::fgets(line, sizeof line, file)) {
            // "cpuN user nice system idle iowait irq softirq steal ...": the machine's own
            // line ("cpu ", the sum of every processor's) is left out.
            if (std::strncmp(line, "cpu", 3) != 0 || line[3] < '0' || line[3] > '9')
                continue;
            int processor = -1;
            unsigned long long f[8] = {};
            if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &processor,
                            &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]) != 9 ||
                processor < 0 || processor >= CPU_SETSIZE || !CPU_ISSET(processor, &allowed))
                continue;
            for (const unsigned long long v : f)
                ticks.total += v;
            ticks.stolen += f[7];
        }
        std::fclose(file);
        return ticks;
    }
    // The share of the ticks since `before` that the host took.
    double stolenSince(const Ticks& before) const
    {
        const unsigned long long ticks = total - before.total;
        return ticks > 0 ? double(stolen - before.stolen) / double(ticks) : 0;
    }
};

inline double processMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Runs one pass of a side, and answers its clock and processor milliseconds.
inline std::pair<double, double> timePass(const Side& side)
{
    if (side.before)
        side.before();
    const double otherCpu = side.elsewhere ? side.elsewhere() : 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = processMs();
    side.pass();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpuMs = processMs() - cpu + (side.elsewhere ? side.elsewhere() - otherCpu : 0);
    if (side.after)
        side.after();
    return {ms, cpuMs};
}

// The rounds of one pair, of one size or of several: in even rounds each size's figure then
// its bound, from the smallest size up; in odd rounds the other way round, from the largest
// size down, bound first, so that no side always runs on another's warm caches or on a machine
// another left busy. Each size answers its own result.
inline std::vector<Result> runSizes(const Pair& pair)
{
    const bool several = !pair.sizes.empty();
    const std::vector<long long> sizes = several ? pair.sizes : std::vector{pair.size};
    std::vector<Sides> sides;
    std::vector<Result> results;
    for (const long long size : sizes) {
        sides.push_back(several ? pair.makeAt(size) : pair.make());
        Result result;
        result.program = programName();
        result.caption = pair.caption;
        result.size = size;
        result.goal = pair.goal;
        result.budgetMs = budgetOf(pair.name, size);
        result.items = sides.back().items;
        result.workIsBound = sides.back().workIsBound;
        if (several)
            result.together = pair.name;
        results.push_back(std::move(result));
    }
    for (int i = 0; i < pair.warmups; ++i)
        for (const Sides& s : sides) {
            timePass(s.figure);
            if (s.bound.pass)
                timePass(s.bound);
        }
    // The passes of a round in their order: (size, is the figure).
    std::vector<std::pair<size_t, bool>> order;
    for (size_t k = 0; k < sides.size(); ++k) {
        order.emplace_back(k, true);
        if (sides[k].bound.pass)
            order.emplace_back(k, false);
    }
    // A pair whose rounds leave its verdict in doubt (its goal inside the interval its median
    // ratio lies in) takes more rounds, one at a time, up to three times its number: so that
    // a verdict near the goal stands on enough rounds to be told the same in the next run,
    // and a clear one takes no longer than it needs.
    const int count = std::max(rounds(), pair.rounds);
    const auto settled = [&] {
        return std::all_of(results.begin(), results.end(),
                           [](const Result& r) { return r.settled(); });
    };
    const Ticks started = Ticks::now();
    for (int round = 0; round < count || (round < 3 * count && !settled()); ++round) {
        for (const auto& [k, isFigure] : order) {
            Result& result = results[k];
            const auto [ms, cpu] = timePass(isFigure ? sides[k].figure : sides[k].bound);
            (isFigure ? result.figure : result.bound).push_back(ms);
            (isFigure ? result.figureCpu : result.boundCpu).push_back(cpu);
        }
        std::reverse(order.begin(), order.end());
    }
    const double stolen = Ticks::now().stolenSince(started);
    for (size_t k = 0; k < sides.size(); ++k) {
        Result& result = results[k];
        result.stolen = stolen;
        result.work = sides[k].workIsBound && result.hasFloor() ? Result::median(result.bound)
                      : sides[k].work                           ? sides[k].work()
                                                                : double(result.size);
        // A run that tells the entries it handled (the lines of its file) is given its time
        // for them, not for the students of its data file.
        if (sides[k].work)
            result.budgetMs = budgetOf(pair.name, std::llround(result.work));
        if (sides[k].same)
            result.differs = sides[k].same();
    }
    return results;
}

// Registers a pair at namespace scope: `const bool ... = bench::pair({...});`.
inline bool pair(Pair p)
{
    pairs().push_back(std::move(p));
    return true;
}

// Registers a run measured at several sizes in the same rounds, its growth judged from the
// smallest size to the largest: `const bool ... = bench::growth({...}, {5000, 50000}, make);`,
// the pair's own size and make left out.
inline bool growth(Pair p, std::vector<long long> sizes, std::function<Sides(long long)> makeAt)
{
    std::sort(sizes.begin(), sizes.end());
    p.size = sizes.front();
    p.sizes = std::move(sizes);
    p.makeAt = std::move(makeAt);
    pairs().push_back(std::move(p));
    return true;
}

// Makes each pair a benchmark; called once the data the pairs need can be made.
inline void registerPairs()
{
    for (const Pair& p : pairs()) {
        std::string name = p.name;
        if (p.size > 0 && p.sizes.empty())
            name += "/" + std::to_string(p.size);
        benchmark::RegisterBenchmark(
            name.c_str(),
            [p](benchmark::State& state) {
                for (auto _ : state) {
                    try {
                        std::vector<Result> sized = runSizes(p);
                        // Google Benchmark's own line tells the largest size.
                        const Result& r = sized.back();
                        state.SetIterationTime(Result::median(r.figure) / 1000.0);
                        state.counters["budget_ms"] = r.budgetMs;
                        if (r.hasFloor()) {
                            state.counters["floor_ms"] = Result::median(r.bound);
                            state.counters["ratio"] = r.ratio();
                        }
                        for (Result& each : sized) {
                            if (!each.differs.empty())
                                std::fprintf(stderr, "%s: %s\n", captionOf(each).c_str(),
                                             each.differs.c_str());
                            results().push_back(std::move(each));
                        }
                    } catch (const std::exception& e) {
                        state.SkipWithError(e.what());
                        // A pair that could not be measured is a goal not met, in the table
                        // as in the count, never a row left out.
                        Result failed;
                        failed.program = programName();
                        failed.caption = p.caption;
                        failed.size = p.sizes.empty() ? p.size : 0;
                        failed.goal = p.goal;
                        failed.budgetMs = budgetOf(p.name, failed.size);
                        failed.failed = e.what();
                        results().push_back(std::move(failed));
                    }
                }
            })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// ---- The table ---------------------------------------------------------------------------

// A figure or bound of one item: milliseconds, or microseconds when that is under 1 ms.
inline std::string timeText(double ms)
{
    char text[32];
    if (ms < 1)
        std::snprintf(text, sizeof text, "%.1f us", ms * 1000);
    else
        std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

// One row a pair: its budget, the figure, its spread, the ratio to its floor where it has one,
// and its verdict last; then the growth of each caption measured at two sizes or more, from its
// smallest size to its largest, against the growth of the work.
inline void printTable(const std::vector<Result>& all)
{
    if (all.empty())
        return;
    std::printf("\n%-46s %10s %10s %5s %10s %6s %11s %3s %5s  %s\n", "wait (size)", "budget",
                "figure", "+-%", "floor", "ratio", "range", "n", "host", "met");
    int unmet = 0;
    const bool programs = std::any_of(
        all.begin(), all.end(), [&](const Result& r) { return r.program != all.front().program; });
    const std::string* program = nullptr;
    for (const Result& r : all) {
        if (programs && (!program || *program != r.program)) {
            std::printf("%s:\n", r.program.c_str());
            program = &r.program;
        }
        std::string verdict = r.met() ? "yes" : "no";
        if (!r.failed.empty())
            verdict += " (the pair failed: " + r.failed + ")";
        if (!r.differs.empty())
            verdict += " (" + r.differs + ")";
        if (r.budgetMs <= 0)
            verdict += " (no budget)";
        else if (!r.withinBudget())
            verdict += " (over its budget)";
        else if (r.hasFloor() && r.ratio() > r.goal)
            verdict += " (over its floor's goal)";
        unmet += r.met() ? 0 : 1;
        char floor[16] = "-", ratio[16] = "-", range[32] = "-";
        if (r.hasFloor()) {
            const std::vector<double> v = Result::ratios(r.figure, r.bound);
            const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            std::snprintf(floor, sizeof floor, "%s",
                          timeText(Result::median(r.bound) / r.items).c_str());
            std::snprintf(ratio, sizeof ratio, "%.2f", r.ratio());
            std::snprintf(range, sizeof range, "%.2f-%.2f", *lo, *hi);
        }
        std::printf("%-46s %10s %10s %4.0f%% %10s %6s %11s %3zu %4.0f%%  %s\n",
                    captionOf(r).c_str(), timeText(r.budgetMs).c_str(),
                    timeText(Result::median(r.figure) / r.items).c_str(),
                    100 * Result::spread(r.figure), floor, ratio, range, r.figure.size(),
                    100 * r.stolen, verdict.c_str());
    }
    // Growth: each round's per-item time of the figure at the largest size over the smallest
    // (the two measured in the same round), over the work's growth: the size's or the lines
    // written, or the bound's own growth in that round where that is larger or where the work
    // is what the bound takes (a scan's work is the same whatever the queue's length). Its
    // median is the verdict.
    std::map<std::string, std::vector<const Result*>> sized;
    std::vector<std::string> order;
    for (const Result& r : all) {
        if (r.together.empty())
            continue;
        auto& list = sized[r.program + "\t" + r.together];
        if (list.empty())
            order.push_back(r.program + "\t" + r.together);
        list.push_back(&r);
    }
    bool heading = false;
    for (const std::string& key : order) {
        auto list = sized[key];
        if (list.size() < 2)
            continue;
        std::sort(list.begin(), list.end(),
                  [](const Result* a, const Result* b) { return a->size < b->size; });
        const Result& small = *list.front();
        const Result& large = *list.back();
        std::vector<double> grew, boundGrew, work, relative;
        const size_t count = std::min(small.figure.size(), large.figure.size());
        for (size_t i = 0; i < count; ++i) {
            const auto growth = [&](const std::vector<double>& s, const std::vector<double>& l) {
                return s[i] > 0 ? (l[i] / large.items) / (s[i] / small.items) : 0;
            };
            grew.push_back(growth(small.figure, large.figure));
            const bool floors = small.hasFloor() && large.hasFloor();
            boundGrew.push_back(floors ? growth(small.bound, large.bound) : 0);
            // The bound does exactly the run's work: where the engine's own part of it grows
            // faster than the rows counted (a sort, a larger tree), the run is not held to
            // grow less than its floor does.
            const double counted = (large.work / large.items) / (small.work / small.items);
            work.push_back(large.workIsBound && floors ? boundGrew.back()
                                                       : std::max(counted, boundGrew.back()));
            relative.push_back(work.back() > 0 ? grew.back() / work.back() : 0);
        }
        if (!heading) {
            std::printf("\n%-46s %9s %9s %9s %5s  %s\n", "growth (smallest to largest size)",
                        "figure", "floor", "work", "+-%",
                        "within 1.2x of the work's (median, range)");
            heading = true;
        }
        const double median = Result::median(relative);
        const bool met = !relative.empty() && median <= kScalingGoal;
        unmet += met ? 0 : 1;
        const auto [lo, hi] = relative.empty()
                                  ? std::pair{0.0, 0.0}
                                  : std::pair{*std::min_element(relative.begin(), relative.end()),
                                              *std::max_element(relative.begin(), relative.end())};
        const std::string sizes = small.caption + " (" + std::to_string(small.size) + " to " +
                                  std::to_string(large.size) + ")";
        std::printf("%-46s %8.2fx %8.2fx %8.2fx %4.0f%%  %s (%.2f, %.2f-%.2f)\n", sizes.c_str(),
                    Result::median(grew), Result::median(boundGrew), Result::median(work),
                    100 * Result::spread(grew), met ? "yes" : "no", median, lo, hi);
    }
    std::printf("\ngoals met: %s (%d not met)\n", unmet == 0 ? "all" : "not all", unmet);
}

// ---- The rows kept for the table of every program -----------------------------------------

inline void appendRows(const std::vector<Result>& all)
{
    const char* path = std::getenv("PLATEWELL_BENCH_TABLE");
    if (!path || !*path || all.empty())
        return;
    std::FILE* file = std::fopen(path, "a");
    if (!file)
        return;
    const auto list = [file](const std::vector<double>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            std::fprintf(file, "%s%.6g", i ? "," : "", v[i]);
        std::fputc('\t', file);
    };
    for (const Result& r : all) {
        // The differences are one line of text with no tab.
        const auto oneLine = [](std::string text) {
            std::replace(text.begin(), text.end(), '\t', ' ');
            std::replace(text.begin(), text.end(), '\n', ' ');
            return text;
        };
        const std::string differs = oneLine(r.differs);
        std::fprintf(file, "%s\t%s\t%lld\t%.6g\t%.6g\t%.6g\t%.6g\t", r.program.c_str(),
                     r.caption.c_str(), r.size, r.goal, r.budgetMs, r.work, r.items);
        list(r.figure);
        list(r.bound);
        list(r.figureCpu);
        list(r.boundCpu);
        std::fprintf(file, "%s\t%s\t%d\t%s\t%.6g\n", differs.c_str(), r.together.c_str(),
                     r.workIsBound ? 1 : 0, oneLine(r.failed).c_str(), r.stolen);
    }
    std::fclose(file);
}

inline std::vector<Result> readRows(const char* path)
{
    std::vector<Result> all;
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return all;
    std::string line;
    const auto numbers = [](const std::string& text) {
        std::vector<double> v;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(',', at);
            if (end == std::string::npos)
                end = text.size();
            v.push_back(std::strtod(text.substr(at, end - at).c_str(), nullptr));
            at = end + 1;
        }
        return v;
    };
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        std::vector<std::string> fields;
        for (size_t at = 0;;) {
            const size_t end = line.find('\t', at);
            fields.push_back(line.substr(at, end == std::string::npos ? end : end - at));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        line.clear();
        if (fields.size() < 12)
            continue;
        Result r;
        r.program = fields[0];
        r.caption = fields[1];
        r.size = std::strtoll(fields[2].c_str(), nullptr, 10);
        r.goal = std::strtod(fields[3].c_str(), nullptr);
        r.budgetMs = std::strtod(fields[4].c_str(), nullptr);
        r.work = std::strtod(fields[5].c_str(), nullptr);
        r.items = std::strtod(fields[6].c_str(), nullptr);
        r.figure = numbers(fields[7]);
        r.bound = numbers(fields[8]);
        r.figureCpu = numbers(fields[9]);
        r.boundCpu = numbers(fields[10]);
        r.differs = fields[11];
        if (fields.size() >= 14) {
            r.together = fields[12];
            r.workIsBound = fields[13] == "1";
        }
        if (fields.size() >= 15)
            r.failed = fields[14];
        if (fields.size() >= 16)
            r.stolen = std::strtod(fields[15].c_str(), nullptr);
        all.push_back(std::move(r));
    }
    std::fclose(file);
    return all;
}

// The end of a program's run: its own table, and its rows for the table of every program.
inline void finishPairs()
{
    printTable(results());
    appendRows(results());
}

} // namespace bench
