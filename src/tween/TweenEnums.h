#pragma once
// The enumerations of the designer tweens (MTween) and their sequencer (MTweenAnimation).

enum class MTweenState : int {
    None = 0,
    PlayedForward = 1,
    BeginState = 2,
    Pause = 3,
    PlayedBackward = 4,
    EndState = 5
};

enum class LoopType : int { None = 0, Loop = 1, PingPong = 2 };

enum class EasingMethod : int { None = 0, Curve = 1, EaseIn = 2, EaseOut = 3, EaseInOut = 4 };

enum class EasingType : int { Step = 0, Linear = 1, Sine = 2, Quadratic = 3, Cubic = 4, Quartic = 5, Quintic = 6 };

// Bit flags: the directions in which a timed event fires.
enum class ExecuteFlag : int { Forward = 2, Backward = 4 };

inline constexpr int operator|(ExecuteFlag a, ExecuteFlag b) { return static_cast<int>(a) | static_cast<int>(b); }
inline constexpr bool HasFlag(int flags, ExecuteFlag flag) { return (flags & static_cast<int>(flag)) != 0; }

// Declared with the library; every tween and sequence advances once per rendered frame.
enum class UpdateType : int { Normal = 0, Late = 1, Fixed = 2, Manual = 3 };
