/*
 * Checks level files by loading and linting them and then letting the game itself play them in
 * headless child processes. RunLevelCheck collects the files, fills a LevelCheckReport and sorts
 * it. PlayLevels then runs a queue of jobs, each leaving a trace that ReadRunTrace turns into
 * statistics on the report. Last come the framing and bot findings, the Markdown tables from
 * FormatCheckTable, the list of findings and the exit status. The sort has to come before the
 * runs, because jobs refer to levels by their index in the report.
 */
#include "content/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "content/CurvePlot.h"
#include "content/GameplayLooks.h"
#include "platform/app/CommandLine.h"
#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"

#ifndef __EMSCRIPTEN__
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
// posix_spawn takes the environment as an argument; passing this one gives the child the checker's
// own variables.
extern char** environ;
#endif

int LevelCheckEntry::Wins() const {
    int n = 0;
    for (const LevelRunStats& r : runs) n += r.won ? 1 : 0;
    return n;
}

// A failed run is stored without a win and so lowers the rate: 6 wins, 1 loss and 1 failure give 6
// / 8 = 0.75. Without runs the rate is 0, which avoids a division by zero.
double LevelCheckEntry::WinRate() const { return runs.empty() ? 0.0 : double(Wins()) / double(runs.size()); }

// Returns false only when the file cannot be opened. A trace without a result still returns true
// with hasResult unset, as when a run reaches its time limit, so callers cannot take true to mean
// that the level was decided.
bool ReadRunTrace(const std::string& path, LevelRunStats& out) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    out = LevelRunStats{};
    // Holds the balls in flight: false from the shot on, true once the ball has touched something
    // that counts. Erasing the entry on return keeps an old hit from being credited to the next
    // shot with that id.
    std::map<int64_t, bool> hitSinceShot;  // balls are pooled: a ball id is reused after its return
    std::string line;
    char buf[4096];
    double lastT = 0;
    while (std::fgets(buf, sizeof buf, f)) {
        line += buf;
        // A line longer than the buffer arrives in pieces and is joined until its newline comes. A
        // last line without a newline, such as one cut off when the process died, is never parsed.
        if (line.empty() || line.back() != '\n') continue;
        Json ev;
        if (ParseJson(line, ev) && ev.is_object() && ev.contains("ev") && ev["ev"].is_string()) {
            const std::string name = ev["ev"].get<std::string>();
            // An event without a time keeps the previous one, so lastT is the time of the latest
            // event that carried one.
            if (ev.contains("t") && ev["t"].is_number()) lastT = ev["t"].get<double>();
            int64_t ball = ev.contains("ball") && ev["ball"].is_number_integer() ? ev["ball"].get<int64_t>() : -1;
            // Only the first usable level_created event sets the framing. An arena that is not an
            // array of four leaves it unknown, and it is then not linted.
            if (name == "level_created" && !out.framing.known && ev.contains("arena_px") && ev["arena_px"].is_array() &&
                ev["arena_px"].size() == 4) {
                out.framing.known = true;
                for (int k = 0; k < 4; ++k)
                    out.framing.arena[k] = ev["arena_px"][k].is_number() ? ev["arena_px"][k].get<float>() : 0.0f;
                out.framing.hudBottom = ev.contains("hud_bottom_px") && ev["hud_bottom_px"].is_number()
                                            ? ev["hud_bottom_px"].get<float>()
                                            : 0.0f;
            } else if (name == "drag_begin") {
                ++out.bursts;
            } else if (name == "shot") {
                ++out.balls;
                hitSinceShot[ball] = false;
            } else if (name == "contact") {
                std::string kind = ev.value("kind", "");
                // Contacts of other kinds do not count as hits. If ball 3 is shot, meets only a
                // wall and returns, returnedNoHit goes up; if it is shot again, touches a block
                // and returns, only `returned` does, which makes one of two balls without a hit.
                if (kind == "block" || kind == "turtle" || kind == "stuck") hitSinceShot[ball] = true;
            } else if (name == "ball_return") {
                ++out.returned;
                auto it = hitSinceShot.find(ball);
                // A return whose shot was not seen counts as returned but not as a miss.
                if (it != hitSinceShot.end() && !it->second) ++out.returnedNoHit;
                hitSinceShot.erase(ball);
            } else if (name == "lose_hit") {
                ++out.blocksLeft;
            } else if (name == "result" && !out.hasResult) {
                out.hasResult = true;
                out.won = ev.value("win", false);
                // lastT already includes this event's own time, since it is read before the event
                // names are compared. Later results are ignored.
                out.time = lastT;
            }
        }
        line.clear();
    }
    std::fclose(f);
    // An undecided run lasts until its last timed event, so it still enters the median time.
    if (!out.hasResult) out.time = lastT;
    return true;
}

