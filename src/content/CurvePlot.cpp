/*
 * Turns a level check report into one flat list of 2D draw commands and can render that list to a
 * picture. BuildCurvePlot lays the chart out in pixels, with y growing upward, and pushes the
 * commands back to front through Painter: background, chunk bands, grid, bars, win rate line,
 * dots, legend. WriteCurvePlot hands the finished list to a PlotSource, which replays it into the
 * frame being collected, and runs the windowed runner for a single frame with a screenshot path.
 * The source has to be registered before that run starts and stay alive until it ends.
 */
#include "content/CurvePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/LevelChecker.h"
#include "platform/app/CommandLine.h"
#include "platform/app/WindowedRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

const Color kBackground(0.11f, 0.13f, 0.16f, 1);
const Color kGrid(1, 1, 1, 0.10f);
const Color kText(0.88f, 0.90f, 0.93f, 1);
const Color kWin(0.35f, 0.78f, 1.0f, 1);
const Color kBalls(1.0f, 0.66f, 0.25f, 0.75f);
const Color kBonus(1.0f, 0.84f, 0.25f, 1);
const Color kNonStop(0.72f, 0.5f, 0.95f, 0.75f);
const Color kFloor(0.95f, 0.35f, 0.35f, 0.8f);

// A type other than Green or Red falls through to blue. The chart passes a low alpha for the band
// and 1 for the number above it.
Color ChunkColor(const std::string& type, float alpha) {
    if (type == "Green") return Color(0.30f, 0.75f, 0.40f, alpha);
    if (type == "Red") return Color(0.90f, 0.35f, 0.35f, alpha);
    return Color(0.30f, 0.55f, 0.95f, alpha);
}

struct Painter {
    DrawList2D& out;

    void Rect(float x, float y, float w, float h, const Color& c) {
        Draw2DCommand cmd;
        cmd.origin = Vector2(x, y);
        cmd.axisX = Vector2(w, 0);
        cmd.axisY = Vector2(0, h);
        cmd.color = c;
        out.commands.push_back(cmd);
    }
    // The stroke is a box laid along d: n is d turned by a quarter and scaled to the width, and
    // starting half of n to the side centres the box on the segment. From (0, 0) to (10, 0) at
    // width 3, n is (0, 3) and the origin (0, -1.5). A segment without length is dropped, since
    // the division by len would fail.
    void Line(Vector2 a, Vector2 b, float width, const Color& c) {
        Vector2 d = b - a;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len <= 0) return;
        Vector2 n(-d.y / len * width, d.x / len * width);
        Draw2DCommand cmd;
        cmd.shape = Draw2DShape::RoundedRect;
        cmd.cornerRadius = width * 0.5f;
        cmd.origin = a - n * 0.5f;
        cmd.axisX = d;
        cmd.axisY = n;
        cmd.color = c;
        out.commands.push_back(cmd);
    }
    void Dot(Vector2 p, float r, const Color& c, float outline = 0) {
        Draw2DCommand cmd;
        cmd.shape = Draw2DShape::Circle;
        cmd.origin = p - Vector2(r, r);
        cmd.axisX = Vector2(2 * r, 0);
        cmd.axisY = Vector2(0, 2 * r);
        cmd.outlineWidth = outline;
        cmd.color = c;
        out.commands.push_back(cmd);
    }
    void Text(const std::string& s, float x, float y, float w, float h, float size, Draw2DAlign align, const Color& c,
              bool bold = false) {
        Draw2DCommand cmd;
        cmd.shape = Draw2DShape::Text;
        cmd.origin = Vector2(x, y);
        cmd.axisX = Vector2(w, 0);
        cmd.axisY = Vector2(0, h);
        cmd.fontSize = size;
        cmd.align = align;
        cmd.bold = bold;
        cmd.color = c;
        out.SetText(cmd, s);
        out.commands.push_back(cmd);
    }
};

