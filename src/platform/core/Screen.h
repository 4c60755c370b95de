#pragma once
// The device's screen in pixels (the window's drawable, or --size headless) and its safe area.
#include "platform/math/Math.h"

class Screen {
public:
    static int Width() { return width_; }
    static int Height() { return height_; }
    static float Dpi() { return dpi_; }
    // The part of the screen not covered by notches or rounded corners, in pixels.
    static Rect SafeArea() { return hasSafeArea_ ? safeArea_ : Rect(0, 0, float(width_), float(height_)); }
    static void SetSize(int width, int height) {
        width_ = width < 0 ? 0 : width;
        height_ = height < 0 ? 0 : height;
    }
    static void SetSafeArea(const Rect& area) {
        safeArea_ = area;
        hasSafeArea_ = true;
    }
    static void ClearSafeArea() { hasSafeArea_ = false; }
    static void SetDpi(float dpi) { dpi_ = dpi; }
    static void Reset() {
        width_ = 720;
        height_ = 1280;
        dpi_ = 326;
        hasSafeArea_ = false;
    }

private:
    static inline int width_ = 720;
    static inline int height_ = 1280;
    static inline float dpi_ = 326;
    static inline Rect safeArea_{};
    static inline bool hasSafeArea_ = false;
};
