# Included at the end of project() by scripts/sanitize.sh: every program,
# library and test is built with the address and undefined-behaviour
# sanitizers.
set(MEET_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
add_compile_options(${MEET_SANITIZE_FLAGS})
add_link_options(${MEET_SANITIZE_FLAGS})
# Tests that bound a time or a ratio of times read this: instrumented code runs
# several times slower and unevenly so, and they keep the work but skip the bound.
add_compile_definitions(MEET_SANITIZED)

# The seeded checks of the Recordset (the reference check in test_db, each
# planted fault in test_db_planted) run every seed of theirs through the
# instrumented code: about a minute each on a quiet core, several on a busy
# machine, past the 300 s every other test is given.
set(MEET_SLOW_TESTS test_db test_db_planted)
set(MEET_SLOW_TEST_TIMEOUT 1800)