namespace {

// Takes its own copy, because it sorts. With 8 values the median is the 4th smallest, and p90 has
// rank ceil(7.2) = 8, the largest. With so few runs p90 is simply the worst one.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest value with at least p of the runs at or below it.
    size_t rank = static_cast<size_t>(std::ceil(p * double(v.size())));
    if (rank < 1) rank = 1;
    return v[std::min(rank, v.size()) - 1];
}

std::string Num(double v, int decimals = 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Rounds to whole percent, with exact halves going to the even digit: 5 of 8 is 62.5 and prints
// 62%, while 3 of 8 is 37.5 and prints 38%.
std::string Percent(double rate) { return Num(rate * 100.0) + "%"; }

// The warning and error lines the loader logs while it reads one file; they become findings.
class LoaderFaults : public LogSink {
public:
    // Listens to the log for exactly as long as the object lives. RunLevelCheck makes one per file
    // inside its loop, so the collected lines belong to that file alone.
    LoaderFaults() { Log::AddSink(this); }
    ~LoaderFaults() override { Log::RemoveSink(this); }
    void Write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Info) return;
        lines.emplace_back(text);
        levels.push_back(level);
    }
    // Parallel to `levels`: entry i of one belongs to entry i of the other, so both must grow
    // together.
    std::vector<std::string> lines;
    std::vector<LogLevel> levels;
};

// `chunks` and `bonus` run in parallel. Level numbers in them count from 1, while positions in
// `names` count from 0.
struct Sequence {
    std::vector<std::string> names;  // level names in play order
    std::vector<LevelChunkInfo> chunks;
    std::vector<std::vector<int>> bonus;  // per chunk, level numbers
};

// The play order and chunks of content/settings/LevelsManager.json (empty when absent).
Sequence ReadSequence() {
    Sequence s;
    std::string text;
    Json json;
    if (!Content::ReadText("settings/LevelsManager.json", text) || !ParseJson(text, json) || !json.is_object())
        return s;
    if (json.contains("levels") && json["levels"].is_array())
        for (const Json& n : json["levels"])
            if (n.is_string()) {
                std::string name = n.get<std::string>();
                // Template names carry a folder that level data does not: "Level/Intro" becomes
                // "Intro", which can then be compared with a level's own name.
                if (name.rfind("Level/", 0) == 0) name = name.substr(6);
                s.names.push_back(name);
            }
    if (json.contains("chunks") && json["chunks"].is_array())
        for (const Json& c : json["chunks"]) {
            if (!c.is_object()) continue;
            LevelChunkInfo info;
            info.type = c.value("levelChunkType", "");
            // A range is taken only as exactly two integers. Otherwise the chunk keeps its default
            // range but is still added below, so the chunks after it keep their numbers.
            if (c.contains("chunkLevels") && c["chunkLevels"].is_array() && c["chunkLevels"].size() == 2 &&
                c["chunkLevels"][0].is_number_integer() && c["chunkLevels"][1].is_number_integer()) {
                info.first = c["chunkLevels"][0].get<int>();
                info.last = c["chunkLevels"][1].get<int>();
            }
            std::vector<int> bonus;
            if (c.contains("bonusLevels") && c["bonusLevels"].is_array())
                for (const Json& b : c["bonusLevels"])
                    if (b.is_number_integer()) bonus.push_back(b.get<int>());
            s.chunks.push_back(info);
            s.bonus.push_back(bonus);
        }
    return s;
}

#ifndef __EMSCRIPTEN__
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Looks at the folder itself, not at folders inside it, and a folder that cannot be opened yields
// no files. The size test leaves out a file called just ".json". Sorting makes the result
// repeatable, since readdir promises no order.
std::vector<std::string> JsonFilesIn(const std::string& dir) {
    std::vector<std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0)
                files.push_back(dir + (dir.back() == '/' ? "" : "/") + n);
        }
        ::closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string SelfExecutable() {
    char buf[4096];
    // The link names the running binary, so the runs use the same build as the checker. readlink
    // writes no terminator, hence the byte held back here and the zero set below.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "ricochet";
    buf[n] = 0;
    return buf;
}