// Runs that were lost do not count, and with an even number of wins the lower middle value is
// taken: 10, 20, 30 and 40 balls give index (4 - 1) / 2 = 1, so 20. A level without a win gives 0,
// which draws as a bar without height.
double MedianBalls(const LevelCheckEntry& e) {
    std::vector<double> v;
    for (const LevelRunStats& r : e.runs)
        if (r.won) v.push_back(r.balls);
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

class PlotSource : public Draw2DSource {
public:
    explicit PlotSource(DrawList2D list) : list_(std::move(list)) { Draw2D::AddSource(this); }
    ~PlotSource() override { Draw2D::RemoveSource(this); }
    void CollectDraw2D(DrawList2D& out) override {
        // Text commands point into the shared text by offset, so offsets made for list_ have to
        // move by the length out held before the append: after 12 characters, 5 becomes 17. The
        // loop shifts copies, which leaves list_ fit for another collect.
        uint32_t base = static_cast<uint32_t>(out.text.size());
        out.text += list_.text;
        for (Draw2DCommand c : list_.commands) {
            c.textOffset += base;
            out.commands.push_back(c);
        }
    }

private:
    DrawList2D list_;
};

}  // namespace

void BuildCurvePlot(const LevelCheckReport& report, int width, int height, DrawList2D& out) {
    out.Clear();
    Painter p{out};
    const float left = 80, right = float(width) - 80, bottom = 70, top = float(height) - 80;
    const float plotW = right - left, plotH = top - bottom;
    p.Rect(0, 0, float(width), float(height), kBackground);

    std::vector<const LevelCheckEntry*> played;
    for (const LevelCheckEntry& e : report.levels)
        if (e.parsed) played.push_back(&e);
    // At least 1, so a report without parsed levels does not divide by zero. At a width of 1400,
    // plotW is 1240 and 50 levels get 24.8 pixels each.
    const int n = std::max<int>(1, int(played.size()));
    const float step = plotW / float(n);
    auto xOf = [&](int i) { return left + step * (float(i) + 0.5f); };

    // Chunks: a band in the family's colour behind the levels they hold, numbered on top.
    for (size_t c = 0; c < report.chunks.size(); ++c) {
        // The band runs from the chunk's first played level to its last, by position in played:
        // positions 3 to 5 cover left + 3 * step to left + 6 * step. A chunk with no played level
        // is skipped.
        int first = -1, last = -1;
        for (int i = 0; i < int(played.size()); ++i)
            if (played[i]->chunk == int(c)) {
                if (first < 0) first = i;
                last = i;
            }
        if (first < 0) continue;
        float x0 = left + step * float(first), x1 = left + step * float(last + 1);
        p.Rect(x0, bottom, x1 - x0, plotH, ChunkColor(report.chunks[c].type, c % 2 ? 0.16f : 0.26f));
        p.Text(std::to_string(c + 1), x0, top + 4, x1 - x0, 24, 16, Draw2DAlign::MiddleCenter,
               ChunkColor(report.chunks[c].type, 1), true);
    }

    // Non-stop levels fire a ball every 0.2 s and need many times the balls of a turn-mode
    // level: the axis fits the turn-mode levels and taller bars are cut at the top, labelled.
    double maxBalls = 1, maxAny = 1;
    for (const LevelCheckEntry* e : played) {
        maxAny = std::max(maxAny, MedianBalls(*e));
        if (!e->data.isNonStop) maxBalls = std::max(maxBalls, MedianBalls(*e));
    }
    // No turn-mode level had a median above 1, so the axis fits the highest bar of any mode.
    if (maxBalls <= 1) maxBalls = maxAny;
    // Ten percent of headroom, rounded up to a full ten: 43 balls give 47.3 and then an axis of
    // 50. As maxBalls is at least 1 before this line, the axis is at least 10 and the bar heights
    // can divide by it.
    maxBalls = std::ceil(maxBalls * 1.1 / 10.0) * 10.0;

    // Grid: win rate on the left axis, balls on the right.
    for (int k = 0; k <= 4; ++k) {
        float y = bottom + plotH * float(k) / 4.0f;
        p.Rect(left, y - 0.5f, plotW, 1, kGrid);
        p.Text(std::to_string(k * 25) + "%", 0, y - 12, left - 10, 24, 15, Draw2DAlign::MiddleRight, kWin);
        p.Text(std::to_string(int(maxBalls * k / 4)), right + 10, y - 12, 70, 24, 15, Draw2DAlign::MiddleLeft, kBalls);
    }
    float y50 = bottom + plotH * 0.5f;
    for (float x = left; x < right; x += 16) p.Rect(x, y50 - 1, 8, 2, kFloor);

    // Balls to win: one bar per level (gold on bonus levels, violet on non-stop levels).
    for (int i = 0; i < int(played.size()); ++i) {
        double balls = MedianBalls(*played[i]);
        float h = std::min(1.0f, float(balls / maxBalls)) * plotH;
        Color c = played[i]->bonus            ? Color(kBonus.r, kBonus.g, kBonus.b, 0.8f)
                  : played[i]->data.isNonStop ? kNonStop
                                              : kBalls;
        p.Rect(xOf(i) - step * 0.3f, bottom, step * 0.6f, h, c);
        if (balls > maxBalls)
            p.Text(std::to_string(int(balls)), xOf(i) - 24, top - 22, 48, 18, 12, Draw2DAlign::MiddleCenter, kText);
    }
    // Win rate: a line through one dot per level; bonus levels ringed in gold.
    for (int i = 0; i + 1 < int(played.size()); ++i) {
        Vector2 a(xOf(i), bottom + float(played[i]->WinRate()) * plotH);
        Vector2 b(xOf(i + 1), bottom + float(played[i + 1]->WinRate()) * plotH);
        p.Line(a, b, 3, kWin);
    }
    for (int i = 0; i < int(played.size()); ++i) {
        Vector2 at(xOf(i), bottom + float(played[i]->WinRate()) * plotH);
        p.Dot(at, 5, kWin);
        if (played[i]->bonus) p.Dot(at, 10, kBonus, 3);
        // order counts from 0; a negative one falls back to the place in the chart. Numbers are
        // written under 1, 5, 10 and so on.
        int number = played[i]->order >= 0 ? played[i]->order + 1 : i + 1;
        if (number % 5 == 0 || number == 1)
            p.Text(std::to_string(number), xOf(i) - 20, bottom - 30, 40, 24, 15, Draw2DAlign::MiddleCenter, kText);
    }
    p.Rect(left, bottom, plotW, 2, kText);

    p.Text("Difficulty curve: the bot's win rate and balls fired to win, per level (" + std::to_string(report.seeds) +
               " seeds)",
           left, float(height) - 46, plotW, 32, 22, Draw2DAlign::MiddleLeft, kText, true);
    float lx = left, ly = 14;
    p.Line(Vector2(lx, ly + 12), Vector2(lx + 30, ly + 12), 3, kWin);
    p.Text("win rate", lx + 38, ly, 120, 24, 15, Draw2DAlign::MiddleLeft, kText);
    p.Rect(lx + 170, ly + 4, 22, 16, kBalls);
    p.Text("balls to win (median)", lx + 200, ly, 220, 24, 15, Draw2DAlign::MiddleLeft, kText);
    p.Dot(Vector2(lx + 450, ly + 12), 9, kBonus, 3);
    p.Text("bonus level", lx + 466, ly, 140, 24, 15, Draw2DAlign::MiddleLeft, kText);
    for (float x = lx + 620; x < lx + 650; x += 16) p.Rect(x, ly + 11, 8, 2, kFloor);
    p.Text("50%: the lowest a level may go", lx + 658, ly, 300, 24, 15, Draw2DAlign::MiddleLeft, kText);
    p.Rect(lx + 960, ly + 4, 22, 16, kNonStop);
    p.Text("non-stop level (balls)", lx + 990, ly, 220, 24, 15, Draw2DAlign::MiddleLeft, kText);
    p.Text("level", 0, bottom - 30, left - 10, 24, 15, Draw2DAlign::MiddleRight, kText);
}

bool WriteCurvePlot(const LevelCheckReport& report, const std::string& path) {
    const int width = 1400, height = 640;
    // The last argument, 0, keeps a driver already set in the environment. The call stands before
    // Open because SDL chooses its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // no window is shown; the picture is read back
    DrawList2D list;
    BuildCurvePlot(report, width, height, list);
    Engine engine;
    // Declared after engine, so it is destroyed first and leaves Draw2D while the engine still
    // exists.
    PlotSource source(std::move(list));
    AppOptions options;
    options.width = width;
    options.height = height;
    options.frames = 1;
    options.screenshot = path;
    WindowedRunner runner(engine);
    if (!runner.Open(options)) return false;
    if (runner.Run(options) != 0) return false;
    std::fprintf(stderr, "Wrote the curve to %s\n", path.c_str());
    return true;
}
