#pragma once
// Whether a test holds the code to a bound on its time or on a ratio of two
// times. A build with the sanitizers (scripts/sanitize.cmake defines
// MEET_SANITIZED) runs instrumented code several times slower, and unevenly
// so from one path to another: there such a test does the same work and
// checks the same results, and skips only the bound. Bounds on a time-out
// (a wait given up in time) hold in every build and stay.
namespace testenv {
#ifdef MEET_SANITIZED
inline constexpr bool kTimeBoundsHold = false;
#else
inline constexpr bool kTimeBoundsHold = true;
#endif
}  // namespace testenv