// PlayLevels fills this by position, so the order of the fields matters. `level` is an index into
// the report's levels. Seeded runs leave out the last three fields and keep the default screen.
struct RunJob {
    size_t level;
    int seed;
    std::string dir;  // the run's own save folder and trace
    int width = 720, height = 1280;
    bool framingOnly = false;  // two frames, no bot: how the level is framed on another screen
};

// The screen shapes a level must fit besides the default 720x1280: a tall phone and a tablet.
const int kFramingShapes[][2] = {{1080, 2340}, {1536, 2048}};

// Starts `ricochet --headless --level FILE --autoplay --until-result` for one seed, its output
// discarded (the trace tells what happened).
pid_t SpawnRun(const std::string& exe, const LevelCheckEntry& entry, const RunJob& job,
               const LevelCheckOptions& options) {
    ::mkdir(job.dir.c_str(), 0700);
    // The content root is passed on so that the child reads the same settings and levels as the
    // checker, and each job has its own save folder so that parallel runs do not share progress.
    std::vector<std::string> args = {exe,         "--headless",
                                     "--level",   entry.file,
                                     "--seed",    std::to_string(job.seed),
                                     "--save",    job.dir,
                                     "--trace",   job.dir + "/trace.jsonl",
                                     "--content", Content::Root(),
                                     "--size",    std::to_string(job.width) + "x" + std::to_string(job.height)};
    if (job.framingOnly) {
        args.insert(args.end(), {"--frames", "2"});
    } else {
        // Num without decimals sends whole seconds: a limit of 300 becomes "300", and fractions
        // are rounded.
        args.insert(args.end(), {"--autoplay", "--until-result", "--seconds", Num(options.seconds)});
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so `args` must not change from here until
    // posix_spawn has returned.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without this the children's output would mix with the table on stdout and the progress on
    // stderr.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Failure comes back as the return value, and the pid is then unspecified, so it is set to -1
    // for the caller to test.
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// FTW_DEPTH visits a folder's contents before the folder, which remove needs because it deletes
// only empty folders. FTW_PHYS does not follow symbolic links, so a link is removed and its target
// is left alone.
void RemoveRunDir(const std::string& dir) { ::nftw(dir.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS); }

// Plays every parsed level `seeds` times, `jobs` runs at a time; progress on stderr.
bool PlayLevels(LevelCheckReport& report, const LevelCheckOptions& options) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/ricochet-check-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        Log::Error("Cannot make a temporary folder for the check runs");
        return false;
    }
    std::string root = tmpl;
    std::string exe = SelfExecutable();
    std::vector<RunJob> queue;
    for (size_t i = 0; i < report.levels.size(); ++i) {
        if (!report.levels[i].parsed) continue;
        // Seeds count from 1, so the same options repeat the same runs. With 8 seeds and the two
        // extra screens a level adds 10 jobs, of which only the 8 played ones enter the
        // statistics.
        for (int s = 1; s <= report.seeds; ++s)
            queue.push_back({i, s, root + "/" + std::to_string(i) + "-" + std::to_string(s)});
        for (const auto& shape : kFramingShapes)
            queue.push_back(
                {i, 1, root + "/" + std::to_string(i) + "-" + std::to_string(shape[0]), shape[0], shape[1], true});
    }
    // sysconf gives -1 when it cannot tell the number of cores; the maximum turns that into one
    // job at a time.
    int jobs = options.jobs > 0 ? options.jobs : std::max(1, int(::sysconf(_SC_NPROCESSORS_ONLN)));
    std::map<pid_t, RunJob> running;
    // Seeded runs finished per level. Framing jobs are not counted, so reaching report.seeds means
    // the bot has played them all.
    std::vector<int> done(report.levels.size(), 0);
    size_t next = 0, finished = 0, levelsDone = 0, levelsToPlay = 0;
    for (const LevelCheckEntry& e : report.levels) levelsToPlay += e.parsed ? 1 : 0;
    bool ok = true;
    // Fills the free places, then waits for one child to end and handles it before filling again.
    // At most `jobs` children run at a time, and since results are handled on this one thread the
    // report needs no lock.
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && int(running.size()) < jobs) {
            const RunJob& job = queue[next++];
            pid_t pid = SpawnRun(exe, report.levels[job.level], job, options);
            if (pid < 0) {
                Log::Error("Cannot start " + exe + " for " + report.levels[job.level].file);
                // A job that cannot start is dropped and the others go on, but the result turns
                // false, which makes the check's exit status at least 1.
                ok = false;
                continue;
            }
            running[pid] = job;
        }
        // Nothing is running when the remaining jobs all failed to start, and waiting would then
        // have no child to wait for.
        if (running.empty()) break;
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        auto it = running.find(pid);
        if (it == running.end()) continue;
        // Copied before the erase, which would leave a reference into the map dangling.
        RunJob job = it->second;
        running.erase(it);
        LevelCheckEntry& entry = report.levels[job.level];
        LevelRunStats stats;
        if (job.framingOnly) {
            // A framing job contributes only its arena and HUD measures; it adds no run, so it
            // cannot change the win rate.
            if (ReadRunTrace(job.dir + "/trace.jsonl", stats) && stats.framing.known) {
                stats.framing.screenWidth = job.width;
                stats.framing.screenHeight = job.height;
                entry.framings.push_back(stats.framing);
            }
            RemoveRunDir(job.dir);
            continue;
        }
        // A readable trace is not enough: if the process ended badly its numbers are thrown away.
        // The emptied run is still stored below and counts as not won, and the error finding gives
        // the exit status, or -1 when a signal ended the process.
        if (!ReadRunTrace(job.dir + "/trace.jsonl", stats) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            stats = LevelRunStats{};
            entry.findings.push_back({LintSeverity::Error, "(run)",
                                      "the run with seed " + std::to_string(job.seed) + " failed (exit status " +
                                          std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")"});
        }
        stats.framing.screenWidth = job.width;
        stats.framing.screenHeight = job.height;
        // The seeded runs share one screen size, so the framing is taken from one of them at most;
        // taking it from each would repeat the same findings once per seed.
        if (entry.runs.empty() && stats.framing.known) entry.framings.push_back(stats.framing);
        entry.runs.push_back(stats);
        RemoveRunDir(job.dir);
        ++finished;
        if (++done[job.level] == report.seeds) {
            ++levelsDone;
            std::fprintf(stderr, "[%3zu/%zu] %-24s won %d of %d\n", levelsDone, levelsToPlay, entry.data.name.c_str(),
                         entry.Wins(), int(entry.runs.size()));
        }
    }
    ::rmdir(root.c_str());
    (void)finished;
    return ok;
}
#endif

}  // namespace

