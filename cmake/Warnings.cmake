# One INTERFACE target carries the warning flags to every target of ours.
add_library(twinlace_warnings INTERFACE)
if(MSVC)
  target_compile_options(twinlace_warnings INTERFACE /W4 $<$<BOOL:${TWINLACE_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(twinlace_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    $<$<BOOL:${TWINLACE_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
