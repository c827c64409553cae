# Run by cpack on the staged files before it packs them: the programs lose
# their symbols and the .comment and .note sections, as Debian's own
# packages do.
# Every package's programs: the files in a folder named bin, at any depth
# (each package is staged in a folder of its own).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(programs)
foreach(file ${staged})
  get_filename_component(folder "${file}" DIRECTORY)
  get_filename_component(folder "${folder}" NAME)
  if(folder STREQUAL "bin")
    list(APPEND programs "${file}")
  endif()
endforeach()
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_TWINLACE_STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note
                          ${program} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot strip ${program}")
  endif()
endforeach()