std::string FormatCheckTable(const LevelCheckReport& report) {
    std::string out;
    out +=
        "| # | Level | Chunk | Mode | Win | Bursts to win (median / p90) | Balls to win (median / p90) | "
        "Time to result, s (median) | Left at a loss (median) | Balls without a hit |\n";
    out += "|---|---|---|---|---|---|---|---|---|---|\n";
    for (size_t i = 0; i < report.levels.size(); ++i) {
        const LevelCheckEntry& e = report.levels[i];
        // `order` and `chunk` count from 0 and are printed from 1. A negative value means that the
        // level is not in the sequence or not in a chunk, shown as a dash.
        std::string number = e.order >= 0 ? std::to_string(e.order + 1) : "-";
        std::string chunk = e.chunk >= 0 ? std::to_string(e.chunk + 1) + " " + report.chunks[e.chunk].type : "-";
        if (!e.parsed) {
            out += "| " + number + " | " + e.file + " | " + chunk + " | refused | | | | | | |\n";
            continue;
        }
        std::vector<double> bursts, balls, times, left;
        int returned = 0, noHit = 0;
        for (const LevelRunStats& r : e.runs) {
            // Bursts and balls describe wins only, and blocks left describe the other runs only,
            // so a level that is always won has a dash in the last of these. The time covers every
            // run.
            if (r.won) {
                bursts.push_back(r.bursts);
                balls.push_back(r.balls);
            } else {
                left.push_back(r.blocksLeft);
            }
            times.push_back(r.time);
            // Summed over the level's runs before dividing, so a run with many balls weighs more
            // than one with few.
            returned += r.returned;
            noHit += r.returnedNoHit;
        }
        std::string mode = std::string(e.data.isNonStop ? "non-stop" : "turn") + (e.bonus ? ", bonus" : "");
        // If the won runs took 3, 4, 4, 6 and 9 bursts, the median has rank 3 and p90 rank 5,
        // printed as "4 / 9". Without a win the cell is a dash.
        out += "| " + number + " | " + e.data.name + " | " + chunk + " | " + mode + " | " + Percent(e.WinRate()) +
               " | " + (bursts.empty() ? "-" : Num(Percentile(bursts, 0.5)) + " / " + Num(Percentile(bursts, 0.9))) +
               " | " + (balls.empty() ? "-" : Num(Percentile(balls, 0.5)) + " / " + Num(Percentile(balls, 0.9))) +
               " | " + Num(Percentile(times, 0.5), 1) + " | " + (left.empty() ? "-" : Num(Percentile(left, 0.5))) +
               " | " + (returned > 0 ? Percent(double(noHit) / returned) : "-") + " |\n";
    }
    // The chunk table is left out when no checked level belongs to a chunk, for example when
    // single files outside the sequence were given.
    bool anyChunk = false;
    for (const LevelCheckEntry& e : report.levels) anyChunk = anyChunk || e.chunk >= 0;
    if (!anyChunk) return out;
    out += "\n| Chunk | Levels | Win (mean) | Lowest | Balls to win (median of the levels' medians) |\n";
    out += "|---|---|---|---|---|\n";
    for (size_t c = 0; c < report.chunks.size(); ++c) {
        // Starts at 1, the highest possible rate, so the first level of the chunk replaces it or
        // equals it.
        double sum = 0, lowest = 1;
        int n = 0;
        std::vector<double> medians;
        for (const LevelCheckEntry& e : report.levels) {
            // Refused levels and levels without runs stay out of the mean. Rates of 1.0, 0.75 and
            // 0.5 give a mean of 75% and a lowest of 50%.
            if (e.chunk != int(c) || !e.parsed || e.runs.empty()) continue;
            sum += e.WinRate();
            lowest = std::min(lowest, e.WinRate());
            ++n;
            std::vector<double> balls;
            for (const LevelRunStats& r : e.runs)
                if (r.won) balls.push_back(r.balls);
            // A level without a win lowers the mean above but has no median of balls to add here.
            if (!balls.empty()) medians.push_back(Percentile(balls, 0.5));
        }
        if (n == 0) continue;
        const LevelChunkInfo& info = report.chunks[c];
        out += "| " + std::to_string(c + 1) + " " + info.type + " | " + std::to_string(info.first) + "-" +
               std::to_string(info.last) + " | " + Percent(sum / n) + " | " + Percent(lowest) + " | " +
               (medians.empty() ? "-" : Num(Percentile(medians, 0.5))) + " |\n";
    }
    return out;
}

