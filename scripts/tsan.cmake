# Included at the end of project() by scripts/tsan.sh: every program, library
# and test is built with ThreadSanitizer.
set(MEET_SANITIZE_FLAGS -fsanitize=thread)
add_compile_options(${MEET_SANITIZE_FLAGS})
add_link_options(${MEET_SANITIZE_FLAGS})
# Instrumented code runs many times slower: the bounds on times are skipped
# (tests/support/time_bounds.h) and the seeded checks get a longer limit.
add_compile_definitions(MEET_SANITIZED)
set(MEET_SLOW_TESTS test_db test_db_planted)
set(MEET_SLOW_TEST_TIMEOUT 1800)
# Every test runs through scripts/tsan-run.sh, which fails it on any report
# that is not one of Qt's own; the canaries in tests/tsan show that it does.
set(MEET_TSAN ON)
set(MEET_PLAIN_FORK_DIR "${CMAKE_BINARY_DIR}/tests/tsan")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/tsan-run.sh;--preload=${MEET_PLAIN_FORK_DIR}/libmeet_plain_fork.so")
