# Included at the end of project() by scripts/sanitize.sh: every program,
# library and test is built with the address and undefined-behaviour
# sanitizers.
set(MEET_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
add_compile_options(${MEET_SANITIZE_FLAGS})
add_link_options(${MEET_SANITIZE_FLAGS})

# The .xls helper runs under an address-space limit, which the address
# sanitizer's shadow memory cannot fit into; it stays plain (the fuzz targets
# cover its reading).
function(meet_plain_xls_reader)
  if(TARGET meet_xls_reader)
    set_target_properties(meet_xls_reader PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL meet_plain_xls_reader)