// Returns 0 when there are no error findings and every run could be started, 1 when there are
// errors or a run could not be started, and 2 when there is nothing to check or the plot cannot be
// written. Warnings alone leave it at 0.
int RunLevelCheck(const AppOptions& options, const LevelCheckOptions& check) {
#ifdef __EMSCRIPTEN__
    (void)options;
    Log::Error("The level checker runs on the desktop build only");
    return 2;
#else
    // Has to come first: the default level folder, the sequence and the looks below are all found
    // through the content root.
    if (!options.content.empty()) Content::SetRoot(options.content);
    std::vector<std::string> files;
    std::vector<std::string> paths = check.paths;
    if (paths.empty()) paths.push_back(Content::PathOf("levels"));
    for (const std::string& p : paths) {
        if (IsDirectory(p)) {
            std::vector<std::string> found = JsonFilesIn(p);
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(p);
        }
    }
    if (files.empty()) {
        Log::Error("No level files to check");
        return 2;
    }

    LevelCheckReport report;
    report.seeds = check.seeds;
    Sequence sequence = ReadSequence();
    report.chunks = sequence.chunks;
    const GameplayLooks* looks = GameplayLooks::Instance();
    LevelObjectSizes sizes;
    // The linter gets the sizes the block builders use, indexed by the value of CubeType, so
    // element 0 is not set here.
    for (int t = 1; t <= 4; ++t) sizes.block[t] = looks->Block(static_cast<CubeType>(t)).size;
    sizes.turtle = looks->turtleSize;
    sizes.pickup = looks->pickupSize;

    for (const std::string& file : files) {
        LevelCheckEntry entry;
        entry.file = file;
        LoaderFaults faults;
        entry.parsed = LoadLevelFile(file, entry.data);
        for (const std::string& line : faults.lines) {
            // The loader's lines read "<file>: field '<field>' <what>".
            std::string text = line.rfind(file + ": ", 0) == 0 ? line.substr(file.size() + 2) : line;
            // A line such as "a.json: field 'turns' is negative" loses the file prefix and is
            // split into the field "turns" and the text "is negative". The 7 is the length of the
            // opening "field '". A line that names no field is filed under "(file)".
            std::string field = "(file)";
            if (text.rfind("field '", 0) == 0) {
                size_t end = text.find('\'', 7);
                if (end != std::string::npos) {
                    field = text.substr(7, end - 7);
                    text = text.substr(end + 2);
                }
            }
            // The address of `line` minus the start of the vector is its index, which picks the
            // matching entry of the parallel `levels`.
            entry.findings.push_back({faults.levels[&line - faults.lines.data()] == LogLevel::Error
                                          ? LintSeverity::Error
                                          : LintSeverity::Warning,
                                      field, text});
        }
        if (!entry.parsed) {
            entry.findings.push_back({LintSeverity::Error, "(file)", "the loader refuses the level"});
        } else {
            entry.findings = LintLevel(entry.data, sizes);
            // Matches by the name inside the level data, not by the file name. A level that is not
            // found keeps its place outside the sequence and is still linted and played.
            auto it = std::find(sequence.names.begin(), sequence.names.end(), entry.data.name);
            if (it != sequence.names.end()) {
                entry.order = int(it - sequence.names.begin());
                int number = entry.order + 1;
                for (size_t c = 0; c < sequence.chunks.size(); ++c) {
                    // Both ends of the range belong to the chunk, and the first chunk that fits is
                    // taken. Position 11 is level number 12, so a chunk from 11 to 20 contains it.
                    if (number < sequence.chunks[c].first || number > sequence.chunks[c].last) continue;
                    entry.chunk = int(c);
                    entry.bonus = std::find(sequence.bonus[c].begin(), sequence.bonus[c].end(), number) !=
                                  sequence.bonus[c].end();
                    break;
                }
                // The look should say what the sequence says.
                if (entry.bonus != entry.data.bonusStyle)
                    entry.findings.push_back(
                        {LintSeverity::Warning, "style",
                         entry.bonus ? "a bonus level in LevelsManager.json, without \"style\": \"bonus\""
                                     : "\"style\": \"bonus\" on a level that is no bonus level in LevelsManager.json"});
            }
        }
        report.levels.push_back(std::move(entry));
    }
    std::stable_sort(report.levels.begin(), report.levels.end(),
                     [](const LevelCheckEntry& a, const LevelCheckEntry& b) {
                         // Levels outside the sequence get a key larger than a real position and
                         // go last; the stable sort keeps them in the order in which their files
                         // were found.
                         int oa = a.order < 0 ? 1 << 30 : a.order, ob = b.order < 0 ? 1 << 30 : b.order;
                         return oa < ob;
                     });

    std::fprintf(stderr, "Checking %zu levels, %d seeds each\n", report.levels.size(), report.seeds);
    bool played = PlayLevels(report, check);
    for (LevelCheckEntry& e : report.levels) {
        for (const LevelFraming& f : e.framings)
            for (LintFinding& finding : LintFraming(f)) e.findings.push_back(std::move(finding));
        // Applies only to levels that have runs. Failed runs count as not won, so a level whose
        // runs all failed gets this error as well as one for each run.
        if (e.parsed && !e.runs.empty() && e.Wins() == 0)
            e.findings.push_back(
                {LintSeverity::Error, "(bot)", "the bot won none of its " + std::to_string(e.runs.size()) + " runs"});
    }

    // The tables and findings go to stdout while the progress went to stderr, so redirecting
    // stdout captures the report alone.
    std::fputs(FormatCheckTable(report).c_str(), stdout);
    int errors = 0, warnings = 0;
    for (const LevelCheckEntry& e : report.levels)
        for (const LintFinding& f : e.findings) {
            bool error = f.severity == LintSeverity::Error;
            (error ? errors : warnings) += 1;
            std::fprintf(stdout, "%s: %s\n", error ? "error" : "warning", FormatFinding(e.file, f).c_str());
        }
    // Stored before the plot is written, because WriteCurvePlot receives the whole report.
    report.errors = errors;
    std::fprintf(stdout, "%zu levels, %d errors, %d warnings\n", report.levels.size(), errors, warnings);
    std::fflush(stdout);
    int status = errors > 0 || !played ? 1 : 0;
    // The maximum lets the plot's 2 replace a 0 or a 1, so a failed plot shows even when the
    // levels have errors.
    if (!check.plot.empty() && !WriteCurvePlot(report, check.plot)) status = std::max(status, 2);
    return status;
#endif
}
